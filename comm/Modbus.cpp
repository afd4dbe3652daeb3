/*
 * Builds request frames, checks replies byte by byte and resends a request until it is answered or
 * has gone out three times. SendRequest builds the frame and Transmit arms the reply timer and
 * sends it. Received chunks then pass through ProcessReceivedBytes into the parser, whose verdict
 * leads to DeliverReply or RetryOrFail; time-outs and port failures join the same retry path. The
 * engine holds one transaction at a time: Active tells that it is outstanding, and Generation lets
 * a deferred port failure notice that a newer transmission has replaced its own.
 */
#include "Modbus.h"

#include "CommLog.h"
#include "ErrorCodes.h"
#include "SerialPort.h"

#include <QByteArray>
#include <QTimer>

namespace {

// The two published lookup tables of the Modbus RTU CRC are the low and high
// bytes of the reflected CRC-16 table of polynomial 0xA001.
constexpr quint16 ReflectedEntry(int index)
{
    quint16 crc = quint16(index);
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    return crc;
}

struct TCrcTables {
    quint8 Hi[256];
    quint8 Lo[256];
};

constexpr TCrcTables MakeTables()
{
    TCrcTables t{};
    for (int i = 0; i < 256; ++i) {
        // The reflected register's low byte is the one sent first, so it goes into Hi. Entry 1 is
        // 0xC0C1, which gives Hi[1] = 0xC1 and Lo[1] = 0xC0.
        t.Hi[i] = quint8(ReflectedEntry(i) & 0xFF);
        t.Lo[i] = quint8(ReflectedEntry(i) >> 8);
    }
    return t;
}

constexpr TCrcTables CrcTables = MakeTables();
static_assert(CrcTables.Hi[1] == 0xC1 && CrcTables.Hi[3] == 0x40 && CrcTables.Lo[1] == 0xC0 && CrcTables.Lo[4] == 0xC3,
              "the published Modbus CRC tables");

inline void CrcStep(quint8& hi, quint8& lo, quint8 byte)
{
    // The index must be taken before hi changes, and hi must be computed before lo is replaced,
    // since each step uses the old value of the other byte.
    const quint8 index = hi ^ byte;
    hi = lo ^ CrcTables.Hi[index];
    lo = CrcTables.Lo[index];
}

QByteArray Hex(const quint8* data, int length)
{
    return QByteArray(reinterpret_cast<const char*>(data), length).toHex(' ');
}

} // namespace

// Both halves start at 0xFF, so a length of 0 gives 0xFFFF. The upper byte of the result is the
// one that goes out first.
quint16 CalcCRC16(const quint8* data, int length)
{
    quint8 hi = 0xFF;
    quint8 lo = 0xFF;
    for (int i = 0; i < length; ++i)
        CrcStep(hi, lo, data[i]);
    return quint16(hi << 8 | lo);
}

TRequestFrame BuildRequestFrame(quint8 function, quint8 node, quint16 address, quint16 count, const qint16* values)
{
    TRequestFrame f;
    // Register 1 travels as 0. Address 0 would wrap to 0xFFFF, so callers must pass 1 or more.
    const quint16 wire = quint16(address - 1);
    f.Bytes[0] = node;
    f.Bytes[1] = function;
    f.Bytes[2] = quint8(wire >> 8);
    f.Bytes[3] = quint8(wire);
    // Bytes 4 and 5 hold the register count for functions 3 and 16; function 6 overwrites them
    // with its value. The parser later compares a write echo with these same two bytes.
    f.Bytes[4] = 0;
    f.Bytes[5] = quint8(count);
    int length = 6;
    if (function == mfPresetSingleRegister) {
        const quint16 value = values ? quint16(values[0]) : 0;
        f.Bytes[4] = quint8(value >> 8);
        f.Bytes[5] = quint8(value);
    } else if (function == mfPresetMultipleRegisters) {
        // The limit keeps the data and CRC inside the 26-byte array. Three registers fill bytes 7
        // to 12, so length becomes 13 and the finished frame has 15 bytes.
        const int n = qMin<int>(count, MaxRequestRegisters);
        f.Bytes[6] = quint8(2 * count);
        for (int i = 0; i < n; ++i) {
            const quint16 value = values ? quint16(values[i]) : 0;
            f.Bytes[size_t(7 + 2 * i)] = quint8(value >> 8);
            f.Bytes[size_t(8 + 2 * i)] = quint8(value);
        }
        length = 7 + 2 * n;
    }
    const quint16 crc = CalcCRC16(f.Bytes.data(), length);
    f.Bytes[size_t(length)] = quint8(crc >> 8);
    f.Bytes[size_t(length + 1)] = quint8(crc);
    f.Length = quint8(length + 2);
    return f;
}

