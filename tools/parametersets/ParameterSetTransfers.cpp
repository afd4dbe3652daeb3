// The block transfers of the parameter-set dialog: the upload of the whole PC
// buffer (store, advanced store, parameter-set report, comparison with the
// factory defaults), the comparison read of a file's registers, and the
// download of a recall. Each is a chain: one request outstanding, and only
// the result of that request (by its serial) drives the next step.
#include "ParameterSetStoreRecallInterface.h"

#include "BlockPlanning.h"
#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "DeviceType.h"
#include "Dialogs.h"
#include "ErrorCodes.h"
#include "ParameterData.h"
#include "PlainToolTip.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "TextConstants.h"

#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

namespace {

const QString ReadingParametersFromDrive = QStringLiteral("Reading Parameters From Drive");
const QString AllParametersLocked = QStringLiteral("All drive parameters are locked!\nCheck DPF file possibly corrupt");
// The conflict text of a record whose register the drive's DPF does not describe.
const QString NotInDPF = QStringLiteral("Not a parameter of the drive's DPF file");

} // namespace

// --- Chain bookkeeping -------------------------------------------------------

void TParameterSetStoreRecallInterface::RegisterRequesters()
{
    // Without an interface nothing is registered; ReadCells, AdvanceCompareRead and WriteRecords
    // test the same pointer and stop the transfer.
    if (!CommunicationInterface)
        return;
    using T = TParameterSetStoreRecallInterface;
    // Both read codes share one pair of handlers. The code comes back in Request.RequesterId, and
    // the handlers pass it on, so a chain keeps the code it was started with.
    CommunicationInterface->RegisterRequester(ridParamSetStoreUpload, this, &T::UploadReply, &T::UploadFailed);
    CommunicationInterface->RegisterRequester(ridParamSetReportUpload, this, &T::UploadReply, &T::UploadFailed);
    // Writes carry no values back, so the slot for read results stays null and DownloadReply takes
    // the separate slot for completed writes.
    CommunicationInterface->RegisterRequester(ridParamSetDownload, this, nullptr, &T::DownloadFailed,
                                              &T::DownloadReply);
}

// Common start of every chain. Stopping first drops the old serial, so a late result of an earlier
// chain can no longer drive this one, and the counters begin at zero. CurrentIndex is left to the
// caller, because it means a cell in an upload and a record in a download.
void TParameterSetStoreRecallInterface::BeginTransfer(TTransfer Kind)
{
    StopTransfer();
    RegisterRequesters();
    Running = Kind;
    SingleStepCount = 0;
    PendingRegCount = 0;
    ConflictCount = 0;
    CompareRecordIndex = 0;
    if (Kind == TTransfer::Upload) {
        // Cells count from 1, so one extra entry lets the cell number serve as the index: 40
        // parameters give 41 entries, and entry 0 stays unused.
        UploadReads.assign(size_t(DeviceForm ? DeviceForm->ParameterCount : 0) + 1, TCellRead{});
        // Holds because the start functions call BeginUpload only when online; the offline store
        // sets the flag to false itself.
        UploadedOnline = true;
    }
}

// Ends whatever runs, also when nothing does. A request already sent is not withdrawn here:
// clearing its serial makes ChainResult turn its result away, and the new token does the same for
// a pause. ConflictCount is kept, since EndUpload and EndDownload read it after this call.
void TParameterSetStoreRecallInterface::StopTransfer()
{
    WriteFaultMsgTimer->stop();
    Running = TTransfer::None;
    OutstandingSerial = 0;
    OutstandingLine = nullptr;
    ++TransferToken;
}

// Gate for every result handler. Serial 0 means that no request is awaited. The interface is
// compared as well as the serial, so a result counts only if the interface the request went to is
// still the current one. The handlers use DeviceForm without a further test once this has returned
// true.
bool TParameterSetStoreRecallInterface::ChainResult(const TRequestIdentity& Request) const
{
    return OutstandingSerial != 0 && Request.Serial == OutstandingSerial && OutstandingLine == CommunicationInterface
           && DeviceForm && !Cancelled;
}

