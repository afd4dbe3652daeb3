/*
 * Edits the name, node address, DPF file and description of a new or an existing drive. A Prepare
 * method fills the fields before the dialog is shown; OK runs the Validate methods, which leave
 * the accepted name, address and file in members. A DPF scan reads the drive's identification
 * registers and looks for a registered file with the same codes. Two members track that request:
 * Scanning is true while the dialog waits for it, and ScanSerial stays set until the answer comes,
 * even if the dialog has closed.
 */
#include "DevicePropertiesDialog.h"

#include "CommunicationInterface.h"
#include "DPFError.h"
#include "DeviceType.h"
#include "Dialogs.h"
#include "ErrorBoxes.h"
#include "Paths.h"
#include "PlainToolTip.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "SerialPort.h"
#include "TextConstants.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TDevicePropertiesDialog* DevicePropertiesDialog = nullptr;

namespace {

const QString DialogCaption = QStringLiteral("Drive Properties");
const QString EditDriveCaption = QStringLiteral("Configure Drive Properties");
const QString NameMissing = QStringLiteral("Drive Name must be Specified!");
const QString NameNotUnique = QStringLiteral("Drive Name must be unique!");
const QString NodeNotUnique = QStringLiteral("Node Address must be unique!");
const QString DPFFileMissing = QStringLiteral("Cannot Find Selected DPF File!");
const QString ScanNeedsConnection = QStringLiteral("The application must have connection to the server to do DPF Scan!");
const QString ScanNeedsName = QStringLiteral("A Valid Drive Name must be entered before a DPF Scan can be performed!");
const QString ScanNeedsNode = QStringLiteral("A Valid Node Addresss must be entered before a DPF Scan can be performed!");
const QString NoMatchingDPF = QStringLiteral("no DPF File matching the drive has been registered.\n");

void ShowScanWarning(const QString& text)
{
    platform::MessageBox(text, txt::Warning, platform::TMsgIcon::Warning);
}

// A text the workspace file could not hold (it would split a line or turn it
// into another kind of line) is refused with the reason; true when refused.
bool RefuseWorkspaceField(const QString& what, const QString& text, bool isName)
{
    // An empty problem means that the text is acceptable; otherwise it completes the sentence
    // shown in the box.
    const QString problem = TProjectDatabase::WorkspaceFieldProblem(text, isName);
    if (problem.isEmpty())
        return false;
    ShowErrorBox(what + QStringLiteral(" cannot be used because ") + problem + QLatin1Char('!'));
    return true;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    // Auto-default is off because a focused Browse or Scan button would otherwise take Enter for
    // itself; OK alone is made the default button.
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TDevicePropertiesDialog::TDevicePropertiesDialog(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("DevicePropertiesDialog"));
    setWindowTitle(DialogCaption);

    DevicePropFrame = new QFrame(this);
    DevicePropFrame->setObjectName(QStringLiteral("DevicePropFrame"));
    DevicePropFrame->setFrameShape(QFrame::StyledPanel);

    txtDevicePropDeviceName = MakeEdit(DevicePropFrame, "txtDevicePropDeviceName");
    txtDevicePropNodeAddress = MakeEdit(DevicePropFrame, "txtDevicePropNodeAddress");
    txtDevicePropDPFFileName = MakeEdit(DevicePropFrame, "txtDevicePropDPFFileName");
    // The file comes from the browser or the scan; typed text would never be used.
    txtDevicePropDPFFileName->setReadOnly(true);
    DevicePropMemo = new QTextEdit(DevicePropFrame);
    DevicePropMemo->setObjectName(QStringLiteral("DevicePropMemo"));
    DevicePropMemo->setAcceptRichText(false);
    DevicePropMemo->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));

    DeviceNameLabel = MakeLabel(DevicePropFrame, "DeviceNameLabel", QStringLiteral("Drive &Name:"),
                                txtDevicePropDeviceName);
    NodeAddressLabel = MakeLabel(DevicePropFrame, "NodeAddressLabel", QStringLiteral("Node &Address:"),
                                 txtDevicePropNodeAddress);
    DPFFileNameLabel = MakeLabel(DevicePropFrame, "DPFFileNameLabel", QStringLiteral("Select &DPF File:"),
                                 txtDevicePropDPFFileName);
    DescriptionLabel = MakeLabel(DevicePropFrame, "DescriptionLabel", QStringLiteral("Drive De&scription:"),
                                 DevicePropMemo);

    DevicePropBrowseButton = MakeButton(DevicePropFrame, "DevicePropBrowseButton", QStringLiteral("DPF Browse..."));
    DevicePropScanButton = MakeButton(DevicePropFrame, "DevicePropScanButton", QStringLiteral("DPF Scan"));
    DevicePropOKBtn = MakeButton(this, "DevicePropOKBtn", QStringLiteral("&OK"));
    DevicePropOKBtn->setDefault(true);
    DevicePropCancelBtn = MakeButton(this, "DevicePropCancelBtn", QStringLiteral("&Cancel"));

    BindButton(DevicePropOKBtn, platform::mrOk, [this] { DevicePropOKBtnClick(); });
    BindButton(DevicePropCancelBtn, platform::mrCancel);
    connect(DevicePropBrowseButton, &QPushButton::clicked, this, &TDevicePropertiesDialog::DevicePropBrowseButtonClick);
    connect(DevicePropScanButton, &QPushButton::clicked, this, &TDevicePropertiesDialog::DevicePropScanButtonClick);

    auto* fields = new QGridLayout(DevicePropFrame);
    fields->addWidget(DeviceNameLabel, 0, 0);
    fields->addWidget(txtDevicePropDeviceName, 0, 1, 1, 2);
    fields->addWidget(NodeAddressLabel, 1, 0);
    fields->addWidget(txtDevicePropNodeAddress, 1, 1, 1, 2);
    fields->addWidget(DPFFileNameLabel, 2, 0);
    fields->addWidget(txtDevicePropDPFFileName, 2, 1);
    auto* dpfButtons = new QHBoxLayout;
    dpfButtons->addWidget(DevicePropBrowseButton);
    dpfButtons->addWidget(DevicePropScanButton);
    fields->addLayout(dpfButtons, 2, 2);
    fields->addWidget(DescriptionLabel, 3, 0, Qt::AlignTop);
    fields->addWidget(DevicePropMemo, 3, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(DevicePropOKBtn);
    buttons->addWidget(DevicePropCancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DevicePropFrame);
    layout->addLayout(buttons);
}

