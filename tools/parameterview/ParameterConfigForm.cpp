// The parameter view's construction and layout, its opening and closing, the
// group tree and the grid a group is loaded into, the mouse on both, and the
// online button. Polling and the replies: ParameterConfigFormPolling.cpp;
// editing a value: ParameterConfigFormEditing.cpp.
#include "ParameterConfigForm.h"

#include "CellColours.h"
#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "DPFHelp.h"
#include "DeviceType.h"
#include "Dialogs.h"
#include "GridAccess.h"
#include "Hint.h"
#include "ParameterData.h"
#include "Paths.h"
#include "ParameterWriter.h"
#include "QuillonDeviceForm.h"
#include "TextConstants.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

// Shows one drive at a time as a tree of parameter groups beside a grid with one row per parameter
// of the selected group. Selecting a node runs LoadGroupIntoGrid, which looks up each member's
// register cells in the drive window's buffer, writes the texts and, when online, asks the
// communication interface to scan those registers. DisplayedData, RowSlots and RowObjects hold
// plain pointers and indexes into that buffer, and painting, mouse handling and row lookups all
// read them. Polling therefore has to stop and the slots have to be emptied before DeviceForm
// moves to another drive or to none.
TParameterConfigForm* ParameterConfigForm = nullptr;

namespace {

const QString CaptionPrefix = QStringLiteral("Parameter View/Edit - ");
// Each hint names the state a click leads to, not the present one: OnlineHint is shown while
// online and offers to go offline, and OfflineHint the reverse.
const QString OnlineHint = QStringLiteral("Offline(Disconnect)|Click to Allow programming to a Local Buffer.");
const QString OfflineHint = QStringLiteral("Online(Connect)|Click to Allow direct programming to drive parameters.");
// The order must follow the column constants such as colNumber and colName, because the grid
// headings and CellText both index this array by column.
const char* const ColumnTitles[TParameterConfigForm::ColumnCount] = {"Number",  "Parameter Name", "Current Value",
                                                                      "Units",   "Minimum",        "Maximum"};

// Tree nodes hold their group or parameter.
constexpr int GroupRole = Qt::UserRole;
// A group node fills only GroupRole and a member node only ParameterRole. Reading the role a node
// lacks gives 0, hence a null pointer, and that is how the two kinds are told apart.
constexpr int ParameterRole = Qt::UserRole + 1;

// Draws the grid's cells in the colours of the cells they carry, text on one
// line 2 pixels from the left edge.
class TGridDelegate : public QStyledItemDelegate {
public:
    // The form is also the QObject parent, so it deletes the delegate; setItemDelegate does not
    // take ownership.
    explicit TGridDelegate(TParameterConfigForm* form) : QStyledItemDelegate(form), Form(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Model rows count from 0 and RowObject from 1. Once the slots are freed RowObject returns
        // null for each row, so CellColours has to accept null while old rows are still on screen.
        const auto colours = CellColours(Form->RowObject(index.row() + 1));
        painter->save();
        painter->fillRect(option.rect, colours.Brush);
        painter->setPen(colours.Text);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        // Drawn last, after the painter is restored, because the fill above would otherwise cover
        // it. The standard item painting is not called, so its selection highlight does not
        // appear.
        platform::TGridAccess::PaintCurrent(painter, option, index);
    }

private:
    TParameterConfigForm* Form;
};

} // namespace

