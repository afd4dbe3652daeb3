#include "CommunicationInterface.h"

#include "CommLog.h"
#include "CommunicationProperties.h"
#include "Dialogs.h"
#include "SerialPort.h"
#include "TextConstants.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cstring>

TCommunicationInterface* CommunicationInterface = nullptr;

namespace {

constexpr int PollIntervalMs = 100;

// The serial timer counts 55 ms ticks; the old program rounded each offered
// time-out this way (5000 ms to 139 ticks, about 7.6 s, not 91).
struct TTimeoutTicks { int Ms; int Ticks; };
constexpr TTimeoutTicks TimeoutTable[] = {
    {100, 2}, {250, 5}, {500, 9}, {750, 14}, {1000, 18}, {2000, 36}, {5000, 139},
};
constexpr int DefaultTicks = 5;
constexpr int DefaultTimeoutMs = 250;

} // namespace

TCommunicationInterface::TCommunicationInterface(std::unique_ptr<platform::TSerialLine> port, QObject* parent)
    : QObject(parent),
      Port(port ? std::move(port) : std::make_unique<platform::TSerialPort>()),
      Modbus(*Port, *this)
{
    setObjectName(QStringLiteral("CommunicationInterface"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(PollIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TCommunicationInterface::Timer1Timer);
    connect(Port.get(), &platform::TSerialLine::TriggerAvail, this, &TCommunicationInterface::DriveComPortTriggerAvail);
    connect(Port.get(), &platform::TSerialLine::TriggerTimer, this, &TCommunicationInterface::DriveComPortTriggerTimer);
    connect(Port.get(), &platform::TSerialLine::Lost, this, &TCommunicationInterface::PortWentAway);
}

TCommunicationInterface::~TCommunicationInterface()
{
    Port->DonePort();
}

// --- Requester codes ---------------------------------------------------------

void TCommunicationInterface::RegisterRequester(int RequesterId, QObject* Owner, TRequesterHandlers Handlers)
{
    Requesters[RequesterId] = TRequester{Owner, Owner != nullptr, std::move(Handlers)};
}

void TCommunicationInterface::UnregisterRequester(int RequesterId)
{
    Requesters.erase(RequesterId);
}

const TRequesterHandlers* TCommunicationInterface::HandlersOf(int RequesterId) const
{
    const auto it = Requesters.find(RequesterId);
    if (it == Requesters.end() || (it->second.HasOwner && !it->second.Owner))
        return nullptr;
    return &it->second.Handlers;
}

// --- Requests ----------------------------------------------------------------

quint32 TCommunicationInterface::ReadHoldingRegisters(quint16 Node, quint16 Address, quint16 Count, int RequesterId)
{
    return Request(mfReadHoldingRegisters, Node, Address, Count, nullptr, RequesterId);
}

quint32 TCommunicationInterface::PresetHoldingRegisters(quint16 Node, quint16 Address, quint16 Count,
                                                        const qint16* Values, int RequesterId)
{
    return Request(UsePresetMultiple ? mfPresetMultipleRegisters : mfPresetSingleRegister, Node, Address, Count,
                   Values, RequesterId);
}

quint32 TCommunicationInterface::Request(quint8 Function, quint16 Node, quint16 Address, quint16 Count,
                                         const qint16* Values, int RequesterId)
{
    TQueuedRequest r;
    r.Request = TRequestIdentity{++LastSerial, Function, Node, Address, Count, RequesterId};
    if (!IsNodeAddress(Node) || Count < 1 || Count > MaxRequestRegisters
        || (Function != mfReadHoldingRegisters && !Values)) {
        qCWarning(lcComm) << "refused request: node" << Node << "count" << Count << "requester" << RequesterId;
        FailLater(r.Request, ceInvalidRequest);
        return r.Request.Serial;
    }
    // The copy of a write's values travels with the request.
    const int n = Function == mfPresetSingleRegister ? 1 : Function == mfPresetMultipleRegisters ? Count : 0;
    if (Values)
        std::copy_n(Values, n, r.Values.begin());
    // A port that is not open (never opened, closed, or lost) is opened
    // again; its echo probe then holds the line and the request waits.
    if (!IsPortOpen() && (InOpenPortDialog || !OpenLine())) {
        FailLater(r.Request, ceComPortFailure);
        return r.Request.Serial;
    }
    if (Busy)
        QueueRequest(r);
    else
        Send(r);
    return r.Request.Serial;
}

void TCommunicationInterface::Send(const TQueuedRequest& request)
{
    const TRequestIdentity& r = request.Request;
    OnLine = r;
    Busy = true;
    Modbus.SendRequest(r.Function, quint8(r.Node), r.Address, r.Count, request.Values.data(), r.RequesterId);
}

// A result that does not come from the line (a refused or dropped request, a
// transaction cut off by the port's closing): its error handler runs from the
// event loop, never inside the caller's request.
void TCommunicationInterface::FailLater(const TRequestIdentity& request, int ErrorCode)
{
    QTimer::singleShot(0, this, [this, request, ErrorCode] {
        CallHandler(TResultKind::Error, request, request.Node, request.Address, request.Count, nullptr, ErrorCode,
                    GetErrorText(ErrorCode));
    });
}

void TCommunicationInterface::QueueRequest(const TQueuedRequest& request)
{
    if (QueueCount < RequestQueueSize) {
        RequestQueue[size_t(QueueCount++)] = request;
        return;
    }
    qCWarning(lcComm) << "queue overflow: request" << request.Request.Serial << "of" << request.Request.RequesterId
                      << "dropped";
    FailLater(request.Request, ceQueueOverflow);
    QTimer::singleShot(0, this, [this] { Q_EMIT QueueOverflowed(); });
}

bool TCommunicationInterface::SendNextQueued()
{
    if (QueueCount == 0)
        return false;
    Send(RequestQueue[size_t(--QueueCount)]);
    return true;
}

// --- Dispatch ------------------------------------------------------------------

void TCommunicationInterface::ReleaseLine()
{
    if (SendNextQueued())
        return;
    Busy = false;
}

void TCommunicationInterface::ResumePolling()
{
    if (!Busy && !InOpenPortDialog && !ScanList.Empty() && !PollReadOutstanding && !Timer1->isActive())
        Timer1->start();
}

// Ends the transaction on the line. The next queued request goes out first;
// then, for a requester that does not continue the polling cycle, a cycle that
// another request interrupted resumes once the line is free. Both are settled
// before the handler runs (it may run a nested event loop), and the polling
// step after it runs even when it throws.
void TCommunicationInterface::Finish(TResultKind kind, quint16 Node, quint16 Address, quint16 Count,
                                     const qint16* Values, int ErrorCode, const QString& ErrorText)
{
    const TRequestIdentity request = OnLine;
    const bool continuesPolling = ContinuesPolling(request.RequesterId);
    if (kind != TResultKind::Error || IsDriveException(ErrorCode))
        LineAnswered();
    PollReadOutstanding = false;
    ReleaseLine();
    if (!continuesPolling)
        ResumePolling();
    const auto afterHandler = qScopeGuard([this, continuesPolling] {
        if (continuesPolling)
            PollNextScanItem();
    });
    CallHandler(kind, request, Node, Address, Count, Values, ErrorCode, ErrorText);
}

// The handler gets called through a copy: it may register its code anew.
void TCommunicationInterface::CallHandler(TResultKind kind, const TRequestIdentity& request, quint16 Node,
                                          quint16 Address, quint16 Count, const qint16* Values, int ErrorCode,
                                          const QString& ErrorText)
{
    const TRequesterHandlers* h = HandlersOf(request.RequesterId);
    if (!h)
        return;
    switch (kind) {
    case TResultKind::ReadReply:
        if (const TIdentifiedReadReplyHandler handler = h->IdentifiedReadReply)
            handler(request, Values);
        else if (const TReadReplyHandler plain = h->ReadReply)
            plain(Node, Address, Count, Values);
        break;
    case TResultKind::WriteReply:
        if (const TIdentifiedWriteReplyHandler handler = h->IdentifiedWriteReply)
            handler(request);
        else if (const TWriteReplyHandler plain = h->WriteReply)
            plain();
        break;
    case TResultKind::Error:
        if (const TIdentifiedErrorHandler handler = h->IdentifiedError)
            handler(request, ErrorCode, ErrorText);
        else if (const TErrorHandler plain = h->Error)
            plain(Node, Address, Count, ErrorCode, ErrorText);
        break;
    }
}

void TCommunicationInterface::DispatchReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values,
                                                int)
{
    Finish(TResultKind::ReadReply, Node, Address, Count, Values, ceNone, QString());
}

void TCommunicationInterface::DispatchWriteReply(int)
{
    Finish(TResultKind::WriteReply, OnLine.Node, OnLine.Address, OnLine.Count, nullptr, ceNone, QString());
}

void TCommunicationInterface::DispatchError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode,
                                            const QString& ErrorText, int RequesterId)
{
    qCInfo(lcComm) << "error" << ErrorCode << "node" << Node << "address" << Address << "requester" << RequesterId;
    Finish(TResultKind::Error, Node, Address, Count, nullptr, ErrorCode, ErrorText);
}