qint16 TParameterSetStoreRecallInterface::NodeAddress() const
{
    return DeviceForm && DeviceForm->Device ? DeviceForm->Device->NodeAddress : 0;
}

int TParameterSetStoreRecallInterface::LanguageSlot() const
{
    // The host's answer wins when there is one; otherwise the project database decides, and slot 0
    // is used when that is missing too.
    if (Host)
        return Host->LanguageIndex();
    return ProjectDB ? ProjectDB->LanguageIndex : 0;
}

bool TParameterSetStoreRecallInterface::IsOnline() const
{
    if (Host)
        return Host->IsOnline();
    return ProjectDB && ProjectDB->Online;
}

// Looks a register up by its Modbus address in the drive window's buffer. Null means that the
// drive window is gone or that its DPF has no parameter there; ListPassedOverRecords reports the
// latter as a conflict.
const PARAMETER* TParameterSetStoreRecallInterface::ParameterAt(qint16 Address) const
{
    if (!DeviceForm)
        return nullptr;
    const TPARAMETER_DATA* cell = DeviceForm->Cell(DeviceForm->FindParameterByModbusAddress(Address));
    return cell ? cell->Parameter : nullptr;
}

// Entry i belongs to FileRecords[i], so an index the block planners return can be used directly as
// a record index. Nothing may be filtered out or sorted here.
std::vector<qint16> TParameterSetStoreRecallInterface::RecordAddresses() const
{
    std::vector<qint16> addresses;
    addresses.reserve(FileRecords.size());
    for (const ReadIniParameterUpdates& record : FileRecords)
        addresses.push_back(record.ModbusAddress);
    return addresses;
}

QString TParameterSetStoreRecallInterface::CellName(int Cell) const
{
    const TPARAMETER_DATA* cell = DeviceForm ? DeviceForm->Cell(Cell) : nullptr;
    return cell && cell->Parameter ? LangText(cell->Parameter->Name, LanguageSlot()) : QString();
}

// Builds lines of the form "Name(120): tail", with the name in the current language. A cell that
// cannot be resolved gives the tail alone, so an error text is still shown.
QString TParameterSetStoreRecallInterface::CellLine(int Cell, const QString& Tail) const
{
    const TPARAMETER_DATA* cell = DeviceForm ? DeviceForm->Cell(Cell) : nullptr;
    if (!cell || !cell->Parameter)
        return Tail;
    return CellName(Cell) + QLatin1Char('(') + QString::number(cell->Parameter->ModbusAddress) + QStringLiteral("): ")
           + Tail;
}

QString TParameterSetStoreRecallInterface::ValueText(int Cell) const
{
    const TPARAMETER_DATA* cell = DeviceForm ? DeviceForm->Cell(Cell) : nullptr;
    return cell && cell->Parameter ? cell->Parameter->FormatValue(cell->Value, LanguageSlot()) : QString();
}

void TParameterSetStoreRecallInterface::AddChoiceItem(int Cell, const QString& Text, bool Tickable, bool Ticked)
{
    auto* item = new QListWidgetItem(Text);
    // The list leaves cells out, so an item's row does not tell its cell; the number has to travel
    // with the item.
    item->setData(CellRole, Cell);
    item->setToolTip(PlainToolTip(Text));
    // An item that cannot be ticked is disabled; "Check All" still ticks it,
    // but the file writer passes disabled items over.
    item->setFlags(Tickable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::NoItemFlags);
    // Set for unticked items too: Qt draws a check box only for an item that has a check state.
    item->setCheckState(Ticked ? Qt::Checked : Qt::Unchecked);
    StoreRecallCheckListBox->addItem(item);
}

// The single place where ConflictCount grows, which keeps the count equal to the lines added
// during the transfer. EndDownload uses it to decide whether the dialog closes.
void TParameterSetStoreRecallInterface::AddConflict(const QString& Line)
{
    auto* item = new QListWidgetItem(Line);
    // A line wider than the list is read whole in its tool tip.
    item->setToolTip(PlainToolTip(Line));
    StoreRecallListBox->addItem(item);
    ++ConflictCount;
    ShowConflictList();
}