TParameterConfigForm::TParameterConfigForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("ParameterConfigForm"));
    EscapeCloses = false;
    resize(800, 500);

    ParamConfigToolBar = new QToolBar(this);
    ParamConfigToolBar->setObjectName(QStringLiteral("ParamConfigToolBar"));
    ParamConfigToolBar->setIconSize(QSize(38, 34));
    ParamOnline_OfflineToolButton = new QToolButton(ParamConfigToolBar);
    ParamOnline_OfflineToolButton->setObjectName(QStringLiteral("ParamOnline_OfflineToolButton"));
    ParamOnline_OfflineToolButton->setFixedSize(45, 40);
    ParamConfigToolBar->addWidget(ParamOnline_OfflineToolButton);

    ParameterConfigTreeView = new QTreeWidget(this);
    ParameterConfigTreeView->setObjectName(QStringLiteral("ParameterConfigTreeView"));
    ParameterConfigTreeView->setHeaderHidden(true);
    ParameterConfigTreeView->setIndentation(19);
    ParameterConfigTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Item views receive their mouse events on the viewport, so the filter must sit there and
    // eventFilter must compare against the viewport, not the widget.
    ParameterConfigTreeView->viewport()->installEventFilter(this);
    ParameterConfigTreeView->setAccessibleName(QStringLiteral("Parameter Groups"));

    ParameterConfigStringGrid = new QTableWidget(this);
    ParameterConfigStringGrid->setObjectName(QStringLiteral("ParameterConfigStringGrid"));
    ParameterConfigStringGrid->setColumnCount(ColumnCount);
    QStringList titles;
    for (const char* title : ColumnTitles)
        titles << QString::fromLatin1(title);
    ParameterConfigStringGrid->setHorizontalHeaderLabels(titles);
    ParameterConfigStringGrid->verticalHeader()->hide();
    ParameterConfigStringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ParameterConfigStringGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Nothing is typed into the cells directly; a double click, Enter or F2 goes through EditRow
    // instead.
    ParameterConfigStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ParameterConfigStringGrid->setWordWrap(false);
    ParameterConfigStringGrid->setItemDelegate(new TGridDelegate(this));
    ParameterConfigStringGrid->viewport()->installEventFilter(this);
    ParameterConfigStringGrid->setAccessibleName(QStringLiteral("Parameters"));
    GridAccess = new platform::TGridAccess(ParameterConfigStringGrid);
    // Enter or F2 on a row edits it as a double click does.
    GridAccess->Activate = [this](int row) { EditRow(row + 1); };

    ParameterConfigDataUpdateTimer = new QTimer(this);
    ParameterConfigDataUpdateTimer->setObjectName(QStringLiteral("ParameterConfigDataUpdateTimer"));
    ParameterConfigDataUpdateTimer->setInterval(RepaintIntervalMs);

    connect(ParamOnline_OfflineToolButton, &QToolButton::clicked, this,
            &TParameterConfigForm::ParamOnline_OfflineToolButtonClick);
    // Connected to the change of current item rather than to a click, so the arrow keys and the
    // setCurrentItem call of a right press load the group too.
    connect(ParameterConfigTreeView, &QTreeWidget::currentItemChanged, this,
            &TParameterConfigForm::ParameterConfigTreeViewClick);
    connect(ParameterConfigDataUpdateTimer, &QTimer::timeout, this,
            &TParameterConfigForm::ParameterConfigDataUpdateTimerTimer);

    Writer = new TParameterWriter(ridParameterConfig, this);
    // The default way to save. It is a replaceable function object, and without a host it falls
    // back on the drive window's own menu item.
    SaveOfflineData = [this](TQuillonDeviceForm* form) {
        if (Host)
            Host->SaveParameterSet(form);
        else
            form->StoreRecallPopupItemEvent(form->SaveParameterSetPopupItem);
    };
    RegisterRequester();
}

TParameterConfigForm::~TParameterConfigForm()
{
    // Polling ends while this requester is still registered. The interface may be null by then, so
    // it is tested before the requester is withdrawn.
    StopPolling();
    if (CommunicationInterface)
        CommunicationInterface->UnregisterRequester(ridParameterConfig);
}

int TParameterConfigForm::LanguageSlot() const
{
    return Host ? Host->LanguageIndex() : 0;
}

bool TParameterConfigForm::IsOnline() const
{
    // Without a host the view counts as offline, so nothing is polled and closing asks about
    // saving.
    return Host && Host->IsOnline();
}

