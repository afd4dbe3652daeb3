#pragma once
// The Modbus RTU engine: request frames for functions 3, 6 and 16, the CRC,
// the byte-by-byte reply parser and the resend rules. Frame building, CRC and
// reply checking are plain functions over bytes; TModbus drives them over a
// serial line and ends every transaction with exactly one dispatch.
#include <QString>
#include <QtGlobal>
#include <array>

namespace platform { class TSerialLine; }

enum TModbusFunction : quint8 {
    mfReadHoldingRegisters = 3,
    mfPresetSingleRegister = 6,
    mfPresetMultipleRegisters = 16,
};

// A request carries at most this many registers (a function-16 frame of 8
// registers fills 25 of the 26 frame bytes).
constexpr int MaxRequestRegisters = 8;

// The node addresses a request may go to: 0 would be a broadcast that every
// drive obeys and none answers.
constexpr int MinNodeAddress = 1;
constexpr int MaxNodeAddress = 247;
constexpr bool IsNodeAddress(int node)
{
    return node >= MinNodeAddress && node <= MaxNodeAddress;
}

// CRC-16/MODBUS as the frame carries it: the high byte of the result is sent
// first (01 03 00 00 00 01 is followed by 84 0A).
quint16 CalcCRC16(const quint8* data, int length);

struct TRequestFrame {
    std::array<quint8, 26> Bytes{};
    quint8 Length = 0;  // CRC included

    quint8 Node() const { return Bytes[0]; }
    quint16 WireAddress() const { return quint16(Bytes[2] << 8 | Bytes[3]); }
    // The caller's 1-based register address.
    quint16 Address() const { return quint16(WireAddress() + 1); }
};

// address is 1-based; the wire carries address - 1. values: the first value
// for function 6, the first count values (at most 8) for function 16.
TRequestFrame BuildRequestFrame(quint8 function, quint8 node, quint16 address, quint16 count, const qint16* values);

// Checks one reply, fed byte by byte in any chunks, against its request.
class TReplyParser {
public:
    enum TStep { NeedMore, Complete, Failed };
    enum TReplyKind { rkReadData = 0, rkWriteEcho = 1, rkException = 2 };

    // Starts over for a (re)transmission of the frame.
    void Start(const TRequestFrame& request);
    TStep Feed(quint8 byte);

    // After Complete: what the reply says. After Failed: ErrorCode is 16 or 17.
    int ReplyKind = rkReadData;
    int ErrorCode = 0;
    quint8 ReplyNode = 0;
    quint16 WireAddress = 0;                       // the request's register address on the wire
    std::array<qint16, MaxRequestRegisters> RxValues{};
    int RxValueIndex = 0;                          // values received (read reply)
    quint16 EchoAddress = 0;
    quint16 RxState = 0;
    qint16 RxFunction = 0;

private:
    TStep Fail(int errorCode);
    void AddToCrc(quint8 byte);

    TRequestFrame Request;
    quint8 CrcHi = 0xFF;
    quint8 CrcLo = 0xFF;
    bool SecondByte = false;
    int ExpectedDataBytes = 0;
    int DataBytesSeen = 0;
    quint8 FirstEchoByte = 0;
};

// The engine's way back: the dispatchers of the communication interface.
class TModbusClient {
public:
    virtual void DispatchReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values, int RequesterId) = 0;
    virtual void DispatchWriteReply(int RequesterId) = 0;
    virtual void DispatchError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString& ErrorText,
                               int RequesterId) = 0;
    // Every transmission starts a new count of received bytes; an adapter
    // echo of the txLength bytes just sent is stripped by that count.
    virtual void StartReceiveCount(int txLength) = 0;
    // The handle of the reply timer on the serial line.
    virtual int ReplyTimerHandle() const = 0;

protected:
    ~TModbusClient() = default;
};

class TModbus {
public:
    TModbus(platform::TSerialLine& port, TModbusClient& client);

    // Builds, arms the reply timer and sends. A serial-port failure is not
    // reported from here: it takes the retry path from the event loop.
    void SendRequest(quint8 Function, quint8 Node, quint16 Address, quint16 Count, const qint16* Values, int RequesterId);
    // A chunk of received bytes (after any adapter echo).
    void ProcessReceivedBytes(const quint8* data, int count);
    // The reply timer fired.
    void OnTimeout();
    // Forgets the transaction without a dispatch (the port was taken over by
    // the echo probe of a new opening).
    void Abandon();
    bool Outstanding() const { return Active; }
    // Changes with every transmission, and when one is given up.
    quint32 TransmissionId() const { return Generation; }

    int ErrorCode = 0;
    int RetryCount = 0;
    int RxByteCount = 0;
    int RequesterId = 0;
    quint16 RequestCount = 0;
    TRequestFrame TxFrame;
    int TimeoutTicks = 5;
    TReplyParser Parser;

    // Transmissions of one request at most.
    static constexpr int MaxTransmissions = 3;

private:
    void Transmit();
    void DeliverReply();
    void RetryOrFail();
    void StopReplyTimer();
    void FlushBoth();

    platform::TSerialLine& Port;
    TModbusClient& Client;
    bool Active = false;
    // Counts transmissions, so a deferred port failure never acts on a newer one.
    quint32 Generation = 0;
};