// --- Uploads -----------------------------------------------------------------

void TParameterSetStoreRecallInterface::StartStoreUpload()
{
    if (!DeviceForm)
        return;
    if (!IsOnline()) {
        // The buffer is stored as it stands.
        StopTransfer();
        // Empty reads and a false flag mark that the values come from the buffer and not from a
        // read of the drive.
        UploadReads.clear();
        UploadedOnline = false;
        if (StoreRecallMode == smAdvancedStore) {
            // The choice list is filled at once from the buffer, by the same filter the online
            // read applies cell by cell.
            for (int i = 1; i <= DeviceForm->ParameterCount; ++i)
                AddUploadedChoice(i);
        }
        SetFiveControlsEnabled(true);
        SetStatus(txt::NoUploadConflicts);
        return;
    }
    BeginUpload(ridParamSetStoreUpload, DetermineReadRegCount(DeviceForm->ParameterData, 1, MaxRegsPerBlock), true);
}

void TParameterSetStoreRecallInterface::StartReportUpload()
{
    if (!DeviceForm)
        return;
    if (!IsOnline()) {
        StopTransfer();
        SetFileControlsEnabled(true);
        SetStatus(txt::NoUploadConflicts);
        return;
    }
    // The report's first read is always one register.
    BeginUpload(ridParamSetReportUpload, 1, true);
}

// Does nothing when offline, as there are no drive values to compare. It shares the report's
// requester code but plans its first read as a block and leaves the status line alone until the
// first result.
void TParameterSetStoreRecallInterface::StartDefaultsCompareUpload()
{
    if (!DeviceForm || !IsOnline())
        return;
    BeginUpload(ridParamSetReportUpload, DetermineReadRegCount(DeviceForm->ParameterData, 1, MaxRegsPerBlock), false);
}

// Starts at cell 1 and sends the first read; from then on UploadReply and UploadFailed move
// CurrentIndex until EndUpload. The caller has checked DeviceForm.
void TParameterSetStoreRecallInterface::BeginUpload(int RequesterId, int FirstCount, bool ShowStatus)
{
    BeginTransfer(TTransfer::Upload);
    // Nothing is saved or reported from the buffer before the read has ended.
    StoreRecallActionButton->setEnabled(false);
    CurrentIndex = 1;
    // With no parameters there is no request whose result could end the chain, so it is ended
    // here.
    if (DeviceForm->ParameterCount < 1) {
        EndUpload();
        return;
    }
    if (ShowStatus)
        SetStatus(txt::UploadingParameter + CellName(1));
    ReadCells(RequesterId, FirstCount);
}

// Requests Count registers starting at the address of cell CurrentIndex. The replies are stored
// into successive cells, so Count must not reach past a gap in the addresses;
// DetermineReadRegCount is asked for that length.
void TParameterSetStoreRecallInterface::ReadCells(int RequesterId, int Count)
{
    const TPARAMETER_DATA* cell = DeviceForm ? DeviceForm->Cell(CurrentIndex) : nullptr;
    if (!cell || !cell->Parameter || !CommunicationInterface) {
        StopTransfer();
        return;
    }
    OutstandingLine = CommunicationInterface;
    // The serial is known only once the call returns. A result delivered from inside the call
    // would find serial 0 in ChainResult and be dropped.
    OutstandingSerial = CommunicationInterface->ReadHoldingRegisters(quint16(NodeAddress()),
                                                                     cell->Parameter->ModbusAddress, quint16(Count),
                                                                     RequesterId);
}

// Picks the size of the next read. If a block of 4 fails at cell 9, SingleStepCount is 4 and
// CurrentIndex stays 9: cells 9, 10, 11 and 12 are read alone while the counter falls to 0, and
// cell 13 is planned as a block again.
void TParameterSetStoreRecallInterface::ReadNextCells(int RequesterId)
{
    if (!DeviceForm)
        return;
    int count = 1;
    if (SingleStepCount > 0)
        --SingleStepCount;
    else
        count = DetermineReadRegCount(DeviceForm->ParameterData, CurrentIndex, MaxRegsPerBlock);
    ReadCells(RequesterId, count);
}

