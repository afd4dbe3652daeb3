/*
 * Opens a pseudo-terminal pair in raw mode and carries bytes between its master end and the test.
 * Incoming bytes wake a socket notifier, which needs a running event loop, and leave as a signal;
 * outgoing bytes are written at once by the caller.
 */
#include "PseudoTerminal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

TPseudoTerminal::TPseudoTerminal(QObject* parent) : QObject(parent)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return;
    const char* name = (::grantpt(master) == 0 && ::unlockpt(master) == 0) ? ::ptsname(master) : nullptr;
    const int slave = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0) {
        ::close(master);
        return;
    }
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Stored only after every check has passed, so a failed set-up leaves IsValid() false and
    // nothing to close.
    Master = master;
    SlaveHold = slave;
    Slave = QString::fromLocal8Bit(name);
    Notifier = new QSocketNotifier(Master, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &TPseudoTerminal::ReadMaster);
}

TPseudoTerminal::~TPseudoTerminal()
{
    // The notifier goes first: it must not watch a closed descriptor.
    delete Notifier;
    if (SlaveHold >= 0)
        ::close(SlaveHold);
    if (Master >= 0)
        ::close(Master);
}

void TPseudoTerminal::Write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (Master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(Master, bytes.constData() + done, size_t(bytes.size() - done));
        // A full buffer (EAGAIN) or an interrupting signal (EINTR) means another try.
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

void TPseudoTerminal::ReadMaster()
{
    QByteArray bytes;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(Master, buffer, sizeof buffer);
        // The master is non-blocking, so running out of bytes gives -1 here instead of a hang.
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    if (!bytes.isEmpty())
        Q_EMIT Received(bytes);
}
