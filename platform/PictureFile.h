#pragma once
// Pictures the windows load from the graphics folder.
#include <QPixmap>
#include <QString>

// The picture in the file, or a null pixmap after the box
// "Cannot Find File\n" + path + "!" (caption "Error", error icon) when the
// file is missing or cannot be read.
QPixmap LoadPictureOrReport(const QString& path);
