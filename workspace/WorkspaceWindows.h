#pragma once
// What the workspace store needs of the window that hosts its drive windows
// (the main window, which sets TProjectDatabase::Windows when it creates the
// store): making and placing drive windows, its status and caption, and the
// windows of the start-up sequence.
#include <QString>

class TDeviceType;
class TQuillonDeviceForm;

class IWorkspaceWindows {
public:
    virtual ~IWorkspaceWindows() = default;

    // A drive window for a copy of the drive description; the caller stores
    // it with TProjectDatabase::AddDeviceForm and places it. A DPF file that
    // cannot be read raises, and no window is made.
    virtual TQuillonDeviceForm* CreateDeviceWindow(const TDeviceType& Drive) = 0;
    // Places the window of a workspace slot at its grid cell.
    virtual void PositionDeviceWindow(int Slot) = 0;
    virtual void ShowAddingDriveStatus(const QString& FileName) = 0;
    virtual void ClearStatusMessage() = 0;
    // The workspace's name or modified flag changed.
    virtual void UpdateCaption() = 0;
    // The drive count, Online or Connected changed.
    virtual void UpdateMenuState() = 0;

    // --- The windows of the start-up sequence -----------------------------
    // The splash window, then the port configured, opened and shown.
    virtual void ShowSplashAndOpenPort() = 0;
    // The workspace chooser: the next state of the sequence
    // (TWorkspaceSetupState) and, for wssOpenWorkspace, the chosen file.
    virtual int ChooseWorkspace(QString& Path) = 0;
    // Network auto-detection into the (new, empty) workspace.
    virtual void AutoDetectNetwork() = 0;
    // The drive properties dialog for a first drive; true when one was added.
    virtual bool AddFirstDrive() = 0;
};