// Offers only grouped parameters that are neither read-only nor marked paDanger. Those marked
// paAdvancedOnly are offered unticked, so the user has to choose them on purpose.
void TParameterSetStoreRecallInterface::AddUploadedChoice(int Cell)
{
    const TPARAMETER_DATA* cell = DeviceForm ? DeviceForm->Cell(Cell) : nullptr;
    if (!cell || !cell->Parameter || !cell->InGroup || cell->Parameter->Access == paReadOnly
        || cell->Parameter->Access == paDanger)
        return;
    AddChoiceItem(Cell, CellLine(Cell, ValueText(Cell)), true, cell->Parameter->Access != paAdvancedOnly);
}

// Takes the values of a successful read for both the comparison and the upload, stores them, moves
// the position past them and sends the next request.
void TParameterSetStoreRecallInterface::UploadReply(const TRequestIdentity& Request, const qint16* Values)
{
    if (!ChainResult(Request))
        return;
    // Cleared before anything else, so the same result cannot be taken twice; the next request
    // sets a new serial.
    OutstandingSerial = 0;
    if (Running == TTransfer::CompareRead) {
        // Value k goes to record CompareRecordIndex + k, which is right only because a block
        // covers records that follow each other in the file and in their addresses.
        for (int k = 0; k < Request.Count; ++k) {
            const int index = CompareRecordIndex + k;
            if (index < 0 || index >= FileRecordCount)
                break;
            ReadIniParameterUpdates& record = FileRecords[size_t(index)];
            record.CompareValue = Values[k];
            record.CompareStatus = 0;
            if (TPARAMETER_DATA* cell = DeviceForm->Cell(DeviceForm->FindParameterByModbusAddress(record.ModbusAddress))) {
                // The buffer takes the reading as well, so the drive window's cell agrees with the
                // comparison.
                cell->Value = quint16(Values[k]);
                cell->Status = 0;
            }
        }
        CompareRecordIndex += Request.Count;
        AdvanceCompareRead(Request.RequesterId);
        return;
    }
    if (Running != TTransfer::Upload)
        return;

    for (int k = 0; k < Request.Count; ++k) {
        TPARAMETER_DATA* cell = DeviceForm->Cell(CurrentIndex + k);
        if (!cell)
            break;
        cell->Value = quint16(Values[k]);
        cell->Status = 0;
        // A copy apart from the buffer, with status 0 for a good read; the buffer cell may change
        // again before the file or report is written.
        if (size_t(CurrentIndex + k) < UploadReads.size())
            UploadReads[size_t(CurrentIndex + k)] = {cell->Value, 0};
        if (StoreRecallMode == smAdvancedStore)
            AddUploadedChoice(CurrentIndex + k);
    }
    // Tests whether this reply reached the last cell. With 20 parameters, a reply of 4 from cell
    // 17 gives 21 > 20 and ends the upload; a reply of 3 gives 20, so cell 20 is still to be read.
    if (CurrentIndex + Request.Count > DeviceForm->ParameterCount) {
        EndUpload();
        return;
    }
    setWindowTitle(ReadingParametersFromDrive);
    // CurrentIndex is moved only afterwards, so the status names the first cell of the block just
    // read.
    SetStatus(txt::UploadingParameter + CellName(CurrentIndex));
    CurrentIndex += Request.Count;
    ReadNextCells(Request.RequesterId);
}

