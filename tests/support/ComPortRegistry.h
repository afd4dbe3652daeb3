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

// One more COM number in the ComPorts section that ends the program folder's
// default registry file.
inline bool AppendComPort(const QString& registryPath, int com, const QString& device)
{
    QFile file(registryPath);
    if (!file.open(QIODevice::Append))
        return false;
    file.write(QStringLiteral("\r\nCOM%1=%2\r\n").arg(com).arg(device).toUtf8());
    return true;
}
