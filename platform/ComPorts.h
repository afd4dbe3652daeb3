#pragma once
// COM numbers on Linux. The registry section ComPorts may name a device per
// number ("COM3=/dev/ttyUSB0", or a pseudo-terminal); such entries win.
// Otherwise COM1-32 are /dev/ttyS0-31, COM33-64 /dev/ttyUSB0-31 and COM65-96
// /dev/ttyACM0-31, each only when the system lists that device as a serial port.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {

class TComPortMap {
public:
    // The registry file's ComPorts section and the serial ports the system lists.
    static TComPortMap FromSystem();
    TComPortMap(QMap<int, QString> registryEntries, QStringList systemDevices);

    // The device of COMn, "" when there is none.
    QString Device(int comNumber) const;
    // The device COMn stands for, whether or not it is there ("" for a
    // number outside the ranges without an entry).
    QString MappedDevice(int comNumber) const;
    // 0 absent, 1 present, 2 present and free to open (opened read-write
    // exclusively, then closed at once).
    int Status(int comNumber) const;
    // The COM numbers (1-99) that name a device, ascending.
    QList<int> Listed() const;

private:
    QMap<int, QString> Entries;
    QStringList SystemDevices;
};

} // namespace platform
