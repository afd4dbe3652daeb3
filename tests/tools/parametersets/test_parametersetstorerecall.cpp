// The parameter-set dialog on a drive window at node 5 of the small test
// drive (PS200.dpf): its modes, the transfers against the simulated drive on
// the line in memory (exact frames, statuses and conflict lists; failures and
// the pause after the application parameter cost no wall time), late replies
// through the real serial component, the store -> file -> recall round trip
// against a hand-written file, the recall's DPF switch and the comparisons'
// first steps.
#include "ToolFixture.h"
#include "CommunicationInterface.h"
#include "ComPortRegistry.h"
#include "DesktopShow.h"
#include "EventWait.h"
#include "DPFDefinition.h"
#include "DPFRegistryType.h"
#include "ParameterData.h"
#include "ParameterSetStoreRecallInterface.h"
#include "PlainToolTip.h"
#include "SerialPort.h"
#include "SimulatedDriveLine.h"
#include "FileBytes.h"
#include "TextConstants.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>

using TRefusedRegisters = QMap<int, int>;   // register -> exception code

namespace {

constexpr int Node = 5;
constexpr int Patience = 10000;   // ms a transfer may take on a loaded machine

// Each character of an ASCII text as one 16-bit unit, low byte first.
QByteArray Utf16(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A parameter-set file of the test drive's codes with these parameter sections.
QByteArray SetFile(const QString& sections, int applCode = 1, int revCode = 3)
{
    return Utf16(QStringLiteral("[DriveProperties]\r\nDRIVE_NAME=Pump1\r\nDPF_FILE=C:\\dpf\\PS200P.dpf\r\n"
                                "PRODUCT_CODE=200\r\nAPPL_CODE=%1\r\nREV_CODE=%2\r\n")
                     .arg(applCode)
                     .arg(revCode)
                 + sections);
}

QString Record(int k, const QString& name, int address, int value)
{
    return QStringLiteral("[PARAMETER_%1]\r\nNAME=%2\r\nMODBUS=%3\r\nVALUE=%4\r\n").arg(k).arg(name).arg(address).arg(value);
}

QString ErrorText(int code)
{
    return TCommunicationInterface::GetErrorText(code);
}

// The frames the drives received since the last call, without their CRCs
// (the line takes only frames with a good CRC), in hex.
QStringList TakeFrames(QList<TSimulatedDrives::TRequest>& requests)
{
    QStringList frames;
    for (const auto& request : requests)
        frames << QString::fromLatin1(request.Frame.left(request.Frame.size() - 2).toHex());
    requests.clear();
    return frames;
}

} // namespace

// What every fixture below does with the dialog on the test drive.
class TDialogDriver {
public:
    // The fixture's tools, made after this part of it.
    explicit TDialogDriver(TToolFixture& tools) : Host(tools) {}
    TDialogDriver(const TDialogDriver&) = delete;
    TDialogDriver& operator=(const TDialogDriver&) = delete;

    // The drive Pump1 at node 5 of the test DPF, online, and the dialog.
    void AddPump()
    {
        for (const char* name : {"PS200.dpf", "PS200P.dpf"})
            QFile::copy(QStringLiteral(QUILLON_RESOURCES "/../tests/fixtures/dpf/") + QLatin1String(name),
                        Host.Folder.Path(QStringLiteral("DPF/") + QLatin1String(name)));
        ProjectDB->Online = true;
        ProjectDB->WorkspaceFileName = Host.Folder.Path(QStringLiteral("Workspace/plant.north.qws"));
        Drive = Host.AddDrive(QStringLiteral("Pump1"), Node, Dpf(QStringLiteral("PS200.dpf")));
        Dialog = ParameterSetStoreRecallInterface;
        Dialog->DateText = [] { return QStringLiteral("12/17/26 10:11:12"); };
    }
    void CloseDialog()
    {
        if (Dialog && Dialog->isVisible())
            Dialog->done(platform::mrCancel);
    }

    QString Dpf(const QString& name) const { return Host.Folder.Path(QStringLiteral("DPF/") + name); }
    QString SetPath(const QString& name) const { return Host.Folder.Path(QStringLiteral("ParameterSets/") + name); }
    // The end message of a recall of the set `name` that left `conflicts` conflicts.
    QString RecalledWithConflicts(const QString& name, qsizetype conflicts) const
    {
        return txt::RecallPrefix + SetPath(name) + txt::RecallWithConflicts + QString::number(conflicts)
               + txt::ConflictsSuffix;
    }

    // Sets the mode up and shows the dialog; `script` runs inside its modal
    // loop and must end it. True when the dialog reports Cancelled.
    bool Run(TStoreRecallMode mode, std::function<void()> script)
    {
        Host.Responder->AnswerDialog([script](QDialog*) { script(); });
        TQuillonDeviceForm::Tools.SetupStoreRecall(Drive, mode);
        return TQuillonDeviceForm::Tools.ShowStoreRecall();
    }

    bool WaitForTransferEnd() const
    {
        return WaitUntil([this] { return !Dialog->TransferRunning(); }, Patience);
    }

    // Types a file name and presses the action button.
    void Act(const QString& fileName)
    {
        Dialog->StoreRecallFileNameEditBox->setText(fileName);
        QTest::mouseClick(Dialog->StoreRecallActionButton, Qt::LeftButton);
    }

    void WriteSet(const QString& name, const QByteArray& bytes) const
    {
        QFile file(SetPath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QStringList Conflicts() const
    {
        QStringList lines;
        for (int i = 0; i < Dialog->StoreRecallListBox->count(); ++i)
            lines << Dialog->StoreRecallListBox->item(i)->text();
        return lines;
    }
    QString Status() const { return Dialog->StoreRecallStatusBar->currentMessage(); }
    TPARAMETER_DATA* Cell(int address) const { return Drive->Cell(Drive->FindParameterByModbusAddress(qint16(address))); }

    TToolFixture& Host;
    TQuillonDeviceForm* Drive = nullptr;
    TParameterSetStoreRecallInterface* Dialog = nullptr;
};

// The tools, the simulated line on a pseudo-terminal with the test drive at
// node 5 and the communication interface on it through the real serial
// component: for replies that come late, after the request they answer was
// given up.
class TSerialSetFixture : public TToolFixture, public TDialogDriver {
public:
    TSerialSetFixture() : TToolFixture(Simulated), TDialogDriver(static_cast<TToolFixture&>(*this))
    {
        // Every drive answers: a long time-out keeps a loaded machine from
        // sending a request twice.
        Comm->SetTimeoutMs(1000);
        Comm->Timer1->stop();
        AddPump();
        Sim->SetRegisters(Node, 101, {501, 102, 103, 4, 1, 1006});
        Sim->SetRegisters(Node, 201, {0, 8, 9});
        Sim->Requests.clear();
        QObject::connect(Sim.get(), &TSimulatedDriveLine::RequestReceived, Sim.get(), [this] { ++RequestsSeen; });
        QObject::connect(Sim.get(), &TSimulatedDriveLine::ReplySent, Sim.get(), [this] {
            ++RepliesSent;
            ArrivalsAtLastReply = Arrivals;
        });
        QObject::connect(Comm->DriveComPort(), &platform::TSerialLine::TriggerAvail, Sim.get(), [this] { ++Arrivals; });
    }
    ~TSerialSetFixture() { CloseDialog(); }

    QStringList Frames() { return TakeFrames(Sim->Requests); }

    // Every request on the line has its reply, and the program's port has
    // taken bytes after the last of them: a late reply has been dealt with.
    bool WaitForEveryReply() const
    {
        return WaitUntil([this] { return RepliesSent == RequestsSeen && Arrivals > ArrivalsAtLastReply; },
                         Patience);
    }

    int RequestsSeen = 0;
    int RepliesSent = 0;
    int Arrivals = 0;
    int ArrivalsAtLastReply = 0;
};

// The same drive on the line in memory: a request nobody answers times out
// as soon as the program is idle, so failures cost no wall time, and the
// pause after the application parameter ends when the test says so.
// Refusal: an exception by which the drive refuses (2, no such register);
// CommFailure, Busy and Parity: the exceptions of a passing trouble (4, 6, 8).
enum class TFault { Timeout, Refusal, CommFailure, Busy, Parity, BadCrc, PortFailure };
Q_DECLARE_METATYPE(TFault)

class TSetFixture : public TToolFixture, public TDialogDriver {
public:
    TSetFixture() : TToolFixture(TToolFixture::Drives), TDialogDriver(static_cast<TToolFixture&>(*this)), Drives(DriveLine->Drives)
    {
        AddPump();
        Drives.SetRegisters(Node, 101, {501, 102, 103, 4, 1, 1006});
        Drives.SetRegisters(Node, 201, {0, 8, 9});
        Drives.Requests.clear();
    }
    ~TSetFixture() { CloseDialog(); }

    QStringList Frames() { return TakeFrames(Drives.Requests); }

    // The pause after the application parameter ends, as its timer would.
    void EndPause()
    {
        QTimer* pause = Dialog->WriteFaultMsgTimer;
        QVERIFY(pause->isActive());
        QCOMPARE(pause->interval(), TParameterSetStoreRecallInterface::ApplicationChangePauseMs);
        pause->stop();
        Dialog->WriteFaultMsgTimerTimer();
    }

    // Every request to the drive fails this way from now on.
    void Inject(TFault fault)
    {
        TSimulatedDrives::TDrive& drive = Drives.Drive(Node);
        switch (fault) {
        case TFault::Timeout: drive.Silent = true; break;
        case TFault::Refusal:
        case TFault::CommFailure:
        case TFault::Busy:
        case TFault::Parity: drive.ExceptionCode = ErrorCodeOf(fault); break;
        case TFault::BadCrc: drive.CorruptCrcs = -1; break;
        case TFault::PortFailure: DriveLine->FailWrites = true; break;
        }
    }
    static int ErrorCodeOf(TFault fault)
    {
        switch (fault) {
        case TFault::Timeout: return 65537;
        case TFault::Refusal: return 2;
        case TFault::CommFailure: return 4;
        case TFault::Busy: return 6;
        case TFault::Parity: return 8;
        case TFault::BadCrc: return 16;
        case TFault::PortFailure: return 65536;
        }
        return 0;
    }

    quint16 Register(int address) { return Drives.Register(Node, address); }

    TSimulatedDrives& Drives;
};

class TestParameterSetStoreRecall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void setupOfTheModes_data();
    void setupOfTheModes();
    void blockSizeAndWriteMode_data();
    void blockSizeAndWriteMode();
    void defaultFileNamesStayInTheirFolder_data();
    void defaultFileNamesStayInTheirFolder();
    void transfers_data();
    void transfers();
    void storeFileRecallRoundTrip();
    void advancedStoreListAndOrder();
    void storeOverwriteAndFailedWrite();
    void recallOfflineAndCodeQuestions();
    void recallSwitchesTheDPF();
    void damagedFilesEndInAMessage_data();
    void damagedFilesEndInAMessage();
    void comparisonFirstSteps();
    void staleResultOfACancelledTransfer();
    void pauseTimerOfACancelledDownload();
    void closeBoxCountsAsCancel();

    // The desktop showing the dialog again; keyboard and screen reader.
    void shownAgainByTheDesktop();
    void tabPassesTheListOutOfSight();
    void enterInTheFileNameBox();
    void advancedStoreItemStatesForAScreenReader();
    void recallFailures_data();
    void recallFailures();
    void storeFailures_data();
    void storeFailures();
    void recordWithoutValue();
    void defaultsReportWaitsForTheRead();
    void reportRetryAfterAFailedWrite_data();
    void reportRetryAfterAFailedWrite();
    void recallQuestionOutlivesItsDrive_data();
    void recallQuestionOutlivesItsDrive();
    void fileWithoutAnyValue();
    void busyBlockOnTheSerialLine_data();
    void busyBlockOnTheSerialLine();
    void comparisonReportsItsOwnRead_data();
    void comparisonReportsItsOwnRead();
};

void TestParameterSetStoreRecall::init()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.5.1"));
}

void TestParameterSetStoreRecall::setupOfTheModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("fileControls");
    QTest::addColumn<bool>("fullHeight");