int TParameterConfigForm::PendingWriteCount() const
{
    return Writer->PendingCount();
}

qint16 TParameterConfigForm::NodeAddress() const
{
    // 0 stands for no drive or no device; LoadGroupIntoGrid adds no scan items for it.
    return DeviceForm && DeviceForm->Device ? DeviceForm->Device->NodeAddress : qint16(0);
}

TPARAMETER_DATA* TParameterConfigForm::CellOfNumber(int number) const
{
    // Takes the parameter's number, not its index: the drive window turns one into the other. The
    // result is null when no drive is attached.
    return DeviceForm ? DeviceForm->Cell(DeviceForm->FindParameterByNumber(number)) : nullptr;
}

// --- Opening and closing ---------------------------------------------------------

void TParameterConfigForm::AttachDrive(TQuillonDeviceForm* form)
{
    // The writer and DeviceForm change over together, so that waiting writes and the shown drive
    // never refer to different windows. A null form detaches both.
    Writer->KeepCellsOnlyOf(form);
    DeviceForm.Watch(form);
}

// A hidden view is filled by FormShow through showEvent. A visible one gets no new show event, so
// FormShow is called directly, and only when the drive differs; for the same drive the group and
// its polling stay as they are.
void TParameterConfigForm::ShowFor(TQuillonDeviceForm* form, bool modal)
{
    if (!form)
        return;
    if (isVisible()) {
        // Shown already: move to the new drive window at once.
        if (form != DeviceForm) {
            // The slots still point into the old drive's cells, so they are emptied before the new
            // drive is attached.
            StopPolling();
            FreeSlots();
            AttachDrive(form);
            FormShow();
        }
        if (modal)
            ShowModal();
        else
            raise();
        return;
    }
    AttachDrive(form);
    if (modal)
        ShowModal();
    else
        show();
}

// The drive window closes or frees its buffer: nothing may keep pointing into it.
void TParameterConfigForm::DriveWindowLetGo(TQuillonDeviceForm* form)
{
    // Other drive windows may close while this one is shown; they leave the view alone.
    if (form != DeviceForm)
        return;
    StopPolling();
    FreeSlots();
    ClearGrid();
    // The nodes hold raw pointers to groups and parameters of the drive's definition, so they have
    // to go along with the grid rows.
    ParameterConfigTreeView->clear();
    AttachDrive(nullptr);
    if (isVisible()) {
        // Keeps FormClose from asking to save: the drive has already been detached, so there is
        // nothing left to save from.
        ClosingQuietly = true;
        done(platform::mrCancel);
        ClosingQuietly = false;
    }
}

void TParameterConfigForm::showEvent(QShowEvent* event)
{
    platform::TModalForm::showEvent(event);
    // FormShow rebuilds the tree and goes back to the first group, so a show event that
    // ShownByProgram turns down must not run it, or the user's selection would be lost.
    if (ShownByProgram(event))
        FormShow();
}

void TParameterConfigForm::resizeEvent(QResizeEvent* event)
{
    platform::TModalForm::resizeEvent(event);
    FormResize();
}

void TParameterConfigForm::FormResize()
{
    ArrangeControls();
}

