#include "SimulatedDriveLine.h"

#include <QTimer>

namespace {

// Modbus RTU frames are separated by silence; bytes after a longer gap start a
// new frame (a pty delivers at no baud rate, so a generous gap is used).
constexpr qint64 FrameGapMs = 20;

} // namespace

TSimulatedDriveLine::TSimulatedDriveLine(QObject* parent) : TSimulatedDrives(parent)
{
    Clock.start();
    connect(&Pty, &TPseudoTerminal::Received, this, &TSimulatedDriveLine::Receive);
}

void TSimulatedDriveLine::Receive(const QByteArray& bytes)
{
    const qint64 now = Clock.elapsed();
    if (Echo)
        Pty.Write(bytes);
    AllReceived += bytes;
    if (LastByteMs >= 0 && now - LastByteMs > FrameGapMs)
        Pending.clear();
    if (Pending.isEmpty()) {
        PendingStartMs = now;
        PendingStartNs = Clock.nsecsElapsed();
    }
    LastByteMs = now;
    Pending += bytes;
    for (const TExchange& exchange : TakeFrames(Pending, PendingStartMs, PendingStartNs)) {
        if (exchange.Reply.isEmpty())
            continue;
        if (BaudRate > 0)
            SendPaced(exchange.Reply, PendingStartNs + WireNs(exchange.Frame.size() + exchange.Reply.size()));
        else
            Send(exchange.Reply, Drive(quint8(exchange.Frame[0])).LateReplyMs);
    }
}

void TSimulatedDriveLine::Send(const QByteArray& reply, int delayMs)
{
    QList<QByteArray> pieces;
    qsizetype at = 0;
    for (int size : ChunkSizes) {
        if (at >= reply.size())
            break;
        pieces.append(reply.mid(at, size));
        at += pieces.last().size();
    }
    if (at < reply.size())
        pieces.append(reply.mid(at));
    int when = delayMs;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const auto write = [this, piece = pieces[i], last = i == pieces.size() - 1, reply] {
            Pty.Write(piece);
            if (last)
                Q_EMIT ReplySent(reply);
        };
        if (when == 0 && ChunkSizes.isEmpty())
            write();
        else
            QTimer::singleShot(when, this, write);
        when += ChunkGapMs;
    }
}

// A timer brings the reply near its time, the last 5 ms are waited out
// exactly: timers count whole milliseconds (and run late on a busy machine),
// a frame at 115200 baud takes 1-2.
void TSimulatedDriveLine::SendPaced(const QByteArray& reply, qint64 dueNs)
{
    const auto write = [this, reply, dueNs] {
        while (Clock.nsecsElapsed() < dueNs) {
        }
        Pty.Write(reply);
        Replies.append({reply, Clock.nsecsElapsed()});
        Q_EMIT ReplySent(reply);
    };
    const qint64 early = (dueNs - Clock.nsecsElapsed()) / 1000000 - 5;
    if (early > 0)
        QTimer::singleShot(int(early), Qt::PreciseTimer, this, write);
    else
        write();
}
