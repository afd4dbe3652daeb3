#pragma once
// The single Modbus master (global CommunicationInterface) and the only way a
// window reaches a drive. One transaction is outstanding at a time; others
// wait in a last-in-first-out queue. Every accepted request ends in exactly
// one result, delivered from the event loop to the handlers that the window
// owning the requester code registered (RegisterRequester); the result names
// the request it answers (TRequestIdentity). It shows no window: the
// application turns its signals into boxes and dialogs.
// Its code by concern: CommunicationInterface.cpp (requests and results),
// CommunicationPolling.cpp, CommunicationPort.cpp (settings, opening and
// closing), CommunicationEchoProbe.cpp (serial events and the echo probe).
#include "ErrorCodes.h"
#include "Modbus.h"
#include "PortSettings.h"
#include "RequesterCodes.h"
#include "ScanList.h"
#include "SerialPort.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>

class QTimer;

// Which request a result answers. Serial numbers the requests of one
// interface from 1 on (polling reads included), so a late result of an
// earlier request never passes for the answer of a newer one.
struct TRequestIdentity {
    quint32 Serial = 0;
    quint8 Function = 0;   // 3, 6 or 16
    quint16 Node = 0;
    quint16 Address = 0;   // 1-based
    quint16 Count = 0;     // registers asked for (the values a read reply carries)
    int RequesterId = 0;

    bool operator==(const TRequestIdentity&) const = default;
};

// Values is the dispatcher's own copy of the reply's values, valid for the call.
using TReadReplyHandler = std::function<void(quint16 Node, quint16 Address, quint16 Count, const qint16* Values)>;
using TErrorHandler =
    std::function<void(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString& ErrorText)>;
using TWriteReplyHandler = std::function<void()>;
// The same results with the identity of the request they answer.
using TIdentifiedReadReplyHandler = std::function<void(const TRequestIdentity& Request, const qint16* Values)>;
using TIdentifiedErrorHandler =
    std::function<void(const TRequestIdentity& Request, int ErrorCode, const QString& ErrorText)>;
using TIdentifiedWriteReplyHandler = std::function<void(const TRequestIdentity& Request)>;

// The handlers of one requester code. For each kind of result the identified
// handler runs where it is set, else the plain one; with neither, the result
// is consumed.
struct TRequesterHandlers {
    TReadReplyHandler ReadReply;
    TErrorHandler Error;
    TWriteReplyHandler WriteReply;
    TIdentifiedReadReplyHandler IdentifiedReadReply;
    TIdentifiedErrorHandler IdentifiedError;
    TIdentifiedWriteReplyHandler IdentifiedWriteReply;
};

class TCommunicationInterface : public QObject, private TModbusClient {
    Q_OBJECT
public:
    // Waiting requests at most; one more is refused with ceQueueOverflow.
    static constexpr int RequestQueueSize = 10;
    // Bytes kept of what arrives after one transmission (all are counted).
    static constexpr int RxBufferSize = 150;

    // The port defaults to the real serial component; tests pass a fake.
    explicit TCommunicationInterface(std::unique_ptr<platform::TSerialLine> port = nullptr, QObject* parent = nullptr);
    ~TCommunicationInterface() override;

    // --- Requester codes -------------------------------------------------
    // A window registers its handlers for its code once (usually in its
    // constructor). With an owner, the handlers are skipped once it is gone.
    void RegisterRequester(int RequesterId, QObject* Owner, TRequesterHandlers Handlers);
    // The identified handlers as member functions of Owner (null: none).
    template <class T>
    void RegisterRequester(int RequesterId, T* Owner,
                           void (std::type_identity_t<T>::*ReadReply)(const TRequestIdentity&, const qint16*),
                           void (std::type_identity_t<T>::*Error)(const TRequestIdentity&, int, const QString&),
                           void (std::type_identity_t<T>::*WriteReply)(const TRequestIdentity&) = nullptr);
    void UnregisterRequester(int RequesterId);

    // --- Requests (addresses are 1-based; node 1-247, count 1-8) ---------
    // Both return the request's serial, which its result carries; they never
    // call a handler or show a window before they return.
    quint32 ReadHoldingRegisters(quint16 Node, quint16 Address, quint16 Count, int RequesterId);
    // Function 6 with Values[0] while UsePresetMultiple is false, else
    // function 16 with Count values. The values are copied at once.
    quint32 PresetHoldingRegisters(quint16 Node, quint16 Address, quint16 Count, const qint16* Values,
                                   int RequesterId);
    static QString GetErrorText(int Code) { return ::GetErrorText(Code); }
    // Writes go out as function 16 instead of 6 (the parameter-set dialog decides).
    bool UsePresetMultiple = false;

