/*
 * Cuts a byte stream into request frames and answers each from the register map of the node it
 * names. TakeFrames finds a frame by the length its function code implies and a matching CRC;
 * Answer then applies the node's faults in order: silence, a drive-wide exception, a refused
 * register, an altered echo, a corrupt CRC. Writes stay in the map, so later reads see them.
 */
#include "SimulatedDrives.h"

namespace {

quint16 Crc16(const QByteArray& bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

quint16 Word(const QByteArray& bytes, int at)
{
    return quint16(quint8(bytes[at]) << 8 | quint8(bytes[at + 1]));
}

void AppendWord(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

// The length of the request frame that starts the buffer, 0 when unknown yet
// and -1 when it cannot be a request.
int FrameLength(const QByteArray& b)
{
    if (b.size() < 2)
        return 0;
    switch (quint8(b[1])) {
    case 3:
    case 6:
        return 8;
    case 16:
        // The byte count is at index 6, so seven bytes must be in; two registers give 4 and a
        // length of 9 + 4 = 13.
        return b.size() < 7 ? 0 : 9 + quint8(b[6]);
    default:
        return -1;
    }
}

} // namespace

void TSimulatedDrives::SetRegisters(int node, int firstAddress, const QList<quint16>& values)
{
    for (int i = 0; i < values.size(); ++i)
        Drives[node].Registers[firstAddress + i] = values[i];
}

QByteArray TSimulatedDrives::WithCrc(QByteArray frame)
{
    const quint16 crc = Crc16(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

QList<TSimulatedDrives::TExchange> TSimulatedDrives::TakeFrames(QByteArray& pending, qint64 atMs, qint64 atNs)
{
    QList<TExchange> exchanges;
    for (;;) {
        const int length = FrameLength(pending);
        if (length == 0 || pending.size() < length)
            return exchanges;
        const QByteArray frame = pending.left(length);
        if (length < 0 || WithCrc(frame.left(length - 2)) != frame) {
            // Only one byte goes, since a real frame may start inside the rejected stretch.
            pending.remove(0, 1);  // not a frame here: look one byte further
            continue;
        }
        pending.remove(0, length);
        Requests.append({frame, atMs, atNs});
        // Announced before it is answered, so a directly connected slot can still change the drive
        // this request meets.
        Q_EMIT RequestReceived(frame);
        exchanges.append({frame, Answer(frame)});
    }
}

QByteArray TSimulatedDrives::Answer(const QByteArray& request)
{
    const int node = quint8(request[0]);
    const quint8 function = quint8(request[1]);
    // Looked up with find(), as [] would create the node and make it answer.
    const auto found = Drives.find(node);
    if (found == Drives.end() || found->second.Silent)
        return {};
    TDrive& drive = found->second;
    // The wire counts from 0, the map from 1: 03 E3 is 995 and means register 996.
    const int address = Word(request, 2) + 1;
    const quint16 countOrValue = Word(request, 4);

    QByteArray reply;
    reply.append(char(node));
    const auto exception = [&](int code) {
        reply.append(char(0x80 | function));
        reply.append(char(code));
    };
    const int registers = function == 3 || function == 16 ? countOrValue : 1;
    int registerException = 0;
    for (int i = 0; i < registers && registerException == 0; ++i) {
        const auto refused = drive.RegisterExceptions.find(address + i);
        if (refused != drive.RegisterExceptions.end())
            registerException = refused->second;
    }
    if (drive.ExceptionCode != 0) {
        exception(drive.ExceptionCode);
    } else if (registerException != 0) {
        exception(registerException);
    } else if (function == 3) {
        // One unset register refuses the whole read with code 2, illegal data address.
        bool known = true;
        for (int i = 0; i < countOrValue; ++i)
            known = known && drive.Registers.count(address + i);
        if (!known) {
            exception(2);
        } else {
            reply.append(char(3));
            reply.append(char(2 * countOrValue));
            for (int i = 0; i < countOrValue; ++i)
                AppendWord(reply, drive.Registers[address + i]);
        }
    } else if (function == 6) {
        drive.Registers[address] = countOrValue;
        reply.append(request.mid(1, 5));
        if (drive.WrongEcho)
            reply[5] = char(quint8(reply[5]) + 1);
    } else {
        for (int i = 0; i < countOrValue; ++i)
            drive.Registers[address + i] = Word(request, 7 + 2 * i);
        reply.append(request.mid(1, 5));
        // Byte 3 is the low byte of the start address here; the count comes back unchanged.
        if (drive.WrongEcho)
            reply[3] = char(quint8(reply[3]) + 1);
    }
    // Computed after WrongEcho, so an altered echo still carries a valid CRC.
    reply = WithCrc(reply);
    if (drive.CorruptCrcs != 0) {
        // XOR with a non-zero value always changes the byte, so the CRC cannot match; a count of
        // -1 is never lowered and lasts.
        reply[reply.size() - 1] = char(quint8(reply[reply.size() - 1]) ^ 0x5A);
        if (drive.CorruptCrcs > 0)
            --drive.CorruptCrcs;
    }
    return reply;
}
