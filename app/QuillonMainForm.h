#pragma once
// The MDI main window: the frame of the workspace, its drive windows, tool bar
// and status bar.
#include "WorkspaceWindows.h"

#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <optional>
#include <vector>

struct TRequestIdentity;

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class TDeviceType;
class TDPFDefinition;
class TMainWindowToolHost;
class TQuillonDeviceForm;

class TQuillonMainForm : public QMainWindow, public IWorkspaceWindows {
    Q_OBJECT
public:
    // screenSize: the screen the window is laid out for (tests inject one);
    // the primary screen when none is given.
    explicit TQuillonMainForm(QWidget* parent = nullptr, std::optional<QSize> screenSize = std::nullopt);
    ~TQuillonMainForm() override;

    bool FirstActivationDone = false;
    int DeviceWindowHeight = 0;   // one cell of the drive-window grid
    int DeviceWindowWidth = 0;
    int OfflineImageIndex = -1;   // -1: no picture loaded
    int OnlineImageIndex = -1;

    // Steps of the first activation that other parts of the program supply:
    // reading the registered DPF files, and the start-up sequence (splash,
    // port, workspace chooser). An empty step is skipped.
    std::function<void()> ReadDPFRegistryStep;
    std::function<void()> StartupSequenceStep;

    void FormCreate(std::optional<QSize> screenSize);
    void FormActivate();
    void FormDestroy();
    void InitLayout(const QSize& screenSize);
    void LoadToolbarBitmaps();

    // A drive window for a copy of the drive description; the caller stores
    // it with TProjectDatabase::AddDeviceForm and places it. A DPF file that
    // cannot be read raises, and no window is made.
    TQuillonDeviceForm* CreateDeviceWindow(const TDeviceType& Drive) override;
    // Places the window of a workspace slot at its grid cell; a slot outside
    // the used slots is ignored.
    void PositionDeviceWindow(int Slot) override;

    void UpdateCaption() override;
    // Enables, shows and ticks the menu items and tool-bar buttons for the
    // drive count, Online, Connected and Debug; status panel 1.
    void UpdateMenuState() override;
    void ShowAddingDriveStatus(const QString& fileName) override;
    void ClearStatusMessage() override;

    // The windows of the start-up sequence (WorkspaceSetup.cpp).
    void ShowSplashAndOpenPort() override;
    int ChooseWorkspace(QString& Path) override;
    void AutoDetectNetwork() override;
    bool AddFirstDrive() override;
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    void HelpAboutExecute();
    // May the window close: asks to save a modified workspace, then writes
    // the settings back.
    bool FormCloseQuery();

    // The image-list index a tool button shows (-1 none).
    static int ImageIndex(const QToolButton* button);

    // --- Menus, tool-bar commands, caption and status bar -----------------
    // (QuillonMainFormMenus.cpp)

    // Builds MainMenu1 and connects its items and the tool-bar buttons; runs
    // before the window is laid out, which counts the menu bar's height.
    void CreateMenus();
    // Status panel 2: "COM1:9600:Even:250" from the port's current settings.
    void UpdateCommStatus();
    // The port panel tells that the open port was lost, until it opens again.
    void ShowCommPortLost(bool Lost);
    bool CommPortLost = false;

    void NewProjectEvent();
    void OpenProjectEvent();
    // Sender: FileSaveItem, SaveProjToolButton or FileSaveAsItem. True when
    // the workspace was written.
    bool SaveProjectEvent(QObject* Sender);
    void FileExitExecute();
    void EditDPFRegistryItemClick();