void TParameterConfigForm::FormShow()
{
    RegisterRequester();
    if (Host) {
        const TToolHost::TFrameMetrics frame = Host->FrameMetrics();
        // 90 % of the main window's width, 85 % of its height less the tool bar
        // and twice the status bar: the second status-bar height is a margin
        // that leaves the view a little shorter.
        const int width = frame.Size.width() * 90 / 100;
        // For example, a 1000 by 800 main window with a 40 pixel tool bar and a 20 pixel status
        // bar gives a width of 900 and a height of (800 - 40 - 40) * 85 / 100 = 612.
        const int height = (frame.Size.height() - frame.ToolBarHeight - 2 * frame.StatusBarHeight) * 85 / 100;
        if (width > 0 && height > 0)
            resize(width, height);
    }
    // Called directly as well, since resize sends no resize event when the size is unchanged or
    // the block above was skipped.
    ArrangeControls();
    UpdateOnlineButton();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }

    const TDPFDefinition* dpf = DeviceForm ? DeviceForm->DPFDefinition : nullptr;
    if (DeviceForm && DeviceForm->Device)
        setWindowTitle(CaptionPrefix + DeviceForm->Device->Name + QStringLiteral("(Node ")
                       + QString::number(DeviceForm->Device->NodeAddress) + u')');

    {
        // Clearing the tree and selecting its first node would each signal a change of current
        // item. With signals blocked the grid is loaded once, by the explicit call further down.
        const QSignalBlocker blocker(ParameterConfigTreeView);
        ParameterConfigTreeView->clear();
        const int slot = LanguageSlot();
        // Groups count from 1, so entry 0 is never read. Both limits are checked because
        // GroupCount may exceed the vector, and empty entries are skipped.
        for (int g = 1; dpf && g <= dpf->GroupCount && size_t(g) < dpf->Groups.size(); ++g) {
            const PARAMETER_GROUP* group = dpf->Groups[size_t(g)].get();
            if (!group)
                continue;
            auto* node = new QTreeWidgetItem(ParameterConfigTreeView, {LangText(group->Name, slot)});
            node->setData(0, GroupRole, QVariant::fromValue(quintptr(group)));
            for (const PARAMETER* member : group->Parameters) {
                auto* child = new QTreeWidgetItem(node, {LangText(member->Name, slot)});
                child->setData(0, ParameterRole, QVariant::fromValue(quintptr(member)));
            }
        }
        if (ParameterConfigTreeView->topLevelItemCount() > 0)
            ParameterConfigTreeView->setCurrentItem(ParameterConfigTreeView->topLevelItem(0));
    }

    // With w = (client width - 5) / 5: w / 2, w, w, w / 2, w, w, kept on every resize.
    GridAccess->SetColumnShares({1, 2, 2, 1, 2, 2}, 10);

    LoadGroupIntoGrid();
    ParameterConfigStringGrid->setFocus();
}

// Tree and grid take 95 % of the height below the tool bar, and the strip left above them also
// serves as the side gap. For 800 by 500 with a 40 pixel tool bar: height 437, top 51, gap 11,
// tree 191 wide from x = 11, grid 575 wide from x = 213. Integer division leaves a pixel or so
// over at the right.
void TParameterConfigForm::ArrangeControls()
{
    const int H = height();
    const int W = width();
    ParamConfigToolBar->setGeometry(0, 0, W, ParamConfigToolBar->sizeHint().height());
    const int T = ParamConfigToolBar->height();
    const int controlHeight = (H - T) * 95 / 100;
    const int top = (H + T - controlHeight) / 2;
    const int gap = top - T;
    const int gridWidth = (W - 3 * gap) * 75 / 100;
    const int treeWidth = (W - 3 * gap) * 25 / 100;
    ParameterConfigTreeView->setGeometry(gap, top, treeWidth, controlHeight);
    ParameterConfigStringGrid->setGeometry(2 * gap + treeWidth, top, gridWidth, controlHeight);
}

void TParameterConfigForm::UpdateOnlineButton()
{
    const bool online = IsOnline();
    if (Host)
        ParamOnline_OfflineToolButton->setIcon(online ? Host->OnlineImage() : Host->OfflineImage());
    platform::SetHint(ParamOnline_OfflineToolButton, online ? OnlineHint : OfflineHint);
}

void TParameterConfigForm::FormClose()
{
    StopPolling();
    FreeSlots();
    // Only an offline view asks, and only when the close was not started by DriveWindowLetGo or
    // ProgramEnding, which set ClosingQuietly.
    if (!ClosingQuietly && !IsOnline())
        AskToSaveOfflineData();
}

