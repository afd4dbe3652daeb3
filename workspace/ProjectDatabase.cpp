/*
 * Keeps the workspace's shared state: the drive windows in their slots, the loaded DPF
 * definitions, the recent workspaces and the monitor's selected registers. ConnectDeviceForm ties
 * the selection to a drive window's life: closing removes its entries, a buffer about to be
 * replaced clears their cell pointers, and a new buffer has them looked up again by parameter
 * number. Separate counters stand beside the slots and lists and bound many of the loops, so a
 * change to one must update the other. The monitor hears of changes through a hook, which adding,
 * removing or swapping a row does not call.
 */
#include "ProjectDatabase.h"

#include "DPFDefinition.h"
#include "ParameterData.h"
#include "ParameterRegisters.h"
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
    // Keeps its own copy of the Windows pointer, so the destructor clears the message on the same
    // object that showed it.
    TLoadingStatus(TProjectDatabase& store, const QString& path) : Windows(store.Windows)
    {
        if (Windows)
            Windows->ShowAddingDriveStatus(platform::BareFileName(path));
        const QCursor* current = QGuiApplication::overrideCursor();
        // Without an override cursor there is no shape to save, and the arrow stands in.
        store.SavedCursor = current ? current->shape() : Qt::ArrowCursor;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TLoadingStatus()
    {
        if (Windows)
            Windows->ClearStatusMessage();
        // Override cursors form a stack in Qt, so this takes back only the hourglass pushed above
        // and an outer override shows again.
        QGuiApplication::restoreOverrideCursor();
    }
    // A copy would pop the cursor stack a second time.
    TLoadingStatus(const TLoadingStatus&) = delete;
    TLoadingStatus& operator=(const TLoadingStatus&) = delete;

private:
    IWorkspaceWindows* Windows;
};

} // namespace

TProjectDatabase::TProjectDatabase()
{
    RequestTerminate = [] {
        // Without an application object there is no event loop to end.
        if (!QCoreApplication::instance())
            return;
        // Ends the running loops now, and the next one should none run yet.
        QCoreApplication::exit(0);
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
}

TProjectDatabase::~TProjectDatabase()
{
    // The connected lambdas hold this store, but their context object is the form, so Qt would not
    // cut them when the store goes. A window closing later would then call into a destroyed store.
    for (const QMetaObject::Connection& connection : FormConnections)
        QObject::disconnect(connection);
    FreeDPFRegistry();
    FreeDPFDefinitions();
    // May still call the monitor hook, so whatever the hook refers to must outlive this
    // destructor.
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
    // Closes the gap so that the used slots stay at the front: with four drives, removing slot 1
    // moves 2 and 3 down and empties slot 3.
    for (int i = slot; i + 1 < DeviceCount; ++i)
        DeviceForms[size_t(i)] = DeviceForms[size_t(i) + 1];
    DeviceForms[size_t(DeviceCount) - 1] = nullptr;
    --DeviceCount;
}

void TProjectDatabase::CloseAllDeviceForms()
{
    // Each window's closing takes it out of slot 0, so the next one moves up.
    const int count = DeviceCount;
    // The count taken beforehand limits the attempts, so a window that stays in slot 0 cannot keep
    // the loop running. The second test guards slot 0 should one closing empty more than one slot.
    for (int i = 0; i < count && DeviceCount > 0; ++i)
        DeviceForms[0]->CloseWindow();
    FreeMonitorEntries();
}

// Swaps neighbours only where the first is strictly greater, so equal drives keep their order. The
// number of passes is fixed, which matters for ArrangeByType: its comparison is no consistent
// ordering, as std::sort would require. Each used slot must hold a form with a Device.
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
        // The codes compare as signed numbers, so 40000 counts as -25536 and is less than 1. Codes
        // 5, 2, 1 do not move behind 3, 1, 1, because the last code is equal.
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
    // The form as context ends the connection when the form is destroyed; the handle is kept for
    // the store's destructor. A second call for the same form would run each handler twice.
    FormConnections.push_back(QObject::connect(form, &TQuillonDeviceForm::AboutToClose, form,
                                               [this](TQuillonDeviceForm* f) { RemoveMonitorEntriesOf(f); }));
    FormConnections.push_back(QObject::connect(form, &TQuillonDeviceForm::BufferAboutToBeReplaced, form,
                                               [this](TQuillonDeviceForm* f) { ReleaseMonitorCellsOf(f); }));
    FormConnections.push_back(QObject::connect(form, &TQuillonDeviceForm::BufferReady, form,
                                               [this](TQuillonDeviceForm* f) { ResolveMonitorEntriesOf(f); }));
}

// --- Node limits -----------------------------------------------------------

