#pragma once
// Drives on one RS-485 line as the tests simulate them: every node answers
// Modbus RTU functions 3, 6 and 16 from its register map, with faults set per
// node. The lines that carry them (a pseudo-terminal, a line in memory) only
// move the bytes.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <map>

class TSimulatedDrives : public QObject {
    Q_OBJECT
public:
    struct TDrive {
        std::map<int, quint16> Registers;  // 1-based register address -> value
        bool Silent = false;
        int ExceptionCode = 0;   // answer every request with this exception code
        int CorruptCrcs = 0;     // the next n replies carry a wrong CRC (-1: all)
        bool WrongEcho = false;  // write replies echo another value
        int LateReplyMs = 0;     // replies wait this long (on the pseudo-terminal)
        // A request that touches one of these registers gets its exception code.
        std::map<int, int> RegisterExceptions;
    };
    struct TRequest {
        QByteArray Frame;
        qint64 AtMs = 0;   // since the line was created, when its first byte came
        qint64 AtNs = 0;   // the same in ns
    };
    // A request frame taken and the drive's reply (empty: none).
    struct TExchange {
        QByteArray Frame;
        QByteArray Reply;
    };

    using QObject::QObject;

    TDrive& Drive(int node) { return Drives[node]; }
    void SetRegisters(int node, int firstAddress, const QList<quint16>& values);
    quint16 Register(int node, int address) { return Drives[node].Registers[address]; }

    // Every complete request frame (valid CRC) in order.
    QList<TRequest> Requests;

    // CRC-16/MODBUS computed bit by bit, appended low byte first.
    static QByteArray WithCrc(QByteArray frame);

    // Takes the complete request frames at the start of pending (bytes that
    // cannot begin one are skipped); each is logged, announced and answered.
    // What may still become a frame stays in pending.
    QList<TExchange> TakeFrames(QByteArray& pending, qint64 atMs = 0, qint64 atNs = 0);

Q_SIGNALS:
    void RequestReceived(const QByteArray& frame);

private:
    QByteArray Answer(const QByteArray& request);

    std::map<int, TDrive> Drives;
};
