#include "ProjectDatabase.h"

#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "ParameterData.h"
#include "Paths.h"
#include "QuillonDeviceForm.h"
#include "WorkspaceWindows.h"

#include <QCoreApplication>
#include <algorithm>
#include <QGuiApplication>
#include <QSet>

TProjectDatabase* ProjectDB = nullptr;

namespace {

// "Adding <file> to the Workspace" and the hourglass while a DPF file loads,
// both taken back on every way out, an exception included.
class TLoadingStatus {
public:
    TLoadingStatus(TProjectDatabase& store, const QString& path) : Windows(store.Windows)
    {
        if (Windows)
            Windows->ShowAddingDriveStatus(platform::BareFileName(path));
        const QCursor* current = QGuiApplication::overrideCursor();
        store.SavedCursor = current ? current->shape() : Qt::ArrowCursor;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TLoadingStatus()
    {
        if (Windows)
            Windows->ClearStatusMessage();
        QGuiApplication::restoreOverrideCursor();
    }
    TLoadingStatus(const TLoadingStatus&) = delete;
    TLoadingStatus& operator=(const TLoadingStatus&) = delete;

private:
    IWorkspaceWindows* Windows;
};

} // namespace

TProjectDatabase::TProjectDatabase()
{
    RequestTerminate = [] {
        if (!QCoreApplication::instance())
            return;
        // Ends the running loops now, and the next one should none run yet.
        QCoreApplication::exit(0);
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
}

TProjectDatabase::~TProjectDatabase()
{
    for (const QMetaObject::Connection& connection : FormConnections)
        QObject::disconnect(connection);
    FreeDPFRegistry();
    FreeDPFDefinitions();
    FreeMonitorEntries();
}

// --- Slots ---------------------------------------------------------------

int TProjectDatabase::IndexOfDeviceForm(const TQuillonDeviceForm* form) const
{
    for (int slot = 0; slot < DeviceCount; ++slot) {
        if (DeviceForms[size_t(slot)] == form)
            return slot;
    }
    return -1;
}

void TProjectDatabase::RemoveDeviceSlot(int slot)
{
    if (slot < 0 || slot >= DeviceCount)
        return;
    for (int i = slot; i + 1 < DeviceCount; ++i)
        DeviceForms[size_t(i)] = DeviceForms[size_t(i) + 1];
    DeviceForms[size_t(DeviceCount) - 1] = nullptr;
    --DeviceCount;
}

void TProjectDatabase::CloseAllDeviceForms()
{
    // Each window's closing takes it out of slot 0, so the next one moves up.
    const int count = DeviceCount;
    for (int i = 0; i < count && DeviceCount > 0; ++i)
        DeviceForms[0]->CloseWindow();
    FreeMonitorEntries();
}

template <typename Greater> void TProjectDatabase::BubbleSortSlots(Greater firstIsGreater)
{
    for (int pass = 0; pass + 1 < DeviceCount; ++pass) {
        for (int j = 0; j + 1 < DeviceCount; ++j) {
            const TDeviceType& a = *DeviceForms[size_t(j)]->Device;
            const TDeviceType& b = *DeviceForms[size_t(j) + 1]->Device;
            if (firstIsGreater(a, b))
                std::swap(DeviceForms[size_t(j)], DeviceForms[size_t(j) + 1]);
        }
    }
    PlaceAllSlots();
}

void TProjectDatabase::ArrangeByNodeAddress()
{
    BubbleSortSlots([](const TDeviceType& a, const TDeviceType& b) { return a.NodeAddress > b.NodeAddress; });
}

void TProjectDatabase::ArrangeByType()
{
    // Only a drive greater in all three codes moves behind the other.
    BubbleSortSlots([](const TDeviceType& a, const TDeviceType& b) {
        return qint16(a.ProductIDCode) > qint16(b.ProductIDCode) && qint16(a.ApplIDCode) > qint16(b.ApplIDCode)
            && qint16(a.RevisionCode) > qint16(b.RevisionCode);
    });
}

void TProjectDatabase::PlaceAllSlots()
{
    if (!Windows)
        return;
    for (int slot = 0; slot < DeviceCount; ++slot)
        Windows->PositionDeviceWindow(slot);
}

void TProjectDatabase::ConnectDeviceForm(TQuillonDeviceForm* form)
{
    FormConnections.push_back(QObject::connect(form, &TQuillonDeviceForm::AboutToClose, form,
                                               [this](TQuillonDeviceForm* f) { RemoveMonitorEntriesOf(f); }));
    FormConnections.push_back(QObject::connect(form, &TQuillonDeviceForm::BufferAboutToBeReplaced, form,
                                               [this](TQuillonDeviceForm* f) { RemoveMonitorEntriesOf(f); }));
}

// --- Node limits -----------------------------------------------------------

bool TProjectDatabase::IsNodeAddressAccepted(int node) const
{
    return node >= FirstNodeToProbe() && node <= LastNodeToProbe();
}

int TProjectDatabase::FirstNodeToProbe() const
{
    return std::max<int>(NodeAddressLowLimit, FirstNodeAddress);
}

int TProjectDatabase::LastNodeToProbe() const
{
    return std::min<int>(NodeAddressHighLimit, LastNodeAddress);
}

// --- Recent workspaces -------------------------------------------------------

void TProjectDatabase::AddToProjectHistory(const QString& path)
{
    int i = 0;
    while (i < HistorySize - 1 && ProjectHistory[size_t(i)] != path)
        ++i;
    for (; i > 0; --i)
        ProjectHistory[size_t(i)] = ProjectHistory[size_t(i) - 1];
    ProjectHistory[0] = path;
}

// --- Definition cache ----------------------------------------------------------

void TProjectDatabase::EnsureDPFLoaded(const QString& path)
{
    if (FindDPFDefinition(path) < 0)
        LoadDPFDefinition(path);
}

int TProjectDatabase::FindDPFDefinition(const QString& path) const
{
    for (int i = 0; i < DPFDefinitionCount; ++i) {
        if (DPFDefinitions[size_t(i)]->FileName == path)
            return i;
    }
    return -1;
}

TDPFDefinition* TProjectDatabase::DPFDefinitionOf(const QString& path) const
{
    const int index = FindDPFDefinition(path);
    return index < 0 ? nullptr : DPFDefinitions[size_t(index)].get();
}

void TProjectDatabase::LoadDPFDefinition(const QString& path)
{
    TLoadingStatus status(*this, path);
    auto definition = std::make_unique<TDPFDefinition>();
    definition->FileName = path;
    DPFDefinitions.push_back(std::move(definition));
    ++DPFDefinitionCount;
    // A file that is not read still serves its drives as an empty definition
    // (the reader reports why); one that raises half-way leaves the cache.
    try {
        DPFDefinitions.back()->Load();
    } catch (...) {
        DPFDefinitions.pop_back();
        --DPFDefinitionCount;
        throw;
    }
}

void TProjectDatabase::FreeDPFDefinitions()
{
    DPFDefinitions.clear();
    DPFDefinitionCount = 0;
}

void TProjectDatabase::FreeDPFRegistry()
{
    RegisteredDPFs.clear();
    RegisteredDPFCount = 0;
}

// --- Monitor selection ---------------------------------------------------------

void TProjectDatabase::FreeMonitorEntries()
{
    MonitorEntries.clear();
    MonitorEntryCount = 0;
    MonitorParameterCount = 0;
}

void TProjectDatabase::RemoveMonitorEntriesOf(const TQuillonDeviceForm* form)
{
    const TDeviceType* device = form->Device.get();
    if (!device)
        return;
    const auto removed = std::remove_if(MonitorEntries.begin(), MonitorEntries.end(), [device](const auto& entry) {
        if (entry->Device != device)
            return false;
        // The monitor polls one list entry per monitored register.
        if (CommunicationInterface && entry->Data && entry->Data->Parameter)
            CommunicationInterface->RemoveScanItem(device->NodeAddress, qint16(entry->Data->Parameter->ModbusAddress),
                                                   ridCustomMonitor);
        return true;
    });
    if (removed == MonitorEntries.end())
        return;
    MonitorEntries.erase(removed, MonitorEntries.end());
    // Rows stay numbered 1.. in list order without gaps.
    int row = 0;
    int previousRow = 0;
    for (auto& entry : MonitorEntries) {
        if (row == 0 || entry->Row != previousRow)
            ++row;
        previousRow = entry->Row;
        entry->Row = row;
    }
    MonitorParameterCount = row;
    MonitorEntryCount = int(MonitorEntries.size());
}