// ---------------------------------------------------------------------------

void TReplyParser::Start(const TRequestFrame& request)
{
    Request = request;
    RxState = 0;
    SecondByte = false;
    RxValueIndex = 0;
}

void TReplyParser::AddToCrc(quint8 byte)
{
    CrcStep(CrcHi, CrcLo, byte);
}

TReplyParser::TStep TReplyParser::Fail(int errorCode)
{
    // The code stays readable for the engine, while the parser itself goes back to waiting for a
    // node byte.
    ErrorCode = errorCode;
    RxState = 0;
    SecondByte = false;
    return Failed;
}

TReplyParser::TStep TReplyParser::Feed(quint8 byte)
{
    const quint8 function = Request.Bytes[1];
    // A read reply passes through states 0, 1, 2, 3 and 4, a write echo through 0, 1, 5, 6 and 4,
    // and an exception through 0, 1, 7 and 4. All three forms end in the same CRC check.
    switch (RxState) {
    case 0:  // waiting for the request's node; anything else is noise
        if (byte != Request.Node())
            return NeedMore;
        RxValueIndex = 0;
        SecondByte = false;
        ErrorCode = 0;
        // The CRC starts afresh with the node byte, so noise skipped before it does not count.
        CrcHi = CrcLo = 0xFF;
        AddToCrc(byte);
        ReplyNode = byte;
        RxState = 1;
        return NeedMore;
    case 1:
        AddToCrc(byte);
        RxFunction = qint16(qint8(byte));
        // Only the request's own function, or its exception form, answers it.
        if (byte == function) {
            ReplyKind = function == mfReadHoldingRegisters ? rkReadData : rkWriteEcho;
            RxState = function == mfReadHoldingRegisters ? 2 : 5;
            return NeedMore;
        }
        // An exception carries the function with its top bit set: 0x83 answers function 3 and 0x90
        // answers function 16.
        if (byte == (0x80 | function)) {
            ReplyKind = rkException;
            RxState = 7;
            return NeedMore;
        }
        return Fail(ceInvalidResponse);
    case 2:
        AddToCrc(byte);
        // The byte count must match the request exactly; for two registers only 4 is accepted.
        if (byte != quint8(2 * Request.Bytes[5]))
            return Fail(ceInvalidResponse);
        ExpectedDataBytes = byte;
        DataBytesSeen = 0;
        WireAddress = Request.WireAddress();
        // With no data bytes state 3 has to be skipped, because its counter is already 1 at the
        // first comparison and would miss 0.
        RxState = ExpectedDataBytes == 0 ? 4 : 3;
        return NeedMore;
    case 3:
        AddToCrc(byte);
        // Only what the value buffer holds is stored; every byte is counted.
        if (RxValueIndex < MaxRequestRegisters) {
            // The first byte overwrites the whole value, clearing what an earlier reply left
            // there. Bytes 01 F4 give 0x0100 and then 0x01F4, which is 500.
            if (!SecondByte)
                RxValues[size_t(RxValueIndex)] = qint16(quint16(byte) << 8);
            else
                RxValues[size_t(RxValueIndex)] = qint16(quint16(RxValues[size_t(RxValueIndex)]) | byte);
        }
        if (SecondByte && RxValueIndex < MaxRequestRegisters)
            ++RxValueIndex;
        SecondByte = !SecondByte;
        if (++DataBytesSeen == ExpectedDataBytes) {
            SecondByte = false;
            RxState = 4;
        }
        return NeedMore;
    case 4:  // CRC, high byte of CalcCRC16 first
        if (!SecondByte) {
            // The two CRC bytes are not added to the running CRC, so it still covers exactly the
            // bytes before them.
            if (byte != CrcHi)
                return Fail(ceChecksum);
            SecondByte = true;
            return NeedMore;
        }
        if (byte != CrcLo)
            return Fail(ceChecksum);
        SecondByte = false;
        RxState = 0;
        return Complete;
    case 5:  // echoed register address
        AddToCrc(byte);
        if (!SecondByte) {
            EchoAddress = quint16(byte << 8);
            SecondByte = true;
            return NeedMore;
        }
        EchoAddress = quint16(EchoAddress | byte);
        SecondByte = false;
        WireAddress = Request.WireAddress();
        if (EchoAddress != WireAddress)
            return Fail(ceInvalidResponse);
        RxState = 6;
        return NeedMore;
    case 6:  // echoed value (function 6) or register count (function 16), both bytes
        AddToCrc(byte);
        if (!SecondByte) {
            FirstEchoByte = byte;
            SecondByte = true;
            return NeedMore;
        }
        SecondByte = false;
        // For function 6 this confirms the value written, for function 16 the number of registers.
        if (FirstEchoByte != Request.Bytes[4] || byte != Request.Bytes[5])
            return Fail(ceInvalidResponse);
        RxState = 4;
        return NeedMore;
    case 7:  // exception code; 0 is no exception at all
        AddToCrc(byte);
        if (byte == 0)
            return Fail(ceInvalidResponse);
        // The code is kept while the CRC is checked. A mismatch replaces it with ceChecksum;
        // otherwise the exception counts as a complete reply and is not resent.
        ErrorCode = byte;
        WireAddress = Request.WireAddress();
        RxState = 4;
        return NeedMore;
    }
    return Fail(ceInvalidResponse);
}

