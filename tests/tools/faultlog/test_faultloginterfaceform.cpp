// The fault log of a drive window: the reading register by register with
// exact frames and row texts (tests/fixtures/dpf/fault_log.dpf at node 7, the
// sample HX200.dpf at node 5), empty sections, time-out and exception rows,
// overlapping readings, the drive window closing under a reading, polling
// after the reading, and the right-click help. The communication interface
// runs on a line in memory answered frame by frame, or on the real serial
// component against a simulated drive line.
#include "ToolFixture.h"
#include "Clock.h"
#include "CommunicationInterface.h"
#include "FakeSerialLine.h"
#include "FaultLogInterfaceForm.h"
#include "ParameterSetStoreRecallInterface.h"
#include "ReportGolden.h"
#include "SimulatedDriveLine.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <map>

namespace {

constexpr int Node = 7;          // the fault-log fixture's drive
constexpr int SampleNode = 5;    // the sample drive
constexpr int Patience = 10000;  // ms a result may take on a loaded machine

const QString FixtureDPF = QStringLiteral(QUILLON_FIXTURES "/dpf/fault_log.dpf");

QString Elapsed(const QString& description, int minutes)
{
    return description + QStringLiteral(", %1 Minutes have elapsed since last Reset").arg(minutes);
}

// The fixture's file with some of its sections hidden (renamed).
QString WithoutSections(const QString& folder, const QStringList& sections)
{
    QFile in(FixtureDPF);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = in.readAll();
    for (const QString& section : sections)
        text.replace(QStringLiteral("[%1]").arg(section).toLatin1(), "[Hidden]");
    const QString path = folder + QStringLiteral("/fault_log_") + QString::number(sections.size()) + QStringLiteral(".dpf");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(text);
    return path;
}

} // namespace

class TFaultLogFixture : public TToolFixture {
public:
    // On the simulated line a loaded machine may need time to answer.
    explicit TFaultLogFixture(TLine line = InMemory) : TToolFixture(line, 400)
    {
        ProjectDB->Online = true;
        Log = FaultLogInterfaceForm;
        Started = std::make_unique<QSignalSpy>(Log, &TFaultLogInterfaceForm::ReadingStarted);
        Finished = std::make_unique<QSignalSpy>(Log, &TFaultLogInterfaceForm::ReadingFinished);
        Progress = std::make_unique<QSignalSpy>(Log, &TFaultLogInterfaceForm::ProgressText);
    }

    TQuillonDeviceForm* AddDrive(const QString& dpf = FixtureDPF, int node = Node)
    {
        return TToolFixture::AddDrive(QStringLiteral("Drive%1").arg(node), qint16(node), dpf);
    }

    // Answers the next unanswered frame on the line in memory from
    // Registers[node][address]: a read of a register that is missing gets
    // exception 2. False when every frame is answered.
    bool AnswerNext()
    {
        if (Answered >= Line->Sent.size())
            return false;
        const QByteArray frame = Line->Sent[Answered++];
        const int node = quint8(frame[0]);
        const int address = (quint8(frame[2]) << 8 | quint8(frame[3])) + 1;
        const int count = quint8(frame[4]) << 8 | quint8(frame[5]);
        QByteArray reply = frame.left(2);
        reply.append(char(2 * count));
        for (int k = 0; k < count; ++k) {
            const auto found = Registers[node].find(address + k);
            if (found == Registers[node].end()) {
                reply = frame.left(1) + QByteArray(1, char(0x83)) + QByteArray(1, char(2));
                break;
            }
            reply.append(char(found->second >> 8));
            reply.append(char(found->second & 0xFF));
        }
        Line->Receive(TSimulatedDriveLine::WithCrc(reply));
        return true;
    }

    void AnswerAll()
    {
        while (AnswerNext()) {
        }
    }

    QStringList Column(const QTableWidget* grid, int column) const
    {
        QStringList texts;
        for (int r = 1; r <= grid->rowCount(); ++r)
            texts << Log->CellText(grid, column, r);
        return texts;
    }
    // "name | description" per row.
    QStringList RowTexts(const QTableWidget* grid) const
    {
        QStringList rows;
        for (int r = 1; r <= grid->rowCount(); ++r)
            rows << Log->CellText(grid, 0, r) + QStringLiteral(" | ") + Log->CellText(grid, 1, r);
        return rows;
    }
    QStringList ProgressTexts() const
    {
        QStringList texts;
        for (const auto& arguments : *Progress)
            texts << arguments.at(0).toString();
        return texts;
    }

