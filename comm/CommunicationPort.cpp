// The communication interface's port: the five port settings, the reply
// time-out in ticks, and opening, closing and losing the port.
#include "CommunicationInterface.h"

#include "CommLog.h"
#include "CommunicationProperties.h"
#include "SerialPort.h"
#include "TextConstants.h"

#include <QScopeGuard>
#include <QTimer>

namespace {

// The serial timer counts 55 ms ticks. Each time-out the settings offer has a
// fixed tick count, which GetTimeoutMs maps back: ms / 55 to the nearest tick,
// but for the longest, 5000 ms, which waits 139 ticks (about 7.6 s, not 91):
// the slowest setting errs on the side of waiting for a late reply.
struct TTimeoutTicks { int Ms; int Ticks; };
constexpr TTimeoutTicks TimeoutTable[] = {
    {100, 2}, {250, 5}, {500, 9}, {750, 14}, {1000, 18}, {2000, 36}, {5000, 139},
};
constexpr int DefaultTicks = 5;
constexpr int DefaultTimeoutMs = 250;

} // namespace

// --- Port settings -------------------------------------------------------------

void TCommunicationInterface::SetBaudRate(int BaudRate)
{
    Port->SetBaud(BaudRate);
}

int TCommunicationInterface::GetBaudRate() const
{
    return Port->Baud();
}

void TCommunicationInterface::SetParity(const QString& Parity)
{
    for (int i = 0; i < 3; ++i)
        if (Parity == txt::ParityNames[i])
            Port->SetParity(platform::TSerialParity(i));
}

int TCommunicationInterface::GetParity() const
{
    return Port->Parity();
}

void TCommunicationInterface::SetDataBits(quint16 DataBits)
{
    Port->SetDataBits(DataBits);
}

int TCommunicationInterface::GetDataBits() const
{
    return Port->DataBits();
}

void TCommunicationInterface::SetComPort(quint16 ComPort)
{
    Port->SetComNumber(ComPort);
}

int TCommunicationInterface::GetComPort() const
{
    return Port->ComNumber();
}

void TCommunicationInterface::SetTimeoutMs(int TimeoutMs)
{
    Modbus.TimeoutTicks = TimeoutMsToTicks(TimeoutMs);
}

int TCommunicationInterface::GetTimeoutMs() const
{
    return TicksToTimeoutMs(Modbus.TimeoutTicks);
}

int TCommunicationInterface::TimeoutMsToTicks(int TimeoutMs)
{
    for (const TTimeoutTicks& t : TimeoutTable)
        if (t.Ms == TimeoutMs)
            return t.Ticks;
    return DefaultTicks;
}

int TCommunicationInterface::TicksToTimeoutMs(int Ticks)
{
    for (const TTimeoutTicks& t : TimeoutTable)
        if (t.Ticks == Ticks)
            return t.Ms;
    return DefaultTimeoutMs;
}

TPortSettings TCommunicationInterface::PortSettings() const
{
    const int parity = GetParity();
    return TPortSettings{GetBaudRate(), parity >= 0 && parity < 3 ? txt::ParityNames[parity] : QString(),
                         GetDataBits(), GetTimeoutMs(), GetComPort()};
}

void TCommunicationInterface::SetPortSettings(const TPortSettings& Settings)
{
    SetBaudRate(Settings.BaudRate);
    SetParity(Settings.Parity);
    SetDataBits(quint16(Settings.DataBits));
    SetTimeoutMs(Settings.TimeoutMs);
    SetComPort(quint16(Settings.ComPort));
}

void TCommunicationInterface::ChangePortSettings(const TPortSettings& Settings)
{
    // An open port whose line changes (or that was lost) is closed and opened
    // again, so the echo probe runs on the new line.
    const bool reopen = PortOpen && (!IsPortOpen() || !PortSettings().SameLine(Settings));
    if (reopen)
        ClosePort();
    SetPortSettings(Settings);
    if (reopen)
        OpenPort();
}

void TCommunicationInterface::UseIdentificationTimeout(int TimeoutMs)
{
    if (!TimeoutSaved) {
        SavedTimeoutMs = GetTimeoutMs();
        TimeoutSaved = true;
    }
    SetTimeoutMs(TimeoutMs);
}

int TCommunicationInterface::UserTimeoutMs() const
{
    return TimeoutSaved ? SavedTimeoutMs : GetTimeoutMs();
}