// Returns false only when the user cancels, which should keep the program open. A hidden view, one
// without a drive or an online one agrees without asking; Yes saves first and then agrees.
bool TParameterConfigForm::ProgramClosingQuery()
{
    if (!isVisible() || !DeviceForm || IsOnline())
        return true;
    return AskToSaveOfflineData(platform::mbYesNoCancel) != platform::mrCancel;
}

void TParameterConfigForm::ConnectionEnding()
{
    Writer->DropWaiting();
}

void TParameterConfigForm::ProgramEnding()
{
    StopPolling();
    ParameterConfigDataUpdateTimer->stop();
    // Hidden, no later close (the event loop closes the windows still shown
    // as it ends) runs the closing question.
    ClosingQuietly = true;
    hide();
}

int TParameterConfigForm::AskToSaveOfflineData(int Buttons)
{
    const int answer = platform::MessageBox(txt::SaveOfflineData, txt::Warning, platform::TMsgIcon::Question, Buttons);
    // The drive is tested after the answer has come in, and the answer is returned whether or not
    // anything was saved, so callers can act on a cancel.
    if (answer == platform::mrYes && DeviceForm && SaveOfflineData)
        SaveOfflineData(DeviceForm);
    return answer;
}

// --- The group in the grid ---------------------------------------------------------

void TParameterConfigForm::FreeSlots()
{
    // These only borrow cells that belong to the drive window, so clearing deletes no cell. They
    // are cleared together because RowSlots holds indexes into DisplayedData.
    DisplayedData.clear();
    DisplayedDataCount = 0;
    RowSlots.clear();
    RowObjects.clear();
}

void TParameterConfigForm::ClearGrid()
{
    DisplayedRowCount = 0;
    ParameterConfigStringGrid->setRowCount(0);
}

const PARAMETER_GROUP* TParameterConfigForm::SelectedGroup() const
{
    const QTreeWidgetItem* node = ParameterConfigTreeView->currentItem();
    if (!node)
        return nullptr;
    // A parameter node stands for the group above it, so selecting one loads its whole group. The
    // tree has just two levels, so one step up is enough.
    if (node->parent())
        node = node->parent();
    return reinterpret_cast<const PARAMETER_GROUP*>(node->data(0, GroupRole).value<quintptr>());
}

void TParameterConfigForm::ParameterConfigTreeViewClick()
{
    LoadGroupIntoGrid();
}

