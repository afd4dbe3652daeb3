/*
 * Builds and runs the child window of one drive: picture, description, DPF file name and a
 * right-click menu. Menu choices pass through small handlers, some via a dispatcher that picks a
 * mode by the sender's object name, and end in the shared Tools hooks, which open the dialogs.
 * ChangeDPF swaps the definition and rebuilds the parameter buffer, with signals around the swap
 * so that outside holders of cell pointers can let go and attach again. FormCreate must run first,
 * because the caption, label, description and DPF updates do nothing without a Device. Closing and
 * destruction both lead to FormClose, which tears down once.
 */
#include "QuillonDeviceForm.h"

#include "DPFDefinition.h"
#include "Dialogs.h"
#include "ParameterData.h"
#include "Paths.h"
#include "PictureFile.h"
#include "PlainToolTip.h"
#include "ProjectDatabase.h"
#include "TextConstants.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextEdit>

// One set of hooks serves all drive windows, so a tool learns which window it works for from the
// argument of its setup, preparation or show call.
TQuillonDeviceForm::TToolHooks TQuillonDeviceForm::Tools;

namespace {
const QString DriveIsOffline = QStringLiteral("Drive is Offline, Please Connect to Drive");

// The dispatcher's commands, each reached from a popup item and a main-window item.
enum class TCommand { None, Recall, Store, ParameterSetReport, CompareFileToDrive, CompareFileToBuffer, CompareToDefaults };

// Looks the sender's object name up in a fixed table, so renaming an action in SetUpPopupMenu
// without changing its row here makes the dispatcher ignore it. A null sender or an unlisted name
// gives None.
TCommand CommandOf(const QObject* sender)
{
    if (!sender)
        return TCommand::None;
    const QString name = sender->objectName();
    struct TRoute { const char* Popup; const char* Menu; TCommand Command; };
    // Rows with a null popup name are reached through the main-window item only; the matching
    // popup items have click handlers of their own that skip the dispatcher.
    static const TRoute routes[] = {
        {"RestoreParameterSetPopupItem", "RestoreParameterSetItem", TCommand::Recall},
        {"SaveParameterSetPopupItem", "SaveParameterSetItem", TCommand::Store},
        {"ReportParameterSetPopupItem", "ToolsReportsParameterSetItem", TCommand::ParameterSetReport},
        {"CompareSavedParameterSettoDrivePopupItem", "ToolsCompareParameterSetFiletoDriveItem",
         TCommand::CompareFileToDrive},
        {nullptr, "ToolsCompareSavedFiletoPCBufferItem", TCommand::CompareFileToBuffer},
        {nullptr, "ToolsCompareSavedParameterSettoFactoryDefaultsItem", TCommand::CompareToDefaults},
    };
    for (const TRoute& route : routes) {
        // The null test must come first: a QLatin1String made from a null pointer equals an empty
        // string, so a sender without a name would match such a row.
        if ((route.Popup && name == QLatin1String(route.Popup)) || name == QLatin1String(route.Menu))
            return route.Command;
    }
    return TCommand::None;
}
} // namespace

TQuillonDeviceForm::TQuillonDeviceForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuillonDeviceForm"));

    DeviceFormImage = new QLabel(this);
    DeviceFormImage->setObjectName(QStringLiteral("DeviceFormImage"));
    DeviceFormImage->setScaledContents(true);
    // A plain QLabel has no click signal, so its mouse presses are caught in eventFilter, which
    // opens the popup menu.
    DeviceFormImage->installEventFilter(this);

    DeviceFormPanel = new QFrame(this);
    DeviceFormPanel->setObjectName(QStringLiteral("DeviceFormPanel"));
    DeviceFormPanel->setFrameShape(QFrame::Panel);
    DeviceFormPanel->setFrameShadow(QFrame::Raised);

    lblDeviceFormDPFFileName = new QLabel(DeviceFormPanel);
    lblDeviceFormDPFFileName->setObjectName(QStringLiteral("lblDeviceFormDPFFileName"));
    // Plain text keeps a file name that happens to contain markup from being rendered as rich
    // text.
    lblDeviceFormDPFFileName->setTextFormat(Qt::PlainText);

    DeviceFormMemo = new QTextEdit(DeviceFormPanel);
    DeviceFormMemo->setObjectName(QStringLiteral("DeviceFormMemo"));
    DeviceFormMemo->setReadOnly(true);
    DeviceFormMemo->setAccessibleName(QStringLiteral("Drive Description"));
    DeviceFormMemo->setAcceptRichText(false);
    DeviceFormMemo->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));

    SetUpPopupMenu();
}

