// The COM-port settings dialog and the port settings of the interface,
// through the scripted responder.
#include "CommFixture.h"
#include "CommunicationProperties.h"
#include "ListRows.h"
#include "PseudoTerminal.h"
#include "ScriptedResponder.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

// Runs the settings dialog against a fixed set of four COM ports and checks both what it shows and
// what reaches the interface. Two globals join the halves: the dialog preselects from the
// interface, and the interface takes its line settings from the dialog's fields. Each test gets a
// new fixture and a new dialog, while the pseudo-terminals and the handle occupying COM2 last for
// the whole run. Modal tests queue their answers before calling ShowModal, which returns only once
// the dialog has been closed.
class TestCommunicationProperties : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    // COM1 free, COM2 in use by another holder, COM4 a device that is no tty,
    // COM12 free.
    TPseudoTerminal Free1;
    TPseudoTerminal Taken2;
    TPseudoTerminal Free12;
    // Stays open from initTestCase onwards. QSerialPort opens a device exclusively, so this handle
    // is what makes COM2 count as in use.
    QSerialPort Holder;
    QString NotATty;

    // Rebuilt for each test, so counters, sent bytes and port settings never carry over from one
    // test to the next.
    std::unique_ptr<TCommFixture> F;
    std::unique_ptr<TCommunicationProperties> Dialog;

    // Built anew at each call. The map gives only numbers and device paths; whether a port is
    // available depends on the state of the device behind the path.
    TComPortMap Ports() const
    {
        return TComPortMap({{1, Free1.SlavePath()}, {2, Taken2.SlavePath()}, {4, NotATty}, {12, Free12.SlavePath()}},
                           {});
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void componentsAndTexts();
    void formShowListsAndPreselectsFromThePort();
    void formShowFallbacks();
    void portThisProgramHoldsIsAvailable();
    void okRefusesMissingRows_data();
    void okRefusesMissingRows();
    void okStoresAppliesAndOpens();
    void okWithNewLineSettingsReopensAnOpenPort();
    void okWhenThePortCannotOpenKeepsTheDialog();
    void applyPortSettings_data();
    void applyPortSettings();
    void timeoutTicks_data();
    void timeoutTicks();
    void comNumberFromText_data();
    void comNumberFromText();
};

