// Conformance with an independent Modbus implementation: libmodbus's RTU
// server answers our master over pseudo-terminals, and libmodbus's RTU client
// supplies the expected request bytes.
#include "CommFixture.h"
#include "PseudoTerminal.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <modbus.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

// Holds the Modbus master to libmodbus in two ways. One test builds each request twice, with
// BuildRequestFrame and with a libmodbus client writing to a pseudo-terminal, and compares the
// bytes. The other joins two pseudo-terminals by signals, so that the engine talks to a libmodbus
// server in its own thread, and then compares the fixture's log and the server's registers. The
// register table is shared between the two threads under a mutex, the counters and the stop flag
// are atomic.
constexpr int Patience = 10000;
constexpr int ServerNode = 17;
constexpr int ServerRegisters = 100;  // wire addresses 0-99, ours 1-100

// libmodbus's RTU server on the slave end of a pseudo-terminal, in a thread of
// its own (its receive blocks). It goes on after a frame with a bad CRC.
class TLibmodbusServer {
public:
    // Any failed step returns early with Connected false and no thread, and the destructor still
    // frees what was made. Check Connected before touching registers, since Mapping may be null.
    explicit TLibmodbusServer(const QString& device)
    {
        Context = modbus_new_rtu(device.toLocal8Bit().constData(), 19200, 'E', 8, 1);
        // Only holding registers exist, from wire address 0, so index 0 of tab_registers is our
        // register 1.
        Mapping = modbus_mapping_new_start_address(0, 0, 0, 0, 0, ServerRegisters, 0, 0);
        if (!Context || !Mapping || modbus_set_slave(Context, ServerNode) != 0 || modbus_connect(Context) != 0)
            return;
        // The timeout is 20 ms. Without it an idle receive would block and the destructor's join
        // would not return.
        modbus_set_indication_timeout(Context, 0, 20000);  // wakes up to see Stop
        Connected = true;
        // Started in the body and not in an initialiser: Stop is declared after Thread and must be
        // initialised before Serve reads it.
        Thread = std::thread([this] { Serve(); });
    }
    ~TLibmodbusServer()
    {
        // The thread must have ended before the context and mapping it uses are freed.
        Stop = true;
        if (Thread.joinable())
            Thread.join();
        if (Context) {
            modbus_close(Context);
            modbus_free(Context);
        }
        if (Mapping)
            modbus_mapping_free(Mapping);
    }

    bool Connected = false;
    std::atomic<int> BadCrcFrames{0};
    std::atomic<int> Replies{0};

    quint16 Register(int address)
    {
        std::lock_guard lock(Mutex);
        // Takes our numbering, 1-100, without a range check: register 10 is index 9.
        return Mapping->tab_registers[address - 1];
    }
    void SetRegister(int address, quint16 value)
    {
        std::lock_guard lock(Mutex);
        Mapping->tab_registers[address - 1] = value;
    }

private:
    void Serve()
    {
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!Stop) {
            // A timeout also returns a negative length, but with another errno, so it passes both
            // branches and the loop looks at Stop again.
            const int length = modbus_receive(Context, query);
            if (length > 0) {
                // Locked for the reply only, not while receiving, so the test can reach the
                // registers while the server waits.
                std::lock_guard lock(Mutex);
                if (modbus_reply(Context, query, length, Mapping) > 0)
                    ++Replies;
            } else if (length < 0 && errno == EMBBADCRC) {
                ++BadCrcFrames;  // our echo probe: not a Modbus frame
            }
        }
    }

    modbus_t* Context = nullptr;
    modbus_mapping_t* Mapping = nullptr;
    std::mutex Mutex;
    std::thread Thread;
    std::atomic<bool> Stop{false};
};

QByteArray FrameBytes(const TRequestFrame& f)
{
    return QByteArray(reinterpret_cast<const char*>(f.Bytes.data()), f.Length);
}

} // namespace

class TestModbusConformance : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;

private Q_SLOTS:
    void requestBytesMatchLibmodbus_data();
    void requestBytesMatchLibmodbus();
    void masterAgainstLibmodbusServer();
};

void TestModbusConformance::requestBytesMatchLibmodbus_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("count");
    // Addresses here are ours; on the wire they are one lower. 996 becomes 995, so the request is
    // 05 03 03 E3 00 03 and the CRC.
    QTest::newRow("read 3 from 996 at node 5") << 3 << 5 << 996 << 3;
    QTest::newRow("read 8 from 1 at node 247") << 3 << 247 << 1 << 8;
    QTest::newRow("write one register to 100 at node 5") << 6 << 5 << 100 << 1;
    QTest::newRow("write 8 registers to 40 at node 200") << 16 << 200 << 40 << 8;
    QTest::newRow("write 1 register to 65535 at node 1 (function 16)") << 16 << 1 << 65535 << 1;
}

