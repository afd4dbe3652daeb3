// Requests, the queue, dispatch order, the echo probe and the port's life,
// over a serial line in memory.
#include "CommFixture.h"
#include "ScriptedResponder.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace platform;

class TestCommunicationInterface : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextQueuedRequestGoesOutBeforeTheHandler();
    void queueIsServedLastInFirstOut();
    void eleventhWaitingRequestOverflows();
    void queuedWriteCarriesItsOwnValues();
    void writeMode_data();
    void writeMode();
    void resultWithoutHandlerReleasesTheLine();
    void handlersOfAGoneOwnerAreSkipped();
    void refusedRequests_data();
    void refusedRequests();
    void errorTexts_data();
    void errorTexts();

    void probeHoldsTheLine();
    void probeEchoInTwoChunks();
    void probeWithoutEchoEndsAfterFourProbes();
    void probeMismatchRepeats();
    void echoOfTheRequestIsSkipped_data();
    void echoOfTheRequestIsSkipped();
    void bytesWhileIdleAreDiscarded();
    void longBurstOfNoiseIsCountedNotStored();

    void sendOnAClosedPortFailsFromTheEventLoop();
    void nextRequestReopensAClosedPort();
    void transactionCutOffByClosePortEndsWithPortFailure();
};

void TestCommunicationInterface::nextQueuedRequestGoesOutBeforeTheHandler()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    int sentWhenHandled = -1;
    TRequesterHandlers h = f.LoggingHandlers(112);
    h.ReadReply = [&](quint16, quint16, quint16, const qint16*) { sentWhenHandled = int(f.Line->Sent.size()); };
    f.Comm->RegisterRequester(112, nullptr, h);

    f.Comm->ReadHoldingRegisters(1, 10, 1, 112);
    f.Comm->ReadHoldingRegisters(2, 20, 1, 113);
    QCOMPARE(f.Line->Sent, QList<QByteArray>{TCommFixture::ReadFrame(1, 10, 1)});
    f.AnswerRead({7});
    QCOMPARE(sentWhenHandled, 2);
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(2, 20, 1));
    f.AnswerRead({8});
    QCOMPARE(f.Log, QStringList{"113 read 2 20 1: 8"});
    QVERIFY(!f.Comm->Busy);
}

void TestCommunicationInterface::queueIsServedLastInFirstOut()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);  // on the line
    f.Comm->ReadHoldingRegisters(1, 2, 1, 112);  // A
    f.Comm->ReadHoldingRegisters(1, 3, 1, 112);  // B
    f.Comm->ReadHoldingRegisters(1, 4, 1, 112);  // C
    QCOMPARE(f.Comm->QueueCount, 3);
    for (int i = 0; i < 4; ++i)
        f.AnswerRead({quint16(i)});
    QCOMPARE(f.Line->Sent, (QList<QByteArray>{TCommFixture::ReadFrame(1, 1, 1), TCommFixture::ReadFrame(1, 4, 1),
                                               TCommFixture::ReadFrame(1, 3, 1), TCommFixture::ReadFrame(1, 2, 1)}));
    QCOMPARE(f.Log, (QStringList{"112 read 1 1 1: 0", "112 read 1 4 1: 1", "112 read 1 3 1: 2", "112 read 1 2 1: 3"}));
}

void TestCommunicationInterface::eleventhWaitingRequestOverflows()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    TScriptedResponder responder;
    responder.AnswerBox(mrOk);
    f.Comm->ReadHoldingRegisters(1, 100, 1, 112);
    for (int i = 1; i <= 11; ++i)
        f.Comm->ReadHoldingRegisters(1, quint16(100 + i), 1, 112);
    QCOMPARE(responder.Boxes.size(), 1);
    QCOMPARE(responder.Boxes[0].Text, QString("Message Queue Overflow"));
    QCOMPARE(responder.Boxes[0].Caption, QString("Error"));
    QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::None);
    QCOMPARE(responder.Boxes[0].Buttons, int(mbOK));
    QCOMPARE(f.Comm->QueueCount, 10);
    for (int i = 0; i < 11; ++i)
        f.AnswerRead({1});
    QCOMPARE(f.Log.size(), 11);
    QVERIFY(!f.Log.join('\n').contains("1 1 111 1"));  // the dropped request never answers
    QVERIFY(!f.Comm->Busy);
}

