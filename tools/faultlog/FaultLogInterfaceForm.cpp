/*
 * Reads a drive's active faults and then its fault history, one holding register per request, and
 * shows the results in two grids. PrepareFaultLog starts the chain; each awaited reply or error
 * then fills the current row, StepOn picks the next entry and ReadEntries sends its request, until
 * FinishReading enables the report button. Reading, ReadPhase, the two indexes and AwaitedSerial
 * keep the position between callbacks. Entries are numbered from 1, while LogRows and the grid
 * rows count from 0.
 */
#include "FaultLogInterfaceForm.h"

#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "DeviceType.h"
#include "FaultLogReport.h"
#include "Parameter.h"
#include "DPFHelp.h"
#include "PlainToolTip.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "TextConstants.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

TFaultLogInterfaceForm* FaultLogInterfaceForm = nullptr;

namespace {

// WriteFaultLogReportBody has the same two texts as literals of its own, so a change of wording
// has to be made in both places.
const QString NoActiveFaults = QStringLiteral("No Active Faults");
const QString NoFaultHistory = QStringLiteral("No Fault History");

// The grid takes its height from the frame, so the frame needs its geometry first: a frame 168
// high gives a grid of 168 - 28 = 140. The frame is the parent and owns the grid.
QTableWidget* MakeGrid(QGroupBox* frame, const char* name, const QString& accessibleName)
{
    auto* grid = new QTableWidget(frame);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(accessibleName);
    grid->setGeometry(8, 20, 600, frame->height() - 28);
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Description")});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->setTabKeyNavigation(false);
    grid->setFocusPolicy(Qt::StrongFocus);
    return grid;
}

} // namespace

TFaultLogInterfaceForm::TFaultLogInterfaceForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("FaultLogInterfaceForm"));
    setWindowTitle(QStringLiteral("Fault Log"));
    setFixedSize(632, 423);

    ActiveFaultFrame = new QGroupBox(QStringLiteral("Active Faults"), this);
    ActiveFaultFrame->setObjectName(QStringLiteral("ActiveFaultFrame"));
    ActiveFaultFrame->setGeometry(8, 8, 616, 168);
    ActiveFaultStringGrid = MakeGrid(ActiveFaultFrame, "ActiveFaultStringGrid", QStringLiteral("Active Faults"));

    FaultHistoryFrame = new QGroupBox(QStringLiteral("Fault History"), this);
    FaultHistoryFrame->setObjectName(QStringLiteral("FaultHistoryFrame"));
    FaultHistoryFrame->setGeometry(8, 182, 616, 196);
    FaultHistoryStringGrid = MakeGrid(FaultHistoryFrame, "FaultHistoryStringGrid", QStringLiteral("Fault History"));

    SaveFaultLogButton = new QPushButton(QStringLiteral("View Report"), this);
    SaveFaultLogButton->setObjectName(QStringLiteral("SaveFaultLogButton"));
    SaveFaultLogButton->setAccessibleName(QStringLiteral("View Report"));
    SaveFaultLogButton->setGeometry(424, 386, 96, 28);
    FaultLogCloseButton = new QPushButton(QStringLiteral("Close"), this);
    FaultLogCloseButton->setObjectName(QStringLiteral("FaultLogCloseButton"));
    FaultLogCloseButton->setAccessibleName(QStringLiteral("Close"));
    FaultLogCloseButton->setGeometry(528, 386, 96, 28);
    BindButton(SaveFaultLogButton, platform::mrNone, [this] { SaveFaultLogButtonClick(); });
    BindButton(FaultLogCloseButton, platform::mrNone, [this] { FaultLogCloseButtonClick(); });

    // Mouse presses arrive at a table's viewport and key presses at the table itself, so
    // eventFilter has to watch both objects.
    for (QTableWidget* grid : {ActiveFaultStringGrid, FaultHistoryStringGrid}) {
        grid->viewport()->installEventFilter(this);
        grid->installEventFilter(this);
    }
    LayOut(Section(flpActiveFaults));
    LayOut(Section(flpFaultHistory));

    RegisterRequester();
}

