// The client options and port settings in the registry's Client and Server keys.
#include "ProjectDatabase.h"

#include "CommunicationInterface.h"
#include "CommunicationProperties.h"
#include "ErrorBoxes.h"
#include "RegistryErrorBoxes.h"
#include "Registry.h"
#include "TextConstants.h"

namespace {

const QString ClientKey = QStringLiteral("Client");
const QString ServerKey = QStringLiteral("Server");

QString HistoryValue(int i)
{
    return QStringLiteral("ProjectHistory") + QString::number(i);
}

} // namespace

void TProjectDatabase::LoadSettings()
{
    // A file that cannot be read is a registry without keys: every block fails.
    platform::TRegistryStore registry(platform::TRegistryStore::DefaultPath());
    registry.Load();

    // Each value goes to its field as it is read; a failure leaves the rest of
    // its block as it was.
    try {
        ServerName = registry.ReadString(ClientKey, QStringLiteral("Server"));
        AutoConnect = registry.ReadBool(ClientKey, QStringLiteral("AutoConnect"));
        DebugLevel = registry.ReadInteger(ClientKey, QStringLiteral("Debug"));
        for (int i = 0; i < HistorySize; ++i)
            ProjectHistory[size_t(i)] = registry.ReadString(ClientKey, HistoryValue(i));
        // Kept as 16-bit numbers, as stored settings hold them (40000 reads as -25536);
        // every use keeps to the node addresses 1-247 on top.
        NodeAddressLowLimit = qint16(registry.ReadInteger(ClientKey, QStringLiteral("NodeAddressLowLimit")));
        NodeAddressHighLimit = qint16(registry.ReadInteger(ClientKey, QStringLiteral("NodeAddressHighLimit")));
        AdvancedParameterStore = registry.ReadBool(ClientKey, QStringLiteral("AdvancedParameterStore"));
        DisableNetworkCheck = registry.ReadBool(ClientKey, QStringLiteral("DisableNetworkCheck"));
        const int timeout = registry.ReadInteger(ClientKey, QStringLiteral("Timeout"));
        if (CommunicationProperties)
            CommunicationProperties->TimeoutMs = timeout;
    } catch (const platform::ERegistryError&) {
        ShowErrorBox(txt::RegistryError);
        SettingsLoadFailed = true;
        RequestTerminate();
    }

    try {
        const int speed = registry.ReadInteger(ServerKey, QStringLiteral("Speed"));
        if (CommunicationProperties)
            CommunicationProperties->BaudRate = speed;
        const int dataBits = registry.ReadInteger(ServerKey, QStringLiteral("DataBits"));
        if (CommunicationProperties)
            CommunicationProperties->DataBits = dataBits;
        const QString parity = registry.ReadString(ServerKey, QStringLiteral("Parity"));
        if (CommunicationProperties)
            CommunicationProperties->Parity = parity;
        const QString port = registry.ReadString(ServerKey, QStringLiteral("Port"));
        if (CommunicationProperties)
            CommunicationProperties->ComPort = ComNumberFromText(port);
    } catch (const platform::ERegistryError&) {
        ShowRegistryErrorBoxes();
        SettingsLoadFailed = true;
        RequestTerminate();
    }
}

void TProjectDatabase::SaveSettings()
{
    // After a failed load the program ends without touching the registry.
    if (SettingsLoadFailed)
        return;
    platform::TRegistryStore registry(platform::TRegistryStore::DefaultPath());
    // Only what is read whole can be written back whole.
    if (!registry.Load()) {
        ShowRegistryErrorBoxes();
        RequestTerminate();
        return;
    }

    bool changed = false;
    try {
        registry.WriteBool(ClientKey, QStringLiteral("AutoConnect"), AutoConnect);
        for (int i = 0; i < HistorySize; ++i)
            registry.WriteString(ClientKey, HistoryValue(i), ProjectHistory[size_t(i)]);
        registry.WriteInteger(ClientKey, QStringLiteral("NodeAddressLowLimit"), NodeAddressLowLimit);
        registry.WriteInteger(ClientKey, QStringLiteral("NodeAddressHighLimit"), NodeAddressHighLimit);
        registry.WriteBool(ClientKey, QStringLiteral("AdvancedParameterStore"), AdvancedParameterStore);
        registry.WriteBool(ClientKey, QStringLiteral("DisableNetworkCheck"), DisableNetworkCheck);
        if (CommunicationProperties)
            registry.WriteInteger(ClientKey, QStringLiteral("Timeout"), CommunicationProperties->TimeoutMs);
        changed = true;
    } catch (const platform::ERegistryError&) {
        ShowRegistryErrorBoxes();
        RequestTerminate();
    }

    // What the port runs with now; the port number and the time-out are the
    // settings dialog's.
    try {
        if (CommunicationInterface && CommunicationProperties) {
            registry.WriteInteger(ServerKey, QStringLiteral("Speed"), CommunicationInterface->GetBaudRate());
            registry.WriteInteger(ServerKey, QStringLiteral("DataBits"), CommunicationInterface->GetDataBits());
            const int parity = CommunicationInterface->GetParity();
            if (parity >= 0 && parity < 3)
                registry.WriteString(ServerKey, QStringLiteral("Parity"), txt::ParityNames[parity]);
            registry.WriteString(ServerKey, QStringLiteral("Port"),
                                 QStringLiteral("COM") + QString::number(CommunicationProperties->ComPort));
            changed = true;
        }
    } catch (const platform::ERegistryError&) {
        ShowRegistryErrorBoxes();
        RequestTerminate();
    }

    if (changed && !registry.Save()) {
        ShowRegistryErrorBoxes();
        RequestTerminate();
    }
}
