// Requests, the queue, dispatch order, the echo probe and the port's life,
// over a serial line in memory.
#include "CommFixture.h"
#include "ScriptedResponder.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace platform;

// Drives a TCommunicationInterface over a serial line held in memory and checks what goes out, in
// what order, and what the requesters get back. Each test builds its own TCommFixture, whose
// handlers write results into Log while the fake line keeps the frames in Sent. Opening the port
// starts an echo probe that holds the line, so a test must first end the probe, by echo or by
// time-outs, before its own request can go out. The fake line's timer fires when the test says so,
// but refusals, overflows and port failures arrive from the event loop and need QTRY_COMPARE.
class TestCommunicationInterface : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextQueuedRequestGoesOutBeforeTheHandler();
    void queueIsServedLastInFirstOut();
    void eleventhWaitingRequestOverflows();
    void queuedWriteCarriesItsOwnValues();
    // Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row, so
    // the two must be renamed together.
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
    void bytesUnreportedWhenTheTimerFires_data();
    void bytesUnreportedWhenTheTimerFires();
    void bytesWhileIdleAreDiscarded();
    void longBurstOfNoiseIsCountedNotStored();

    void pollingReopensAClosedPort();
    void everyRequestEndsInOneResult_data();
    void everyRequestEndsInOneResult();
    void handlerThatThrowsKeepsPolling();
    void failedOpenIsAnnouncedOnce();
    void openPortAsksForSettingsBeforeItsSecondAttempt_data();
    void openPortAsksForSettingsBeforeItsSecondAttempt();
    void nextRequestReopensAClosedPort();
    void transactionCutOffByClosePortEndsWithPortFailure();
};

// The handler for 112 notes how many frames were out when it ran. Two means the waiting request to
// node 2 was sent before the first result was delivered, so a slow handler does not leave the line
// idle.
void TestCommunicationInterface::nextQueuedRequestGoesOutBeforeTheHandler()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    int sentWhenHandled = -1;
    TRequesterHandlers h = f.LoggingHandlers(112);
    // Replaces the logging read handler of 112, which is why Log later holds the result of 113
    // alone.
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
    QVERIFY(f.Comm->IsLineFree());
}

// The replies carry 0, 1, 2 and 3 in the order they are given, so the log shows which request each
// one served: address 1 was on the line, then 4, 3 and 2 came off the queue, newest first.
void TestCommunicationInterface::queueIsServedLastInFirstOut()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);  // on the line
    f.Comm->ReadHoldingRegisters(1, 2, 1, 112);  // A
    f.Comm->ReadHoldingRegisters(1, 3, 1, 112);  // B
    f.Comm->ReadHoldingRegisters(1, 4, 1, 112);  // C
    for (int i = 0; i < 4; ++i)
        f.AnswerRead({quint16(i)});
    QCOMPARE(f.Line->Sent, (QList<QByteArray>{TCommFixture::ReadFrame(1, 1, 1), TCommFixture::ReadFrame(1, 4, 1),
                                               TCommFixture::ReadFrame(1, 3, 1), TCommFixture::ReadFrame(1, 2, 1)}));
    QCOMPARE(f.Log, (QStringList{"112 read 1 1 1: 0", "112 read 1 4 1: 1", "112 read 1 3 1: 2", "112 read 1 2 1: 3"}));
}

// Address 100 takes the line, 101 to 110 fill the ten waiting places, and 111 finds none. It is
// the newest request that is dropped, not one already waiting.
void TestCommunicationInterface::eleventhWaitingRequestOverflows()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    QSignalSpy overflowed(f.Comm.get(), &TCommunicationInterface::QueueOverflowed);
    f.Comm->ReadHoldingRegisters(1, 100, 1, 112);
    for (int i = 1; i <= 11; ++i)
        f.Comm->ReadHoldingRegisters(1, quint16(100 + i), 1, 112);
    // The overflow is reported later from the event loop, so a caller is not re-entered through
    // its own error handler while it is still making requests.
    QVERIFY2(f.Log.isEmpty() && overflowed.isEmpty(), "nothing inside the request");
    QTRY_COMPARE(overflowed.size(), 1);
    QCOMPARE(f.Log, QStringList{"112 error 1 111 1: 65539"});
    for (int i = 0; i < 11; ++i)
        f.AnswerRead({1});
    // Twelve entries: the one overflow error and eleven reads, the one on the line plus the ten
    // that waited.
    QCOMPARE(f.Log.size(), 12);
    // The dropped request never goes out and never gets a reply.
    QVERIFY(!f.Line->Sent.contains(TCommFixture::ReadFrame(1, 111, 1)));
    QVERIFY(!f.Log.contains("112 read 1 111 1: 1"));
    QVERIFY(f.Comm->IsLineFree());
    QCOMPARE(GetErrorText(ceQueueOverflow), QString("Message Queue Overflow"));
}

