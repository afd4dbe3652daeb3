#pragma once
// The fault log: the active faults and the fault history of one drive, read
// register by register (requester 112) into two grids. The same reading feeds
// the fault-log report, then with the window hidden under the parameter-set
// dialog.
#include "DriveWatch.h"
#include "FaultLogRows.h"
#include "ModalForm.h"
#include "ToolHost.h"

#include <QPointer>
#include <vector>

class PARAMETER;
class QGroupBox;
class QPushButton;
class QTableWidget;
class TQuillonDeviceForm;
struct TRequestIdentity;

// Values of TFaultLogInterfaceForm::ReadPhase.
enum TFaultLogPhase : int {
    flpActiveFaults = 100,
    flpFaultHistory = 101,
};

class TFaultLogInterfaceForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TFaultLogInterfaceForm(QWidget* parent = nullptr);
    ~TFaultLogInterfaceForm() override;

    // The main window's services; set by the application, not owned.
    QPointer<TToolHost> Host;
    // The drive window whose faults are read; not owned.
    TDriveWatch DeviceForm{this, [this](TQuillonDeviceForm* form) { DriveWindowLetGo(form); }};
    // The 1-based entries being read in the two phases.
    int ActiveFaultIndex = 0;
    int FaultHistoryIndex = 0;
    int ReadPhase = flpActiveFaults;
    // Decoded from the last reply.
    int FaultCode = 0;
    int ElapsedMinutes = NoElapsedMinutes;

    // Lays the window out for the drive window and starts the reading; a
    // reading still running is dropped (its late results are ignored).
    void PrepareFaultLog(TQuillonDeviceForm* Form);
    QString GetFaultDescription() const;
    void StartActiveFaultRead();
    void StartFaultHistoryRead();
    // Results of requester 112; only the answer to the request the reading
    // waits for is taken.
    void OnReadReply(const TRequestIdentity& Request, const qint16* Values);
    void OnError(const TRequestIdentity& Request, int ErrorCode, const QString& ErrorText);
    void CloseFaultLog();
    // The user cancelled the report a reading in report mode serves: the
    // reading stops (its late results are ignored). The fault log window's
    // own reading goes on.
    void ReportCancelled();
    void FaultLogCloseButtonClick();
    void SaveFaultLogButtonClick();
    // Right-click help; Column and Row as in the grid, row 0 the header.
    void ActiveFaultStringGridMouseDown(Qt::MouseButtons Buttons, int Column, int Row);
    void FaultHistoryStringGridMouseDown(Qt::MouseButtons Buttons, int Column, int Row);

    // A reading has been started and has not ended (nor been dropped).
    bool IsReading() const { return Reading; }
    // What has been read so far, for the report.
    const TFaultLogRows& Rows() const { return LogRows; }
    // The fault-log report of the drive window into Path, the rows as they
    // stand; false (after its message) when the file was not written.
    bool WriteFaultLogReport(const QString& Path) const;
    // A grid cell as shown; row 0 is the header.
    QString CellText(const QTableWidget* Grid, int Column, int Row) const;

    // Components, named so that tests and screen readers find them by name.
    QGroupBox* ActiveFaultFrame = nullptr;
    QTableWidget* ActiveFaultStringGrid = nullptr;
    QGroupBox* FaultHistoryFrame = nullptr;
    QTableWidget* FaultHistoryStringGrid = nullptr;
    QPushButton* SaveFaultLogButton = nullptr;
    QPushButton* FaultLogCloseButton = nullptr;

Q_SIGNALS:
    // A reading starts: the parameter-set dialog's action button (fault-log
    // report) stays disabled until ReadingFinished.
    void ReadingStarted();
    // Every entry has been answered or skipped; the report may be written.
    // Not emitted for a reading that was dropped.
    void ReadingFinished();
    // The text for the parameter-set dialog's status bar while reading.
    void ProgressText(const QString& Text);
    // "View Report": the fault-log report of Form is wanted, written by the
    // parameter-set dialog from the rows read (shown modally before the
    // fault log closes).
    void ReportWanted(TQuillonDeviceForm* Form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TSection {
        QTableWidget* Grid = nullptr;
        std::vector<TFaultLogRow>* Rows = nullptr;
        int* Index = nullptr;
        int Count = 0;
        QString EmptyText;
    };
    TSection Section(int Phase);
    void RegisterRequester();
    void LayOut(const TSection& section);
    PARAMETER* EntryParameter(int Phase, int Index) const;
    int EntryNumber(int Phase, int Index) const;
    bool IsAwaited(const TRequestIdentity& Request) const;
    const PARAMETER* AnsweredEntry(const TRequestIdentity& Request);
    void ReadEntries();
    bool StepOn(bool FromReply);
    void FinishReading(bool ClearStatus);
    void SetRow(const TSection& section, int Row, const TFaultLogRow& row);
    void SetCurrentRow(const TFaultLogRow& row);
    void DropReading();
    void DriveWindowLetGo(TQuillonDeviceForm* Form);
    void GridHelp(int Phase, int Column, int Row);
    int LanguageSlot() const;

    TFaultLogRows LogRows;
    bool Reading = false;
    bool ReportMode = false;        // the reading serves the fault-log report
    quint32 AwaitedSerial = 0;      // the request the reading waits for (0: none)
};

extern TFaultLogInterfaceForm* FaultLogInterfaceForm;
