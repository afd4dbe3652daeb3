// The Modbus RTU engine over a line in memory: exact request bytes, replies
// fed in chunks, and a reply timer the test fires.
#include "ErrorCodes.h"
#include "FakeSerialLine.h"
#include "Modbus.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Checks the Modbus engine without a port or a real clock. TEngine joins a TModbus to a line in
// memory and to a client that writes each dispatched result down as text, so a test compares whole
// strings. Requests go in through SendRequest, replies through Feed, and time-outs when the fake
// line's timer is fired. Outcomes then show in three places: the recorded results, the frames the
// line kept as sent, and whether a timer is still armed. Port failures alone need the event loop.
class TRecordingClient : public TModbusClient {
public:
    QStringList Results;
    // Counts transmission attempts, including those whose write failed, unlike the fake line's
    // Sent list.
    int ReceiveCountStarts = 0;
    int LastTxLength = 0;

    // Values are printed as signed numbers after the node, address and count, as in "read 5 996 3:
    // 1 2 3".
    void DispatchReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values, int) override
    {
        QStringList values;
        for (int i = 0; i < Count; ++i)
            values << QString::number(Values[i]);
        Results << QStringLiteral("read %1 %2 %3: %4").arg(Node).arg(Address).arg(Count).arg(values.join(' '));
    }
    void DispatchWriteReply(int) override { Results << QStringLiteral("write"); }
    // The node, address and count are those of the request, not of the reply: a write of two
    // registers echoed with count 3 is still recorded with 2.
    void DispatchError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString& ErrorText,
                       int) override
    {
        Results << QStringLiteral("error %1 %2 %3: %4 %5").arg(Node).arg(Address).arg(Count).arg(ErrorCode).arg(ErrorText);
    }
    void StartReceiveCount(int txLength) override
    {
        ++ReceiveCountStarts;
        LastTxLength = txLength;
    }
    // One fixed handle is enough, as each TEngine has a line and a client of its own.
    int ReplyTimerHandle() const override { return 1; }
};

struct TEngine {
    TFakeSerialLine Line;
    TRecordingClient Client;
    // Must stay below Line and Client: members are built in declaration order, and the engine is
    // constructed from the other two.
    TModbus Modbus{Line, Client};
    TEngine()
    {
        Line.Open = true;
        // Stands in for the program's timer handling: when the fake timer fires, the engine's
        // OnTimeout runs directly. Line is also the context object, so the connection ends with
        // it.
        QObject::connect(&Line, &platform::TSerialLine::TriggerTimer, &Line, [this] { Modbus.OnTimeout(); });
    }
    // Hands over one chunk as a single arrival. Parsing happens inside the call, so a result or a
    // resend is there to check when it returns.
    void Feed(const QByteArray& bytes)
    {
        Modbus.ProcessReceivedBytes(reinterpret_cast<const quint8*>(bytes.constData()), int(bytes.size()));
    }
};

// Copies only the Length bytes in use, not the whole buffer.
QByteArray FrameBytes(const TRequestFrame& f)
{
    return QByteArray(reinterpret_cast<const char*>(f.Bytes.data()), f.Length);
}

} // namespace

class TestModbus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void crcOfThePublishedExample();
    void requestFrames_data();
    void requestFrames();
    void transaction_data();
    void transaction();
    void staleTimerDoesNothing();
    void repliesWithNothingOutstandingAreIgnored();
    void portFailureIsDeliveredFromTheEventLoop();
    void portFailureThenResendSucceeds();
    void abandonedTransactionNeverDispatches();
    void garbageOnTheLineEndsEveryTransactionOnce();
};

void TestModbus::crcOfThePublishedExample()
{
    const QByteArray frame = Hex("01 03 00 00 00 01");
    // The high byte of the returned number goes on the wire first: 0x840A is sent as 84 0A, as the
    // first row of requestFrames_data shows.
    QCOMPARE(CalcCRC16(reinterpret_cast<const quint8*>(frame.constData()), 6), quint16(0x840A));
}

