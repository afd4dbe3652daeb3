// libFuzzer target: the reply parser of the Modbus engine against every kind
// of request, fed received bytes in chunks as the serial line delivers them.
//
// Input: a request (kind byte: function 3, 6 or 16 and a count of 1-8; node;
// 1-based address; the values a write sends), then chunks, each a length byte
// and up to that many bytes. As the engine does, a chunk is dropped after the
// byte that completes or fails the reply, and the parser starts over for the
// request's next transmission.
#include "ErrorCodes.h"
#include "FuzzSupport.h"
#include "Modbus.h"

#include <vector>

namespace {

struct TRequest {
    quint8 Function = mfReadHoldingRegisters;
    quint16 Count = 1;
    TRequestFrame Frame;
};

TRequest TakeRequest(TFuzzInput& input)
{
    static constexpr quint8 functions[] = {mfReadHoldingRegisters, mfPresetSingleRegister, mfPresetMultipleRegisters};
    const quint8 kind = input.Byte();
    TRequest request;
    request.Function = functions[kind % 3];
    request.Count = quint16(1 + (kind / 3) % MaxRequestRegisters);
    const quint8 node = input.Byte();
    const quint16 address = input.Word();
    qint16 values[MaxRequestRegisters] = {};
    if (request.Function != mfReadHoldingRegisters) {
        const int n = request.Function == mfPresetSingleRegister ? 1 : request.Count;
        for (int i = 0; i < n; ++i)
            values[i] = qint16(input.Word());
    }
    request.Frame = BuildRequestFrame(request.Function, node, address, request.Count, values);
    return request;
}

// What a reply the parser took as complete must have been: a frame from the
// request's node with a good CRC, answering the request.
void CheckCompleteReply(const TRequest& request, const TReplyParser& parser, const std::vector<quint8>& frame)
{
    FUZZ_CHECK(frame.size() >= 5);
    const int length = int(frame.size()) - 2;
    const quint16 crc = CalcCRC16(frame.data(), length);
    FUZZ_CHECK(frame[size_t(length)] == quint8(crc >> 8) && frame[size_t(length) + 1] == quint8(crc));
    FUZZ_CHECK(frame[0] == request.Frame.Node() && parser.ReplyNode == frame[0]);
    FUZZ_CHECK(parser.WireAddress == request.Frame.WireAddress());
    switch (parser.ReplyKind) {
    case TReplyParser::rkReadData:
        FUZZ_CHECK(request.Function == mfReadHoldingRegisters && frame[1] == mfReadHoldingRegisters);
        FUZZ_CHECK(parser.RxValueIndex == request.Count && length == 3 + 2 * request.Count);
        for (int i = 0; i < request.Count; ++i)
            FUZZ_CHECK(quint16(parser.RxValues[size_t(i)]) == quint16(frame[size_t(3 + 2 * i)] << 8 | frame[size_t(4 + 2 * i)]));
        break;
    case TReplyParser::rkWriteEcho:
        FUZZ_CHECK(request.Function != mfReadHoldingRegisters && frame[1] == request.Function && length == 6);
        // The echo repeats the request's address and value (or count).
        for (int i = 2; i < 6; ++i)
            FUZZ_CHECK(frame[size_t(i)] == request.Frame.Bytes[size_t(i)]);
        FUZZ_CHECK(parser.EchoAddress == request.Frame.WireAddress());
        break;
    case TReplyParser::rkException:
        FUZZ_CHECK(frame[1] == (0x80 | request.Function) && length == 3);
        FUZZ_CHECK(parser.ErrorCode == frame[2] && parser.ErrorCode != 0);
        break;
    default:
        FUZZ_CHECK(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput input(data, size);
    const TRequest request = TakeRequest(input);
    TReplyParser parser;
    parser.Start(request.Frame);
    // The bytes of the frame being parsed, from its node byte on.
    std::vector<quint8> frame;

    while (!input.Empty()) {
        const QByteArray chunk = input.Bytes(input.Byte());
        for (const char c : chunk) {
            const quint8 byte = quint8(c);
            const bool waitingForNode = parser.RxState == 0;
            const TReplyParser::TStep step = parser.Feed(byte);
            if (waitingForNode && parser.RxState != 0)
                frame.clear();
            if (!waitingForNode || parser.RxState != 0)
                frame.push_back(byte);

            // Never more values than the request asked for.
            FUZZ_CHECK(parser.RxValueIndex >= 0 && parser.RxValueIndex <= MaxRequestRegisters);
            if (request.Function == mfReadHoldingRegisters)
                FUZZ_CHECK(parser.RxValueIndex <= request.Count);
            else
                FUZZ_CHECK(parser.RxValueIndex == 0);

            if (step == TReplyParser::NeedMore)
                continue;
            if (step == TReplyParser::Complete) {
                CheckCompleteReply(request, parser, frame);
            } else {
                FUZZ_CHECK(step == TReplyParser::Failed);
                FUZZ_CHECK(parser.ErrorCode == ceChecksum || parser.ErrorCode == ceInvalidResponse);
            }
            // The engine ends the transaction or sends again: the rest of
            // the chunk belongs to nothing.
            FUZZ_CHECK(parser.RxState == 0);
            parser.Start(request.Frame);
            frame.clear();
            break;
        }
    }
    return 0;
}
