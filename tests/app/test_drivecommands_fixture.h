#pragma once
// The program's windows on a program folder, with the serial port (COM3) on
// simulated drives: by default on a line in memory whose reply time-outs fire
// as soon as the program waits for nothing else, or on a pseudo-terminal
// through the real serial component; and DPF files of other drive kinds made
// from the sample file.
#include "AppFixture.h"
#include "CommunicationInterface.h"
#include "FakeDriveLine.h"
#include "Registry.h"
#include "SimulatedDriveLine.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

class TDriveLineFixture {
public:
    // The user's reply time-out in these tests.
    static constexpr int UserTimeoutMs = 250;
    enum TLine { InMemory, PseudoTerminal };

    explicit TDriveLineFixture(TLine line = InMemory)
    {
        QString device = QStringLiteral("memory");
        if (line == InMemory) {
            auto port = std::make_unique<TFakeDriveLine>();
            Fake = port.get();
            Line = &Fake->Drives;
            App = std::make_unique<TAppFixture>(std::move(port));
        } else {
            Pty = std::make_unique<TSimulatedDriveLine>();
            if (!Pty->IsValid())
                qFatal("no pseudo-terminal");
            Line = Pty.get();
            device = Pty->SlavePath();
            App = std::make_unique<TAppFixture>();
        }
        platform::TRegistryStore registry(App->Folder.RegistryPath);
        if (!registry.Load())
            qFatal("cannot read the registry file");
        registry.WriteString(QStringLiteral("ComPorts"), QStringLiteral("COM3"), device);
        if (!registry.Save())
            qFatal("cannot write the registry file");
        CommunicationInterface->SetComPort(3);
        // The line does not echo: the probes that find out each wait out a
        // time-out, so they use the shortest one.
        CommunicationInterface->SetTimeoutMs(100);
        CommunicationInterface->OpenPort();
        if (!QTest::qWaitFor([] { return !CommunicationInterface->IsEchoProbeRunning(); }, 10000))
            qFatal("the echo probe did not end");
        CommunicationInterface->SetTimeoutMs(UserTimeoutMs);
        Line->Requests.clear();
        if (Fake)
            Fake->Timeouts.clear();
    }
    ~TDriveLineFixture()
    {
        App.reset();
        Pty.reset();
    }

    TScriptedResponder& Responder() { return *App->Responder; }

    // The texts of the message boxes shown so far.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const TScriptedResponder::TBox& box : App->Responder->Boxes)
            texts << box.Text;
        return texts;
    }

    // A copy of the sample DPF file in DPF/ with other identification codes
    // and its factory-reset parameter (number 55) at another register.
    QString WriteDPF(const QString& name, quint16 product, quint16 application = 1, quint16 revision = 3,
                     int factoryResetRegister = 40607)
    {
        QFile sample(App->Folder.SampleDPF());
        if (!sample.open(QIODevice::ReadOnly))
            qFatal("cannot read the sample DPF file");
        QByteArray text = sample.readAll();
        text.replace("Product,\t200,", "Product,\t" + QByteArray::number(product) + ',');
        text.replace("Application,\t1,", "Application,\t" + QByteArray::number(application) + ',');
        text.replace("Revision,\t3,", "Revision,\t" + QByteArray::number(revision) + ',');
        text.replace("40607,", QByteArray::number(factoryResetRegister) + ',');
        const QString path = App->Folder.Path(QStringLiteral("DPF/") + name);
        QFile copy(path);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(text) != text.size())
            qFatal("cannot write a DPF file");
        return path;
    }

    // A DPF file whose reading raises: a parameter's display type is no number.
    QString WriteBadDPF()
    {
        const QString path = WriteDPF(QStringLiteral("Bad.dpf"), 200);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read a DPF file");
        QByteArray text = file.readAll();
        file.close();
        text.replace("55,\t65,\t50,", "55,\t65,\tfifty,");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            qFatal("cannot write a DPF file");
        return path;
    }

    // A drive window for a DPF file, made the current drive window; the
    // menus follow.
    TQuillonDeviceForm* AddActiveDrive(const QString& name, qint16 node, const QString& dpf = QString())
    {
        TQuillonDeviceForm* form = App->AddDrive(name, node, dpf);
        Activate(form);
        QuillonMainForm->UpdateMenuState();
        return form;
    }

    static void Activate(TQuillonDeviceForm* form)
    {
        QuillonMainForm->MDIClient->setActiveSubWindow(form->SubWindow());
        if (QuillonMainForm->ActiveDeviceForm() != form)
            qFatal("the drive window did not become the current one");
    }

    // The drives, on whichever line.
    TSimulatedDrives* Line = nullptr;
    // The line in memory (null on the pseudo-terminal); the program owns it.
    TFakeDriveLine* Fake = nullptr;
    std::unique_ptr<TSimulatedDriveLine> Pty;
    std::unique_ptr<TAppFixture> App;
};
