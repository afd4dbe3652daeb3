/*
 * Maps COM numbers to Linux device paths and tells whether a device is there and free to open.
 * FromSystem reads the registry entries and the system's port list once; the lookups work from
 * these two copies, while the file check and the trial opening look at the machine at call time.
 * Status and Listed both go through Device, so they agree on what is present.
 */
#include "ComPorts.h"

#include "Registry.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace platform {
namespace {

constexpr int MaxComNumber = 99;

// The fixed ranges: 32 numbers each.
struct TDeviceRange { int FirstCom; const char* Prefix; };
constexpr TDeviceRange Ranges[] = {{1, "/dev/ttyS"}, {33, "/dev/ttyUSB"}, {65, "/dev/ttyACM"}};

QString RangeDevice(int comNumber)
{
    // COM34 falls in the range from 33 and gives "/dev/ttyUSB1", as 34 - 33 = 1. Numbers 97 to 99
    // lie in no range: only an entry can name their device.
    for (const TDeviceRange& range : Ranges)
        if (comNumber >= range.FirstCom && comNumber < range.FirstCom + 32)
            return QString::fromLatin1(range.Prefix) + QString::number(comNumber - range.FirstCom);
    return {};
}

} // namespace

TComPortMap TComPortMap::FromSystem()
{
    QMap<int, QString> entries;
    TRegistryStore registry(TRegistryStore::DefaultPath());
    if (registry.Load() && registry.HasSection(QStringLiteral("ComPorts"))) {
        for (const QString& name : registry.ValueNames(QStringLiteral("ComPorts"))) {
            if (!name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
                continue;
            bool ok = false;
            // The rest of the name must be a whole number: "COM3x" is skipped. "COM3" and "COM03"
            // share one key, and the one read later wins.
            const int n = name.mid(3).toInt(&ok);
            const QString device = registry.ReadString(QStringLiteral("ComPorts"), name).trimmed();
            if (ok && n >= 1 && n <= MaxComNumber && !device.isEmpty())
                entries.insert(n, device);
        }
    }
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    return TComPortMap(std::move(entries), std::move(devices));
}

TComPortMap::TComPortMap(QMap<int, QString> registryEntries, QStringList systemDevices)
    : Entries(std::move(registryEntries)), SystemDevices(std::move(systemDevices))
{
}

QString TComPortMap::Device(int comNumber) const
{
    // An entry whose path does not exist gives "", with no fallback to the fixed range.
    if (const auto it = Entries.constFind(comNumber); it != Entries.constEnd())
        return QFileInfo::exists(*it) ? *it : QString();
    const QString device = RangeDevice(comNumber);
    return SystemDevices.contains(device) ? device : QString();
}

QString TComPortMap::MappedDevice(int comNumber) const
{
    return Entries.value(comNumber, RangeDevice(comNumber));
}

int TComPortMap::Status(int comNumber) const
{
    const QString device = Device(comNumber);
    if (device.isEmpty())
        return 0;
    // QSerialPort opens exclusively (lock file and TIOCEXCL) and leaves the
    // line settings as it found them when it closes.
    QSerialPort probe;
    probe.setPortName(device);
    if (!probe.open(QIODevice::ReadWrite))
        return 1;
    probe.close();
    return 2;
}

QList<int> TComPortMap::Listed() const
{
    QList<int> numbers;
    for (int n = 1; n <= MaxComNumber; ++n)
        if (!Device(n).isEmpty())
            numbers << n;
    return numbers;
}

} // namespace platform
