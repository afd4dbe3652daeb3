/*
 * Shows the workspace's monitor list as a table and refreshes it from the drives' replies. The
 * list itself lives in ProjectDB->MonitorEntries; the grid holds texts derived from it, so the
 * buttons change ProjectDB first and then call RebuildGrid. Start puts the registers on the
 * polling list and records them in Polled, and replies and errors come back through the handlers
 * given to CommunicationInterface, which update the cells by node and register. EditRow lends a
 * cell to the modal editor, then writes the result through Writer or, offline, stores it directly.
 * Because the list can change while a box is open, ListGeneration tells a waiting edit whether its
 * row still stands.
 */
#include "CustomMonitorForm.h"

#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "DeviceType.h"
#include "Dialogs.h"
#include "ErrorBoxes.h"
#include "NetworkParameterSelectionDialog.h"
#include "CellColours.h"
#include "DPFHelp.h"
#include "ParameterData.h"
#include "ParameterModificationDialog.h"
#include "ParameterPickerText.h"
#include "ParameterWriter.h"
#include "PlainToolTip.h"
#include "QuillonDeviceForm.h"
#include "TextConstants.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QShowEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <map>
#include <set>

TCustomMonitorForm* CustomMonitorForm = nullptr;

namespace {

// Indexed by TColumn, so titles and enumerators must keep the same order. FitColumns and ShowRow
// also loop over ranges of TColumn and rely on Drive to Value being adjacent.
const char* const ColumnTitles[TCustomMonitorForm::ColumnCount] = {"Drive", "Parameter", "Current Value", "Units"};
enum TColumn { colDrive, colParameter, colValue, colUnits };

const QString SelectParameter = QStringLiteral("Please Select a Parameter");
const QString SelectParameterToRemove = QStringLiteral("Please Select a parameter to remove");
const QString ParameterNotInList = QStringLiteral("Couldn't find parameter in monitor list!");
const QString ParameterNotFound = QStringLiteral("Selected Parameter cannot be found, Please try again");

// Draws the cells in the colours of the cells their rows carry; a selected
// row in the highlight colours; text on one line 2 pixels from the left edge.
class TMonitorDelegate : public QStyledItemDelegate {
public:
    explicit TMonitorDelegate(TCustomMonitorForm* form) : QStyledItemDelegate(form), Form(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Model rows count from 0 and monitor rows from 1. The cell is looked up at every paint,
        // so a status change shows as soon as the viewport is repainted, without touching the
        // item. RowObject gives null for a row without a usable cell, and that null is passed on.
        auto colours = CellColours(Form->RowObject(index.row() + 1));
        if (option.state & QStyle::State_Selected)
            colours = {option.palette.color(QPalette::Highlight), option.palette.color(QPalette::HighlightedText)};
        painter->save();
        painter->fillRect(option.rect, colours.Brush);
        painter->setPen(colours.Text);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    TCustomMonitorForm* Form;
};

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(text);
    return button;
}

// Searches the drive windows for the one that owns the device, comparing pointers. Empty slots are
// skipped, and a null device or a missing ProjectDB ends the loop before its first pass, giving
// null.
TQuillonDeviceForm* FormOf(const TDeviceType* device)
{
    for (int slot = 0; ProjectDB && device && slot < ProjectDB->DeviceCount; ++slot) {
        TQuillonDeviceForm* form = ProjectDB->DeviceForms[size_t(slot)];
        if (form && form->Device.get() == device)
            return form;
    }
    return nullptr;
}

} // namespace

