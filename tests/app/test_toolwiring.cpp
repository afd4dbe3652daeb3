// What the application wires between the tool windows and the main window:
// the fault log's "View Report" opens the parameter-set dialog in its
// fault-log report mode; the tools' host runs the main window's commands; the
// port's loss and return show in the main window's status bar while a tool
// runs; the connection's end drops the edits still waiting to be written.
#include "test_drivecommands_fixture.h"
#include "CellColours.h"
#include "FaultLogInterfaceForm.h"
#include "MainWindowToolHost.h"
#include "ParameterConfigForm.h"
#include "ParameterSetStoreRecallInterface.h"
#include "PseudoTerminal.h"
#include "QuillonMainForm.h"
#include "ToolLineFixture.h"
#include "ValueEntry.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
constexpr int FaultLogNode = 7;   // the fault-log fixture's drive
constexpr int Node = 5;           // the sample drive
constexpr int Patience = 10000;   // ms a result may take on a loaded machine
constexpr int GroupClock = 8;     // the sample DPF's clock group and two of its rows
constexpr int ClockRowWeekdayTime = 1;
constexpr int ClockRowTime = 2;
constexpr int ClockRowContrast = 4;   // parameter 68 at 808
constexpr int ClockRowPassword = 5;   // parameter 70 at 810
} // namespace

// The parameter view on the sample drive at node 5, online, on the program's
// own interface.
class TViewOnTheProgramsLine : public TToolLineFixture {
public:
    explicit TViewOnTheProgramsLine(TLine line) : TToolLineFixture(line)
    {
        ProjectDB->Online = true;
        Drive = App.AddDrive(QStringLiteral("Drive1"), Node);
        View = ParameterConfigForm;
    }
    ~TViewOnTheProgramsLine()
    {
        if (View && View->isVisible())
            View->done(platform::mrCancel);
    }

    void Show(int group)
    {
        View->ShowFor(Drive, false);
        View->ParameterConfigTreeView->setCurrentItem(View->ParameterConfigTreeView->topLevelItem(group - 1));
    }

    TQuillonDeviceForm* Drive = nullptr;
    TParameterConfigForm* View = nullptr;
};

class TestToolWiring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void viewReportOpensTheReportDialog();
    void toolHostRunsTheMainWindowsCommands();
    void rowsRecoverWhenThePortComesBack();
    void unpluggedDeviceIsAnnouncedOnce();
    void waitingWritesEndWithTheConnection_data();
    void waitingWritesEndWithTheConnection();
};

// "View Report" in the fault log window: the parameter-set dialog opens in
// its fault-log report mode for the same drive window, ready to write what
// was read, and the fault log closes after it.
void TestToolWiring::viewReportOpensTheReportDialog()
{
    TDriveLineFixture f;
    ProjectDB->Online = true;
    TQuillonDeviceForm* drive =
        f.App->AddDrive(QStringLiteral("Drive7"), FaultLogNode, QStringLiteral(QUILLON_FIXTURES "/dpf/fault_log.dpf"));
    f.Line->SetRegisters(FaultLogNode, 201, {134});
    f.Line->SetRegisters(FaultLogNode, 301, {5});
    TFaultLogInterfaceForm* log = FaultLogInterfaceForm;
    log->PrepareFaultLog(drive);
    QVERIFY(QTest::qWaitFor([log] { return !log->IsReading(); }, Patience));

    int mode = 0;
    TQuillonDeviceForm* reportDrive = nullptr;
    bool actionEnabled = false;
    bool logShownUnder = false;
    TScriptedResponder& r = f.Responder();
    r.AnswerDialog([&](QDialog*) {
        r.AnswerDialog([&](QDialog* dialog) {
            auto* report = static_cast<TParameterSetStoreRecallInterface*>(dialog);
            mode = report->StoreRecallMode;
            reportDrive = report->DeviceForm;
            actionEnabled = report->StoreRecallActionButton->isEnabled();
            logShownUnder = log->isVisible();
            QTest::mouseClick(report->StoreRecallCancel, Qt::LeftButton);
        });
        QTest::mouseClick(log->SaveFaultLogButton, Qt::LeftButton);
    });
    log->ShowModal();
    QCOMPARE(r.DialogNames, (QStringList{"FaultLogInterfaceForm", "ParameterSetStoreRecallInterface"}));
    QCOMPARE(mode, int(smFaultLogReport));
    QCOMPARE(reportDrive, drive);
    QVERIFY(actionEnabled);
    QVERIFY(logShownUnder);
    QVERIFY(!log->isVisible());
}

