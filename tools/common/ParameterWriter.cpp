#include "ParameterWriter.h"

#include "CommunicationInterface.h"
#include "DeviceType.h"
#include "ParameterData.h"
#include "QuillonDeviceForm.h"

#include <algorithm>

TParameterWriter::TParameterWriter(int Requester, QObject* parent) : QObject(parent), RequesterId(Requester) {}

void TParameterWriter::Write(TQuillonDeviceForm* Drive, quint16 Address, int Count, const qint16* Values,
                             TPARAMETER_DATA* StoreInto)
{
    if (!Drive || !Drive->Device || !Values)
        return;
    TPendingWrite write;
    write.Drive = Drive;
    write.Cell = StoreInto;
    write.Node = quint16(Drive->Device->NodeAddress);
    write.Address = Address;
    write.Count = std::clamp(Count, 1, MaxBlockRegisters);
    std::copy_n(Values, write.Count, write.Values.begin());
    connect(Drive, &TQuillonDeviceForm::AboutToClose, this, &TParameterWriter::DriveWindowLetGo,
            Qt::UniqueConnection);
    connect(Drive, &TQuillonDeviceForm::BufferAboutToBeReplaced, this, &TParameterWriter::DriveWindowLetGo,
            Qt::UniqueConnection);
    Pending.push_back(write);
    if (Pending.size() == 1)
        SendNext();
}

void TParameterWriter::OnError(const TRequestIdentity& Request)
{
    if (Pending.empty() || Pending.front().InFlight == 0 || Request.Serial != Pending.front().RequestSerial)
        return;
    // A failed write ends its value: the registers after it are not written.
    Pending.pop_front();
    SendNext();
}

void TParameterWriter::OnWriteReply(const TRequestIdentity& Request)
{
    if (Pending.empty() || Pending.front().InFlight == 0 || Request.Serial != Pending.front().RequestSerial)
        return;
    TPendingWrite& front = Pending.front();
    front.Acknowledged += front.InFlight;
    front.InFlight = 0;
    if (front.Acknowledged < front.Count) {
        SendNext();
        return;
    }
    // Exactly what was written, into the cell it was written for.
    if (front.Cell && front.Drive)
        front.Cell->Value = quint16(front.Values[0]);
    Pending.pop_front();
    SendNext();
}

void TParameterWriter::KeepCellsOnlyOf(const TQuillonDeviceForm* Drive)
{
    for (TPendingWrite& write : Pending) {
        if (write.Drive != Drive)
            write.Cell = nullptr;
    }
}

void TParameterWriter::DriveWindowLetGo(const TQuillonDeviceForm* Drive)
{
    DropUnsent([Drive](const TPendingWrite& write) { return write.Drive == Drive; }, false);
}

void TParameterWriter::DropWaiting()
{
    DropUnsent([](const TPendingWrite&) { return true; }, true);
}

template <typename TWhich> void TParameterWriter::DropUnsent(TWhich Which, bool KeepCell)
{
    for (auto it = Pending.begin(); it != Pending.end();) {
        if (!Which(*it)) {
            ++it;
            continue;
        }
        if (it->InFlight > 0) {
            if (!KeepCell)
                it->Cell = nullptr;
            it->Count = it->Acknowledged + it->InFlight;
            ++it;
        } else {
            it = Pending.erase(it);
        }
    }
}

// Sends the next part of the first waiting write: all its remaining registers
// in one function-16 request, or the next one alone while writes go as
// function 6. One write is on the line at a time; its result is the one with
// the serial of its request (a full queue or a lost port end it like any
// other failure).
void TParameterWriter::SendNext()
{
    while (!Pending.empty() && CommunicationInterface) {
        TPendingWrite& front = Pending.front();
        if (front.InFlight > 0)
            return;
        const int remaining = front.Count - front.Acknowledged;
        if (remaining <= 0) {
            Pending.pop_front();
            continue;
        }
        TCommunicationInterface& ci = *CommunicationInterface;
        front.InFlight = ci.UsePresetMultiple ? remaining : 1;
        front.RequestSerial = ci.PresetHoldingRegisters(front.Node, quint16(front.Address + front.Acknowledged),
                                                        quint16(front.InFlight),
                                                        front.Values.data() + front.Acknowledged, RequesterId);
        return;
    }
}
