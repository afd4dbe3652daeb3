#pragma once
// A pseudo-terminal whose master end the test owns: the program's serial port
// opens SlavePath() like any tty, and the test reads and writes the other end.
#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

class TPseudoTerminal : public QObject {
    Q_OBJECT
public:
    explicit TPseudoTerminal(QObject* parent = nullptr);
    ~TPseudoTerminal() override;

    bool IsValid() const { return Master >= 0; }
    QString SlavePath() const { return Slave; }
    // Writes to the master end: the bytes arrive at the slave's reader.
    void Write(const QByteArray& bytes);

Q_SIGNALS:
    // Bytes the slave's writer sent.
    void Received(const QByteArray& bytes);

private:
    void ReadMaster();

    int Master = -1;
    // Held open (raw mode) so the master never sees a hang-up between the
    // opens of the program's port.
    int SlaveHold = -1;
    QString Slave;
    QSocketNotifier* Notifier = nullptr;
};