// A tool's Save Parameter Set runs the drive window's parameter-set store,
// and its Online/Offline button the main window's switch, with the button as
// the sender.
void TestToolWiring::toolHostRunsTheMainWindowsCommands()
{
    TDriveLineFixture f;
    TQuillonDeviceForm* drive = f.App->AddDrive(QStringLiteral("Drive1"), Node);
    QList<TStoreRecallMode> modes;
    TQuillonDeviceForm::Tools.SetupStoreRecall = [&](TQuillonDeviceForm* form, TStoreRecallMode mode) {
        QCOMPARE(form, drive);
        modes << mode;
    };
    TQuillonDeviceForm::Tools.ShowStoreRecall = [] { return true; };
    TToolHost* host = QuillonMainForm->ToolHost;
    host->SaveParameterSet(drive);
    QCOMPARE(modes, QList<TStoreRecallMode>{smStore});

    QList<QObject*> senders;
    QuillonMainForm->Commands.Online_OfflineEventClick = [&](QObject* sender) { senders << sender; };
    QObject button;
    host->SwitchOnlineOffline(&button);
    QCOMPARE(senders, QList<QObject*>{&button});
}

// The adapter goes away under the view online: the rows turn to the port
// failure and the status bar's port panel says the port is lost. Once it is
// back, the next polls open the port again and the rows recover without the
// user doing anything.
void TestToolWiring::rowsRecoverWhenThePortComesBack()
{
    TViewOnTheProgramsLine f(TToolLineFixture::Drives);
    TFakeDriveLine& line = *f.DriveLine;
    TScriptedResponder& r = *f.App.Responder;
    // Tuesday 14:05:20; 07:45.
    line.Drives.SetRegisters(Node, 802, {quint16((5 << 10) | 200), quint16((3 << 5) | 14), quint16(45 << 10), 32 + 7,
                                         0, 0, 42, 0, 7});
    f.Show(GroupClock);
    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowTime), QStringLiteral("07:45"), Patience);
    const QString portPanel = QuillonMainForm->StatusText(2);
    QCOMPARE(portPanel, QStringLiteral("COM1:9600:None:100"));
    const int opens = line.Opens;

    // Pulled: the port cannot be opened until the adapter is back. The
    // port's settings are offered once (the user cancels) and the failure
    // of the attempt after them shown.
    r.AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrCancel); });
    r.AnswerBox(platform::mrOk);
    line.OpenFailures = 1000000;
    line.Unplug();
    QCOMPARE(QuillonMainForm->StatusText(2), portPanel + QStringLiteral(" (port lost)"));
    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowTime), QStringLiteral("COM Port Failure"), Patience);
    QCOMPARE(f.View->CellText(2, ClockRowWeekdayTime), QStringLiteral("COM Port Failure"));
    QCOMPARE(CellColours(f.View->RowObject(ClockRowTime)).Brush, QColor(255, 0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(r.AllAnswersUsed(), Patience);
    QCOMPARE(r.DialogNames, QStringList{"CommunicationProperties"});
    QCOMPARE(r.Boxes.size(), 1);
    QVERIFY(!f.Comm->IsPortOpen());

    // Plugged back, and the drive's clock has moved on.
    line.OpenFailures = 0;
    line.Drives.SetRegisters(Node, 804, {quint16(46 << 10)});
    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowTime), QStringLiteral("07:46"), Patience);
    QCOMPARE(f.View->CellText(2, ClockRowWeekdayTime), QStringLiteral("Tuesday:14:05:20"));
    QCOMPARE(CellColours(f.View->RowObject(ClockRowTime)).Brush, QColor(Qt::white));
    QVERIFY(f.Comm->IsPortOpen());
    QCOMPARE(line.Opens, opens + 1);
    QCOMPARE(QuillonMainForm->StatusText(2), portPanel);
    QCOMPARE(r.DialogNames.size(), 1);
    QCOMPARE(r.Boxes.size(), 1);
}

// The real serial component: the line's device goes away (its other end hangs
// up, its name vanishes) while the view polls, and comes back later under the
// same name.
void TestToolWiring::unpluggedDeviceIsAnnouncedOnce()
{
    TViewOnTheProgramsLine f(TToolLineFixture::PluggedDevice);
    TScriptedResponder& r = *f.App.Responder;
    const auto setClock = [&f](int minute) {
        // Tuesday 14:05:20; 07:minute.
        f.Sim->SetRegisters(Node, 802, {quint16((5 << 10) | 200), quint16((3 << 5) | 14), quint16(minute << 10),
                                        32 + 7, 0, 0, 42, 0, 7});
    };
    setClock(45);
    f.Show(GroupClock);
    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowTime), QStringLiteral("07:45"), Patience);
    const QString portPanel = QuillonMainForm->StatusText(2);

    r.AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrCancel); });
    r.AnswerBox(platform::mrOk);
    f.Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(QuillonMainForm->StatusText(2), portPanel + QStringLiteral(" (port lost)"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowTime), QStringLiteral("COM Port Failure"), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(r.AllAnswersUsed(), Patience);

    // The polling goes on trying the port, quietly; meanwhile another
    // terminal takes the name for a moment, again and again (a freed
    // pseudo-terminal number is soon handed out anew): it opens, nothing
    // answers there, and it is gone again.
    QSignalSpy cycles(f.Comm->Timer1, &QTimer::timeout);
    QSignalSpy opened(f.Comm, &TCommunicationInterface::PortOpened);
    QSignalSpy lost(f.Comm, &TCommunicationInterface::PortLost);
    for (int k = 1; k <= 3; ++k) {
        auto other = std::make_unique<TPseudoTerminal>();
        QVERIFY(QFile::link(other->SlavePath(), f.DevicePath));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), k, Patience);
        other.reset();
        QFile::remove(f.DevicePath);
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), k, Patience);
    }
    const qsizetype cyclesBefore = cycles.size();
    QTRY_VERIFY_WITH_TIMEOUT(cycles.size() >= cyclesBefore + 5, Patience);
    QCOMPARE(r.DialogNames, QStringList{"CommunicationProperties"});
    QCOMPARE(r.Boxes.size(), 1);
    QCOMPARE(r.Boxes[0].Text, QStringLiteral("COM1 does not exist"));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(f.View->CellText(2, ClockRowTime), QStringLiteral("COM Port Failure"));
    QCOMPARE(CellColours(f.View->RowObject(ClockRowTime)).Brush, QColor(255, 0, 0));
    QCOMPARE(QuillonMainForm->StatusText(2), portPanel + QStringLiteral(" (port lost)"));

    // Plugged back, and the drive's clock has moved on.
    f.PlugIn();
    setClock(46);
    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowTime), QStringLiteral("07:46"), Patience);
    QCOMPARE(CellColours(f.View->RowObject(ClockRowTime)).Brush, QColor(Qt::white));
    QCOMPARE(QuillonMainForm->StatusText(2), portPanel);
    QCOMPARE(r.DialogNames.size(), 1);
    QCOMPARE(r.Boxes.size(), 1);
}

