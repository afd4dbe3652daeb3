// The communication interface's dispatcher: requester codes, requests and
// their queue, and the one result of every request.
#include "CommunicationInterface.h"

#include "CommLog.h"
#include "SerialPort.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

TCommunicationInterface* CommunicationInterface = nullptr;

namespace {

constexpr int PollIntervalMs = 100;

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
    if (!IsPortOpen() && (AwaitingPortSettings || !OpenLine())) {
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
    if (!Busy && !AwaitingPortSettings && !ScanList.Empty() && !PollReadOutstanding && !Timer1->isActive())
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
