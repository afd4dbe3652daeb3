/*
 * Resets or fills a drive's identity; a reused object keeps its former codes after Set unless
 * Clear ran first.
 */
#include "DeviceType.h"

void TDeviceType::Clear()
{
    Name.clear();
    DPFFileName.clear();
    NodeAddress = 0;
    ProductIDCode = 0;
    ApplIDCode = 0;
    RevisionCode = 0;
    Description.clear();
}

void TDeviceType::Set(const QString& name, qint16 nodeAddress, const QString& dpfFileName, const QStringList& description)
{
    Name = name;
    NodeAddress = nodeAddress;
    DPFFileName = dpfFileName;
    Description = description;
}
