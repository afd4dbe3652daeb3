// Escape in the running tool windows: the parameter view and the parameter
// monitor stay open (closing them ends their updating), while a modal dialog
// still takes Escape as Cancel.
#include "ToolFixture.h"
#include "CustomMonitorForm.h"
#include "NetworkParameterSelectionDialog.h"
#include "ParameterConfigForm.h"

#include <QTest>

class TestEscapeKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toolWindowsStayOpen_data();
    void toolWindowsStayOpen();
    void modalDialogTakesEscapeAsCancel();
};

void TestEscapeKey::toolWindowsStayOpen_data()
{
    QTest::addColumn<bool>("monitor");
    QTest::newRow("parameter view") << false;
    QTest::newRow("parameter monitor") << true;
}

void TestEscapeKey::toolWindowsStayOpen()
{
    QFETCH(bool, monitor);
    TToolFixture f;
    ProjectDB->Online = true;   // the view asks nothing when it closes online
    TQuillonDeviceForm* drive = f.AddDrive(QStringLiteral("Drive1"), 5);
    platform::TModalForm* window = nullptr;
    if (monitor) {
        CustomMonitorForm->ShowMonitor();
        window = CustomMonitorForm;
    } else {
        ParameterConfigForm->ShowFor(drive, false);
        window = ParameterConfigForm;
    }
    QVERIFY(window->isVisible());
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    // The close box still closes it.
    window->close();
    QVERIFY(!window->isVisible());
}

void TestEscapeKey::modalDialogTakesEscapeAsCancel()
{
    TToolFixture f;
    f.Responder->AnswerDialog([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QCOMPARE(NetworkParameterSelectionDialog->ShowModal(), int(platform::mrCancel));
    QVERIFY(!NetworkParameterSelectionDialog->isVisible());
}

QTEST_MAIN(TestEscapeKey)
#include "test_escapekey.moc"
