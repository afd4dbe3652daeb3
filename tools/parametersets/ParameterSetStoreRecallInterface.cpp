/*
 * Runs the one modal dialog behind storing, recalling, comparing and reporting parameter sets.
 * Setup() must come before showing: it stores the mode, takes texts, lists and default file name
 * from a table, and may already start reading the drive. Showing the dialog then starts the
 * uploads of the store and parameter-set report modes; the other modes wait for the action button,
 * which checks the file and hands over to the mode's work. SelectedFileName carries the full path
 * between these steps, while Cancelled and WorkEndsShowing let the closing code tell a user's
 * cancel from finished work.
 */
#include "ParameterSetStoreRecallInterface.h"

#include "FaultLogInterfaceForm.h"

#include "BlockPlanning.h"
#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "DeviceType.h"
#include "Dialogs.h"
#include "ErrorBoxes.h"
#include "ItemListAccessible.h"
#include "ParameterData.h"
#include "Paths.h"
#include "PlainToolTip.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "TextConstants.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

TParameterSetStoreRecallInterface* ParameterSetStoreRecallInterface = nullptr;

namespace {

// Shown by ChooseBlockSize() when the DPF's protocol text is empty; the next message is for a text
// that does not begin with "Modbus".
const QString NoProtocol =
    QStringLiteral("No comm protocol specified,\ncannot complete data transfer!\nDPF file possibly corrupt.");
const QString UnknownProtocol =
    QStringLiteral("Unknown protocol, cannot complete data transfer!\nDPF file possibly corrupt.");
const QString ReadingDriveParameters = QStringLiteral("Reading Drive Parameters");
const QString BrowserError = QStringLiteral("Unable to open Browser.");

// Which name Setup() puts into the file box: a parameter set in ParameterSetsPath, a report in
// HTMLReportsPath with the mode's suffix, or an empty box where the user has to choose an existing
// file.
enum class TDefaultFile { ParameterSet, None, Report };
// Which of the two lists Setup() makes visible. They lie almost on the same spot, so at most one
// may show.
enum class TList { Choice, Conflicts, Neither };

// What the setup of each mode prepares.
struct TModeLayout {
    // The key LayoutOf() searches by; the place of a row in the table does not matter.
    TStoreRecallMode Mode;
    const char* Caption;
    const char* Action;
    const char* FilePrompt;
    const char* ListPrompt;
    TList List;
    // Whether the action button, Browse and the name box can be used at once. It is false for the
    // modes whose upload starts when the dialog is shown. The fault log mode does not use it,
    // since Setup() enables its controls by the state of the log's reading.
    bool FileControls;
    TDefaultFile Default;
    // Goes between drive name and extension of a default report name; it is read for
    // TDefaultFile::Report only and is empty in the other rows.
    const char* ReportSuffix;
};

// The comparisons of a saved file take two rows each: the first step chooses and reads the file,
// the second, whose mode ends in Report, writes the result. The comparison with the defaults has a
// single row, as it needs no file to read.
constexpr TModeLayout ModeLayouts[] = {
    {smAdvancedStore, "Advanced Parameter Set Store", "Save to Selected File", "Select File to Store Parameter Set:",
     "Select Parameters to Save:", TList::Choice, false, TDefaultFile::ParameterSet, ""},
    {smStore, "Parameter Set Store", "Save to Selected File", "Select File to Store Parameter Set:",
     "Drive Parameter Upload Conflicts:", TList::Conflicts, false, TDefaultFile::ParameterSet, ""},
    {smRecall, "Parameter Set Recall", "Recall Selected File", "Select Parameter Set File to Recall:",
     "Drive Parameter Download Conflicts:", TList::Conflicts, true, TDefaultFile::None, ""},
    {smParameterSetReport, "Parameter Set Report", "Save to Selected File", "Select File to Store Parameter Set Report:",
     "Drive Parameter Upload Conflicts:", TList::Conflicts, false, TDefaultFile::Report, "_Parameter_Set"},
    {smCompareFileToDrive, "Compare Parameter Set to Drive Report", "Compare File to Drive",
     "Select Parameter Set File to Recall:", "Drive Parameter Download Conflicts:", TList::Conflicts, true,
     TDefaultFile::None, ""},
    {smCompareFileToDriveReport, "Compare Parameter Set to Drive Report", "Save to Selected File",
     "Select File to Store Parameter Report:", "Drive Parameter Upload Conflicts:", TList::Conflicts, true,
     TDefaultFile::Report, "_Compare_Drive"},
    {smCompareFileToBuffer, "Compare Saved Parameter Set to PC Buffer", "Recall Selected File",
     "Select Parameter Set File to Recall:", "Drive Parameter Download Conflicts:", TList::Conflicts, true,
     TDefaultFile::None, ""},
    {smCompareFileToBufferReport, "Compare Saved Parameter Set to PC Buffer", "Save to Selected File",
     "Select File to Store Parameter Report:", "Drive Parameter Upload Conflicts:", TList::Conflicts, true,
     TDefaultFile::Report, "_Compare_Buffer"},
    {smCompareDriveToDefaultsReport, "Compare Drive to Factory Defaults Report", "Save to Selected File",
     "Select File to Store Parameter Report:", "Drive Parameter Upload Conflicts:", TList::Conflicts, true,
     TDefaultFile::Report, "_Compare_Default"},
    {smFaultLogReport, "Fault Log Report", "Save to Selected File", "Select File to Store Fault Log Report:", "",
     TList::Neither, true, TDefaultFile::Report, "_FaultLog"},
};

// Null for a mode without a row; Setup() then returns before it has changed anything.
const TModeLayout* LayoutOf(int mode)
{
    for (const TModeLayout& layout : ModeLayouts) {
        if (layout.Mode == mode)
            return &layout;
    }
    return nullptr;
}

// One part of a default file name: nothing in it may leave the folder or
// be refused by the file system.
QString FileNamePart(const QString& text)
{
    // Each refused character becomes one "_", then each pair of dots does as well: "a/b..c" turns
    // into "a_b..c" and then into "a_b_c". The caller uses this for the single parts, not for the
    // folder, whose separators must stay.
    QString part;
    for (const QChar c : text) {
        const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\<>:\"|?*").contains(c);
        part += refused ? QChar(u'_') : c;
    }
    while (part.contains(QLatin1String("..")))
        part.replace(QLatin1String(".."), QLatin1String("_"));
    return part;
}