TFaultLogInterfaceForm::~TFaultLogInterfaceForm()
{
    if (CommunicationInterface)
        CommunicationInterface->UnregisterRequester(ridFaultLog);
}

// Called by the constructor and again by PrepareFaultLog, so a form built while
// CommunicationInterface was null can still be registered before it reads.
void TFaultLogInterfaceForm::RegisterRequester()
{
    if (CommunicationInterface)
        CommunicationInterface->RegisterRequester(ridFaultLog, this, &TFaultLogInterfaceForm::OnReadReply,
                                                  &TFaultLogInterfaceForm::OnError);
}

int TFaultLogInterfaceForm::LanguageSlot() const
{
    return Host ? Host->LanguageIndex() : 0;
}

// Bundles what differs between the phases, so the reading code is the same for both. Rows and
// Index point at members of this form: writing through them changes the form's own state, and they
// stay valid when LogRows is assigned or resized. The count is computed on each call from the
// drive watched at that moment.
TFaultLogInterfaceForm::TSection TFaultLogInterfaceForm::Section(int Phase)
{
    const TDPFDefinition* definition = DeviceForm ? DeviceForm->DPFDefinition : nullptr;
    if (Phase == flpActiveFaults) {
        // Element 0 is not counted, so a DPF count of 5 with a vector of 4 elements gives 3. An
        // empty vector gives -1, which std::max raises to 0.
        const int count = definition ? std::min(definition->ActiveFaultCount, int(definition->ActiveFaults.size()) - 1) : 0;
        return {ActiveFaultStringGrid, &LogRows.ActiveFaults, &ActiveFaultIndex, std::max(count, 0), NoActiveFaults};
    }
    const int count = definition ? std::min(definition->FaultHistoryCount, int(definition->FaultHistory.size()) - 1) : 0;
    return {FaultHistoryStringGrid, &LogRows.FaultHistory, &FaultHistoryIndex, std::max(count, 0), NoFaultHistory};
}

// Every phase other than the active faults is the fault history.
PARAMETER* TFaultLogInterfaceForm::EntryParameter(int Phase, int Index) const
{
    const TDPFDefinition* definition = DeviceForm ? DeviceForm->DPFDefinition : nullptr;
    // The upper bound below is the vector's size, not the DPF's count, so callers check Index
    // against the section's Count themselves. Null can also mean an entry without a parameter,
    // which ReadEntries turns into a row.
    if (!definition || Index < 1)
        return nullptr;
    if (Phase == flpActiveFaults)
        return Index < int(definition->ActiveFaults.size()) ? definition->ActiveFaults[size_t(Index)]->Parameter : nullptr;
    return Index < int(definition->FaultHistory.size()) ? definition->FaultHistory[size_t(Index)]->Parameter : nullptr;
}

// Still gives a number where EntryParameter finds an entry without a parameter; ReadEntries names
// the row with it, as in "Parameter 57".
int TFaultLogInterfaceForm::EntryNumber(int Phase, int Index) const
{
    const TDPFDefinition* definition = DeviceForm ? DeviceForm->DPFDefinition : nullptr;
    if (!definition || Index < 1)
        return 0;
    if (Phase == flpActiveFaults)
        return Index < int(definition->ActiveFaults.size()) ? definition->ActiveFaults[size_t(Index)]->ParameterNumber : 0;
    return Index < int(definition->FaultHistory.size()) ? definition->FaultHistory[size_t(Index)]->ParameterNumber : 0;
}

// --- Preparing -------------------------------------------------------------------

