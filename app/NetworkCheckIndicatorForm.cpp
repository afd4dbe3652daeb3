/*
 * Runs one of two passes over the drives on the line and shows the outcome in a grid:
 * auto-detection probes a range of node addresses and gathers drives to add, the check compares
 * each workspace drive with its configured identification codes. A pass is a chain driven by
 * results: Probe sends one read and stores its serial, then OnReadReply or OnError accepts the
 * result with that serial, fills the row and sends the next probe. FormShow sets the probe
 * time-out and starts the pass, FormClose restores the user's. Mode must be set before showing,
 * since layout, texts and colours depend on it.
 */
#include "NetworkCheckIndicatorForm.h"

#include "ComPorts.h"
#include "CommunicationInterface.h"
#include "DeviceType.h"
#include "ErrorBoxes.h"
#include "GridAccess.h"
#include "GuardedApplication.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "QuillonMainForm.h"
#include "TextConstants.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <span>

TNetworkCheckIndicatorForm* NetworkCheckIndicatorForm = nullptr;

namespace {

// An identified drive that the workspace has no room for (32 drives).
const QString WorkspaceFullText = QStringLiteral("Drive Detected but Not Added: Workspace Full");

// The leading blank matters: NextDrive cuts off the first character with mid(1) to mark a probe
// that follows an error.
const QString ScanningNode = QStringLiteral(" Scanning Node ");

// Draws a cell as the grid always drew them: header row like a raised button,
// other cells on the background their text calls for, black text on one line.
class TNetworkCheckCellDelegate : public QStyledItemDelegate {
public:
    explicit TNetworkCheckCellDelegate(TNetworkCheckIndicatorForm* form) : QStyledItemDelegate(form), Form(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        painter->save();
        painter->fillRect(r, Form->CellColor(index.column(), index.row()));
        if (index.row() == 0) {
            const QPalette& palette = option.palette;
            painter->setPen(palette.color(QPalette::Light));
            painter->drawLine(r.topLeft(), r.topRight());
            painter->drawLine(r.topLeft(), r.bottomLeft());
            painter->setPen(palette.color(QPalette::Dark));
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            painter->drawLine(r.topRight(), r.bottomRight());
        }
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int textHeight = option.fontMetrics.height();
        // Centres the line of text vertically, one pixel low: a 24 pixel row with a 16 pixel font
        // puts the text (24 - 16) / 2 + 1 = 5 pixels below the row's top.
        const QRect textRect(r.left() + 2, r.top() + (r.height() - textHeight) / 2 + 1, r.width() - 2, textHeight);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
        // Comes after restore(), so it gets the painter without the pen and font set above.
        platform::TGridAccess::PaintCurrent(painter, option, index);
    }

private:
    TNetworkCheckIndicatorForm* Form;
};

} // namespace

TNetworkCheckIndicatorForm::TNetworkCheckIndicatorForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("NetworkCheckIndicatorForm"));

    // Row 0 of the table itself serves as the heading, which is why both Qt headers are hidden and
    // data rows start at 1.
    NetworkCheckStringGrid = new QTableWidget(1, 2, this);
    NetworkCheckStringGrid->setObjectName(QStringLiteral("NetworkCheckStringGrid"));
    NetworkCheckStringGrid->horizontalHeader()->hide();
    NetworkCheckStringGrid->verticalHeader()->hide();
    NetworkCheckStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NetworkCheckStringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    // A view does not take ownership of its delegate; the form is passed as the parent and deletes
    // it.
    NetworkCheckStringGrid->setItemDelegate(new TNetworkCheckCellDelegate(this));
    NetworkCheckStringGrid->setAccessibleName(QStringLiteral("Nodes"));
    GridAccess = new platform::TGridAccess(NetworkCheckStringGrid);

    NetworkCheckOKCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    NetworkCheckOKCancelButton->setObjectName(QStringLiteral("NetworkCheckOKCancelButton"));
    BindButton(NetworkCheckOKCancelButton, platform::mrOk, [this] { NetworkCheckOKCancelButtonClick(); });

    NetworkCheckStatusBar = new QStatusBar(this);
    NetworkCheckStatusBar->setObjectName(QStringLiteral("NetworkCheckStatusBar"));
    NetworkCheckStatusBar->setSizeGripEnabled(false);

    // Results reach this form through this registration alone, so the communication interface has
    // to exist before the form is built for a run to get past its first probe.
    if (CommunicationInterface)
        CommunicationInterface->RegisterRequester(ridNetworkCheck, this, &TNetworkCheckIndicatorForm::OnReadReply,
                                                  &TNetworkCheckIndicatorForm::OnError);
}

