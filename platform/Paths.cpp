/*
 * Resolves the program's folder, with an override held in one function-local static that
 * SetProgramFolder writes and ProgramFolder reads, and turns stored backslash names into paths.
 */
#include "Paths.h"

#include <QCoreApplication>

namespace platform {
namespace {
QString& OverriddenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder()
{
    if (!OverriddenFolder().isEmpty())
        return OverriddenFolder();
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder)
{
    OverriddenFolder() = folder;
}

QString FolderPath(const QString& base, const QString& folderName)
{
    QString name = folderName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!name.endsWith(QLatin1Char('/')))
        name += QLatin1Char('/');
    QString root = base;
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + name;
}

QString BareFileName(const QString& storedText)
{
    // Without a separator both searches give -1 and the whole text returns; "Graphics\a.bmp" cuts
    // at 8 and gives "a.bmp".
    const qsizetype cut = std::max(storedText.lastIndexOf(QLatin1Char('/')), storedText.lastIndexOf(QLatin1Char('\\')));
    return storedText.mid(cut + 1);
}

} // namespace platform