// Runs once before the tests. Both the COM2 holder and the plain file must exist by then, because
// the port map refers to them in each test.
void TestCommunicationProperties::initTestCase()
{
    Holder.setPortName(Taken2.SlavePath());
    QVERIFY(Holder.open(QIODevice::ReadWrite));
    NotATty = Dir.filePath("not-a-tty");
    QFile file(NotATty);
    // Opening for writing creates the file. It stays behind, empty, when the local QFile closes,
    // so COM4 has a path that exists but cannot work as a serial port.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestCommunicationProperties::init()
{
    F = std::make_unique<TCommFixture>();
    Dialog = std::make_unique<TCommunicationProperties>();
    // A callback rather than a stored map: a test can replace it before the dialog is shown and so
    // change which ports exist.
    Dialog->PortMapSource = [this] { return Ports(); };
    // The globals must point at this test's objects before the dialog is shown or settings are
    // applied, since the two sides find each other through them.
    CommunicationInterface = F->Comm.get();
    CommunicationProperties = Dialog.get();
}

void TestCommunicationProperties::cleanup()
{
    // The globals are cleared before the objects are deleted, so neither is left pointing at freed
    // memory between tests.
    CommunicationInterface = nullptr;
    CommunicationProperties = nullptr;
    Dialog.reset();
    F.reset();
}

void TestCommunicationProperties::componentsAndTexts()
{
    QCOMPARE(Dialog->objectName(), QString("CommunicationProperties"));
    QCOMPARE(Dialog->windowTitle(), QString("Configure Communication Properties"));
    const QList<QPair<QString, QString>> labels{{"Baud Rate:", "BaudRateListBox"},
                                                {"COM Port:", "ComPortListBox"},
                                                {"Parity:", "ParityListBox"},
                                                {"Data Bits:", "DataBitsListBox"},
                                                {"Timeout (ms):", "TimeoutListBox"}};
    for (const auto& [text, list] : labels) {
        QLabel* label = nullptr;
        for (QLabel* l : Dialog->findChildren<QLabel*>())
            if (l->text() == text)
                label = l;
        QVERIFY2(label, qPrintable(text));
        // QVERIFY leaves the test on failure, so the next line never dereferences a missing buddy.
        QVERIFY(label->buddy());
        QCOMPARE(label->buddy()->objectName(), list);
    }
    QCOMPARE(Dialog->findChild<QPushButton*>("CommPropOKButton")->text(), QString("OK"));
    QCOMPARE(Dialog->findChild<QPushButton*>("ComPropertiesCancelButton")->text(), QString("Cancel"));
}

// The settings command keeps the port open while its dialog shows: the
// program's own port is free for it, whoever else is refused.
void TestCommunicationProperties::portThisProgramHoldsIsAvailable()
{
    // Replaces the fixture from init with one that opens the real pseudo-terminal for COM12. The
    // old interface is destroyed here, so the global has to be set again before the dialog uses
    // it.
    F = TCommFixture::OnDevice(Dir.filePath(QStringLiteral("Registry.ini")), 12, Free12.SlavePath());
    QVERIFY(F);
    CommunicationInterface = F->Comm.get();
    QVERIFY(F->Comm->IsPortOpen());
    QSerialPort other;
    other.setPortName(Free12.SlavePath());
    // Proves the premise first: a second open of the same device fails, so a plain trial open
    // could not report COM12 as available.
    QVERIFY2(!other.open(QIODevice::ReadWrite), "the port is held");
    Dialog->FormShow();
    QCOMPARE(Rows(Dialog->ComPortListBox), (QStringList{"COM1 Available", "COM2", "COM4", "COM12 Available"}));
    QCOMPARE(Selected(Dialog->ComPortListBox), QStringLiteral("COM12 Available"));
    QCOMPARE(Dialog->GetComPortStatus(12), 2);

    // The roles are swapped: once the program lets go and another handle takes the device, the
    // same port loses its "Available" mark when the lists are rebuilt.
    F->Comm->ClosePort();
    QVERIFY(other.open(QIODevice::ReadWrite));
    Dialog->FormShow();
    QCOMPARE(Rows(Dialog->ComPortListBox), (QStringList{"COM1 Available", "COM2", "COM4", "COM12"}));
}

void TestCommunicationProperties::formShowListsAndPreselectsFromThePort()
{
    F->Comm->SetBaudRate(19200);
    F->Comm->SetParity("Even");
    F->Comm->SetDataBits(7);
    F->Comm->SetTimeoutMs(500);
    F->Comm->SetComPort(2);
    Dialog->BaudRate = 1200;  // the fields are not what is preselected
    Dialog->FormShow();
    QCOMPARE(Rows(Dialog->BaudRateListBox),
             (QStringList{"1200", "2400", "4800", "9600", "19200", "38400", "57600"}));
    QCOMPARE(Rows(Dialog->ComPortListBox), (QStringList{"COM1 Available", "COM2", "COM4", "COM12 Available"}));
    QCOMPARE(Rows(Dialog->ParityListBox), (QStringList{"None", "Odd", "Even"}));
    QCOMPARE(Rows(Dialog->DataBitsListBox), (QStringList{"7", "8"}));
    QCOMPARE(Rows(Dialog->TimeoutListBox), (QStringList{"100", "250", "500", "750", "1000", "2000", "5000"}));
    QCOMPARE(Dialog->PortCount, 4);
    // Rows count from 0, so COM2, the second port in the map, is row 1. A port in use is still
    // preselected when the interface is set to it.
    QCOMPARE(Dialog->CurrentPortRow, 1);
    QCOMPARE(Selected(Dialog->BaudRateListBox), QString("19200"));
    QCOMPARE(Selected(Dialog->ComPortListBox), QString("COM2"));
    QCOMPARE(Selected(Dialog->ParityListBox), QString("Even"));
    QCOMPARE(Selected(Dialog->DataBitsListBox), QString("7"));
    QCOMPARE(Selected(Dialog->TimeoutListBox), QString("500"));
}

// Each stored value here is missing from its list, and the dialog still selects a row: 14400 baud
// gives 9600, 6 data bits give 8, and port 9 gives COM1.
void TestCommunicationProperties::formShowFallbacks()
{
    F->Comm->SetBaudRate(14400);
    F->Comm->SetDataBits(6);
    // The ticks are written directly because SetTimeoutMs would turn a time that is not offered
    // into a listed one, and this fallback would never be reached.
    F->Comm->Modbus.TimeoutTicks = 7;  // not in the table: 250 ms
    F->Comm->SetComPort(9);
    Dialog->FormShow();
    QCOMPARE(Selected(Dialog->BaudRateListBox), QString("9600"));
    QCOMPARE(Selected(Dialog->ComPortListBox), QString("COM1 Available"));
    QCOMPARE(Selected(Dialog->DataBitsListBox), QString("8"));
    QCOMPARE(Selected(Dialog->TimeoutListBox), QString("250"));
}

void TestCommunicationProperties::okRefusesMissingRows_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message");
    QTest::newRow("baud rate") << "BaudRateListBox" << "Please Select a BaudRate option!";
    QTest::newRow("parity") << "ParityListBox" << "Please Select a Parity option!";
    QTest::newRow("data bits") << "DataBitsListBox" << "Please Select a DataBits option!";
    QTest::newRow("time-out") << "TimeoutListBox" << "Please Select a Timeout option!";
    QTest::newRow("COM port") << "ComPortListBox" << "Please Select an available Com Port option!";
    // The empty list name marks the case where no row is cleared and the port map itself is empty.
    QTest::newRow("no COM port at all") << "" << "Please Select an available Com Port option!";
}