// A failed block says nothing about which register caused it, so no status is set: the position
// stays and the registers are read again singly. Only a failed single read is recorded and passed
// over, and the chain then goes on, so one bad register does not end the transfer.
void TParameterSetStoreRecallInterface::UploadFailed(const TRequestIdentity& Request, int ErrorCode, const QString&)
{
    if (!ChainResult(Request))
        return;
    OutstandingSerial = 0;
    if (Running == TTransfer::CompareRead) {
        if (Request.Count > 1) {
            // CompareRecordIndex is left as it is, so AdvanceCompareRead starts again at the first
            // record of the failed block.
            SingleStepCount = short(Request.Count);
        } else {
            // CurrentIndex is the buffer cell that AdvanceCompareRead looked up for this record,
            // not the record's own index.
            if (TPARAMETER_DATA* cell = DeviceForm->Cell(CurrentIndex)) {
                cell->PreviousStatus = cell->Status;
                cell->Status = ErrorCode;
            }
            if (CompareRecordIndex >= 0 && CompareRecordIndex < FileRecordCount) {
                // The 0 is not a reading; the error code stored beside it marks the record as
                // failed.
                FileRecords[size_t(CompareRecordIndex)].CompareValue = 0;
                FileRecords[size_t(CompareRecordIndex)].CompareStatus = ErrorCode;
            }
            ++CompareRecordIndex;
        }
        AdvanceCompareRead(Request.RequesterId);
        return;
    }
    if (Running != TTransfer::Upload)
        return;

    if (Request.Count > 1) {
        // The block's registers are read again one at a time.
        SingleStepCount = short(Request.Count);
    } else {
        TPARAMETER_DATA* cell = DeviceForm->Cell(CurrentIndex);
        if (cell) {
            cell->PreviousStatus = cell->Status;
            cell->Status = ErrorCode;
            // The value kept here is the one the buffer held before the failed read; the error
            // code tells that it did not come from this upload.
            if (size_t(CurrentIndex) < UploadReads.size())
                UploadReads[size_t(CurrentIndex)] = {cell->Value, ErrorCode};
            const QString line = CellLine(CurrentIndex, TCommunicationInterface::GetErrorText(ErrorCode));
            if (StoreRecallMode == smAdvancedStore) {
                // The failed cell is shown in the choice list with its error text, but neither
                // enabled nor ticked, instead of in the conflict list.
                AddChoiceItem(CurrentIndex, line, false, false);
            } else if (cell->InGroup || StoreRecallMode == smStore) {
                // The store leaves every register it could not read out of the
                // file, grouped or not: each one is listed.
                AddConflict(line);
            }
        }
        ++CurrentIndex;
    }
    // After a failed block the cell is the same one, so this holds and the single reads begin.
    // After a failed single read of the last cell there is no next cell, and the upload ends.
    if (DeviceForm->Cell(CurrentIndex)) {
        SetStatus(txt::UploadingParameter + CellName(CurrentIndex));
        ReadNextCells(Request.RequesterId);
    } else {
        EndUpload();
    }
}

// Reached when the last cell has been read or has failed, or at once for an empty buffer. The
// chain is stopped before the controls change.
void TParameterSetStoreRecallInterface::EndUpload()
{
    StopTransfer();
    SetFiveControlsEnabled(true);
    // UploadReply replaced the window title with the reading text; these modes get their own title
    // back.
    switch (StoreRecallMode) {
    case smParameterSetReport: setWindowTitle(QStringLiteral("Parameter Set Report")); break;
    case smCompareDriveToDefaultsReport: setWindowTitle(QStringLiteral("Compare Drive to Factory Defaults Report")); break;
    case smFaultLogReport: setWindowTitle(QStringLiteral("Fault Log Report")); break;
    default: break;
    }
    SetStatus(ConflictCount == 0 ? txt::NoUploadConflicts : QString::number(ConflictCount) + txt::UploadConflicts);
}

// --- Comparison read -----------------------------------------------------------

void TParameterSetStoreRecallInterface::StartCompareRead()
{
    BeginTransfer(TTransfer::CompareRead);
    CompareRecordIndex = 0;
    // Begins at record 0 with no status text for the first request; later steps show the name of
    // the record being read.
    AdvanceCompareRead(ridParamSetReportUpload, false);
}

