#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Writes the whole file through QSaveFile: either the new content is complete
// on disk or the old file is left as it was. False (with a reason in *error)
// on any failure.
bool WriteFileSafely(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace platform