    TFaultLogInterfaceForm* Log = nullptr;
    std::unique_ptr<QSignalSpy> Started, Finished, Progress;
    std::map<int, std::map<int, quint16>> Registers;
    qsizetype Answered = 0;
};

class TestFaultLogInterfaceForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readingOnTheSimulatedLine();
    void emptySections_data();
    void emptySections();
    void overlappingReadings();
    void driveWindowClosedDuringTheReading();
    void pollingResumesAfterTheReading();
    void help_data();
    void help();
    void cancelledReportStopsTheReading_data();
    void cancelledReportStopsTheReading();
    void reportWaitsForTheReading();
};

// The drive window's fault-log command shows the window modally while the
// reading fills it: an active fault with minutes, an entry without a
// parameter, a register that times out, a fault in the low byte and a
// register the drive does not know.
void TestFaultLogInterfaceForm::readingOnTheSimulatedLine()
{
    TFaultLogFixture f(TFaultLogFixture::Simulated);
    QVERIFY(f.Sim->IsValid());
    TSimulatedDriveLine& sim = *f.Sim;
    sim.SetRegisters(Node, 201, {134});
    sim.SetRegisters(Node, 301, {205, 0x1207});
    // Register 301 stays silent; 303 is not in the drive's map.
    connect(&sim, &TSimulatedDriveLine::RequestReceived, &sim, [&sim](const QByteArray& frame) {
        sim.Drive(Node).Silent = (quint8(frame[2]) << 8 | quint8(frame[3])) == 300;
    });
    QTRY_VERIFY_WITH_TIMEOUT(f.Comm->IsLineFree(), Patience);
    TQuillonDeviceForm* drive = f.AddDrive();
    sim.Requests.clear();

    QStringList active, history;
    bool buttonDisabledWhileReading = false;
    f.Responder->AnswerDialog([&](QDialog* dialog) {
        buttonDisabledWhileReading = !f.Log->SaveFaultLogButton->isEnabled();
        QTRY_VERIFY_WITH_TIMEOUT(!f.Log->IsReading(), Patience);
        active = f.RowTexts(f.Log->ActiveFaultStringGrid);
        history = f.RowTexts(f.Log->FaultHistoryStringGrid);
        QTest::mouseClick(static_cast<TFaultLogInterfaceForm*>(dialog)->FaultLogCloseButton, Qt::LeftButton);
    });
    drive->FaultLogReportMode = false;
    drive->FaultLogPopupItemEvent(nullptr);
    QCOMPARE(f.Responder->DialogNames, QStringList{"FaultLogInterfaceForm"});
    QVERIFY(!f.Log->isVisible());
    QCOMPARE(f.Log->windowTitle(), QStringLiteral("Fault Log"));
    QVERIFY(buttonDisabledWhileReading);

    QCOMPARE(active, (QStringList{"Present fault | " + Elapsed("Overcurrent", 34),
                                  "Parameter 99 | No such parameter in the DPF file"}));
    QCOMPARE(history, (QStringList{"Last fault | Timeout", "Fault byte | Phase loss",
                                   "Fault number | Parameter Does not Exist"}));
    // One request per register, in entry order (a slow reply on a loaded
    // machine may be sent again: repeats are counted once).
    QStringList frames;
    for (const auto& request : sim.Requests) {
        const QString frame = QString::fromLatin1(request.Frame.left(6).toHex());
        if (frames.isEmpty() || frames.last() != frame)
            frames << frame;
    }
    QCOMPARE(frames, (QStringList{"070300c80001", "0703012c0001", "0703012d0001", "0703012e0001"}));
    // The dialog's status bar: a reply names the next register; an error does
    // not, and the last register's error leaves the text as it was.
    QCOMPARE(f.ProgressTexts(), (QStringList{"Uploading Parameter Fault number"}));
    QCOMPARE(f.Started->count(), 1);
    QCOMPARE(f.Finished->count(), 1);
    QVERIFY(f.Log->SaveFaultLogButton->isEnabled());

    const TFaultLogRows& rows = f.Log->Rows();
    QVERIFY(rows.Complete);
    QCOMPARE(rows.ActiveFaults.size(), size_t(2));
    QCOMPARE(rows.ActiveFaults[0].Code, 1);
    QCOMPARE(rows.ActiveFaults[0].Minutes, 34);
    QVERIFY(rows.ActiveFaults[0].Status == TFaultRowStatus::Read);
    QVERIFY(rows.ActiveFaults[1].Status == TFaultRowStatus::NoParameter);
    QVERIFY(rows.FaultHistory[0].Status == TFaultRowStatus::Failed);
    QCOMPARE(rows.FaultHistory[0].ErrorCode, int(ceTimeout));
    QCOMPARE(rows.FaultHistory[1].Code, 7);
    QCOMPARE(rows.FaultHistory[1].Minutes, NoElapsedMinutes);
    QCOMPARE(rows.FaultHistory[2].ErrorCode, int(ceParameterDoesNotExist));
    // Cut-off cells show their whole text as a tool tip.
    QVERIFY(f.Log->ActiveFaultStringGrid->item(0, 1)->toolTip().contains(QStringLiteral("34 Minutes have elapsed")));
    QVERIFY(f.Responder->AllAnswersUsed());
}