void TFaultLogInterfaceForm::LayOut(const TSection& section)
{
    QTableWidget* grid = section.Grid;
    const int width = grid->width();
    // The row count survives clearContents, so both branches set it. Cells of a section with
    // entries have no items until SetRow fills them.
    grid->clearContents();
    if (section.Count >= 1) {
        grid->setRowCount(section.Count);
        // At a grid width of 600 the columns get 562 / 3 = 187 and 1155 / 3 = 385 pixels.
        grid->setColumnWidth(0, (width - 38) / 3);
        grid->setColumnWidth(1, (2 * width - 45) / 3);
        grid->setEnabled(true);
    } else {
        grid->setRowCount(1);
        grid->setColumnWidth(0, (width - 5) / 2);
        grid->setColumnWidth(1, (width - 5) / 2);
        auto* item = new QTableWidgetItem(section.EmptyText);
        grid->setItem(0, 0, item);
        grid->setEnabled(false);
    }
}

void TFaultLogInterfaceForm::PrepareFaultLog(TQuillonDeviceForm* Form)
{
    // One reading at a time: the results of a running one are ignored from now on.
    DropReading();
    DeviceForm.Watch(Form);
    RegisterRequester();
    CentreOnScreen();
    SaveFaultLogButton->setEnabled(false);

    const TSection active = Section(flpActiveFaults);
    const TSection history = Section(flpFaultHistory);
    // Discards the previous drive's rows. The vectors get their full size here because SetRow
    // never grows them.
    LogRows = TFaultLogRows();
    LogRows.ActiveFaults.resize(size_t(active.Count));
    LogRows.FaultHistory.resize(size_t(history.Count));
    ActiveFaultIndex = 0;
    FaultHistoryIndex = 0;
    // Both grids are laid out before the first read: entries without a
    // parameter are filled in at once.
    LayOut(active);
    LayOut(history);
    if (!Form || !Form->DPFDefinition || !Form->Device)
        return;

    ReportMode = Form->FaultLogReportMode;
    // Has to precede the start methods, which return at once while Reading is false.
    // ReadingStarted also comes first because a log whose entries all lack a parameter is finished
    // within the calls below.
    Reading = true;
    Q_EMIT ReadingStarted();
    if (active.Count >= 1)
        StartActiveFaultRead();
    else
        StartFaultHistoryRead();
}

void TFaultLogInterfaceForm::StartActiveFaultRead()
{
    if (!Reading)
        return;
    ReadPhase = flpActiveFaults;
    ActiveFaultIndex = 1;
    ReadEntries();
}

void TFaultLogInterfaceForm::StartFaultHistoryRead()
{
    if (!Reading)
        return;
    if (Section(flpFaultHistory).Count > 0) {
        ReadPhase = flpFaultHistory;
        FaultHistoryIndex = 1;
        ReadEntries();
    } else {
        FinishReading(true);
    }
}

// Sends the read of the current entry; an entry without a parameter gets its
// row at once and the next entry is taken.
void TFaultLogInterfaceForm::ReadEntries()
{
    while (Reading) {
        const TSection section = Section(ReadPhase);
        const int i = *section.Index;
        if (i < 1 || i > section.Count || !DeviceForm || !DeviceForm->Device || !CommunicationInterface) {
            DropReading();
            return;
        }
        // Sends one request and leaves the loop; OnReadReply or OnError calls ReadEntries again
        // once the result with this serial has arrived.
        if (const PARAMETER* parameter = EntryParameter(ReadPhase, i)) {
            AwaitedSerial = CommunicationInterface->ReadHoldingRegisters(
                quint16(DeviceForm->Device->NodeAddress), parameter->ModbusAddress, 1, ridFaultLog);
            return;
        }
        TFaultLogRow row;
        row.Name = QStringLiteral("Parameter %1").arg(EntryNumber(ReadPhase, i));
        row.Description = QStringLiteral("No such parameter in the DPF file");
        row.Status = TFaultRowStatus::NoParameter;
        SetRow(section, i, row);
        // Returning here, instead of testing Reading again, keeps this loop out of a new reading
        // that a slot on ReadingFinished may have started.
        if (!StepOn(false))
            return;
    }
}