    QTest::newRow("advanced store") << int(smAdvancedStore) << "Advanced Parameter Set Store"
                                    << "Save to Selected File"
                                    << "ParameterSets/plant.north_Pump1.qps" << false << true;
    QTest::newRow("store") << int(smStore) << "Parameter Set Store"
                           << "Save to Selected File"
                           << "ParameterSets/plant.north_Pump1.qps" << false << false;
    QTest::newRow("recall") << int(smRecall) << "Parameter Set Recall"
                            << "Recall Selected File" << "" << true << false;
    QTest::newRow("compare to drive") << int(smCompareFileToDrive) << "Compare Parameter Set to Drive Report"
                                      << "Compare File to Drive" << "" << true << false;
    QTest::newRow("compare to drive report")
        << int(smCompareFileToDriveReport) << "Compare Parameter Set to Drive Report"
        << "Save to Selected File"
        << "HTMLReports/plant.north_Pump1_Compare_Drive.html" << true << false;
    QTest::newRow("compare to buffer") << int(smCompareFileToBuffer) << "Compare Saved Parameter Set to PC Buffer"
                                       << "Recall Selected File" << "" << true << false;
    QTest::newRow("fault log report") << int(smFaultLogReport) << "Fault Log Report"
                                      << "Save to Selected File"
                                      << "HTMLReports/plant.north_Pump1_FaultLog.html" << false << false;
}

void TestParameterSetStoreRecall::setupOfTheModes()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(bool, fileControls);
    QFETCH(bool, fullHeight);
    TSetFixture f;
    TParameterSetStoreRecallInterface& d = *f.Dialog;
    d.StoreRecallActionButton->setEnabled(false);
    d.Setup(f.Drive, TStoreRecallMode(mode));
    QCOMPARE(d.windowTitle(), caption);
    QCOMPARE(d.StoreRecallActionButton->text(), action);
    QCOMPARE(d.SelectedFileName, file.isEmpty() ? QString() : f.Folder.Path(file));
    QCOMPARE(d.StoreRecallFileNameEditBox->text(), platform::BareFileName(file));
    // No fault-log reading runs here, so the fault-log report may be written at once.
    QCOMPARE(d.StoreRecallActionButton->isEnabled(), fileControls || mode == smFaultLogReport);
    QCOMPARE(d.StoreRecallBrowseButton->isEnabled(), fileControls || mode == smFaultLogReport);
    QCOMPARE(d.height(), fullHeight ? d.width() : d.width() / 2);
    QCOMPARE(d.AdvancedStoreCheckAll->isVisibleTo(&d), mode == smAdvancedStore);
    QVERIFY(!d.StoreRecallActionButton->accessibleName().isEmpty());
    // The list's prompt shows with the list, whole (wrapped where the check
    // buttons leave too little room), never under the buttons nor the list.
    QLabel* prompt = d.StoreRecallListBoxPrompt;
    QCOMPARE(prompt->isVisibleTo(&d), fullHeight);
    if (fullHeight) {
        if (prompt->wordWrap())
            QVERIFY(prompt->height() >= prompt->heightForWidth(prompt->width()));
        else
            QVERIFY(prompt->width() >= prompt->sizeHint().width());
        if (d.AdvancedStoreCheckAll->isVisibleTo(&d))
            QVERIFY(prompt->geometry().right() < d.AdvancedStoreCheckAll->x());
        QVERIFY(prompt->geometry().bottom() < d.StoreRecallCheckListBox->y());
        QVERIFY(prompt->geometry().bottom() < d.StoreRecallListBox->y());
    }
}

void TestParameterSetStoreRecall::blockSizeAndWriteMode_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("product");
    QTest::addColumn<bool>("multipleBefore");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<bool>("multipleAfter");
    QTest::addColumn<QString>("message");

    QTest::newRow("Modbus, product 6") << "Modbus" << 6 << false << 4 << true << "";
    QTest::newRow("Modbus, product 21") << "Modbus" << 21 << true << 8 << false << "";
    QTest::newRow("Modbus, product 30") << "Modbus" << 30 << true << 8 << false << "";
    QTest::newRow("Modbus, product 200") << "Modbus" << 200 << false << 8 << true << "";
    QTest::newRow("Modbus6") << "Modbus6" << 21 << false << 6 << false << "";
    QTest::newRow("Modbus 6 with a blank") << "Modbus 6" << 21 << true << 6 << true << "";
    QTest::newRow("Modbus12 is kept to 8") << "Modbus12" << 21 << true << 8 << true << "";
    QTest::newRow("Modbus0") << "Modbus0" << 200 << false << 4 << false << "";
    QTest::newRow("Modbus-3") << "Modbus-3" << 200 << true << 4 << true << "";
    QTest::newRow("Modbus followed by text") << "ModbusRTU" << 6 << false << 4 << true << "";
    QTest::newRow("lower case") << "modbus" << 200 << false << 0 << false
                                << "Unknown protocol, cannot complete data transfer!\nDPF file possibly corrupt.";
    QTest::newRow("empty") << "" << 200 << false << 0 << false
                           << "No comm protocol specified,\ncannot complete data transfer!\nDPF file possibly corrupt.";
}

void TestParameterSetStoreRecall::blockSizeAndWriteMode()
{
    QFETCH(QString, protocol);
    QFETCH(int, product);
    QFETCH(bool, multipleBefore);
    QFETCH(int, blockSize);
    QFETCH(bool, multipleAfter);
    QFETCH(QString, message);
    TSetFixture f;
    // The definition is the workspace store's cached one: put it back.
    const QString original = f.Drive->DPFDefinition->Revision.Protocol;
    const auto restore = qScopeGuard([&] { f.Drive->DPFDefinition->Revision.Protocol = original; });
    f.Drive->DPFDefinition->Revision.Protocol = protocol;
    if (!message.isEmpty())
        f.Responder->AnswerBox(platform::mrOk);
    f.Drive->Device->ProductIDCode = quint16(product);
    f.Comm->UsePresetMultiple = multipleBefore;
    f.Dialog->Setup(f.Drive, smRecall);
    f.Dialog->FormShow();
    QCOMPARE(int(f.Dialog->MaxRegsPerBlock), blockSize);
    QCOMPARE(f.Comm->UsePresetMultiple, multipleAfter);
    const auto& boxes = f.Responder->Boxes;
    QCOMPARE(boxes.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(boxes[0].Text, message);
        QCOMPARE(boxes[0].Caption, QStringLiteral("Error"));
        QCOMPARE(boxes[0].Icon, platform::TMsgIcon::None);
    }
    QVERIFY(f.Frames().isEmpty());
}