void TestCommunicationInterface::queuedWriteCarriesItsOwnValues()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->UsePresetMultiple = true;
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    {
        qint16 values[4] = {1, 2, 3, 4};
        f.Comm->PresetHoldingRegisters(1, 100, 4, values, 104);
        std::fill(values, values + 4, qint16(9));  // the caller's buffer changes, then goes away
    }
    f.AnswerRead({0});
    QCOMPARE(f.Line->Sent.last().toHex(' '),
             TSimulatedDriveLine::WithCrc(Hex("01 10 00 63 00 04 08 00 01 00 02 00 03 00 04")).toHex(' '));
}

void TestCommunicationInterface::writeMode_data()
{
    QTest::addColumn<bool>("presetMultiple");
    QTest::addColumn<bool>("queued");
    QTest::addColumn<QByteArray>("frame");
    const QByteArray single = TSimulatedDriveLine::WithCrc(Hex("01 06 00 63 00 0A"));
    const QByteArray multiple = TSimulatedDriveLine::WithCrc(Hex("01 10 00 63 00 04 08 00 0A 00 0B 00 0C 00 0D"));
    QTest::newRow("function 6 writes the first register only") << false << false << single;
    QTest::newRow("function 6, after waiting in the queue") << false << true << single;
    QTest::newRow("function 16 writes all four") << true << false << multiple;
    QTest::newRow("function 16, after waiting in the queue") << true << true << multiple;
}

void TestCommunicationInterface::writeMode()
{
    QFETCH(bool, presetMultiple);
    QFETCH(bool, queued);
    QFETCH(QByteArray, frame);
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->UsePresetMultiple = presetMultiple;
    if (queued)
        f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    const qint16 values[4] = {10, 11, 12, 13};
    f.Comm->PresetHoldingRegisters(1, 100, 4, values, 104);
    if (queued)
        f.AnswerRead({0});
    QCOMPARE(f.Line->Sent.last().toHex(' '), frame.toHex(' '));
    f.Line->Receive(TSimulatedDriveLine::WithCrc(frame.left(6)));  // the echo of both functions
    QCOMPARE(f.Log.last(), QString("104 write"));
}

void TestCommunicationInterface::resultWithoutHandlerReleasesTheLine()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    TRequesterHandlers factoryReset = f.LoggingHandlers(111);
    factoryReset.ReadReply = nullptr;  // the main window has no read handler
    f.Comm->RegisterRequester(111, nullptr, factoryReset);
    f.Comm->ReadHoldingRegisters(1, 1, 1, 111);
    f.AnswerRead({5});
    QVERIFY(f.Log.isEmpty());
    QVERIFY(!f.Comm->Busy);
    f.Comm->ReadHoldingRegisters(1, 2, 1, 99);  // a code nobody registered
    QCOMPARE(f.Line->Sent.size(), 2);
    f.AnswerRead({5});
    QVERIFY(f.Log.isEmpty());
    QVERIFY(!f.Comm->Busy);
}

void TestCommunicationInterface::handlersOfAGoneOwnerAreSkipped()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    auto* owner = new QObject;
    f.Comm->RegisterRequester(112, owner, f.LoggingHandlers(112));
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    delete owner;
    f.AnswerRead({5});
    QVERIFY(f.Log.isEmpty());
    QVERIFY(!f.Comm->Busy);
}

void TestCommunicationInterface::refusedRequests_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("count");
    QTest::newRow("node 0 would be a broadcast") << false << 0 << 1;
    QTest::newRow("node 248") << false << 248 << 1;
    QTest::newRow("read of 0 registers") << false << 1 << 0;
    QTest::newRow("read of 9 registers") << false << 1 << 9;
    QTest::newRow("write to node 0") << true << 0 << 1;
    QTest::newRow("write of 9 registers") << true << 1 << 9;
}

