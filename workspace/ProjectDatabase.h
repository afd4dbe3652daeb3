#pragma once
// The program's one workspace store (global ProjectDB): the open workspace and
// its drive windows, the two mode flags, the client settings, the registered
// DPF files, the cache of loaded DPF definitions, the recent workspaces and the
// parameter monitor's selection.
#include "DPFRegistryType.h"
#include "Modbus.h"
#include "MonitorEntry.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <Qt>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class IWorkspaceWindows;
class TDPFDefinition;
class TPARAMETER_DATA;
class TQuillonDeviceForm;

class TProjectDatabase {
public:
    static constexpr int MaxDevices = 32;
    static constexpr int HistorySize = 6;
    // Modbus node addresses a drive can answer to (0 is the broadcast).
    static constexpr int FirstNodeAddress = MinNodeAddress;
    static constexpr int LastNodeAddress = MaxNodeAddress;

    TProjectDatabase();
    ~TProjectDatabase();
    TProjectDatabase(const TProjectDatabase&) = delete;
    TProjectDatabase& operator=(const TProjectDatabase&) = delete;

    // The window that makes and places the drive windows (the main window);
    // none in tests of the store alone.
    IWorkspaceWindows* Windows = nullptr;
    QString WorkspaceFileName;
    Qt::CursorShape SavedCursor = Qt::ArrowCursor;
    // Compact: slots 0 .. DeviceCount-1 hold windows, the rest are null.
    // Not owned: a window removes itself when it closes.
    std::array<TQuillonDeviceForm*, MaxDevices> DeviceForms{};
    // Entries of one parameter are consecutive, register 0 first; rows run
    // 1 .. MonitorParameterCount in list order.
    std::vector<std::unique_ptr<TMonitorEntry>> MonitorEntries;
    int MonitorEntryCount = 0;
    int MonitorParameterCount = 0;
    int DeviceCount = 0;
    bool Modified = false;
    bool Connected = false;
    bool Online = false;
    std::vector<std::unique_ptr<TDPFDefinition>> DPFDefinitions;
    int DPFDefinitionCount = 0;
    int LanguageIndex = 0;
    std::array<QString, HistorySize> ProjectHistory;
    QString ServerName;
    qint16 NodeAddressLowLimit = 0;
    qint16 NodeAddressHighLimit = 0;
    bool AutoConnect = false;
    int DebugLevel = 0;
    int RegisteredDPFCount = 0;
    std::vector<std::unique_ptr<DPFRegistryType>> RegisteredDPFs;
    bool AdvancedParameterStore = false;
    bool DisableNetworkCheck = false;

    // A settings load failed: the program is ending and writes nothing back.
    bool SettingsLoadFailed = false;
    // Asks the application to end once control returns to its event loop.
    // Tests replace it.
    std::function<void()> RequestTerminate;

    const QString& GetWorkspaceFileName() const { return WorkspaceFileName; }
    void SetWorkspaceFileName(const QString& path) { WorkspaceFileName = path; }

    // --- Slots -----------------------------------------------------------
    int IndexOfDeviceForm(const TQuillonDeviceForm* form) const;
    // Removes a slot and closes the gap; a slot outside 0..DeviceCount-1 is ignored.
    void RemoveDeviceSlot(int slot);
    // Closes every drive window; the monitor selection goes with them.
    void CloseAllDeviceForms();
    void ArrangeByNodeAddress();
    void ArrangeByType();
    // The slot the window was stored in, or -1 when all slots are used.
    int AddDeviceForm(TQuillonDeviceForm* form);
    bool IsDeviceNameUnique(const QString& name, int skipSlot) const;
    bool IsNodeAddressUnique(const QString& nodeAddress, int skipSlot) const;

    // --- Node limits -----------------------------------------------------
    // Whether a node address is inside the registry limits and 1-247.
    bool IsNodeAddressAccepted(int node) const;
    // The node addresses to probe: the registry limits within 1-247. First >
    // Last (nothing to probe) when the limits leave no address.
    int FirstNodeToProbe() const;
    int LastNodeToProbe() const;

    // --- Recent workspaces ------------------------------------------------
    void AddToProjectHistory(const QString& path);

    // --- Definition cache --------------------------------------------------
    void EnsureDPFLoaded(const QString& path);
    int FindDPFDefinition(const QString& path) const;
    // A definition that raises while it loads leaves the cache again (so the
    // next use reports the file again) and the error goes on to the caller.
    void LoadDPFDefinition(const QString& path);
    // The cached definition of a path, or null.
    TDPFDefinition* DPFDefinitionOf(const QString& path) const;
    void FreeDPFDefinitions();

