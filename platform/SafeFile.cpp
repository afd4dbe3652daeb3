#include "SafeFile.h"

#include <QSaveFile>

namespace platform {

bool WriteFileSafely(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile reports a short write at commit time
    // (disk full, file too large) as success and renames a truncated file over
    // the old one. Written straight through, the short count shows here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size()) {
        if (error)
            *error = QStringLiteral("The file could not be written completely (%1)").arg(file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace platform