// One step of the comparison: passes over unknown records, ends the showing after the last one, or
// reads the next single register or block. A file without any known address ends on the first
// call.
void TParameterSetStoreRecallInterface::AdvanceCompareRead(int RequesterId, bool ShowStatus)
{
    if (!DeviceForm) {
        StopTransfer();
        return;
    }
    // Records whose address the drive's DPF does not know are not read.
    while (CompareRecordIndex < FileRecordCount
           && DeviceForm->FindParameterByModbusAddress(FileRecords[size_t(CompareRecordIndex)].ModbusAddress) < 0)
        ++CompareRecordIndex;
    if (CompareRecordIndex >= FileRecordCount) {
        StopTransfer();
        // A completed comparison closes with mrCancel too, so this outcome does not by itself mean
        // that the user cancelled; the Cancelled flag tells that.
        EndShowing(platform::mrCancel);
        return;
    }
    const ReadIniParameterUpdates& record = FileRecords[size_t(CompareRecordIndex)];
    // UploadFailed needs the buffer cell to note the error, so it is looked up again for each
    // request.
    CurrentIndex = DeviceForm->FindParameterByModbusAddress(record.ModbusAddress);
    if (ShowStatus)
        SetStatus(txt::UploadingParameter + record.Name);
    int count = 1;
    // Same fallback as in ReadNextCells: single reads until the failed block is used up, then
    // planned blocks again.
    if (SingleStepCount > 0)
        --SingleStepCount;
    else
        count = DetermineCompareModeRegCount(RecordAddresses(), CompareRecordIndex, MaxRegsPerBlock);
    if (!CommunicationInterface) {
        StopTransfer();
        return;
    }
    OutstandingLine = CommunicationInterface;
    OutstandingSerial = CommunicationInterface->ReadHoldingRegisters(quint16(NodeAddress()),
                                                                     quint16(record.ModbusAddress), quint16(count),
                                                                     RequesterId);
}

// --- Download ------------------------------------------------------------------

void TParameterSetStoreRecallInterface::StartDownload()
{
    // With no records there is nothing to recall, and FileRecords[0] below would not exist.
    if (!DeviceForm || FileRecordCount < 1)
        return;
    BeginTransfer(TTransfer::Download);
    CurrentIndex = 0;
    SetStatus(txt::DownloadingParameter + FileRecords[0].Name);
    // Asked before the search for a writable record: without any value that search would also find
    // nothing, and the user would be told that the parameters are locked.
    const bool anyValue = std::any_of(FileRecords.begin(), FileRecords.end(),
                                      [](const ReadIniParameterUpdates& record) { return record.HasValue; });
    if (!anyValue) {
        // Nothing to write because the file holds no value, not because the
        // drive locks anything: every record is a conflict of its own.
        for (int i = 0; i < FileRecordCount; ++i)
            AddConflict(RecordLine(i, NoValueInFile));
        EndDownload();
        return;
    }
    const int first = FindFirstRecordToWrite(0);
    // Values exist, but none belongs to a register that may be written. The transfer is stopped
    // before the message box opens, and the dialog stays open.
    if (first >= FileRecordCount) {
        StopTransfer();
        platform::MessageBox(AllParametersLocked, txt::Error, platform::TMsgIcon::None, platform::mbOK);
        return;
    }
    // The records before the first writable one are never sent, so their conflicts are listed now.
    // With first = 3, records 0, 1 and 2 are examined.
    ListPassedOverRecords(0, first);
    WriteBlockFrom(first);
}

// Index of the next record at or after From that can be written and has a value; FileRecordCount
// or more means that none is left.
int TParameterSetStoreRecallInterface::FindFirstRecordToWrite(int From) const
{
    return FindFirstParamIndexToWrite(
        RecordAddresses(), From, [this](qint16 a) { return ParameterAt(a); },
        RecordHasValue());
}

std::function<bool(int)> TParameterSetStoreRecallInterface::RecordHasValue() const
{
    // The planners may ask about an index past the last record; the range test answers false and
    // so ends a block there. The function captures this and reads FileRecords when called, so it
    // is meant for use within the one planning call.
    return [this](int i) { return i >= 0 && i < FileRecordCount && FileRecords[size_t(i)].HasValue; };
}