// --- Grid ----------------------------------------------------------------------

QString TNetworkCheckIndicatorForm::Cell(int Column, int Row) const
{
    // A cell that was never written, or was emptied by clearContents, has no item and reads as an
    // empty text.
    const QTableWidgetItem* item = NetworkCheckStringGrid->item(Row, Column);
    return item ? item->text() : QString();
}

// Writes outside the existing rows and the two columns are dropped silently, so the grid must be
// sized by PrepareGrid before a row is filled.
void TNetworkCheckIndicatorForm::SetCell(int Column, int Row, const QString& Text)
{
    if (Row < 0 || Row >= NetworkCheckStringGrid->rowCount() || Column < 0 || Column > 1)
        return;
    platform::TGridAccess::SetCellText(NetworkCheckStringGrid, Row, Column, Text);
}

// The colour is derived from the cell's text and the mode, with no separate state. Auto-detection
// compares whole texts, the check looks at how the text begins, so rewording a status, or dropping
// its "Error" or "Warning" prefix, also changes its colour.
QColor TNetworkCheckIndicatorForm::CellColor(int Column, int Row) const
{
    if (Row == 0)
        return palette().color(QPalette::Button);
    const QString text = Cell(Column, Row);
    if (Mode == ncmAutoDetect) {
        if (text == txt::NetNotIdentifiable || text == txt::NetCommError || text == WorkspaceFullText)
            return Qt::red;
    } else {
        if (text.startsWith(QLatin1String("Error")))
            return Qt::red;
        if (text.startsWith(QLatin1String("Warning")))
            return Qt::yellow;
    }
    return Qt::white;
}

QString TNetworkCheckIndicatorForm::StatusText() const
{
    return NetworkCheckStatusBar->currentMessage();
}

void TNetworkCheckIndicatorForm::SetStatus(const QString& Text)
{
    if (Text.isEmpty())
        NetworkCheckStatusBar->clearMessage();
    else
        NetworkCheckStatusBar->showMessage(Text);
}

void TNetworkCheckIndicatorForm::LayOut()
{
    // A square 45 % as wide as the main window; all percentages round toward zero.
    const QWidget* frame = parentWidget() ? parentWidget() : QuillonMainForm;
    // Without a frame the side starts at 0 and the minimums below decide. A main window 1000
    // pixels wide gives 450, unless the longest status text needs more.
    int side = frame ? frame->width() * 45 / 100 : 0;
    side = std::max({side, 240, SideShowingWholeTexts()});
    resize(side, side);
    const int cw = width();
    const int ch = height();
    const int barHeight = NetworkCheckStatusBar->sizeHint().height();
    NetworkCheckStatusBar->setGeometry(0, ch - barHeight, cw, barHeight);

    const int gridWidth = cw * 94 / 100;
    const int gridHeight = ch * 70 / 100;
    // The side margin is used as the top margin too: with a side of 450 the grid is 423 wide and
    // 315 high, and starts at 13, 13.
    const int left = (cw - gridWidth) / 2;
    NetworkCheckStringGrid->setGeometry(left, left, gridWidth, gridHeight);

    // Wide enough for each text the button takes during a run.
    QSize button = NetworkCheckOKCancelButton->sizeHint();
    const QFontMetrics metrics(NetworkCheckOKCancelButton->font());
    // What the size hint adds around the present text is taken as the padding for the other texts
    // as well, so the button keeps its width when its text changes during a run.
    const int padding = button.width() - metrics.horizontalAdvance(NetworkCheckOKCancelButton->text());
    for (const QString& text : {QStringLiteral("Cancel"), QStringLiteral("Stop Scanning"), QStringLiteral("OK")})
        button.setWidth(std::max(button.width(), metrics.horizontalAdvance(text) + padding));
    // Centres the button in the part of the bottom quarter that the status bar leaves free. With a
    // height of 450, a button of 24 and a bar of 22, its top is (112 - 24 - 22) / 2 + 337 = 370.
    NetworkCheckOKCancelButton->setGeometry((cw - button.width()) / 2,
                                            (ch * 25 / 100 - button.height() - barHeight) / 2 + ch * 75 / 100,
                                            button.width(), button.height());
    CentreOnScreen();
}

