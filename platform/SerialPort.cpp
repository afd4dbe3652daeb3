#include "SerialPort.h"

#include "ComPorts.h"

#include <QLoggingCategory>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <iterator>

#include <linux/serial.h>
#include <sys/ioctl.h>

// The serial component logs with the line (quillon.comm), off by default.
Q_LOGGING_CATEGORY(lcSerial, "quillon.comm", QtCriticalMsg)

namespace platform {

void TSerialLine::SetComNumber(int comNumber)
{
    const bool changed = comNumber != Com;
    Com = comNumber;
    if (changed && IsOpen())
        SettingsChanged(true);
}

void TSerialLine::SetBaud(int baud)
{
    BaudRate = baud;
    if (IsOpen())
        SettingsChanged(false);
}

void TSerialLine::SetParity(TSerialParity parity)
{
    ParityMode = parity;
    if (IsOpen())
        SettingsChanged(false);
}

void TSerialLine::SetDataBits(int dataBits)
{
    Bits = dataBits;
    if (IsOpen())
        SettingsChanged(false);
}

void TSerialLine::SetRS485Mode(bool on)
{
    RS485 = on;
    if (IsOpen())
        SettingsChanged(false);
}

TSerialPort::TSerialPort(QObject* parent)
    : TSerialLine(parent), Port(new QSerialPort(this)), Timer(new QTimer(this))
{
    Timer->setSingleShot(true);
    Timer->setTimerType(Qt::PreciseTimer);
    connect(Timer, &QTimer::timeout, this, [this] { Q_EMIT TriggerTimer(1); });
    // Queued: QSerialPort does not emit readyRead again while one of its slots
    // runs, so a message box inside a reply handler would strand later bytes.
    connect(Port, &QSerialPort::readyRead, this, &TSerialPort::PortReadyRead, Qt::QueuedConnection);
    // A device that went away (an unplugged adapter, a hung-up terminal) is
    // closed: its read notifier would otherwise fire without end, and the next
    // send fails as a port failure instead of vanishing into the driver.
    connect(Port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !Port->isOpen())
            return;
        qCWarning(lcSerial) << "COM" << ComNumber() << "failed:" << Port->errorString();
        Port->close();
        Q_EMIT Lost();
    });
}

TSerialPort::~TSerialPort()
{
    DonePort();
}

bool TSerialPort::IsOpen() const
{
    return Port->isOpen();
}

void TSerialPort::Open()
{
    if (ComNumber() <= 0)
        throw ESerialPortError("No COM port selected");
    const QString device = TComPortMap::FromSystem().Device(ComNumber());
    if (device.isEmpty())
        throw ESerialPortError(QStringLiteral("COM%1 does not exist").arg(ComNumber()).toStdString());
    Port->setPortName(device);
    if (!Port->open(QIODevice::ReadWrite))
        throw ESerialPortError(
            QStringLiteral("COM%1 (%2) cannot be opened: %3").arg(ComNumber()).arg(device, Port->errorString()).toStdString());
    ConfigureOpenPort();
    qCInfo(lcSerial) << "opened" << device << Baud() << "baud";
}

void TSerialPort::ConfigureOpenPort()
{
    static constexpr QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                       QSerialPort::EvenParity};
    // A device that refuses a setting (a pseudo-terminal has no parity, some
    // adapters lack a rate) still carries bytes; a wrong line shows as
    // time-outs, so a refusal is only logged.
    const bool set[] = {Port->setBaudRate(Baud()), Port->setParity(parities[Parity()]),
                        Port->setDataBits(DataBits() == 7 ? QSerialPort::Data7 : QSerialPort::Data8),
                        Port->setStopBits(QSerialPort::OneStop), Port->setFlowControl(QSerialPort::NoFlowControl)};
    if (std::find(std::begin(set), std::end(set), false) != std::end(set))
        qCWarning(lcSerial) << "COM" << ComNumber() << "refused a line setting:" << Port->errorString();
    // RS-485 where the driver supports it; a driver without it answers the
    // ioctl with an error, and the line works as RS-232.
    if (!RS485Mode())
        return;
    serial_rs485 rs485{};
    rs485.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    if (::ioctl(int(Port->handle()), TIOCSRS485, &rs485) != 0)
        qCDebug(lcSerial) << "RS-485 mode not supported by the driver";
}

void TSerialPort::SettingsChanged(bool comNumberChanged)
{
    if (comNumberChanged) {
        // Another COM number is another device: reopen there.
        Port->close();
        Open();
        return;
    }
    ConfigureOpenPort();
}

int TSerialPort::AddTimerTrigger()
{
    if (!IsOpen())
        Open();
    return 1;
}

void TSerialPort::SetTimerTrigger(int, int ticks, bool activate)
{
    if (activate)
        Timer->start(ticks * SerialTickMs);
    else
        Timer->stop();
}

void TSerialPort::FlushInBuffer()
{
    if (IsOpen())
        Port->clear(QSerialPort::Input);
}

void TSerialPort::FlushOutBuffer()
{
    if (IsOpen())
        Port->clear(QSerialPort::Output);
}

void TSerialPort::PutBlock(const quint8* data, int length)
{
    if (!IsOpen())
        throw ESerialPortError(QStringLiteral("COM%1 is not open").arg(ComNumber()).toStdString());
    if (Port->write(reinterpret_cast<const char*>(data), length) != length)
        throw ESerialPortError(
            QStringLiteral("COM%1 write failed: %2").arg(ComNumber()).arg(Port->errorString()).toStdString());
    Port->flush();
}

int TSerialPort::GetBlock(quint8* buffer, int length)
{
    if (!IsOpen())
        return 0;
    const qint64 n = Port->read(reinterpret_cast<char*>(buffer), length);
    return n < 0 ? 0 : int(n);
}

void TSerialPort::DonePort()
{
    Timer->stop();
    if (Port->isOpen()) {
        Port->close();
        qCInfo(lcSerial) << "closed COM" << ComNumber();
    }
}

int TSerialPort::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    // Bytes the driver holds but whose read notification has not run yet are
    // read in now, without waiting.
    if (Port->bytesAvailable() == 0)
        Port->waitForReadyRead(0);
    return IsOpen() ? int(qMin<qint64>(Port->bytesAvailable(), 0x7FFFFFFF)) : 0;
}

void TSerialPort::PortReadyRead()
{
    // Counted now, not when the signal was queued: a flush in between leaves
    // nothing to report.
    if (!IsOpen())
        return;
    const qint64 count = Port->bytesAvailable();
    if (count > 0)
        Q_EMIT TriggerAvail(int(qMin<qint64>(count, 0x7FFFFFFF)));
}

} // namespace platform