    // The work of the commands that other parts of the program supply: the
    // start-up sequence's new-workspace state and opening a workspace, and
    // the drive, settings, online, tool, Debug and arrangement commands. Each
    // command is called with the item or button that was chosen; an empty
    // one does nothing.
    struct TCommandHooks {
        using THandler = std::function<void(QObject* Sender)>;
        std::function<void(int StartState)> RunWorkspaceSetup;
        std::function<void(const QString& Path)> OpenWorkspace;
        THandler Online_OfflineEventClick;
        THandler CommunicationServerPropertiesItemClick;
        THandler AddDeviceEvent;
        THandler RemoveDeviceEvent;
        THandler DevicePropertiesEvent;
        THandler EditAdvancedOptionsClick;
        THandler ParameterSetItemClick;
        THandler ToolsParameterViewEditItemClick;
        THandler ToolsParameterMonitorItemClick;
        THandler ToolsReportsParameterSetItemClick;
        THandler ToolsCompareParameterSetFiletoDriveItemClick;
        THandler ToolsCompareSavedFiletoPCBufferItemClick;
        THandler ToolsCompareParametertoFactoryDefaultClick;
        THandler ToolsDriveFaultLogItemClick;
        THandler ToolsOpenReportItemClick;
        THandler ToolsControlPanelItemClick;
        THandler ToolsFactoryResetItemClick;
        THandler ToolsFaultLogItemClick;
        THandler ChangeLanguage;
        THandler CommunicationConnectItemClick;
        THandler CommunicationDisconnectItemClick;
        THandler DebugCommunicationMenuOptionClick;
        THandler WindowArrangeByNodeItemClick;
        THandler WindowArrangeByTypeItemClick;
    };
    TCommandHooks Commands;

    // The help context of a menu item (0 none).
    static int HelpContext(const QAction* item);

    QMenuBar* MainMenu1 = nullptr;
    QMenu* FileMenuItem = nullptr;
    QAction* FileNewItem = nullptr;
    QAction* FileOpenItem = nullptr;
    QAction* FileSaveItem = nullptr;
    QAction* FileSaveAsItem = nullptr;
    QAction* FileExitItem = nullptr;
    QMenu* ProjectMenuItem = nullptr;
    QAction* CommunicationOnlineItem = nullptr;
    QAction* CommunicationOfflineItem = nullptr;
    QAction* CommunicationServerPropertiesItem = nullptr;
    QAction* EditAddDeviceItem = nullptr;
    QAction* EditRemoveDeviceItem = nullptr;
    QAction* EditDevicePropItem = nullptr;
    QAction* EditDPFRegistryItem = nullptr;
    QAction* EditAdvancedOptions = nullptr;
    QMenu* ToolsMenuItem = nullptr;
    QAction* SaveParameterSetItem = nullptr;
    QAction* RestoreParameterSetItem = nullptr;
    QAction* ToolsParameterViewEditItem = nullptr;
    QAction* ToolsParameterMonitorItem = nullptr;
    QMenu* ToolsReportsItem = nullptr;
    QAction* ToolsReportsParameterSetItem = nullptr;
    QAction* ToolsCompareParameterSetFiletoDriveItem = nullptr;
    QAction* ToolsCompareSavedFiletoPCBufferItem = nullptr;
    QAction* ToolsCompareSavedParameterSettoFactoryDefaultsItem = nullptr;
    QAction* ToolsDriveFaultLogItem = nullptr;
    QAction* ToolsOpenReportItem = nullptr;
    QAction* ToolsControlPanelItem = nullptr;
    QAction* ToolsFactoryResetItem = nullptr;
    QAction* ToolsFaultLogItem = nullptr;
    QMenu* LanguageMenuItem = nullptr;
    QAction* LanguageItems[5] = {};
    QMenu* DebugMenuItem = nullptr;
    QAction* CommunicationConnectItem = nullptr;
    QAction* CommunicationDisconnectItem = nullptr;
    QAction* DebugCommunicationMenuOption = nullptr;
    QMenu* WindowMenuItem = nullptr;
    QAction* WindowCascadeItem = nullptr;
    QAction* WindowArrangeByNodeItem = nullptr;
    QAction* WindowArrangeByTypeItem = nullptr;
    QMenu* HelpMenuItem = nullptr;
    QAction* HelpAboutItem = nullptr;
    // ActionList1
    QAction* FileExit1 = nullptr;
    QAction* HelpAbout1 = nullptr;
    QAction* WindowCascade1 = nullptr;

    // --- Drive, settings, online and tool commands -------------------------
    // (QuillonMainFormCommands.cpp)

    // Fills the command hooks of the menus and of the drive windows' popup
    // with the commands below.
    void InstallDriveCommands();
    // The drive window that the drive and tool commands act on (the current
    // MDI child), or null.
    TQuillonDeviceForm* ActiveDeviceForm() const;

    void AddDeviceEvent();
    void RemoveDeviceEvent();
    void DevicePropertiesEvent();
    // Edits the drive window of TDevicePropertiesDialog::TargetWindow.
    void EditDeviceProperties();
    // A new drive from the drive properties dialog's entries: its window is
    // made, stored and placed, and the workspace is modified. False (after
    // the message) when no window could be made or stored.
    bool AddConfiguredDrive();
    // The drive of a window takes another DPF file (TQuillonDeviceForm::ChangeDPF).
    void ChangeDeviceDPF(TQuillonDeviceForm* Form, const QString& Path);

