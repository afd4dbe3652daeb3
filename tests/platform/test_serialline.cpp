// The COM-port map and the serial component on a pseudo-terminal.
#include "ComPortRegistry.h"
#include "ComPorts.h"
#include "PseudoTerminal.h"
#include "SerialPort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class TestSerialLine : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;

    // Must run before a port is opened or FromSystem() is called, as both find their devices
    // through this file. A QVERIFY that fails here leaves just this helper: the calling test is
    // marked as failed but runs on.
    void UseRegistry(const QMap<int, QString>& ports)
    {
        QVERIFY(UseComPortRegistry(Dir.filePath(QStringLiteral("Registry.ini")), ports));
    }

private Q_SLOTS:
    void devices_data();
    void devices();
    void status();
    void registryEntriesWin();

    void comNumberZeroRaises();
    void absentPortRaises();
    void bytesBothWays();
    void bytesWaitingBeforeTheirEvent();
    void timerTriggerCountsTicks();
    void closedPortRefusesToSend();
    void otherComNumberReopensThere();
    void vanishedDeviceIsClosed();
};

void TestSerialLine::devices_data()
{
    QTest::addColumn<int>("com");
    QTest::addColumn<QString>("device");
    // Each kind of device has 32 numbers: ttyS from COM1, ttyUSB from COM33, ttyACM from COM65.
    // COM64 is thus ttyUSB31, as 64 - 33 = 31.
    QTest::newRow("COM1 is ttyS0") << 1 << "/dev/ttyS0";
    QTest::newRow("COM32 is ttyS31") << 32 << "/dev/ttyS31";
    QTest::newRow("COM33 is ttyUSB0") << 33 << "/dev/ttyUSB0";
    QTest::newRow("COM64 is ttyUSB31") << 64 << "/dev/ttyUSB31";
    QTest::newRow("COM65 is ttyACM0") << 65 << "/dev/ttyACM0";
    QTest::newRow("COM96 is ttyACM31") << 96 << "/dev/ttyACM31";
    // Its place would be ttyS1, which the listed devices lack, so the answer is empty.
    QTest::newRow("COM2 is not listed") << 2 << "";
    QTest::newRow("COM97 has no range") << 97 << "";
    QTest::newRow("COM0") << 0 << "";
}

void TestSerialLine::devices()
{
    QFETCH(int, com);
    QFETCH(QString, device);
    // ttyS97 lies beyond the 32 of its kind and must not turn up as COM97.
    const QStringList listed{"/dev/ttyS0", "/dev/ttyS31", "/dev/ttyUSB0", "/dev/ttyUSB31", "/dev/ttyACM0",
                             "/dev/ttyACM31", "/dev/ttyS97"};
    // The first argument, the explicit entries, is empty, so the answers come from the listed
    // names alone.
    const TComPortMap map({}, listed);
    QCOMPARE(map.Device(com), device);
}

void TestSerialLine::status()
{
    TPseudoTerminal free;
    TPseudoTerminal taken;
    // Keeps the second terminal open during the checks, so that its status is that of a port in
    // use.
    QSerialPort holder;
    holder.setPortName(taken.SlavePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));
    const QString notATty = Dir.filePath(QStringLiteral("plain-file"));
    QFile file(notATty);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const TComPortMap map({{1, free.SlavePath()}, {2, taken.SlavePath()}, {3, notATty}, {4, "/dev/no-such-tty"}}, {});
    // 2 stands for a free port, 1 for a device that exists but is in use or is no terminal, 0 for
    // no device. COM5 has no entry at all.
    QCOMPARE(map.Status(1), 2);
    QCOMPARE(map.Status(2), 1);
    QCOMPARE(map.Status(3), 1);
    QCOMPARE(map.Status(4), 0);
    QCOMPARE(map.Status(5), 0);
    // COM4 has an entry but no device, so it is left out; the unusable COM2 and COM3 stay in.
    QCOMPARE(map.Listed(), (QList<int>{1, 2, 3}));
    QVERIFY2(holder.isOpen(), "the status check leaves a port in use alone");
}