// Moves to the next entry (true) or ends the reading (false). Only a reply
// writes the progress; only the end of a reply or of the active faults
// clears it.
bool TFaultLogInterfaceForm::StepOn(bool FromReply)
{
    // Index points at the form's own counter, so the increment is what ReadEntries sees next. With
    // 2 active faults and 3 history entries, active entry 2 is followed by history entry 1, and
    // history entry 3 ends the reading.
    const TSection section = Section(ReadPhase);
    int& i = *section.Index;
    if (i < section.Count) {
        ++i;
        if (FromReply) {
            if (const PARAMETER* parameter = EntryParameter(ReadPhase, i))
                Q_EMIT ProgressText(txt::UploadingParameter + LangText(parameter->Name, LanguageSlot()));
        }
        return true;
    }
    if (ReadPhase == flpActiveFaults && Section(flpFaultHistory).Count > 0) {
        ReadPhase = flpFaultHistory;
        FaultHistoryIndex = 1;
        return true;
    }
    FinishReading(ReadPhase == flpActiveFaults || FromReply);
    return false;
}

// The state is settled before the signals go out, so a slot on ReadingFinished finds IsReading()
// false and the rows marked complete.
void TFaultLogInterfaceForm::FinishReading(bool ClearStatus)
{
    Reading = false;
    AwaitedSerial = 0;
    LogRows.Complete = true;
    SaveFaultLogButton->setEnabled(true);
    if (ClearStatus)
        Q_EMIT ProgressText(QString());
    Q_EMIT ReadingFinished();
}

// Stops without a signal and keeps the rows read so far. A request already sent is not withdrawn;
// IsAwaited rejects its result.
void TFaultLogInterfaceForm::DropReading()
{
    Reading = false;
    AwaitedSerial = 0;
}

// --- Results ---------------------------------------------------------------------

bool TFaultLogInterfaceForm::IsAwaited(const TRequestIdentity& Request) const
{
    // Serial 0 stands for no request, so it is ruled out before the comparison; otherwise a result
    // carrying 0 could match.
    return Reading && DeviceForm && AwaitedSerial != 0 && Request.Serial == AwaitedSerial
           && Request.RequesterId == ridFaultLog;
}

void TFaultLogInterfaceForm::ReportCancelled()
{
    if (ReportMode)
        DropReading();
}

QString TFaultLogInterfaceForm::GetFaultDescription() const
{
    return FaultDescription(DeviceForm ? DeviceForm->DPFDefinition : nullptr, FaultCode, LanguageSlot());
}

// The entry a result answers, or null when the result is not the one the
// reading waits for (or the reading stops here).
const PARAMETER* TFaultLogInterfaceForm::AnsweredEntry(const TRequestIdentity& Request)
{
    if (!IsAwaited(Request))
        return nullptr;
    // Cleared on the first match, so a second result with the same serial is ignored.
    AwaitedSerial = 0;
    const TSection section = Section(ReadPhase);
    const int i = *section.Index;
    const PARAMETER* parameter = EntryParameter(ReadPhase, i);
    if (i < 1 || i > section.Count || !parameter) {
        DropReading();
        return nullptr;
    }
    return parameter;
}

void TFaultLogInterfaceForm::OnReadReply(const TRequestIdentity& Request, const qint16* Values)
{
    const PARAMETER* parameter = AnsweredEntry(Request);
    if (!parameter)
        return;
    if (!Values) {
        DropReading();
        return;
    }
    // A value of 1234 from a ptFaultCode register decodes to code 12 and 34 minutes; other types
    // carry no minutes. FaultCode must be stored before GetFaultDescription is called, since that
    // looks up the member.
    const TFaultDecoding decoded = DecodeFaultRegister(parameter->Type, Values[0]);
    FaultCode = decoded.Code;
    ElapsedMinutes = decoded.Minutes;
    TFaultLogRow row;
    row.Name = LangText(parameter->Name, LanguageSlot());
    row.Description = FaultRowText(GetFaultDescription(), ElapsedMinutes);
    row.Code = FaultCode;
    row.Minutes = ElapsedMinutes;
    row.Status = TFaultRowStatus::Read;
    SetCurrentRow(row);
    if (StepOn(true))
        ReadEntries();
}