// Returns before touching anything when no group is selected or no drive is attached. Otherwise it
// drops the old group's polling and slots first, then rebuilds slots, rows and scan items in one
// pass.
void TParameterConfigForm::LoadGroupIntoGrid()
{
    const PARAMETER_GROUP* group = SelectedGroup();
    if (!group || !DeviceForm)
        return;
    StopPolling();
    FreeSlots();

    const int members = int(group->Parameters.size());
    int slotCount = 0;
    for (const PARAMETER* member : group->Parameters)
        slotCount += member->RegisterCount();
    // Each member gets as many slots as it has registers, found or not, so a missing register
    // never shifts later rows. Members with 1, 2 and 1 registers give 4 slots, and RowSlots
    // becomes 0, 1, 3.
    DisplayedData.assign(size_t(slotCount), nullptr);
    DisplayedDataCount = slotCount;
    DisplayedRowCount = members;
    // Read before the rows are removed, as that also loses the current cell. Qt gives -1 when
    // there is none, which becomes column 0.
    const int currentColumn = std::max(ParameterConfigStringGrid->currentColumn(), 0);
    // Going through 0 rows discards the old items, so no text of the previous group stays behind.
    ParameterConfigStringGrid->setRowCount(0);
    ParameterConfigStringGrid->setRowCount(members);

    const bool online = IsOnline();
    // Remembers the state this load was made in; the same reading decides on the scan items and
    // the timer below.
    LoadedOnline = online;
    const qint16 node = NodeAddress();
    const int slot = LanguageSlot();
    int next = 0;
    for (int r = 1; r <= members; ++r) {
        const PARAMETER& member = *group->Parameters[size_t(r - 1)];
        const int first = next;
        next += member.RegisterCount();
        RowSlots.push_back(first);
        TPARAMETER_DATA* cell = CellOfNumber(member.Number);
        // Pushed even when null, to keep the vectors in step with the grid rows.
        RowObjects.push_back(cell);

        // A value may span several registers, so the search is given a way to look up further
        // cells by number in this drive.
        const TParameterRegisters registers = FindParameterRegisters(
            cell, [this](int number) { return CellOfNumber(number); });
        for (int j = 0; j < registers.Found; ++j)
            DisplayedData[size_t(first + j)] = registers.Cells[size_t(j)];

        const TValueRangeTexts range = ParameterRangeTexts(member, registers, slot);

        // The address is padded with zeros to three digits, so 7 shows as 007, while 1234 stays
        // whole.
        SetCellText(colNumber, r, QStringLiteral("     ") + QStringLiteral("%1").arg(member.ModbusAddress, 3, 10, QChar(u'0')));
        SetCellText(colName, r, LangText(member.Name, slot));
        // A missing cell or one whose Status is not 0 leaves the value blank.
        SetCellText(colValue, r, cell && cell->Status == 0 ? RegistersValueText(registers, slot) : QString());
        SetCellText(colUnits, r, LangText(member.Units, slot));
        SetCellText(colMinimum, r, range.Minimum);
        SetCellText(colMaximum, r, range.Maximum);

        if (online && node != 0) {
            for (int j = 0; j < registers.Found; ++j) {
                const auto address = qint16(registers.Cells[size_t(j)]->Parameter->ModbusAddress);
                // Only entries the interface accepted are recorded, so PolledEntries lists just
                // what this view added.
                if (CommunicationInterface && CommunicationInterface->AddScanItem(node, address, 1000, ridParameterConfig))
                    PolledEntries.emplace_back(node, address);
            }
        }
    }
    if (members > 0)
        ParameterConfigStringGrid->setCurrentCell(0, currentColumn);
    if (online) {
        ParameterConfigDataUpdateTimer->setInterval(RepaintIntervalMs);
        ParameterConfigDataUpdateTimer->start();
    }
}

void TParameterConfigForm::SetCellText(int Column, int Row, const QString& text)
{
    platform::TGridAccess::SetCellText(ParameterConfigStringGrid, Row - 1, Column, text);
}

QString TParameterConfigForm::CellText(int Column, int Row) const
{
    // Row 0 is the heading line, so callers can treat it like any other row; grid rows start at 1.
    if (Row == 0)
        return Column >= 0 && Column < ColumnCount ? QString::fromLatin1(ColumnTitles[Column]) : QString();
    const QTableWidgetItem* item = ParameterConfigStringGrid->item(Row - 1, Column);
    return item ? item->text() : QString();
}

TPARAMETER_DATA* TParameterConfigForm::RowObject(int Row) const
{
    if (Row < 1 || size_t(Row) > RowObjects.size())
        return nullptr;
    return RowObjects[size_t(Row - 1)];
}

int TParameterConfigForm::RowFirstSlot(int Row) const
{
    // -1 means no such row, and RowRegisters then returns an empty result.
    return Row >= 1 && size_t(Row) <= RowSlots.size() ? RowSlots[size_t(Row - 1)] : -1;
}

