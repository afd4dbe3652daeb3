// The manual request window against a simulated drive line: the program's own
// serial port on a pseudo-terminal, one drive per node answering from its
// register map.
#include "ComPortRegistry.h"
#include "CommunicationInterface.h"
#include "DebugCommunicationForm.h"
#include "ErrorCodes.h"
#include "ProjectDatabase.h"
#include "ScriptedResponder.h"
#include "SimulatedDriveLine.h"
#include "TextConstants.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Drives the manual request window from its edit boxes down to the bytes on the line. One fixture
// serves all rows: initTestCase builds the simulated line, the node limits, the interface and the
// window once and points the program's globals at them. A data row fills the window through Enter,
// sends, and compares what the window shows with what the simulated line received. Results arrive
// through the event loop, so those tests wait with QTRY macros, while refusals are checked
// straight after the call. init clears the write mode and the recorded traffic before each row.
class TestDebugCommunication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void showingOffersTheTwoFunctions();
    void requestGoesOutAndItsResultIsShown_data();
    void requestGoesOutAndItsResultIsShown();
    void badEntryIsRefusedAndNothingIsSent_data();
    void badEntryIsRefusedAndNothingIsSent();
    void writeFollowsTheProgramWideWriteMode();

private:
    void Enter(const QString& function, const QString& node, const QString& address, const QString& value);

    // The registry entry and SetComPort must use the same number, or the interface would not find
    // the pseudo-terminal.
    static constexpr int ComNumber = 7;
    QTemporaryDir Dir;
    // The four owners stand in the order initTestCase fills them; cleanupTestCase empties them in
    // reverse.
    std::unique_ptr<TSimulatedDriveLine> Line;
    std::unique_ptr<TProjectDatabase> Store;
    std::unique_ptr<TCommunicationInterface> Comm;
    std::unique_ptr<TDebugCommunicationForm> Form;
};

void TestDebugCommunication::initTestCase()
{
    QVERIFY(Dir.isValid());
    Line = std::make_unique<TSimulatedDriveLine>();
    QVERIFY(Line->IsValid());

    // Maps the COM number to the slave end of the pseudo-terminal in a registry file inside the
    // temporary directory, so this must come before the port is opened.
    QVERIFY(UseComPortRegistry(Dir.filePath(QStringLiteral("Registry.ini")), {{ComNumber, Line->SlavePath()}}));

    Store = std::make_unique<TProjectDatabase>();
    // The global is a plain pointer; Store keeps the ownership, and cleanupTestCase must clear the
    // global before it frees the object.
    ProjectDB = Store.get();
    // The limits are inclusive: nodes 1 and 32 are used for good requests, 0 and 33 for refusals.
    // Changing them means changing those rows too.
    ProjectDB->NodeAddressLowLimit = 1;
    ProjectDB->NodeAddressHighLimit = 32;

    Comm = std::make_unique<TCommunicationInterface>();
    CommunicationInterface = Comm.get();
    Comm->SetComPort(ComNumber);
    // A short time-out keeps the row with the silent node, and the echo probes, from slowing the
    // run.
    Comm->SetTimeoutMs(100);
    Comm->OpenPort();
    // The line does not echo: the four probes time out before the first request.
    QTRY_VERIFY_WITH_TIMEOUT(!Comm->IsEchoProbeRunning(), 10000);
    // Confirms that the probes reached the right verdict. With an echo assumed, the interface
    // would look for its own bytes ahead of each reply.
    QVERIFY(!Comm->HasEchoingAdapter());

    Form = std::make_unique<TDebugCommunicationForm>();
    DebugCommunicationForm = Form.get();

    // Registers are set by the address a user types, which is one more than the number on the
    // wire. FFFF is chosen because it tells an unsigned display, 65535, from a signed one, -1.
    Line->SetRegisters(1, 5, {0xFFFF});
    Line->SetRegisters(1, 0x10000, {1234});   // register FFFF on the wire
    Line->SetRegisters(32, 100, {7});
    // Nodes 3 and 4 are kept for the failing rows, so that nodes 1 and 32 go on answering normally
    // for the others.
    Line->Drive(3).ExceptionCode = 2;
    Line->Drive(4).Silent = true;
}

void TestDebugCommunication::cleanupTestCase()
{
    // Each global is cleared before its object is destroyed, so nothing can reach a dead object
    // through it. The window goes before the interface it sends through, and the line goes last
    // because the port is open on it.
    DebugCommunicationForm = nullptr;
    Form.reset();
    CommunicationInterface = nullptr;
    Comm.reset();
    ProjectDB = nullptr;
    Store.reset();
    Line.reset();
}

void TestDebugCommunication::init()
{
    // writeFollowsTheProgramWideWriteMode turns this on for the shared interface; left on, the
    // preset rows would send function 16 instead of 6.
    Comm->UsePresetMultiple = false;
    // The tests look at Requests.first(), which is the row's own frame only if the list starts
    // empty.
    Line->Requests.clear();
    Line->AllReceived.clear();
}