void TestCommunicationProperties::okRefusesMissingRows()
{
    QFETCH(QString, list);
    QFETCH(QString, message);
    if (list.isEmpty())
        Dialog->PortMapSource = [] { return TComPortMap({}, {}); };
    TScriptedResponder responder;
    // Queued ahead because the message box appears inside the click on OK, while that call is
    // still running.
    responder.AnswerBox(mrOk);
    bool stayedOpen = false;
    responder.AnswerDialog([&](QDialog* dialog) {
        // Clearing the selection leaves the list's current row in place, so OK has to go by the
        // selection and not by the current row.
        if (!list.isEmpty())
            dialog->findChild<QListWidget*>(list)->clearSelection();
        dialog->findChild<QPushButton*>("CommPropOKButton")->click();
        // click() returns only after the OK handler and its message box are done, so this reads
        // the state after the refusal.
        stayedOpen = dialog->isVisible();
        // The refused dialog is still modal; without Cancel, ShowModal would not return.
        dialog->findChild<QPushButton*>("ComPropertiesCancelButton")->click();
    });
    QCOMPARE(Dialog->ShowModal(), int(mrCancel));
    QVERIFY(stayedOpen);
    QCOMPARE(responder.Boxes.size(), 1);
    QCOMPARE(responder.Boxes[0].Text, message);
    QCOMPARE(responder.Boxes[0].Caption, QString("Error"));
    QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::Error);
    QVERIFY(!F->Comm->IsPortOpen());
}