TCustomMonitorForm::TCustomMonitorForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("CustomMonitorForm"));
    EscapeCloses = false;
    resize(366, 451);

    CustomMonitorStringGrid = new QTableWidget(this);
    CustomMonitorStringGrid->setObjectName(QStringLiteral("CustomMonitorStringGrid"));
    CustomMonitorStringGrid->setAccessibleName(QStringLiteral("Monitor list"));
    CustomMonitorStringGrid->setColumnCount(ColumnCount);
    QStringList titles;
    for (const char* title : ColumnTitles)
        titles << QString::fromLatin1(title);
    CustomMonitorStringGrid->setHorizontalHeaderLabels(titles);
    CustomMonitorStringGrid->verticalHeader()->hide();
    CustomMonitorStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CustomMonitorStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CustomMonitorStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CustomMonitorStringGrid->setWordWrap(false);
    CustomMonitorStringGrid->setItemDelegate(new TMonitorDelegate(this));
    // Two filters are needed because Qt delivers mouse events to the viewport, while key presses
    // go to the table that has the focus. The viewport's filter also sees the resizes that
    // FitColumns answers.
    CustomMonitorStringGrid->viewport()->installEventFilter(this);
    CustomMonitorStringGrid->installEventFilter(this);

    CustomMonitorUpdate = MakeButton(this, "CustomMonitorUpdate", QStringLiteral("Start Updating Monitor List"));
    CustomMonitorStopUpdate = MakeButton(this, "CustomMonitorStopUpdate", QStringLiteral("Stop Updating Monitor List"));
    CustomMonitorAdd = MakeButton(this, "CustomMonitorAdd", QStringLiteral("Add.."));
    CustomMonitorRemove = MakeButton(this, "CustomMonitorRemove", QStringLiteral("Remove"));
    CustomMonitorMoveUp = MakeButton(this, "CustomMonitorMoveUp", QStringLiteral("Move Up"));
    CustomMonitorMoveDown = MakeButton(this, "CustomMonitorMoveDown", QStringLiteral("Move Down"));
    connect(CustomMonitorUpdate, &QPushButton::clicked, this, &TCustomMonitorForm::CustomMonitorUpdateClick);
    connect(CustomMonitorStopUpdate, &QPushButton::clicked, this, &TCustomMonitorForm::CustomMonitorStopUpdateClick);
    connect(CustomMonitorAdd, &QPushButton::clicked, this, &TCustomMonitorForm::CustomMonitorAddClick);
    connect(CustomMonitorRemove, &QPushButton::clicked, this, &TCustomMonitorForm::CustomMonitorRemoveClick);
    connect(CustomMonitorMoveUp, &QPushButton::clicked, this, &TCustomMonitorForm::CustomMonitorMoveUpClick);
    connect(CustomMonitorMoveDown, &QPushButton::clicked, this, &TCustomMonitorForm::CustomMonitorMoveDownClick);

    // Must exist before RegisterRequester runs, since the handlers registered there use Writer
    // without a check.
    Writer = new TParameterWriter(ridCustomMonitor, this);
    if (ProjectDB) {
        // Set nowhere else in this class, so ProjectDB must exist by now for list changes to reach
        // the window. The callback holds this, which is why the destructor clears it.
        ProjectDB->MonitorEntriesChanged = [this](const TQuillonDeviceForm* form, TProjectDatabase::TMonitorChange change) {
            MonitorEntriesChanged(form, change);
        };
    }
    RegisterRequester();
    SetButtons(bsNoParameter);
}

TCustomMonitorForm::~TCustomMonitorForm()
{
    // Polling stops while the window is still registered; then both the requester and the callback
    // go, as their lambdas would otherwise call into a destroyed window.
    RemoveFromScanList();
    if (CommunicationInterface)
        CommunicationInterface->UnregisterRequester(ridCustomMonitor);
    if (ProjectDB)
        ProjectDB->MonitorEntriesChanged = nullptr;
}

// Called by the constructor and again at each FormShow, so a window built before
// CommunicationInterface existed is registered when it is shown.
void TCustomMonitorForm::RegisterRequester()
{
    if (!CommunicationInterface)
        return;
    // Reads and errors reach the rows by node and register, whichever request
    // they answer; writes are matched to their request by the writer.
    TRequesterHandlers handlers;
    handlers.IdentifiedReadReply = [this](const TRequestIdentity& request, const qint16* values) {
        OnReadReply(request.Node, request.Address, request.Count, values);
    };
    // An error may answer a read or a write, so it goes both to the rows, matched by register, and
    // to the writer, matched by request.
    handlers.IdentifiedError = [this](const TRequestIdentity& request, int code, const QString& text) {
        OnError(request.Node, request.Address, request.Count, code, text);
        Writer->OnError(request);
    };
    handlers.IdentifiedWriteReply = [this](const TRequestIdentity& request) { OnWriteReply(request); };
    CommunicationInterface->RegisterRequester(ridCustomMonitor, this, std::move(handlers));
}