// The smallest square whose status column shows the longest text of the
// mode whole, with a scroll bar beside the rows.
int TNetworkCheckIndicatorForm::SideShowingWholeTexts() const
{
    static const QString autoDetectTexts[] = {txt::NetDetectedAdded, txt::NetNotIdentifiable, txt::NetCommError,
                                              txt::NetNoDevice, WorkspaceFullText};
    static const QString checkTexts[] = {
        QStringLiteral("Valid Configured Node"), QStringLiteral("Error: Drive does not match DPF Configuration"),
        QStringLiteral("Warning: Cannot communicate to Drive"), QStringLiteral("Warning: Cannot Detect a Drive"),
        QStringLiteral("Error: Problem communicating from COM Port"),
        QStringLiteral("Warning: Drive is present but not able to be identified")};
    const QFontMetrics metrics = NetworkCheckStringGrid->fontMetrics();
    int widest = 0;
    const bool autoDetect = Mode == ncmAutoDetect;
    // The two arrays differ in length and so in type; the spans give both branches of the
    // conditional one type.
    for (const QString& text : autoDetect ? std::span<const QString>(autoDetectTexts) : std::span<const QString>(checkTexts))
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The status column's share in tenths. It has to agree with the first column's share that
    // StartAutoDetect (3) and StartNetworkCheck (2) pass to PrepareGrid, or the longest text is
    // cut off.
    const int statusTenths = autoDetect ? 7 : 8;
    // Scales the text's width up to the width of both columns: 210 pixels for text and margins at
    // 7 tenths need 210 * 10 / 7 = 300, plus 6 to spare.
    const int client = (widest + platform::TGridAccess::TextIndent + 4) * 10 / statusTenths + 1 + 5;
    const int grid = client + 2 * NetworkCheckStringGrid->frameWidth()
                     + NetworkCheckStringGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // Reverses the 94 % that LayOut gives the grid; the added 1 makes up for rounding down. A grid
    // of 329 gives a side of 351, and 351 * 94 / 100 is 329 again.
    return grid * 100 / 94 + 1;
}

// Sizes the grid and writes its heading. The row count includes the heading row and is kept at 1
// or more, so the heading is there even with nothing to probe. A first column of 3 tenths leaves 7
// for the status.
void TNetworkCheckIndicatorForm::PrepareGrid(int rows, int firstColumnTenths)
{
    QTableWidget* grid = NetworkCheckStringGrid;
    grid->setRowCount(std::max(rows, 1));
    grid->setColumnCount(2);
    GridAccess->SetColumnShares({firstColumnTenths, 10 - firstColumnTenths}, 10);
    SetCell(0, 0, QStringLiteral("Node"));
    SetCell(1, 0, QStringLiteral("Status"));
}

// --- The run -------------------------------------------------------------------

void TNetworkCheckIndicatorForm::showEvent(QShowEvent* event)
{
    platform::TModalForm::showEvent(event);
    // A show event that ShownByProgram turns down starts nothing, so the rows and counts of a run
    // are kept.
    if (ShownByProgram(event))
        FormShow();
}

void TNetworkCheckIndicatorForm::FormShow()
{
    NetworkCheckStringGrid->clearContents();
    // Forgets the read and the detected drives of an earlier run, so neither a late result nor an
    // old entry gets into this one.
    AwaitedSerial = 0;
    DrivesToAdd.clear();
    LayOut();
    // Has to come before the run starts, because starting it already sends the first probe.
    CommunicationInterface->UseIdentificationTimeout(ProbeTimeoutMs);
    SetStatus(QString());
    if (Mode == ncmAutoDetect)
        StartAutoDetect();
    else
        StartNetworkCheck();
    Active = true;
}

void TNetworkCheckIndicatorForm::FormClose()
{
    // Cleared first, so that a result arriving while the drives are being added is ignored and
    // sends no further probe.
    Active = false;
    // Stopped mid-run: the drives whose rows say they were added are added.
    AddDetectedDrives();
    CommunicationInterface->RestoreUserTimeout();
}

void TNetworkCheckIndicatorForm::NetworkCheckOKCancelButtonClick()
{
    // The button's modal result (OK) closes the window, whatever it reads.
}

