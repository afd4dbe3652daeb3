// End to end through the real serial component: the interface on one end of a
// pseudo-terminal, a simulated drive line on the other. Checks the bytes on
// the wire and the 55 ms-tick timing (with room for a loaded machine).
#include "CommFixture.h"
#include "SimulatedDriveLine.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

constexpr int Patience = 10000;  // ms a result may take on a loaded machine

QByteArray Frame(const char* hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

class TestDriveLine : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    std::unique_ptr<TSimulatedDriveLine> Sim;
    std::unique_ptr<TCommFixture> F;

    // The interface on COM5 = the simulated line, port opened and probed.
    void Connect(bool echo)
    {
        Sim->Echo = echo;
        F = TCommFixture::OnDevice(Dir.filePath("Registry.ini"), 5, Sim->SlavePath());
        QVERIFY(F);
        QTRY_VERIFY_WITH_TIMEOUT(F->Comm->IsLineFree(), Patience);
        QCOMPARE(F->Comm->HasEchoingAdapter(), echo);
    }

    QList<QByteArray> FramesTo(int node) const
    {
        QList<QByteArray> frames;
        for (const auto& r : Sim->Requests)
            if (quint8(r.Frame[0]) == node)
                frames << r.Frame;
        return frames;
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void readsAndWritesOnTheWire();
    void echoingAdapter();
    void faults_data();
    void faults();
    void silenceResendsAfterTheTimeOut();
    void pollingCycles();
};

void TestDriveLine::init()
{
    Sim = std::make_unique<TSimulatedDriveLine>();
    QVERIFY(Sim->IsValid());
    Sim->SetRegisters(5, 996, {3, 7, 21});
    Sim->SetRegisters(1, 100, {0});
    Sim->SetRegisters(200, 1001, {1000});
}

void TestDriveLine::cleanup()
{
    F.reset();
    Sim.reset();
}

void TestDriveLine::readsAndWritesOnTheWire()
{
    Connect(false);
    // Four unanswered probes, nothing else.
    QCOMPARE(Sim->AllReceived, Frame("0001020304050607").repeated(4));

    F->Comm->ReadHoldingRegisters(5, 996, 3, 112);
    F->Comm->ReadHoldingRegisters(200, 1001, 1, 112);
    QTRY_COMPARE_WITH_TIMEOUT(F->Log.size(), 2, Patience);
    QCOMPARE(F->Log, (QStringList{"112 read 5 996 3: 3 7 21", "112 read 200 1001 1: 1000"}));

    const qint16 one = 0x1234;
    F->Comm->PresetHoldingRegisters(1, 100, 1, &one, 104);
    QTRY_COMPARE_WITH_TIMEOUT(F->Log.size(), 3, Patience);
    F->Comm->UsePresetMultiple = true;
    const qint16 three[3] = {1, -2, 3};
    F->Comm->PresetHoldingRegisters(1, 101, 3, three, 104);
    QTRY_COMPARE_WITH_TIMEOUT(F->Log.size(), 4, Patience);
    QCOMPARE(F->Log.mid(2), (QStringList{"104 write", "104 write"}));
    QCOMPARE(Sim->Register(1, 100), quint16(0x1234));
    QCOMPARE(Sim->Register(1, 102), quint16(0xFFFE));

    QList<QByteArray> wire;
    for (const auto& r : Sim->Requests)
        wire << r.Frame.toHex(' ');
    QCOMPARE(wire, (QList<QByteArray>{"05 03 03 e3 00 03 f5 fd", "c8 03 03 e8 00 01 15 e3",
                                      "01 06 00 63 12 34 74 a3",
                                      "01 10 00 64 00 03 06 00 01 ff fe 00 03 88 ce"}));
}

void TestDriveLine::echoingAdapter()
{
    Connect(true);
    QCOMPARE(Sim->AllReceived, Frame("0001020304050607"));
    Sim->ChunkSizes = {2, 4};
    F->Comm->ReadHoldingRegisters(5, 996, 3, 112);
    QTRY_COMPARE_WITH_TIMEOUT(F->Log, QStringList{"112 read 5 996 3: 3 7 21"}, Patience);
    Sim->ChunkSizes = {1, 1, 1};
    const qint16 value = 77;
    F->Comm->PresetHoldingRegisters(1, 100, 1, &value, 104);
    QTRY_COMPARE_WITH_TIMEOUT(F->Log.size(), 2, Patience);
    QCOMPARE(F->Log.last(), QString("104 write"));
    QCOMPARE(Sim->Requests.size(), 2);
}

void TestDriveLine::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("transmissions");
    QTest::newRow("corrupt CRC every time") << "crc" << false << "112 error 5 996 3: 16" << 3;
    QTest::newRow("corrupt CRC twice, then good") << "crc2" << false << "112 read 5 996 3: 3 7 21" << 3;
    QTest::newRow("exception 6, no resend") << "exception" << false << "112 error 5 996 3: 6" << 1;
    QTest::newRow("register not there: exception 2") << "unknown" << false << "112 error 5 996 3: 2" << 1;
    QTest::newRow("wrong echo of a write") << "echo" << true << "104 error 5 996 1: 17" << 3;
    QTest::newRow("reply in chunks of 1, 2, 3") << "chunks" << false << "112 read 5 996 3: 3 7 21" << 1;
    QTest::newRow("late reply answers the resend") << "late" << false << "112 read 5 996 3: 3 7 21" << 2;
}