void TestSerialLine::registryEntriesWin()
{
    TPseudoTerminal pty;
    // By the ranges alone COM1 would be ttyS0 and COM40 ttyUSB7; the entries must take their
    // place.
    UseRegistry({{1, pty.SlavePath()}, {40, pty.SlavePath()}});
    const TComPortMap map = TComPortMap::FromSystem();
    QCOMPARE(map.Device(1), pty.SlavePath());
    QCOMPARE(map.Device(40), pty.SlavePath());
    QCOMPARE(map.Status(40), 2);
}

void TestSerialLine::comNumberZeroRaises()
{
    TSerialPort port;
    port.SetComNumber(0);
    // AddTimerTrigger() is the call that opens the port, so a bad number shows up here and not in
    // SetComNumber().
    QVERIFY_THROWS_EXCEPTION(ESerialPortError, port.AddTimerTrigger());
    QVERIFY(!port.IsOpen());
}

void TestSerialLine::absentPortRaises()
{
    UseRegistry({{7, "/dev/no-such-tty"}});
    TSerialPort port;
    port.SetComNumber(7);
    // The number has an entry, but its device does not exist, so opening fails.
    QVERIFY_THROWS_EXCEPTION(ESerialPortError, port.AddTimerTrigger());
}

void TestSerialLine::bytesBothWays()
{
    TPseudoTerminal pty;
    UseRegistry({{5, pty.SlavePath()}});
    TSerialPort port;
    port.SetComNumber(5);
    port.SetBaud(19200);
    port.SetParity(spEven);
    port.SetRS485Mode(true);  // a pseudo-terminal has none: ignored
    port.AddTimerTrigger();
    QVERIFY(port.IsOpen());

    // Spies are set up before the bytes are sent, so no signal can be missed.
    QSignalSpy fromPort(&pty, &TPseudoTerminal::Received);
    const quint8 frame[] = {0x05, 0x03, 0x03, 0xE3, 0x00, 0x03, 0xF5, 0xFD};
    port.PutBlock(frame, 8);
    QTRY_VERIFY(!fromPort.isEmpty());
    // The length is needed: the fifth byte is 0x00, and without a length QByteArray would stop
    // there.
    QCOMPARE(fromPort.takeFirst().at(0).toByteArray(), QByteArray(reinterpret_cast<const char*>(frame), 8));

    QSignalSpy available(&port, &TSerialLine::TriggerAvail);
    pty.Write(QByteArray::fromHex("0503060001"));
    QVERIFY2(available.isEmpty(), "the event comes from the event loop");
    QTRY_VERIFY(!available.isEmpty());
    const int count = available.takeFirst().at(0).toInt();
    QCOMPARE(count, 5);
    quint8 buffer[16] = {};
    // Asking for 16 bytes gives the 5 that wait, without blocking for more.
    QCOMPARE(port.GetBlock(buffer, 16), 5);
    QCOMPARE(buffer[4], quint8(0x01));

    pty.Write(QByteArray::fromHex("0102"));
    QTRY_VERIFY(!available.isEmpty());
    // The two bytes have been announced but not taken; the flush must drop them.
    port.FlushInBuffer();
    QCOMPARE(port.GetBlock(buffer, 16), 0);
}

// Bytes the driver holds while the program has not run its event loop are
// counted and can be taken, and their later event reports nothing twice.
void TestSerialLine::bytesWaitingBeforeTheirEvent()
{
    TPseudoTerminal pty;
    UseRegistry({{5, pty.SlavePath()}});
    TSerialPort port;
    port.SetComNumber(5);
    port.AddTimerTrigger();
    QSignalSpy available(&port, &TSerialLine::TriggerAvail);
    QCOMPARE(port.BytesWaiting(), 0);
    pty.Write(QByteArray::fromHex("0503060001"));
    QElapsedTimer clock;
    clock.start();
    // The loop sleeps with qSleep, which runs no events, so BytesWaiting() has to find the bytes
    // without the help of the event loop. The clock ends the loop after 5 seconds if they never
    // come.
    int waiting = 0;
    // No events meanwhile: as a program busy in a long handler.
    while ((waiting = port.BytesWaiting()) < 5 && clock.elapsed() < 5000)
        QTest::qSleep(1);
    QCOMPARE(waiting, 5);
    QVERIFY(available.isEmpty());
    quint8 buffer[16] = {};
    QCOMPARE(port.GetBlock(buffer, 16), 5);
    QCOMPARE(buffer[0], quint8(0x05));
    // Lets the late read event run: its bytes are already taken, so it must not announce them.
    QCoreApplication::processEvents();
    QVERIFY(available.isEmpty());
    port.DonePort();
    // A closed port reports 0 bytes here, whereas PutBlock() on one throws.
    QCOMPARE(port.BytesWaiting(), 0);
}