void TNetworkCheckIndicatorForm::Probe(int Node, const QString& ScanningText)
{
    // Overwrites the serial awaited so far, so there is one outstanding probe at a time and a
    // result for an earlier one no longer matches.
    AwaitedSerial = CommunicationInterface->ReadHoldingRegisters(static_cast<quint16>(Node), IdentificationAddress,
                                                                 IdentificationCount, ridNetworkCheck);
    // The status bar repaints at once: that is done while the line carries the probe.
    SetStatus(ScanningText);
    NetworkCheckStringGrid->viewport()->update();
}

// Decides whether a result belongs to the running pass. A result that comes while the window is
// inactive, when nothing is awaited or with another serial is dropped. An accepted one clears the
// serial, so the same read cannot advance the run twice; the step that follows sets a new serial
// through Probe.
bool TNetworkCheckIndicatorForm::TakesResultOf(const TRequestIdentity& Request)
{
    if (!Active || AwaitedSerial == 0 || Request.Serial != AwaitedSerial)
        return false;
    AwaitedSerial = 0;
    // The check reads the drives in their slots; should the workspace have
    // lost drives meanwhile, the run has nothing left to read.
    return Mode == ncmAutoDetect || CurrentRow < ProjectDB->DeviceCount;
}

void TNetworkCheckIndicatorForm::OnReadReply(const TRequestIdentity& Request, const qint16* Values)
{
    if (!TakesResultOf(Request))
        return;
    if (Mode == ncmAutoDetect)
        AutoDetectStep(Request.Node, Request.Address, Request.Count, Values);
    else
        NetworkCheckStep(Request.Node, Request.Address, Request.Count, Values);
}

void TNetworkCheckIndicatorForm::OnError(const TRequestIdentity& Request, int ErrorCode, const QString&)
{
    if (!TakesResultOf(Request))
        return;
    if (Mode == ncmAutoDetect)
        AutoDetectError(ErrorCode);
    else
        NetworkCheckError(ErrorCode);
}

// --- Auto-detection ----------------------------------------------------------------

void TNetworkCheckIndicatorForm::StartAutoDetect()
{
    setWindowTitle(QStringLiteral("Network Auto-Detection Mode"));
    NetworkCheckOKCancelButton->setText(QStringLiteral("Stop Scanning"));
    // The registry limits, kept to the addresses a drive can have; an empty
    // range probes nothing.
    FirstNode = ProjectDB->FirstNodeToProbe();
    LastNode = ProjectDB->LastNodeToProbe();
    // One row for each node plus the heading: nodes 1 to 10 need 10 - 1 + 2 = 11 rows.
    PrepareGrid(LastNode >= FirstNode ? LastNode - FirstNode + 2 : 1, 3);
    CurrentRow = 0;
    DetectedCount = 0;
    UnidentifiedCount = 0;
    // Starts one below the range because ProbeNextNode increments before it probes. With an empty
    // range the first call returns false, and the button turns to OK without a summary box.
    CurrentNode = FirstNode - 1;
    if (!ProbeNextNode())
        NetworkCheckOKCancelButton->setText(QStringLiteral("OK"));
}

void TNetworkCheckIndicatorForm::AutoDetectStep(quint16 Node, quint16 Address, quint16 Count, const qint16* Values)
{
    // The node's row, with row 0 as the heading: if the range starts at 5, node 7 is in row 3.
    const int k = CurrentNode - FirstNode + 1;
    QString result = txt::NetCommError;
    // Besides the serial, the reply has to name the probed node and the registers asked for before
    // its values are read; otherwise the row keeps the communication error.
    if (Node == CurrentNode && Address == IdentificationAddress && Count == IdentificationCount) {
        // Codes are 16-bit unsigned on the line and in the registry list alike.
        const auto revision = static_cast<quint16>(Values[0]);
        const auto application = static_cast<quint16>(Values[1]);
        const auto product = static_cast<quint16>(Values[2]);
        const int registered = ProjectDB->FindRegisteredDPF(product, application, revision);
        result = registered >= 0 ? AcceptDetectedDrive(registered, k) : txt::NetNotIdentifiable;
    }
    SetCell(1, k, result);
    // Counts each drive that replied, identified or not, so the unidentified ones are a part of
    // this number: three added and two unknown drives give 5 and 2.
    ++DetectedCount;
    if (result != txt::NetDetectedAdded)
        ++UnidentifiedCount;
    if (!ProbeNextNode())
        EndAutoDetect(true);
}

