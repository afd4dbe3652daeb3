#pragma once
// A serial line in memory: records every block sent, holds the bytes a test
// "receives", and fires its timer trigger only when the test says so.
#include "SerialPort.h"

#include <QByteArray>
#include <QList>

class TFakeSerialLine : public platform::TSerialLine {
    Q_OBJECT
public:
    using TSerialLine::TSerialLine;

    bool IsOpen() const override { return Open; }
    int AddTimerTrigger() override;
    void SetTimerTrigger(int handle, int ticks, bool activate) override;
    void FlushInBuffer() override { Input.clear(); }
    void FlushOutBuffer() override {}
    void PutBlock(const quint8* data, int length) override;
    int GetBlock(quint8* buffer, int length) override;
    int BytesWaiting() override { return Open ? int(Input.size()) : 0; }
    void DonePort() override;

    // The test side.
    // Bytes arrive: the data-available event reports everything waiting.
    void Receive(const QByteArray& bytes);
    // Bytes arrive whose data-available event has not run yet (a program
    // kept busy while they came).
    void ReceiveUnreported(const QByteArray& bytes) { Input += bytes; }
    // The armed timer trigger fires; false when none is armed.
    bool FireTimer();
    // The device goes away under the open port.
    void Unplug();

    bool Open = false;
    int OpenFailures = 0;     // the next opens that fail
    bool FailWrites = false;  // every PutBlock fails
    QList<QByteArray> Sent;
    QByteArray Input;
    bool TimerArmed = false;
    int TimerTicks = 0;
    int Opens = 0;
    int Closes = 0;

protected:
    void SettingsChanged(bool) override {}
};

// "05 03 03 E3" -> bytes.
inline QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}