// The registers of a row from its slots: joined only when every slot of the
// member is filled.
TParameterRegisters TParameterConfigForm::RowRegisters(int Row) const
{
    TParameterRegisters registers;
    TPARAMETER_DATA* cell = RowObject(Row);
    const int first = RowFirstSlot(Row);
    if (!cell || !cell->Parameter || first < 0)
        return registers;
    registers.Count = std::min(cell->Parameter->RegisterCount(), TParameterRegisters::MaxRegisters);
    // Stops at the first empty slot, so Found counts the unbroken run from the start. With two
    // registers and only the first filled, Count is 2 and Found is 1, which tells the reader the
    // value is incomplete.
    for (int j = 0; j < registers.Count && first + j < DisplayedDataCount; ++j) {
        TPARAMETER_DATA* slot = DisplayedData[size_t(first + j)];
        if (!slot)
            break;
        registers.Cells[size_t(j)] = slot;
        registers.Found = j + 1;
    }
    return registers;
}

QString TParameterConfigForm::RowValueText(int Row) const
{
    return RegistersValueText(RowRegisters(Row), LanguageSlot());
}

// --- The mouse on the grid and the tree ------------------------------------------

bool TParameterConfigForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (press || doubleClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        if (watched == ParameterConfigStringGrid->viewport()) {
            const int row = ParameterConfigStringGrid->rowAt(pos.y());
            // rowAt gives -1 below the last row. That becomes row 0, for which RowObject returns
            // null, so such a click does nothing.
            ParameterConfigStringGridMouseDown(mouse->button(), doubleClick, row < 0 ? 0 : row + 1);
            // The double click ends here, whereas a single press goes on to the table, which still
            // needs it to move the selection.
            if (doubleClick)
                return true;
        } else if (watched == ParameterConfigTreeView->viewport() && press) {
            ParameterConfigTreeViewMouseDown(mouse->button(), ParameterConfigTreeView->itemAt(pos));
            // The handler has already selected the node, so the tree does not get the right press
            // as well.
            if (mouse->button() == Qt::RightButton)
                return true;
        }
    }
    return platform::TModalForm::eventFilter(watched, event);
}

void TParameterConfigForm::ParameterConfigStringGridMouseDown(Qt::MouseButton Button, bool DoubleClick, int Row)
{
    TPARAMETER_DATA* cell = RowObject(Row);
    if (!cell || !cell->Parameter)
        return;
    if (Button == Qt::RightButton)
        ShowDPFHelp(cell->Parameter->HelpFile, cell->Parameter->HelpContext, true);
    else if (Button == Qt::LeftButton && DoubleClick)
        EditRow(Row);
}

void TParameterConfigForm::ParameterConfigTreeViewMouseDown(Qt::MouseButton Button, QTreeWidgetItem* Item)
{
    if (Button != Qt::RightButton || !Item)
        return;
    // This also loads the node's group into the grid through currentItemChanged, so the grid
    // matches the help being shown.
    ParameterConfigTreeView->setCurrentItem(Item);
    if (const auto* group = reinterpret_cast<const PARAMETER_GROUP*>(Item->data(0, GroupRole).value<quintptr>()))
        ShowDPFHelp(group->HelpFile, group->HelpContext, false);
    else if (const auto* p = reinterpret_cast<const PARAMETER*>(Item->data(0, ParameterRole).value<quintptr>()))
        ShowDPFHelp(p->HelpFile, p->HelpContext, false);
}

// --- Online button ------------------------------------------------------------------

void TParameterConfigForm::ParamOnline_OfflineToolButtonClick()
{
    // Asked before the switch, while the view is still offline. The answer is not looked at, so
    // the switch goes ahead whatever it is.
    if (!IsOnline())
        AskToSaveOfflineData();
    if (Host)
        Host->SwitchOnlineOffline(ParamOnline_OfflineToolButton);
    UpdateOnlineButton();
    // The state is read again because the host decides whether the switch took place.
    // LoadGroupIntoGrid does the same clearing, but not when it returns early for want of a group
    // or drive.
    if (!IsOnline()) {
        StopPolling();
        FreeSlots();
    }
    LoadGroupIntoGrid();
}