// Covers a window destroyed without being closed. After a normal close the Closed flag makes this
// call do nothing.
TQuillonDeviceForm::~TQuillonDeviceForm()
{
    FormClose();
}

void TQuillonDeviceForm::SetUpPopupMenu()
{
    DevicePopupMenu = new QMenu(this);
    DevicePopupMenu->setObjectName(QStringLiteral("DevicePopupMenu"));
    // Gives each action its object name together with its caption; CommandOf depends on these
    // names.
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    SaveParameterSetPopupItem = item(DevicePopupMenu, "SaveParameterSetPopupItem",
                                     QStringLiteral("&Save Parameter Set to File..."));
    SaveParameterSetPopupItem->setToolTip(QStringLiteral("Save Parameter Set (Upload)"));
    SaveParameterSetPopupItem->setStatusTip(
        QStringLiteral("Saves either the current PC buffer configuration or uploaded Parameter configuration to a file"));
    RestoreParameterSetPopupItem = item(DevicePopupMenu, "RestoreParameterSetPopupItem",
                                        QStringLiteral("&Recall Parameter Set from File..."));
    ParameterConfigurationPopupItem = item(DevicePopupMenu, "ParameterConfigurationPopupItem",
                                           QStringLiteral("&Parameter View/Edit ..."));
    ControlCenterPopupItem = item(DevicePopupMenu, "ControlCenterPopupItem", QStringLiteral("&Control Center..."));
    GenerateReportPopupItem = DevicePopupMenu->addMenu(QStringLiteral("&Generate Report"));
    GenerateReportPopupItem->setObjectName(QStringLiteral("GenerateReportPopupItem"));
    ReportParameterSetPopupItem = item(GenerateReportPopupItem, "ReportParameterSetPopupItem",
                                       QStringLiteral("&Saved Parameter Set..."));
    CompareSavedParameterSettoDrivePopupItem = item(GenerateReportPopupItem, "CompareSavedParameterSettoDrivePopupItem",
                                                    QStringLiteral("Compare Saved Parameter Set to &Drive..."));
    CompareSavedParameterSettoPCBufferPopupItem =
        item(GenerateReportPopupItem, "CompareSavedParameterSettoPCBufferPopupItem",
             QStringLiteral("Compare Saved Parameter Set to &PC Buffer..."));
    CompareSavedParameterSettoFactoryDefaultsPopupItem =
        item(GenerateReportPopupItem, "CompareSavedParameterSettoFactoryDefaultsPopupItem",
             QStringLiteral("Compare Drive to &Factory Defaults ..."));
    DriveFaultLogPopupItem = item(GenerateReportPopupItem, "DriveFaultLogPopupItem",
                                  QStringLiteral("Drive Fault &Log ..."));
    DrivePropertiesPopupItem = item(DevicePopupMenu, "DrivePropertiesPopupItem",
                                    QStringLiteral("&Drive Properties ..."));

    // The triggered signal carries no sender argument, so the lambda hands over the action itself
    // for CommandOf to identify.
    connect(SaveParameterSetPopupItem, &QAction::triggered, this,
            [this] { StoreRecallPopupItemEvent(SaveParameterSetPopupItem); });
    connect(RestoreParameterSetPopupItem, &QAction::triggered, this,
            [this] { StoreRecallPopupItemEvent(RestoreParameterSetPopupItem); });
    connect(ParameterConfigurationPopupItem, &QAction::triggered, this,
            &TQuillonDeviceForm::ParameterConfigurationPopupItemClick);
    connect(ControlCenterPopupItem, &QAction::triggered, this, &TQuillonDeviceForm::ControlCenterPopupItemClick);
    connect(ReportParameterSetPopupItem, &QAction::triggered, this,
            &TQuillonDeviceForm::ReportParameterSetPopupItemClick);
    connect(CompareSavedParameterSettoDrivePopupItem, &QAction::triggered, this,
            &TQuillonDeviceForm::ToolsCompareParameterSetFiletoDriveItemClick);
    connect(CompareSavedParameterSettoPCBufferPopupItem, &QAction::triggered, this,
            &TQuillonDeviceForm::CompareSavedParameterSettoPCBufferPopupItemClick);
    connect(CompareSavedParameterSettoFactoryDefaultsPopupItem, &QAction::triggered, this,
            &TQuillonDeviceForm::CompareSavedParameterSettoFactoryDefaultsPopupItemClick);
    connect(DriveFaultLogPopupItem, &QAction::triggered, this, &TQuillonDeviceForm::DriveFaultLogPopupItemClick);
    connect(DrivePropertiesPopupItem, &QAction::triggered, this, &TQuillonDeviceForm::DrivePropertiesPopupItemClick);
}