// A write that waits must carry the values it was given at the call. The buffer is overwritten
// with 9 and leaves its scope before the frame is sent, yet the frame still holds 1, 2, 3 and 4.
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
    // Register 100 goes out as 00 63, that is 99, because addresses on the wire count from 0. Then
    // come 4 registers, 8 bytes and the values, high byte first.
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

// The same call with four values gives two different frames: function 6 sends just the first
// value, 10, while function 16 sends all four. The queued rows put a read on the line first, to
// show that waiting does not change the choice.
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
    // The first six bytes are node, function and address, then the value for function 6 or the
    // count for function 16. With a new CRC they form the normal write reply of either function.
    f.Line->Receive(TSimulatedDriveLine::WithCrc(frame.left(6)));  // the echo of both functions
    QCOMPARE(f.Log.last(), QString("104 write"));
}

// A result that nobody takes must still end the transaction. If the line were released by the
// handler, or only after one was found, the next request would wait for ever.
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
    QVERIFY(f.Comm->IsLineFree());
    // Sent reaching 2 at once shows that the first, unhandled result had freed the line.
    f.Comm->ReadHoldingRegisters(1, 2, 1, 99);  // a code nobody registered
    QCOMPARE(f.Line->Sent.size(), 2);
    f.AnswerRead({5});
    QVERIFY(f.Log.isEmpty());
    QVERIFY(f.Comm->IsLineFree());
}

// The owner is deleted while its request is on the line. The reply then has to be dropped without
// calling the handlers, which may refer to the deleted object, and the line must be free again.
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
    QVERIFY(f.Comm->IsLineFree());
}

// The rows sit just outside the accepted ranges, nodes 1 to 247 and 1 to 8 registers.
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
    // With function 16 the count goes into the frame. Function 6 would send one register whatever
    // the count.
    f.Comm->UsePresetMultiple = true;
    const qint16 values[9] = {};
    if (write)
        f.Comm->PresetHoldingRegisters(quint16(node), 50, quint16(count), values, 104);
    else
        f.Comm->ReadHoldingRegisters(quint16(node), 50, quint16(count), 112);
    QVERIFY2(f.Log.isEmpty(), "the refusal comes from the event loop");
    QVERIFY(f.Line->Sent.isEmpty());
    QVERIFY(f.Comm->IsLineFree());
    const int rid = write ? 104 : 112;
    // The error names the node, address and count as the caller gave them, for example "112 error
    // 0 50 1: 65538" for the read from node 0.
    QTRY_COMPARE(f.Log, QStringList{QString("%1 error %2 50 %3: 65538").arg(rid).arg(node).arg(count)});
    QCOMPARE(GetErrorText(ceInvalidRequest), QString("Invalid Request (node 1-247, 1-8 registers)"));
}

// Codes 1 to 8 are exception codes sent by the device. 16 and above are set on this side of the
// line, and a code outside the table, such as 9 or -1, gives "Unknown Error".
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
    QVERIFY(f.Comm->IsPortOpen());
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Hex("00 01 02 03 04 05 06 07")});
    QVERIFY(!f.Comm->IsLineFree());
    QVERIFY(f.Line->TimerArmed);
    QCOMPARE(f.Line->TimerTicks, 2);
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    QCOMPARE(f.Line->Sent.size(), 1);
}

// Three bytes of echo are not yet an answer, so the probe has to go on collecting. The eighth byte
// ends it, marks the adapter as echoing and lets the waiting read out, as the second frame.
void TestCommunicationInterface::probeEchoInTwoChunks()
{
    TCommFixture f;
    f.Comm->OpenPort();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    f.Line->Receive(Hex("00 01 02"));
    QVERIFY(f.Comm->IsEchoProbeRunning());
    f.Line->Receive(Hex("03 04 05 06 07"));
    QVERIFY(!f.Comm->IsEchoProbeRunning());
    QVERIFY(f.Comm->HasEchoingAdapter());
    QCOMPARE(f.Line->Sent.size(), 2);
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(1, 1, 1));
}