void TCommunicationInterface::StartReceiveCount(int txLength)
{
    RxCount = 0;
    TxLength = txLength;
}

// --- Polling list --------------------------------------------------------------

bool TCommunicationInterface::AddScanItem(qint16 Node, qint16 Address, int, int RequesterId)
{
    if (!IsNodeAddress(Node)) {
        qCWarning(lcComm) << "polling entry refused: node" << Node;
        return false;
    }
    const bool wasEmpty = ScanList.Empty();
    ScanList.Add(Node, Address, RequesterId);
    if (wasEmpty)
        Timer1->start();
    return true;
}

bool TCommunicationInterface::RemoveScanItem(qint16 Node, qint16 Address, int RequesterId)
{
    if (!ScanList.Remove(Node, Address, RequesterId))
        return false;
    if (ScanList.Empty())
        Timer1->stop();
    return true;
}

void TCommunicationInterface::Timer1Timer()
{
    if (Busy || ScanList.Empty() || InOpenPortDialog)
        return;  // the timer stays enabled and tries again
    // A lost port is opened again; its echo probe takes the line first. When
    // it cannot be opened the run goes out anyway and ends in port failures.
    if (!IsPortOpen() && OpenLine())
        return;
    ScanIndex = 0;
    SendPollRun();
}

void TCommunicationInterface::PollNextScanItem()
{
    if (Busy || ScanList.Empty() || InOpenPortDialog)
        return;
    if (ScanIndex < ScanList.Count()) {
        SendPollRun();
        return;
    }
    Timer1->start();  // the cycle is over; the next one starts 100 ms later
}

