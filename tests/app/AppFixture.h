#pragma once
// A program folder in a temporary directory (pictures, the sample DPF files,
// a default registry) and the program's windows created on it, with every
// modal interaction answered by a scripted responder.
#include "ApplicationWindows.h"
#include "CommunicationInterface.h"
#include "DeviceType.h"
#include "Paths.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "QuillonMainForm.h"
#include "ScriptedResponder.h"
#include "SerialPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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

// The program folder with all windows of the program, the main window shown
// and its first activation done.
class TAppFixture {
public:
    // port: the communication interface's serial line (null: the real one).
    explicit TAppFixture(std::unique_ptr<platform::TSerialLine> port = nullptr)
    {
        // Tests close the main window without an event loop to end.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        Responder = std::make_unique<TScriptedResponder>();
        Windows = std::make_unique<TApplicationWindows>(QSize(1024, 768), std::move(port));
        ProjectDB->RequestTerminate = [this] { ++TerminateRequests; };
        QuillonMainForm->show();
        if (!QTest::qWaitForWindowActive(QuillonMainForm))
            QuillonMainForm->FormActivate();
    }
    ~TAppFixture()
    {
        Windows.reset();
        Responder.reset();
    }

    // A drive window for the sample DPF file, stored and placed as a drive
    // added by hand is.
    TQuillonDeviceForm* AddDrive(const QString& name, qint16 node, const QString& dpf = QString())
    {
        TDeviceType drive;
        drive.Set(name, node, dpf.isEmpty() ? Folder.SampleDPF() : dpf, {});
        TQuillonDeviceForm* form = QuillonMainForm->CreateDeviceWindow(drive);
        const int slot = ProjectDB->AddDeviceForm(form);
        QuillonMainForm->PositionDeviceWindow(slot);
        return form;
    }

    TProgramFolder Folder;
    std::unique_ptr<TScriptedResponder> Responder;
    std::unique_ptr<TApplicationWindows> Windows;
    int TerminateRequests = 0;
};

// The program's communication interface, given back when a fixture that put
// its own in its place ends, also when the fixture's set-up fails halfway.
// Declared after the fixture's own interface, so it runs before that dies.
class TProgramInterface {
public:
    TProgramInterface() : Saved(CommunicationInterface) {}
    ~TProgramInterface() { CommunicationInterface = Saved; }
    TProgramInterface(const TProgramInterface&) = delete;
    TProgramInterface& operator=(const TProgramInterface&) = delete;

private:
    TCommunicationInterface* const Saved;
};