int TCustomMonitorForm::LanguageSlot() const
{
    return Host ? Host->LanguageIndex() : 0;
}

bool TCustomMonitorForm::IsOnline() const
{
    return Host ? Host->IsOnline() : ProjectDB && ProjectDB->Online;
}

int TCustomMonitorForm::PendingWriteCount() const
{
    return Writer->PendingCount();
}

void TCustomMonitorForm::ConnectionEnding()
{
    Writer->DropWaiting();
}

// --- Opening, closing, layout ------------------------------------------------------

void TCustomMonitorForm::ShowMonitor()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    show();
}

void TCustomMonitorForm::showEvent(QShowEvent* event)
{
    platform::TModalForm::showEvent(event);
    // FormShow clears IsUpdating without emptying Polled. Run in the middle of updating, it would
    // leave the registers polled with the Stop button disabled, so it is held back unless
    // ShownByProgram accepts the event.
    if (ShownByProgram(event))
        FormShow();
}

void TCustomMonitorForm::resizeEvent(QResizeEvent* event)
{
    platform::TModalForm::resizeEvent(event);
    FormResize();
}

void TCustomMonitorForm::FormResize()
{
    ArrangeControls();
}

void TCustomMonitorForm::FormShow()
{
    Active = true;
    IsUpdating = false;
    RegisterRequester();
    setWindowTitle(QStringLiteral("Parameter Monitor"));
    CentreOnScreen();
    ArrangeControls();
    // The grid may be stale here, because MonitorEntriesChanged does not rebuild it while the
    // window is hidden.
    RebuildGrid();
    SetButtonsForList();
}

void TCustomMonitorForm::FormClose()
{
    // Cleared first, so a reply that still arrives for a polled register no longer touches cells
    // or grid.
    Active = false;
    IsUpdating = false;
    RemoveFromScanList();
}

// Lays out the grid with two button rows of height b below it, all from the window size in whole
// pixels. At 366 x 451 the grid is 347 x 383 at (9, 9), b is (451 - 383 - 18) / 2 = 25, the button
// rows start at 392 and 417, and 9 pixels stay free below.
void TCustomMonitorForm::ArrangeControls()
{
    const int w = width();
    const int h = height();
    const int gridHeight = h * 85 / 100;
    const int gridWidth = w * 95 / 100;
    const int gridLeft = (w - gridWidth) / 2;
    const int gridTop = gridLeft;
    CustomMonitorStringGrid->setGeometry(gridLeft, gridTop, gridWidth, gridHeight);
    // In a low, wide window the grid and its margins can exceed the height: at 366 x 100 the rest
    // is 100 - 85 - 18 = -3. The limit keeps the button height from going negative.
    const int b = std::max(0, (h - gridHeight - 2 * gridTop) / 2);
    const int top = gridTop + gridHeight;
    CustomMonitorUpdate->setGeometry(gridLeft, top, gridWidth / 2, b);
    CustomMonitorStopUpdate->setGeometry(gridLeft + gridWidth / 2, top, gridWidth / 2, b);
    QPushButton* row2[] = {CustomMonitorAdd, CustomMonitorRemove, CustomMonitorMoveUp, CustomMonitorMoveDown};
    for (int i = 0; i < 4; ++i)
        row2[i]->setGeometry(gridLeft + i * (gridWidth / 4), top + b, gridWidth / 4, b);
    FitColumns();
}

// From the grid's client width, which its vertical scroll bar narrows once
// the rows outgrow the grid: measured on every change, no horizontal scroll
// bar is ever needed.
void TCustomMonitorForm::FitColumns()
{
    // Rounding down keeps the sum within g: a viewport of 345 gives g = 341, three columns of 102
    // and one of 34, together 340.
    const int g = CustomMonitorStringGrid->viewport()->width() - 4;
    for (int c = colDrive; c <= colValue; ++c)
        CustomMonitorStringGrid->setColumnWidth(c, g * 3 / 10);
    CustomMonitorStringGrid->setColumnWidth(colUnits, g / 10);
}

