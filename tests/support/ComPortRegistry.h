#pragma once
// A registry file whose ComPorts section maps COM numbers to devices (such as
// pseudo-terminals); QUILLON_REGISTRY points the program at it.
#include <QFile>
#include <QMap>
#include <QString>

inline bool UseComPortRegistry(const QString& path, const QMap<int, QString>& ports)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("[ComPorts]\r\n");
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        file.write(QStringLiteral("COM%1=%2\r\n").arg(it.key()).arg(it.value()).toUtf8());
    file.close();
    qputenv("QUILLON_REGISTRY", path.toUtf8());
    return true;
}
