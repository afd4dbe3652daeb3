#pragma once
// The line in memory with simulated drives on it: every frame the program
// sends reaches the drives, and their answer the program, from the event
// loop, as over a serial port. A frame nobody answers (a silent node, no drive, the echo probe
// on a line without echo) leaves the reply timer armed: the line fires it
// once the event loop has nothing else to do (AutoFire), or the test does
// (FireTimer). No wall-clock time passes either way.
#include "FakeSerialLine.h"
#include "SimulatedDrives.h"

class QTimer;

class TFakeDriveLine : public TFakeSerialLine {
    Q_OBJECT
public:
    explicit TFakeDriveLine(QObject* parent = nullptr);

    void SetTimerTrigger(int handle, int ticks, bool activate) override;
    void PutBlock(const quint8* data, int length) override;

    TSimulatedDrives Drives;
    // The adapter echoes every byte sent.
    bool Echo = false;
    // An armed reply timer with no answer on its way fires once the event
    // loop is idle; off, only FireTimer fires it.
    bool AutoFire = true;

    // A reply time-out that fired: the request frame it ended (an index into
    // Drives.Requests; -1 when the last block sent was no request, such as the
    // echo probe) and the ticks the timer was armed with.
    struct TTimeout {
        qsizetype Request;
        int Ticks;
        bool operator==(const TTimeout&) const = default;
    };
    QList<TTimeout> Timeouts;

private:
    void Deliver(const QByteArray& bytes);
    void FireWhenIdle();

    QTimer* Idle = nullptr;
    int Deliveries = 0;          // bytes on their way, to the drives or back
    bool LastSentRequest = false;
};