// The drive joins the list of drives to add when it can join the workspace;
// its window is built once the probing is over, so the line never waits for it.
QString TNetworkCheckIndicatorForm::AcceptDetectedDrive(int RegisteredIndex, int Row)
{
    const TProjectDatabase& db = *ProjectDB;
    // Drives waiting in DrivesToAdd are not in the workspace yet but will take a slot, so they
    // count towards the limit and the next number. With 3 in the workspace and 2 waiting, the new
    // one is named "Drive6".
    const int drives = db.DeviceCount + int(DrivesToAdd.size());
    // Checked before a window exists: a full workspace gets no window at all.
    if (drives >= TProjectDatabase::MaxDevices)
        return WorkspaceFullText;

    const DPFRegistryType& dpf = *db.RegisteredDPFs[static_cast<size_t>(RegisteredIndex)];
    TDetectedDrive detected;
    TDeviceType& drive = detected.Drive;
    drive.Set(QStringLiteral("Drive") + QString::number(drives + 1), static_cast<qint16>(CurrentNode), dpf.DPFFile,
              QStringList{QString()});
    drive.ProductIDCode = dpf.ProductIDCode;
    drive.ApplIDCode = dpf.ApplIDCode;
    drive.RevisionCode = dpf.RevisionCode;
    // The workspace's own uniqueness checks cannot know the waiting drives, so name and node are
    // compared with these separately.
    const bool waitingAlready = std::any_of(DrivesToAdd.begin(), DrivesToAdd.end(), [&drive](const TDetectedDrive& d) {
        return d.Drive.Name == drive.Name || d.Drive.NodeAddress == drive.NodeAddress;
    });
    // A name or node already in use, or a DPF file missing from the disk, is reported with the
    // same text as an unknown drive, and the drive is not queued.
    if (drive.Name.isEmpty() || waitingAlready || !db.IsDeviceNameUnique(drive.Name, -1)
        || !db.IsNodeAddressUnique(QString::number(CurrentNode), -1) || !QFileInfo::exists(drive.DPFFileName))
        return txt::NetNotIdentifiable;
    // The row is remembered so that AddDetectedDrives can correct its text if the drive cannot be
    // added later.
    detected.Row = Row;
    DrivesToAdd.push_back(std::move(detected));
    return txt::NetDetectedAdded;
}

// The port could not be used: every further node or drive would fail the same
// way, so the run ends here and says why instead of filling the grid.
void TNetworkCheckIndicatorForm::StopOnPortFailure(const QString& StoppedText)
{
    // Changed before the box appears, so the window behind it already shows that the run is over.
    NetworkCheckOKCancelButton->setText(QStringLiteral("OK"));
    NetworkCheckStringGrid->viewport()->update();
    const int com = CommunicationInterface->GetComPort();
    QString device = platform::TComPortMap::FromSystem().MappedDevice(com);
    if (device.isEmpty())
        device = QStringLiteral("no device");
    ShowErrorBox(QStringLiteral("The COM port COM") + QString::number(com) + QStringLiteral(" (") + device
                 + QStringLiteral(") could not be opened.\n") + StoppedText);
}

// Builds the windows of the detected drives in the order they were found. A
// drive that cannot be added after all has its row and the counts put right.
void TNetworkCheckIndicatorForm::AddDetectedDrives()
{
    // Taken first: a box shown on the way runs an event loop, in which the
    // window may close and come here again.
    std::vector<TDetectedDrive> drives;
    drives.swap(DrivesToAdd);
    TProjectDatabase& db = *ProjectDB;
    for (const TDetectedDrive& detected : drives) {
        // Takes back the "added" status of the row. DetectedCount stays as it is, since the drive
        // did reply; it merely moves to the unidentified ones.
        const auto failed = [this, &detected](const QString& text) {
            SetCell(1, detected.Row, text);
            ++UnidentifiedCount;
        };
        TQuillonDeviceForm* window = nullptr;
        try {
            window = QuillonMainForm->CreateDeviceWindow(detected.Drive);
        } catch (const std::exception& error) {
            // A registered file that cannot be read: the user learns why.
            failed(txt::NetNotIdentifiable);
            platform::ShowException(error);
            continue;
        }
        const int slot = db.AddDeviceForm(window);
        if (slot < 0) {
            // The window was built but got no slot in the workspace, so it is closed again here.
            // The loop goes on, and each further drive is tried in the same way.
            window->CloseWindow();
            failed(WorkspaceFullText);
            continue;
        }
        CurrentRow = slot;
        QuillonMainForm->PositionDeviceWindow(slot);
        db.Modified = true;
        QuillonMainForm->UpdateCaption();
        QuillonMainForm->UpdateMenuState();
    }
}