void TestModbus::requestFrames_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QByteArray>("bytes");

    // The address on the wire is one lower than the one passed in: 1 becomes 0000 here, and 996
    // becomes 995, or 03 E3, in the next row.
    QTest::newRow("read 1 from 1 at node 1") << 3 << 1 << 1 << 1 << QList<int>{} << Hex("01 03 00 00 00 01 84 0A");
    QTest::newRow("read 3 from 996 at node 5") << 3 << 5 << 996 << 3 << QList<int>{} << Hex("05 03 03 E3 00 03 F5 FD");
    QTest::newRow("write 0x1234 to 100 at node 1 (function 6)")
        << 6 << 1 << 100 << 1 << QList<int>{0x1234} << Hex("01 06 00 63 12 34 74 A3");
    // Negative values go out in two's complement, -2 as FF FE.
    QTest::newRow("write -2 to 100 at node 5 (function 6)")
        << 6 << 5 << 100 << 1 << QList<int>{-2} << Hex("05 06 00 63 FF FE B8 20");
    // Thirteen bytes: node, function, two of address, two of count, a byte count of 4, four of
    // data and two of CRC.
    QTest::newRow("write 1, 2 to 100 at node 1 (function 16, 13 bytes)")
        << 16 << 1 << 100 << 2 << QList<int>{1, 2} << Hex("01 10 00 63 00 02 04 00 01 00 02 65 93");
    QTest::newRow("write -1, 1 to 100 at node 1 (function 16)")
        << 16 << 1 << 100 << 2 << QList<int>{-1, 1} << Hex("01 10 00 63 00 02 04 FF FF 00 01 74 76");
}

void TestModbus::requestFrames()
{
    QFETCH(int, function);
    QFETCH(int, node);
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(QList<int>, values);
    QFETCH(QByteArray, bytes);
    std::vector<qint16> v(values.begin(), values.end());
    // Read rows have no values, so the vector is padded with zeros to give data() a real buffer.
    v.resize(8);
    QCOMPARE(FrameBytes(BuildRequestFrame(quint8(function), quint8(node), quint16(address), quint16(count), v.data())),
             bytes);
}

// Steps: "rx <hex>" feeds a chunk, "timeout" fires the armed reply timer,
// "nothing yet" checks that no result has been dispatched.
void TestModbus::transaction_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("transmissions");
    QTest::addColumn<QString>("result");

    const QByteArray read996 = Hex("05 03 03 E3 00 03 F5 FD");
    // Byte count 6 for three registers holding 1, 2 and 3; eleven bytes with the CRC.
    const QString good996 = "rx 05 03 06 00 01 00 02 00 03 CF B4";
    const QString values996 = "read 5 996 3: 1 2 3";
    const auto read = [&](const char* name, QStringList steps, int transmissions, const QString& result) {
        QTest::newRow(name) << 3 << 5 << 996 << 3 << QList<int>{} << read996 << steps << transmissions << result;
    };
    read("read reply in one chunk", {good996}, 1, values996);
    // The cuts fall after the function byte and in the middle of the data, so the parser must keep
    // its place between chunks.
    read("read reply in chunks of 2, 4 and 5",
         {"rx 05 03", "nothing yet", "rx 06 00 01 00", "nothing yet", "rx 02 00 03 CF B4"}, 1, values996);
    // Neither chunk contains the byte 05, so all of it is skipped while the engine waits for its
    // node.
    read("noise and another node's reply before the node byte",
         {"rx FF 00 13", "rx 07 03 02 00 11 F0 48", "nothing yet", good996}, 1, values996);
    // The extra bytes form an exception 2 reply. Parsing them would add a second result.
    read("bytes after the reply's CRC are not looked at", {good996 + " 05 83 02 81 30"}, 1, values996);
    // A bad reply triggers the resend at once, without a time-out step.
    read("wrong CRC, then a good reply", {"rx 05 03 06 00 01 00 02 00 03 CF B5", good996}, 2, values996);
    // The second reply is wrong in the first CRC byte and the others in the last, so both bytes
    // have to be compared.
    read("wrong CRC three times",
         {"rx 05 03 06 00 01 00 02 00 03 CF B5", "rx 05 03 06 00 01 00 02 00 03 CE B4",
          "rx 05 03 06 00 01 00 02 00 03 CF B5"},
         3, "error 5 996 3: 16 Checksum");
    // The first two time-outs resend; only the third, after the last transmission, reports an
    // error.
    read("silence: three transmissions, then a time-out", {"timeout", "timeout", "nothing yet", "timeout"}, 3,
         "error 5 996 3: 65537 Timeout");
    // A time-out must throw away the partial reply; otherwise the new reply would be read as the
    // rest of the old one.
    read("reply cut off by the time-out, the resend's reply parses", {"rx 05 03 06 00 01", "timeout", good996}, 2,
         values996);
    // The function byte comes back with its top bit set, 03 as 83. The node has answered, so
    // asking again is pointless and the code is reported directly.
    read("exception 2 at once, without a resend", {"rx 05 83 02 81 30"}, 1,
         "error 5 996 3: 2 Parameter Does not Exist");
    // Zero is not reported as an error code; the reply counts as invalid and the request is sent
    // again.
    read("exception code 0 is an invalid response", {"rx 05 83 00 00 F1", good996}, 2, values996);
    // The last two chunks are only two bytes long: a wrong function byte is enough to refuse a
    // reply without waiting for the rest.
    read("a write echo does not answer a read", {"rx 05 06 03 E3 00 03 39 FD", "rx 05 06", "rx 05 10"}, 3,
         "error 5 996 3: 17 Invalid response");
    // Three registers need 6 data bytes, so a count of 4 is refused and the request is resent.
    read("wrong byte count", {"rx 05 03 04 00 01 00 02 6F F2", good996}, 2, values996);

    const QByteArray write6 = Hex("01 06 00 63 12 34 74 A3");
    const auto write = [&](const char* name, QStringList steps, int transmissions, const QString& result) {
        QTest::newRow(name) << 6 << 1 << 100 << 1 << QList<int>{0x1234} << write6 << steps << transmissions << result;
    };
    write("write of one register echoed", {"rx 01 06 00 63 12 34 74 A3"}, 1, "write");
    // This row and the next change one byte of the echoed value each, 34 to 35 and 12 to 13, so
    // that comparing half the value is not enough.
    write("write echo with another value's low byte",
          {"rx 01 06 00 63 12 35 B5 63", "rx 01 06 00 63 12 35 B5 63", "rx 01 06 00 63 12 35 B5 63"}, 3,
          "error 1 100 1: 17 Invalid response");
    write("write echo with another value's high byte",
          {"rx 01 06 00 63 13 34 75 33", "rx 01 06 00 63 13 34 75 33", "rx 01 06 00 63 13 34 75 33"}, 3,
          "error 1 100 1: 17 Invalid response");
    write("write echo of another register", {"rx 01 06 00 64 12 34 C5 62", "rx 01 06 00 63 12 34 74 A3"}, 2,
          "write");
    write("exception 3 of a write", {"rx 01 86 03 02 61"}, 1, "error 1 100 1: 3 Data out of Range");

    const QByteArray write16 = Hex("01 10 00 63 00 02 04 00 01 00 02 65 93");
    // The reply to function 16 repeats the address and count but not the values, so the echo is
    // shorter than the request.
    QTest::newRow("write of two registers echoed")
        << 16 << 1 << 100 << 2 << QList<int>{1, 2} << write16 << QStringList{"rx 01 10 00 63 00 02 B1 D6"} << 1
        << "write";
    QTest::newRow("write of two registers echoed with count 3")
        << 16 << 1 << 100 << 2 << QList<int>{1, 2} << write16
        << QStringList{"rx 01 10 00 63 00 03 70 16", "rx 01 10 00 63 00 03 70 16", "rx 01 10 00 63 00 03 70 16"} << 3 << "error 1 100 2: 17 Invalid response";
}