void TestParameterSetStoreRecall::defaultFileNamesStayInTheirFolder_data()
{
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "/any/where/plant.north.qws" << "Pump1" << "plant.north_Pump1.qps";
    QTest::newRow("workspace without a name") << "" << "Pump1" << "_Pump1.qps";
    QTest::newRow("workspace without a dot") << "/w/plant" << "Pump1" << "_Pump1.qps";
    QTest::newRow("separators and ..") << "C:\\w\\a.qws" << "../../etc/x" << "a_____etc_x.qps";
    QTest::newRow("control and refused characters") << "/w/p.qws" << "P\t1<>:\"|?*\\" << "p_P_1________.qps";
}

void TestParameterSetStoreRecall::defaultFileNamesStayInTheirFolder()
{
    QFETCH(QString, workspace);
    QFETCH(QString, drive);
    QFETCH(QString, name);
    const QString path = TParameterSetStoreRecallInterface::DefaultFileName(QStringLiteral("/prog/ParameterSets/"),
                                                                            workspace, drive, QString(),
                                                                            QStringLiteral("qps"));
    QCOMPARE(path, QStringLiteral("/prog/ParameterSets/") + name);
}

void TestParameterSetStoreRecall::transfers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("file");                // recall and comparison: the file read
    QTest::addColumn<TRefusedRegisters>("refused");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("conflicts");

    const TRefusedRegisters none;
    QTest::newRow("store: consecutive cells in blocks of 6 and 3")
        << int(smStore) << QByteArray() << none << QStringList{"050300640006", "050300c80003"}
        << txt::NoUploadConflicts << QStringList{};
    QTest::newRow("store: a failing block, then single steps")
        << int(smStore) << QByteArray() << TRefusedRegisters{{103, 4}}
        << QStringList{"050300640006", "050300640001", "050300650001", "050300660001",
                       "050300670001", "050300680001", "050300690001", "050300c80003"}
        << QStringLiteral("1") + txt::UploadConflicts
        << QStringList{QStringLiteral("Deceleration time(103): ") + ErrorText(4)};
    // The store leaves it out of the file: it is listed like any other.
    QTest::newRow("store: a register in no group is listed too")
        << int(smStore) << QByteArray() << TRefusedRegisters{{203, 2}}
        << QStringList{"050300640006", "050300c80003", "050300c80001", "050300c90001", "050300ca0001"}
        << QStringLiteral("1") + txt::UploadConflicts
        << QStringList{QStringLiteral("Spare setting(203): ") + ErrorText(2)};
    QTest::newRow("report: a register in no group fails unlisted")
        << int(smParameterSetReport) << QByteArray() << TRefusedRegisters{{203, 2}}
        << QStringList{"050300640001", "050300650005", "050300c80003", "050300c80001", "050300c90001",
                       "050300ca0001"}
        << txt::NoUploadConflicts << QStringList{};
    QTest::newRow("advanced store: a failed register is no conflict")
        << int(smAdvancedStore) << QByteArray() << TRefusedRegisters{{106, 2}}
        << QStringList{"050300640006", "050300640001", "050300650001", "050300660001",
                       "050300670001", "050300680001", "050300690001", "050300c80003"}
        << txt::NoUploadConflicts << QStringList{};
    QTest::newRow("report: the first read is one register")
        << int(smParameterSetReport) << QByteArray() << none
        << QStringList{"050300640001", "050300650005", "050300c80003"} << txt::NoUploadConflicts << QStringList{};
    QTest::newRow("comparison with the drive: unknown records are not read")
        << int(smCompareFileToDrive)
        << SetFile(Record(0, "Speed reference", 101, 1) + Record(1, "Acceleration time", 102, 2)
                   + Record(2, "Unknown", 107, 3) + Record(3, "Brake test", 201, 4) + Record(4, "Service code", 202, 5))
        << none << QStringList{"050300640002", "050300c80002"} << QStringLiteral("Uploading Parameter Brake test")
        << QStringList{};
    // A refused block is written again one register at a time from its
    // first record; each single write is judged alone (EditMode bit 0 is
    // set for 101 and 103, not for 102).
    QTest::newRow("download: a refused block, each record written again alone")
        << int(smRecall)
        << SetFile(Record(0, "Speed reference", 101, 600) + Record(1, "Acceleration time", 102, 200)
                   + Record(2, "Deceleration time", 103, 300))
        << TRefusedRegisters{{102, 2}}
        << QStringList{"05100064000306025800c8012c", "051000640001020258", "0510006500010200c8",
                       "05100066000102012c"}
        << txt::NoConflicts << QStringList{};
    QTest::newRow("download: a refused block, the refusal EditMode lists")
        << int(smRecall)
        << SetFile(Record(0, "Acceleration time", 102, 200) + Record(1, "Deceleration time", 103, 300)
                   + Record(2, "Speed reference", 101, 600))
        << TRefusedRegisters{{103, 2}}
        << QStringList{"0510006500020400c8012c", "0510006500010200c8", "05100066000102012c",
                       "051000640001020258"}
        << QStringLiteral("1") + txt::DownloadConflicts
        << QStringList{QStringLiteral("Deceleration time(103): ") + ErrorText(2)};
}