void TNetworkCheckIndicatorForm::AutoDetectError(int ErrorCode)
{
    const int k = CurrentNode - FirstNode + 1;
    if (ErrorCode == ceComPortFailure) {
        // A port failure says nothing about the node: nothing is counted.
        SetCell(1, k, txt::NetCommError);
        SetStatus(QString());
        // Drives found before the failure are still added, and before the box is shown. No new
        // probe follows, which ends the chain.
        AddDetectedDrives();
        StopOnPortFailure(QStringLiteral("Auto-detection stopped; no drive was detected at node ")
                          + QString::number(CurrentNode) + QStringLiteral(" or after it."));
        return;
    }
    // A time-out means that nothing answered at this address, so neither count changes. Other
    // errors count as a drive that is there but could not be identified.
    if (ErrorCode == ceTimeout) {
        SetCell(1, k, txt::NetNoDevice);
    } else {
        SetCell(1, k, ErrorCode == ceComPortFailure ? txt::NetCommError : txt::NetNotIdentifiable);
        ++DetectedCount;
        ++UnidentifiedCount;
    }
    NetworkCheckStringGrid->viewport()->update();
    if (!ProbeNextNode())
        EndAutoDetect(false);
}

// Moves on to the next node and probes it; returns false, with nothing sent, once the range is
// used up. The caller then has to finish the run, as no further result will come.
bool TNetworkCheckIndicatorForm::ProbeNextNode()
{
    ++CurrentNode;
    if (CurrentNode > LastNode)
        return false;
    const int k = CurrentNode - FirstNode + 1;
    SetCell(0, k, QStringLiteral("Address ") + QString::number(k));
    Probe(CurrentNode, ScanningNode + QString::number(k));
    return true;
}

void TNetworkCheckIndicatorForm::EndAutoDetect(bool AfterReply)
{
    // Has to come before the message is put together, because a drive that cannot be added raises
    // UnidentifiedCount.
    AddDetectedDrives();
    NetworkCheckOKCancelButton->setText(QStringLiteral("OK"));
    platform::MessageBox(QStringLiteral("Auto-Setup Complete: ") + QString::number(DetectedCount)
                             + QStringLiteral(" Drive(s) Detected, ") + QString::number(UnidentifiedCount)
                             + QStringLiteral(" Drive(s) are not Identifiable.\n")
                             + QStringLiteral("Drives that are not Identifiable must be added to the Workspace manually")
                             + (AfterReply ? QString() : QStringLiteral(".")),
                         txt::Information, platform::TMsgIcon::Information, platform::mbOK);
    SetStatus(QString());
    NetworkCheckStringGrid->viewport()->update();
}

// --- Communication check -------------------------------------------------------

qint16 TNetworkCheckIndicatorForm::DriveNode(int Index) const
{
    // There is no range check here: the index has to be below DeviceCount. For results
    // TakesResultOf makes sure of that, for the next read NextDrive does.
    return ProjectDB->DeviceForms[static_cast<size_t>(Index)]->Device->NodeAddress;
}

void TNetworkCheckIndicatorForm::StartNetworkCheck()
{
    setWindowTitle(QStringLiteral("Drive Communication Check"));
    NetworkCheckOKCancelButton->setText(QStringLiteral("Cancel"));
    PrepareGrid(ProjectDB->DeviceCount + 1, 2);
    CurrentRow = 0;
    WarningCount = 0;
    ErrorCount = 0;
    // An empty workspace sends no read: the grid shows its heading alone and the button stays at
    // "Cancel".
    if (ProjectDB->DeviceCount > 0)
        ReadCurrentDrive(ScanningNode);
}

// CurrentRow is the drive's slot in the workspace, counted from 0, and its grid row is one further
// down because of the heading: slot 0 is shown in row 1.
void TNetworkCheckIndicatorForm::ReadCurrentDrive(const QString& ScanningPrefix)
{
    const int node = DriveNode(CurrentRow);
    SetCell(0, CurrentRow + 1, QStringLiteral("Node ") + QString::number(node));
    Probe(node, ScanningPrefix + QString::number(node));
}

