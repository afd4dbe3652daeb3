#pragma once
// A program folder in a temporary directory, made the program's folder.
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The program folder alone: Graphics/ and DPF/ from the resources, the
// empty folders, and the default registry named by QUILLON_REGISTRY.
class TProgramFolder {
public:
    TProgramFolder()
    {
        const QDir resources(QStringLiteral(QUILLON_RESOURCES));
        for (const char* folder : {"Graphics", "DPF", "Workspace", "ParameterSets", "HelpFiles", "HTMLReports"})
            QDir(Dir.path()).mkdir(QString::fromLatin1(folder));
        for (const char* folder : {"Graphics", "DPF"}) {
            const QDir from(resources.filePath(QString::fromLatin1(folder)));
            for (const QString& name : from.entryList(QDir::Files))
                QFile::copy(from.filePath(name), Path(QString::fromLatin1(folder) + QLatin1Char('/') + name));
        }
        RegistryPath = Path(QStringLiteral("Registry.ini"));
        QFile::copy(resources.filePath(QStringLiteral("../scripts/Registry.ini")), RegistryPath);
        QFile::setPermissions(RegistryPath, QFile::ReadOwner | QFile::WriteOwner);
        platform::SetProgramFolder(Dir.path());
        qputenv("QUILLON_REGISTRY", RegistryPath.toLocal8Bit());
    }
    ~TProgramFolder() { platform::SetProgramFolder(QString()); }

    QString Path(const QString& relative) const { return Dir.filePath(relative); }
    QString SampleDPF() const { return Path(QStringLiteral("DPF/HX200.dpf")); }

    QTemporaryDir Dir;
    QString RegistryPath;
};