void TestFaultLogInterfaceForm::emptySections_data()
{
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("progress");   // the status bar texts; an error at the end leaves the last

    QTest::newRow("no active faults: the history is read at once")
        << QStringList{"Active Faults"}
        << QList<QByteArray>{Frame("0703012C0001"), Frame("0703012D0001"), Frame("0703012E0001")}
        << QStringList{"No Active Faults | "}
        << QStringList{"Last fault | Overcurrent, 1 Minutes have elapsed since last Reset", "Fault byte | No fault",
                       "Fault number | Parameter Does not Exist"}
        << QStringList{"Uploading Parameter Fault byte", "Uploading Parameter Fault number"};
    QTest::newRow("neither: nothing is read") << QStringList{"Active Faults", "Fault History"} << QList<QByteArray>{}
                                               << QStringList{"No Active Faults | "}
                                               << QStringList{"No Fault History | "} << QStringList{""};
}

void TestFaultLogInterfaceForm::emptySections()
{
    QFETCH(QStringList, hidden);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, active);
    QFETCH(QStringList, history);
    QFETCH(QStringList, progress);
    TFaultLogFixture f;
    f.Registers[Node] = {{301, 101}, {302, 0x3400}};
    TQuillonDeviceForm* drive = f.AddDrive(WithoutSections(f.Folder.Dir.path(), hidden));

    f.Log->PrepareFaultLog(drive);
    f.AnswerAll();
    QCOMPARE(f.Line->Sent, frames);
    QCOMPARE(f.RowTexts(f.Log->ActiveFaultStringGrid), active);
    QCOMPARE(f.RowTexts(f.Log->FaultHistoryStringGrid), history);
    QVERIFY(!f.Log->ActiveFaultStringGrid->isEnabled());
    QCOMPARE(f.Log->FaultHistoryStringGrid->isEnabled(), !frames.isEmpty());
    QVERIFY(!f.Log->IsReading());
    QCOMPARE(f.Finished->count(), 1);
    QVERIFY(f.Log->SaveFaultLogButton->isEnabled());
    QCOMPARE(f.ProgressTexts(), progress);
    // The empty section's row names no entry: a right click opens nothing.
    f.Log->ActiveFaultStringGridMouseDown(Qt::RightButton, 0, 1);
    f.Log->ActiveFaultStringGridMouseDown(Qt::RightButton, 1, 1);
    QVERIFY(f.Responder->HelpRequests.isEmpty() && f.Responder->OpenedDocuments.isEmpty());
}

