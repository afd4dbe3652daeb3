#pragma once
// The serial component: one COM port with its settings, a data-available event
// and one timer trigger counted in ticks of 55 ms. TSerialPort is the real one
// around QSerialPort; tests put a fake or a pseudo-terminal behind the engine.
#include <QObject>
#include <stdexcept>

class QSerialPort;
class QTimer;

namespace platform {

// A port that cannot be opened or used.
class ESerialPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TSerialParity : int { spNone = 0, spOdd = 1, spEven = 2 };

// The unit of the timer triggers: the old PC clock tick.
constexpr int SerialTickMs = 55;

class TSerialLine : public QObject {
    Q_OBJECT
public:
    explicit TSerialLine(QObject* parent = nullptr) : QObject(parent) {}

    // The settings take effect at the next open and at once on an open port.
    void SetComNumber(int comNumber);
    int ComNumber() const { return Com; }
    void SetBaud(int baud);
    int Baud() const { return BaudRate; }
    void SetParity(TSerialParity parity);
    TSerialParity Parity() const { return ParityMode; }
    void SetDataBits(int dataBits);
    int DataBits() const { return Bits; }
    void SetRS485Mode(bool on);
    bool RS485Mode() const { return RS485; }

    virtual bool IsOpen() const = 0;
    // Opens the port (settings in force, one stop bit, no flow control) when it
    // is closed and returns the handle of the one timer trigger.
    virtual int AddTimerTrigger() = 0;
    // Arms (ticks of 55 ms, single shot) or stops the timer trigger.
    virtual void SetTimerTrigger(int handle, int ticks, bool activate) = 0;
    virtual void FlushInBuffer() = 0;
    virtual void FlushOutBuffer() = 0;
    // Writes the bytes and pushes them to the line at once.
    virtual void PutBlock(const quint8* data, int length) = 0;
    // Takes up to length received bytes; returns how many.
    virtual int GetBlock(quint8* buffer, int length) = 0;
    // How many received bytes GetBlock can take now, those included whose
    // data-available event has not been delivered yet.
    virtual int BytesWaiting() = 0;
    // Closes the port and stops the timer trigger.
    virtual void DonePort() = 0;

Q_SIGNALS:
    // count new bytes wait in the input buffer (delivered from the event loop).
    void TriggerAvail(int count);
    void TriggerTimer(int handle);
    // The open port failed and was closed (a device that went away).
    void Lost();

protected:
    // Called when a setting changed while the port is open.
    virtual void SettingsChanged(bool comNumberChanged) = 0;

private:
    int Com = 1;
    int BaudRate = 9600;
    TSerialParity ParityMode = spNone;
    int Bits = 8;
    bool RS485 = false;
};

class TSerialPort final : public TSerialLine {
    Q_OBJECT
public:
    explicit TSerialPort(QObject* parent = nullptr);
    ~TSerialPort() override;

    bool IsOpen() const override;
    int AddTimerTrigger() override;
    void SetTimerTrigger(int handle, int ticks, bool activate) override;
    void FlushInBuffer() override;
    void FlushOutBuffer() override;
    void PutBlock(const quint8* data, int length) override;
    int GetBlock(quint8* buffer, int length) override;
    int BytesWaiting() override;
    void DonePort() override;

protected:
    void SettingsChanged(bool comNumberChanged) override;

private:
    void Open();
    void ConfigureOpenPort();
    void PortReadyRead();

    QSerialPort* Port;
    QTimer* Timer;
};

} // namespace platform