    // --- Monitor selection ------------------------------------------------
    // A row is the run of consecutive entries that carry its Row; a row may be
    // shorter than its parameter's RegisterCount (MonitorCellsOf).
    void FreeMonitorEntries();
    // The cells a monitor row of parameter `number` takes in a drive window:
    // the parameter's own cell, then the cells of the following numbers while
    // they exist with the same Type, at most RegisterCount. Empty when the
    // parameter has no cell.
    static std::vector<TPARAMETER_DATA*> MonitorCellsOf(const TQuillonDeviceForm* form, int number);
    // Appends a row for a parameter of a drive window; false when it has no cell.
    bool AddMonitorParameter(TQuillonDeviceForm* form, int number);
    // Index of the first entry of a row, -1 when there is none.
    int FindFirstEntryOfRow(int row) const;
    // The entries of the row that starts at entry `first`.
    int MonitorRowLength(int first) const;
    // Removes a row (1..MonitorParameterCount); the rows behind move up.
    void RemoveMonitorRow(int row);
    // Exchanges rows `row` and `row` + 1, entries and numbers.
    void SwapMonitorRows(int row);
    // A drive window closes: its entries go. Its buffer is about to be
    // replaced: its entries let go of their cells until BufferReady finds
    // their parameters again by number. Rows are numbered 1.. again.
    void RemoveMonitorEntriesOf(const TQuillonDeviceForm* form);
    void ReleaseMonitorCellsOf(const TQuillonDeviceForm* form);
    void ResolveMonitorEntriesOf(TQuillonDeviceForm* form);
    void LoadMonitorEntries(const QStringList& lines);
    static QString ParamDefKey(int number) { return QString::number(number); }

    // Told after the monitor list changed other than by the monitor's own
    // operations, while the drive window concerned (null: all) still holds its
    // node and cells: the monitor window takes its polling entries and pending
    // writes of that drive back and shows the list again.
    enum class TMonitorChange { DriveLetGo, DriveReady, ListReplaced };
    std::function<void(const TQuillonDeviceForm*, TMonitorChange)> MonitorEntriesChanged;

    // --- Workspace file ---------------------------------------------------
    // Writes the workspace; false (after its message) when it was not written.
    bool WriteWorkspaceFile(const QString& path);
    // WriteWorkspaceFile, and only when it succeeded: not modified, the file
    // name and the recent list take the path.
    bool SaveWorkspace(const QString& path);
    bool ReadWorkspaceFile(const QString& path);

    // --- Start-up and new-workspace sequence (WorkspaceSetup.cpp) ---------
    // Runs the states of TWorkspaceSetupState from StartState (0 at program
    // start, 5 for a new workspace) until the end state.
    void RunWorkspaceSetup(int StartState);
    // Replaces the workspace by the one in the file; one that cannot be read
    // leaves an empty workspace under a new name (FirstFreeWorkspaceName).
    void OpenWorkspace(const QString& Path);
    // Replaces the workspace by an empty one named FirstFreeWorkspaceName;
    // no file is made until it is saved.
    void NewWorkspace();
    // A first drive described in the drive properties dialog; true when one
    // was added.
    bool ConfigureNewDrive();
    // WorkspacePath + "Workspace" + n + ".qws" for the first n from 1 that
    // names no existing file.
    static QString FirstFreeWorkspaceName();

    // --- Registry ---------------------------------------------------------
    void LoadSettings();
    void SaveSettings();

    // --- Registered DPF files (filled by the DPF registry) ----------------
    // DPFRegistry.cpp. Reading replaces the list by the registry's DPF key; a
    // registry error shows its box and asks the program to end.
    void ReadDPFRegistry();
    void FreeDPFRegistry();
    // Index of the first registered file equal in all three codes, or -1.
    int FindRegisteredDPF(quint16 ProductIDCode, quint16 ApplIDCode, quint16 RevisionCode) const;
    // Index of the first registered file with exactly this full path, or -1.
    int FindRegisteredDPFByPath(const QString& Path) const;
    // Index of the first registered file with exactly this name without folder, or -1.
    int FindRegisteredDPFByName(const QString& Name) const;
    void AppendRegisteredDPF(const DPFRegistryType& Record);
    void RemoveRegisteredDPF(int Index);

    // Whether a text can be stored as a workspace-file field: "" when it
    // can, else why not. A name may in addition not be empty nor begin a
    // comment or monitor line.
    static QString WorkspaceFieldProblem(const QString& text, bool isName);

private:
    // The caption and menu state of the main window after the workspace changed.
    void RefreshWorkspaceWindows();
    // The new-workspace state: asks whether to auto-detect, then a new workspace.
    int CreateWorkspaceState();
    void ConnectDeviceForm(TQuillonDeviceForm* form);
    void PlaceAllSlots();
    void RenumberMonitorRows();
    void NotifyMonitor(const TQuillonDeviceForm* form, TMonitorChange change);
    template <typename Greater> void BubbleSortSlots(Greater firstIsGreater);

    // The store's connections to the drive windows' lifetime signals.
    std::vector<QMetaObject::Connection> FormConnections;
};

extern TProjectDatabase* ProjectDB;