void TestCommunicationInterface::refusedRequests()
{
    QFETCH(bool, write);
    QFETCH(int, node);
    QFETCH(int, count);
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->UsePresetMultiple = true;
    const qint16 values[9] = {};
    if (write)
        f.Comm->PresetHoldingRegisters(quint16(node), 50, quint16(count), values, 104);
    else
        f.Comm->ReadHoldingRegisters(quint16(node), 50, quint16(count), 112);
    QVERIFY2(f.Log.isEmpty(), "the refusal comes from the event loop");
    QVERIFY(f.Line->Sent.isEmpty());
    QVERIFY(!f.Comm->Busy);
    const int rid = write ? 104 : 112;
    QTRY_COMPARE(f.Log, QStringList{QString("%1 error %2 50 %3: 65538").arg(rid).arg(node).arg(count)});
    QCOMPARE(GetErrorText(ceInvalidRequest), QString("Invalid Request (node 1-247, 1-8 registers)"));
}

void TestCommunicationInterface::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "";
    QTest::newRow("1") << 1 << "Parameter is Locked";
    QTest::newRow("2") << 2 << "Parameter Does not Exist";
    QTest::newRow("3") << 3 << "Data out of Range";
    QTest::newRow("4") << 4 << "Drive Communication Failure";
    QTest::newRow("5") << 5 << "Slave Drive Acknowledge";
    QTest::newRow("6") << 6 << "Drive is Busy";
    QTest::newRow("7") << 7 << "Negative Acknowledge";
    QTest::newRow("8") << 8 << "Parity Error";
    QTest::newRow("9") << 9 << "Unknown Error";
    QTest::newRow("16") << 16 << "Checksum";
    QTest::newRow("17") << 17 << "Invalid response";
    QTest::newRow("65536") << 65536 << "COM Port Failure";
    QTest::newRow("65537") << 65537 << "Timeout";
    QTest::newRow("-1") << -1 << "Unknown Error";
}

void TestCommunicationInterface::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(TCommunicationInterface::GetErrorText(code), text);
}

// --- The echo probe -----------------------------------------------------------

void TestCommunicationInterface::probeHoldsTheLine()
{
    TCommFixture f;
    f.Comm->OpenPort();
    QVERIFY(f.Comm->PortOpen);
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Hex("00 01 02 03 04 05 06 07")});
    QVERIFY(f.Comm->Busy);
    QVERIFY(f.Line->TimerArmed);
    QCOMPARE(f.Line->TimerTicks, 2);
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    QCOMPARE(f.Line->Sent.size(), 1);
    QCOMPARE(f.Comm->QueueCount, 1);
}

void TestCommunicationInterface::probeEchoInTwoChunks()
{
    TCommFixture f;
    f.Comm->OpenPort();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    f.Line->Receive(Hex("00 01 02"));
    QVERIFY(f.Comm->EchoProbeActive);
    f.Line->Receive(Hex("03 04 05 06 07"));
    QVERIFY(!f.Comm->EchoProbeActive);
    QVERIFY(f.Comm->EchoMode);
    QCOMPARE(f.Line->Sent.size(), 2);
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(1, 1, 1));
}

void TestCommunicationInterface::probeWithoutEchoEndsAfterFourProbes()
{
    TCommFixture f;
    f.Comm->OpenPort();
    for (int probe = 1; probe <= 4; ++probe) {
        QCOMPARE(f.Line->Sent.size(), probe);
        QVERIFY(f.Line->FireTimer());
    }
    QCOMPARE(f.Line->Sent.size(), 4);
    QVERIFY(!f.Comm->EchoProbeActive);
    QVERIFY(!f.Comm->EchoMode);
    QVERIFY(!f.Comm->Busy);
    QVERIFY2(!f.Line->TimerArmed, "the reply timer stops at the end of the probe");
    QVERIFY(!f.Line->FireTimer());
}

void TestCommunicationInterface::probeMismatchRepeats()
{
    TCommFixture f;
    f.Comm->OpenPort();
    for (int probe = 1; probe <= 4; ++probe) {
        QCOMPARE(f.Line->Sent.size(), probe);
        f.Line->Receive(Hex("00 01 02 03 04 05 06 08"));
    }
    QCOMPARE(f.Line->Sent.size(), 4);
    QVERIFY(!f.Comm->EchoProbeActive);
    QVERIFY(!f.Comm->EchoMode);
    QVERIFY(!f.Comm->Busy);
    QVERIFY(!f.Line->TimerArmed);
}