// Each time-out sends the next probe and the fourth ends the probing, with the adapter taken as
// not echoing. FireTimer returns false afterwards because nothing has armed the timer again.
void TestCommunicationInterface::probeWithoutEchoEndsAfterFourProbes()
{
    TCommFixture f;
    f.Comm->OpenPort();
    for (int probe = 1; probe <= 4; ++probe) {
        QCOMPARE(f.Line->Sent.size(), probe);
        QVERIFY(f.Line->FireTimer());
    }
    QCOMPARE(f.Line->Sent.size(), 4);
    QVERIFY(!f.Comm->IsEchoProbeRunning());
    QVERIFY(!f.Comm->HasEchoingAdapter());
    QVERIFY(f.Comm->IsLineFree());
    QVERIFY2(!f.Line->TimerArmed, "the reply timer stops at the end of the probe");
    QVERIFY(!f.Line->FireTimer());
}

// Eight bytes came back but the last is 08, not 07. The full length is enough to judge the probe,
// so the next one goes out at once, without a time-out. After four mismatches the result is the
// same as with silence.
void TestCommunicationInterface::probeMismatchRepeats()
{
    TCommFixture f;
    f.Comm->OpenPort();
    for (int probe = 1; probe <= 4; ++probe) {
        QCOMPARE(f.Line->Sent.size(), probe);
        f.Line->Receive(Hex("00 01 02 03 04 05 06 08"));
    }
    QCOMPARE(f.Line->Sent.size(), 4);
    QVERIFY(!f.Comm->IsEchoProbeRunning());
    QVERIFY(!f.Comm->HasEchoingAdapter());
    QVERIFY(f.Comm->IsLineFree());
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
    // In the spaced hex text the first three bytes take 8 characters, so left(8) is "01 03 02" and
    // mid(9) starts after the space with "01 02". The second chunk thus ends the echo and begins
    // the reply.
    QTest::newRow("echo's end and reply's start together")
        << QStringList{"01 03 00 00 00", "01 84 0A " + reply.left(8), reply.mid(9)};
}

// On an echoing adapter the request's own 8 bytes arrive before the reply. They look like the
// start of a read reply from node 1, so they have to be skipped by length, wherever the chunks are
// split.
void TestCommunicationInterface::echoOfTheRequestIsSkipped()
{
    QFETCH(QStringList, chunks);
    TCommFixture f;
    f.Comm->OpenPort();
    f.Line->Receive(Hex("00 01 02 03 04 05 06 07"));
    QVERIFY(f.Comm->HasEchoingAdapter());
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    for (const QString& chunk : chunks)
        f.Line->Receive(QByteArray::fromHex(chunk.toLatin1()));
    // 258 is 0x0102, the value in the reply. The two frames sent are the probe and the request, so
    // there was no resend.
    QCOMPARE(f.Log, QStringList{"112 read 1 1 1: 258"});
    QCOMPARE(f.Line->Sent.size(), 2);
}

// A program kept busy past the time-out gets the timer's event before the data
// event of bytes that came in time: they count, and the time-out only stands
// when they did not end the wait.
void TestCommunicationInterface::bytesUnreportedWhenTheTimerFires_data()
{
    QTest::addColumn<bool>("probe");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("sent");   // frames sent: the probe, or the request and its resends
    const QByteArray reply = TCommFixture::ReadReply(1, {0x0102});
    QTest::newRow("whole reply") << false << reply << QStringList{"112 read 1 1 1: 258"} << 1;
    QTest::newRow("half a reply: sent again") << false << reply.left(3) << QStringList{} << 2;
    // The data bytes hold 0x0103 but the CRC belongs to 0x0102. The bad CRC and the time-out that
    // revealed it must lead to one resend between them, not one each, so two frames are expected.
    QTest::newRow("reply with a bad CRC: sent again once")
        << false << TCommFixture::ReadReply(1, {0x0103}).left(5) + reply.right(2) << QStringList{} << 2;
    QTest::newRow("the probe's echo") << true << Hex("00 01 02 03 04 05 06 07") << QStringList{} << 1;
}

