/*
 * Turns a record's help name into a path under HelpFilesPath and chooses the viewer by its ending.
 */
#include "DPFHelp.h"

#include "Dialogs.h"
#include "Paths.h"
#include "TextConstants.h"

void ShowDPFHelp(const QString& helpFile, int context, bool documentsToo)
{
    const QString name = platform::BareFileName(helpFile.trimmed()).trimmed();
    // The dot names would stand for a folder, not a file.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return;
    const QString path = HelpFilesPath + name;
    // Case counts: a name ending in "PDF" goes to the help system.
    if (documentsToo && name.endsWith(QLatin1String("pdf"), Qt::CaseSensitive)) {
        if (!platform::OpenDocument(path))
            platform::MessageBox(txt::AcrobatError, txt::Error, platform::TMsgIcon::None, platform::mbOK);
        return;
    }
    platform::ShowHelp(path, context);
}