void TestToolWiring::waitingWritesEndWithTheConnection_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("fileExit");
    QTest::newRow("Project > Offline (Disconnect)") << int(TToolLineFixture::Drives) << false;
    QTest::newRow("File > Exit") << int(TToolLineFixture::Drives) << true;
    QTest::newRow("File > Exit, on the serial component") << int(TToolLineFixture::PluggedDevice) << true;
}

// Two edits in the view, the first on the line and slow to be answered, the
// second waiting behind it; then the program goes offline, or File > Exit
// closes the port: the second is never written, and no write opens the
// closed port again.
void TestToolWiring::waitingWritesEndWithTheConnection()
{
    QFETCH(int, line);
    QFETCH(bool, fileExit);
    TViewOnTheProgramsLine f{TToolLineFixture::TLine(line)};
    TSimulatedDrives& drives = f.DriveLine ? f.DriveLine->Drives : *f.Sim;
    TScriptedResponder& r = *f.App.Responder;
    drives.SetRegisters(Node, 802, {0, 0, 0, 0, 0, 0, 50, 0, 0});
    f.Show(GroupClock);
    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowContrast), QStringLiteral("50"), Patience);
    // Only the edits' frames from here on.
    f.Comm->Timer1->stop();
    QTRY_VERIFY_WITH_TIMEOUT(f.Comm->IsLineFree(), Patience);
    const qsizetype from = drives.Requests.size();
    const int opens = f.DriveLine ? f.DriveLine->Opens : 0;
    drives.Drive(Node).LateReplyMs = 300;

    r.AnswerDialog(Enter(QStringLiteral("77")));
    f.View->ParameterConfigStringGridMouseDown(Qt::LeftButton, true, ClockRowContrast);
    r.AnswerDialog(Enter(QStringLiteral("88")));
    f.View->ParameterConfigStringGridMouseDown(Qt::LeftButton, true, ClockRowPassword);
    QCOMPARE(f.View->PendingWriteCount(), 2);
    if (fileExit) {
        ProjectDB->Modified = true;
        r.AnswerBox(platform::mrNo);   // do not save the workspace
        QuillonMainForm->FileExitItem->trigger();
        QVERIFY(!QuillonMainForm->isVisible());
    } else {
        QuillonMainForm->UpdateMenuState();   // as after a drive added by hand
        QuillonMainForm->CommunicationOfflineItem->trigger();
        QVERIFY(!ProjectDB->Online);
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.View->PendingWriteCount(), 0, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(f.Comm->IsLineFree(), Patience);
    QVERIFY(r.AllAnswersUsed());

    QList<QByteArray> writes;
    for (const auto& request : drives.Requests.mid(from)) {
        if (quint8(request.Frame[1]) != 3)
            writes.append(request.Frame);
    }
    QCOMPARE(writes, QList<QByteArray>{TSimulatedDriveLine::WithCrc(QByteArray::fromHex("0506032700 4D"))});
    QCOMPARE(drives.Register(Node, 810), quint16(0));
    // The second edit did not take: its cell keeps the drive's value.
    QCOMPARE(f.Drive->Cell(f.Drive->FindParameterByNumber(70))->Value, quint16(0));
    if (fileExit) {
        QVERIFY(!f.Comm->IsPortOpen());
        if (f.DriveLine)
            QCOMPARE(f.DriveLine->Opens, opens);
    } else {
        QCOMPARE(drives.Register(Node, 808), quint16(77));
        ProjectDB->Online = true;   // the view closes without its offline question
    }
}

QTEST_MAIN(TestToolWiring)
#include "test_toolwiring.moc"
