// Opening the port from the program: when the port cannot be opened, the
// settings dialog comes up until OK or Cancel, the port is tried once more
// with what OK chose, and the status bar shows it.
#include "AppFixture.h"
#include "CommunicationInterface.h"
#include "CommunicationProperties.h"
#include "FakeSerialLine.h"
#include "ListRows.h"
#include "PseudoTerminal.h"

#include <QPushButton>

using namespace platform;

namespace {

// A requester code no window uses.
constexpr int ridTest = 120;

} // namespace

// Runs OpenPort against a fake serial line told to fail its first openings, and checks what then
// reaches the line, the status bar and a registered requester. The init slot builds a new program
// fixture before each test function and row, and cleanup destroys it. A test sets the number of
// failures and queues the dialog's answer before it calls OpenPort, because the answer runs inside
// that call, while the settings dialog is up.
class TestPortOpening : public QObject {
    Q_OBJECT

    TPseudoTerminal Free12;
    std::unique_ptr<TAppFixture> App;
    // Not owned: it points into the line handed over to the fixture, so it is of no use after
    // cleanup.
    TFakeSerialLine* Line = nullptr;
    QStringList Errors;

    TScriptedResponder& Responder() { return *App->Responder; }

private Q_SLOTS:
    void init()
    {
        auto line = std::make_unique<TFakeSerialLine>();
        // Taken before the move below, which leaves the local pointer null.
        Line = line.get();
        App = std::make_unique<TAppFixture>(std::move(line));
        // Offers a single port, COM12, backed by the pseudo terminal. The tests select it through
        // the row "COM12 Available".
        CommunicationProperties->PortMapSource = [this] { return TComPortMap({{12, Free12.SlavePath()}}, {}); };
        TRequesterHandlers handlers;
        // Records "node address: code", for example "1 1: 65536", and drops the third number and
        // the text.
        handlers.Error = [this](quint16 node, quint16 address, quint16, int code, const QString&) {
            Errors << QStringLiteral("%1 %2: %3").arg(node).arg(address).arg(code);
        };
        CommunicationInterface->RegisterRequester(ridTest, nullptr, handlers);
        Errors.clear();
        // A known text, so that the cancel row can tell an untouched panel from a rewritten one.
        QuillonMainForm->SetStatusText(2, QStringLiteral("before"));
    }

    void cleanup() { App.reset(); }

    void openPortShowsTheDialogUntilThePortOpens()
    {
        // One failure brings up the dialog, and the retry after OK succeeds.
        Line->OpenFailures = 1;
        // Gives the timer tick in the dialog something to poll; otherwise an empty line would
        // prove little.
        CommunicationInterface->AddScanItem(5, 100, 1000, ridTest);
        Responder().AnswerDialog([this](QDialog* dialog) {
            // Nothing goes out while the dialog runs: no poll, no request.
            CommunicationInterface->Timer1Timer();
            // This read is not kept for later: it comes back through the error handler as "1 1:
            // 65536".
            CommunicationInterface->ReadHoldingRegisters(1, 1, 1, ridTest);
            QVERIFY(Line->Sent.isEmpty());
            QCOMPARE(Line->Opens, 0);
            Select(dialog->findChild<QListWidget*>("BaudRateListBox"), "4800");
            Select(dialog->findChild<QListWidget*>("ParityListBox"), "Odd");
            Select(dialog->findChild<QListWidget*>("TimeoutListBox"), "500");
            Select(dialog->findChild<QListWidget*>("ComPortListBox"), "COM12 Available");
            dialog->findChild<QPushButton*>("CommPropOKButton")->click();
        });
        CommunicationInterface->OpenPort();
        QCOMPARE(Responder().DialogNames, QStringList{"CommunicationProperties"});
        QVERIFY(Responder().Boxes.isEmpty());
        QCOMPARE(CommunicationInterface->GetBaudRate(), 4800);
        QCOMPARE(CommunicationInterface->GetComPort(), 12);
        QCOMPARE(QuillonMainForm->StatusText(2), QStringLiteral("COM12:4800:Odd:500"));
        QCOMPARE(Line->Opens, 1);
        // Just the eight bytes sent on opening; neither the poll nor the read got through.
        QCOMPARE(Line->Sent, QList<QByteArray>{Hex("00 01 02 03 04 05 06 07")});
        // Waits, since the error may be delivered later from the event loop.
        QTRY_COMPARE(Errors, QStringList{"1 1: 65536"});
    }

    void openPortRaisesWhenStillClosed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::newRow("cancel") << "ComPropertiesCancelButton" << "before";
        // The status bar shows the chosen settings, though the port failed again.
        QTest::newRow("ok") << "CommPropOKButton" << "COM12:4800:None:250";
    }

    void openPortRaisesWhenStillClosed()
    {
        QFETCH(QString, button);
        QFETCH(QString, status);
        // Enough for the first attempt and for the retry after OK.
        Line->OpenFailures = 2;
        Responder().AnswerDialog([button](QDialog* dialog) {
            // Both rows change the settings first, so "cancel" also shows that the choices are
            // dropped.
            Select(dialog->findChild<QListWidget*>("BaudRateListBox"), "4800");
            Select(dialog->findChild<QListWidget*>("ComPortListBox"), "COM12 Available");
            dialog->findChild<QPushButton*>(button)->click();
        });
        QVERIFY_THROWS_EXCEPTION(ESerialPortError, CommunicationInterface->OpenPort());
        QCOMPARE(Responder().DialogNames, QStringList{"CommunicationProperties"});
        QVERIFY(Responder().Boxes.isEmpty());
        QVERIFY(!CommunicationInterface->IsPortOpen());
        QCOMPARE(QuillonMainForm->StatusText(2), status);
        QVERIFY(Line->Sent.isEmpty());
    }
};

QTEST_MAIN(TestPortOpening)
#include "test_portopening.moc"