void TestModbusConformance::requestBytesMatchLibmodbus()
{
    QFETCH(int, function);
    QFETCH(int, node);
    QFETCH(int, address);
    QFETCH(int, count);
    const qint16 values[8] = {0x1234, -2, 0, 1, 32767, -32768, 0x00FF, 0x7F00};
    uint16_t raw[8];
    // The conversion to unsigned keeps the bit pattern: -2 becomes 0xFFFE.
    std::copy(values, values + 8, raw);

    TPseudoTerminal pty;
    QVERIFY(pty.IsValid());
    // The spy has to exist before the client writes, or the request would be missed.
    QSignalSpy received(&pty, &TPseudoTerminal::Received);
    modbus_t* client = modbus_new_rtu(pty.SlavePath().toLocal8Bit().constData(), 19200, 'N', 8, 1);
    QVERIFY(client);
    QCOMPARE(modbus_set_slave(client, node), 0);
    QCOMPARE(modbus_connect(client), 0);
    // The timeout is 1 ms, so the calls below fail quickly; their results are ignored on purpose.
    modbus_set_response_timeout(client, 0, 1000);  // nobody answers; only the request matters
    uint16_t dest[8];
    if (function == 3)
        modbus_read_registers(client, address - 1, count, dest);
    else if (function == 6)
        modbus_write_register(client, address - 1, raw[0]);
    else
        modbus_write_registers(client, address - 1, count, raw);
    modbus_close(client);
    modbus_free(client);

    QByteArray theirs;
    QTRY_VERIFY(!received.isEmpty());
    // The request may arrive in several pieces, so they are joined before comparing.
    for (const QList<QVariant>& args : received)
        theirs += args.at(0).toByteArray();
    const QByteArray ours = FrameBytes(BuildRequestFrame(quint8(function), quint8(node), quint16(address),
                                                         quint16(count), values));
    QCOMPARE(ours.toHex(' '), theirs.toHex(' '));
}

void TestModbusConformance::masterAgainstLibmodbusServer()
{
    // Two pseudo-terminals bridged in this process: our port on one, the
    // libmodbus server on the other.
    TPseudoTerminal ours;
    TPseudoTerminal theirs;
    QVERIFY(ours.IsValid() && theirs.IsValid());
    connect(&ours, &TPseudoTerminal::Received, &theirs, &TPseudoTerminal::Write);
    connect(&theirs, &TPseudoTerminal::Received, &ours, &TPseudoTerminal::Write);
    // Declared after the terminals and therefore destroyed first: its thread ends while they still
    // exist.
    TLibmodbusServer server(theirs.SlavePath());
    QVERIFY(server.Connected);
    // Chosen to show byte order and sign: 0x0102 must be logged as 258 and 0xFFFF as -1.
    server.SetRegister(1, 0x0102);
    server.SetRegister(2, 0xFFFF);
    server.SetRegister(3, 7);

    const std::unique_ptr<TCommFixture> fixture = TCommFixture::OnDevice(Dir.filePath("Registry.ini"), 2, ours.SlavePath());
    QVERIFY(fixture);
    TCommFixture& f = *fixture;
    // The echo probe is no Modbus frame: the server reports a bad CRC and goes on.
    QTRY_VERIFY_WITH_TIMEOUT(f.Comm->IsLineFree(), Patience);
    QVERIFY(!f.Comm->HasEchoingAdapter());
    // The server's thread does the counting, so the test has to wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(server.BadCrcFrames >= 1, Patience);

    f.Comm->ReadHoldingRegisters(ServerNode, 1, 3, 112);
    QTRY_COMPARE_WITH_TIMEOUT(f.Log, QStringList{"112 read 17 1 3: 258 -1 7"}, Patience);

    const qint16 one = -300;
    f.Comm->PresetHoldingRegisters(ServerNode, 10, 1, &one, 104);
    QTRY_COMPARE_WITH_TIMEOUT(f.Log.size(), 2, Patience);
    QCOMPARE(f.Log.last(), QString("104 write"));
    // The server stores the value and replies under one lock, so after the write is logged the new
    // value is visible here: 65236, the unsigned form of -300.
    QCOMPARE(server.Register(10), quint16(-300));

    f.Comm->UsePresetMultiple = true;
    const qint16 eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    f.Comm->PresetHoldingRegisters(ServerNode, 93, 8, eight, 104);
    QTRY_COMPARE_WITH_TIMEOUT(f.Log.size(), 3, Patience);
    QCOMPARE(f.Log.last(), QString("104 write"));
    // The block covers registers 93-100 and ends exactly on the last one; checking both ends would
    // reveal a shift by one.
    QCOMPARE(server.Register(93), quint16(1));
    QCOMPARE(server.Register(100), quint16(8));

    // Outside the server's registers: its exception "illegal data address".
    f.Comm->ReadHoldingRegisters(ServerNode, 100, 2, 112);
    QTRY_COMPARE_WITH_TIMEOUT(f.Log.size(), 4, Patience);
    // Registers 100 and 101 are wire addresses 99 and 100, and the second is one past the table.
    // The last 2 in the log is the exception code.
    QCOMPARE(f.Log.last(), QString("112 error 17 100 2: 2"));
    // The count covers the read, the two writes and the refused read, because modbus_reply returns
    // a positive length for an exception reply too.
    QCOMPARE(server.Replies.load(), 4);  // each request answered once: no resend
}

QTEST_GUILESS_MAIN(TestModbusConformance)
#include "test_modbus_conformance.moc"