// Creates the Device before anything else, then fixes the size: that of the MDI frame, borders
// included, when there is one, otherwise that of the window itself.
void TQuillonDeviceForm::FormCreate(const QSize& cellSize)
{
    Device = std::make_unique<TDeviceType>();
    if (QMdiSubWindow* frame = SubWindow()) {
        // The frame is shown first so that sizing it lays the client out at once.
        frame->show();
        frame->setFixedSize(cellSize);
    } else {
        setFixedSize(cellSize);
        show();
    }
    // Laid out explicitly as well, so the result does not depend on a resize event having arrived.
    LayoutComponents();
}

void TQuillonDeviceForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutComponents();
}

// Works in whole pixels from the current client size. For 400 x 300 the panel is 75 high at y 225
// and the picture fills the 225 above it. The memo is 388 wide and 45 high at offset 6, and a
// label 15 high lands at y 45 + (75 - 45 - 15) / 2 = 52. Rounding down never lets the picture
// overlap the panel.
void TQuillonDeviceForm::LayoutComponents()
{
    // The picture takes the upper three quarters, the panel with the
    // description and the DPF file name the rest.
    const int clientWidth = width();
    const int clientHeight = height();
    const int panelHeight = clientHeight / 4;
    DeviceFormPanel->setGeometry(0, clientHeight - panelHeight, clientWidth, panelHeight);
    DeviceFormImage->setGeometry(0, 0, clientWidth, clientHeight * 3 / 4);

    const int memoWidth = clientWidth * 97 / 100;
    const int memoHeight = panelHeight * 6 / 10;
    const int memoLeft = (clientWidth - memoWidth) / 2;
    // The side margin also serves as the top margin within the panel.
    DeviceFormMemo->setGeometry(memoLeft, memoLeft, memoWidth, memoHeight);

    // The label has to take its text's size before its width and height are used for centring.
    lblDeviceFormDPFFileName->adjustSize();
    const int labelHeight = lblDeviceFormDPFFileName->height();
    lblDeviceFormDPFFileName->move((clientWidth - lblDeviceFormDPFFileName->width()) / 2,
                                   memoHeight + (panelHeight - memoHeight - labelHeight) / 2);
}

// A drive named Pump at node address 3 gives "Pump (NODE 3)". Call it again after changing either
// value, since nothing here watches them.
void TQuillonDeviceForm::UpdateCaption()
{
    if (Device)
        setWindowTitle(Device->Name + QStringLiteral(" (NODE ") + QString::number(Device->NodeAddress)
                       + QLatin1Char(')'));
}

// A new name changes the label's width, so only the horizontal position is worked out again; the
// vertical one stays as LayoutComponents left it.
void TQuillonDeviceForm::UpdateDPFLabel()
{
    if (!Device)
        return;
    lblDeviceFormDPFFileName->setText(platform::BareFileName(Device->DPFFileName));
    lblDeviceFormDPFFileName->adjustSize();
    lblDeviceFormDPFFileName->move((DeviceFormPanel->width() - lblDeviceFormDPFFileName->width()) / 2,
                                   lblDeviceFormDPFFileName->y());
}

void TQuillonDeviceForm::UpdateDescription()
{
    if (!Device)
        return;
    const QString text = Device->Description.join(QLatin1Char('\n'));
    DeviceFormMemo->setPlainText(text);
    DeviceFormMemo->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // The tooltip repeats the full text, which may be longer than the small memo can show at once.
    DeviceFormMemo->setToolTip(PlainToolTip(text));
}