// A second reading started while the first still waits for its reply: the
// first one's results are dropped, whichever drive they came from, and the
// rows hold only what the second reading read.
void TestFaultLogInterfaceForm::overlappingReadings()
{
    TFaultLogFixture f;
    TQuillonDeviceForm* fixture = f.AddDrive();
    TQuillonDeviceForm* sample = f.AddDrive(f.Folder.SampleDPF(), SampleNode);
    f.Registers[Node] = {{201, 134}, {301, 5}, {302, 1}, {303, 2}};
    // The sample: output current (active) and five history registers.
    f.Registers[SampleNode] = {{212, 301}, {701, 100}, {702, 200}, {703, 300}, {704, 400}, {705, 500}};

    f.Log->PrepareFaultLog(fixture);
    f.Log->PrepareFaultLog(sample);
    QCOMPARE(f.Started->count(), 2);
    f.AnswerAll();
    QCOMPARE(f.Line->Sent.first(), Frame("070300C80001"));
    QCOMPARE(f.Line->Sent.mid(1), (QList<QByteArray>{Frame("050300D30001"), Frame("050302BC0001"),
                                                     Frame("050302BD0001"), Frame("050302BE0001"),
                                                     Frame("050302BF0001"), Frame("050302C00001")}));
    QCOMPARE(f.RowTexts(f.Log->ActiveFaultStringGrid),
             (QStringList{"Active fault | " + Elapsed("Undervoltage", 1)}));
    QCOMPARE(f.Column(f.Log->FaultHistoryStringGrid, 1),
             (QStringList{Elapsed("Overcurrent", 0), Elapsed("Overvoltage", 0), Elapsed("Undervoltage", 0),
                          Elapsed("Drive overtemperature", 0), Elapsed("Motor overload", 0)}));
    QCOMPARE(f.Finished->count(), 1);

    // The same drive twice: the first request's reply is not the second
    // reading's answer, though it names the same register.
    f.Line->Sent.clear();
    f.Answered = 0;
    f.Registers[Node][201] = 100;
    f.Log->PrepareFaultLog(fixture);
    f.Log->PrepareFaultLog(fixture);
    QVERIFY(f.AnswerNext());                // the first reading's request
    f.Registers[Node][201] = 205;
    f.AnswerAll();
    QCOMPARE(f.Line->Sent.size(), 5);       // 201 twice, then the three history registers once
    QCOMPARE(f.Column(f.Log->ActiveFaultStringGrid, 1).first(), Elapsed("Overvoltage", 5));
    QCOMPARE(f.Finished->count(), 2);
}

// The drive window closes under a running reading (the window shown): the
// window closes, the late reply fills nothing and no further request goes out.
void TestFaultLogInterfaceForm::driveWindowClosedDuringTheReading()
{
    TFaultLogFixture f;
    TQuillonDeviceForm* drive = f.AddDrive();
    f.Registers[Node] = {{201, 134}};
    f.Log->PrepareFaultLog(drive);
    f.Log->show();
    drive->CloseWindow();
    QVERIFY(!f.Log->isVisible());
    QVERIFY(!f.Log->IsReading());
    f.AnswerAll();
    QCOMPARE(f.Line->Sent, (QList<QByteArray>{Frame("070300C80001")}));
    QCOMPARE(f.Column(f.Log->ActiveFaultStringGrid, 1), (QStringList{QString(), QString()}));
    QCOMPARE(f.Finished->count(), 0);
    // Help of a row of the closed drive window opens nothing.
    f.Log->ActiveFaultStringGridMouseDown(Qt::RightButton, 0, 1);
    QVERIFY(f.Responder->HelpRequests.isEmpty() && f.Responder->OpenedDocuments.isEmpty());
}

// A reading opened while another window polls (the control center) leaves
// the polling cycle running: the fault-log reads take the line from the
// cycle, and once they are done the cycle starts again.
void TestFaultLogInterfaceForm::pollingResumesAfterTheReading()
{
    TFaultLogFixture f;
    TQuillonDeviceForm* drive = f.AddDrive();
    f.Registers[Node] = {{201, 0}, {301, 0}, {302, 0}, {303, 0}, {500, 42}};
    QVERIFY(f.Comm->AddScanItem(Node, 500, 1000, ridControlPanel));
    f.Comm->Timer1Timer();
    QCOMPARE(f.Line->Sent, (QList<QByteArray>{Frame("070301F30001")}));

    f.Log->PrepareFaultLog(drive);
    f.AnswerAll();
    QCOMPARE(f.Line->Sent.size(), 5);
    QVERIFY(!f.Log->IsReading());
    QVERIFY(f.Comm->IsLineFree());
    QVERIFY2(f.Comm->Timer1->isActive(), "the polling cycle goes on");
    f.Comm->Timer1Timer();
    QCOMPARE(f.Line->Sent.last(), Frame("070301F30001"));
    f.Comm->RemoveScanItem(Node, 500, ridControlPanel);
}