void TestModbus::transaction()
{
    QFETCH(int, function);
    QFETCH(int, node);
    QFETCH(int, address);
    QFETCH(int, count);
    QFETCH(QList<int>, values);
    QFETCH(QByteArray, request);
    QFETCH(QStringList, steps);
    QFETCH(int, transmissions);
    QFETCH(QString, result);

    TEngine e;
    // An unusual number, so the check on TimerTicks below shows that the setting is really passed
    // on.
    e.Modbus.TimeoutTicks = 9;
    std::vector<qint16> v(values.begin(), values.end());
    v.resize(8);
    e.Modbus.SendRequest(quint8(function), quint8(node), quint16(address), quint16(count), v.data(), 105);
    QVERIFY(e.Line.TimerArmed);
    QCOMPARE(e.Line.TimerTicks, 9);
    for (const QString& step : steps) {
        if (step == "timeout") {
            // A time-out step is valid only while the engine has a timer armed, so this also
            // checks that the resend armed it again.
            QVERIFY2(e.Line.FireTimer(), "the reply timer is armed");
        } else if (step == "nothing yet") {
            QCOMPARE(e.Client.Results, QStringList());
        } else {
            QVERIFY(step.startsWith("rx "));
            e.Feed(QByteArray::fromHex(step.mid(3).toLatin1()));
        }
    }
    QCOMPARE(e.Client.Results, QStringList{result});
    QCOMPARE(e.Line.Sent.size(), transmissions);
    // Resends must repeat the first request byte for byte.
    for (const QByteArray& sent : e.Line.Sent)
        QCOMPARE(sent.toHex(' '), request.toHex(' '));
    QCOMPARE(e.Client.ReceiveCountStarts, transmissions);
    // The length covers the complete frame, CRC included.
    QCOMPARE(e.Client.LastTxLength, int(request.size()));
    // The transaction is over: no timer left running, nothing more on the line.
    QVERIFY(!e.Line.TimerArmed);
    QVERIFY(!e.Modbus.Outstanding());
}

void TestModbus::staleTimerDoesNothing()
{
    TEngine e;
    e.Modbus.SendRequest(3, 5, 996, 3, nullptr, 105);
    e.Feed(Hex("05 03 06 00 01 00 02 00 03 CF B4"));
    QCOMPARE(e.Client.Results.size(), 1);
    // Called directly because the reply has already disarmed the fake timer. With nothing
    // outstanding it must neither resend nor report.
    e.Modbus.OnTimeout();  // a timer event that raced the reply
    QCOMPARE(e.Line.Sent.size(), 1);
    QCOMPARE(e.Client.Results.size(), 1);
}

