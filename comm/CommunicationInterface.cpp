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
constexpr int MinNode = 1;
constexpr int MaxNode = 247;  // 0 would be a broadcast that every drive obeys and none answers

// The serial timer counts 55 ms ticks; the old program rounded each offered
// time-out this way (5000 ms to 139 ticks, about 7.6 s, not 91).
struct TTimeoutTicks { int Ms; int Ticks; };
constexpr TTimeoutTicks TimeoutTable[] = {
    {100, 2}, {250, 5}, {500, 9}, {750, 14}, {1000, 18}, {2000, 36}, {5000, 139},
};
constexpr int DefaultTicks = 5;
constexpr int DefaultTimeoutMs = 250;

// The copy of a write's values that travels with the request.
TQueuedRequest MakeRequest(quint8 function, quint16 node, quint16 address, quint16 count, const qint16* values,
                           int requesterId)
{
    TQueuedRequest r;
    r.Function = function;
    r.Node = quint8(node);
    r.Address = address;
    r.Count = count;
    r.RequesterId = requesterId;
    const int n = function == mfPresetSingleRegister ? 1 : function == mfPresetMultipleRegisters ? count : 0;
    if (values)
        std::copy_n(values, std::min<int>(n, MaxRequestRegisters), r.Values.begin());
    return r;
}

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

void TCommunicationInterface::ReadHoldingRegisters(quint16 Node, quint16 Address, quint16 Count, int RequesterId)
{
    Request(mfReadHoldingRegisters, Node, Address, Count, nullptr, RequesterId);
}

void TCommunicationInterface::PresetHoldingRegisters(quint16 Node, quint16 Address, quint16 Count,
                                                     const qint16* Values, int RequesterId)
{
    Request(UsePresetMultiple ? mfPresetMultipleRegisters : mfPresetSingleRegister, Node, Address, Count, Values,
            RequesterId);
}

void TCommunicationInterface::Request(quint8 Function, quint16 Node, quint16 Address, quint16 Count,
                                      const qint16* Values, int RequesterId)
{
    if (Node < MinNode || Node > MaxNode || Count < 1 || Count > MaxRequestRegisters
        || (Function != mfReadHoldingRegisters && !Values)) {
        RefuseRequest(Node, Address, Count, RequesterId);
        return;
    }
    const TQueuedRequest request = MakeRequest(Function, Node, Address, Count, Values, RequesterId);
    if (!PortOpen)
        OpenPort();
    if (Busy) {
        QueueRequest(request);
        return;
    }
    Busy = true;
    Modbus.SendRequest(request.Function, request.Node, request.Address, request.Count, request.Values.data(),
                       request.RequesterId);
}

void TCommunicationInterface::RefuseRequest(quint16 Node, quint16 Address, quint16 Count, int RequesterId)
{
    qCWarning(lcComm) << "refused request: node" << Node << "count" << Count << "requester" << RequesterId;
    // From the event loop, like every other result.
    QTimer::singleShot(0, this, [this, Node, Address, Count, RequesterId] {
        const TRequesterHandlers* h = HandlersOf(RequesterId);
        if (h && h->Error) {
            const TErrorHandler handler = h->Error;
            handler(Node, Address, Count, ceInvalidRequest, GetErrorText(ceInvalidRequest));
        }
    });
}

void TCommunicationInterface::QueueRequest(const TQueuedRequest& request)
{
    if (QueueCount < int(RequestQueue.size())) {
        RequestQueue[size_t(QueueCount++)] = request;
        return;
    }
    qCWarning(lcComm) << "queue overflow: request of" << request.RequesterId << "dropped";
    platform::MessageBox(QStringLiteral("Message Queue Overflow"), txt::Error, platform::TMsgIcon::None,
                         platform::mbOK);
}

bool TCommunicationInterface::SendNextQueued()
{
    if (QueueCount == 0)
        return false;
    const TQueuedRequest request = RequestQueue[size_t(--QueueCount)];
    Modbus.SendRequest(request.Function, request.Node, request.Address, request.Count, request.Values.data(),
                       request.RequesterId);
    return true;
}

// --- Dispatch ------------------------------------------------------------------

void TCommunicationInterface::ReleaseLine()
{
    if (SendNextQueued())
        return;
    Busy = false;
}

// The next queued request goes out first; then, for a requester that does not
// continue the polling cycle, a cycle that another request interrupted resumes
// once the line is free (the handler may run a nested event loop, so this is
// settled before it is called).
void TCommunicationInterface::BeforeHandler(int RequesterId)
{
    PollReadOutstanding = false;
    ReleaseLine();
    if (!ContinuesPolling(RequesterId))
        ResumePolling();
}

void TCommunicationInterface::ResumePolling()
{
    if (!Busy && !ScanList.Empty() && !PollReadOutstanding && !Timer1->isActive())
        Timer1->start();
}

void TCommunicationInterface::AfterHandler(int RequesterId)
{
    if (ContinuesPolling(RequesterId))
        PollNextScanItem();
}

void TCommunicationInterface::DispatchReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values,
                                                int RequesterId)
{
    BeforeHandler(RequesterId);
    if (const TRequesterHandlers* h = HandlersOf(RequesterId); h && h->ReadReply) {
        const TReadReplyHandler handler = h->ReadReply;
        handler(Node, Address, Count, Values);
    }
    AfterHandler(RequesterId);
}