void TestFaultLogInterfaceForm::help_data()
{
    QTest::addColumn<bool>("history");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("opened");   // "help <file> <context>" or "document <file>", "" for nothing

    QTest::newRow("parameter: pdf") << false << 0 << 1 << "document FaultLog.pdf";
    QTest::newRow("type 17 description: the fault before the minutes") << false << 1 << 1 << "document FaultLog.pdf";
    QTest::newRow("type 3 description: the matching fault's help") << true << 1 << 2 << "help Faults.hlp 103";
    QTest::newRow("error text: the first fault's help") << true << 1 << 1 << "help First.hlp 100";
    QTest::newRow("parameter help named with folders: the bare name") << true << 0 << 3 << "help FaultLog.hlp 14";
    QTest::newRow("entry without a parameter") << false << 1 << 2 << "";
    QTest::newRow("header row") << false << 0 << 0 << "";
    QTest::newRow("below the rows") << true << 1 << -1 << "";
    QTest::newRow("outside the columns") << true << -1 << 1 << "";
}

void TestFaultLogInterfaceForm::help()
{
    QFETCH(bool, history);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, opened);
    TFaultLogFixture f;
    TQuillonDeviceForm* drive = f.AddDrive();
    f.Registers[Node] = {{201, 134}, {302, 2}, {303, 7}};   // 301 missing: an error row
    f.Log->PrepareFaultLog(drive);
    f.AnswerAll();
    QCOMPARE(f.Column(f.Log->FaultHistoryStringGrid, 1),
             (QStringList{"Parameter Does not Exist", "Overvoltage", "Phase loss"}));

    auto requests = [&f] {
        QStringList texts;
        for (const auto& [file, context] : f.Responder->HelpRequests) {
            texts << QStringLiteral("help %1 %2").arg(QFileInfo(file).fileName()).arg(context);
            if (QFileInfo(file).absolutePath() != QFileInfo(f.Folder.Path(QStringLiteral("HelpFiles/x"))).absolutePath())
                texts << QStringLiteral("outside HelpFiles: ") + file;
        }
        for (const QString& document : f.Responder->OpenedDocuments)
            texts << QStringLiteral("document %1").arg(QFileInfo(document).fileName());
        f.Responder->HelpRequests.clear();
        f.Responder->OpenedDocuments.clear();
        return texts;
    };
    const QStringList expected = opened.isEmpty() ? QStringList() : QStringList{opened};
    if (history)
        f.Log->FaultHistoryStringGridMouseDown(Qt::RightButton, column, row);
    else
        f.Log->ActiveFaultStringGridMouseDown(Qt::RightButton, column, row);
    QCOMPARE(requests(), expected);

    // The same from the keyboard: F1 on the current cell.
    if (row >= 1 && column >= 0) {
        f.Log->show();
        const auto hide = qScopeGuard([&f] { f.Log->done(platform::mrCancel); });
        QTableWidget* grid = history ? f.Log->FaultHistoryStringGrid : f.Log->ActiveFaultStringGrid;
        grid->setCurrentCell(row - 1, column);
        QTest::keyClick(grid, Qt::Key_F1);
        QCOMPARE(requests(), expected);
    }

    // A left click opens nothing.
    f.Log->FaultHistoryStringGridMouseDown(Qt::LeftButton, 1, 1);
    QCOMPARE(requests(), QStringList());
}

void TestFaultLogInterfaceForm::cancelledReportStopsTheReading_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel") << false;
    QTest::newRow("close box") << true;
}