// Follows one set of choices through three stages: the dialog's fields, the interface's settings,
// and the opened line. On the way "Odd" becomes parity 1, 1000 ms becomes 18 ticks and "COM12
// Available" becomes port 12.
void TestCommunicationProperties::okStoresAppliesAndOpens()
{
    TScriptedResponder responder;
    responder.AnswerDialog([](QDialog* dialog) {
        Select(dialog->findChild<QListWidget*>("BaudRateListBox"), "38400");
        Select(dialog->findChild<QListWidget*>("ParityListBox"), "Odd");
        Select(dialog->findChild<QListWidget*>("DataBitsListBox"), "8");
        Select(dialog->findChild<QListWidget*>("TimeoutListBox"), "1000");
        Select(dialog->findChild<QListWidget*>("ComPortListBox"), "COM12 Available");
        dialog->findChild<QPushButton*>("CommPropOKButton")->click();
    });
    QCOMPARE(Dialog->ShowModal(), int(mrOk));
    QCOMPARE(Dialog->BaudRate, 38400);
    QCOMPARE(Dialog->Parity, QString("Odd"));
    QCOMPARE(Dialog->DataBits, 8);
    QCOMPARE(Dialog->TimeoutMs, 1000);
    QCOMPARE(Dialog->ComPort, 12);
    QCOMPARE(F->Comm->GetBaudRate(), 38400);
    QCOMPARE(F->Comm->GetParity(), 1);
    QCOMPARE(F->Comm->GetDataBits(), 8);
    QCOMPARE(F->Comm->Modbus.TimeoutTicks, 18);
    QCOMPARE(F->Comm->GetComPort(), 12);
    QVERIFY(F->Comm->IsPortOpen());
    QCOMPARE(F->Line->Sent, QList<QByteArray>{Hex("00 01 02 03 04 05 06 07")});
}

void TestCommunicationProperties::okWithNewLineSettingsReopensAnOpenPort()
{
    // Makes COM1 the preselected row, which is available, so the baud rate is the only thing the
    // two rounds choose.
    F->Comm->SetComPort(1);
    F->OpenWithoutEcho();
    TScriptedResponder responder;
    // Builds an answer that picks one rate and presses OK. The pointer is captured by value and
    // refers to a string literal, so it stays valid until the dialog runs the answer.
    const auto ok = [](const char* baud) {
        return [baud](QDialog* dialog) {
            Select(dialog->findChild<QListWidget*>("BaudRateListBox"), baud);
            dialog->findChild<QPushButton*>("CommPropOKButton")->click();
        };
    };
    responder.AnswerDialog(ok("9600"));  // unchanged: the port stays as it is
    QCOMPARE(Dialog->ShowModal(), int(mrOk));
    QCOMPARE(F->Line->Closes, 0);
    QVERIFY(F->Line->Sent.isEmpty());

    responder.AnswerDialog(ok("57600"));
    QCOMPARE(Dialog->ShowModal(), int(mrOk));
    // One close and two opens in total: the first open came from OpenWithoutEcho, the second from
    // the changed rate. The bytes sent belong to the echo probe that the reopening starts.
    QCOMPARE(F->Line->Closes, 1);
    QCOMPARE(F->Line->Opens, 2);
    QCOMPARE(F->Line->Sent, QList<QByteArray>{Hex("00 01 02 03 04 05 06 07")});
    QVERIFY(F->Comm->IsEchoProbeRunning());
}

void TestCommunicationProperties::okWhenThePortCannotOpenKeepsTheDialog()
{
    // Both failures are used up by the first press of OK, as the second press succeeds and only
    // one message box appears. One press therefore tries to open more than once before it reports
    // an error.
    F->Line->OpenFailures = 2;
    TScriptedResponder responder;
    responder.AnswerBox(mrOk);
    bool stayedOpen = false;
    responder.AnswerDialog([&](QDialog* dialog) {
        dialog->findChild<QPushButton*>("CommPropOKButton")->click();
        stayedOpen = dialog->isVisible();
        dialog->findChild<QPushButton*>("CommPropOKButton")->click();  // the port opens now
    });
    QCOMPARE(Dialog->ShowModal(), int(mrOk));
    QVERIFY(stayedOpen);
    // A single name shows that the same dialog stayed up between the presses and was not closed
    // and shown again.
    QCOMPARE(responder.DialogNames, QStringList{"CommunicationProperties"});
    QCOMPARE(responder.Boxes.size(), 1);
    QCOMPARE(responder.Boxes[0].Text, QString("COM port cannot be opened"));
    QCOMPARE(responder.Boxes[0].Caption, QString("Error"));
    QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::Error);
    QVERIFY(F->Line->Open);
    QVERIFY(F->Comm->IsEchoProbeRunning());
}

