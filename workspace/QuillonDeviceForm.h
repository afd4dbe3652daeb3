#pragma once
// The child window of one drive: the handle by which every tool receives its
// drive. It owns the drive's TDeviceType and its PC buffer and points to the
// TDPFDefinition that the workspace store shares between drives.
#include "DeviceType.h"
#include "StoreRecallMode.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QTextEdit;
class TDPFDefinition;
class TPARAMETER_DATA;

class TQuillonDeviceForm : public QWidget {
    Q_OBJECT
public:
    // The tool entries of the dispatchers. Each tool fills its entry when it
    // exists; an empty entry does nothing.
    struct TToolHooks {
        // The parameter-set dialog's setup for a mode, for this drive window
        // (the dispatcher then shows the dialog modally).
        std::function<void(TQuillonDeviceForm*, TStoreRecallMode)> SetupStoreRecall;
        // Shows the parameter-set dialog modally after its setup; true when
        // the user cancelled it (a two-step comparison then stops).
        std::function<bool()> ShowStoreRecall;
        // The fault log's preparation for this drive window (lays out its
        // grids and sends the first read).
        std::function<void(TQuillonDeviceForm*)> PrepareFaultLog;
        // Shows the fault log modally after its preparation.
        std::function<void()> ShowFaultLog;
        // The parameter view/edit window for this drive window, shown modally.
        std::function<void(TQuillonDeviceForm*)> ShowParameterConfig;
        // The main window's control-center command, with the popup item as sender.
        std::function<void(QObject*)> ControlCenterCommand;
        // The drive properties dialog for this drive window.
        std::function<void(TQuillonDeviceForm*)> EditDeviceProperties;
    };
    static TToolHooks Tools;

    explicit TQuillonDeviceForm(QWidget* parent = nullptr);
    ~TQuillonDeviceForm() override;

    std::unique_ptr<TDeviceType> Device;          // created by FormCreate, deleted by FormClose
    TDPFDefinition* DPFDefinition = nullptr;      // owned by the workspace store's cache
    // The PC buffer, 1-based (slot 0 stays empty); empty when no buffer exists.
    std::vector<std::unique_ptr<TPARAMETER_DATA>> ParameterData;
    int ParameterCount = 0;
    bool FaultLogReportMode = false;

    // Creates the drive record and sizes the window to one cell of the main
    // window's drive grid.
    void FormCreate(const QSize& cellSize);

    void UpdateCaption();
    void UpdateDPFLabel();
    void UpdateDescription();
    void LoadPicture(const QString& path);

    void FreeParameterData();
    void AllocateParameterData();
    // The drive takes another DPF file: its path, the cached definition and
    // that definition's three codes, the label, a fresh buffer of defaults
    // (BufferAboutToBeReplaced first) and the picture. The definition is
    // loaded first; a file that cannot be read raises before anything changes.
    void ChangeDPF(const QString& Path);
    // The drive picture of a definition in the graphics folder, else the logo.
    static QString DevicePicturePath(const TDPFDefinition* Definition);
    // The cell of a parameter number or register address: index 1..ParameterCount, or -1.
    int FindParameterByModbusAddress(qint16 address) const;
    int FindParameterByNumber(int number) const;
    // The cell at a buffer index, or null outside 1..ParameterCount.
    TPARAMETER_DATA* Cell(int index) const;

    // The parameter-set command dispatcher: Sender is one of the popup items or
    // a main-window menu item, told apart by component name.
    void StoreRecallPopupItemEvent(QObject* Sender);
    void FaultLogPopupItemEvent(QObject* Sender);

    void ParameterConfigurationPopupItemClick();
    void ControlCenterPopupItemClick();
    void ReportParameterSetPopupItemClick();
    void ToolsCompareParameterSetFiletoDriveItemClick();
    void CompareSavedParameterSettoPCBufferPopupItemClick();
    void CompareSavedParameterSettoFactoryDefaultsPopupItemClick();
    void DriveFaultLogPopupItemClick();
    void DrivePropertiesPopupItemClick();
    // globalPos: where the popup menu opens.
    void DeviceFormImageMouseDown(Qt::MouseButton button, const QPoint& globalPos);

    // Closes the window (and the MDI frame that hosts it); it is freed afterwards.
    void CloseWindow();
    // The MDI frame hosting this window, if any.
    QMdiSubWindow* SubWindow() const;
    // Position in the MDI client area.
    int Left() const;
    int Top() const;
    void MoveTo(int left, int top);

    // Components, named so that tests and screen readers find them by name.
    QLabel* DeviceFormImage = nullptr;
    QFrame* DeviceFormPanel = nullptr;
    QLabel* lblDeviceFormDPFFileName = nullptr;
    QTextEdit* DeviceFormMemo = nullptr;
    QMenu* DevicePopupMenu = nullptr;
    QAction* SaveParameterSetPopupItem = nullptr;
    QAction* RestoreParameterSetPopupItem = nullptr;
    QAction* ParameterConfigurationPopupItem = nullptr;
    QAction* ControlCenterPopupItem = nullptr;
    QMenu* GenerateReportPopupItem = nullptr;
    QAction* ReportParameterSetPopupItem = nullptr;
    QAction* CompareSavedParameterSettoDrivePopupItem = nullptr;
    QAction* CompareSavedParameterSettoPCBufferPopupItem = nullptr;
    QAction* CompareSavedParameterSettoFactoryDefaultsPopupItem = nullptr;
    QAction* DriveFaultLogPopupItem = nullptr;
    QAction* DrivePropertiesPopupItem = nullptr;

Q_SIGNALS:
    // The window is about to close (or to be destroyed): drop every pointer
    // into it and take its registers off the polling list.
    void AboutToClose(TQuillonDeviceForm* form);
    // The PC buffer is about to be freed and replaced: drop every pointer
    // into its cells.
    void BufferAboutToBeReplaced(TQuillonDeviceForm* form);
    // The buffer (a new one, or the old one under a new node address) is in
    // place again after BufferAboutToBeReplaced.
    void BufferReady(TQuillonDeviceForm* form);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    void LayoutComponents();
    void SetUpPopupMenu();
    // True when the dialog was cancelled (or there is none).
    bool RunStoreRecallMode(TStoreRecallMode mode);
    void RunTwoStepComparison(TStoreRecallMode first, TStoreRecallMode second);

    bool Closed = false;
};