// The user cancels the report dialog of the drive window's "Drive Fault Log"
// command while the report's reading runs: the next reply fills nothing and
// sends nothing.
void TestFaultLogInterfaceForm::cancelledReportStopsTheReading()
{
    QFETCH(bool, closeBox);
    TFaultLogFixture f;
    TQuillonDeviceForm* drive = f.AddDrive();
    f.Registers[Node] = {{201, 134}, {301, 5}};
    bool readingWhenShown = false;
    f.Responder->AnswerDialog([&](QDialog* dialog) {
        readingWhenShown = f.Log->IsReading();
        auto* report = static_cast<TParameterSetStoreRecallInterface*>(dialog);
        if (closeBox)
            report->close();
        else
            QTest::mouseClick(report->StoreRecallCancel, Qt::LeftButton);
    });
    drive->DriveFaultLogPopupItemClick();
    QCOMPARE(f.Responder->DialogNames, QStringList{"ParameterSetStoreRecallInterface"});
    QVERIFY(readingWhenShown);
    f.AnswerAll();
    QCOMPARE(f.Line->Sent, (QList<QByteArray>{Frame("070300C80001")}));
    QCOMPARE(f.Column(f.Log->ActiveFaultStringGrid, 1), (QStringList{QString(), QString()}));
    QVERIFY(!f.Log->IsReading());
    QCOMPARE(f.Finished->count(), 0);

    // The fault log window's own reading goes on whatever the dialog does.
    drive->FaultLogReportMode = false;
    f.Log->PrepareFaultLog(drive);
    ParameterSetStoreRecallInterface->StoreRecallCancelClick();
    f.AnswerAll();
    QCOMPARE(f.Column(f.Log->ActiveFaultStringGrid, 1).first(), Elapsed("Overcurrent", 34));
    QCOMPARE(f.Finished->count(), 1);
}

// The report dialog's action button waits for the reading to end, and the
// report then holds the rows read: a fault with its minutes, an entry the DPF
// does not have and two registers the drive refuses, byte for byte as its
// golden file and as a browser reads it.
void TestFaultLogInterfaceForm::reportWaitsForTheReading()
{
    platform::SetFixedDateTime(QDateTime(QDate(2026, 3, 7), QTime(14, 30, 9)));
    const auto realClock = qScopeGuard([] { platform::SetFixedDateTime({}); });
    TFaultLogFixture f;
    TQuillonDeviceForm* drive = f.AddDrive();
    drive->Device->SetDescription({QStringLiteral("Conveyor & hoist")});
    ProjectDB->SetWorkspaceFileName(f.Folder.Path(QStringLiteral("Workspace/Line 2.qws")));
    f.Registers[Node] = {{201, 134}, {301, 5}};
    drive->FaultLogReportMode = true;
    ParameterSetStoreRecallInterface->Cancelled = false;
    f.Log->PrepareFaultLog(drive);
    QVERIFY(f.Log->IsReading());
    ParameterSetStoreRecallInterface->SetupFaultLogReport(drive);
    QVERIFY(!ParameterSetStoreRecallInterface->StoreRecallActionButton->isEnabled());
    f.AnswerAll();
    QVERIFY(!f.Log->IsReading());
    QVERIFY(ParameterSetStoreRecallInterface->StoreRecallActionButton->isEnabled());

    const QString path = f.Folder.Path(QStringLiteral("HTMLReports/fault_log.html"));
    QVERIFY(f.Log->WriteFaultLogReport(path));
    QString dom;
    QStringList rows;
    CheckReport(path, QStringLiteral("fault_log.html"), &dom, &rows);
    if (QTest::currentTestFailed())
        return;
    const QString refused = TCommunicationInterface::GetErrorText(2);
    for (const QString& expected : {QStringLiteral("Drive Name: | Drive7"), QStringLiteral("Description: | Conveyor & hoist"),
                                    QStringLiteral("Parameter | Description"),
                                    "Present fault | " + Elapsed("Overcurrent", 34),
                                    QStringLiteral("Parameter 99 | No such parameter in the DPF file"),
                                    QStringLiteral("Fault byte | ") + refused,
                                    QStringLiteral("Fault number | ") + refused})
        QVERIFY2(rows.contains(expected), qPrintable(expected + QStringLiteral("\nin: ") + rows.join(u'\n')));
}

QTEST_MAIN(TestFaultLogInterfaceForm)
#include "test_faultloginterfaceform.moc"
