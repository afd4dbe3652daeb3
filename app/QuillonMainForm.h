#pragma once
// The MDI main window: the frame of the workspace, its drive windows, tool bar
// and status bar.
#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMdiArea;
class QToolBar;
class QToolButton;
class TDeviceType;
class TQuillonDeviceForm;

class TQuillonMainForm : public QMainWindow {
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
    TQuillonDeviceForm* CreateDeviceWindow(const TDeviceType& Drive);
    // Places the window of a workspace slot at its grid cell; a slot outside
    // the used slots is ignored.
    void PositionDeviceWindow(int Slot);

    void UpdateCaption();
    // The parts of the menu state that exist: the drive-dependent tool-bar
    // buttons and the online/offline panel.
    void UpdateMenuState();
    void ShowAddingDriveStatus(const QString& fileName);
    void ClearStatusMessage();
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    void HelpAboutExecute();
    // May the window close: asks to save a modified workspace, then writes
    // the settings back.
    bool FormCloseQuery();

    // The image-list index a tool button shows (-1 none).
    static int ImageIndex(const QToolButton* button);

    // Components, named as in the form.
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

    static constexpr int DesignWidth = 728;
    static constexpr int DesignHeight = 595;
    static constexpr int ToolBarHeight = 50;
    static constexpr QSize ImageSize{38, 34};

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* AddToolButton(const char* name, int designImageIndex);
    void SetImageIndex(QToolButton* button, int index);
};

extern TQuillonMainForm* QuillonMainForm;