// A picture that fails to load clears the label, so the image of a previous definition does not
// stay on screen.
void TQuillonDeviceForm::LoadPicture(const QString& path)
{
    const QPixmap picture = LoadPictureOrReport(path);
    if (picture.isNull())
        DeviceFormImage->clear();
    else
        DeviceFormImage->setPixmap(picture);
}

// Announces the loss before the cells are destroyed, so listeners can still follow their pointers
// while letting go. During closing the signal is left out, because AboutToClose has already told
// them. With no buffer there is nothing to announce.
void TQuillonDeviceForm::FreeParameterData()
{
    if (ParameterData.empty())
        return;
    if (!Closed)
        Q_EMIT BufferAboutToBeReplaced(this);
    ParameterData.clear();
    // No count without cells: a loop over 1..ParameterCount never reaches freed cells.
    ParameterCount = 0;
}

// Builds one cell per parameter, preset to its default. It clears existing cells without a signal,
// so FreeParameterData must run first when a buffer is in place. Without a definition the vector
// holds just the empty slot 0 and ParameterCount is 0.
void TQuillonDeviceForm::AllocateParameterData()
{
    const int count = DPFDefinition ? DPFDefinition->ParameterCount : 0;
    ParameterData.clear();
    // One extra slot keeps the indexes 1-based: 3 parameters need 4 slots, with cells in 1 to 3.
    ParameterData.resize(size_t(count) + 1);
    for (int i = 1; i <= count; ++i) {
        auto cell = std::make_unique<TPARAMETER_DATA>();
        // The cell only borrows the PARAMETER from the definition, so the definition must outlive
        // the buffer. A missing entry still gets a cell, with a null Parameter and value 0.
        cell->Parameter = DPFDefinition->Parameters[size_t(i)].get();
        cell->Value = cell->Parameter ? cell->Parameter->Default : 0;
        ParameterData[size_t(i)] = std::move(cell);
    }
    // Must be set before the group loop, because Cell and FindParameterByNumber search no further
    // than ParameterCount.
    ParameterCount = count;
    if (DPFDefinition) {
        for (const auto& group : DPFDefinition->Groups) {
            if (!group)
                continue;
            // Members are matched to cells by parameter number, not by position in the group.
            for (const PARAMETER* member : group->Parameters) {
                // A member without a cell marks nothing.
                if (TPARAMETER_DATA* cell = member ? Cell(FindParameterByNumber(member->Number)) : nullptr)
                    cell->InGroup = true;
            }
        }
    }
    // Sent last, so listeners find the values, the count and the group marks complete.
    if (!Closed)
        Q_EMIT BufferReady(this);
}

// Falls back to the logo when there is no definition or when the resulting path is not an existing
// file; a path that names a folder also counts as missing.
QString TQuillonDeviceForm::DevicePicturePath(const TDPFDefinition* Definition)
{
    // The picture named by the DPF file is looked for in the graphics folder only.
    QString picture;
    if (Definition)
        picture = GraphicsPath + platform::BareFileName(Definition->Revision.PictureFile);
    if (!QFileInfo(picture).isFile())
        picture = GraphicsPath + txt::LogoFile;
    return picture;
}

void TQuillonDeviceForm::ChangeDPF(const QString& Path)
{
    if (!Device || !ProjectDB)
        return;
    ProjectDB->EnsureDPFLoaded(Path);
    TDeviceType& drive = *Device;
    drive.DPFFileName = Path;
    UpdateDPFLabel();
    DPFDefinition = ProjectDB->DPFDefinitionOf(Path);
    // Without a definition the drive keeps its former three codes, while the buffer is left with
    // no cells and the picture becomes the logo.
    if (DPFDefinition) {
        drive.ProductIDCode = DPFDefinition->Revision.ProductIDCode;
        drive.ApplIDCode = DPFDefinition->Revision.ApplIDCode;
        drive.RevisionCode = DPFDefinition->Revision.RevisionCode;
    }
    // When BufferAboutToBeReplaced goes out here, DPFDefinition already points to the new
    // definition, but the old cells still refer to parameters of the previous one.
    FreeParameterData();
    AllocateParameterData();
    LoadPicture(DevicePicturePath(DPFDefinition));
}