void TestCommunicationInterface::echoOfTheRequestIsSkipped_data()
{
    QTest::addColumn<QStringList>("chunks");
    // The read of register 1 at node 1 is 01 03 00 00 00 01 84 0A; the reply
    // with value 0x0102 is 01 03 02 01 02 + CRC.
    const QString reply = TCommFixture::ReadReply(1, {0x0102}).toHex(' ');
    QTest::newRow("echo and reply in one chunk") << QStringList{"01 03 00 00 00 01 84 0A " + reply};
    QTest::newRow("echo in 3 and 5, reply apart") << QStringList{"01 03 00", "00 00 01 84 0A", reply};
    QTest::newRow("echo's end and reply's start together")
        << QStringList{"01 03 00 00 00", "01 84 0A " + reply.left(8), reply.mid(9)};
}

void TestCommunicationInterface::echoOfTheRequestIsSkipped()
{
    QFETCH(QStringList, chunks);
    TCommFixture f;
    f.Comm->OpenPort();
    f.Line->Receive(Hex("00 01 02 03 04 05 06 07"));
    QVERIFY(f.Comm->EchoMode);
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    for (const QString& chunk : chunks)
        f.Line->Receive(QByteArray::fromHex(chunk.toLatin1()));
    QCOMPARE(f.Log, QStringList{"112 read 1 1 1: 258"});
    QCOMPARE(f.Line->Sent.size(), 2);
}

void TestCommunicationInterface::bytesWhileIdleAreDiscarded()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Line->Receive(TCommFixture::ReadReply(1, {1}));
    QVERIFY(f.Line->Input.isEmpty());
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    f.AnswerRead({2});
    QCOMPARE(f.Log, QStringList{"112 read 1 1 1: 2"});
}

void TestCommunicationInterface::longBurstOfNoiseIsCountedNotStored()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    const QByteArray noise(1000, char(0x55));
    f.Line->Receive(noise);
    QCOMPARE(f.Comm->RxCount, 1000);
    QVERIFY(f.Comm->Busy);
    f.AnswerRead({6});  // the reply still gets through after the noise
    QCOMPARE(f.Log, QStringList{"112 read 1 1 1: 6"});
}

// --- The port's life ------------------------------------------------------------

void TestCommunicationInterface::sendOnAClosedPortFailsFromTheEventLoop()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ClosePort();
    QVERIFY(!f.Comm->PortOpen);
    QVERIFY(!f.Line->Open);
    f.Comm->AddScanItem(5, 100, 1000, 105);
    f.Comm->Timer1Timer();  // a polling read goes out on the closed port
    QVERIFY2(f.Log.isEmpty(), "no result inside the polling step");
    QVERIFY(f.Comm->Busy);
    QTRY_COMPARE(f.Log, QStringList{"105 error 5 100 1: 65536"});
    QVERIFY(!f.Comm->Busy);
    QVERIFY(f.Comm->Timer1->isActive());
    QCOMPARE(f.Line->Opens, 1);
}

void TestCommunicationInterface::nextRequestReopensAClosedPort()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ClosePort();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    QVERIFY(f.Comm->PortOpen);
    QCOMPARE(f.Line->Opens, 2);
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Hex("00 01 02 03 04 05 06 07")});
    for (int probe = 0; probe < 4; ++probe)
        f.Line->FireTimer();
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(1, 1, 1));
    f.AnswerRead({3});
    QCOMPARE(f.Log, QStringList{"112 read 1 1 1: 3"});
}

void TestCommunicationInterface::transactionCutOffByClosePortEndsWithPortFailure()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    f.Comm->ClosePort();
    QVERIFY(!f.Line->TimerArmed);
    f.Comm->ReadHoldingRegisters(2, 2, 1, 113);  // reopens: the probe takes the line
    QVERIFY(f.Comm->EchoProbeActive);
    QVERIFY(f.Log.isEmpty());
    QTRY_COMPARE(f.Log, QStringList{"112 error 1 1 1: 65536"});
    for (int probe = 0; probe < 4; ++probe)
        f.Line->FireTimer();
    f.AnswerRead({4});
    QCOMPARE(f.Log, (QStringList{"112 error 1 1 1: 65536", "113 read 2 2 1: 4"}));
}

QTEST_MAIN(TestCommunicationInterface)
#include "test_communicationinterface.moc"