bool TProjectDatabase::IsNodeAddressAccepted(int node) const
{
    return node >= FirstNodeToProbe() && node <= LastNodeToProbe();
}

int TProjectDatabase::FirstNodeToProbe() const
{
    // The stricter of the configured limit and the fixed bound wins, here and for the last node.
    // If the first node ends up above the last, no address is accepted.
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
    // Stops at the last place even without a match, so a new path pushes the oldest out. With four
    // places A B C D, adding C gives C A B D, while adding E gives E A B C.
    while (i < HistorySize - 1 && ProjectHistory[size_t(i)] != path)
        ++i;
    for (; i > 0; --i)
        ProjectHistory[size_t(i)] = ProjectHistory[size_t(i) - 1];
    ProjectHistory[0] = path;
}

// --- Definition cache ----------------------------------------------------------

void TProjectDatabase::EnsureDPFLoaded(const QString& path)
{
    // Paths are compared exactly as written. A file that could not be read counts as loaded
    // through its empty definition, so it is not tried again.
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
    // The cache keeps ownership. The address stays valid while further definitions are added,
    // since only the owning pointers move, but not beyond FreeDPFDefinitions.
    return index < 0 ? nullptr : DPFDefinitions[size_t(index)].get();
}

void TProjectDatabase::LoadDPFDefinition(const QString& path)
{
    TLoadingStatus status(*this, path);
    auto definition = std::make_unique<TDPFDefinition>();
    definition->FileName = path;
    // The entry is in the list while it loads, so a lookup by path already finds it.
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
    // Remembered before clearing, so that an empty list raises no notice; the hook runs last and
    // sees the emptied list.
    const bool hadEntries = !MonitorEntries.empty();
    MonitorEntries.clear();
    MonitorEntryCount = 0;
    MonitorParameterCount = 0;
    if (hadEntries)
        NotifyMonitor(nullptr, TMonitorChange::ListReplaced);
}

void TProjectDatabase::NotifyMonitor(const TQuillonDeviceForm* form, TMonitorChange change)
{
    if (MonitorEntriesChanged) {
        // The call goes through a copy, so a hook that replaces or clears MonitorEntriesChanged
        // does not destroy itself while running.
        const auto hook = MonitorEntriesChanged;
        hook(form, change);
    }
}

std::vector<TPARAMETER_DATA*> TProjectDatabase::MonitorCellsOf(const TQuillonDeviceForm* form, int number)
{
    if (!form)
        return {};
    // A register of another Type belongs to another parameter: the row stops short.
    const TParameterRegisters registers = FindParameterRegisters(
        form->Cell(form->FindParameterByNumber(number)), [form](int n) { return form->Cell(form->FindParameterByNumber(n)); });
    // Only the leading registers that were found are returned, so the cells match consecutive
    // parameter numbers from the first one on.
    return {registers.Cells.begin(), registers.Cells.begin() + registers.Found};
}

bool TProjectDatabase::AddMonitorParameter(TQuillonDeviceForm* form, int number)
{
    const std::vector<TPARAMETER_DATA*> cells = MonitorCellsOf(form, number);
    // A null form gives no cells, so the test for cells must come before form->Device is read.
    if (cells.empty() || !form->Device)
        return false;
    // The registers of one parameter share a row: with three rows present, a two-register
    // parameter 100 adds entries 100 and 101, both in row 4. Adding the same number again makes
    // another row.
    const int row = MonitorParameterCount + 1;
    for (size_t k = 0; k < cells.size(); ++k) {
        auto entry = std::make_unique<TMonitorEntry>();
        entry->Device = form->Device.get();
        entry->ParameterNumber = number + int(k);
        entry->Data = cells[k];
        entry->Row = row;
        MonitorEntries.push_back(std::move(entry));
    }
    MonitorParameterCount = row;
    MonitorEntryCount = int(MonitorEntries.size());
    return true;
}

int TProjectDatabase::FindFirstEntryOfRow(int row) const
{
    for (size_t i = 0; i < MonitorEntries.size(); ++i) {
        if (MonitorEntries[i]->Row == row)
            return int(i);
    }
    return -1;
}

// Takes an index into the entries, not a row number, and relies on the entries of a row standing
// side by side.
int TProjectDatabase::MonitorRowLength(int first) const
{
    if (first < 0 || size_t(first) >= MonitorEntries.size())
        return 0;
    const int row = MonitorEntries[size_t(first)]->Row;
    size_t end = size_t(first);
    while (end < MonitorEntries.size() && MonitorEntries[end]->Row == row)
        ++end;
    return int(end) - first;
}

