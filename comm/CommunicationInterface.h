#pragma once
// The single Modbus master (global CommunicationInterface) and the only way a
// window reaches a drive. One transaction is outstanding at a time; others
// wait in a 10-entry last-in-first-out queue. Results reach the handlers that
// the window owning the requester code registered (RegisterRequester).
#include "ErrorCodes.h"
#include "Modbus.h"
#include "RequesterCodes.h"
#include "ScanList.h"
#include "SerialPort.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>

class QTimer;

// Values is the dispatcher's own copy of the reply's values, valid for the call.
using TReadReplyHandler = std::function<void(quint16 Node, quint16 Address, quint16 Count, const qint16* Values)>;
using TErrorHandler =
    std::function<void(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString& ErrorText)>;
using TWriteReplyHandler = std::function<void()>;

// The handlers of one requester code; an empty one consumes that kind of result.
struct TRequesterHandlers {
    TReadReplyHandler ReadReply;
    TErrorHandler Error;
    TWriteReplyHandler WriteReply;
};

// One waiting request. It carries its own copy of the values to write.
struct TQueuedRequest {
    quint8 Function = 0;
    quint8 Node = 0;
    quint16 Address = 0;
    quint16 Count = 0;
    std::array<qint16, MaxRequestRegisters> Values{};
    int RequesterId = 0;
};

class TCommunicationInterface : public QObject, private TModbusClient {
    Q_OBJECT
public:
    // The port defaults to the real serial component; tests pass a fake.
    explicit TCommunicationInterface(std::unique_ptr<platform::TSerialLine> port = nullptr, QObject* parent = nullptr);
    ~TCommunicationInterface() override;

    // --- Requester codes -------------------------------------------------
    // A window registers its handlers for its code once (usually in its
    // constructor). With an owner, the handlers are skipped once it is gone.
    void RegisterRequester(int RequesterId, QObject* Owner, TRequesterHandlers Handlers);
    void UnregisterRequester(int RequesterId);

    // --- Requests (addresses are 1-based; node 1-247, count 1-8) ---------
    void ReadHoldingRegisters(quint16 Node, quint16 Address, quint16 Count, int RequesterId);
    // Function 6 with Values[0] while UsePresetMultiple is false, else
    // function 16 with Count values. The values are copied at once.
    void PresetHoldingRegisters(quint16 Node, quint16 Address, quint16 Count, const qint16* Values, int RequesterId);
    static QString GetErrorText(int Code) { return ::GetErrorText(Code); }

    // --- Polling list ----------------------------------------------------
    // The third argument is not used. False when the node is outside 1-247.
    bool AddScanItem(qint16 Node, qint16 Address, int, int RequesterId);
    bool RemoveScanItem(qint16 Node, qint16 Address, int RequesterId);
    void Timer1Timer();
    void PollNextScanItem();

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

    // Copies the five settings of CommunicationProperties to the port.
    void ApplyPortSettings();
    // Opens the port (the settings dialog until OK or Cancel when it cannot be
    // opened) and starts the echo probe. ESerialPortError when the second
    // attempt fails too.
    void OpenPort();
    void ClosePort();

    // --- Serial events (public so tests can fire them) -------------------
    void DriveComPortTriggerAvail(int Count);
    void DriveComPortTriggerTimer(int Handle);
    void SendEchoProbe();

    // --- State -----------------------------------------------------------
    platform::TSerialLine* DriveComPort() const { return Port.get(); }
    QTimer* Timer1 = nullptr;
    bool PortOpen = false;
    bool Busy = false;
    bool EchoProbeActive = false;
    bool EchoMode = false;
    TScanList ScanList;
    int ScanIndex = 0;
    std::array<TQueuedRequest, 10> RequestQueue{};
    int QueueCount = 0;
    quint8 EchoProbeTries = 0;
    int RxCount = 0;
    int TxLength = 0;
    int SavedTimeoutMs = 0;
    int TimerTriggerHandle = 0;
    std::array<quint8, 150> RxBuffer{};
    bool UsePresetMultiple = false;
    // OpenPort is showing the settings dialog (its OK then only sets values).
    bool InOpenPortDialog = false;

    static constexpr quint8 EchoPattern[8] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    // Probes sent by one OpenPort at most.
    static constexpr int MaxEchoProbes = 4;

Q_SIGNALS:
    // OpenPort's settings dialog ended with OK: the port display is out of date.
    void PortSettingsChanged();

private:
    // TModbusClient
    void DispatchReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values, int RequesterId) override;
    void DispatchWriteReply(int RequesterId) override;
    void DispatchError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString& ErrorText,
                       int RequesterId) override;
    void StartReceiveCount(int txLength) override;
    int ReplyTimerHandle() const override { return TimerTriggerHandle; }

    void Request(quint8 Function, quint16 Node, quint16 Address, quint16 Count, const qint16* Values, int RequesterId);
    void QueueRequest(const TQueuedRequest& request);
    bool SendNextQueued();
    void SendPollRun();
    void ReleaseLine();
    void BeforeHandler(int RequesterId);
    void AfterHandler(int RequesterId);
    void ResumePolling();
    void AbandonCutOffTransaction();
    void EndEchoProbe(bool echoSeen);
    void RepeatOrEndEchoProbe();
    void StoreReceived(const quint8* data, int count);
    void RefuseRequest(quint16 Node, quint16 Address, quint16 Count, int RequesterId);

    struct TRequester {
        QPointer<QObject> Owner;
        bool HasOwner = false;
        TRequesterHandlers Handlers;
    };
    const TRequesterHandlers* HandlersOf(int RequesterId) const;

    std::unique_ptr<platform::TSerialLine> Port;
    std::map<int, TRequester> Requesters;
    bool PollReadOutstanding = false;

public:
    TModbus Modbus;  // after Port: it holds a reference to it
};

extern TCommunicationInterface* CommunicationInterface;
