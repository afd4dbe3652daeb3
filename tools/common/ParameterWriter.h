#pragma once
// Writes edited values to drives for one tool window (its requester code):
// each value keeps its own cell and register values, values go out one at a
// time in the order they were edited, and while writes go as function 6 a
// multi-register value is written register by register, each acknowledged
// before the next. The tool forwards the write results of its requester code.
// A value that has not gone on the line yet goes no more once its drive
// window closes or replaces its buffer, or once the connection ends.
#include "BlockPlanning.h"
#include "CommunicationInterface.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <deque>

class TPARAMETER_DATA;
class TQuillonDeviceForm;

class TParameterWriter : public QObject {
    Q_OBJECT
public:
    explicit TParameterWriter(int Requester, QObject* parent = nullptr);

    // Queues Count (1-8) registers from Address at the drive window's node.
    // With StoreInto, the acknowledged value Values[0] goes into that cell (a
    // one-register value; longer values reach the buffer with the next poll).
    void Write(TQuillonDeviceForm* Drive, quint16 Address, int Count, const qint16* Values,
               TPARAMETER_DATA* StoreInto);

    // The write-acknowledgement and error results of the requester code;
    // only the result of the request on the line counts.
    void OnWriteReply(const TRequestIdentity& Request);
    void OnError(const TRequestIdentity& Request);

    // The tool now shows another drive window: the writes for the others
    // still go out while their windows stay as they are, but store nothing.
    void KeepCellsOnlyOf(const TQuillonDeviceForm* Drive);
    // The drive window closes or frees its buffer (a new DPF file or node
    // address): unsent writes for it are dropped, since its registers may
    // mean something else now, or its node another drive; a write on the
    // line is still acknowledged, but stores nothing. The writer hears this
    // itself from every drive window it has written to.
    void DriveWindowLetGo(const TQuillonDeviceForm* Drive);
    // The connection ends (offline, or the program closing its port): every
    // unsent write is dropped; the write on the line ends as it ends.
    void DropWaiting();

    // Writes that wait for their acknowledgement.
    int PendingCount() const { return int(Pending.size()); }

private:
    struct TPendingWrite {
        QPointer<TQuillonDeviceForm> Drive;
        TPARAMETER_DATA* Cell = nullptr;   // null: store nothing
        quint16 Node = 0;
        quint16 Address = 0;               // register 0
        int Count = 0;
        std::array<qint16, MaxBlockRegisters> Values{};
        int Acknowledged = 0;              // registers written so far
        int InFlight = 0;                  // registers of the request on the line, 0 before it is sent
        quint32 RequestSerial = 0;         // the request on the line
    };

    void SendNext();
    // Drops the unsent writes for which Which is true; of the write on the
    // line only its registers on the line remain.
    template <typename TWhich> void DropUnsent(TWhich Which, bool KeepCell);

    int RequesterId;
    std::deque<TPendingWrite> Pending;
};
