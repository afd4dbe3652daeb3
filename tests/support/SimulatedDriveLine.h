#pragma once
// A simulated RS-485 line of drives on a pseudo-terminal: the program's own
// serial port opens SlavePath(); the drives (TSimulatedDrives) answer what
// arrives. The adapter can echo and replies can be split into chunks or paced
// at a baud rate.
#include "PseudoTerminal.h"
#include "SimulatedDrives.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

class TSimulatedDriveLine : public TSimulatedDrives {
    Q_OBJECT
public:
    struct TReply {
        QByteArray Frame;
        qint64 AtNs;   // since the line was created, when it was written
    };

    explicit TSimulatedDriveLine(QObject* parent = nullptr);

    bool IsValid() const { return Pty.IsValid(); }
    QString SlavePath() const { return Pty.SlavePath(); }

    // The adapter echoes every byte it sends on the line.
    bool Echo = false;
    // Replies go out in pieces of these sizes (the rest in one piece), ChunkGapMs apart.
    QList<int> ChunkSizes;
    int ChunkGapMs = 3;

    // A line of this many bits per second (11 bits a byte): a reply is
    // written when its last byte would have arrived, the request's and the
    // reply's bytes after the request began. 0: replies go at once.
    int BaudRate = 0;
    // Nanoseconds the bytes take on such a line.
    qint64 WireNs(qsizetype bytes) const { return BaudRate > 0 ? bytes * 11 * 1000000000LL / BaudRate : 0; }

    // Every byte received; every reply written on a paced line.
    QList<TReply> Replies;
    QByteArray AllReceived;

Q_SIGNALS:
    // The last byte of a reply was written.
    void ReplySent(const QByteArray& reply);

private:
    void Receive(const QByteArray& bytes);
    void Send(const QByteArray& reply, int delayMs);
    void SendPaced(const QByteArray& reply, qint64 dueNs);

    TPseudoTerminal Pty;
    QByteArray Pending;
    qint64 PendingStartMs = 0;
    qint64 PendingStartNs = 0;
    qint64 LastByteMs = -1;
    QElapsedTimer Clock;
};