// A failed read costs only its own row: the error text takes the place of the description and the
// reading goes on with the next entry. FaultCode and ElapsedMinutes keep the values of the last
// decoded reply.
void TFaultLogInterfaceForm::OnError(const TRequestIdentity& Request, int ErrorCode, const QString& ErrorText)
{
    const PARAMETER* parameter = AnsweredEntry(Request);
    if (!parameter)
        return;
    TFaultLogRow row;
    row.Name = LangText(parameter->Name, LanguageSlot());
    row.Description = ErrorText;
    row.Status = TFaultRowStatus::Failed;
    row.ErrorCode = ErrorCode;
    SetCurrentRow(row);
    if (StepOn(false))
        ReadEntries();
}

void TFaultLogInterfaceForm::SetRow(const TSection& section, int Row, const TFaultLogRow& row)
{
    // Both bounds are needed: an empty section has one placeholder row in its grid but no element
    // in its vector.
    if (Row < 1 || size_t(Row) > section.Rows->size() || Row > section.Grid->rowCount())
        return;
    (*section.Rows)[size_t(Row - 1)] = row;
    const QString texts[2] = {row.Name, row.Description};
    for (int c = 0; c < 2; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        // The columns are narrow for long descriptions.
        item->setToolTip(PlainToolTip(texts[c]));
        section.Grid->setItem(Row - 1, c, item);
    }
}

void TFaultLogInterfaceForm::SetCurrentRow(const TFaultLogRow& row)
{
    // Writes at the current index, so it has to be called before StepOn moves on.
    const TSection section = Section(ReadPhase);
    SetRow(section, *section.Index, row);
}

QString TFaultLogInterfaceForm::CellText(const QTableWidget* Grid, int Column, int Row) const
{
    if (Row == 0) {
        const QTableWidgetItem* header = Grid->horizontalHeaderItem(Column);
        return header ? header->text() : QString();
    }
    const QTableWidgetItem* item = Grid->item(Row - 1, Column);
    return item ? item->text() : QString();
}

// --- The drive window ------------------------------------------------------------

void TFaultLogInterfaceForm::DriveWindowLetGo(TQuillonDeviceForm* Form)
{
    // Only the watched drive window may end the reading; news of another one leaves the current
    // drive's log alone.
    if (Form != DeviceForm)
        return;
    DropReading();
    DeviceForm.Watch(nullptr);
    if (isVisible())
        done(platform::mrCancel);
}

// --- Buttons ---------------------------------------------------------------------

void TFaultLogInterfaceForm::CloseFaultLog()
{
    if (isVisible())
        SetModalResult(platform::mrCancel);
}

void TFaultLogInterfaceForm::FaultLogCloseButtonClick()
{
    CloseFaultLog();
}

// The report of what was read, through the parameter-set dialog; the fault
// log closes whether the report was written or not.
void TFaultLogInterfaceForm::SaveFaultLogButtonClick()
{
    if (DeviceForm)
        Q_EMIT ReportWanted(DeviceForm);
    CloseFaultLog();
}

// --- Help ------------------------------------------------------------------------

void TFaultLogInterfaceForm::ActiveFaultStringGridMouseDown(Qt::MouseButtons Buttons, int Column, int Row)
{
    if (Buttons & Qt::RightButton)
        GridHelp(flpActiveFaults, Column, Row);
}

void TFaultLogInterfaceForm::FaultHistoryStringGridMouseDown(Qt::MouseButtons Buttons, int Column, int Row)
{
    if (Buttons & Qt::RightButton)
        GridHelp(flpFaultHistory, Column, Row);
}