// The folder of a path without its closing separator ("" when it has none).
QString FolderOf(const QString& path)
{
    // Both kinds of separator count and the later one wins, so "C:/sets\\a" gives "C:/sets".
    // lastIndexOf() returns -1 for a missing one, which leaves the maximum to the other.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? QString() : path.left(slash);
}

// Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press one
// of them. That is switched off here, and the constructor ties Enter in the name box to the action
// button alone.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

// Plain text format keeps Qt from reading markup into a label's text. The size is a start value;
// ArrangeControls() later fits the list's prompt to its text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QPoint& at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->move(at);
    label->resize(321, 16);
    return label;
}

} // namespace

// Controls are placed at fixed positions without a layout, as children of the dialog, which
// deletes them. Whatever depends on the mode is left to Setup().
TParameterSetStoreRecallInterface::TParameterSetStoreRecallInterface(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("ParameterSetStoreRecallInterface"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(ClientWidth, ClientWidth);

    StoreRecallFilePrompt = MakeLabel(this, "StoreRecallFilePrompt", QStringLiteral("Select File:"), {24, 8});
    StoreRecallFileNameEditBox = new QLineEdit(this);
    StoreRecallFileNameEditBox->setObjectName(QStringLiteral("StoreRecallFileNameEditBox"));
    StoreRecallFileNameEditBox->setGeometry(24, 32, 265, 21);
    StoreRecallFilePrompt->setBuddy(StoreRecallFileNameEditBox);
    StoreRecallBrowseButton = MakeButton(this, "StoreRecallBrowseButton", QStringLiteral("Browse"), {288, 32, 57, 21});
    StoreRecallActionButton =
        MakeButton(this, "StoreRecallActionButton", QStringLiteral("Store Uploaded Data"), {24, 80, 137, 33});
    StoreRecallCancel = MakeButton(this, "StoreRecallCancel", QStringLiteral("Cancel"), {208, 80, 137, 33});
    // Positioned by its lower edge, the same edge ArrangeControls() keeps when the text needs more
    // lines.
    StoreRecallListBoxPrompt =
        MakeLabel(this, "StoreRecallListBoxPrompt", QString(), {24, ListPromptBottom - PromptLineHeight});
    AdvancedStoreCheckAll = MakeButton(this, "AdvancedStoreCheckAll", QStringLiteral("Check All"), {176, 152, 75, 25});
    AdvancedStoreUncheckAll =
        MakeButton(this, "AdvancedStoreUncheckAll", QStringLiteral("Uncheck All"), {264, 152, 75, 25});
    StoreRecallCheckListBox = new QListWidget(this);
    StoreRecallCheckListBox->setObjectName(QStringLiteral("StoreRecallCheckListBox"));
    StoreRecallCheckListBox->setAccessibleName(QStringLiteral("Select Parameters to Save"));
    StoreRecallCheckListBox->setGeometry(24, 192, 321, 129);
    StoreRecallCheckListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    platform::ReportItemStates(StoreRecallCheckListBox);
    // Shares its place with the check list above; Setup() shows the one the mode needs.
    StoreRecallListBox = new QListWidget(this);
    StoreRecallListBox->setObjectName(QStringLiteral("StoreRecallListBox"));
    StoreRecallListBox->setAccessibleName(QStringLiteral("Conflicts"));
    StoreRecallListBox->setGeometry(24, 184, 321, 137);
    StoreRecallListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StoreRecallStatusBar = new QStatusBar(this);
    StoreRecallStatusBar->setObjectName(QStringLiteral("StoreRecallStatusBar"));
    StoreRecallStatusBar->setAccessibleName(QStringLiteral("Status"));
    StoreRecallStatusBar->setSizeGripEnabled(false);
    WriteFaultMsgTimer = new QTimer(this);
    WriteFaultMsgTimer->setObjectName(QStringLiteral("WriteFaultMsgTimer"));
    // Fires once for each start, so the handler runs a single time unless the timer is started
    // again.
    WriteFaultMsgTimer->setSingleShot(true);
    WriteFaultMsgTimer->setInterval(ApplicationChangePauseMs);

    connect(StoreRecallActionButton, &QPushButton::clicked, this,
            &TParameterSetStoreRecallInterface::StoreRecallActionButtonClick);
    // Enter in the file name box presses the action button, when it may be pressed.
    connect(StoreRecallFileNameEditBox, &QLineEdit::returnPressed, this, [this] {
        if (StoreRecallActionButton->isEnabled())
            StoreRecallActionButton->click();
    });
    connect(StoreRecallBrowseButton, &QPushButton::clicked, this,
            &TParameterSetStoreRecallInterface::StoreRecallBrowseButtonClick);
    connect(StoreRecallCancel, &QPushButton::clicked, this, &TParameterSetStoreRecallInterface::StoreRecallCancelClick);
    connect(AdvancedStoreCheckAll, &QPushButton::clicked, this,
            &TParameterSetStoreRecallInterface::AdvancedStoreCheckAllClick);
    connect(AdvancedStoreUncheckAll, &QPushButton::clicked, this,
            &TParameterSetStoreRecallInterface::AdvancedStoreUncheckAllClick);
    connect(WriteFaultMsgTimer, &QTimer::timeout, this, &TParameterSetStoreRecallInterface::WriteFaultMsgTimerTimer);

    RegisterRequesters();
    // Comes last because it reads the status bar, both lists and the check buttons. The resize()
    // at the top does not get here too early: Qt holds back the resize event of a hidden widget
    // until it is shown.
    ArrangeControls();
}

TParameterSetStoreRecallInterface::~TParameterSetStoreRecallInterface()
{
    // The transfer is stopped before the requesters are taken back, and the communication object
    // may already be gone when the dialog is destroyed.
    StopTransfer();
    if (CommunicationInterface) {
        for (const int id : {ridParamSetStoreUpload, ridParamSetDownload, ridParamSetReportUpload})
            CommunicationInterface->UnregisterRequester(id);
    }
}

QString TParameterSetStoreRecallInterface::DefaultFileName(const QString& Folder, const QString& WorkspaceFileName,
                                                           const QString& DriveName, const QString& Suffix,
                                                           const QString& Extension)
{
    // Workspace "Plant.abc", drive "Pump", suffix "_FaultLog" and extension "htm" give
    // "Plant_Pump_FaultLog.htm". Only the last dot counts, so "a.b.abc" keeps "a.b"; a name
    // without a dot gives an empty first part. Folder is put in front as it is and must bring its
    // own closing separator.
    const QString workspace = platform::BareFileName(WorkspaceFileName);
    const qsizetype dot = workspace.lastIndexOf(u'.');
    const QString base = dot < 0 ? QString() : workspace.left(dot);
    return Folder + FileNamePart(base) + QLatin1Char('_') + FileNamePart(DriveName) + Suffix + QLatin1Char('.')
           + Extension;
}

// Fits status bar, prompt and focus to the present height. It depends on the prompt's text and on
// which buttons are visible, so it has to run again after either changes.
void TParameterSetStoreRecallInterface::ArrangeControls()
{
    const int barHeight = StoreRecallStatusBar->sizeHint().height();
    StoreRecallStatusBar->setGeometry(0, height() - barHeight, width(), barHeight);
    // The list's prompt shows with the list: in the half-height dialog it
    // would sit half under the status bar. It is as wide as its text, up to
    // the check buttons where they show; a longer text wraps upward beside
    // them, so it always ends where one line would.
    QLabel* prompt = StoreRecallListBoxPrompt;
    prompt->setVisible(height() - barHeight >= StoreRecallListBox->y());
    // A list below the half-height dialog's edge is out of sight: Tab passes it by.
    for (QListWidget* list : {StoreRecallListBox, StoreRecallCheckListBox}) {
        // Compares the list's upper edge with the room above the status bar. A list that has just
        // gone out of sight also gives up the focus, or keys would still reach it.
        const bool inSight = height() - barHeight > list->y();
        list->setFocusPolicy(inSight ? Qt::StrongFocus : Qt::NoFocus);
        if (!inSight && focusWidget() == list)
            list->clearFocus();
    }
    // isVisibleTo() rather than isVisible(), since Setup() calls this while the dialog may still
    // be hidden. The conflict list starts at 24 and is 321 wide, so its right edge is 344 and the
    // prompt, also at 24, has 320 of room.
    const int right = AdvancedStoreCheckAll->isVisibleTo(this) ? AdvancedStoreCheckAll->x() - PromptGap
                                                               : StoreRecallListBox->geometry().right();
    const int room = right - prompt->x();
    const int needed = prompt->fontMetrics().horizontalAdvance(prompt->text());
    prompt->setWordWrap(needed > room);
    const int lines = needed > room ? std::max(PromptLineHeight, prompt->heightForWidth(room)) : PromptLineHeight;
    // The lower edge stays fixed and the height grows upward: a prompt 32 high starts 32 above
    // ListPromptBottom. The width is never more than the room.
    prompt->setGeometry(prompt->x(), ListPromptBottom - lines, std::min(room, needed), lines);
}

void TParameterSetStoreRecallInterface::resizeEvent(QResizeEvent* event)
{
    // Reached for size changes of the visible dialog and once before it shows. Code that resizes
    // and needs the new arrangement right away calls ArrangeControls() itself.
    platform::TModalForm::resizeEvent(event);
    ArrangeControls();
}

void TParameterSetStoreRecallInterface::showEvent(QShowEvent* event)
{
    platform::TModalForm::showEvent(event);
    // A window can also get a show event when it is restored from its icon. FormShow() may start
    // an upload, so it must run only for a showing that ShownByProgram() accepts.
    if (ShownByProgram(event))
        FormShow();
}

void TParameterSetStoreRecallInterface::DriveWindowLetGo(TQuillonDeviceForm* Form)
{
    // Another drive window's going does not concern this dialog.
    if (Form != DeviceForm)
        return;
    // No result of a request made for these cells may reach them any more.
    StopTransfer();
    // Cancelled has to be set before done(): the closing code then neither signals the cancel a
    // second time nor sets another result. A hidden dialog has nothing to close.
    if (isVisible()) {
        MarkCancelled();
        done(platform::mrCancel);
    }
}

// The flag is set before the signal, so a receiver that asks the dialog already finds it
// cancelled.
void TParameterSetStoreRecallInterface::MarkCancelled()
{
    Cancelled = true;
    Q_EMIT ShowingCancelled();
}

// Prepares the dialog for one showing and may be called again for the next. Work of the earlier
// showing is stopped before the new drive window is taken, so that no late result meets the wrong
// cells.
void TParameterSetStoreRecallInterface::Setup(TQuillonDeviceForm* Form, TStoreRecallMode Mode)
{
    const TModeLayout* layout = LayoutOf(Mode);
    if (!layout)
        return;
    StopTransfer();
    DeviceForm.Watch(Form);
    StoreRecallMode = Mode;
    Cancelled = false;
    // Nothing of an earlier showing's upload counts for this one.
    UploadReads.clear();
    UploadedOnline = false;

    const bool advanced = Mode == smAdvancedStore;
    AdvancedStoreCheckAll->setVisible(advanced);
    AdvancedStoreUncheckAll->setVisible(advanced);
    AdvancedStoreCheckAll->setEnabled(false);
    AdvancedStoreUncheckAll->setEnabled(false);
    // The width is read once, because the height is derived from it twice. The dialog is centred
    // as a square and only then halved: with a width of 400 it is centred as 400 by 400 and shown
    // as 400 by 200. When ShowConflictList() makes it square again, it fills the place it was
    // centred for.
    const int w = width();
    resize(w, w);
    CentreOnScreen();
    if (!advanced)
        resize(w, w / 2);

    setWindowTitle(QString::fromLatin1(layout->Caption));
    StoreRecallActionButton->setText(QString::fromLatin1(layout->Action));
    StoreRecallActionButton->setAccessibleName(StoreRecallActionButton->text());
    StoreRecallFilePrompt->setText(QString::fromLatin1(layout->FilePrompt));
    StoreRecallFileNameEditBox->setAccessibleName(StoreRecallFilePrompt->text());
    StoreRecallListBoxPrompt->setText(QString::fromLatin1(layout->ListPrompt));
    StoreRecallCheckListBox->setVisible(layout->List == TList::Choice);
    StoreRecallListBox->setVisible(layout->List == TList::Conflicts);
    // Only the list belonging to the mode is emptied; modes without a list empty the conflict
    // list.
    if (layout->List == TList::Choice) {
        StoreRecallCheckListBox->clear();
    } else {
        StoreRecallListBox->clear();
    }
    // Has to follow the visibility of the check buttons and the new prompt text, as both decide
    // the prompt's width.
    ArrangeControls();
    SetStatus(QString());
    // Drops the connections of an earlier Setup(), or each further fault log report would add
    // another pair of handlers.
    disconnect(FaultLogFinished);
    disconnect(FaultLogProgress);
    if (Mode == smFaultLogReport) {
        // A report is written from a finished reading only: the action button
        // waits for its end (an empty log has ended already).
        StoreRecallBrowseButton->setEnabled(true);
        StoreRecallFileNameEditBox->setEnabled(true);
        // Without a fault log window there is no reading to wait for, so the button is enabled at
        // once.
        StoreRecallActionButton->setEnabled(!FaultLog || !FaultLog->IsReading());
        if (FaultLog) {
            FaultLogFinished = connect(FaultLog, &TFaultLogInterfaceForm::ReadingFinished, this, [this] {
                if (StoreRecallMode == smFaultLogReport)
                    StoreRecallActionButton->setEnabled(true);
            });
            FaultLogProgress = connect(FaultLog, &TFaultLogInterfaceForm::ProgressText, this,
                                       [this](const QString& Text) {
                                           if (StoreRecallMode == smFaultLogReport)
                                               SetStatus(Text);
                                       });
        }
    } else {
        SetFileControlsEnabled(layout->FileControls);
    }

    // A missing drive window or project leaves its part of the default name empty; the name is
    // still built and the user can change it.
    const QString drive = Form && Form->Device ? Form->Device->Name : QString();
    const QString workspace = ProjectDB ? ProjectDB->WorkspaceFileName : QString();
    switch (layout->Default) {
    case TDefaultFile::ParameterSet:
        ShowFileName(DefaultFileName(ParameterSetsPath, workspace, drive, QString(), txt::ParamSetExt), true);
        break;
    case TDefaultFile::Report:
        ShowFileName(DefaultFileName(HTMLReportsPath, workspace, drive, QString::fromLatin1(layout->ReportSuffix),
                                     txt::ReportExt),
                     true);
        break;
    case TDefaultFile::None: ShowFileName(QString(), Mode != smRecall); break;
    }

    // This mode reads the drive before the dialog is shown; a refused
    // protocol text is reported when it is shown. Online, the report waits
    // for the read's end: without a read there are no drive values to report.
    if (Mode == smCompareDriveToDefaultsReport && IsOnline()) {
        StoreRecallActionButton->setEnabled(false);
        // No messages here, because FormShow() runs the same check again with them. If the
        // protocol is refused, no read starts and the action button stays disabled.
        if (ChooseBlockSize(false))
            StartDefaultsCompareUpload();
    }
}

void TParameterSetStoreRecallInterface::ShowFileName(const QString& Path, bool HintShown)
{
    // The full path is kept here while the box shows only the bare name. The action button later
    // joins this path's folder with whatever the box then holds, so the two must be set together.
    SelectedFileName = Path;
    StoreRecallFileNameEditBox->setText(platform::BareFileName(Path));
    StoreRecallFileNameEditBox->setToolTip(HintShown ? PlainToolTip(Path) : QString());
}

void TParameterSetStoreRecallInterface::SetStatus(const QString& Text)
{
    StoreRecallStatusBar->showMessage(Text);
    // The dialog is narrower than the longer messages.
    StoreRecallStatusBar->setToolTip(PlainToolTip(Text));
    // The message is repeated as the accessible description, so that assistive tools can get at it
    // too.
    StoreRecallStatusBar->setAccessibleDescription(Text);
}

void TParameterSetStoreRecallInterface::SetFileControlsEnabled(bool Enabled)
{
    StoreRecallActionButton->setEnabled(Enabled);
    StoreRecallBrowseButton->setEnabled(Enabled);
    StoreRecallFileNameEditBox->setEnabled(Enabled);
}

// The file controls and the two check buttons together. The check buttons are visible in the
// advanced store only, so elsewhere enabling them shows nothing.
void TParameterSetStoreRecallInterface::SetFiveControlsEnabled(bool Enabled)
{
    SetFileControlsEnabled(Enabled);
    AdvancedStoreCheckAll->setEnabled(Enabled);
    AdvancedStoreUncheckAll->setEnabled(Enabled);
}

void TParameterSetStoreRecallInterface::ShowConflictList()
{
    // Back to the square that Setup() centred. The controls are arranged by a direct call, since a
    // dialog that is square already gets no resize event.
    resize(width(), width());
    ArrangeControls();
}

// Decides folder, extension and filter for both the action button and Browse. The second step of a
// file comparison is not among these modes: there the file chosen is the report.
bool TParameterSetStoreRecallInterface::IsParameterSetMode() const
{
    switch (StoreRecallMode) {
    case smAdvancedStore:
    case smStore:
    case smRecall:
    case smCompareFileToDrive:
    case smCompareFileToBuffer: return true;
    default: return false;
    }
}

void TParameterSetStoreRecallInterface::FormShow()
{
    // Both flags belong to a single showing, so a cancel or an end of the last one must not count
    // for this one.
    Cancelled = false;
    WorkEndsShowing = false;
    if (!ChooseBlockSize(true))
        return;
    // MoveApplicationParameterFirst() switches sorting off and leaves it off, so it is switched on
    // again before an upload can fill the list.
    StoreRecallCheckListBox->setSortingEnabled(true);
    // Recall and the file comparisons wait for the action button, and the comparison with the
    // defaults was started by Setup(), so none of them appears here.
    if (StoreRecallMode == smAdvancedStore || StoreRecallMode == smStore)
        StartStoreUpload();
    else if (StoreRecallMode == smParameterSetReport)
        StartReportUpload();
}

// Takes the registers per request from the digits behind "Modbus" in the DPF's protocol text. It
// returns false, with MaxRegsPerBlock at 0, when drive window, DPF or device is missing or the
// text is refused.
bool TParameterSetStoreRecallInterface::ChooseBlockSize(bool ShowMessages)
{
    MaxRegsPerBlock = 0;
    if (!DeviceForm || !DeviceForm->DPFDefinition || !DeviceForm->Device)
        return false;
    const QString protocol = DeviceForm->DPFDefinition->Revision.Protocol;
    // The letters must match exactly: "modbus6" is refused just like another protocol's name.
    if (protocol.isEmpty() || !protocol.startsWith(QLatin1String("Modbus"), Qt::CaseSensitive)) {
        if (ShowMessages)
            platform::MessageBox(protocol.isEmpty() ? NoProtocol : UnknownProtocol, txt::Error,
                                 platform::TMsgIcon::None, platform::mbOK);
        return false;
    }
    bool ok = false;
    // "Modbus 6" reads as 6 as well as "Modbus6".
    int blockSize = protocol.mid(6).trimmed().toInt(&ok, 10);
    // No readable number, as in plain "Modbus", is treated like a written -1: the product decides.
    if (!ok)
        blockSize = -1;
    // As 16 bits, -1 is 0xFFFF, so "Modbus-1", "Modbus65535" and plain "Modbus" all come here.
    // Only this branch sets UsePresetMultiple; a size given in the text leaves it alone.
    if (quint16(blockSize) == 0xFFFF) {
        const quint16 product = DeviceForm->Device->ProductIDCode;
        MaxRegsPerBlock = product == 6 ? 4 : 8;
        if (CommunicationInterface)
            CommunicationInterface->UsePresetMultiple = product != 21 && product != 30;
    } else {
        // The cast keeps 16 bits, so a large number can turn negative: 40000 becomes -25536. The
        // next test turns that, and a written 0, into 4.
        MaxRegsPerBlock = short(blockSize);
    }
    if (MaxRegsPerBlock <= 0)
        MaxRegsPerBlock = 4;
    // One request carries at most 8 registers, whatever the DPF asks for.
    MaxRegsPerBlock = short(ClampBlockSize(MaxRegsPerBlock));
    return true;
}

bool TParameterSetStoreRecallInterface::OverwriteCheck()
{
    // A path that does not exist yet needs no question. For an existing one the user is asked
    // first, and a folder or a write-protected file is refused even after a Yes.
    const QFileInfo file(SelectedFileName);
    if (!file.exists())
        return true;
    if (platform::MessageBox(txt::OverwriteQuestion, txt::Warning, platform::TMsgIcon::Question, platform::mbYesNo)
        != platform::mrYes)
        return false;
    // The old file stays until the new one is written in full.
    if (file.isDir() || !file.isWritable()) {
        platform::MessageBox(txt::CannotOverwrite, txt::Error, platform::TMsgIcon::Error, platform::mbOK);
        return false;
    }
    return true;
}

bool TParameterSetStoreRecallInterface::CheckFileToRead()
{
    // The box is tested, not SelectedFileName: that one already has the folder in front and is not
    // empty even when no name was typed.
    if (StoreRecallFileNameEditBox->text().isEmpty()) {
        platform::MessageBox(txt::SelectSavedParamSet, txt::Error, platform::TMsgIcon::Error, platform::mbOK);
        return false;
    }
    // isFile() also turns down a folder, which exists but cannot be read as a parameter set.
    if (!QFileInfo(SelectedFileName).isFile()) {
        platform::MessageBox(txt::CannotOpenParamSet + SelectedFileName, txt::Error, platform::TMsgIcon::Error,
                             platform::mbOK);
        return false;
    }
    return true;
}

void TParameterSetStoreRecallInterface::OpenReport()
{
    // A browser that does not open costs only this message. The report is already written, and the
    // caller ends the showing as a success.
    if (!platform::OpenDocument(SelectedFileName))
        platform::MessageBox(BrowserError, txt::Error, platform::TMsgIcon::Error, platform::mbOK);
}

void TParameterSetStoreRecallInterface::StoreRecallActionButtonClick()
{
    // A typed name lands in the folder of the last chosen or default file;
    // with none yet, in the mode's own folder.
    QString folder = FolderOf(SelectedFileName);
    if (folder.isEmpty()) {
        // The closing slash is cut off because the next step puts one back. With a selected
        // "C:/sets/a" and "b" typed in the box, the path becomes "C:/sets/b".
        const QString kindFolder = IsParameterSetMode() ? ParameterSetsPath : HTMLReportsPath;
        folder = kindFolder.endsWith(u'/') ? kindFolder.chopped(1) : kindFolder;
    }
    SelectedFileName = folder + QLatin1Char('/') + StoreRecallFileNameEditBox->text();

    switch (StoreRecallMode) {
    case smRecall:
        if (!CheckFileToRead())
            return;
        // Disabled before the work starts, so that a second press cannot start it again while it
        // runs.
        SetFileControlsEnabled(false);
        RecallParameterSetFile();
        return;
    case smAdvancedStore:
    case smStore:
        if (!OverwriteCheck())
            return;
        // An ApplicationParameter of -1 means that the DPF names none. The move has to come before
        // the writing, and only the advanced store has a list to choose from.
        if (StoreRecallMode == smAdvancedStore && DeviceForm && DeviceForm->DPFDefinition
            && DeviceForm->DPFDefinition->ApplicationParameter != -1)
            MoveApplicationParameterFirst();
        WriteParameterSetFile();
        return;
    case smCompareFileToDrive:
    case smCompareFileToBuffer:
        if (!CheckFileToRead())
            return;
        SetFileControlsEnabled(false);
        Cancelled = false;
        // The report of the second step names the file actually read.
        ParameterSetFileName = SelectedFileName;
        ReadCompareParameterSetFile();
        // The title changes only if the call left a transfer running; when the file could not be
        // read, the old title stays.
        if (StoreRecallMode == smCompareFileToDrive && TransferRunning())
            setWindowTitle(ReadingDriveParameters);
        return;
    // These modes share the steps below the switch: check the file, write, then open the report
    // and close.
    case smParameterSetReport:
    case smCompareFileToDriveReport:
    case smCompareFileToBufferReport:
    case smCompareDriveToDefaultsReport:
    case smFaultLogReport: break;
    default: return;
    }

    // The report modes.
    if (!OverwriteCheck())
        return;
    if (StoreRecallFileNameEditBox->text().isEmpty()) {
        platform::MessageBox(txt::SelectSavedParamSet, txt::Error, platform::TMsgIcon::Error, platform::mbOK);
        return;
    }
    SetFileControlsEnabled(false);
    bool written = false;
    switch (StoreRecallMode) {
    case smParameterSetReport: written = WriteParameterSetReport(); break;
    case smCompareFileToDriveReport: written = WriteCompareDriveReport(); break;
    case smCompareFileToBufferReport: written = WriteCompareBufferReport(); break;
    case smCompareDriveToDefaultsReport:
        Cancelled = false;
        written = WriteCompareDefaultReport();
        break;
    case smFaultLogReport: written = WriteFaultLogReport(); break;
    default: break;
    }
    if (!written) {
        // Nothing was written: the user may choose another file or cancel,
        // and another try writes the same report from the same records.
        SetFileControlsEnabled(true);
        return;
    }
    // Freed only after the report is written, and only for the comparisons that read records from
    // a file.
    if (StoreRecallMode == smCompareFileToDriveReport || StoreRecallMode == smCompareFileToBufferReport)
        FreeFileRecords();
    OpenReport();
    // mrOk tells the caller that the work is done, and EndShowing() keeps FormClose() from taking
    // this for a user's cancel.
    EndShowing(platform::mrOk);
}

void TParameterSetStoreRecallInterface::StoreRecallBrowseButtonClick()
{
    const bool parameterSet = IsParameterSetMode();
    // Modes that read a file get the Open dialog. The stores and the reports, which create one,
    // get Save.
    const bool reading =
        StoreRecallMode == smRecall || StoreRecallMode == smCompareFileToDrive || StoreRecallMode == smCompareFileToBuffer;
    platform::TFileDialogRequest request;
    request.Kind = reading ? platform::TFileDialogRequest::Open : platform::TFileDialogRequest::Save;
    request.DefaultExt = parameterSet ? txt::ParamSetExt : txt::ReportExt;
    request.Filter = parameterSet ? txt::ParamSetFilter : txt::ReportFilter;
    request.InitialDir = parameterSet ? ParameterSetsPath : HTMLReportsPath;
    request.Title = parameterSet ? txt::SelectParamSetTitle : txt::BrowseReportsTitle;
    const QString chosen = platform::ChooseFile(request);
    // An empty answer means that nothing was chosen, and the earlier path stays in force.
    if (chosen.isEmpty())
        return;
    // In a report mode the chosen path is the report's own and must not replace the name of the
    // compared set, which the report still has to show.
    if (parameterSet)
        ParameterSetFileName = chosen;
    ShowFileName(chosen, true);
}

void TParameterSetStoreRecallInterface::StoreRecallCancelClick()
{
    // The order matters: CloseStoreRecall() returns at once when Cancelled is set, so the dialog
    // would not close if MarkCancelled() ran before it.
    StopTransfer();
    CloseStoreRecall();
    MarkCancelled();
}

void TParameterSetStoreRecallInterface::FormClose()
{
    // The close box (or Escape) counts as Cancel: a running transfer stops
    // and a two-step comparison does not go on to its report.
    const bool closedByUser = ModalResult() == platform::mrCancel && !WorkEndsShowing && !Cancelled;
    StopTransfer();
    CloseStoreRecall();
    if (closedByUser)
        MarkCancelled();
    WorkEndsShowing = false;
}

// Called when the dialog's own work closes it. The flag goes up before the result is set, since
// FormClose() reads it; a cancel takes the way through CloseStoreRecall(), so a recall's records
// are freed there.
void TParameterSetStoreRecallInterface::EndShowing(int Outcome)
{
    WorkEndsShowing = true;
    if (Outcome == platform::mrCancel)
        CloseStoreRecall();
    else
        SetModalResult(Outcome);
}

void TParameterSetStoreRecallInterface::CloseStoreRecall()
{
    if (Cancelled)
        return;
    // Only a recall gives up its records here. Those of a comparison must last until the report of
    // its second step is written.
    if (StoreRecallMode == smRecall)
        FreeFileRecords();
    SetModalResult(platform::mrCancel);
}

void TParameterSetStoreRecallInterface::AdvancedStoreCheckAllClick()
{
    for (int i = 0; i < StoreRecallCheckListBox->count(); ++i)
        StoreRecallCheckListBox->item(i)->setCheckState(Qt::Checked);
}

void TParameterSetStoreRecallInterface::AdvancedStoreUncheckAllClick()
{
    for (int i = 0; i < StoreRecallCheckListBox->count(); ++i)
        StoreRecallCheckListBox->item(i)->setCheckState(Qt::Unchecked);
}

void TParameterSetStoreRecallInterface::MoveApplicationParameterFirst()
{
    QListWidget* list = StoreRecallCheckListBox;
    // Sorting has to be off before items are moved, or the list would put them back into sorted
    // order. FormShow() switches it on again.
    list->setSortingEnabled(false);
    if (!DeviceForm || !DeviceForm->DPFDefinition)
        return;
    const int application = DeviceForm->DPFDefinition->ApplicationParameter;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const bool enabled = item->flags().testFlag(Qt::ItemIsEnabled);
        // Each item carries the index of its buffer cell under CellRole, so the parameter is found
        // from the item wherever sorting has placed it.
        const TPARAMETER_DATA* cell = DeviceForm->Cell(item->data(CellRole).toInt());
        // An item that is disabled or not ticked stays where it is, even if it is the application
        // parameter.
        if (!enabled || item->checkState() != Qt::Checked || !cell || !cell->Parameter
            || cell->Parameter->Number != application)
            continue;
        if (i > 0) {
            // Exchange places with the first item; nothing else moves.
            QListWidgetItem* found = list->takeItem(i);
            // takeItem() hands the items over without deleting them, so both must go back in. The
            // later one is taken first, as taking item 0 would shift it. With i = 3, A B C D E
            // becomes B C E, then D B C E, and finally D B C A E.
            QListWidgetItem* first = list->takeItem(0);
            list->insertItem(0, found);
            list->insertItem(i, first);
        }
        // The first match ends the search, also when it already stands at the top and nothing had
        // to move.
        return;
    }
}