// With no rows just Add is enabled; with rows everything but Stop; while updating just Stop.
// Locking the list buttons during polling keeps the rows in step with what Poll registered.
void TCustomMonitorForm::SetButtons(TButtonState state)
{
    const bool idle = state != bsUpdating;
    const bool rows = state == bsParameters;
    CustomMonitorUpdate->setEnabled(rows);
    CustomMonitorStopUpdate->setEnabled(!idle);
    CustomMonitorAdd->setEnabled(idle);
    CustomMonitorRemove->setEnabled(rows);
    CustomMonitorMoveUp->setEnabled(rows);
    CustomMonitorMoveDown->setEnabled(rows);
}

void TCustomMonitorForm::SetButtonsForList()
{
    if (IsUpdating)
        SetButtons(bsUpdating);
    else
        SetButtons(ProjectDB && ProjectDB->MonitorParameterCount > 0 ? bsParameters : bsNoParameter);
}

// --- The grid ---------------------------------------------------------------------

bool TCustomMonitorForm::IsValidRow(int Row) const
{
    // Rejects row 0, which SelectedRow returns for no selection and eventFilter passes for a click
    // below the rows.
    return ProjectDB && Row >= 1 && Row <= ProjectDB->MonitorParameterCount;
}

int TCustomMonitorForm::FindFirstEntryOfRow(int Row) const
{
    return ProjectDB ? ProjectDB->FindFirstEntryOfRow(Row) : -1;
}

// A row may span several entries; the cell of its first entry stands for the row. Null covers a
// bad row, a row without entries, and a cell without data or parameter, so a non-null result can
// have its Parameter read without another check.
TPARAMETER_DATA* TCustomMonitorForm::RowObject(int Row) const
{
    const int first = IsValidRow(Row) ? FindFirstEntryOfRow(Row) : -1;
    if (first < 0)
        return nullptr;
    TPARAMETER_DATA* cell = ProjectDB->MonitorEntries[size_t(first)]->Data;
    return cell && cell->Parameter ? cell : nullptr;
}

// The registers of a row are its own entries, never those of the next row.
TParameterRegisters TCustomMonitorForm::RowRegisters(int Row) const
{
    TPARAMETER_DATA* cell = RowObject(Row);
    if (!cell)
        return {};
    const int first = FindFirstEntryOfRow(Row);
    const int length = ProjectDB->MonitorRowLength(first);
    // Offsets past the row's end give null. For a row of two entries starting at index 5, k = 0
    // and 1 give entries 5 and 6, while k = 2 gives null even if entry 7 exists.
    return CollectParameterRegisters(cell, [first, length](int k) {
        return k < length ? ProjectDB->MonitorEntries[size_t(first + k)]->Data : nullptr;
    });
}

// The value text, or the error text once the row failed twice in a row.
QString TCustomMonitorForm::RowValueText(int Row) const
{
    const TPARAMETER_DATA* cell = RowObject(Row);
    if (!cell)
        return QString();
    // OnError moves Status into PreviousStatus before storing the new code, and a good reply
    // clears both. After one failure PreviousStatus is still 0 and the value stays; after a second
    // without a reply between them both are set.
    if (cell->Status != 0 && cell->PreviousStatus != 0)
        return TCommunicationInterface::GetErrorText(cell->Status);
    return RegistersValueText(RowRegisters(Row), LanguageSlot());
}

void TCustomMonitorForm::SetCellText(int Column, int Row, const QString& text)
{
    QTableWidgetItem* item = CustomMonitorStringGrid->item(Row - 1, Column);
    // Items are created on first use: setRowCount adds rows without items, and item() returns null
    // for them.
    if (!item) {
        item = new QTableWidgetItem;
        CustomMonitorStringGrid->setItem(Row - 1, Column, item);
    }
    item->setText(text);
    item->setToolTip(PlainToolTip(text));
}

