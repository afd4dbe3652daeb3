#pragma once
// The parameter-set dialog: one modal dialog for the ten parameter-set jobs on
// one drive window. Every use is a setup for a mode, then a modal showing.
// Its work is split by concern: the dialog and its modes here and in
// ParameterSetStoreRecallInterface.cpp, the block transfers in
// ParameterSetTransfers.cpp, the file writer and readers in
// ParameterSetFiles.cpp, the report writers in ParameterSetReports.cpp.
#include "Dialogs.h"
#include "DriveWatch.h"
#include "ModalForm.h"
#include "ParameterSetFile.h"
#include "ParameterSetHtmlReports.h"
#include "StoreRecallMode.h"
#include "ToolHost.h"

#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStatusBar;
class QTimer;
class TCommunicationInterface;
class TFaultLogInterfaceForm;
class TQuillonDeviceForm;
struct DPFRegistryType;
struct TRequestIdentity;

class TParameterSetStoreRecallInterface : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TParameterSetStoreRecallInterface(QWidget* parent = nullptr);
    ~TParameterSetStoreRecallInterface() override;

    // The main window's services; set by the application, not owned.
    QPointer<TToolHost> Host;
    // The fault log whose reading the fault-log report mode writes; set by
    // the application, not owned.
    QPointer<TFaultLogInterfaceForm> FaultLog;

    short MaxRegsPerBlock = 0;          // largest read or write request, 1 to 8 once shown
    int StoreRecallMode = 0;            // TStoreRecallMode
    int CurrentIndex = 0;               // buffer cell (from 1) or file record (from 0) of a transfer
    // The drive window the dialog works for, not owned. The dialog's own
    // recall switches the DPF before it writes anything: that buffer
    // replacement is its own doing.
    TDriveWatch DeviceForm{this, [this](TQuillonDeviceForm* form) { DriveWindowLetGo(form); },
                           [this](TQuillonDeviceForm* form) {
                               if (!SwitchingDPF)
                                   DriveWindowLetGo(form);
                           }};
    short PendingRegCount = 0;          // registers of the write in flight
    short SingleStepCount = 0;          // registers still to send one at a time after a failed block
    int CompareRecordIndex = 0;         // file record at which the comparison read stands
    int ConflictCount = 0;              // conflicts listed by the current transfer
    QString ParameterSetFileName;       // the saved set a comparison report names
    QString SelectedFileName;           // full path the current mode writes or reads
    std::vector<ReadIniParameterUpdates> FileRecords;   // records of a parameter-set file, from 0
    bool Cancelled = false;             // the user cancelled this showing
    int FileRecordCount = 0;            // FileRecords.size() while they are held

    // --- Setup functions: prepare a mode for a drive window ---------------
    void Setup(TQuillonDeviceForm* Form, TStoreRecallMode Mode);
    void SetupAdvancedStore(TQuillonDeviceForm* Form) { Setup(Form, smAdvancedStore); }
    void SetupStore(TQuillonDeviceForm* Form) { Setup(Form, smStore); }
    void SetupRecall(TQuillonDeviceForm* Form) { Setup(Form, smRecall); }
    void SetupParameterSetReport(TQuillonDeviceForm* Form) { Setup(Form, smParameterSetReport); }
    void SetupCompareFileToDrive(TQuillonDeviceForm* Form) { Setup(Form, smCompareFileToDrive); }
    void SetupCompareFileToDriveReport(TQuillonDeviceForm* Form) { Setup(Form, smCompareFileToDriveReport); }
    void SetupCompareFileToBuffer(TQuillonDeviceForm* Form) { Setup(Form, smCompareFileToBuffer); }
    void SetupCompareFileToBufferReport(TQuillonDeviceForm* Form) { Setup(Form, smCompareFileToBufferReport); }
    void SetupCompareDriveToDefaultsReport(TQuillonDeviceForm* Form) { Setup(Form, smCompareDriveToDefaultsReport); }
    void SetupFaultLogReport(TQuillonDeviceForm* Form) { Setup(Form, smFaultLogReport); }

    // --- Handlers ----------------------------------------------------------
    void FormShow();
    void StoreRecallActionButtonClick();
    void StoreRecallBrowseButtonClick();
    void StoreRecallCancelClick();
    void AdvancedStoreCheckAllClick();
    void AdvancedStoreUncheckAllClick();
    void WriteFaultMsgTimerTimer();

    void CloseStoreRecall();
    void MoveApplicationParameterFirst();
    // The dialog's work ends the showing (OK, or Cancel through CloseStoreRecall).
    void EndShowing(int Outcome);

    // --- Transfers (ParameterSetTransfers.cpp) -----------------------------
    void StartStoreUpload();
    void StartReportUpload();
    void StartDefaultsCompareUpload();
    void StartCompareRead();
    void StartDownload();
    // Results of requester codes 103, 106 (reads) and 104 (writes).
    void UploadReply(const TRequestIdentity& Request, const qint16* Values);
    void UploadFailed(const TRequestIdentity& Request, int ErrorCode, const QString& ErrorText);
    void DownloadReply(const TRequestIdentity& Request);
    void DownloadFailed(const TRequestIdentity& Request, int ErrorCode, const QString& ErrorText);
    // A transfer waits for a result of its own or for the pause timer.
    bool TransferRunning() const { return Running != TTransfer::None; }

    // --- Files (ParameterSetFiles.cpp) -------------------------------------
    // False when nothing was written (the "Error" box has named the path).
    bool WriteParameterSetFile();
    void RecallParameterSetFile();
    void ReadCompareParameterSetFile();
    void LoadCompareValuesFromBuffer();
    void FreeFileRecords();

    // --- Reports (ParameterSetReports.cpp): true when the report was written
    bool WriteParameterSetReport();
    bool WriteCompareDriveReport();
    bool WriteCompareBufferReport();
    bool WriteCompareDefaultReport();
    bool WriteFaultLogReport();
    bool WriteCompareFileReport(bool ToDrive);
    // Mode 1009 follows the fault log's reading.
    QMetaObject::Connection FaultLogFinished;
    QMetaObject::Connection FaultLogProgress;

    // The DATE text of a parameter-set file; tests give a fixed one.
    std::function<QString()> DateText;

    // Components, named so that tests and screen readers find them by name.
    QLabel* StoreRecallFilePrompt = nullptr;
    QLineEdit* StoreRecallFileNameEditBox = nullptr;
    QPushButton* StoreRecallBrowseButton = nullptr;
    QPushButton* StoreRecallActionButton = nullptr;
    QPushButton* StoreRecallCancel = nullptr;
    QLabel* StoreRecallListBoxPrompt = nullptr;
    QPushButton* AdvancedStoreCheckAll = nullptr;
    QPushButton* AdvancedStoreUncheckAll = nullptr;
    QListWidget* StoreRecallCheckListBox = nullptr;
    QListWidget* StoreRecallListBox = nullptr;
    QStatusBar* StoreRecallStatusBar = nullptr;
    QTimer* WriteFaultMsgTimer = nullptr;

    static constexpr int ClientWidth = 369;
    // Blank between the list's prompt and the check buttons beside it; where
    // its (last) line ends, and a line's height.
    static constexpr int PromptGap = 8;
    static constexpr int ListPromptBottom = 176;
    static constexpr int PromptLineHeight = 16;
    static constexpr int ApplicationChangePauseMs = 2000;
    // The buffer cell an item of the advanced store's choice list stands for.
    static constexpr int CellRole = Qt::UserRole;

    // The default file of a mode from the workspace and drive names, always
    // inside the folder given: path separators, "..", control characters and
    // characters a file name cannot hold become "_".
    static QString DefaultFileName(const QString& Folder, const QString& WorkspaceFileName,
                                   const QString& DriveName, const QString& Suffix, const QString& Extension);