void TestDebugCommunication::Enter(const QString& function, const QString& node, const QString& address,
                                   const QString& value)
{
    // FormShow comes before the edits are filled, since showing the window resets the function box
    // and would drop a function entered earlier.
    Form->FormShow();
    Form->FunctionComboBox->setEditText(function);
    Form->NodeAddressEditBox->setText(node);
    Form->ModbusAddressEditBox->setText(address);
    Form->WriteValueEditBox->setText(value);
    // A leftover text makes the clearing visible: without it, an empty result box would prove
    // nothing.
    Form->ResultsEditBox->setText(QStringLiteral("previous result"));
}

void TestDebugCommunication::showingOffersTheTwoFunctions()
{
    TScriptedResponder responder;
    Form->NodeAddressEditBox->setText(QStringLiteral("12"));
    // Gives the function box a text that showing must discard, while the node text set above must
    // survive.
    Form->FunctionComboBox->setEditText(QStringLiteral("something typed"));
    QStringList items;
    // Starts at 0 so that the later comparison with -1 fails if the lambda never ran.
    int selected = 0;
    QPoint position;
    // ShowModal blocks until the dialog closes, so the answer is prepared first. The lambda takes
    // its readings while the window is up and then ends it with done.
    responder.AnswerDialog([&](QDialog* dialog) {
        for (int i = 0; i < Form->FunctionComboBox->count(); ++i)
            items << Form->FunctionComboBox->itemText(i);
        selected = Form->FunctionComboBox->currentIndex();
        position = Form->pos();
        dialog->done(platform::mrCancel);
    });
    Form->ShowModal();

    QCOMPARE(responder.DialogNames, QStringList{QStringLiteral("DebugCommunicationForm")});
    QCOMPARE(items, (QStringList{QStringLiteral("Read Holding Register"), QStringLiteral("Preset Holding Register")}));
    QCOMPARE(selected, -1);
    // The edits keep their texts from one showing to the next.
    QCOMPARE(Form->NodeAddressEditBox->text(), QStringLiteral("12"));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Centred on the whole primary screen, with integer division as in the expected point.
    QCOMPARE(position, QPoint((screen.width() - Form->width()) / 2, (screen.height() - Form->height()) / 2));
}

void TestDebugCommunication::requestGoesOutAndItsResultIsShown_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("result");

    const QString read = QStringLiteral("Read Holding Register");
    const QString preset = QStringLiteral("Preset Holding Register");
    QTest::newRow("register holding FFFF reads as 65535")
        << read << "1" << "5" << "" << TSimulatedDriveLine::WithCrc(QByteArray::fromHex("010300040001"))
        << "65535";
    // Typed addresses are lowered by one in 16 bits, so 0 wraps to FFFF, where initTestCase put
    // 1234. The CRC is spelled out here instead of being computed by WithCrc.
    QTest::newRow("address 0 goes out as register FFFF")
        << read << "1" << "0" << "" << QByteArray::fromHex("0103ffff0001842e") << "1234";
    QTest::newRow("node at the high limit")
        << read << "32" << "100" << "" << TSimulatedDriveLine::WithCrc(QByteArray::fromHex("20030063" "0001"))
        << "7";
    // Address 10 goes out as 0009. 65534 is the largest value accepted; 65535 is refused in the
    // other table.
    QTest::newRow("value 65534 writes FFFE")
        << preset << "1" << "10" << "65534" << TSimulatedDriveLine::WithCrc(QByteArray::fromHex("01060009fffe"))
        << "Write Successful";
    // Upper edge of the address, 65534 going out as FFFD, together with the lower edge of the
    // value.
    QTest::newRow("highest address and value 0")
        << preset << "1" << "65534" << "0" << TSimulatedDriveLine::WithCrc(QByteArray::fromHex("0106fffd0000"))
        << "Write Successful";
    QTest::newRow("exception reply shows its text")
        << read << "3" << "1" << "" << TSimulatedDriveLine::WithCrc(QByteArray::fromHex("030300000001"))
        << GetErrorText(2);
    QTest::newRow("silent node shows the time-out")
        << read << "4" << "1" << "" << TSimulatedDriveLine::WithCrc(QByteArray::fromHex("040300000001"))
        << QStringLiteral("Timeout");
}

void TestDebugCommunication::requestGoesOutAndItsResultIsShown()
{
    QFETCH(QString, function);
    QFETCH(QString, node);
    QFETCH(QString, address);
    QFETCH(QString, value);
    QFETCH(QByteArray, frame);
    QFETCH(QString, result);

    TScriptedResponder responder;
    Enter(function, node, address, value);
    Form->SendButton->click();
    // No event loop runs between the click and this check, so a reply cannot have filled the box
    // yet.
    QCOMPARE(Form->ResultsEditBox->text(), QString());   // emptied at once; the result comes later

    QTRY_COMPARE_WITH_TIMEOUT(Form->ResultsEditBox->text(), result, 10000);
    QVERIFY(!Line->Requests.isEmpty());
    // Only the first frame is compared, because a node that stays silent is sent the request
    // again. Hex text makes a mismatch readable.
    QCOMPARE(Line->Requests.first().Frame.toHex(' '), frame.toHex(' '));
    QVERIFY(responder.Boxes.isEmpty());
}