// ---------------------------------------------------------------------------

TModbus::TModbus(platform::TSerialLine& port, TModbusClient& client) : Port(port), Client(client) {}

// Call this only when nothing is outstanding: it overwrites the frame and requester of a running
// transaction, which would then end without a dispatch.
void TModbus::SendRequest(quint8 Function, quint8 Node, quint16 Address, quint16 Count, const qint16* Values,
                          int RequesterId_)
{
    RequesterId = RequesterId_;
    TxFrame = BuildRequestFrame(Function, Node, Address, Count, Values);
    RequestCount = Count;
    RetryCount = 0;
    RxByteCount = 0;
    ErrorCode = 0;
    Active = true;
    Transmit();
}

void TModbus::Transmit()
{
    // Everything a reply or a time-out looks at is set before the frame goes out.
    const quint32 generation = ++Generation;
    Parser.Start(TxFrame);
    Client.StartReceiveCount(TxFrame.Length);
    try {
        // Leftover bytes of an earlier reply must go before sending, or the parser could take them
        // for the answer to this frame.
        Port.FlushInBuffer();
        Port.FlushOutBuffer();
        Port.SetTimerTrigger(Client.ReplyTimerHandle(), TimeoutTicks, true);
        qCDebug(lcFrames) << "tx" << Hex(TxFrame.Bytes.data(), TxFrame.Length);
        Port.PutBlock(TxFrame.Bytes.data(), TxFrame.Length);
    } catch (const platform::ESerialPortError& error) {
        qCWarning(lcComm) << "send failed:" << error.what();
        // The timer may already be armed when PutBlock throws; left running, it could count the
        // same failed transmission a second time.
        StopReplyTimer();
        ErrorCode = ceComPortFailure;
        // The failure takes the retry path from the event loop, so no caller
        // of SendRequest sees a result (or a polling step) inside its own call.
        QTimer::singleShot(0, &Port, [this, generation] {
            if (Active && generation == Generation)
                RetryOrFail();
        });
    }
}