    void WindowArrangeByNodeItemClick();
    void WindowArrangeByTypeItemClick();
    void CommunicationServerPropertiesItemClick();
    void EditAdvancedOptionsClick();
    void DebugCommunicationMenuOptionClick();
    void CommunicationConnectItemClick();
    void CommunicationDisconnectItemClick();
    void ChangeLanguage(QObject* Sender);
    void Online_OfflineEventClick();

    // The tool commands; Sender is the menu item chosen.
    void ParameterSetItemClick(QObject* Sender);
    void ToolsReportsParameterSetItemClick(QObject* Sender);
    void ToolsCompareParameterSetFiletoDriveItemClick(QObject* Sender);
    void ToolsCompareSavedFiletoPCBufferItemClick(QObject* Sender);
    void ToolsCompareParametertoFactoryDefaultClick(QObject* Sender);
    void ToolsFaultLogItemClick(QObject* Sender);
    void ToolsDriveFaultLogItemClick(QObject* Sender);
    void ToolsParameterViewEditItemClick();
    void ToolsControlPanelItemClick();
    void ToolsParameterMonitorItemClick();
    void ToolsOpenReportItemClick();
    void ToolsFactoryResetItemClick();
    // The write-acknowledgement and error handlers of requester code 111.
    void FactoryResetDone(const TRequestIdentity& Request);
    void FactoryResetFailed(const TRequestIdentity& Request, int ErrorCode, const QString& ErrorText);

    // The tool windows of later parts that the tool commands open; each tool
    // fills its entry, an empty one does nothing.
    struct TToolWindows {
        // The control center for a drive window, modeless.
        std::function<void(TQuillonDeviceForm*)> ShowControlCenter;
        // The parameter monitor, modeless.
        std::function<void()> ShowParameterMonitor;
        // The main window is asked to close: a tool window asks what it must
        // ask while the main window is still there; false keeps the program
        // running.
        std::function<bool()> ProgramClosingQuery;
        // The main window has agreed to close: the program ends, and tool
        // windows go without their own closing steps.
        std::function<void()> ProgramEnding;
        // The program goes offline, or File > Exit is about to close the
        // port: edits waiting to be written go no more.
        std::function<void()> ConnectionEnding;
    };
    TToolWindows ToolWindows;

    // The language dispatcher's active language, 1 English .. 5 French.
    int ActiveLanguage = 1;
    // Factory resets sent and not yet answered: the request (its serial) and
    // the drive it went to, so its answer is judged by that drive.
    struct TFactoryResetRequest {
        quint32 Serial = 0;
        quint16 Node = 0;
        quint16 ProductIDCode = 0;
    };
    std::vector<TFactoryResetRequest> PendingFactoryResets;
    bool TakeFactoryReset(const TRequestIdentity& Request, TFactoryResetRequest& Reset);

    // Components, named so that tests and screen readers find them by name.
    QMdiArea* MDIClient = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[3] = {};
    QToolBar* ToolBar2 = nullptr;
    QToolButton* NewProjToolButton = nullptr;
    QToolButton* OpenProjToolButton = nullptr;
    QToolButton* SaveProjToolButton = nullptr;
    QToolButton* AddDeviceToolButton = nullptr;
    QToolButton* RemoveDeviceToolButton = nullptr;
    QToolButton* DevicePropToolButton = nullptr;
    QToolButton* OnlineProgToolButton = nullptr;
    std::vector<QPixmap> ToolBarImageList;
    // What the tool windows may use of this window; a child of it.
    TMainWindowToolHost* ToolHost = nullptr;

    static constexpr int DesignWidth = 728;
    static constexpr int DesignHeight = 595;
    static constexpr int ToolBarHeight = 50;
    static constexpr QSize ImageSize{38, 34};

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Asks whether to save a modified workspace before it is replaced or the
    // program ends; false when the user cancelled or the save did not happen.
    bool SaveModifiedWorkspace(const QString& Question);
    void FillWindowList();

    QToolButton* AddToolButton(const char* name, int designImageIndex);
    void SetImageIndex(QToolButton* button, int index);
};

extern TQuillonMainForm* QuillonMainForm;