void TestDebugCommunication::badEntryIsRefusedAndNothingIsSent_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    const QString read = QStringLiteral("Read Holding Register");
    const QString preset = QStringLiteral("Preset Holding Register");
    const QString badNode = QStringLiteral("Node Address Invalid.\nPlease Re-Enter.");
    const QString badAddress = QStringLiteral("Modbus Address Invalid.\nPlease Re-Enter.");
    const QString badValue = QStringLiteral("Write Value Invalid.\nPlease Re-Enter.");
    const QString badFunction = QStringLiteral("Function Invalid.\nPlease Re-Enter.");
    // Each row spoils one entry and keeps the others valid, so the message shows which check
    // refused it. The read rows leave the value empty, which a read accepts.
    QTest::newRow("node 0 below the limits") << read << "0" << "5" << "" << badNode;
    QTest::newRow("node 33 above the limits") << read << "33" << "5" << "" << badNode;
    QTest::newRow("node not a number") << read << "x" << "5" << "" << badNode;
    // Not narrowed to 16 bits first: 65537 would otherwise become node 1.
    QTest::newRow("node 65537") << read << "65537" << "5" << "" << badNode;
    QTest::newRow("address 65535") << read << "1" << "65535" << "" << badAddress;
    // In 16 bits -1 would be 65535; it has to be refused as the number typed.
    QTest::newRow("address -1") << read << "1" << "-1" << "" << badAddress;
    QTest::newRow("address not a number") << read << "1" << "x" << "" << badAddress;
    // A number that does not fit 16 bits is refused whole, never cut to its
    // low bits (65536 would read register 0, 70000 register 0x1170).
    QTest::newRow("address 65536") << read << "1" << "65536" << "" << badAddress;
    QTest::newRow("address 70000") << preset << "1" << "70000" << "5" << badAddress;
    QTest::newRow("address in hexadecimal") << read << "1" << "0x10" << "" << badAddress;
    QTest::newRow("address with a fraction") << read << "1" << "1.5" << "" << badAddress;
    QTest::newRow("value 65535") << preset << "1" << "5" << "65535" << badValue;
    QTest::newRow("value not a number") << preset << "1" << "5" << "abc" << badValue;
    QTest::newRow("value 65536") << preset << "1" << "5" << "65536" << badValue;
    QTest::newRow("value 70000") << preset << "1" << "5" << "70000" << badValue;
    // In 16 bits -2 is FFFE, the same pattern as the accepted 65534, so a check made after
    // narrowing would let it through.
    QTest::newRow("value -2") << preset << "1" << "5" << "-2" << badValue;
    QTest::newRow("value empty") << preset << "1" << "5" << "" << badValue;
    // The function is matched by its exact text, including case.
    QTest::newRow("function in other case") << "read holding register" << "1" << "5" << "" << badFunction;
    QTest::newRow("no function") << "" << "1" << "5" << "" << badFunction;
}

void TestDebugCommunication::badEntryIsRefusedAndNothingIsSent()
{
    QFETCH(QString, function);
    QFETCH(QString, node);
    QFETCH(QString, address);
    QFETCH(QString, value);
    QFETCH(QString, message);

    TScriptedResponder responder;
    // The answer is queued before sending, since the message box appears inside SendButtonClick.
    responder.AnswerBox(platform::mrOk);
    Enter(function, node, address, value);
    Form->SendButtonClick();

    QCOMPARE(responder.Boxes.size(), 1);
    QCOMPARE(responder.Boxes[0].Text, message);
    QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Error"));
    QCOMPARE(responder.Boxes[0].Icon, platform::TMsgIcon::Warning);
    // The old result is gone even though the request was refused.
    QCOMPARE(Form->ResultsEditBox->text(), QString());
    // Bytes just sent might not have been read by the simulated line yet, so the empty record
    // below is not enough by itself.
    QVERIFY2(Comm->IsLineFree(), "a request would hold the line at once");
    QCOMPARE(Line->AllReceived.toHex(' '), QByteArray());
}

void TestDebugCommunication::writeFollowsTheProgramWideWriteMode()
{
    TScriptedResponder responder;
    // With this on, even a single register is written with function 16, where the preset rows
    // above expect function 6.
    Comm->UsePresetMultiple = true;
    Enter(QStringLiteral("Preset Holding Register"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("300"));
    Form->SendButtonClick();

    QTRY_COMPARE_WITH_TIMEOUT(Form->ResultsEditBox->text(), QStringLiteral("Write Successful"), 10000);
    // Address 20 is 0013 on the wire, followed by count 1, two data bytes and 300 as 012C.
    QCOMPARE(Line->Requests.first().Frame.toHex(' '),
             TSimulatedDriveLine::WithCrc(QByteArray::fromHex("01100013000102012c")).toHex(' '));
    QCOMPARE(Line->Register(1, 20), quint16(300));
}

QTEST_MAIN(TestDebugCommunication)
#include "test_debugcomm.moc"