void TestCommunicationProperties::applyPortSettings_data()
{
    QTest::addColumn<int>("storedPort");
    QTest::addColumn<bool>("noPorts");
    QTest::addColumn<int>("port");
    QTest::newRow("a port that exists is kept, even in use") << 2 << false << 2;
    QTest::newRow("an absent port becomes the first free one") << 3 << false << 1;
    QTest::newRow("without a free port the number is 0") << 3 << true << 0;
}

// Sets the dialog's fields without showing it, then checks the line itself, so the values must
// have passed through the interface. For example, 500 ms arrives as 9 ticks.
void TestCommunicationProperties::applyPortSettings()
{
    QFETCH(int, storedPort);
    QFETCH(bool, noPorts);
    QFETCH(int, port);
    // The map is not empty: it holds only COM2, which is in use. The stored port 3 is absent and
    // no free port can replace it, so the number becomes 0.
    if (noPorts)
        Dialog->PortMapSource = [this] { return TComPortMap({{2, Taken2.SlavePath()}}, {}); };
    Dialog->BaudRate = 19200;
    Dialog->Parity = "Even";
    Dialog->DataBits = 8;
    Dialog->TimeoutMs = 500;
    Dialog->ComPort = storedPort;
    F->Comm->ApplyPortSettings();
    QCOMPARE(F->Line->Baud(), 19200);
    QCOMPARE(F->Line->Parity(), spEven);
    QCOMPARE(F->Line->DataBits(), 8);
    QCOMPARE(F->Comm->Modbus.TimeoutTicks, 9);
    QCOMPARE(F->Line->ComNumber(), port);
    QVERIFY(F->Line->RS485Mode());
}

void TestCommunicationProperties::timeoutTicks_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("readBack");
    QTest::newRow("100") << 100 << 2 << 100;
    QTest::newRow("250") << 250 << 5 << 250;
    QTest::newRow("500") << 500 << 9 << 500;
    QTest::newRow("750") << 750 << 14 << 750;
    QTest::newRow("1000") << 1000 << 18 << 1000;
    QTest::newRow("2000") << 2000 << 36 << 2000;
    QTest::newRow("5000 is 139 ticks") << 5000 << 139 << 5000;
    QTest::newRow("300 is not offered") << 300 << 5 << 250;
}

// Checks the conversion both ways. 500 ms is stored as 9 ticks and reads back as 500, while 300
// ms, which is not offered, is stored as 5 ticks and reads back as 250.
void TestCommunicationProperties::timeoutTicks()
{
    QFETCH(int, ms);
    QFETCH(int, ticks);
    QFETCH(int, readBack);
    F->Comm->SetTimeoutMs(ms);
    QCOMPARE(F->Comm->Modbus.TimeoutTicks, ticks);
    QCOMPARE(F->Comm->GetTimeoutMs(), readBack);
}

// At most two digits count, so "COM123" gives 12. A blank before the digit is passed over, and
// text without a number after "COM", or no text at all, gives 1.
void TestCommunicationProperties::comNumberFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("COM12 Available") << "COM12 Available" << 12;
    QTest::newRow("COM7") << "COM7" << 7;
    QTest::newRow("COM7 Available") << "COM7 Available" << 7;
    QTest::newRow("COM123") << "COM123" << 12;
    QTest::newRow("COM, blank, 7") << "COM 7" << 7;
    QTest::newRow("COMX") << "COMX" << 1;
    QTest::newRow("COM alone") << "COM" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestCommunicationProperties::comNumberFromText()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(ComNumberFromText(text), number);
}

// Supplies main and the application object that widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCommunicationProperties)
#include "test_communicationproperties.moc"