void TCommunicationInterface::DispatchWriteReply(int RequesterId)
{
    BeforeHandler(RequesterId);
    if (const TRequesterHandlers* h = HandlersOf(RequesterId); h && h->WriteReply) {
        const TWriteReplyHandler handler = h->WriteReply;
        handler();
    }
    AfterHandler(RequesterId);
}

void TCommunicationInterface::DispatchError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode,
                                            const QString& ErrorText, int RequesterId)
{
    qCInfo(lcComm) << "error" << ErrorCode << "node" << Node << "address" << Address << "requester" << RequesterId;
    BeforeHandler(RequesterId);
    if (const TRequesterHandlers* h = HandlersOf(RequesterId); h && h->Error) {
        const TErrorHandler handler = h->Error;
        handler(Node, Address, Count, ErrorCode, ErrorText);
    }
    AfterHandler(RequesterId);
}

void TCommunicationInterface::StartReceiveCount(int txLength)
{
    RxCount = 0;
    TxLength = txLength;
}

// --- Polling list --------------------------------------------------------------

bool TCommunicationInterface::AddScanItem(qint16 Node, qint16 Address, int, int RequesterId)
{
    if (Node < MinNode || Node > MaxNode) {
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
    if (Busy || ScanList.Empty())
        return;  // the timer stays enabled and tries again
    ScanIndex = 0;
    SendPollRun();
}

void TCommunicationInterface::PollNextScanItem()
{
    if (Busy || ScanList.Empty())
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
    Busy = true;
    PollReadOutstanding = true;
    ScanIndex += n;
    Modbus.SendRequest(mfReadHoldingRegisters, quint8(entry.Node), quint16(entry.Address), quint16(n), nullptr,
                       entry.RequesterId);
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

void TCommunicationInterface::ApplyPortSettings()
{
    TCommunicationProperties* settings = CommunicationProperties;
    if (!settings)
        return;
    SetBaudRate(settings->BaudRate);
    SetParity(settings->Parity);
    SetDataBits(quint16(settings->DataBits));
    SetTimeoutMs(settings->TimeoutMs);
    SetComPort(quint16(settings->GetComPortStatus(settings->ComPort) != 0 ? settings->ComPort
                                                                          : settings->FirstAvailableComPort()));
    Port->SetRS485Mode(true);
}

// --- Port ------------------------------------------------------------------------

void TCommunicationInterface::OpenPort()
{
    if (PortOpen)
        return;
    PortOpen = true;
    AbandonCutOffTransaction();
    try {
        TimerTriggerHandle = Port->AddTimerTrigger();
    } catch (const platform::ESerialPortError& error) {
        qCWarning(lcComm) << "port cannot be opened:" << error.what();
        TCommunicationProperties* dialog = CommunicationProperties;
        // When the dialog's own OK opens the port, it is showing already and
        // handles the failure itself.
        if (dialog && !dialog->isVisible()) {
            int result = platform::mrNone;
            {
                InOpenPortDialog = true;
                const auto restore = qScopeGuard([this] { InOpenPortDialog = false; });
                result = dialog->ShowModalUntilOkOrCancel();
            }
            if (result == platform::mrOk) {
                SetBaudRate(dialog->BaudRate);
                SetParity(dialog->Parity);
                SetDataBits(quint16(dialog->DataBits));
                SetTimeoutMs(dialog->TimeoutMs);
                SetComPort(quint16(dialog->ComPort));
                Q_EMIT PortSettingsChanged();
            }
        }
        TimerTriggerHandle = Port->AddTimerTrigger();  // a second failure goes to the caller
    }
    EchoProbeTries = 0;
    SendEchoProbe();
}

// A transaction cut off by ClosePort has no timer and no line any more. It
// ends in its requester's error handler, from the event loop and without
// touching the line, which the echo probe now holds.
void TCommunicationInterface::AbandonCutOffTransaction()
{
    PollReadOutstanding = false;
    if (!Modbus.Outstanding())
        return;
    const quint16 node = Modbus.TxFrame.Node();
    const quint16 address = Modbus.TxFrame.Address();
    const quint16 count = Modbus.RequestCount;
    const int requesterId = Modbus.RequesterId;
    Modbus.Abandon();
    QTimer::singleShot(0, this, [this, node, address, count, requesterId] {
        if (const TRequesterHandlers* h = HandlersOf(requesterId); h && h->Error) {
            const TErrorHandler handler = h->Error;
            handler(node, address, count, ceComPortFailure, GetErrorText(ceComPortFailure));
        }
    });
}

void TCommunicationInterface::ClosePort()
{
    if (!PortOpen)
        return;
    PortOpen = false;
    Port->DonePort();
}

// --- Serial events and the echo probe ------------------------------------------------

void TCommunicationInterface::SendEchoProbe()
{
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
    EchoMode = echoSeen;
    EchoProbeActive = false;
    Port->SetTimerTrigger(TimerTriggerHandle, 0, false);
    Port->FlushInBuffer();
    Port->FlushOutBuffer();
    ReleaseLine();
    ResumePolling();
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
    if (EchoProbeActive) {
        RepeatOrEndEchoProbe();
        return;
    }
    Modbus.OnTimeout();
}