    // --- Polling list ----------------------------------------------------
    // The third argument is not used. False when the node is outside 1-247.
    bool AddScanItem(qint16 Node, qint16 Address, int, int RequesterId);
    bool RemoveScanItem(qint16 Node, qint16 Address, int RequesterId);
    void Timer1Timer();
    void PollNextScanItem();
    const TScanList& PollingList() const { return ScanList; }
    QTimer* Timer1 = nullptr;

    // --- Port settings and port -----------------------------------------
    void SetBaudRate(int BaudRate);
    int GetBaudRate() const;
    // "None", "Odd" or "Even"; any other text leaves the parity as it is.
    void SetParity(const QString& Parity);
    int GetParity() const;  // 0 none, 1 odd, 2 even
    void SetDataBits(quint16 DataBits);
    int GetDataBits() const;
    void SetComPort(quint16 ComPort);
    int GetComPort() const;
    void SetTimeoutMs(int TimeoutMs);
    int GetTimeoutMs() const;
    static int TimeoutMsToTicks(int TimeoutMs);
    static int TicksToTimeoutMs(int Ticks);
    // The five settings in force on the port and in the engine.
    TPortSettings PortSettings() const;
    void SetPortSettings(const TPortSettings& Settings);
    // Applies the settings; an open port whose line they change is closed
    // and opened again (OpenPort).
    void ChangePortSettings(const TPortSettings& Settings);

    // The identification windows read with a short time-out; the user's
    // comes back with RestoreUserTimeout (a second use keeps the first save).
    void UseIdentificationTimeout(int TimeoutMs);
    void RestoreUserTimeout();
    // The user's reply time-out, also while an identification window reads
    // with its short one: what the port display shows.
    int UserTimeoutMs() const;

    // Copies the five settings of CommunicationProperties to the port.
    void ApplyPortSettings();
    // Opens the port and starts the echo probe. When the port cannot be
    // opened, PortSettingsNeeded lets the application ask for other settings,
    // and a second attempt follows; ESerialPortError when it fails too. For
    // the application (start-up, the settings dialog, PortOpenFailed), never
    // called from a request.
    void OpenPort();
    // Ends a transaction on the line at once with ceComPortFailure.
    void ClosePort();
    // Opened by the program and not lost since.
    bool IsPortOpen() const;
    // What the line is doing, for display and tests; only requests change it.
    bool IsLineFree() const { return !Busy; }
    bool IsEchoProbeRunning() const { return EchoProbeActive; }
    bool HasEchoingAdapter() const { return EchoMode; }
    // OpenPort waits for the slots of PortSettingsNeeded: nothing goes out,
    // and new settings are only set (OpenPort's second attempt uses them).
    bool IsAwaitingPortSettings() const { return AwaitingPortSettings; }

    // --- Serial events (public so tests can fire them) -------------------
    void DriveComPortTriggerAvail(int Count);
    void DriveComPortTriggerTimer(int Handle);

    platform::TSerialLine* DriveComPort() const { return Port.get(); }

    static constexpr quint8 EchoPattern[8] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    // Probes sent by one opening at most.
    static constexpr int MaxEchoProbes = 4;

Q_SIGNALS:
    // OpenPort could not open the port. Emitted from within OpenPort, before
    // its second attempt: a slot (connected directly) may ask the user for
    // other settings and set them (SetPortSettings); nothing is sent meanwhile.
    void PortSettingsNeeded();
    // A request found a port that cannot be opened (its requester has
    // ceComPortFailure): the application offers the settings (OpenPort).
    // Emitted once per loss, from the event loop.
    void PortOpenFailed();
    // The port was opened (its echo probe starts), or the open port was lost
    // (a device that went away); the next request opens it again.
    void PortOpened();
    void PortLost();
    // A request did not fit into the full queue (its requester has
    // ceQueueOverflow); from the event loop.
    void QueueOverflowed();
    // The echo probe of an opening is over.
    void EchoProbeEnded(bool EchoSeen);

private:
    // One waiting request. It carries its own copy of the values to write.
    struct TQueuedRequest {
        TRequestIdentity Request;
        std::array<qint16, MaxRequestRegisters> Values{};
    };
    enum class TResultKind { ReadReply, WriteReply, Error };

