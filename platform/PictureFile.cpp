/*
 * Loads a picture and tells the user itself when that fails.
 */
#include "PictureFile.h"

#include "ErrorBoxes.h"

QPixmap LoadPictureOrReport(const QString& path)
{
    QPixmap picture;
    if (!picture.load(path))
        ShowErrorBox(QStringLiteral("Cannot Find File\n") + path + QLatin1Char('!'));
    return picture;
}
