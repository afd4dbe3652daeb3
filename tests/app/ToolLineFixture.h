#pragma once
// The program's windows with the program's own communication interface,
// wired to the main window as when the program runs: on simulated drives in
// memory, or on the real serial component against a simulated drive line
// behind a device name that can go away and come back (an adapter unplugged
// and plugged in).
#include "AppFixture.h"
#include "ComPortRegistry.h"
#include "CommunicationInterface.h"
#include "EventWait.h"
#include "FakeDriveLine.h"
#include "SimulatedDriveLine.h"

#include <QFile>
#include <QTest>
#include <memory>

class TToolLineFixture {
public:
    enum TLine { Drives, PluggedDevice };

    explicit TToolLineFixture(TLine line) : App(DriveLineFor(line, DriveLine))
    {
        if (line == PluggedDevice) {
            DevicePath = App.Folder.Path(QStringLiteral("ttyQuillonAdapter"));
            AppendComPort(App.Folder.RegistryPath, 1, DevicePath);
            PlugIn();
        }
        Comm = CommunicationInterface;
        Comm->SetComPort(1);
        Comm->SetTimeoutMs(100);
        Comm->OpenPort();
        // The probes' time-outs fire as soon as the program is idle (or
        // after the real ones on the device).
        if (!WaitUntil([this] { return !Comm->IsEchoProbeRunning(); }, 10000))
            qFatal("the echo probe did not end");
        if (DriveLine)
            DriveLine->Sent.clear();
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
    // The program's interface.
    TCommunicationInterface* Comm = nullptr;
};