void TCommunicationInterface::SendPollRun()
{
    const int n = ScanList.CountScanRun(ScanIndex);
    const t_scanlist entry = ScanList[ScanIndex];
    Timer1->stop();
    PollReadOutstanding = true;
    ScanIndex += n;
    TQueuedRequest run;
    run.Request = TRequestIdentity{++LastSerial, mfReadHoldingRegisters, quint16(entry.Node), quint16(entry.Address),
                                   quint16(n), entry.RequesterId};
    Send(run);
}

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
    TCommunicationProperties* dialog = CommunicationProperties;
    // When the dialog's own OK opens the port, it is showing already and
    // handles the failure itself.
    if (dialog && !dialog->isVisible()) {
        int result = platform::mrNone;
        {
            // Nothing goes out while the dialog runs: no poll may take the
            // line (or the reply timer) of the port being set up.
            InOpenPortDialog = true;
            const auto restore = qScopeGuard([this] {
                InOpenPortDialog = false;
                ResumePolling();
            });
            result = dialog->ShowModalUntilOkOrCancel();
        }
        if (result == platform::mrOk) {
            SetPortSettings(dialog->Settings());
            Q_EMIT PortSettingsChanged();
        }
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

// --- Serial events and the echo probe ------------------------------------------------

void TCommunicationInterface::SendEchoProbe()
{
    ++EchoProbeSerial;
    RxCount = 0;
    TxLength = int(sizeof EchoPattern);
    EchoProbeActive = true;
    EchoMode = false;
    Busy = true;
    try {
        Port->FlushInBuffer();
        Port->FlushOutBuffer();
        Port->SetTimerTrigger(TimerTriggerHandle, Modbus.TimeoutTicks, true);
        Port->PutBlock(EchoPattern, TxLength);
    } catch (const platform::ESerialPortError& error) {
        qCWarning(lcComm) << "echo probe not sent:" << error.what();
        EndEchoProbe(false);
    }
}

void TCommunicationInterface::EndEchoProbe(bool echoSeen)
{
    qCInfo(lcComm) << (echoSeen ? "line adapter echoes" : "no echo on the line");
    if (echoSeen)
        LineAnswered();
    EchoMode = echoSeen;
    EchoProbeActive = false;
    Port->SetTimerTrigger(TimerTriggerHandle, 0, false);
    Port->FlushInBuffer();
    Port->FlushOutBuffer();
    ReleaseLine();
    ResumePolling();
    Q_EMIT EchoProbeEnded(echoSeen);
}

void TCommunicationInterface::RepeatOrEndEchoProbe()
{
    if (EchoProbeTries < MaxEchoProbes - 1) {
        ++EchoProbeTries;
        SendEchoProbe();
        return;
    }
    EndEchoProbe(false);
}

void TCommunicationInterface::StoreReceived(const quint8* data, int count)
{
    // RxBuffer keeps what fits; RxCount counts every byte.
    const int room = std::max(0, int(RxBuffer.size()) - RxCount);
    std::memcpy(RxBuffer.data() + std::min<size_t>(size_t(RxCount), RxBuffer.size()), data,
                size_t(std::min(room, count)));
    RxCount += count;
}

void TCommunicationInterface::DriveComPortTriggerAvail(int Count)
{
    if (!Busy) {
        // Nothing is outstanding: the bytes belong to nobody.
        Port->FlushInBuffer();
        Port->FlushOutBuffer();
        return;
    }
    if (Count <= 0)
        return;
    const int echoExpected = std::clamp(TxLength - RxCount, 0, Count);
    if (EchoProbeActive) {
        // Only the probe's 8 bytes are taken; more stay until the next flush.
        quint8 echo[sizeof EchoPattern];
        const int got = Port->GetBlock(echo, echoExpected);
        StoreReceived(echo, got);
        if (RxCount < TxLength)
            return;
        if (std::memcmp(RxBuffer.data(), EchoPattern, sizeof EchoPattern) == 0)
            EndEchoProbe(true);
        else
            RepeatOrEndEchoProbe();
        return;
    }
    std::vector<quint8> chunk(static_cast<size_t>(Count));
    const int got = Port->GetBlock(chunk.data(), Count);
    const int skip = EchoMode ? std::min(echoExpected, got) : 0;  // the adapter's echo of our own frame
    StoreReceived(chunk.data(), got);
    if (got > skip)
        Modbus.ProcessReceivedBytes(chunk.data() + skip, got - skip);
}

void TCommunicationInterface::DriveComPortTriggerTimer(int)
{
    // A program kept busy past the time-out may get the timer's event before
    // the data event of a reply that came in time: the bytes that wait are
    // taken first, and the time-out stands only if they did not end the wait.
    if (const int waiting = Port->BytesWaiting(); waiting > 0) {
        const quint32 transmission = Modbus.TransmissionId();
        const int probe = EchoProbeSerial;
        DriveComPortTriggerAvail(waiting);
        const bool stillWaiting = transmission == Modbus.TransmissionId() && probe == EchoProbeSerial
                                  && (EchoProbeActive || Modbus.Outstanding());
        if (!stillWaiting)
            return;
    }
    if (EchoProbeActive) {
        RepeatOrEndEchoProbe();
        return;
    }
    Modbus.OnTimeout();
}
