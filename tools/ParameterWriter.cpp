#include "ParameterWriter.h"

#include "CommunicationInterface.h"
#include "DeviceType.h"
#include "ParameterData.h"
#include "QuillonDeviceForm.h"

#include <algorithm>

TParameterWriter::TParameterWriter(int RequesterId, QObject* parent) : QObject(parent), RequesterId(RequesterId) {}

void TParameterWriter::Write(TQuillonDeviceForm* Drive, quint16 Address, int Count, const qint16* Values,
                             TPARAMETER_DATA* StoreInto)
{
    if (!Drive || !Drive->Device || !Values)
        return;
    TPendingWrite write;
    write.Serial = ++LastSerial;
    write.Drive = Drive;
    write.Cell = StoreInto;
    write.Node = quint16(Drive->Device->NodeAddress);
    write.Address = Address;
    write.Count = std::clamp(Count, 1, MaxBlockRegisters);
    std::copy_n(Values, write.Count, write.Values.begin());
    Pending.push_back(write);
    if (Pending.size() == 1)
        SendNext();
}

void TParameterWriter::OnError(quint16 Node, quint16 Address, quint16 Count)
{
    if (Pending.empty())
        return;
    // A failed write ends its value: the registers after it are not written.
    const TPendingWrite& front = Pending.front();
    if (front.InFlight > 0 && Node == front.Node && Address == front.Address + front.Acknowledged
        && Count == front.InFlight) {
        Pending.pop_front();
        SendNext();
    }
}

void TParameterWriter::OnWriteReply()
{
    if (Pending.empty() || Pending.front().InFlight == 0)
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
    for (auto it = Pending.begin(); it != Pending.end();) {
        if (it->Drive != Drive) {
            ++it;
            continue;
        }
        if (it->InFlight > 0) {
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
// function 6. One write is on the line at a time, so each acknowledgement
// belongs to the write in front.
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
        const int count = ci.UsePresetMultiple ? remaining : 1;
        front.InFlight = count;
        const quint64 serial = front.Serial;
        const quint16 address = quint16(front.Address + front.Acknowledged);
        const qint16* values = front.Values.data() + front.Acknowledged;
        // The request may open the port or show a message: results can come in
        // before it returns, and the write may be gone already.
        auto dropFront = [this, serial] {
            if (!Pending.empty() && Pending.front().Serial == serial)
                Pending.pop_front();
        };
        try {
            ci.PresetHoldingRegisters(front.Node, address, quint16(count), values, RequesterId);
        } catch (...) {
            dropFront();
            throw;
        }
        // A request dropped by a full queue ends in an error like any other.
        return;
    }
}
