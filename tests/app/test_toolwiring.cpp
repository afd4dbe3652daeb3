// What the application wires between the tool windows and the main window:
// the fault log's "View Report" opens the parameter-set dialog in its
// fault-log report mode; the port's loss and return show in the main window's
// status bar while a tool runs.
#include "test_drivecommands_fixture.h"
#include "FaultLogInterfaceForm.h"
#include "ParameterSetStoreRecallInterface.h"

#include <QPushButton>
#include <QTest>

namespace {
constexpr int Node = 7;   // the fault-log fixture's drive
constexpr int Patience = 10000;
} // namespace

class TestToolWiring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void viewReportOpensTheReportDialog();
};

// "View Report" in the fault log window: the parameter-set dialog opens in
// its fault-log report mode for the same drive window, ready to write what
// was read, and the fault log closes after it.
void TestToolWiring::viewReportOpensTheReportDialog()
{
    TDriveLineFixture f;
    ProjectDB->Online = true;
    TQuillonDeviceForm* drive =
        f.App->AddDrive(QStringLiteral("Drive7"), Node, QStringLiteral(QUILLON_FIXTURES "/dpf/fault_log.dpf"));
    f.Line->SetRegisters(Node, 201, {134});
    f.Line->SetRegisters(Node, 301, {5});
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

QTEST_MAIN(TestToolWiring)
#include "test_toolwiring.moc"
