#pragma once
// The program's windows with a communication interface of the test's own:
// on a line in memory whose timer and replies the test drives, or on the real
// serial component against a simulated drive line. The program's interface
// comes back when the fixture goes. Or the program's own interface, wired to
// the main window as when the program runs: on simulated drives in memory, or
// on the real serial component against a simulated drive line behind a device
// name that can go away and come back (an adapter unplugged and plugged in).
#include "../app/AppFixture.h"
#include "ComPortRegistry.h"
#include "EventWait.h"
#include "CommunicationInterface.h"
#include "FakeDriveLine.h"
#include "FakeSerialLine.h"
#include "ParameterModificationDialog.h"
#include "SimulatedDriveLine.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// A frame from its hex text, with its CRC.
inline QByteArray Frame(const char* hex)
{
    return TSimulatedDriveLine::WithCrc(QByteArray::fromHex(hex));
}

// Types the entry into the value editor and presses OK.
inline TScriptedResponder::TDialogScript Enter(const QString& entry)
{
    return [entry](QDialog* dialog) {
        auto* editor = static_cast<TParameterModificationDialog*>(dialog);
        editor->ParameterModEditBox->setText(entry);
        QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
    };
}

class TToolLineFixture {
public:
    enum TLine { InMemory, Simulated, Drives, PluggedDevice };

    // SimulatedTimeoutMs: the reply time-out on the simulated line, where a
    // loaded machine may need time to answer.
    explicit TToolLineFixture(TLine line, int SimulatedTimeoutMs = 100) : App(DriveLineFor(line, DriveLine))
    {
        if (line == Drives) {
            Line = DriveLine;
            Comm = CommunicationInterface;
            Comm->SetComPort(1);
        } else if (line == PluggedDevice) {
            DevicePath = App.Folder.Path(QStringLiteral("ttyQuillonAdapter"));
            AppendComPort(App.Folder.RegistryPath, 1, DevicePath);
            PlugIn();
            Comm = CommunicationInterface;
            Comm->SetComPort(1);
        } else if (line == InMemory) {
            auto fake = std::make_unique<TFakeSerialLine>();
            Line = fake.get();
            OwnComm = std::make_unique<TCommunicationInterface>(std::move(fake));
        } else {
            Sim = std::make_unique<TSimulatedDriveLine>();
            AppendComPort(App.Folder.RegistryPath, 1, Sim->SlavePath());
            OwnComm = std::make_unique<TCommunicationInterface>(std::make_unique<platform::TSerialPort>());
            OwnComm->SetComPort(1);
        }
        if (OwnComm)
            Comm = OwnComm.get();
        Comm->SetTimeoutMs(line == Simulated || line == PluggedDevice ? SimulatedTimeoutMs : 100);
        CommunicationInterface = Comm;
        Comm->OpenPort();
        if (DriveLine || line == PluggedDevice) {
            // The probes' time-outs fire as soon as the program is idle (or
            // after the real ones on the device).
            if (!WaitUntil([this] { return !Comm->IsEchoProbeRunning(); }, 10000))
                qFatal("the echo probe did not end");
            if (Line)
                Line->Sent.clear();
        } else if (Line) {
            for (int probe = 0; probe < TCommunicationInterface::MaxEchoProbes; ++probe)
                Line->FireTimer();
            Line->Sent.clear();
        }
    }
    TToolLineFixture(const TToolLineFixture&) = delete;
    TToolLineFixture& operator=(const TToolLineFixture&) = delete;

    // PluggedDevice: the line and its device go away, as an adapter's device
    // does when it is unplugged (the other end hangs up, the name vanishes)...
    void Unplug()
    {
        Sim.reset();
        QFile::remove(DevicePath);
    }
    // ... and come back under the same name, a new line with no drives on it.
    void PlugIn()
    {
        Sim = std::make_unique<TSimulatedDriveLine>();
        if (!Sim->IsValid() || !QFile::link(Sim->SlavePath(), DevicePath))
            qFatal("no pseudo-terminal for the device");
    }

private:
    static std::unique_ptr<platform::TSerialLine> DriveLineFor(TLine line, TFakeDriveLine*& made)
    {
        if (line != Drives)
            return nullptr;
        auto port = std::make_unique<TFakeDriveLine>();
        made = port.get();
        return port;
    }

public:
    // The drives' line, owned by the program's interface (Drives only);
    // set before the windows are made.
    TFakeDriveLine* DriveLine = nullptr;
    TAppFixture App;
    std::unique_ptr<TSimulatedDriveLine> Sim;
    // PluggedDevice: the device name the program's COM1 stands for.
    QString DevicePath;
    TFakeSerialLine* Line = nullptr;
    // The interface in use: the test's own (OwnComm) or the program's.
    TCommunicationInterface* Comm = nullptr;
    std::unique_ptr<TCommunicationInterface> OwnComm;
    TProgramInterface AppInterface;
};