void TestCommunicationInterface::bytesUnreportedWhenTheTimerFires()
{
    QFETCH(bool, probe);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, log);
    QFETCH(int, sent);
    TCommFixture f;
    f.Comm->OpenPort();
    if (probe) {
        f.Line->ReceiveUnreported(bytes);
        QVERIFY(f.Line->FireTimer());
        QVERIFY(!f.Comm->IsEchoProbeRunning());
        QVERIFY(f.Comm->HasEchoingAdapter());
    } else {
        for (int k = 0; k < TCommunicationInterface::MaxEchoProbes; ++k)
            f.Line->FireTimer();
        // Drops the four probes from the list, so that the count at the end covers the request and
        // its resends.
        f.Line->Sent.clear();
        f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
        f.Line->ReceiveUnreported(bytes);
        QVERIFY(f.Line->FireTimer());
        QCOMPARE(f.Log, log);
    }
    QCOMPARE(f.Line->Sent.size(), sent);
    // The bytes were taken from the port in the time-out itself. Any left behind could be read as
    // the start of a later reply.
    QVERIFY(f.Line->Input.isEmpty());
}

// A late reply with nothing on the line must not be kept: its value 1 would otherwise pass for the
// answer to the next read of the same register, which really gives 2.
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

// The noise neither ends the wait nor hides the frame behind it. The reply is recognised although
// 1000 other bytes came first in the same wait.
void TestCommunicationInterface::longBurstOfNoiseIsCountedNotStored()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    const QByteArray noise(1000, char(0x55));
    f.Line->Receive(noise);
    QVERIFY(!f.Comm->IsLineFree());
    f.AnswerRead({6});  // the reply still gets through after the noise
    QCOMPARE(f.Log, QStringList{"112 read 1 1 1: 6"});
}

// --- The port's life ------------------------------------------------------------

void TestCommunicationInterface::pollingReopensAClosedPort()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ClosePort();
    QVERIFY(!f.Comm->IsPortOpen());
    QVERIFY(!f.Line->Open);
    f.Comm->AddScanItem(5, 100, 1000, 105);
    f.Comm->Timer1Timer();  // the cycle opens the port; its probe goes first
    QCOMPARE(f.Line->Opens, 2);
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Hex("00 01 02 03 04 05 06 07")});
    for (int probe = 0; probe < TCommunicationInterface::MaxEchoProbes; ++probe)
        f.Line->FireTimer();
    f.Comm->Timer1Timer();
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(5, 100, 1));
    f.AnswerRead({9});
    QCOMPARE(f.Log, QStringList{"105 read 5 100 1: 9"});
}

// A request needs no open port: it opens the port itself, waits behind the new probe and goes out
// when that ends, without the caller repeating it.
void TestCommunicationInterface::nextRequestReopensAClosedPort()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ClosePort();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    QVERIFY(f.Comm->IsPortOpen());
    QCOMPARE(f.Line->Opens, 2);
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Hex("00 01 02 03 04 05 06 07")});
    for (int probe = 0; probe < 4; ++probe)
        f.Line->FireTimer();
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(1, 1, 1));
    f.AnswerRead({3});
    QCOMPARE(f.Log, QStringList{"112 read 1 1 1: 3"});
}

// The cut-off request must end under its own identity although another has been made before its
// error is delivered. The error for 112 names node 1, and the later reply goes to 113 for node 2.
void TestCommunicationInterface::transactionCutOffByClosePortEndsWithPortFailure()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    f.Comm->ClosePort();
    QVERIFY(!f.Line->TimerArmed);
    f.Comm->ReadHoldingRegisters(2, 2, 1, 113);  // reopens: the probe takes the line
    QVERIFY(f.Comm->IsEchoProbeRunning());
    QVERIFY(f.Log.isEmpty());
    QTRY_COMPARE(f.Log, QStringList{"112 error 1 1 1: 65536"});
    for (int probe = 0; probe < 4; ++probe)
        f.Line->FireTimer();
    f.AnswerRead({4});
    QCOMPARE(f.Log, (QStringList{"112 error 1 1 1: 65536", "113 read 2 2 1: 4"}));
}

// --- One result per request -----------------------------------------------------

namespace {
// The ways a request can end. With opClosePort and opPortGone the port goes while the request is
// under way; with opFailedOpen it is gone before the request is made and the attempt to open it
// again fails.
enum TOutcomePath { opReply, opException, opTimeout, opBadCrc, opQueueOverflow, opClosePort, opPortGone, opFailedOpen };
}

