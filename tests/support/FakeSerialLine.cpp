/*
 * Keeps a serial line in memory: blocks sent collect in Sent, and bytes passed to Receive() wait
 * in Input until GetBlock() takes them. AddTimerTrigger() opens the port, DonePort() or Unplug()
 * closes it, and no clock runs, since a time-out comes from FireTimer().
 */
#include "FakeSerialLine.h"

int TFakeSerialLine::AddTimerTrigger()
{
    if (!Open) {
        if (ComNumber() == 0)
            throw platform::ESerialPortError("No COM port selected");
        // Set to 2, it makes two attempts throw and lets the third open the port.
        if (OpenFailures > 0) {
            --OpenFailures;
            throw platform::ESerialPortError("COM port cannot be opened");
        }
        Open = true;
        ++Opens;
    }
    return 1;
}

void TFakeSerialLine::SetTimerTrigger(int, int ticks, bool activate)
{
    TimerArmed = activate;
    if (activate)
        TimerTicks = ticks;
}

void TFakeSerialLine::PutBlock(const quint8* data, int length)
{
    if (!Open)
        throw platform::ESerialPortError("COM port is not open");
    if (FailWrites)
        throw platform::ESerialPortError("write failed");
    Sent.append(QByteArray(reinterpret_cast<const char*>(data), length));
}

int TFakeSerialLine::GetBlock(quint8* buffer, int length)
{
    const int n = qMin(length, int(Input.size()));
    std::copy_n(Input.constData(), n, reinterpret_cast<char*>(buffer));
    Input.remove(0, n);
    return n;
}

void TFakeSerialLine::DonePort()
{
    TimerArmed = false;
    if (Open) {
        Open = false;
        ++Closes;
    }
}

void TFakeSerialLine::Receive(const QByteArray& bytes)
{
    Input += bytes;
    // Reports all bytes waiting, not just the new ones: 3 left over plus 2 new give 5.
    Q_EMIT TriggerAvail(int(Input.size()));
}

bool TFakeSerialLine::FireTimer()
{
    if (!TimerArmed)
        return false;
    // Cleared before the signal, so that a handler which arms the timer again keeps it armed.
    TimerArmed = false;
    Q_EMIT TriggerTimer(1);
    return true;
}

void TFakeSerialLine::Unplug()
{
    // Closes is not counted up here, and a later DonePort() finds the port closed and does not
    // count it either.
    Open = false;
    Q_EMIT Lost();
}