QString TCustomMonitorForm::CellText(int Column, int Row) const
{
    if (Row == 0)
        return Column >= 0 && Column < ColumnCount ? QString::fromLatin1(ColumnTitles[Column]) : QString();
    const QTableWidgetItem* item = CustomMonitorStringGrid->item(Row - 1, Column);
    return item ? item->text() : QString();
}

int TCustomMonitorForm::SelectedRow() const
{
    const int row = CustomMonitorStringGrid->currentRow();
    return row < 0 ? 0 : row + 1;
}

void TCustomMonitorForm::SelectRow(int Row)
{
    if (Row >= 1 && Row <= CustomMonitorStringGrid->rowCount())
        CustomMonitorStringGrid->selectRow(Row - 1);
}

// One row's four texts; the parameter's register address only as the list is
// built, not after a reply.
void TCustomMonitorForm::ShowRow(int Row, bool withAddress)
{
    const int first = FindFirstEntryOfRow(Row);
    const TDeviceType* device = first >= 0 ? ProjectDB->MonitorEntries[size_t(first)]->Device : nullptr;
    const TPARAMETER_DATA* cell = RowObject(Row);
    SetCellText(colDrive, Row,
                device ? device->Name + QStringLiteral(" (Node ") + QString::number(device->NodeAddress) + QLatin1Char(')')
                       : QString());
    // The texts must be blanked here, as the items could still show the parameter that stood in
    // this row before. The drive name stays when the entry has a device.
    if (!cell) {
        for (int c = colParameter; c <= colUnits; ++c)
            SetCellText(c, Row, QString());
        return;
    }
    const PARAMETER& parameter = *cell->Parameter;
    const QString name = LangText(parameter.Name, LanguageSlot());
    SetCellText(colParameter, Row, withAddress ? PickerParameterText(name, parameter.ModbusAddress) : name);
    SetCellText(colValue, Row, RowValueText(Row));
    SetCellText(colUnits, Row, LangText(parameter.Units, LanguageSlot()));
}

void TCustomMonitorForm::RebuildGrid()
{
    const int rows = ProjectDB ? ProjectDB->MonitorParameterCount : 0;
    // Read before the row count changes, since shrinking the table can move or drop Qt's current
    // row. Removing the selected last row of five leaves selected = 5 and rows = 4, so row 4 is
    // selected; with an empty list SelectRow(0) does nothing.
    const int selected = SelectedRow();
    CustomMonitorStringGrid->setRowCount(rows);
    for (int r = 1; r <= rows; ++r)
        ShowRow(r, true);
    if (selected > rows)
        SelectRow(rows);
    CustomMonitorStringGrid->viewport()->update();
}

// --- Start and Stop ---------------------------------------------------------------

// Puts the registers of a drive's entries (null: of all) on the polling list.
void TCustomMonitorForm::Poll(const TDeviceType* device)
{
    if (!ProjectDB || !CommunicationInterface)
        return;
    for (const auto& entry : ProjectDB->MonitorEntries) {
        if (!entry->Device || !entry->Data || !entry->Data->Parameter || (device && entry->Device != device))
            continue;
        const TPolledEntry polled{entry->Device, entry->Device->NodeAddress,
                                  qint16(entry->Data->Parameter->ModbusAddress)};
        // An entry is recorded when AddScanItem reports success, so that StopPollingOf takes back
        // what was added here and nothing else.
        if (CommunicationInterface->AddScanItem(polled.Node, polled.Address, 1000, ridCustomMonitor))
            Polled.push_back(polled);
    }
}

// Null means all drives. The device pointer is merely compared, never followed, and the node and
// address are the copies taken by Poll, so removal still finds the registered item after a drive
// has changed its node.
void TCustomMonitorForm::StopPollingOf(const TDeviceType* device)
{
    for (auto it = Polled.begin(); it != Polled.end();) {
        if (device && it->Device != device) {
            ++it;
            continue;
        }
        if (CommunicationInterface)
            CommunicationInterface->RemoveScanItem(it->Node, it->Address, ridCustomMonitor);
        it = Polled.erase(it);
    }
}

void TCustomMonitorForm::RemoveFromScanList()
{
    StopPollingOf(nullptr);
}