Q_SIGNALS:
    // This showing was cancelled: by Cancel, by the close box, or because its
    // drive window let go. A fault-log reading for its report stops.
    void ShowingCancelled();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void FormClose() override;

private:
    enum class TTransfer { None, Upload, CompareRead, Download, Pause };

    // Dialog (ParameterSetStoreRecallInterface.cpp)
    void ArrangeControls();
    void SetFileControlsEnabled(bool Enabled);
    void SetFiveControlsEnabled(bool Enabled);
    void ShowFileName(const QString& Path, bool HintShown);
    void SetStatus(const QString& Text);
    void ShowConflictList();
    bool OverwriteCheck();
    bool CheckFileToRead();
    void OpenReport();
    bool IsParameterSetMode() const;
    void DriveWindowLetGo(TQuillonDeviceForm* Form);
    // Cancelled, and ShowingCancelled told.
    void MarkCancelled();

    // Transfers
    void RegisterRequesters();
    void BeginTransfer(TTransfer Kind);
    void StopTransfer();
    void BeginUpload(int RequesterId, int FirstCount, bool ShowStatus);
    void ReadCells(int RequesterId, int Count);
    void ReadNextCells(int RequesterId);
    void EndUpload();
    void AdvanceCompareRead(int RequesterId, bool ShowStatus = true);
    void ContinueDownload(bool AfterFailedBlock);
    int FindFirstRecordToWrite(int From) const;
    std::function<bool(int)> RecordHasValue() const;
    // Conflict lines for the records a download passes over that it cannot
    // write: unknown to the DPF, or writable but without a value.
    void ListPassedOverRecords(int From, int To);
    QString RecordLine(int Index, const QString& Tail) const;
    void WriteBlockFrom(int First);
    void WriteRecords(int First, int Count);
    void EndDownload();
    void AddChoiceItem(int Cell, const QString& Text, bool Tickable, bool Ticked);
    void AddUploadedChoice(int Cell);
    void AddConflict(const QString& Line);
    QString CellName(int Cell) const;
    QString CellLine(int Cell, const QString& Tail) const;
    QString ValueText(int Cell) const;
    std::vector<qint16> RecordAddresses() const;
    const class PARAMETER* ParameterAt(qint16 Address) const;
    bool ChainResult(const TRequestIdentity& Request) const;
    bool ChooseBlockSize(bool ShowMessages);
    qint16 NodeAddress() const;
    int LanguageSlot() const;
    bool IsOnline() const;

    // Files
    bool ReadFileRecords(TParameterSetFile& File);
    // After a question: the drive window, its buffer and this showing are
    // all still there.
    bool DriveStillThere() const;
    // A Yes/No question (No by default): true for Yes while the drive is still there.
    bool AskYes(const QString& Question, const QString& Caption, platform::TMsgIcon Icon);
    void TakeRecords(TParameterSetFile& File);
    bool SwitchDriveDPF(const DPFRegistryType& Entry);

    TTransfer Running = TTransfer::None;
    // The request the running chain waits for, on the interface it went to.
    quint32 OutstandingSerial = 0;
    QPointer<TCommunicationInterface> OutstandingLine;
    // Every start and stop of a transfer takes a new token; the pause timer
    // acts only for the token it was started under.
    quint32 TransferToken = 0;
    quint32 PauseToken = 0;
    // The values of the write in flight (the interface copies them as well).
    std::array<qint16, 100> WriteValues{};
    // What the last upload's own read got for each cell (from 1), and
    // whether it ran online: an online store leaves the failed ones out of
    // the file, and the factory-defaults comparison reports from these, not
    // from cells that polling may have rewritten since.
    std::vector<TCellRead> UploadReads;
    bool UploadedOnline = false;
    // The drive window's buffer is being replaced by this dialog's own recall.
    bool SwitchingDPF = false;
    // The showing ends by the dialog's work, not by the close box.
    bool WorkEndsShowing = false;
};

extern TParameterSetStoreRecallInterface* ParameterSetStoreRecallInterface;