TDevicePropertiesDialog::~TDevicePropertiesDialog()
{
    // A scan still running has put its short time-out into the shared communication interface, and
    // that must not outlive the dialog.
    if (Scanning)
        EndScan();
}

// --- Preparing -------------------------------------------------------------------

void TDevicePropertiesDialog::PrepareNewDrive(const QString& NodeText)
{
    setWindowTitle(txt::ConfigureNewDrive);
    EditMode = 0;
    TargetWindow = nullptr;
    // Finds the lowest free number: with Drive1 and Drive3 in use the name becomes Drive2. The -1
    // leaves no drive out of the comparison, as the new one is not in the store yet. Without a
    // store the name is Drive1.
    int n = 1;
    while (ProjectDB && !ProjectDB->IsDeviceNameUnique(QStringLiteral("Drive") + QString::number(n), -1))
        ++n;
    txtDevicePropDeviceName->setText(QStringLiteral("Drive") + QString::number(n));
    // Typing replaces the proposed name.
    txtDevicePropDeviceName->selectAll();
    txtDevicePropDeviceName->setFocus();
    txtDevicePropNodeAddress->setText(NodeText);
    // A new drive starts without a file: OK must not take the file of the
    // drive the dialog showed last, which the empty field does not show.
    DPFFileName.clear();
    txtDevicePropDPFFileName->clear();
    txtDevicePropDPFFileName->setToolTip(QString());
    SetDescription({});
}