void TCommunicationInterface::RestoreUserTimeout()
{
    if (!TimeoutSaved)
        return;
    TimeoutSaved = false;
    SetTimeoutMs(SavedTimeoutMs);
}

void TCommunicationInterface::ApplyPortSettings()
{
    TCommunicationProperties* settings = CommunicationProperties;
    if (!settings)
        return;
    TPortSettings s = settings->Settings();
    if (settings->GetComPortStatus(s.ComPort) == 0)
        s.ComPort = settings->FirstAvailableComPort();
    SetPortSettings(s);
    Port->SetRS485Mode(true);
}

// --- Port ------------------------------------------------------------------------

bool TCommunicationInterface::IsPortOpen() const
{
    return PortOpen && Port->IsOpen();
}

// Opens the port and starts the echo probe; ESerialPortError when the port
// cannot be opened. A transaction left on a lost port ends first.
void TCommunicationInterface::OpenLineOrThrow()
{
    CutOffTransaction();
    PortOpen = false;
    try {
        TimerTriggerHandle = Port->AddTimerTrigger();
    } catch (const platform::ESerialPortError&) {
        // Requests that waited behind the cut-off go out and end in port
        // failures of their own; a polling cycle it ended starts anew.
        if (!Busy)
            ReleaseLine();
        ResumePolling();
        throw;
    }
    PortOpen = true;
    Q_EMIT PortOpened();
    EchoProbeTries = 0;
    SendEchoProbe();
}

// The request path's opening: no window, no exception. The first failure
// after the line last answered is announced (PortOpenFailed) from the event
// loop; the others end their requests quietly.
bool TCommunicationInterface::OpenLine()
{
    try {
        OpenLineOrThrow();
        return true;
    } catch (const platform::ESerialPortError& error) {
        qCWarning(lcComm) << "port cannot be opened:" << error.what();
        if (!OpenFailureAnnounced) {
            OpenFailureAnnounced = true;
            QTimer::singleShot(0, this, [this] { Q_EMIT PortOpenFailed(); });
        }
        return false;
    }
}

void TCommunicationInterface::OpenPort()
{
    if (IsPortOpen())
        return;
    try {
        OpenLineOrThrow();
        return;
    } catch (const platform::ESerialPortError& error) {
        qCWarning(lcComm) << "port cannot be opened:" << error.what();
    }
    OpenFailureAnnounced = true;
    {
        // Nothing goes out while the application asks for other settings: no
        // poll may take the line (or the reply timer) of the port being set up.
        AwaitingPortSettings = true;
        const auto restore = qScopeGuard([this] {
            AwaitingPortSettings = false;
            ResumePolling();
        });
        Q_EMIT PortSettingsNeeded();
    }
    OpenLineOrThrow();  // a second failure goes to the caller
}

// A transaction that loses its port ends at once in its requester's error
// handler (from the event loop), and the line is free. A poll read cut off
// this way never continues its cycle, so the next cycle is started here.
void TCommunicationInterface::CutOffTransaction()
{
    if (EchoProbeActive) {
        EchoProbeActive = false;
        Busy = false;
    }
    if (!Modbus.Outstanding())
        return;
    Modbus.Abandon();
    PollReadOutstanding = false;
    Busy = false;
    FailLater(OnLine, ceComPortFailure);
    ResumePolling();
}

// Something on the reopened port answered: the adapter is back, and its next
// loss is a new one, announced again. Merely opening the device is not enough:
// a name that another device takes for a moment (a pseudo-terminal number
// reused, an adapter that drops off again at once) opens and is lost again
// within the same loss.
void TCommunicationInterface::LineAnswered()
{
    OpenFailureAnnounced = false;
}

void TCommunicationInterface::ClosePort()
{
    CutOffTransaction();
    // The waiting requests were meant for the line being closed.
    while (QueueCount > 0)
        FailLater(RequestQueue[size_t(--QueueCount)].Request, ceComPortFailure);
    Busy = false;
    PortOpen = false;
    Port->DonePort();
    ResumePolling();
}

// The device went away under an open port (an unplugged adapter).
void TCommunicationInterface::PortWentAway()
{
    if (!PortOpen)
        return;
    qCWarning(lcComm) << "port lost";
    PortOpen = false;
    Q_EMIT PortLost();
}
