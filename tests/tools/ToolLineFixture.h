#pragma once
// The program's windows with a communication interface of the test's own:
// on a line in memory whose timer and replies the test drives, or on the real
// serial component against a simulated drive line. The program's interface
// comes back when the fixture goes.
#include "../app/AppFixture.h"
#include "ComPortRegistry.h"
#include "CommunicationInterface.h"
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
    enum TLine { InMemory, Simulated };

    // SimulatedTimeoutMs: the reply time-out on the simulated line, where a
    // loaded machine may need time to answer.
    explicit TToolLineFixture(TLine line, int SimulatedTimeoutMs = 100)
    {
        AppInterface = CommunicationInterface;
        if (line == InMemory) {
            auto fake = std::make_unique<TFakeSerialLine>();
            Line = fake.get();
            Comm = std::make_unique<TCommunicationInterface>(std::move(fake));
        } else {
            Sim = std::make_unique<TSimulatedDriveLine>();
            AppendComPort(App.Folder.RegistryPath, 1, Sim->SlavePath());
            Comm = std::make_unique<TCommunicationInterface>(std::make_unique<platform::TSerialPort>());
            Comm->SetComPort(1);
        }
        Comm->SetTimeoutMs(line == InMemory ? 100 : SimulatedTimeoutMs);
        CommunicationInterface = Comm.get();
        Comm->OpenPort();
        if (Line) {
            for (int probe = 0; probe < TCommunicationInterface::MaxEchoProbes; ++probe)
                Line->FireTimer();
            Line->Sent.clear();
        }
    }
    ~TToolLineFixture() { CommunicationInterface = AppInterface; }
    TToolLineFixture(const TToolLineFixture&) = delete;
    TToolLineFixture& operator=(const TToolLineFixture&) = delete;

    TAppFixture App;
    TCommunicationInterface* AppInterface = nullptr;
    std::unique_ptr<TSimulatedDriveLine> Sim;
    TFakeSerialLine* Line = nullptr;
    std::unique_ptr<TCommunicationInterface> Comm;
};