void TNetworkCheckIndicatorForm::NetworkCheckStep(quint16 Node, quint16 Address, quint16 Count, const qint16* Values)
{
    const int r = CurrentRow + 1;
    const TDeviceType& drive = *ProjectDB->DeviceForms[static_cast<size_t>(CurrentRow)]->Device;
    // A reply that names another node or other registers says nothing about this drive's codes, so
    // it is a warning and the row shows the node that replied. Codes that were read but differ are
    // an error.
    if (Node == drive.NodeAddress && Address == IdentificationAddress && Count == IdentificationCount) {
        const bool match = static_cast<quint16>(Values[2]) == drive.ProductIDCode
                           && static_cast<quint16>(Values[1]) == drive.ApplIDCode
                           && static_cast<quint16>(Values[0]) == drive.RevisionCode;
        if (match) {
            SetCell(1, r, QStringLiteral("Valid Configured Node"));
        } else {
            SetCell(1, r, QStringLiteral("Error: Drive does not match DPF Configuration"));
            ++ErrorCount;
        }
    } else {
        SetCell(0, r, QStringLiteral("Node ") + QString::number(Node));
        SetCell(1, r, QStringLiteral("Warning: Cannot communicate to Drive"));
        ++WarningCount;
    }
    NextDrive(true);
}

// Sorts the failure and goes on to the next drive, except after a port failure, which ends the
// check. A time-out and a drive with an unusable answer are warnings; the port failure is the one
// error counted here.
void TNetworkCheckIndicatorForm::NetworkCheckError(int ErrorCode)
{
    const int r = CurrentRow + 1;
    SetCell(0, r, QStringLiteral("Node ") + QString::number(DriveNode(CurrentRow)));
    if (ErrorCode == ceTimeout) {
        SetCell(1, r, QStringLiteral("Warning: Cannot Detect a Drive"));
        ++WarningCount;
    } else if (ErrorCode == ceComPortFailure) {
        SetCell(1, r, QStringLiteral("Error: Problem communicating from COM Port"));
        ++ErrorCount;
        // The summary covers the drives done so far and is set before the box opens. CurrentRow is
        // not advanced, so the box names the drive that failed as the first one not checked.
        SetStatus(CheckSummary(false));
        StopOnPortFailure(QStringLiteral("The drive communication check stopped; the drives from node ")
                          + QString::number(DriveNode(CurrentRow)) + QStringLiteral(" on were not checked."));
        return;
    } else {
        SetCell(1, r, QStringLiteral("Warning: Drive is present but not able to be identified"));
        ++WarningCount;
    }
    NextDrive(false);
}

void TNetworkCheckIndicatorForm::NextDrive(bool AfterReply)
{
    ++CurrentRow;
    // The count is read anew for each drive, so the check ends early if the workspace has shrunk
    // since the grid was laid out.
    if (CurrentRow < ProjectDB->DeviceCount) {
        // After an error the scanning text drops its leading blank, so the user sees at a
        // glance which rows followed a failure.
        ReadCurrentDrive(AfterReply ? ScanningNode : ScanningNode.mid(1));
        return;
    }
    NetworkCheckOKCancelButton->setText(QStringLiteral("OK"));
    // AfterReply tells how the last drive's read ended, not how the whole check went; the
    // summary's opening words depend on it.
    SetStatus(CheckSummary(AfterReply));
}

// Builds the closing text from the two counts and leaves out a count of zero. After a reply, 2
// errors and 1 warning give "Network Check Complete with 2 Errors and 1 Warnings"; the plural is
// fixed.
QString TNetworkCheckIndicatorForm::CheckSummary(bool AfterReply) const
{
    const QString prefix = AfterReply ? QStringLiteral("Network Check Complete with ")
                                      : QStringLiteral("Drive Communication Check Complete with ");
    QString summary;
    if (ErrorCount && WarningCount)
        summary = prefix + QString::number(ErrorCount) + QStringLiteral(" Errors and ") + QString::number(WarningCount)
                  + QStringLiteral(" Warnings");
    else if (ErrorCount)
        summary = prefix + QString::number(ErrorCount) + QStringLiteral(" Errors");
    else if (WarningCount)
        summary = prefix + QString::number(WarningCount) + QStringLiteral(" Warnings");
    else
        summary = prefix + QStringLiteral("no Errors");
    return summary;
}