void TestModbus::repliesWithNothingOutstandingAreIgnored()
{
    TEngine e;
    e.Feed(Hex("05 03 06 00 01 00 02 00 03 CF B4"));
    QVERIFY(e.Client.Results.isEmpty());
}

void TestModbus::portFailureIsDeliveredFromTheEventLoop()
{
    TEngine e;
    e.Line.FailWrites = true;
    e.Modbus.SendRequest(3, 5, 996, 3, nullptr, 105);
    // The caller must not get a result while it is still inside SendRequest, so the failure waits
    // for the event loop and the transaction stays outstanding until then.
    QVERIFY2(e.Client.Results.isEmpty(), "no result inside SendRequest");
    QVERIFY(e.Modbus.Outstanding());
    QTRY_COMPARE(e.Client.Results, QStringList{"error 5 996 3: 65536 COM Port Failure"});
    // All three attempts were made and failed before the error was reported.
    QCOMPARE(e.Client.ReceiveCountStarts, 3);
    QVERIFY(!e.Line.TimerArmed);
}

void TestModbus::portFailureThenResendSucceeds()
{
    TEngine e;
    e.Line.FailWrites = true;
    e.Modbus.SendRequest(3, 5, 996, 3, nullptr, 105);
    // Restored before the event loop runs, so the first attempt has failed and the deferred one
    // succeeds. Sent then holds one frame, as failed writes are not kept there.
    e.Line.FailWrites = false;
    QTRY_COMPARE(e.Line.Sent.size(), 1);
    QVERIFY(e.Line.TimerArmed);
    e.Feed(Hex("05 03 06 00 01 00 02 00 03 CF B4"));
    QCOMPARE(e.Client.Results, QStringList{"read 5 996 3: 1 2 3"});
}

void TestModbus::abandonedTransactionNeverDispatches()
{
    TEngine e;
    e.Line.FailWrites = true;
    e.Modbus.SendRequest(3, 5, 996, 3, nullptr, 105);
    // Drops the transaction while its failure is still waiting in the event loop; that late event
    // must find nothing to report.
    e.Modbus.Abandon();
    QCoreApplication::processEvents();  // the deferred failure would come now
    QVERIFY(e.Client.Results.isEmpty());
}

void TestModbus::garbageOnTheLineEndsEveryTransactionOnce()
{
    // Random chunks, some starting with the node byte so the parser goes deep,
    // and time-outs: each transaction ends in exactly one result after at
    // most three transmissions.
    QRandomGenerator random(20240517);
    // One engine serves all 300 transactions, so parser state left over from one would show up in
    // the next.
    TEngine e;
    for (int transaction = 1; transaction <= 300; ++transaction) {
        const int function = QList<int>{3, 6, 16}[random.bounded(3)];
        const qint16 values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        const int sentBefore = int(e.Line.Sent.size());
        // The upper bounds are exclusive: addresses run from 1 to 65535 and counts from 1 to 8,
        // the size of the values array.
        e.Modbus.SendRequest(quint8(function), 5, quint16(random.bounded(1, 65536)), quint16(random.bounded(1, 9)),
                             values, 105);
        // Ends even if no chunk ever parses, since about one turn in four fires the timer and the
        // third failed transmission closes the transaction.
        while (e.Client.Results.size() < transaction) {
            if (random.bounded(4) == 0) {
                // While a result is still due, a timer must be armed; otherwise a silent node
                // would leave the transaction hanging.
                QVERIFY(e.Line.FireTimer());
                continue;
            }
            QByteArray chunk(random.bounded(1, 40), Qt::Uninitialized);
            for (char& c : chunk)
                c = char(random.bounded(256));
            if (random.bounded(2))
                chunk[0] = char(5);
            // About a third of the longer chunks get a plausible second byte, either the function
            // itself or its exception form, such as 03 or 83, to get past the function check.
            if (random.bounded(3) == 0 && chunk.size() > 1)
                chunk[1] = char(random.bounded(2) ? function : 0x80 | function);
            e.Feed(chunk);
        }
        // The loop stops at the first new result; equality also catches a chunk that produced two.
        QCOMPARE(e.Client.Results.size(), transaction);
        QVERIFY(e.Line.Sent.size() - sentBefore <= TModbus::MaxTransmissions);
        QVERIFY(!e.Line.TimerArmed);
        QVERIFY(!e.Modbus.Outstanding());
    }
}

QTEST_GUILESS_MAIN(TestModbus)
#include "test_modbus.moc"