void TestSerialLine::timerTriggerCountsTicks()
{
    TPseudoTerminal pty;
    UseRegistry({{5, pty.SlavePath()}});
    TSerialPort port;
    port.SetComNumber(5);
    const int handle = port.AddTimerTrigger();
    QSignalSpy fired(&port, &TSerialLine::TriggerTimer);
    QElapsedTimer clock;
    clock.start();
    port.SetTimerTrigger(handle, 2, true);
    QTRY_COMPARE_WITH_TIMEOUT(fired.size(), 1, 5000);
    // 2 * 55 - 1 = 109 ms; the one millisecond leaves room for rounding in the clocks.
    QVERIFY2(clock.elapsed() >= 2 * SerialTickMs - 1, "two ticks of 55 ms");
    // 165 ms is longer than another two-tick period of 110 ms, so a repeating timer would show a
    // second signal.
    QTest::qWait(3 * SerialTickMs);
    QCOMPARE(fired.size(), 1);  // single shot

    port.SetTimerTrigger(handle, 1, true);
    // Disarms the timer before the event loop has run, so the one-tick period just started must
    // never fire.
    port.SetTimerTrigger(handle, 0, false);
    QTest::qWait(2 * SerialTickMs);
    QCOMPARE(fired.size(), 1);

    port.SetTimerTrigger(handle, 1, true);
    // Closing the port must disarm the timer as well.
    port.DonePort();
    QTest::qWait(2 * SerialTickMs);
    QCOMPARE(fired.size(), 1);
}

void TestSerialLine::closedPortRefusesToSend()
{
    TPseudoTerminal pty;
    UseRegistry({{5, pty.SlavePath()}});
    TSerialPort port;
    port.SetComNumber(5);
    const quint8 byte = 0x11;
    // Choosing a number opens nothing, so sending must fail here as it does after DonePort()
    // below.
    QVERIFY_THROWS_EXCEPTION(ESerialPortError, port.PutBlock(&byte, 1));
    port.AddTimerTrigger();
    port.DonePort();
    QVERIFY(!port.IsOpen());
    QVERIFY_THROWS_EXCEPTION(ESerialPortError, port.PutBlock(&byte, 1));
}

void TestSerialLine::otherComNumberReopensThere()
{
    TPseudoTerminal first;
    TPseudoTerminal second;
    UseRegistry({{5, first.SlavePath()}, {6, second.SlavePath()}});
    TSerialPort port;
    port.SetComNumber(5);
    port.AddTimerTrigger();
    // Changing the number of an open port moves it at once: no second AddTimerTrigger() is called
    // before the byte is sent.
    port.SetComNumber(6);
    QVERIFY(port.IsOpen());
    QSignalSpy atSecond(&second, &TPseudoTerminal::Received);
    const quint8 byte = 0x42;
    port.PutBlock(&byte, 1);
    QTRY_COMPARE(atSecond.size(), 1);
}

void TestSerialLine::vanishedDeviceIsClosed()
{
    // Held by pointer so that the terminal can be destroyed while the port is still open on it.
    auto pty = std::make_unique<TPseudoTerminal>();
    UseRegistry({{5, pty->SlavePath()}});
    TSerialPort port;
    port.SetComNumber(5);
    port.AddTimerTrigger();
    pty.reset();  // the other end hangs up, as an unplugged adapter does
    // Nobody calls DonePort(): the port notices the hang-up from the event loop, which this macro
    // keeps running, and closes itself.
    QTRY_VERIFY(!port.IsOpen());
    const quint8 byte = 0x42;
    QVERIFY_THROWS_EXCEPTION(ESerialPortError, port.PutBlock(&byte, 1));
}

QTEST_GUILESS_MAIN(TestSerialLine)
#include "test_serialline.moc"