void TCustomMonitorForm::CustomMonitorUpdateClick()
{
    // Empties Polled first, so that a repeated start does not record the same registers twice.
    RemoveFromScanList();
    Poll(nullptr);
    IsUpdating = true;
    SetButtons(bsUpdating);
}

void TCustomMonitorForm::CustomMonitorStopUpdateClick()
{
    // Whatever the program's mode did meanwhile: what Start added goes.
    RemoveFromScanList();
    IsUpdating = false;
    SetButtonsForList();
}

// The list changed under the window: a drive closed, replaced its buffer or
// changed its node, or another workspace came.
void TCustomMonitorForm::MonitorEntriesChanged(const TQuillonDeviceForm* form, TProjectDatabase::TMonitorChange change)
{
    using TChange = TProjectDatabase::TMonitorChange;
    // Raised before the editor is closed, so EditRow, on returning from ShowModal, finds its
    // generation outdated and discards the edit.
    ++ListGeneration;
    // The editor must not keep a cell of a buffer that goes.
    TParameterModificationDialog* editor = ParameterModificationDialog;
    if (EditingDrive && (!form || form == EditingDrive) && editor && editor->isVisible()) {
        editor->EditedData = nullptr;
        editor->done(platform::mrCancel);
    }
    const TDeviceType* device = form ? form->Device.get() : nullptr;
    if (change == TChange::DriveLetGo) {
        // The check matters: StopPollingOf(nullptr) would stop every drive. IsUpdating stays set,
        // so a later DriveReady resumes polling for this drive.
        if (device)
            StopPollingOf(device);
    } else if (change == TChange::DriveReady) {
        if (IsUpdating && device) {
            // Drops the items registered under the old node before Poll adds them under the
            // present one. For a drive moved from node 3 to node 5, the entries for 3 go and those
            // for 5 come; other drives keep polling.
            StopPollingOf(device);
            Poll(device);
        }
    } else {
        RemoveFromScanList();
        IsUpdating = false;
    }
    if (isVisible()) {
        RebuildGrid();
        SetButtonsForList();
    }
}

// --- Add, Remove, Move --------------------------------------------------------------

void TCustomMonitorForm::CustomMonitorAddClick()
{
    TNetworkParameterSelectionDialog* picker = NetworkParameterSelectionDialog;
    if (!picker || !ProjectDB)
        return;
    const int result = picker->ShowModal();
    if (result == TNetworkParameterSelectionDialog::mrNotFound) {
        ShowErrorBox(ParameterNotFound);
        return;
    }
    if (result != platform::mrOk)
        return;
    TQuillonDeviceForm* form = picker->SelectedDeviceForm;
    // The drive window may have gone while the picker was open.
    if (!form || form->Device.get() != picker->Selection->Device
        || !ProjectDB->AddMonitorParameter(form, picker->Selection->ParameterNumber)) {
        ShowErrorBox(ParameterNotFound);
        return;
    }
    RebuildGrid();
    SetButtonsForList();
}

void TCustomMonitorForm::CustomMonitorRemoveClick()
{
    const int row = SelectedRow();
    if (!IsValidRow(row)) {
        ShowErrorBox(SelectParameterToRemove);
        return;
    }
    if (FindFirstEntryOfRow(row) < 0) {
        ShowErrorBox(ParameterNotInList);
        return;
    }
    ProjectDB->RemoveMonitorRow(row);
    // The selection keeps its row number, so the parameter that moves up into the gap becomes the
    // selected one.
    RebuildGrid();
    SetButtonsForList();
}

void TCustomMonitorForm::CustomMonitorMoveUpClick()
{
    const int row = SelectedRow();
    if (!IsValidRow(row)) {
        ShowErrorBox(SelectParameter);
        return;
    }
    if (row == 1)
        return;
    // The argument is the upper row of the pair. Moving row 3 up swaps at 2 and selects 2; moving
    // it down swaps at 3 and selects 4, so the selection follows the parameter.
    ProjectDB->SwapMonitorRows(row - 1);
    RebuildGrid();
    SelectRow(row - 1);
}