void TDevicePropertiesDialog::PrepareEditDrive(TQuillonDeviceForm* Form)
{
    TargetWindow = Form;
    if (!Form || !Form->Device)
        return;
    const TDeviceType& drive = *Form->Device;
    setWindowTitle(EditDriveCaption);
    // Together with TargetWindow this lets SkipIndex find the edited drive in the store.
    EditMode = 1;
    DevicePropScanButton->setVisible(true);
    txtDevicePropDeviceName->setText(drive.Name);
    txtDevicePropNodeAddress->setText(QString::number(drive.NodeAddress));
    ShowDPFFile(drive.DPFFileName);
    // The full path is kept here, since the field shows the bare name only and the path could not
    // be recovered from it.
    DPFFileName = drive.DPFFileName;
    SetDescription(drive.Description);
}

void TDevicePropertiesDialog::ShowDPFFile(const QString& Path)
{
    txtDevicePropDPFFileName->setText(platform::BareFileName(Path));
    // Qt shows a tool tip that looks like rich text as such, so the path goes through
    // PlainToolTip.
    txtDevicePropDPFFileName->setToolTip(PlainToolTip(Path));
}

void TDevicePropertiesDialog::SetDescription(const QStringList& Lines)
{
    DevicePropMemo->setPlainText(Lines.join(QLatin1Char('\n')));
    DevicePropMemo->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
}