// The parameter column opens the register parameter's help; the description
// column the help of the fault whose text it shows (for a type 17 register
// the text before the minutes), else that of the first fault text.
void TFaultLogInterfaceForm::GridHelp(int Phase, int Column, int Row)
{
    const TSection section = Section(Phase);
    const PARAMETER* parameter = EntryParameter(Phase, Row);
    if (Row < 1 || Row > section.Count || Column < 0 || Column > 1 || !parameter)
        return;
    if (Column == 0) {
        ShowDPFHelp(parameter->HelpFile, parameter->HelpContext, true);
        return;
    }
    const TDPFDefinition& definition = *DeviceForm->DPFDefinition;
    QString text = CellText(section.Grid, 1, Row);
    if (parameter->Type == ptFaultCode) {
        // The last comma is the one FaultRowText adds, so commas inside a description survive:
        // "Overload, motor, 12 Minutes have elapsed since last Reset" becomes "Overload, motor".
        const qsizetype comma = text.lastIndexOf(u',');
        text = comma < 0 ? QString() : text.left(comma);
    }
    const FAULT_CODE* chosen = nullptr;
    const int count = std::min(definition.FaultCodeCount, int(definition.FaultCodes.size()) - 1);
    for (int k = 1; k <= count; ++k) {
        const FAULT_CODE* fault = definition.FaultCodes[size_t(k)].get();
        // A fault without a text (its number outside the text table) is never shown.
        if (fault->Text && text == LangText(fault->Text, LanguageSlot())) {
            chosen = fault;
            break;
        }
        // Stands unless a later entry matches. Element 1 exists here because the loop runs only
        // with a count of at least 1; with no fault codes chosen stays null and no help opens.
        chosen = definition.FaultCodes[1].get();
    }
    if (chosen)
        ShowDPFHelp(chosen->HelpFile, chosen->HelpContext, true);
}

// Right clicks on the grids, and from the keyboard F1 or the menu key on the
// current cell.
bool TFaultLogInterfaceForm::eventFilter(QObject* watched, QEvent* event)
{
    for (QTableWidget* grid : {ActiveFaultStringGrid, FaultHistoryStringGrid}) {
        const int phase = grid == ActiveFaultStringGrid ? flpActiveFaults : flpFaultHistory;
        if (watched == grid->viewport() && event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            const int row = grid->rowAt(pos.y());
            const int column = grid->columnAt(pos.x());
            // Table row 2 is entry 3. A click below the last row stays -1, which GridHelp turns
            // away.
            const int gridRow = row < 0 ? -1 : row + 1;
            if (phase == flpActiveFaults)
                ActiveFaultStringGridMouseDown(mouse->buttons(), column, gridRow);
            else
                FaultHistoryStringGridMouseDown(mouse->buttons(), column, gridRow);
            // A right click ends here and does not reach the table; other buttons go on to its
            // normal handling, such as selecting a cell.
            if (mouse->button() == Qt::RightButton)
                return true;
        } else if (watched == grid && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_F1 || key->key() == Qt::Key_Menu) && grid->currentRow() >= 0) {
                GridHelp(phase, grid->currentColumn(), grid->currentRow() + 1);
                return true;
            }
        }
    }
    return platform::TModalForm::eventFilter(watched, event);
}

// Hands on the DPF's own counts, which are not limited to the vector sizes as in Section and can
// therefore exceed the number of rows.
bool TFaultLogInterfaceForm::WriteFaultLogReport(const QString& Path) const
{
    if (!DeviceForm || !DeviceForm->DPFDefinition)
        return false;
    // The sections follow the DPF's entry counts: a section with entries gets
    // its table even when none was answered.
    return SaveFaultLogReport(Path, *DeviceForm, ProjectDB ? ProjectDB->GetWorkspaceFileName() : QString(),
                              DeviceForm->DPFDefinition->ActiveFaultCount, LogRows.ActiveFaults,
                              DeviceForm->DPFDefinition->FaultHistoryCount, LogRows.FaultHistory);
}