void TCustomMonitorForm::CustomMonitorMoveDownClick()
{
    const int row = SelectedRow();
    if (!IsValidRow(row)) {
        ShowErrorBox(SelectParameter);
        return;
    }
    if (row >= ProjectDB->MonitorParameterCount)
        return;
    ProjectDB->SwapMonitorRows(row);
    RebuildGrid();
    SelectRow(row + 1);
}

// --- Results ------------------------------------------------------------------------

void TCustomMonitorForm::OnReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values)
{
    if (!Active || !ProjectDB)
        return;
    for (const auto& entry : ProjectDB->MonitorEntries) {
        if (!entry->Device || !entry->Data || !entry->Data->Parameter || quint16(entry->Device->NodeAddress) != Node)
            continue;
        // The reply covers Count registers from Address. With Address 100 and Count 3, register
        // 102 gives k = 2 and is taken, while 99 gives -1 and 103 gives 3, both skipped.
        const int k = int(entry->Data->Parameter->ModbusAddress) - int(Address);
        if (k < 0 || k >= Count)
            continue;
        // The cast keeps the 16 bits as they came: a reply of -1 is handed on as 65535.
        entry->Data->Value = quint16(Values[k]);
        entry->Data->Status = 0;
        entry->Data->PreviousStatus = 0;
    }
    // Rows are refreshed as a whole because one value text may combine several registers. The
    // grid's own row count limits the loop too, in case it has not been rebuilt for the present
    // list.
    for (int r = 1; r <= ProjectDB->MonitorParameterCount && r <= CustomMonitorStringGrid->rowCount(); ++r)
        ShowRow(r, false);
    CustomMonitorStringGrid->viewport()->update();
}

void TCustomMonitorForm::OnError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString&)
{
    if (!Active || !ProjectDB)
        return;
    // A register monitored in two rows fails once, not twice.
    std::set<TPARAMETER_DATA*> failed;
    std::map<int, const TPARAMETER_DATA*> rows;   // row -> its first failing cell
    for (const auto& entry : ProjectDB->MonitorEntries) {
        TPARAMETER_DATA* cell = entry->Data;
        if (!entry->Device || !cell || !cell->Parameter || quint16(entry->Device->NodeAddress) != Node)
            continue;
        const int k = int(cell->Parameter->ModbusAddress) - int(Address);
        if (k < 0 || k >= Count)
            continue;
        // Counting a shared cell twice would copy the new code into PreviousStatus at once and
        // make a first failure look like a second.
        if (failed.insert(cell).second) {
            cell->PreviousStatus = cell->Status;
            cell->Status = ErrorCode;
        }
        rows.emplace(entry->Row, cell);
    }
    // The error text shows at the first failure; the row turns red at the second.
    for (const auto& [r, cell] : rows) {
        if (r > CustomMonitorStringGrid->rowCount())
            continue;
        ShowRow(r, false);
        // Overrides the value ShowRow has just written, as RowValueText waits for two failures.
        // The text lasts until the row is next shown.
        SetCellText(colValue, r, TCommunicationInterface::GetErrorText(cell->Status));
    }
    // Setting an unchanged text causes no repaint, but the colours depend on the status, so the
    // repaint is requested explicitly.
    CustomMonitorStringGrid->viewport()->update();
}

void TCustomMonitorForm::OnWriteReply(const TRequestIdentity& Request)
{
    Writer->OnWriteReply(Request);
}

// --- Editing and help ----------------------------------------------------------------

bool TCustomMonitorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == CustomMonitorStringGrid->viewport())
        FitColumns();
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if ((press || doubleClick) && watched == CustomMonitorStringGrid->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = CustomMonitorStringGrid->rowAt(mouse->position().toPoint().y());
        CustomMonitorStringGridMouseDown(mouse->button(), doubleClick, row < 0 ? 0 : row + 1);
        // A single left press is passed on, so the grid can select the row. Right clicks and
        // double clicks are consumed, as they have been handled here.
        if (doubleClick || mouse->button() == Qt::RightButton)
            return true;
    } else if (event->type() == QEvent::KeyPress && watched == CustomMonitorStringGrid) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F1 || key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            CustomMonitorStringGridKeyDown(key);
            return true;
        }
    }
    return platform::TModalForm::eventFilter(watched, event);
}

