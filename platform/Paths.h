#pragma once
#include <QString>

namespace platform {

// The folder that holds the executable, the registry file and the program's
// folders. Tests point it elsewhere with SetProgramFolder.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// base + a folder name of the text table ("Graphics\") as a path ending in "/".
QString FolderPath(const QString& base, const QString& folderName);

// The file name of a stored text: the part after the last "/" or "\".
QString BareFileName(const QString& storedText);

} // namespace platform