void TestCommunicationInterface::everyRequestEndsInOneResult_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("pollReadOnLine");
    QTest::newRow("reply") << int(opReply) << "read" << false;
    QTest::newRow("exception 2") << int(opException) << "error 2" << false;
    QTest::newRow("three time-outs") << int(opTimeout) << "error 65537" << false;
    QTest::newRow("three bad CRCs") << int(opBadCrc) << "error 16" << false;
    QTest::newRow("full queue") << int(opQueueOverflow) << "error 65539" << false;
    QTest::newRow("ClosePort on the line") << int(opClosePort) << "error 65536" << false;
    QTest::newRow("adapter unplugged") << int(opPortGone) << "error 65536" << false;
    QTest::newRow("port cannot be opened") << int(opFailedOpen) << "error 65536" << false;
    // In these rows a poll read holds the line and the tested request waits behind it, so one port
    // failure has to end both, each with its own error.
    QTest::newRow("ClosePort under a poll read") << int(opClosePort) << "error 65536" << true;
    QTest::newRow("adapter unplugged under a poll read") << int(opPortGone) << "error 65536" << true;
    QTest::newRow("lost port cannot be opened under a poll read") << int(opFailedOpen) << "error 65536" << true;
}

// Each request gets exactly one result, never inside the call that made it,
// naming the request; then the line serves the next request (reopening the
// port where it was lost). A poll read that the port's failure cuts off ends
// in its own port failure, and polling goes on.
void TestCommunicationInterface::everyRequestEndsInOneResult()
{
    QFETCH(int, path);
    QFETCH(QString, result);
    QFETCH(bool, pollReadOnLine);
    TCommFixture f;
    f.OpenWithoutEcho();
    if (pollReadOnLine) {
        f.Comm->AddScanItem(9, 1, 1000, 105);
        f.Comm->Timer1Timer();
        QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(9, 1, 1));
    }
    QStringList results;
    const auto name = [](const TRequestIdentity& r) {
        return QStringLiteral("#%1 f%2 %3 %4 %5").arg(r.Serial).arg(r.Function).arg(r.Node).arg(r.Address).arg(r.Count);
    };
    TRequesterHandlers h;
    // The identified handlers receive the request's serial number as well, so a result can be
    // matched to the call that made it even when two requests have the same node and address.
    h.IdentifiedReadReply = [&](const TRequestIdentity& r, const qint16*) { results << name(r) + " read"; };
    h.IdentifiedError = [&](const TRequestIdentity& r, int code, const QString& text) {
        QCOMPARE(text, GetErrorText(code));
        results << name(r) + " error " + QString::number(code);
    };
    f.Comm->RegisterRequester(112, nullptr, h);

    if (path == opFailedOpen) {
        if (pollReadOnLine)
            f.Line->Unplug();
        else
            f.Comm->ClosePort();
        // One failure only: the tested request meets it, and the follow-up request at the end can
        // then open the port.
        f.Line->OpenFailures = 1;
    }
    if (path == opQueueOverflow) {
        // The loop runs RequestQueueSize + 1 times: one read takes the line and the rest fill the
        // queue, so the tested request is the one too many.
        for (int i = 0; i <= TCommunicationInterface::RequestQueueSize; ++i)
            f.Comm->ReadHoldingRegisters(2, quint16(1 + i), 1, 113);
    }
    const quint32 serial = f.Comm->ReadHoldingRegisters(7, 300, 2, 112);
    QVERIFY(serial != 0);
    QVERIFY2(results.isEmpty(), "no result inside the request");
    switch (path) {
    case opReply:
        f.AnswerRead({1, 2});
        break;
    case opException:
        // An exception reply is the node, the function with its top bit set (03 becomes 83) and
        // the exception code, here 2.
        f.Line->Receive(TSimulatedDriveLine::WithCrc(Hex("07 83 02")));
        break;
    case opTimeout:
        // All but the last time-out send the request again. FireTimer must return true each time,
        // which shows that every resend armed the timer.
        for (int i = 0; i < TModbus::MaxTransmissions; ++i)
            QVERIFY(f.Line->FireTimer());
        break;
    case opBadCrc:
        for (int i = 0; i < TModbus::MaxTransmissions; ++i) {
            QByteArray reply = TCommFixture::ReadReply(7, {1, 2});
            // Inverting the last byte spoils the CRC and leaves the rest of the frame intact, so
            // the error is the checksum's, 16, and not a time-out.
            reply[reply.size() - 1] = char(reply[reply.size() - 1] ^ 0xFF);
            f.Line->Receive(reply);
        }
        break;
    case opClosePort:
        f.Comm->ClosePort();
        QVERIFY2(f.Comm->IsLineFree(), "the line is free at once");
        break;
    case opPortGone:
        f.Line->Unplug();
        QVERIFY(f.Line->FireTimer());  // the resends find no port
        break;
    }
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results[0], QStringLiteral("#%1 f3 7 300 2 %2").arg(serial).arg(result));
    if (pollReadOnLine) {
        QTRY_COMPARE(f.Log, QStringList{"105 error 9 1 1: 65536"});
        QVERIFY2(f.Comm->Timer1->isActive(), "polling goes on");
        // Ends the polling of node 9, whose reads could otherwise come between the follow-up
        // request and the checks on the last frame sent.
        f.Comm->RemoveScanItem(9, 1, 105);
    }
    if (path == opQueueOverflow) {
        // Answers the reads that filled the queue, so the line is free for the follow-up request.
        // Their number shows that the dropped request left nothing behind.
        for (int i = 0; i < TCommunicationInterface::RequestQueueSize + 1; ++i)
            f.AnswerRead({0});
        QCOMPARE(f.Log.size(), TCommunicationInterface::RequestQueueSize + 1);
    }
    // Gives a second result, if one were still pending in the event loop, the chance to arrive
    // before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(results.size(), 1);

    const quint32 next = f.Comm->ReadHoldingRegisters(7, 400, 1, 112);
    QVERIFY(next > serial);
    // A probe runs here only if the port had to be opened again. In the other rows the loop must
    // not fire the timer, since that would time out the request just sent.
    for (int probe = 0; probe < TCommunicationInterface::MaxEchoProbes && f.Comm->IsEchoProbeRunning(); ++probe)
        f.Line->FireTimer();
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(7, 400, 1));
    f.AnswerRead({5});
    QCOMPARE(results, (QStringList{results[0], QStringLiteral("#%1 f3 7 400 1 read").arg(next)}));
    QVERIFY(f.Comm->IsLineFree());
}

