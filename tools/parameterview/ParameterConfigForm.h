#pragma once
// The parameter view/edit window: the parameters of one drive window, group
// by group, with one value edited at a time. Online an edit is written to the
// drive at once and the shown registers are polled (requester 105); offline
// an edit goes into the drive window's PC buffer.
#include "DriveWatch.h"
#include "ParameterRegisters.h"
#include "ModalForm.h"
#include "ToolHost.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class PARAMETER;
class PARAMETER_GROUP;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPARAMETER_DATA;
class TParameterWriter;
class TQuillonDeviceForm;
namespace platform {
class TGridAccess;
}

class TParameterConfigForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TParameterConfigForm(QWidget* parent = nullptr);
    ~TParameterConfigForm() override;

    // The main window's services; set by the application, not owned.
    QPointer<TToolHost> Host;
    // The drive window whose buffer is shown; set by the opener, not owned.
    TDriveWatch DeviceForm{this, [this](TQuillonDeviceForm* form) { DriveWindowLetGo(form); }};
    // One slot per register of the shown group: for each member in group order
    // RegisterCount slots, the member's own cell first; a register that is not
    // found stays null. Empty while nothing is shown.
    std::vector<TPARAMETER_DATA*> DisplayedData;
    int DisplayedDataCount = 0;
    int DisplayedRowCount = 0;

    // Shows the window for a drive window: modally from the drive window's
    // popup menu, modeless from the main window's Tools menu. A window already
    // shown for another drive window moves to the new one.
    void ShowFor(TQuillonDeviceForm* form, bool modal);

    // The answer Yes to "Do you want to save Offline Data to a file?": the
    // parameter-set store of the drive window. Replaceable (tests).
    std::function<void(TQuillonDeviceForm*)> SaveOfflineData;

    // The main window is about to close: shown offline, the window asks its
    // question now, with Cancel, while the main window is still there. False
    // for Cancel: the program goes on.
    bool ProgramClosingQuery();
    // The main window has agreed to close: the window goes without asking.
    void ProgramEnding();
    // The program goes offline or is about to close its port: edits not yet
    // on the line are not written.
    void ConnectionEnding();

    // --- Handlers --------------------------------------------------------
    void FormShow();
    void FormResize();
    void ArrangeControls();
    void UpdateOnlineButton();
    void LoadGroupIntoGrid();
    void ParameterConfigDataUpdateTimerTimer();   // ParameterConfigFormPolling.cpp
    // Grid rows count from 1 (row 0 is the header), as the window's rows do.
    void ParameterConfigStringGridMouseDown(Qt::MouseButton Button, bool DoubleClick, int Row);
    void ParameterConfigTreeViewMouseDown(Qt::MouseButton Button, QTreeWidgetItem* Item);
    void ParameterConfigTreeViewClick();
    bool ParameterConfigTreeViewEditing() const { return false; }
    void ParamOnline_OfflineToolButtonClick();

    // Results of requester 105 for the shown cells (the results of its writes
    // also go to the view's TParameterWriter); ParameterConfigFormPolling.cpp.
    void OnReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values);
    void OnError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString& ErrorText);

    // --- What the window shows ------------------------------------------
    // The buffer cell a grid row carries (row from 1), or null.
    TPARAMETER_DATA* RowObject(int Row) const;
    QString CellText(int Column, int Row) const;
    // Writes of this window that wait for their acknowledgement.
    int PendingWriteCount() const;

    // Components, named so that tests and screen readers find them by name.
    QTreeWidget* ParameterConfigTreeView = nullptr;
    QTableWidget* ParameterConfigStringGrid = nullptr;
    QToolBar* ParamConfigToolBar = nullptr;
    QToolButton* ParamOnline_OfflineToolButton = nullptr;
    QTimer* ParameterConfigDataUpdateTimer = nullptr;

    static constexpr int ColumnCount = 6;
    static constexpr int RepaintIntervalMs = 500;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grid's columns.
    enum TColumn { colNumber, colName, colValue, colUnits, colMinimum, colMaximum };

    // Polling and the replies (ParameterConfigFormPolling.cpp).
    void RegisterRequester();
    void RecordResult(quint16 Node, quint16 Address, quint16 Count, const qint16* Values, int Status);
    void StopPolling();
    // Editing a value (ParameterConfigFormEditing.cpp).
    void EditRow(int Row);
    void WriteOnline(TPARAMETER_DATA* cell, const TParameterRegisters& registers, int count);
    void WriteOffline(int Row, TPARAMETER_DATA* cell, const TParameterRegisters& registers, int count);
    // The view, its tree and grid (ParameterConfigForm.cpp).
    void AttachDrive(TQuillonDeviceForm* form);
    void DriveWindowLetGo(TQuillonDeviceForm* form);
    void FreeSlots();
    void ClearGrid();
    int RowFirstSlot(int Row) const;
    TParameterRegisters RowRegisters(int Row) const;
    QString RowValueText(int Row) const;
    void SetCellText(int Column, int Row, const QString& text);
    TPARAMETER_DATA* CellOfNumber(int number) const;
    const PARAMETER_GROUP* SelectedGroup() const;
    // Yes stores the drive window's buffer; the answer is returned.
    int AskToSaveOfflineData(int Buttons = platform::mbYesNo);
    int LanguageSlot() const;
    qint16 NodeAddress() const;
    bool IsOnline() const;

    std::vector<int> RowSlots;                           // first slot of each row, row 1 at index 0
    std::vector<TPARAMETER_DATA*> RowObjects;            // row 1 at index 0
    std::vector<std::pair<qint16, qint16>> PolledEntries; // (node, address) on the polling list
    TParameterWriter* Writer = nullptr;   // child of this window
    platform::TGridAccess* GridAccess = nullptr;   // child of the grid
    bool ClosingQuietly = false;
    bool LoadedOnline = false;   // the shown group was loaded (and polled) online
};

extern TParameterConfigForm* ParameterConfigForm;
