#pragma once
// The parameter monitor: chosen parameters of any drives of the workspace,
// one row each, kept live between Start and Stop (requester 109). The
// selection is the workspace store's monitor list; the window adds through
// the parameter picker, removes, moves, and edits values online.
#include "ParameterRegisters.h"
#include "ModalForm.h"
#include "ProjectDatabase.h"
#include "ToolHost.h"

#include <QPointer>
#include <QString>
#include <vector>

class QPushButton;
class QTableWidget;
struct TRequestIdentity;
class TDeviceType;
class TPARAMETER_DATA;
class TParameterWriter;
class TQuillonDeviceForm;

class TCustomMonitorForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TCustomMonitorForm(QWidget* parent = nullptr);
    ~TCustomMonitorForm() override;

    // The main window's services; set by the application, not owned.
    QPointer<TToolHost> Host;
    // True from FormShow to FormClose; the results are ignored otherwise.
    bool Active = false;

    // The main window's Tools command: shows the window modeless.
    void ShowMonitor();
    // The program goes offline or is about to close its port: edits not yet
    // on the line are not written.
    void ConnectionEnding();

    // --- Handlers --------------------------------------------------------
    void FormShow();
    void FormResize();
    void ArrangeControls();
    void RebuildGrid();
    void CustomMonitorUpdateClick();
    void CustomMonitorStopUpdateClick();
    void CustomMonitorAddClick();
    void CustomMonitorRemoveClick();
    void CustomMonitorMoveUpClick();
    void CustomMonitorMoveDownClick();
    // Grid rows count from 1 (row 0 is the header), as the window's rows do.
    void CustomMonitorStringGridMouseDown(Qt::MouseButton Button, bool DoubleClick, int Row);
    void CustomMonitorStringGridKeyDown(int Key);
    // Takes off the polling list exactly the entries Start put on it.
    void RemoveFromScanList();
    int FindFirstEntryOfRow(int Row) const;

    // Results of requester 109.
    void OnReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values);
    void OnError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString& ErrorText);
    void OnWriteReply(const TRequestIdentity& Request);

    // --- What the window shows ------------------------------------------
    // The cell a grid row carries (its parameter's first register), or null.
    TPARAMETER_DATA* RowObject(int Row) const;
    QString CellText(int Column, int Row) const;
    // The grid's selected row, 0 when none.
    int SelectedRow() const;
    void SelectRow(int Row);
    bool Updating() const { return IsUpdating; }
    int PolledCount() const { return int(Polled.size()); }
    int PendingWriteCount() const;

    // Components, named so that tests and screen readers find them by name.
    QTableWidget* CustomMonitorStringGrid = nullptr;
    QPushButton* CustomMonitorUpdate = nullptr;
    QPushButton* CustomMonitorStopUpdate = nullptr;
    QPushButton* CustomMonitorAdd = nullptr;
    QPushButton* CustomMonitorRemove = nullptr;
    QPushButton* CustomMonitorMoveUp = nullptr;
    QPushButton* CustomMonitorMoveDown = nullptr;

    static constexpr int ColumnCount = 4;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum TButtonState { bsNoParameter, bsParameters, bsUpdating };
    struct TPolledEntry {
        const TDeviceType* Device = nullptr;
        qint16 Node = 0;
        qint16 Address = 0;
    };

    void RegisterRequester();
    void FitColumns();
    void SetButtons(TButtonState state);
    void SetButtonsForList();
    void ShowRow(int Row, bool withAddress);
    void SetCellText(int Column, int Row, const QString& text);
    TParameterRegisters RowRegisters(int Row) const;
    QString RowValueText(int Row) const;
    bool IsValidRow(int Row) const;
    void EditRow(int Row);
    void ShowHelpOfRow(int Row);
    void Poll(const TDeviceType* device);
    void StopPollingOf(const TDeviceType* device);
    void MonitorEntriesChanged(const TQuillonDeviceForm* form, TProjectDatabase::TMonitorChange change);
    int LanguageSlot() const;
    bool IsOnline() const;

    std::vector<TPolledEntry> Polled;   // what Start put on the polling list
    TParameterWriter* Writer = nullptr;  // child of this window
    bool IsUpdating = false;
    // Counts the changes of the list made behind the window (drives closing,
    // buffers replaced), so an edit that waited on a box can tell.
    quint64 ListGeneration = 0;
    const TQuillonDeviceForm* EditingDrive = nullptr;   // while the editor is open
};

extern TCustomMonitorForm* CustomMonitorForm;