// Accepts any index, including the -1 of a failed search, so callers need only test for null. The
// buffer keeps ownership; the pointer is good until the buffer is freed.
TPARAMETER_DATA* TQuillonDeviceForm::Cell(int index) const
{
    if (index < 1 || index > ParameterCount || size_t(index) >= ParameterData.size())
        return nullptr;
    return ParameterData[size_t(index)].get();
}

// Linear search that returns the first match as a buffer index, skipping cells without a
// Parameter.
int TQuillonDeviceForm::FindParameterByModbusAddress(qint16 address) const
{
    // Compared as integers: a negative address (such as the -1 of a missing
    // address) matches no register.
    for (int i = 1; i <= ParameterCount; ++i) {
        const TPARAMETER_DATA* cell = Cell(i);
        if (cell && cell->Parameter && int(cell->Parameter->ModbusAddress) == int(address))
            return i;
    }
    return -1;
}

// A parameter's number need not equal its index: if slot 2 holds number 10, searching for 10
// returns 2. The first match wins.
int TQuillonDeviceForm::FindParameterByNumber(int number) const
{
    for (int i = 1; i <= ParameterCount; ++i) {
        const TPARAMETER_DATA* cell = Cell(i);
        if (cell && cell->Parameter && cell->Parameter->Number == number)
            return i;
    }
    return -1;
}

// Setup has to precede showing, as it tells the dialog its mode and drive. Unless both hooks are
// filled, neither is called and the result counts as cancelled, which also stops a two-step
// comparison.
bool TQuillonDeviceForm::RunStoreRecallMode(TStoreRecallMode mode)
{
    if (!Tools.SetupStoreRecall || !Tools.ShowStoreRecall)
        return true;
    Tools.SetupStoreRecall(this, mode);
    return Tools.ShowStoreRecall();
}

void TQuillonDeviceForm::RunTwoStepComparison(TStoreRecallMode first, TStoreRecallMode second)
{
    // Cancel in the first showing ends the command.
    if (!RunStoreRecallMode(first))
        RunStoreRecallMode(second);
}

// Serves popup and main-window items alike, so a condition checked here holds for both. An unknown
// sender does nothing.
void TQuillonDeviceForm::StoreRecallPopupItemEvent(QObject* Sender)
{
    switch (CommandOf(Sender)) {
    case TCommand::None: break;
    case TCommand::Recall: RunStoreRecallMode(smRecall); break;
    case TCommand::Store:
        // Without a project database the plain store mode is used.
        RunStoreRecallMode(ProjectDB && ProjectDB->AdvancedParameterStore ? smAdvancedStore : smStore);
        break;
    case TCommand::ParameterSetReport: RunStoreRecallMode(smParameterSetReport); break;
    case TCommand::CompareFileToDrive:
        // The popup item is disabled when the drive is offline as the menu opens, but the
        // main-window item arrives here too, and the state may change while the menu is open.
        if (!ProjectDB || !ProjectDB->Online) {
            platform::MessageBox(DriveIsOffline, txt::Error, platform::TMsgIcon::None, platform::mbOK);
            break;
        }
        RunTwoStepComparison(smCompareFileToDrive, smCompareFileToDriveReport);
        break;
    case TCommand::CompareFileToBuffer:
        RunTwoStepComparison(smCompareFileToBuffer, smCompareFileToBufferReport);
        break;
    case TCommand::CompareToDefaults: RunStoreRecallMode(smCompareDriveToDefaultsReport); break;
    }
}

// Preparation comes first on both paths. FaultLogReportMode is read only after that hook has
// returned, then chooses between the report dialog and the fault log window.
void TQuillonDeviceForm::FaultLogPopupItemEvent(QObject*)
{
    if (!Tools.PrepareFaultLog)
        return;
    Tools.PrepareFaultLog(this);
    if (FaultLogReportMode)
        RunStoreRecallMode(smFaultLogReport);
    else if (Tools.ShowFaultLog)
        Tools.ShowFaultLog();
}

void TQuillonDeviceForm::ParameterConfigurationPopupItemClick()
{
    if (Tools.ShowParameterConfig)
        Tools.ShowParameterConfig(this);
}