void TCustomMonitorForm::CustomMonitorStringGridMouseDown(Qt::MouseButton Button, bool DoubleClick, int Row)
{
    if (Button == Qt::RightButton) {
        if (RowObject(Row))
            ShowHelpOfRow(Row);
    } else if (Button == Qt::LeftButton && DoubleClick) {
        EditRow(Row);
    }
}

void TCustomMonitorForm::CustomMonitorStringGridKeyDown(int Key)
{
    const int row = SelectedRow();
    if (Key == Qt::Key_F1) {
        if (!RowObject(row)) {
            ShowErrorBox(SelectParameter);
            return;
        }
        ShowHelpOfRow(row);
    } else if (Key == Qt::Key_F2 || Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        EditRow(row);
    }
}

void TCustomMonitorForm::ShowHelpOfRow(int Row)
{
    if (const TPARAMETER_DATA* cell = RowObject(Row))
        ShowDPFHelp(cell->Parameter->HelpFile, cell->Parameter->HelpContext, true);
}

void TCustomMonitorForm::EditRow(int Row)
{
    TPARAMETER_DATA* cell = RowObject(Row);
    if (!IsUpdating || !cell)
        return;
    const PARAMETER& parameter = *cell->Parameter;
    if (parameter.Access == paReadOnly) {
        platform::MessageBox(QStringLiteral("The parameter ") + LangText(parameter.Name, LanguageSlot())
                                 + QStringLiteral(" is a Read-Only parameter."),
                             txt::Information, platform::TMsgIcon::Information, platform::mbOK);
        return;
    }
    const QPointer<TQuillonDeviceForm> drive =
        FormOf(ProjectDB->MonitorEntries[size_t(FindFirstEntryOfRow(Row))]->Device);
    if (!drive)
        return;
    // Results, a closing drive window or a replaced buffer may come in while
    // a box or the editor is open: the row must still carry the same cell.
    const quint64 generation = ListGeneration;
    // The pointers are compared, and the cell is not followed until all tests pass, because its
    // buffer may be gone. QPointer makes drive null once the window is destroyed, and Stop ends
    // the edit as well.
    auto stillThere = [&] { return drive && generation == ListGeneration && RowObject(Row) == cell && IsUpdating; };
    if (parameter.Access == paDanger
        && (platform::MessageBox(txt::MonitorDanger, txt::Danger, platform::TMsgIcon::Warning, platform::mbYesNo)
                != platform::mrYes
            || !stillThere()))
        return;

    TParameterModificationDialog* editor = ParameterModificationDialog;
    if (!editor)
        return;
    const TParameterRegisters registers = RowRegisters(Row);
    editor->EditedData = cell;
    editor->CurrentText = CellText(colValue, Row);
    editor->EditAsOneRegister = registers.Count > 1 && !registers.Joined();
    // Lets MonitorEntriesChanged close the editor when this drive changes. It must be reset as
    // soon as ShowModal returns, before any early return.
    EditingDrive = drive;
    const int result = editor->ShowModal();
    EditingDrive = nullptr;
    if (result != platform::mrOk || !stillThere())
        return;

    const TParameterRegisters now = RowRegisters(Row);
    const int count = now.WrittenCount();
    if (IsOnline()) {
        const auto values = editor->WrittenValues(count);
        // The new value shows at once; the acknowledgement stores a
        // one-register value, polling brings the others.
        SetCellText(colValue, Row, count > 1 ? editor->NewText : parameter.FormatValue(editor->Value, LanguageSlot()));
        // A single register passes its cell along for the acknowledgement; for several, null is
        // passed and the cells keep their old values until polled.
        Writer->Write(drive, parameter.ModbusAddress, count, values.data(), now.Count == 1 ? cell : nullptr);
        return;
    }
    if (count > 1) {
        // Offline there is no reply to wait for, so the edited values go straight into the row's
        // cells, one per written register.
        for (int k = 0; k < count; ++k)
            now.Cells[size_t(k)]->Value = editor->Values[size_t(k)];
        SetCellText(colValue, Row, editor->NewText);
        return;
    }
    cell->Value = editor->Value;
    SetCellText(colValue, Row, RowValueText(Row));
}