// Takes the name from the file and not from the DPF, so a record the DPF does not know can still
// be named. Index must be a valid record.
QString TParameterSetStoreRecallInterface::RecordLine(int Index, const QString& Tail) const
{
    const ReadIniParameterUpdates& record = FileRecords[size_t(Index)];
    return record.Name + QLatin1Char('(') + QString::number(record.ModbusAddress) + QStringLiteral("): ") + Tail;
}

// Examines From up to but not including To. A record the DPF knows but a recall does not write,
// such as a locked one, is passed over without a line.
void TParameterSetStoreRecallInterface::ListPassedOverRecords(int From, int To)
{
    for (int i = std::max(From, 0); i < To && i < FileRecordCount; ++i) {
        const ReadIniParameterUpdates& record = FileRecords[size_t(i)];
        const PARAMETER* parameter = ParameterAt(record.ModbusAddress);
        if (!parameter)
            AddConflict(RecordLine(i, NotInDPF));
        else if (!record.HasValue && WrittenByDownload(*parameter))
            // A register the recall would write, had the file given a value.
            AddConflict(RecordLine(i, NoValueInFile));
    }
}

// First must be a record that may be written, as found by FindFirstRecordToWrite; the planner then
// decides how many of the following records join it in one request.
void TParameterSetStoreRecallInterface::WriteBlockFrom(int First)
{
    const bool multiple = CommunicationInterface && CommunicationInterface->UsePresetMultiple;
    const int count = DetermineWriteRegCount(
        RecordAddresses(), First, MaxRegsPerBlock, multiple, [this](qint16 a) { return ParameterAt(a); },
        RecordHasValue());
    WriteRecords(First, count);
}

// Sends Count records from First. Their addresses must be consecutive, because only the first
// address is sent and the values are laid out after it.
void TParameterSetStoreRecallInterface::WriteRecords(int First, int Count)
{
    if (!CommunicationInterface || First < 0 || First + Count > FileRecordCount || Count < 1) {
        StopTransfer();
        return;
    }
    // Points to the last record of the write: First 5 and Count 3 give 7. DownloadReply looks for
    // the application parameter only at this record, so a block containing it must end with it,
    // and ContinueDownload steps on from here.
    CurrentIndex = First + Count - 1;
    for (int k = 0; k < Count; ++k)
        WriteValues[size_t(k)] = FileRecords[size_t(First + k)].FileValue;
    PendingRegCount = short(Count);
    OutstandingLine = CommunicationInterface;
    OutstandingSerial = CommunicationInterface->PresetHoldingRegisters(
        quint16(NodeAddress()), quint16(FileRecords[size_t(First)].ModbusAddress), quint16(Count),
        WriteValues.data(), ridParamSetDownload);
}

// A completed write normally leads straight to the next one; a write of the application parameter
// leads to a pause first.
void TParameterSetStoreRecallInterface::DownloadReply(const TRequestIdentity& Request)
{
    if (!ChainResult(Request) || Running != TTransfer::Download)
        return;
    OutstandingSerial = 0;
    // An ApplicationParameter of -1 means that the DPF names none. The value is compared with the
    // parameter's Number, not with its Modbus address.
    const int application = DeviceForm->DPFDefinition ? DeviceForm->DPFDefinition->ApplicationParameter : -1;
    if (application != -1 && CurrentIndex >= 0 && CurrentIndex < FileRecordCount) {
        const PARAMETER* parameter = ParameterAt(FileRecords[size_t(CurrentIndex)].ModbusAddress);
        if (parameter && parameter->Number == application) {
            // The drive changes its application: the next write waits.
            SetStatus(txt::WaitingForApplication);
            // Pause is a state of its own, so TransferRunning stays true while no request is out.
            // StopTransfer ends it by stopping the timer and changing the token, which makes
            // PauseToken stale.
            Running = TTransfer::Pause;
            PauseToken = TransferToken;
            WriteFaultMsgTimer->start(ApplicationChangePauseMs);
            return;
        }
    }
    ContinueDownload(false);
}

