#pragma once
#include <QString>

// Opens the help of a DPF record: a name ending in "pdf" (and documentsToo)
// with the shell, any other with the help system at the context number. Only
// the bare file name counts, inside HelpFiles/; a record without a usable name
// opens nothing. A PDF that cannot be opened shows "Unable to Open Acrobat Reader".
void ShowDPFHelp(const QString& helpFile, int context, bool documentsToo);