// The exception passes through the line's Receive to the test, yet the read of node 6 is already
// out, because the next request is sent before the handler is called. After the second throw the
// timer still starts the next cycle.
void TestCommunicationInterface::handlerThatThrowsKeepsPolling()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    TRequesterHandlers h;
    h.ReadReply = [](quint16, quint16, quint16, const qint16*) { throw std::runtime_error("handler failed"); };
    f.Comm->RegisterRequester(105, nullptr, h);
    f.Comm->AddScanItem(5, 100, 1000, 105);
    f.Comm->AddScanItem(6, 100, 1000, 105);
    f.Comm->Timer1Timer();
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(5, 100, 1));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.AnswerRead({1}));
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(6, 100, 1));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.AnswerRead({2}));
    QVERIFY2(f.Comm->Timer1->isActive(), "the next cycle follows");
}

void TestCommunicationInterface::failedOpenIsAnnouncedOnce()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ClosePort();
    // Both requests try to open the port and both fail. Each gets its own error, but the
    // announcement is made once for the loss.
    f.Line->OpenFailures = 2;
    QSignalSpy failed(f.Comm.get(), &TCommunicationInterface::PortOpenFailed);
    f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
    f.Comm->ReadHoldingRegisters(1, 2, 1, 112);
    QVERIFY2(failed.isEmpty(), "announced from the event loop");
    QTRY_COMPARE(f.Log, (QStringList{"112 error 1 1 1: 65536", "112 error 1 2 1: 65536"}));
    QCOMPARE(failed.size(), 1);
    QVERIFY(!f.Comm->IsPortOpen());
    QSignalSpy opened(f.Comm.get(), &TCommunicationInterface::PortOpened);
    f.Comm->ReadHoldingRegisters(1, 3, 1, 112);
    // The port opens inside the call, so no event loop is needed here. The request for address 3
    // is still waiting behind the probe when the line is unplugged next.
    QCOMPARE(opened.size(), 1);
    QVERIFY(f.Comm->IsPortOpen());

    // Opened, and gone again before anything answered there: still the same
    // loss, not announced again.
    f.Line->Unplug();
    f.Line->OpenFailures = 1;
    f.Comm->ReadHoldingRegisters(1, 4, 1, 112);
    QTRY_COMPARE(f.Log.size(), 4);
    // The request that failed to open the port comes first, then the older one that was waiting.
    // Address 3 was never sent, but it still gets its error.
    QCOMPARE(f.Log.mid(2), (QStringList{"112 error 1 4 1: 65536", "112 error 1 3 1: 65536"}));
    QCoreApplication::processEvents();
    QCOMPARE(failed.size(), 1);

    // Back, and a drive answers: the next loss is a new one.
    f.Comm->ReadHoldingRegisters(1, 5, 1, 112);
    for (int probe = 0; probe < TCommunicationInterface::MaxEchoProbes; ++probe)
        f.Line->FireTimer();
    f.AnswerRead({5});
    QCOMPARE(f.Log.last(), QStringLiteral("112 read 1 5 1: 5"));
    f.Line->Unplug();
    f.Line->OpenFailures = 1;
    f.Comm->ReadHoldingRegisters(1, 6, 1, 112);
    // The reply to address 5 ended the first loss. An open port alone had not done so, as the
    // unchanged count above shows.
    QTRY_COMPARE(failed.size(), 2);
}