void TProjectDatabase::RemoveMonitorRow(int row)
{
    const int first = FindFirstEntryOfRow(row);
    if (row < 1 || row > MonitorParameterCount || first < 0)
        return;
    // The length is worked out before erase runs, while the row is still complete.
    MonitorEntries.erase(MonitorEntries.begin() + first, MonitorEntries.begin() + first + MonitorRowLength(first));
    RenumberMonitorRows();
}

void TProjectDatabase::SwapMonitorRows(int row)
{
    const int upper = FindFirstEntryOfRow(row);
    const int lower = FindFirstEntryOfRow(row + 1);
    if (row < 1 || row + 1 > MonitorParameterCount || upper < 0 || lower < 0)
        return;
    // The lower row's entries go in front of the upper row's.
    const auto begin = MonitorEntries.begin();
    // With A1 A2 in row 1 and B1 in row 2, upper is 0 and lower is 2, and the rotation gives B1 A1
    // A2. Their old numbers 2 1 1 then become 1 2 2. The two rows must be neighbours in the list.
    std::rotate(begin + upper, begin + lower, begin + lower + MonitorRowLength(lower));
    RenumberMonitorRows();
}

void TProjectDatabase::RenumberMonitorRows()
{
    // Rows stay numbered 1.. in list order without gaps.
    int row = 0;
    int previousRow = 0;
    for (auto& entry : MonitorEntries) {
        // A new row starts where the old number changes, so 1 1 3 4 4 becomes 1 1 2 3 3. The test
        // for 0 starts row 1 at the first entry whatever its old number is.
        if (row == 0 || entry->Row != previousRow)
            ++row;
        // The old number must be saved before it is overwritten, or the next entry would be
        // compared with the new one.
        previousRow = entry->Row;
        entry->Row = row;
    }
    MonitorParameterCount = row;
    MonitorEntryCount = int(MonitorEntries.size());
}

void TProjectDatabase::RemoveMonitorEntriesOf(const TQuillonDeviceForm* form)
{
    const TDeviceType* device = form->Device.get();
    if (!device)
        return;
    // remove_if keeps the remaining entries in order, which the renumbering depends on.
    const auto removed = std::remove_if(MonitorEntries.begin(), MonitorEntries.end(),
                                        [device](const auto& entry) { return entry->Device == device; });
    if (removed == MonitorEntries.end())
        return;
    MonitorEntries.erase(removed, MonitorEntries.end());
    RenumberMonitorRows();
    // Comes after the entries are gone, so the hook finds none that point into the closing window.
    NotifyMonitor(form, TMonitorChange::DriveLetGo);
}

void TProjectDatabase::ReleaseMonitorCellsOf(const TQuillonDeviceForm* form)
{
    const TDeviceType* device = form->Device.get();
    bool released = false;
    for (auto& entry : MonitorEntries) {
        if (device && entry->Device == device) {
            // The entry keeps its place, device and parameter number, from which
            // ResolveMonitorEntriesOf can find the cell in the next buffer.
            entry->Data = nullptr;
            released = true;
        }
    }
    if (released)
        NotifyMonitor(form, TMonitorChange::DriveLetGo);
}

void TProjectDatabase::ResolveMonitorEntriesOf(TQuillonDeviceForm* form)
{
    TDeviceType* device = form->Device.get();
    if (!device)
        return;
    // Each row of the drive is taken again from its first parameter number, by
    // the rule of an added row; a number the buffer does not know drops the row.
    bool changed = false;
    std::vector<std::unique_ptr<TMonitorEntry>> entries;
    for (size_t i = 0; i < MonitorEntries.size();) {
        const size_t length = size_t(MonitorRowLength(int(i)));
        TMonitorEntry& first = *MonitorEntries[i];
        if (first.Device != device || first.Data) {
            for (size_t k = 0; k < length; ++k)
                entries.push_back(std::move(MonitorEntries[i + k]));
            i += length;
            continue;
        }
        changed = true;
        // The new buffer decides the length of the row, which may differ from before; without
        // cells nothing is added and the row disappears.
        const std::vector<TPARAMETER_DATA*> cells = MonitorCellsOf(form, first.ParameterNumber);
        for (size_t k = 0; k < cells.size(); ++k) {
            auto entry = std::make_unique<TMonitorEntry>();
            entry->Device = device;
            entry->ParameterNumber = first.ParameterNumber + int(k);
            entry->Data = cells[k];
            // The old row number holds the new entries together until RenumberMonitorRows closes
            // the gaps left by dropped rows.
            entry->Row = first.Row;
            entries.push_back(std::move(entry));
        }
        i += length;
    }
    if (!changed)
        return;
    MonitorEntries = std::move(entries);
    RenumberMonitorRows();
    NotifyMonitor(form, TMonitorChange::DriveReady);
}
