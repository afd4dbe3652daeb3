#pragma once
// Helpers of the model tests: DPF files written into a temporary folder.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An 8-bit DPF file with CR LF line ends; the first line is the comment that
// every DPF file begins with.
inline QByteArray DPFBytes(const QStringList& lines)
{
    QByteArray bytes = "; test file\r\n";
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
