#include "FakeDriveLine.h"

#include <QTimer>

TFakeDriveLine::TFakeDriveLine(QObject* parent) : TFakeSerialLine(parent), Idle(new QTimer(this))
{
    // A zero timer runs once the events waiting have been handled.
    Idle->setSingleShot(true);
    Idle->setInterval(0);
    connect(Idle, &QTimer::timeout, this, [this] {
        if (AutoFire && TimerArmed && Deliveries == 0)
            FireTimer();
    });
    // Connected before the program's handler: the time-out is logged first.
    connect(this, &TSerialLine::TriggerTimer, this, [this] {
        Timeouts.append({LastSentRequest ? Drives.Requests.size() - 1 : -1, TimerTicks});
    });
}

void TFakeDriveLine::SetTimerTrigger(int handle, int ticks, bool activate)
{
    TFakeSerialLine::SetTimerTrigger(handle, ticks, activate);
    FireWhenIdle();
}

// The frame reaches the drives from the event loop, as it would over a
// line: whatever the program does right after sending comes first.
void TFakeDriveLine::PutBlock(const quint8* data, int length)
{
    TFakeSerialLine::PutBlock(data, length);
    ++Deliveries;
    QMetaObject::invokeMethod(
        this,
        [this, frame = Sent.last()] {
            --Deliveries;
            if (Echo)
                Deliver(frame);
            QByteArray pending = frame;
            const qsizetype requestsBefore = Drives.Requests.size();
            for (const TSimulatedDrives::TExchange& exchange : Drives.TakeFrames(pending)) {
                if (!exchange.Reply.isEmpty())
                    Deliver(exchange.Reply);
            }
            LastSentRequest = Drives.Requests.size() > requestsBefore;
            FireWhenIdle();
        },
        Qt::QueuedConnection);
}

// The bytes arrive from the event loop; a port closed meanwhile drops them.
void TFakeDriveLine::Deliver(const QByteArray& bytes)
{
    ++Deliveries;
    QMetaObject::invokeMethod(
        this,
        [this, bytes] {
            --Deliveries;
            if (Open)
                Receive(bytes);
            FireWhenIdle();
        },
        Qt::QueuedConnection);
}

void TFakeDriveLine::FireWhenIdle()
{
    if (AutoFire && TimerArmed && Deliveries == 0)
        Idle->start();
}