void TQuillonDeviceForm::ControlCenterPopupItemClick()
{
    if (Tools.ControlCenterCommand)
        Tools.ControlCenterCommand(ControlCenterPopupItem);
}

void TQuillonDeviceForm::ReportParameterSetPopupItemClick()
{
    StoreRecallPopupItemEvent(ReportParameterSetPopupItem);
}

// Goes through the dispatcher to get its online check before the comparison starts.
void TQuillonDeviceForm::ToolsCompareParameterSetFiletoDriveItemClick()
{
    StoreRecallPopupItemEvent(CompareSavedParameterSettoDrivePopupItem);
}

// Starts the comparison directly, since this item's name has no row in CommandOf's table and the
// dispatcher would ignore it.
void TQuillonDeviceForm::CompareSavedParameterSettoPCBufferPopupItemClick()
{
    RunTwoStepComparison(smCompareFileToBuffer, smCompareFileToBufferReport);
}

void TQuillonDeviceForm::CompareSavedParameterSettoFactoryDefaultsPopupItemClick()
{
    RunStoreRecallMode(smCompareDriveToDefaultsReport);
}

void TQuillonDeviceForm::DriveFaultLogPopupItemClick()
{
    // Must be set before the call below, which uses it to choose the report.
    FaultLogReportMode = true;
    FaultLogPopupItemEvent(DriveFaultLogPopupItem);
}

void TQuillonDeviceForm::DrivePropertiesPopupItemClick()
{
    if (Tools.EditDeviceProperties)
        Tools.EditDeviceProperties(this);
}

// Returning true consumes a press of any button on the picture, although only the right one opens
// the menu. Other events go on to the base class.
bool TQuillonDeviceForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DeviceFormImage && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        DeviceFormImageMouseDown(mouse->button(), mouse->globalPosition().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Refreshes the three items that need a connected drive each time the menu opens, since Online can
// change between openings. popup() returns at once; the chosen action runs later through its
// triggered signal.
void TQuillonDeviceForm::DeviceFormImageMouseDown(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton)
        return;
    const bool online = ProjectDB && ProjectDB->Online;
    ControlCenterPopupItem->setEnabled(online);
    CompareSavedParameterSettoDrivePopupItem->setEnabled(online);
    DriveFaultLogPopupItem->setEnabled(online);
    DevicePopupMenu->popup(globalPos);
}

// Adding a widget to an MDI area makes the frame its parent, so the cast gives null for a window
// used on its own.
QMdiSubWindow* TQuillonDeviceForm::SubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

// Inside a frame the window's own x is relative to that frame, so the frame's position is the one
// that counts. Top and MoveTo follow the same rule.
int TQuillonDeviceForm::Left() const
{
    const QMdiSubWindow* frame = SubWindow();
    return frame ? frame->x() : x();
}

int TQuillonDeviceForm::Top() const
{
    const QMdiSubWindow* frame = SubWindow();
    return frame ? frame->y() : y();
}

void TQuillonDeviceForm::MoveTo(int left, int top)
{
    if (QMdiSubWindow* frame = SubWindow())
        frame->move(left, top);
    else
        move(left, top);
}

void TQuillonDeviceForm::CloseWindow()
{
    if (QMdiSubWindow* frame = SubWindow()) {
        frame->close();   // closes this window first, then frees both
    } else {
        // With no frame to free the window, it has to delete itself on closing.
        setAttribute(Qt::WA_DeleteOnClose);
        close();
    }
}

// Tears down before accepting, and a close is never refused, so any question to the user must be
// asked before closing starts.
void TQuillonDeviceForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

// The order matters: listeners are told first, then the drive record goes, then the project slot,
// and the cells last. The definition is left alone, as it is not owned here.
void TQuillonDeviceForm::FormClose()
{
    if (Closed)
        return;
    // Set before the signal, so a listener that triggers another close returns at once, and so
    // FreeParameterData below stays silent.
    Closed = true;
    // Listeners drop their pointers while the drive and its cells still exist.
    Q_EMIT AboutToClose(this);
    Device.reset();
    // The slot is found by this window's pointer, so it has to be removed while the window still
    // exists.
    if (ProjectDB)
        ProjectDB->RemoveDeviceSlot(ProjectDB->IndexOfDeviceForm(this));
    FreeParameterData();
}
