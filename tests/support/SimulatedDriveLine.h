#pragma once
// A simulated RS-485 line of drives on a pseudo-terminal: the program's own
// serial port opens SlavePath(); every node answers Modbus RTU functions 3, 6
// and 16 from its register map. Faults are set per node; the adapter can echo
// and replies can be split into chunks.
#include "PseudoTerminal.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <map>

class TSimulatedDriveLine : public QObject {
    Q_OBJECT
public:
    struct TDrive {
        std::map<int, quint16> Registers;  // 1-based register address -> value
        bool Silent = false;
        int ExceptionCode = 0;   // answer every request with this exception code
        int CorruptCrcs = 0;     // the next n replies carry a wrong CRC (-1: all)
        bool WrongEcho = false;  // write replies echo another value
        int LateReplyMs = 0;     // replies wait this long
        // A request that touches one of these registers gets its exception code.
        std::map<int, int> RegisterExceptions;
    };
    struct TRequest {
        QByteArray Frame;
        qint64 AtMs;       // since the line was created, when its first byte came
        qint64 AtNs = 0;   // the same in ns
    };
    struct TReply {
        QByteArray Frame;
        qint64 AtNs;   // since the line was created, when it was written
    };

    explicit TSimulatedDriveLine(QObject* parent = nullptr);

    bool IsValid() const { return Pty.IsValid(); }
    QString SlavePath() const { return Pty.SlavePath(); }

    TDrive& Drive(int node) { return Drives[node]; }
    void SetRegisters(int node, int firstAddress, const QList<quint16>& values);
    quint16 Register(int node, int address) { return Drives[node].Registers[address]; }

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

    // Every complete request frame (valid CRC) in order; every byte received;
    // every reply written on a paced line.
    QList<TRequest> Requests;
    QList<TReply> Replies;
    QByteArray AllReceived;

    // CRC-16/MODBUS computed bit by bit, appended low byte first.
    static QByteArray WithCrc(QByteArray frame);

Q_SIGNALS:
    void RequestReceived(const QByteArray& frame);

private:
    void Receive(const QByteArray& bytes);
    void TakeFrames();
    QByteArray Answer(const QByteArray& request);
    void Send(const QByteArray& reply, int delayMs);
    void SendPaced(const QByteArray& reply, qint64 dueNs);

    TPseudoTerminal Pty;
    std::map<int, TDrive> Drives;
    QByteArray Pending;
    qint64 PendingStartMs = 0;
    qint64 PendingStartNs = 0;
    qint64 LastByteMs = -1;
    QElapsedTimer Clock;
};