void TModbus::ProcessReceivedBytes(const quint8* data, int count)
{
    if (!Active)
        return;
    qCDebug(lcFrames) << "rx" << Hex(data, count);
    RxByteCount += count;
    for (int i = 0; i < count; ++i) {
        // The parser keeps its state between calls, so a reply may arrive split at any byte.
        switch (Parser.Feed(data[i])) {
        case TReplyParser::NeedMore:
            break;
        case TReplyParser::Complete:
            DeliverReply();
            return;  // the rest of the chunk belongs to nothing
        case TReplyParser::Failed:
            ErrorCode = Parser.ErrorCode;
            qCInfo(lcComm) << "bad reply:" << GetErrorText(ErrorCode);
            RetryOrFail();
            // RetryOrFail may already have restarted the parser for a resend, so the remaining
            // bytes of this chunk must not be fed to it.
            return;
        }
    }
}

void TModbus::OnTimeout()
{
    if (!Active)
        return;  // a stale timer event: nothing to resend
    StopReplyTimer();
    ErrorCode = ceTimeout;
    qCInfo(lcComm) << "reply time-out, node" << TxFrame.Node();
    RetryOrFail();
}

void TModbus::Abandon()
{
    // The reply timer is not touched here; if it fires while Active is false, OnTimeout ignores
    // it.
    Active = false;
    ++Generation;
    RetryCount = 0;
    Parser.Start(TxFrame);
}

void TModbus::StopReplyTimer()
{
    Port.SetTimerTrigger(Client.ReplyTimerHandle(), 0, false);
}

void TModbus::FlushBoth()
{
    Port.FlushInBuffer();
    Port.FlushOutBuffer();
}

void TModbus::DeliverReply()
{
    // The transaction is closed before the dispatch, so a handler may send the next request from
    // inside its call without having that request's state reset afterwards.
    Active = false;
    RetryCount = 0;
    RxByteCount = 0;
    StopReplyTimer();
    FlushBoth();
    // The handlers get a copy: a nested event loop inside one may parse the
    // next reply into the parser's buffer.
    const std::array<qint16, MaxRequestRegisters> values = Parser.RxValues;
    const int valueCount = Parser.RxValueIndex;
    const int kind = Parser.ReplyKind;
    const quint8 node = Parser.ReplyNode;
    const quint16 address = quint16(Parser.WireAddress + 1);
    Parser.RxValueIndex = 0;
    switch (kind) {
    case TReplyParser::rkReadData:
        Client.DispatchReadReply(node, address, quint16(valueCount), values.data(), RequesterId);
        break;
    case TReplyParser::rkWriteEcho:
        Client.DispatchWriteReply(RequesterId);
        break;
    default:
        ErrorCode = Parser.ErrorCode;
        Client.DispatchError(node, address, RequestCount, ErrorCode, GetErrorText(ErrorCode), RequesterId);
        break;
    }
}

void TModbus::RetryOrFail()
{
    StopReplyTimer();
    RxByteCount = 0;
    FlushBoth();
    // RetryCount counts failed transmissions: the first and second failure resend the frame, the
    // third makes it 3 and ends the transaction.
    if (++RetryCount < MaxTransmissions) {
        qCInfo(lcComm) << "resend" << RetryCount << "after" << GetErrorText(ErrorCode);
        Transmit();
        return;
    }
    // As in DeliverReply, the state is settled first because the error handler may start a new
    // request. The error reported is that of the last transmission.
    Active = false;
    RetryCount = 0;
    ++Generation;
    Client.DispatchError(TxFrame.Node(), TxFrame.Address(), RequestCount, ErrorCode,
                         GetErrorText(ErrorCode), RequesterId);
}