void TestDriveLine::faults()
{
    QFETCH(QString, fault);
    QFETCH(bool, write);
    QFETCH(QString, result);
    QFETCH(int, transmissions);
    Connect(true);  // an echoing adapter: the probe ends at once
    Sim->Requests.clear();
    TSimulatedDriveLine::TDrive& drive = Sim->Drive(5);
    if (fault == "crc")
        drive.CorruptCrcs = -1;
    else if (fault == "crc2")
        drive.CorruptCrcs = 2;
    else if (fault == "exception")
        drive.ExceptionCode = 6;
    else if (fault == "unknown")
        drive.Registers.erase(998);
    else if (fault == "echo")
        drive.WrongEcho = true;
    else if (fault == "chunks")
        Sim->ChunkSizes = {1, 2, 3};
    else if (fault == "late")
        drive.LateReplyMs = 160;  // the time-out is 2 ticks, 110 ms

    // Replies written by the drive line, and what the program's port had
    // reported when the last of them was written.
    QSignalSpy arrivals(F->Comm->DriveComPort(), &platform::TSerialLine::TriggerAvail);
    int repliesSent = 0;
    qsizetype arrivalsAtLastReply = 0;
    QObject context;
    connect(Sim.get(), &TSimulatedDriveLine::ReplySent, &context, [&] {
        ++repliesSent;
        arrivalsAtLastReply = arrivals.size();
    });

    const qint16 value = 9;
    if (write)
        F->Comm->PresetHoldingRegisters(5, 996, 1, &value, 104);
    else
        F->Comm->ReadHoldingRegisters(5, 996, 3, 112);
    QTRY_COMPARE_WITH_TIMEOUT(F->Log.size(), 1, Patience);
    QCOMPARE(F->Log, QStringList{result});
    QTRY_VERIFY_WITH_TIMEOUT(F->Comm->IsLineFree(), Patience);
    const QList<QByteArray> frames = FramesTo(5);
    // Every transmission is answered; a reply after the result (the late
    // row's second) belongs to nobody. Once the last has reached the
    // program, nothing more may happen.
    QTRY_COMPARE_WITH_TIMEOUT(repliesSent, int(frames.size()), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(arrivals.size() > arrivalsAtLastReply, Patience);
    if (fault == "late") {
        // Which resend the late reply meets depends on a loaded machine's timing.
        QVERIFY2(frames.size() >= 2 && frames.size() <= 3, qPrintable(QString::number(frames.size())));
    } else {
        QCOMPARE(frames.size(), transmissions);
    }
    for (const QByteArray& frame : frames)
        QCOMPARE(frame, frames.first());
    QCOMPARE(F->Log.size(), 1);
}

void TestDriveLine::silenceResendsAfterTheTimeOut()
{
    Connect(true);
    Sim->Drive(9).Silent = true;
    F->Comm->ReadHoldingRegisters(9, 1, 1, 112);
    QTRY_COMPARE_WITH_TIMEOUT(F->Log, QStringList{"112 error 9 1 1: 65537"}, Patience);
    const QList<QByteArray> frames = FramesTo(9);
    QCOMPARE(frames.size(), 3);
    QList<qint64> at;
    for (const auto& r : Sim->Requests)
        if (quint8(r.Frame[0]) == 9)
            at << r.AtMs;
    // 2 ticks of 55 ms between transmissions. The drive line stamps a frame
    // when it gets to read it, which a loaded machine delays for one frame
    // and not the next; a resend at once, or after one tick, still shows.
    for (int i = 1; i < at.size(); ++i) {
        const qint64 gap = at[i] - at[i - 1];
        QVERIFY2(gap >= 2 * platform::SerialTickMs - 40, qPrintable(QString::number(gap)));
        QVERIFY2(gap < 2 * platform::SerialTickMs + 3000, qPrintable(QString::number(gap)));
    }
}

void TestDriveLine::pollingCycles()
{
    Connect(true);
    Sim->SetRegisters(5, 100, {10, 11, 12, 13, 14});
    for (int address : {104, 100, 102, 101, 103})
        F->Comm->AddScanItem(5, qint16(address), 1000, 105);
    QTRY_VERIFY_WITH_TIMEOUT(F->Log.size() >= 4, Patience);
    QCOMPARE(F->Log.mid(0, 4), (QStringList{"105 read 5 100 4: 10 11 12 13", "105 read 5 104 1: 14",
                                           "105 read 5 100 4: 10 11 12 13", "105 read 5 104 1: 14"}));
    for (int address = 100; address <= 104; ++address)
        F->Comm->RemoveScanItem(5, qint16(address), 105);
    QTRY_VERIFY_WITH_TIMEOUT(F->Comm->IsLineFree(), Patience);
    QVERIFY2(!F->Comm->Timer1->isActive(), "no next cycle is due");
}

QTEST_GUILESS_MAIN(TestDriveLine)
#include "test_driveline.moc"