QStringList TDevicePropertiesDialog::DescriptionLines() const
{
    // The lines "a" and "b", each ended by a break, come back as exactly these two. A single break
    // gives one empty line, unlike an empty memo, which gives no lines at all.
    QString text = DevicePropMemo->toPlainText();
    if (text.isEmpty())
        return {};
    // A last line break ends the last line; it does not start another.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

int TDevicePropertiesDialog::SkipIndex() const
{
    // The drive that the uniqueness checks must leave out, or -1 for none. Without it, OK on an
    // unchanged drive would fail because the drive would count as its own duplicate.
    if (EditMode == 1 && TargetWindow && ProjectDB)
        return ProjectDB->IndexOfDeviceForm(TargetWindow);
    return -1;
}

// --- Validation --------------------------------------------------------------------

bool TDevicePropertiesDialog::ValidateDriveName(const QString& Text, int SkipIndex)
{
    // The checks go from missing through unusable to already taken, and a failure shows its own
    // box. DriveName is written only when they all pass; since a scan runs them too, it can change
    // before the user has clicked OK.
    if (Text.isEmpty()) {
        ShowErrorBox(NameMissing);
        return false;
    }
    if (RefuseWorkspaceField(QStringLiteral("Drive Name"), Text, true))
        return false;
    if (ProjectDB && !ProjectDB->IsDeviceNameUnique(Text, SkipIndex)) {
        ShowErrorBox(NameNotUnique);
        return false;
    }
    DriveName = Text;
    return true;
}

bool TDevicePropertiesDialog::ValidateNodeAddress(const QString& Text, int SkipIndex)
{
    // The whole text as a decimal number, checked before it is narrowed to 16
    // bits: "65537" is no node, not node 1.
    const int node = StrToIntDef(Text.trimmed(), 0);
    // A text that is no number has become 0 and is judged by the range like any other value. The
    // limits come from the store or, without one, from the constants.
    const int low = ProjectDB ? ProjectDB->FirstNodeToProbe() : TProjectDatabase::FirstNodeAddress;
    const int high = ProjectDB ? ProjectDB->LastNodeToProbe() : TProjectDatabase::LastNodeAddress;
    if (node < low || node > high) {
        ShowErrorBox(QStringLiteral("Node Address must be integer between ") + QString::number(low)
                  + QStringLiteral(" and ") + QString::number(high) + QLatin1Char('!'));
        return false;
    }
    // The number is turned back into text for the comparison, so "007" is checked as "7" and
    // collides with a drive that already has node 7.
    if (ProjectDB && !ProjectDB->IsNodeAddressUnique(QString::number(node), SkipIndex)) {
        ShowErrorBox(NodeNotUnique);
        return false;
    }
    NodeAddress = qint16(node);
    return true;
}

bool TDevicePropertiesDialog::ValidateDPFFile(const QString& Path)
{
    // A new drive has an empty path until a file is browsed or found by a scan, and OK refuses it
    // like a missing file.
    if (Path.isEmpty() || !QFileInfo(Path).isFile()) {
        ShowErrorBox(DPFFileMissing);
        return false;
    }
    if (RefuseWorkspaceField(QStringLiteral("The DPF File"), Path, false))
        return false;
    DPFFileName = Path;
    return true;
}

bool TDevicePropertiesDialog::ValidateDescription(const QStringList& Lines)
{
    // Tested line by line, because the breaks between the lines are not part of any of them. The
    // first refused line ends the check.
    for (const QString& line : Lines) {
        if (RefuseWorkspaceField(QStringLiteral("Drive Description"), line, false))
            return false;
    }
    return true;
}

// --- Buttons -----------------------------------------------------------------------

void TDevicePropertiesDialog::DevicePropOKBtnClick()
{
    const int skip = SkipIndex();
    // The chain stops at the first failed check, so the user gets the boxes for one field at a
    // time. The file is checked through DPFFileName, as the text of its field lacks the folder.
    const bool valid = ValidateDriveName(txtDevicePropDeviceName->text(), skip)
                       && ValidateNodeAddress(txtDevicePropNodeAddress->text(), skip)
                       && ValidateDPFFile(DPFFileName) && ValidateDescription(DescriptionLines());
    // mrNone takes back the mrOk bound to the button, so the dialog stays open with the user's
    // entries still in the fields.
    if (!valid)
        SetModalResult(platform::mrNone);
}

void TDevicePropertiesDialog::DevicePropBrowseButtonClick()
{
    platform::TFileDialogRequest request;
    request.Kind = platform::TFileDialogRequest::Open;
    request.DefaultExt = txt::DPFExt;
    request.Filter = txt::DPFFilter;
    request.Title = txt::BrowseDPFTitle;
    request.InitialDir = DPFPath;
    const QString path = platform::ChooseFile(request);
    // An empty path means that no file was chosen, and the present one stays. A chosen path is
    // taken without a check here; OK tests it.
    if (path.isEmpty())
        return;
    DPFFileName = path;
    ShowDPFFile(path);
}

void TDevicePropertiesDialog::DevicePropScanButtonClick()
{
    // One scan at a time: a click while a scan (or a read of a scan the
    // dialog gave up) is outstanding would save the short time-out as the
    // user's and take another drive's answer for this one.
    if (Scanning || ScanSerial != 0)
        return;
    if (!ProjectDB || !ProjectDB->Connected) {
        ShowErrorBox(ScanNeedsConnection);
        return;
    }
    const int skip = SkipIndex();
    // The checks also store what they accept, and the request below is sent to the NodeAddress
    // stored this way. A failed check has already shown its own reason; the second box adds that
    // the scan cannot start without the entry.
    if (!ValidateDriveName(txtDevicePropDeviceName->text(), skip)) {
        ShowErrorBox(ScanNeedsName);
        return;
    }
    if (!ValidateNodeAddress(txtDevicePropNodeAddress->text(), skip)) {
        ShowErrorBox(ScanNeedsNode);
        return;
    }
    if (!CommunicationInterface)
        return;

    txtDevicePropDPFFileName->clear();
    // The order matters: the handlers have to be registered and the scan's time-out in force
    // before the request goes out. Otherwise the answer could find no receiver, or a silent node
    // would be waited for as long as the user's time-out lasts.
    CommunicationInterface->RegisterRequester(ridDeviceProperties, this, &TDevicePropertiesDialog::OnScanReadReply,
                                              &TDevicePropertiesDialog::OnScanError);
    CommunicationInterface->UseIdentificationTimeout(ScanTimeoutMs);
    Scanning = true;
    ScanSerial = CommunicationInterface->ReadHoldingRegisters(quint16(NodeAddress), IdentificationAddress,
                                                              IdentificationCount, ridDeviceProperties);
    UpdateScanButton();
}

void TDevicePropertiesDialog::UpdateScanButton()
{
    // Enabled only when no scan runs and no answer is outstanding. When the dialog closes during a
    // scan, Scanning becomes false but ScanSerial stays set, so the button remains off until the
    // late answer or error arrives.
    DevicePropScanButton->setEnabled(!Scanning && ScanSerial == 0);
}

void TDevicePropertiesDialog::EndScan()
{
    // ScanSerial is not cleared here, because after an early close the answer is still to come and
    // must be recognised. The communication interface may already be gone when the destructor
    // calls this, hence the test.
    Scanning = false;
    if (CommunicationInterface)
        CommunicationInterface->RestoreUserTimeout();
    UpdateScanButton();
}

// --- Scan results --------------------------------------------------------------------

bool TDevicePropertiesDialog::TakeScanResult(const TRequestIdentity& Request)
{
    // Decides for both handlers whether an answer counts. The result is true only for the awaited
    // serial while the dialog is still scanning; an answer to any other request is ignored.
    if (ScanSerial == 0 || Request.Serial != ScanSerial)
        return false;
    // Cleared before the calls below, since UpdateScanButton enables the button only when this is
    // 0.
    ScanSerial = 0;
    if (!Scanning) {
        // The answer of a scan the dialog gave up when it closed.
        UpdateScanButton();
        return false;
    }
    // The user's time-out is back before any box opens its own event loop.
    EndScan();
    return true;
}

void TDevicePropertiesDialog::OnScanReadReply(const TRequestIdentity& Request, const qint16* Values)
{
    if (!TakeScanResult(Request))
        return;
    if (!Values) {
        ShowScanWarning(txt::DPFScanSelectManually);
        return;
    }
    // The registers arrive as revision, application and product code, the reverse of the order
    // FindRegisteredDPF takes, and IdentificationCount must be at least 3 for these reads. The
    // codes are held signed: 40000 is stored as -25536, and the cast to quint16 below makes it
    // 40000 again for the search.
    ScannedProductIDCode = Values[2];
    ScannedApplIDCode = Values[1];
    ScannedRevisionCode = Values[0];
    const int index = ProjectDB ? ProjectDB->FindRegisteredDPF(quint16(ScannedProductIDCode),
                                                               quint16(ScannedApplIDCode),
                                                               quint16(ScannedRevisionCode))
                                : -1;
    // A missing store also gives -1, so after this test ProjectDB is not null.
    if (index < 0) {
        ShowScanWarning(txt::DPFScanFailed + NoMatchingDPF + txt::DPFScanSelectManually);
        return;
    }
    DPFFileName = ProjectDB->RegisteredDPFs[size_t(index)]->DPFFile;
    ShowDPFFile(DPFFileName);
}

void TDevicePropertiesDialog::OnScanError(const TRequestIdentity& Request, int ErrorCode, const QString&)
{
    if (!TakeScanResult(Request))
        return;
    QString reason;
    // Only a time-out and a port failure have a text of their own; the other codes share one.
    switch (ErrorCode) {
    case ceTimeout: reason = txt::DPFScanNoDrive; break;
    case ceComPortFailure: reason = txt::DPFScanComPort; break;
    default: reason = txt::DPFScanNotCapable; break;
    }
    ShowScanWarning(txt::DPFScanFailed + reason + txt::DPFScanSelectManually);
}

void TDevicePropertiesDialog::FormClose()
{
    // The scan's answer, should it still come, changes nothing now; the
    // user's time-out is in force again at once.
    if (Scanning)
        EndScan();
}