    // TModbusClient
    void DispatchReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values, int RequesterId) override;
    void DispatchWriteReply(int RequesterId) override;
    void DispatchError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString& ErrorText,
                       int RequesterId) override;
    void StartReceiveCount(int txLength) override;
    int ReplyTimerHandle() const override { return TimerTriggerHandle; }

    quint32 Request(quint8 Function, quint16 Node, quint16 Address, quint16 Count, const qint16* Values,
                    int RequesterId);
    void Send(const TQueuedRequest& request);
    void QueueRequest(const TQueuedRequest& request);
    bool SendNextQueued();
    void SendPollRun();
    void ReleaseLine();
    void Finish(TResultKind kind, quint16 Node, quint16 Address, quint16 Count, const qint16* Values, int ErrorCode,
                const QString& ErrorText);
    void CallHandler(TResultKind kind, const TRequestIdentity& request, quint16 Node, quint16 Address, quint16 Count,
                     const qint16* Values, int ErrorCode, const QString& ErrorText);
    void FailLater(const TRequestIdentity& request, int ErrorCode);
    void ResumePolling();
    bool OpenLine();
    void OpenLineOrThrow();
    void CutOffTransaction();
    void LineAnswered();
    void SendEchoProbe();
    void EndEchoProbe(bool echoSeen);
    void RepeatOrEndEchoProbe();
    void StoreReceived(const quint8* data, int count);
    void PortWentAway();

    struct TRequester {
        QPointer<QObject> Owner;
        bool HasOwner = false;
        TRequesterHandlers Handlers;
    };
    const TRequesterHandlers* HandlersOf(int RequesterId) const;

    std::unique_ptr<platform::TSerialLine> Port;
    std::map<int, TRequester> Requesters;

    bool PortOpen = false;
    bool Busy = false;
    bool EchoProbeActive = false;
    bool EchoMode = false;
    // A poll read is on the line (its result continues the cycle).
    bool PollReadOutstanding = false;
    // OpenPort waits for the application's new settings: nothing is sent meanwhile.
    bool AwaitingPortSettings = false;
    // Counts the echo probes sent, so a late timer event knows its probe.
    int EchoProbeSerial = 0;
    // A failed opening was announced (PortOpenFailed), and nothing has
    // answered on the line since: the port is still the one lost.
    bool OpenFailureAnnounced = false;
    TScanList ScanList;
    int ScanIndex = 0;
    std::array<TQueuedRequest, RequestQueueSize> RequestQueue{};
    int QueueCount = 0;
    // The transaction on the line.
    TRequestIdentity OnLine;
    quint32 LastSerial = 0;
    quint8 EchoProbeTries = 0;
    int RxCount = 0;
    int TxLength = 0;
    int SavedTimeoutMs = 0;
    bool TimeoutSaved = false;
    int TimerTriggerHandle = 0;
    std::array<quint8, RxBufferSize> RxBuffer{};

public:
    TModbus Modbus;  // after Port: it holds a reference to it
};

template <class T>
void TCommunicationInterface::RegisterRequester(
    int RequesterId, T* Owner, void (std::type_identity_t<T>::*ReadReply)(const TRequestIdentity&, const qint16*),
    void (std::type_identity_t<T>::*Error)(const TRequestIdentity&, int, const QString&),
    void (std::type_identity_t<T>::*WriteReply)(const TRequestIdentity&))
{
    TRequesterHandlers h;
    if (ReadReply)
        h.IdentifiedReadReply = [Owner, ReadReply](const TRequestIdentity& r, const qint16* v) { (Owner->*ReadReply)(r, v); };
    if (Error)
        h.IdentifiedError = [Owner, Error](const TRequestIdentity& r, int code, const QString& text) {
            (Owner->*Error)(r, code, text);
        };
    if (WriteReply)
        h.IdentifiedWriteReply = [Owner, WriteReply](const TRequestIdentity& r) { (Owner->*WriteReply)(r); };
    RegisterRequester(RequesterId, Owner, std::move(h));
}

extern TCommunicationInterface* CommunicationInterface;
