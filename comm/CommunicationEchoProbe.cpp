// The communication interface's serial events (received bytes, the reply
// timer) and the echo probe that finds out whether the line adapter echoes
// what it sends.
#include "CommunicationInterface.h"

#include "CommLog.h"
#include "SerialPort.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