void TestCommunicationInterface::openPortAsksForSettingsBeforeItsSecondAttempt_data()
{
    QTest::addColumn<int>("openFailures");
    QTest::newRow("the second attempt opens the port") << 1;
    QTest::newRow("the second failure goes to the caller") << 2;
}

// While the application asks for settings nothing goes out: no poll, no
// request; the second attempt opens the port with what it chose.
void TestCommunicationInterface::openPortAsksForSettingsBeforeItsSecondAttempt()
{
    QFETCH(int, openFailures);
    TCommFixture f;
    f.Line->OpenFailures = openFailures;
    f.Comm->AddScanItem(5, 100, 1000, 105);
    int asked = 0;
    // Declared after asked and the fixture, so it is destroyed before them and takes the
    // connection with it. The lambda cannot then run on variables that are gone.
    QObject context;
    connect(f.Comm.get(), &TCommunicationInterface::PortSettingsNeeded, &context, [&] {
        ++asked;
        QVERIFY(f.Comm->IsAwaitingPortSettings());
        // Both a polling cycle and a request would normally open a closed port. While the settings
        // are awaited they must not, or the port would open with the old ones.
        f.Comm->Timer1Timer();
        f.Comm->ReadHoldingRegisters(1, 1, 1, 112);
        QVERIFY(f.Line->Sent.isEmpty());
        QCOMPARE(f.Line->Opens, 0);
        f.Comm->SetBaudRate(4800);
        f.Comm->SetComPort(12);
    });
    if (openFailures == 1) {
        f.Comm->OpenPort();
        QVERIFY(f.Comm->IsPortOpen());
        QCOMPARE(f.Line->Sent, QList<QByteArray>{Hex("00 01 02 03 04 05 06 07")});
    } else {
        QVERIFY_THROWS_EXCEPTION(ESerialPortError, f.Comm->OpenPort());
        QVERIFY(!f.Comm->IsPortOpen());
        QVERIFY(f.Line->Sent.isEmpty());
    }
    QCOMPARE(asked, 1);
    QVERIFY(!f.Comm->IsAwaitingPortSettings());
    // Opens counts the attempts that succeeded: of two attempts, one failure leaves 1 and two
    // failures leave 0.
    QCOMPARE(f.Line->Opens, 2 - openFailures);
    QCOMPARE(f.Line->Baud(), 4800);
    QCOMPARE(f.Line->ComNumber(), 12);
    // The request made during the question is refused with a port failure and not kept for later,
    // even in the row where the port opens a moment afterwards.
    QTRY_COMPARE(f.Log, QStringList{"112 error 1 1 1: 65536"});

    // An open port asks for nothing.
    if (openFailures == 1) {
        f.Comm->OpenPort();
        QCOMPARE(asked, 1);
        QCOMPARE(f.Line->Opens, 1);
    }
}

QTEST_MAIN(TestCommunicationInterface)
#include "test_communicationinterface.moc"
