/*
 * Loads a picture file; on failure an error box names the path and the null pixmap is returned.
 */
#include "PictureFile.h"

#include "Dialogs.h"
#include "TextConstants.h"

QPixmap LoadPictureOrReport(const QString& path)
{
    QPixmap picture;
    if (!picture.load(path))
        platform::MessageBox(QStringLiteral("Cannot Find File\n") + path + QLatin1Char('!'), txt::Error,
                             platform::TMsgIcon::Error);
    return picture;
}