void TestParameterSetStoreRecall::transfers()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, file);
    QFETCH(TRefusedRegisters, refused);
    QFETCH(QStringList, frames);
    QFETCH(QString, status);
    QFETCH(QStringList, conflicts);
    TSetFixture f;
    for (auto it = refused.begin(); it != refused.end(); ++it)
        f.Drives.Drive(Node).RegisterExceptions[it.key()] = it.value();
    if (!file.isEmpty())
        f.WriteSet(QStringLiteral("set.qps"), file);
    if (mode == smRecall)
        f.Responder->AnswerBox(platform::mrOk);   // the end message

    // The comparison read's end, and a recall without conflicts, close the dialog.
    const bool closesItself = mode == smCompareFileToDrive || (mode == smRecall && conflicts.isEmpty());
    QStringList shownConflicts;
    QString shownStatus, statusTip;
    const bool cancelled = f.Run(TStoreRecallMode(mode), [&] {
        if (!file.isEmpty())
            f.Act(QStringLiteral("set.qps"));
        QVERIFY(f.WaitForTransferEnd());
        shownConflicts = f.Conflicts();
        shownStatus = f.Status();
        statusTip = f.Dialog->StoreRecallStatusBar->toolTip();
        if (closesItself)
            QTRY_VERIFY(!f.Dialog->isVisible());
        else
            QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    QCOMPARE(f.Frames(), frames);
    QCOMPARE(shownStatus, status);
    // Status texts longer than the dialog is wide can be read whole.
    QVERIFY(statusTip.contains(status));
    QCOMPARE(shownConflicts, conflicts);
    QCOMPARE(cancelled, !closesItself);
    if (!conflicts.isEmpty())
        QCOMPARE(f.Dialog->height(), f.Dialog->width());
}

void TestParameterSetStoreRecall::storeFileRecallRoundTrip()
{
    TSetFixture f;
    const QString path = f.SetPath(QStringLiteral("plant.north_Pump1.qps"));
    f.Responder->AnswerBox(platform::mrOk);   // "written to file"
    const bool cancelled = f.Run(smStore, [&] {
        QVERIFY(f.WaitForTransferEnd());
        QVERIFY(f.Dialog->StoreRecallActionButton->isEnabled());
        QTest::mouseClick(f.Dialog->StoreRecallActionButton, Qt::LeftButton);
    });
    QVERIFY(!cancelled);
    QCOMPARE(f.Responder->Boxes.last().Text,
             QStringLiteral("Parameters without conflicts have been written to file:\n") + path);
    QCOMPARE(f.Responder->Boxes.last().Caption, QStringLiteral("Information"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString golden = QStringLiteral("[DriveProperties]\r\n"
                                          "DRIVE_NAME=Pump1\r\n"
                                          "FILE_PATH=%1\r\n"
                                          "DPF_FILE=%2\r\n"
                                          "NODE_ADDRESS=5\r\n"
                                          "DATE=12/17/26 10:11:12\r\n"
                                          "CREATOR=Quillon\r\n"
                                          "CREATOR_REV=Version 2.5.1\r\n"
                                          "PRODUCT_CODE=200\r\n"
                                          "APPL_CODE=1\r\n"
                                          "REV_CODE=3\r\n"
                                          "[PARAMETER_0]\r\nNAME=Speed reference\r\nMODBUS=101\r\nVALUE=501\r\n"
                                          "[PARAMETER_1]\r\nNAME=Acceleration time\r\nMODBUS=102\r\nVALUE=102\r\n"
                                          "[PARAMETER_2]\r\nNAME=Deceleration time\r\nMODBUS=103\r\nVALUE=103\r\n"
                                          "[PARAMETER_3]\r\nNAME=Drive status\r\nMODBUS=104\r\nVALUE=4\r\n"
                                          "[PARAMETER_4]\r\nNAME=Application\r\nMODBUS=105\r\nVALUE=1\r\n"
                                          "[PARAMETER_5]\r\nNAME=Motor current\r\nMODBUS=106\r\nVALUE=1006\r\n"
                                          "[PARAMETER_6]\r\nNAME=Brake test\r\nMODBUS=201\r\nVALUE=0\r\n"
                                          "[PARAMETER_7]\r\nNAME=Service code\r\nMODBUS=202\r\nVALUE=8\r\n"
                                          "[PARAMETER_8]\r\nNAME=Spare setting\r\nMODBUS=203\r\nVALUE=9\r\n")
                                 .arg(path, f.Dpf(QStringLiteral("PS200.dpf")));
    const QByteArray written = file.readAll();
    // Line by line first, so that a difference shows where it is.
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(written.constData()), written.size() / 2)
                 .split(QStringLiteral("\r\n")),
             golden.split(QStringLiteral("\r\n")));
    QCOMPARE(written, Utf16(golden));
    QCOMPARE(f.Frames(), (QStringList{"050300640006", "050300c80003"}));

    // The drive and the buffer change; the recall online writes the stored
    // values back, skipping the registers the DPF does not let a download write.
    f.Drives.SetRegisters(Node, 101, {0, 0, 0, 0, 0, 0});
    f.Drives.SetRegisters(Node, 201, {0, 0, 0});
    f.Responder->AnswerBox(platform::mrOk);   // "recalled with no conflicts"
    const bool recallCancelled = f.Run(smRecall, [&] {
        f.Act(QStringLiteral("plant.north_Pump1.qps"));
        QVERIFY(f.WaitForTransferEnd());
    });
    QVERIFY(!recallCancelled);
    QCOMPARE(f.Frames(), (QStringList{"0510006400030601f500660067", "05100068000204000103ee", "05100" "0ca0001020009"}));
    QCOMPARE(f.Responder->Boxes.last().Text, txt::RecallPrefix + path + txt::RecallNoConflicts);
    QCOMPARE(f.Status(), txt::NoConflicts);
    for (const auto& [address, value] : std::vector<std::pair<int, int>>{
             {101, 501}, {102, 102}, {103, 103}, {104, 0}, {105, 1}, {106, 1006}, {201, 0}, {202, 0}, {203, 9}})
        QCOMPARE(int(f.Drives.Register(Node, address)), value);
    QCOMPARE(f.Dialog->FileRecordCount, 0);   // released when the dialog closed
}

void TestParameterSetStoreRecall::advancedStoreListAndOrder()
{
    TSetFixture f;
    f.Drives.SetRegisters(Node, 106, {0xFFFF});
    f.Drives.Drive(Node).RegisterExceptions[202] = 2;
    const QString path = f.SetPath(QStringLiteral("plant.north_Pump1.qps"));
    QStringList items;
    QList<bool> ticked, enabled;
    f.Responder->AnswerBox(platform::mrOk);
    f.Run(smAdvancedStore, [&] {
        QVERIFY(f.WaitForTransferEnd());
        QListWidget* list = f.Dialog->StoreRecallCheckListBox;
        for (int i = 0; i < list->count(); ++i) {
            items << list->item(i)->text().section(u'(', 0, 0);
            ticked << (list->item(i)->checkState() == Qt::Checked);
            enabled << list->item(i)->flags().testFlag(Qt::ItemIsEnabled);
        }
        QCOMPARE(list->item(4)->text(), QStringLiteral("Service code(202): ") + ErrorText(2));
        QVERIFY(f.Dialog->AdvancedStoreCheckAll->isEnabled());
        QTest::mouseClick(f.Dialog->AdvancedStoreCheckAll, Qt::LeftButton);   // ticks the disabled item too
        QCOMPARE(list->item(4)->checkState(), Qt::Checked);
        list->item(0)->setCheckState(Qt::Unchecked);   // Acceleration time
        QTest::mouseClick(f.Dialog->StoreRecallActionButton, Qt::LeftButton);
    });
    // Read-only, danger and ungrouped parameters are not offered; the
    // advanced-only one is offered unticked.
    QCOMPARE(items, (QStringList{"Acceleration time", "Application", "Deceleration time", "Motor current",
                                 "Service code", "Speed reference"}));
    QCOMPARE(ticked, (QList<bool>{true, true, true, true, false, true}));
    QCOMPARE(enabled, (QList<bool>{true, true, true, true, false, true}));
    QCOMPARE(f.Status(), txt::NoUploadConflicts);
    QCOMPARE(f.Responder->Boxes.last().Text,
             QStringLiteral("Selected Parameters have been written to file:\n") + path);

    // The application parameter first, in the former first item's place;
    // unticked and disabled items left out; values signed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains(Utf16(QStringLiteral("VALUE=-1\r\n"))));
    const TParameterSetFile read = ParseParameterSetFile(bytes);
    QStringList written;
    for (const auto& record : read.Records)
        written << QStringLiteral("%1 %2=%3").arg(record.Name).arg(record.ModbusAddress).arg(record.FileValue);
    QCOMPARE(written, (QStringList{"Application 105=1", "Deceleration time 103=103", "Motor current 106=-1",
                                   "Speed reference 101=501"}));
}

void TestParameterSetStoreRecall::storeOverwriteAndFailedWrite()
{
    TSetFixture f;
    ProjectDB->Online = false;
    const QString path = f.SetPath(QStringLiteral("plant.north_Pump1.qps"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    TScriptedResponder& r = *f.Responder;
    r.AnswerBox(platform::mrNo);    // overwrite? No
    r.AnswerBox(platform::mrOk);    // the failed write
    r.AnswerBox(platform::mrYes);   // overwrite? Yes
    r.AnswerBox(platform::mrOk);    // written
    f.Run(smStore, [&] {
        // Offline the buffer is stored as it stands: nothing is read.
        QCOMPARE(f.Status(), txt::NoUploadConflicts);
        QTest::mouseClick(f.Dialog->StoreRecallActionButton, Qt::LeftButton);
        QVERIFY(f.Dialog->isVisible());
        f.Act(QStringLiteral("no folder/x.qps"));
        QVERIFY(f.Dialog->isVisible());
        QVERIFY(f.Dialog->StoreRecallActionButton->isEnabled());
        f.Dialog->SelectedFileName = path;
        f.Act(QStringLiteral("plant.north_Pump1.qps"));
    });
    QCOMPARE(r.Boxes.size(), 4);
    QCOMPARE(r.Boxes[0].Text, QStringLiteral("The selected file already exists do you want to overwrite?"));
    QCOMPARE(r.Boxes[0].Caption, QStringLiteral("Warning"));
    QCOMPARE(r.Boxes[0].Buttons, int(platform::mbYesNo));
    QCOMPARE(r.Boxes[1].Caption, QStringLiteral("Error"));
    QCOMPARE(r.Boxes[1].Icon, platform::TMsgIcon::Error);
    QVERIFY(r.Boxes[1].Text.endsWith(f.SetPath(QStringLiteral("no folder/x.qps"))));
    QCOMPARE(r.Boxes[3].Text, QStringLiteral("Parameters without conflicts have been written to file:\n") + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const TParameterSetFile read = ParseParameterSetFile(file.readAll());
    QCOMPARE(read.Records.size(), size_t(9));
    QCOMPARE(read.Records[0].FileValue, qint16(500));   // the buffer's default
    QVERIFY(f.Frames().isEmpty());
}

void TestParameterSetStoreRecall::recallOfflineAndCodeQuestions()
{
    TSetFixture f;
    ProjectDB->Online = false;
    TScriptedResponder& r = *f.Responder;
    f.WriteSet(QStringLiteral("same.qps"), SetFile(Record(0, "A", 101, 11) + Record(1, "B", 107, 5)
                                                   + Record(2, "C", 101, 22) + Record(3, "D", 104, 44)));
    r.AnswerBox(platform::mrOk);
    QVERIFY(!f.Run(smRecall, [&] { f.Act(QStringLiteral("same.qps")); }));
    QCOMPARE(r.Boxes.last().Text, QStringLiteral("The Selected file has been written to the Local Parameter Buffer"));
    QCOMPARE(r.Boxes.last().Icon, platform::TMsgIcon::Information);
    QCOMPARE(int(f.Cell(101)->Value), 22);   // the later record wins
    QCOMPARE(int(f.Cell(104)->Value), 44);   // offline any access kind
    QCOMPARE(f.Dialog->FileRecordCount, 0);

    // Another revision: the question; No leaves everything as it was.
    f.WriteSet(QStringLiteral("rev.qps"), SetFile(Record(0, "A", 101, 99), 1, 4));
    r.AnswerBox(platform::mrNo);
    QVERIFY(f.Run(smRecall, [&] {
        f.Act(QStringLiteral("rev.qps"));
        QVERIFY(!f.Dialog->StoreRecallActionButton->isEnabled());
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    }));
    QCOMPARE(r.Boxes.last().Text, txt::MismatchContinue);
    QCOMPARE(r.Boxes.last().Caption, QStringLiteral("Warning"));
    QCOMPARE(r.Boxes.last().Buttons, int(platform::mbYesNo | platform::mbDefaultNo));
    QCOMPARE(int(f.Cell(101)->Value), 22);

    // Another application without a registered DPF file for it.
    f.WriteSet(QStringLiteral("appl.qps"), SetFile(Record(0, "A", 101, 99), 9));
    r.AnswerBox(platform::mrOk);
    f.Run(smRecall, [&] {
        f.Act(QStringLiteral("appl.qps"));
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    QCOMPARE(r.Boxes.last().Text, txt::NoMatchingDPF + QStringLiteral("PS200P.dpf"));
    QCOMPARE(r.Boxes.last().Caption, QStringLiteral("Error"));

    // No name, and a name of a file that does not exist.
    r.AnswerBox(platform::mrOk);
    r.AnswerBox(platform::mrOk);
    f.Run(smRecall, [&] {
        f.Act(QString());
        f.Act(QStringLiteral("missing.qps"));
        QVERIFY(f.Dialog->StoreRecallActionButton->isEnabled());
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    QCOMPARE(r.Boxes[r.Boxes.size() - 2].Text, txt::SelectSavedParamSet);
    QCOMPARE(r.Boxes.last().Text, txt::CannotOpenParamSet + f.SetPath(QStringLiteral("missing.qps")));
    QVERIFY(f.Frames().isEmpty());
}

void TestParameterSetStoreRecall::recallSwitchesTheDPF()
{
    TSetFixture f;
    ProjectDB->Online = false;
    ProjectDB->Modified = false;
    DPFRegistryType pump;
    pump.DPFFile = f.Dpf(QStringLiteral("PS200P.dpf"));
    pump.ProductIDCode = 200;
    pump.ApplIDCode = 2;
    pump.RevisionCode = 3;
    ProjectDB->RegisteredDPFs.push_back(std::make_unique<DPFRegistryType>(pump));
    f.WriteSet(QStringLiteral("pump.qps"), SetFile(Record(0, "Speed reference", 101, 77), 2));
    QSignalSpy replaced(f.Drive, &TQuillonDeviceForm::BufferAboutToBeReplaced);
    TScriptedResponder& r = *f.Responder;
    r.AnswerBox(platform::mrYes);
    r.AnswerBox(platform::mrOk);
    QVERIFY(!f.Run(smRecall, [&] { f.Act(QStringLiteral("pump.qps")); }));
    QCOMPARE(r.Boxes[0].Text, txt::ChangeDPFQuestion);
    QCOMPARE(r.Boxes[0].Caption, QStringLiteral("Error"));
    QCOMPARE(r.Boxes[0].Buttons, int(platform::mbYesNo | platform::mbDefaultNo));
    QCOMPARE(r.Boxes[0].Icon, platform::TMsgIcon::Error);
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(f.Drive->Device->DPFFileName, pump.DPFFile);
    QCOMPARE(int(f.Drive->Device->ApplIDCode), 2);
    QCOMPARE(int(f.Drive->DPFDefinition->Revision.ApplIDCode), 2);
    QCOMPARE(int(f.Cell(101)->Value), 77);
    QCOMPARE(int(f.Cell(102)->Value), 100);   // the new buffer's default
    QVERIFY(ProjectDB->Modified);
    QVERIFY(f.Drive->lblDeviceFormDPFFileName->text().contains(QStringLiteral("PS200P.dpf")));
}

void TestParameterSetStoreRecall::damagedFilesEndInAMessage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");   // the start of the one message shown, "" for none
    const QString noSet = QStringLiteral("The selected file holds no Parameter Set:\n");
    const QString written = QStringLiteral("The Selected file has been written to the Local Parameter Buffer");
    QTest::newRow("another first section") << Utf16(QStringLiteral("[PARAMETER_0]\r\nNAME=A\r\n")) << QString();
    QTest::newRow("odd byte count") << SetFile(QString()) + QByteArray(1, 'x') << noSet;
    QTest::newRow("empty") << QByteArray() << noSet;
    QTest::newRow("8-bit text") << QByteArray("[DriveProperties]\r\nPRODUCT_CODE=200\r\n") << noSet;
    QTest::newRow("byte-order mark") << QByteArray("\xFF\xFE", 2) + SetFile(Record(0, "A", 101, 5)) << written;
    QTest::newRow("missing codes") << Utf16(QStringLiteral("[DriveProperties]\r\n[P]\r\nMODBUS=101\r\n"))
                                   << txt::NoMatchingDPF;
    QTest::newRow("non-numbers and 70000")
        << SetFile(QStringLiteral("[P]\r\nMODBUS=x\r\nVALUE=1\r\n[Q]\r\nMODBUS=70000\r\nVALUE=y\r\n")) << written;
}

void TestParameterSetStoreRecall::damagedFilesEndInAMessage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TSetFixture f;
    ProjectDB->Online = false;
    f.WriteSet(QStringLiteral("damaged.qps"), bytes);
    if (!message.isEmpty())
        f.Responder->AnswerBox(platform::mrOk);
    f.Run(smRecall, [&] {
        f.Act(QStringLiteral("damaged.qps"));
        if (f.Dialog->isVisible())
            QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    const auto& boxes = f.Responder->Boxes;
    QCOMPARE(boxes.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(boxes[0].Text.startsWith(message), qPrintable(boxes[0].Text));
    QCOMPARE(int(f.Cell(101)->Value), bytes.startsWith("\xFF\xFE") ? 5 : 500);
    QVERIFY(f.Frames().isEmpty());
}

void TestParameterSetStoreRecall::comparisonFirstSteps()
{
    TSetFixture f;
    TScriptedResponder& r = *f.Responder;
    f.WriteSet(QStringLiteral("cmp.qps"),
               SetFile(Record(0, "Speed reference", 101, 1) + Record(1, "Unknown", 107, 2) + Record(2, "Brake test", 201, 3)));
    f.Cell(101)->Value = 41;
    f.Cell(201)->Value = 43;

    // File against the PC buffer: the first step takes the buffer's values,
    // the second (the report step) finds them with the file's name.
    std::vector<qint16> compared;
    QString named;
    r.AnswerDialog([&](QDialog*) { f.Act(QStringLiteral("cmp.qps")); });
    r.AnswerDialog([&](QDialog*) {
        QCOMPARE(f.Dialog->StoreRecallMode, int(smCompareFileToBufferReport));
        for (const auto& record : f.Dialog->FileRecords)
            compared.push_back(record.CompareValue);
        named = f.Dialog->ParameterSetFileName;
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    f.Drive->CompareSavedParameterSettoPCBufferPopupItemClick();
    QCOMPARE(compared, (std::vector<qint16>{41, 0, 43}));
    QCOMPARE(named, f.SetPath(QStringLiteral("cmp.qps")));

    // File against the drive: the read fills the compare values and the buffer.
    compared.clear();
    r.AnswerDialog([&](QDialog*) {
        f.Act(QStringLiteral("cmp.qps"));
        QCOMPARE(f.Dialog->windowTitle(), QStringLiteral("Reading Drive Parameters"));
        QVERIFY(f.WaitForTransferEnd());
    });
    r.AnswerDialog([&](QDialog*) {
        for (const auto& record : f.Dialog->FileRecords)
            compared.push_back(record.CompareValue);
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    f.Drive->ToolsCompareParameterSetFiletoDriveItemClick();
    QCOMPARE(compared, (std::vector<qint16>{501, 0, 0}));
    QCOMPARE(int(f.Cell(101)->Value), 501);
    QCOMPARE(f.Frames(), (QStringList{"050300640001", "050300c80001"}));

    // The drive against its factory defaults: the drive is read at the setup.
    QString status, caption;
    bool actionEnabled = false;
    f.Drives.SetRegisters(Node, 101, {7});
    f.Run(smCompareDriveToDefaultsReport, [&] {
        QVERIFY(f.WaitForTransferEnd());
        status = f.Status();
        caption = f.Dialog->windowTitle();
        actionEnabled = f.Dialog->StoreRecallActionButton->isEnabled();
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    QCOMPARE(f.Frames(), (QStringList{"050300640006", "050300c80003"}));
    QCOMPARE(status, txt::NoUploadConflicts);
    QCOMPARE(caption, QStringLiteral("Compare Drive to Factory Defaults Report"));
    QVERIFY(actionEnabled);
    QCOMPARE(int(f.Cell(101)->Value), 7);
}

void TestParameterSetStoreRecall::staleResultOfACancelledTransfer()
{
    TSerialSetFixture f;
    f.Comm->SetTimeoutMs(2000);
    f.Sim->Drive(Node).LateReplyMs = 300;
    // The first store is cancelled while its first read is on the line.
    QVERIFY(f.Run(smStore, [&] {
        QVERIFY(WaitUntil([&] { return !f.Sim->Requests.isEmpty(); }, Patience));
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    }));
    f.Sim->SetRegisters(Node, 101, {11, 12, 13, 14, 15, 16});
    // The reply to that read arrives while the next store runs: it must not
    // stand in for the reply to the next store's own first read.
    QStringList frames;
    f.Run(smStore, [&] {
        QVERIFY(f.WaitForTransferEnd());
        QVERIFY(f.WaitForEveryReply());
        QVERIFY(f.Comm->IsLineFree());
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    QCOMPARE(f.Frames(), (QStringList{"050300640006", "050300640006", "050300c80003"}));
    QCOMPARE(int(f.Cell(101)->Value), 11);
    QCOMPARE(int(f.Cell(106)->Value), 16);
    QCOMPARE(int(f.Cell(202)->Value), 8);
}

void TestParameterSetStoreRecall::pauseTimerOfACancelledDownload()
{
    TSetFixture f;
    f.WriteSet(QStringLiteral("app.qps"), SetFile(Record(0, "Application", 105, 2) + Record(1, "Speed reference", 101, 7)));
    f.WriteSet(QStringLiteral("one.qps"), SetFile(Record(0, "Acceleration time", 102, 5)));
    // The write of the application parameter is followed by the pause; the
    // download is cancelled in it.
    QVERIFY(f.Run(smRecall, [&] {
        f.Act(QStringLiteral("app.qps"));
        QVERIFY(WaitUntil([&] { return f.Status() == txt::WaitingForApplication; }, Patience));
        QVERIFY(f.Dialog->WriteFaultMsgTimer->isActive());
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    }));
    QVERIFY(!f.Dialog->WriteFaultMsgTimer->isActive());
    // A new download runs; the old pause, had it ended now, writes nothing.
    f.Responder->AnswerBox(platform::mrOk);
    QVERIFY(!f.Run(smRecall, [&] {
        f.Act(QStringLiteral("one.qps"));
        QVERIFY(f.WaitForTransferEnd());
    }));
    f.Dialog->WriteFaultMsgTimerTimer();
    QCoreApplication::processEvents();
    QCOMPARE(f.Frames(), (QStringList{"051000680001020002", "051000650001020005"}));
    QCOMPARE(int(f.Drives.Register(Node, 101)), 501);

    // Without a cancel the pause holds the next write back until it ends.
    f.Responder->AnswerBox(platform::mrOk);
    QStringList beforeTheEnd;
    f.Run(smRecall, [&] {
        f.Act(QStringLiteral("app.qps"));
        QVERIFY(WaitUntil([&] { return f.Status() == txt::WaitingForApplication; }, Patience));
        QVERIFY(f.Comm->IsLineFree());
        beforeTheEnd = f.Frames();
        f.EndPause();
        QVERIFY(f.WaitForTransferEnd());
    });
    QCOMPARE(beforeTheEnd, QStringList{"051000680001020002"});
    QCOMPARE(f.Frames(), QStringList{"051000640001020007"});
    QCOMPARE(int(f.Drives.Register(Node, 101)), 7);
}

void TestParameterSetStoreRecall::closeBoxCountsAsCancel()
{
    TSerialSetFixture f;
    f.Comm->SetTimeoutMs(2000);
    f.Sim->Drive(Node).LateReplyMs = 200;
    QVERIFY(f.Run(smStore, [&] {
        QVERIFY(WaitUntil([&] { return !f.Sim->Requests.isEmpty(); }, Patience));
        f.Dialog->close();
    }));
    QVERIFY(!f.Dialog->TransferRunning());
    // The late reply of the read cut off drives nothing.
    QVERIFY(f.WaitForEveryReply());
    QVERIFY(f.Comm->IsLineFree());
    QCOMPARE(f.Frames(), QStringList{"050300640006"});

    // In the first step of a comparison the close box ends the command.
    f.Responder->AnswerDialog([&](QDialog*) { f.Dialog->close(); });
    const int shown = f.Responder->DialogNames.size();
    f.Drive->CompareSavedParameterSettoPCBufferPopupItemClick();
    QCOMPARE(f.Responder->DialogNames.size(), shown + 1);
}

// --- The desktop showing the dialog again; keyboard and screen reader ----------

// The main window restored from the task bar shows the dialog again: the
// upload does not start over and the choice list keeps one item per parameter.
void TestParameterSetStoreRecall::shownAgainByTheDesktop()
{
    TSetFixture f;
    const QString path = f.SetPath(QStringLiteral("plant.north_Pump1.qps"));
    f.Responder->AnswerBox(platform::mrOk);   // written
    QStringList frames;
    int items = 0;
    f.Run(smAdvancedStore, [&] {
        QVERIFY(f.WaitForTransferEnd());
        frames = f.Frames();
        items = f.Dialog->StoreRecallCheckListBox->count();
        ShowAgainByDesktop(f.Dialog);
        QVERIFY(!f.Dialog->TransferRunning());
        QCOMPARE(f.Dialog->StoreRecallCheckListBox->count(), items);
        QVERIFY(f.Dialog->StoreRecallActionButton->isEnabled());
        QTest::mouseClick(f.Dialog->AdvancedStoreCheckAll, Qt::LeftButton);
        QTest::mouseClick(f.Dialog->StoreRecallActionButton, Qt::LeftButton);
    });
    QCOMPARE(frames, (QStringList{"050300640006", "050300c80003"}));
    QCOMPARE(items, 6);
    QVERIFY(f.Frames().isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<int> addresses;
    for (const auto& record : ParseParameterSetFile(file.readAll()).Records)
        addresses << record.ModbusAddress;
    std::sort(addresses.begin(), addresses.end());
    QCOMPARE(addresses, (QList<int>{101, 102, 103, 105, 106, 202}));
}

// Half height, the conflict list is below the dialog's edge: Tab goes round
// the controls in sight only. A conflict shows the list, and Tab reaches it;
// a line wider than the list is read whole in its tool tip.
void TestParameterSetStoreRecall::tabPassesTheListOutOfSight()
{
    TSetFixture f;
    f.Drives.Drive(Node).RegisterExceptions[103] = 4;
    auto tabStops = [&] {
        QSet<QString> stops;
        f.Dialog->StoreRecallCancel->setFocus();
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(f.Dialog->focusWidget(), Qt::Key_Tab);
            stops << f.Dialog->focusWidget()->objectName();
        }
        return stops;
    };
    QSet<QString> halfHeight, fullHeight;
    QStringList tips;
    f.Run(smStore, [&] {
        halfHeight = tabStops();
        QVERIFY(f.WaitForTransferEnd());
        QCOMPARE(f.Dialog->height(), f.Dialog->width());
        fullHeight = tabStops();
        for (int i = 0; i < f.Dialog->StoreRecallListBox->count(); ++i)
            tips << f.Dialog->StoreRecallListBox->item(i)->toolTip();
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    QVERIFY(halfHeight.contains(QStringLiteral("StoreRecallCancel")));
    QVERIFY(!halfHeight.contains(QStringLiteral("StoreRecallListBox")));
    QVERIFY(fullHeight.contains(QStringLiteral("StoreRecallListBox")));
    QCOMPARE(tips, QStringList{PlainToolTip(QStringLiteral("Deceleration time(103): ") + ErrorText(4))});
}

// Enter in the file name box does what the action button does, and nothing
// while the button cannot be pressed.
void TestParameterSetStoreRecall::enterInTheFileNameBox()
{
    TSetFixture f;
    ProjectDB->Online = false;
    const QString path = f.SetPath(QStringLiteral("typed.qps"));
    f.Responder->AnswerBox(platform::mrOk);   // written
    bool openAfterRefusedEnter = false;
    f.Run(smStore, [&] {
        QLineEdit* box = f.Dialog->StoreRecallFileNameEditBox;
        box->setText(QStringLiteral("typed.qps"));
        f.Dialog->StoreRecallActionButton->setEnabled(false);
        QTest::keyClick(box, Qt::Key_Return);
        openAfterRefusedEnter = f.Dialog->isVisible() && !QFile::exists(path);
        f.Dialog->StoreRecallActionButton->setEnabled(true);
        QTest::keyClick(box, Qt::Key_Return);
    });
    QVERIFY(openAfterRefusedEnter);
    QVERIFY(!f.Dialog->isVisible());
    QCOMPARE(f.Responder->Boxes.size(), 1);
    QVERIFY(f.Responder->Boxes[0].Text.endsWith(path));
    QVERIFY(QFile::exists(path));
}

// An item the user cannot tick is disabled for a screen reader as well.
void TestParameterSetStoreRecall::advancedStoreItemStatesForAScreenReader()
{
    TSetFixture f;
    f.Drives.Drive(Node).RegisterExceptions[202] = 2;
    QStringList states;
    QString name;
    f.Run(smAdvancedStore, [&] {
        QVERIFY(f.WaitForTransferEnd());
        QListWidget* list = f.Dialog->StoreRecallCheckListBox;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(list);
        QVERIFY(reader);
        QCOMPARE(reader->childCount(), list->count());
        for (int i = 0; i < reader->childCount(); ++i) {
            const QAccessible::State st = reader->child(i)->state();
            states << QStringLiteral("%1%2%3")
                          .arg(st.disabled ? "disabled" : "enabled")
                          .arg(st.checkable ? " checkable" : "")
                          .arg(st.checked ? " checked" : "");
        }
        name = reader->child(4)->text(QAccessible::Name);
        QCOMPARE(reader->indexOfChild(reader->child(4)), 4);
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    QCOMPARE(name, QStringLiteral("Service code(202): ") + ErrorText(2));
    QCOMPARE(states, (QStringList{"enabled checkable checked", "enabled checkable checked",
                                  "enabled checkable checked", "enabled checkable checked", "disabled",
                                  "enabled checkable checked"}));
}

// Every write of a recall fails one way. The drive's own refusal (an
// exception reply) is listed only for what the user may not skip; a write
// that got no valid answer, or that the drive did not take for a passing
// reason, is always listed: nobody knows what the register holds.
void TestParameterSetStoreRecall::recallFailures_data()
{
    QTest::addColumn<TFault>("fault");
    QTest::addColumn<QStringList>("conflicts");
    const QString set = QStringLiteral("set.qps");
    auto all = [](int code) {
        const QString text = ErrorText(code);
        return QStringList{QStringLiteral("Acceleration time(102): ") + text,
                           QStringLiteral("Deceleration time(103): ") + text,
                           QStringLiteral("Speed reference(101): ") + text, QStringLiteral("Spare setting(203): ") + text};
    };
    QTest::newRow("refusal") << TFault::Refusal
                             << QStringList{QStringLiteral("Deceleration time(103): ") + ErrorText(2),
                                            QStringLiteral("Speed reference(101): ") + ErrorText(2)};
    // The drive did not take the write for a passing reason: unconfirmed.
    QTest::newRow("drive communication failure") << TFault::CommFailure << all(4);
    QTest::newRow("drive busy") << TFault::Busy << all(6);
    QTest::newRow("parity error") << TFault::Parity << all(8);
    QTest::newRow("time-out") << TFault::Timeout << all(65537);
    QTest::newRow("bad CRC") << TFault::BadCrc << all(16);
    QTest::newRow("port failure") << TFault::PortFailure << all(65536);
}

void TestParameterSetStoreRecall::recallFailures()
{
    QFETCH(TFault, fault);
    QFETCH(QStringList, conflicts);
    TSetFixture f;
    // 102 and 103 go as one block; 102 lets a refusal pass, 203 is in no group.
    f.WriteSet(QStringLiteral("set.qps"),
               SetFile(Record(0, "Acceleration time", 102, 200) + Record(1, "Deceleration time", 103, 300)
                       + Record(2, "Speed reference", 101, 600) + Record(3, "Spare setting", 203, 19)));
    f.Inject(fault);
    f.Responder->AnswerBox(platform::mrOk);   // the end message
    QStringList shown;
    QString status;
    QVERIFY(f.Run(smRecall, [&] {
        f.Act(QStringLiteral("set.qps"));
        QVERIFY(f.WaitForTransferEnd());
        shown = f.Conflicts();
        status = f.Status();
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    }));
    QCOMPARE(shown, conflicts);
    QCOMPARE(status, QString::number(conflicts.size()) + txt::DownloadConflicts);
    const auto& boxes = f.Responder->Boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].Text, f.RecalledWithConflicts(QStringLiteral("set.qps"), conflicts.size()));
}

// Every read of an online store fails one way: each register is left out of
// the file and listed, in a group or not, and the file's message counts them.
void TestParameterSetStoreRecall::storeFailures_data()
{
    QTest::addColumn<TFault>("fault");
    QTest::newRow("refusal") << TFault::Refusal;
    QTest::newRow("time-out") << TFault::Timeout;
    QTest::newRow("bad CRC") << TFault::BadCrc;
    QTest::newRow("port failure") << TFault::PortFailure;
}

void TestParameterSetStoreRecall::storeFailures()
{
    QFETCH(TFault, fault);
    TSetFixture f;
    f.Inject(fault);
    const QString text = ErrorText(TSetFixture::ErrorCodeOf(fault));
    QStringList expected;
    for (const char* line : {"Speed reference(101): ", "Acceleration time(102): ", "Deceleration time(103): ",
                             "Drive status(104): ", "Application(105): ", "Motor current(106): ", "Brake test(201): ",
                             "Service code(202): ", "Spare setting(203): "})
        expected << QString::fromLatin1(line) + text;
    const QString path = f.SetPath(QStringLiteral("plant.north_Pump1.qps"));
    f.Responder->AnswerBox(platform::mrOk);   // written
    QStringList shown;
    QString status;
    bool enabledWhileReading = true;
    QVERIFY(!f.Run(smStore, [&] {
        enabledWhileReading = f.Dialog->StoreRecallActionButton->isEnabled();
        QVERIFY(f.WaitForTransferEnd());
        shown = f.Conflicts();
        status = f.Status();
        QVERIFY(f.Dialog->StoreRecallActionButton->isEnabled());
        QTest::mouseClick(f.Dialog->StoreRecallActionButton, Qt::LeftButton);
    }));
    QVERIFY(!enabledWhileReading);
    QCOMPARE(shown, expected);
    QCOMPARE(status, QStringLiteral("9") + txt::UploadConflicts);
    QCOMPARE(f.Responder->Boxes.last().Text,
             QStringLiteral("Parameters without conflicts have been written to file:\n") + path
                 + QStringLiteral("\n9 registers could not be read from the drive and are not in the file."));
    QCOMPARE(ParseParameterSetFile(FileBytes(path)).Records.size(), size_t(0));
}

// A record without a VALUE (a file cut short, or edited by hand) is never
// written: online it is a conflict and the rest is recalled; offline the
// message names it and its buffer cell keeps its value.
void TestParameterSetStoreRecall::recordWithoutValue()
{
    TSetFixture f;
    const QByteArray bytes = FileBytes(QStringLiteral(QUILLON_FIXTURES "/qps/no_value.qps"));
    const TParameterSetFile parsed = ParseParameterSetFile(bytes);
    QCOMPARE(parsed.Records.size(), size_t(4));
    QCOMPARE(parsed.Records[1].HasValue, false);
    QCOMPARE(parsed.Records[3].HasValue, false);
    QCOMPARE(parsed.Records[2].HasValue, true);
    f.WriteSet(QStringLiteral("cut.qps"), bytes);
    f.Responder->AnswerBox(platform::mrOk);
    QStringList shown;
    f.Run(smRecall, [&] {
        f.Act(QStringLiteral("cut.qps"));
        QVERIFY(f.WaitForTransferEnd());
        shown = f.Conflicts();
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    QCOMPARE(shown, (QStringList{QStringLiteral("Speed reference(101): No value in the file"),
                                 QStringLiteral("Spare setting(203): No value in the file")}));
    QCOMPARE(f.Frames(), (QStringList{"0510006500010200c8", "05100066000102012c"}));
    QCOMPARE(int(f.Register(101)), 501);
    QCOMPARE(int(f.Register(203)), 9);
    QCOMPARE(f.Responder->Boxes.last().Text, f.RecalledWithConflicts(QStringLiteral("cut.qps"), 2));

    ProjectDB->Online = false;
    f.Responder->AnswerBox(platform::mrOk);
    QVERIFY(!f.Run(smRecall, [&] { f.Act(QStringLiteral("cut.qps")); }));
    QCOMPARE(f.Responder->Boxes.last().Text,
             QStringLiteral("The Selected file has been written to the Local Parameter Buffer\n"
                            "These records of the file hold no value and were not written:\n"
                            "Speed reference(101)\nSpare setting(203)"));
    QCOMPARE(int(f.Cell(101)->Value), 500);   // its default, not 0xFFFF
    QCOMPARE(int(f.Cell(102)->Value), 200);
}

// The drive against its factory defaults reads the drive first: until the
// read has ended, nothing can be reported as a value from the drive.
void TestParameterSetStoreRecall::defaultsReportWaitsForTheRead()
{
    TSetFixture f;
    f.Inject(TFault::Timeout);
    bool enabledWhileReading = true;
    bool enabledAfter = false;
    f.Run(smCompareDriveToDefaultsReport, [&] {
        enabledWhileReading = f.Dialog->StoreRecallActionButton->isEnabled();
        QVERIFY(f.Dialog->TransferRunning());
        QVERIFY(f.WaitForTransferEnd());
        enabledAfter = f.Dialog->StoreRecallActionButton->isEnabled();
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    QVERIFY(!enabledWhileReading);
    QVERIFY(enabledAfter);
}

// The report step of a comparison whose first write fails: another try
// writes the same rows, from the same records.
void TestParameterSetStoreRecall::reportRetryAfterAFailedWrite_data()
{
    QTest::addColumn<bool>("toDrive");
    QTest::newRow("compare to drive") << true;
    QTest::newRow("compare to PC buffer") << false;
}

void TestParameterSetStoreRecall::reportRetryAfterAFailedWrite()
{
    QFETCH(bool, toDrive);
    TSetFixture f;
    f.WriteSet(QStringLiteral("cmp.qps"), SetFile(Record(0, "Speed reference", 101, 1) + Record(1, "Brake test", 201, 3)));
    f.Cell(101)->Value = 501;
    f.Cell(201)->Value = 0;
    TScriptedResponder& r = *f.Responder;
    r.AnswerDialog([&](QDialog*) {
        f.Act(QStringLiteral("cmp.qps"));
        if (toDrive)
            QTRY_VERIFY(!f.Dialog->isVisible());
    });
    r.AnswerDialog([&](QDialog*) {
        const QString folder = f.Dialog->SelectedFileName;
        f.Act(QStringLiteral("no folder/r.html"));   // fails: "Cannot open file"
        QVERIFY(f.Dialog->isVisible());
        f.Dialog->SelectedFileName = folder;
        f.Act(QStringLiteral("r.html"));
    });
    r.AnswerBox(platform::mrOk);
    if (toDrive)
        f.Drive->ToolsCompareParameterSetFiletoDriveItemClick();
    else
        f.Drive->CompareSavedParameterSettoPCBufferPopupItemClick();
    QVERIFY(r.AllAnswersUsed());
    QVERIFY(r.Boxes.last().Text.startsWith(QStringLiteral("Cannot open file \n")));
    const QString report = QString::fromLatin1(FileBytes(f.Folder.Path(QStringLiteral("HTMLReports/r.html"))));
    QVERIFY2(report.contains(QStringLiteral("  <TR><TD>101 <TD>Speed reference <TD>0.01 <TD>5.01 ")), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("  <TR><TD>201 <TD>Brake test <TD>3 <TD>0 ")));
    QCOMPARE(f.Dialog->FileRecordCount, 0);   // released once written
}

// The drive window closes, or the dialog is cancelled, while a question of
// the recall is open: the answer Yes changes nothing.
void TestParameterSetStoreRecall::recallQuestionOutlivesItsDrive_data()
{
    QTest::addColumn<bool>("closeDrive");
    QTest::addColumn<bool>("online");
    QTest::newRow("drive window closed, offline") << true << false;
    QTest::newRow("drive window closed, online") << true << true;
    QTest::newRow("dialog cancelled, offline") << false << false;
    QTest::newRow("dialog cancelled, online") << false << true;
}

void TestParameterSetStoreRecall::recallQuestionOutlivesItsDrive()
{
    QFETCH(bool, closeDrive);
    QFETCH(bool, online);
    TSetFixture f;
    ProjectDB->Online = online;
    // Another revision: the recall asks whether to go on.
    f.WriteSet(QStringLiteral("rev.qps"), SetFile(Record(0, "Speed reference", 101, 77), 1, 4));
    QPointer<TQuillonDeviceForm> drive = f.Drive;
    f.Responder->AnswerBox(platform::mrYes, [&] {
        if (closeDrive)
            f.Drive->CloseWindow();
        else
            QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    });
    QVERIFY(f.Run(smRecall, [&] { f.Act(QStringLiteral("rev.qps")); }));
    QCOMPARE(f.Responder->Boxes.size(), 1);
    QCoreApplication::processEvents();
    QVERIFY(f.Drives.Requests.isEmpty());
    QVERIFY(!f.Dialog->TransferRunning());
    if (drive)
        QCOMPARE(int(f.Cell(101)->Value), 500);
}

// A file none of whose records holds a value: nothing is written, and the
// recall says so record by record instead of calling the drive locked.
void TestParameterSetStoreRecall::fileWithoutAnyValue()
{
    TSetFixture f;
    f.WriteSet(QStringLiteral("empty.qps"),
               SetFile(QStringLiteral("[PARAMETER_0]\r\nNAME=Speed reference\r\nMODBUS=101\r\n"
                                      "[PARAMETER_1]\r\nNAME=Spare setting\r\nMODBUS=203\r\nVALUE=\r\n")));
    f.Responder->AnswerBox(platform::mrOk);
    QStringList shown;
    QString status;
    QVERIFY(f.Run(smRecall, [&] {
        f.Act(QStringLiteral("empty.qps"));
        QVERIFY(f.WaitForTransferEnd());
        shown = f.Conflicts();
        status = f.Status();
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    }));
    QCOMPARE(shown, (QStringList{QStringLiteral("Speed reference(101): No value in the file"),
                                 QStringLiteral("Spare setting(203): No value in the file")}));
    QCOMPARE(status, QStringLiteral("2") + txt::DownloadConflicts);
    QVERIFY(f.Frames().isEmpty());
    QCOMPARE(f.Responder->Boxes.size(), 1);
    QCOMPARE(f.Responder->Boxes[0].Text, f.RecalledWithConflicts(QStringLiteral("empty.qps"), 2));
}

// Through the real serial component: the block 102-103 is answered "busy"
// (exception 6) for one of its registers. Both are written again alone from
// the first; the busy one is unconfirmed and listed, also for 102, whose
// refusal would pass silently (EditMode bit 0 clear); the other is written.
void TestParameterSetStoreRecall::busyBlockOnTheSerialLine_data()
{
    QTest::addColumn<int>("busy");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("conflict");
    QTest::newRow("the second register busy") << 103 << 102 << QStringLiteral("Deceleration time(103): ");
    QTest::newRow("the first register busy") << 102 << 103 << QStringLiteral("Acceleration time(102): ");
}

void TestParameterSetStoreRecall::busyBlockOnTheSerialLine()
{
    QFETCH(int, busy);
    QFETCH(int, written);
    QFETCH(QString, conflict);
    TSerialSetFixture f;
    f.Sim->Drive(Node).RegisterExceptions[busy] = 6;
    f.WriteSet(QStringLiteral("set.qps"), SetFile(Record(0, "Acceleration time", 102, 200)
                                                  + Record(1, "Deceleration time", 103, 300)
                                                  + Record(2, "Speed reference", 101, 600)));
    f.Responder->AnswerBox(platform::mrOk);
    QStringList shown;
    QVERIFY(f.Run(smRecall, [&] {
        f.Act(QStringLiteral("set.qps"));
        QVERIFY(f.WaitForTransferEnd());
        shown = f.Conflicts();
        QTest::mouseClick(f.Dialog->StoreRecallCancel, Qt::LeftButton);
    }));
    QVERIFY(f.WaitForEveryReply());
    QCOMPARE(f.Frames(), (QStringList{"0510006500020400c8012c", "0510006500010200c8", "05100066000102012c",
                                      "051000640001020258"}));
    QCOMPARE(shown, QStringList{conflict + ErrorText(6)});
    QCOMPARE(int(f.Sim->Register(Node, written)), written == 102 ? 200 : 300);
    QCOMPARE(int(f.Sim->Register(Node, 101)), 600);
    QCOMPARE(f.Responder->Boxes.last().Text, f.RecalledWithConflicts(QStringLiteral("set.qps"), 1));
}

// Polling goes on while a comparison reads the drive and after it; each
// comparison reports what its own read got. The read of 102 is refused, and
// polling answers it again before the report is written, with the file's
// value, which is also its factory default.
void TestParameterSetStoreRecall::comparisonReportsItsOwnRead_data()
{
    QTest::addColumn<bool>("toDefaults");
    QTest::newRow("saved set vs drive") << false;
    QTest::newRow("drive vs factory defaults") << true;
}

void TestParameterSetStoreRecall::comparisonReportsItsOwnRead()
{
    QFETCH(bool, toDefaults);
    TSetFixture f;
    f.Drives.SetRegisters(Node, 102, {100});
    f.Drives.Drive(Node).RegisterExceptions[102] = 2;
    ParameterConfigForm->ShowFor(f.Drive, false);   // polls the group of 101 to 106
    QTRY_COMPARE(f.Cell(102)->Status, 2);
    auto polledAgain = [&] {
        f.Drives.Drive(Node).RegisterExceptions.clear();
        QTRY_COMPARE(f.Cell(102)->Status, 0);
    };
    TScriptedResponder& r = *f.Responder;
    if (toDefaults) {
        r.AnswerDialog([&](QDialog*) {
            QVERIFY(f.WaitForTransferEnd());
            polledAgain();
            f.Act(QStringLiteral("r.html"));
        });
        f.Drive->CompareSavedParameterSettoFactoryDefaultsPopupItemClick();
    } else {
        f.WriteSet(QStringLiteral("cmp.qps"), SetFile(Record(0, "Acceleration time", 102, 100)));
        r.AnswerDialog([&](QDialog*) {
            f.Act(QStringLiteral("cmp.qps"));
            QTRY_VERIFY(!f.Dialog->isVisible());
        });
        r.AnswerDialog([&](QDialog*) {
            polledAgain();
            f.Act(QStringLiteral("r.html"));
        });
        f.Drive->ToolsCompareParameterSetFiletoDriveItemClick();
    }
    QVERIFY(r.AllAnswersUsed());
    const QString report = QString::fromLatin1(FileBytes(f.Folder.Path(QStringLiteral("HTMLReports/r.html"))));
    QStringList rows;
    for (const QString& line : report.split(QStringLiteral("\r\n")))
        if (line.contains(QLatin1String("<TD>102 <TD>Acceleration time ")))
            rows << line;
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].contains(QStringLiteral("<TD>") + ErrorText(2) + QLatin1Char(' ')), qPrintable(rows[0]));
}

QTEST_MAIN(TestParameterSetStoreRecall)
#include "test_parametersetstorerecall.moc"
