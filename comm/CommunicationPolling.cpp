// The communication interface's polling: the polling list and its cycle,
// which Timer1 starts every 100 ms while the line is free.
#include "CommunicationInterface.h"

#include "CommLog.h"

#include <QTimer>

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
    if (Busy || ScanList.Empty() || AwaitingPortSettings)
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
    if (Busy || ScanList.Empty() || AwaitingPortSettings)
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