// Stopping the timer makes it fire once per pause. The download resumes only if the same transfer
// is still paused and its drive window and records are still there.
void TParameterSetStoreRecallInterface::WriteFaultMsgTimerTimer()
{
    WriteFaultMsgTimer->stop();
    if (Running != TTransfer::Pause || PauseToken != TransferToken || !DeviceForm || FileRecordCount < 1)
        return;
    Running = TTransfer::Download;
    ContinueDownload(false);
}

// Moves on after a write. Normally CurrentIndex is the last record written and is stepped by one;
// after a failed block it already stands on the record to send. While single steps remain, records
// go out without a new search, because the planner had already accepted them for the block.
void TParameterSetStoreRecallInterface::ContinueDownload(bool AfterFailedBlock)
{
    if (!AfterFailedBlock)
        ++CurrentIndex;
    if (SingleStepCount > 0) {
        --SingleStepCount;
        if (CurrentIndex < FileRecordCount) {
            SetStatus(txt::DownloadingParameter + FileRecords[size_t(CurrentIndex)].Name);
            WriteRecords(CurrentIndex, 1);
            return;
        }
    } else {
        const int from = CurrentIndex;
        // Records between the last write and the next writable one are skipped, and those that
        // count as conflicts are listed first, so the list follows the order of the file.
        const int first = FindFirstRecordToWrite(from);
        ListPassedOverRecords(from, first);
        if (first < FileRecordCount) {
            SetStatus(txt::DownloadingParameter + FileRecords[size_t(first)].Name);
            WriteBlockFrom(first);
            return;
        }
    }
    EndDownload();
}

void TParameterSetStoreRecallInterface::DownloadFailed(const TRequestIdentity& Request, int ErrorCode, const QString&)
{
    if (!ChainResult(Request) || Running != TTransfer::Download)
        return;
    OutstandingSerial = 0;
    if (PendingRegCount > 1) {
        // A failed block: every one of its records is written again alone,
        // from the first, so each write is judged by its own answer.
        SingleStepCount = PendingRegCount;
        // Goes back from the last to the first record of the block. For records 5 to 7,
        // CurrentIndex goes from 7 to 5 with three single steps; they write 5, 6 and 7, and the
        // search resumes at 8.
        CurrentIndex -= PendingRegCount - 1;
        ContinueDownload(true);
        return;
    }
    // A write that got no valid answer, or that the drive did not take for a
    // passing reason, is always a conflict: the register may or may not hold
    // the file's value. The drive's own refusal is listed only for a register
    // the DPF does not know or a grouped parameter the user may not skip.
    bool listed = CurrentIndex >= 0 && CurrentIndex < FileRecordCount;
    if (listed && IsDriveRefusal(ErrorCode)) {
        const qint16 address = FileRecords[size_t(CurrentIndex)].ModbusAddress;
        const TPARAMETER_DATA* cell = DeviceForm->Cell(DeviceForm->FindParameterByModbusAddress(address));
        listed = !cell || !cell->Parameter || (cell->InGroup && (cell->Parameter->EditMode & 1) != 0);
    }
    if (listed)
        AddConflict(RecordLine(CurrentIndex, TCommunicationInterface::GetErrorText(ErrorCode)));
    // The failed record is left behind and the recall continues with the next, whether or not a
    // conflict was listed.
    ContinueDownload(false);
}

// Common end of a recall. The chain is stopped before the message boxes, which run their own event
// loop. Without conflicts the dialog closes with mrOk; with conflicts it stays open, so the listed
// lines can still be read.
void TParameterSetStoreRecallInterface::EndDownload()
{
    StopTransfer();
    if (ConflictCount == 0) {
        SetStatus(txt::NoConflicts);
        platform::MessageBox(txt::RecallPrefix + SelectedFileName + txt::RecallNoConflicts, txt::Information,
                             platform::TMsgIcon::Information, platform::mbOK);
        EndShowing(platform::mrOk);
        return;
    }
    SetStatus(QString::number(ConflictCount) + txt::DownloadConflicts);
    platform::MessageBox(txt::RecallPrefix + SelectedFileName + txt::RecallWithConflicts + QString::number(ConflictCount)
                             + txt::ConflictsSuffix,
                         txt::Information, platform::TMsgIcon::Information, platform::mbOK);
}
