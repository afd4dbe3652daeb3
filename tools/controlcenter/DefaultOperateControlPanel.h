#pragma once
// The control center: runs one drive from the PC. Its buttons, lamps, value
// boxes and bar graphs are bound to the drive's [Operate] items; opening runs
// a chain of single-register reads and read-modify-writes (requester 110)
// before the polled registers go on the polling list, and every close request
// first runs the closing chain.
#include "DriveWatch.h"
#include "ModalForm.h"
#include "ToolHost.h"

#include <QPointer>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class TBarGraph;
class TPARAMETER_DATA;
class TQuillonDeviceForm;
struct OPERATE;
struct TRequestIdentity;

// The states of the opening and closing chains.
enum TControlPanelState : int {
    cpsReadMaxFreq = 200,
    cpsReadNomCurrent = 201,
    cpsIniWriteRead = 202,
    cpsIniWriteWrite = 203,
    cpsStartPolling = 204,
    cpsRunning = 205,
    cpsInitFailed = 206,
    cpsCloseWriteRead = 207,
    cpsCloseWriteWrite = 208,
    cpsCloseDone = 209,
};

// One [Operate] item bound to the window. The register, mask, bits and invert
// flag are copied from the item when it is bound, so that the closing chain
// can still write after the drive window has dropped its buffer.
struct TOperateBinding {
    const OPERATE* Item = nullptr;   // not owned; null while unbound
    QWidget* Control = nullptr;      // null for the items without a control
    TPARAMETER_DATA* Data = nullptr; // the drive window's cell; null once let go
    quint16 Address = 0;
    quint16 Mask = 0;
    quint16 Bits = 0;
    bool Invert = false;

    void Unbind();
};

// The value an item writes over a register holding Value: (Value AND Mask)
// OR Bits, all bits inverted when the item says so.
quint16 OperateWriteValue(quint16 Value, quint16 Mask, quint16 Bits, bool Invert);

class TDefaultOperateControlPanel : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TDefaultOperateControlPanel(QWidget* parent = nullptr);
    ~TDefaultOperateControlPanel() override;

    static constexpr int SlotCount = 36;
    static constexpr int MaxIniWrites = 3;
    static constexpr int PaintIntervalMs = 1000;
    // Clicks that wait for the command on the line; more are dropped.
    static constexpr int MaxQueuedClicks = 8;
    // The [Operate] key of each slot, in slot order.
    static const std::array<QString, SlotCount> SlotKeys;
    // The slots that the window's rules name.
    static constexpr int SlotFEXT1 = 3, SlotFEXT2 = 4, SlotPS7 = 11, SlotPCStatus = 19, SlotFREQ1 = 21,
                         SlotFREQ2 = 22, SlotFEXT1Status = 27, SlotPS7Status = 35;

    // The main window's services; set by the application, not owned.
    QPointer<TToolHost> Host;

    // Opens the window on a drive window and runs the opening chain. While
    // it is open on a drive it is only raised and stays on that drive.
    void ShowFor(TQuillonDeviceForm* form);

    // The program ends: the window goes as it is, without its closing chain
    // and without its message, and sends nothing more.
    void ProgramEnding();

    // --- Handlers: what the timer, the buttons and the line call ----------
    void ControlPanelTimerTimer();
    void GeneralCommandButtonClick(QObject* Sender);
    void UpdateFreqCmdClick();
    void ViewFaultLogButtonClick();
    // Results of requester 110.
    void OnReadReply(const TRequestIdentity& Request, const qint16* Values);
    void OnError(const TRequestIdentity& Request, int ErrorCode, const QString& ErrorText);
    void OnWriteReply(const TRequestIdentity& Request);

    // Scales of the three bars from a maximum frequency and a nominal current.
    void ScaleBarGraphs(double maxFreq, double nomCurrent);

    // --- What the window shows and holds, read-only ------------------------
    // The colour a lamp shows (button face when unlit).
    static QColor LampColour(const QWidget* Lamp);
    static QColor ButtonFace();
    // Where the opening and closing chains stand (a TControlPanelState).
    int State() const { return SequenceState; }
    // The drive window the window works on; null when none.
    TQuillonDeviceForm* DriveWindow() const { return DeviceForm.data(); }
    // The node address the chains and commands talk to.
    quint16 NodeAddress() const { return Node; }
    // The maximum frequency the frequency bars are scaled to.
    double MaxFrequency() const { return MaxFreq; }
    // The drive's PC STATUS lamp was lit at the last tick.
    bool UnderPCControl() const { return PCControlActive; }
    // Polling runs (between the opening chain and closing), and on how many cells.
    bool Polling() const { return PollList.has_value(); }
    int PolledCount() const { return PollList ? int(PollList->size()) : 0; }
    // Some slot or chain item still holds a drive window's item or cell.
    bool HoldsDriveData() const;
    // Bound MAXFREQ, DRVNOMCURR, INI_WRITE and CL_WRITE items.
    int ChainItemCount() const;
    // A command chain or a chain step waits for its result.
    bool CommandInFlight() const { return CommandSerial != 0; }
    // The slot whose command is on the line; -1 when none.
    int PendingCommandSlot() const { return CommandSlot; }
    int QueuedClickCount() const { return int(QueuedClicks.size()); }

    // Components, named so that tests and screen readers find them by name.
    // Tests work them as a user does: click, type, read.
    QGroupBox* FrequencyGroupBox = nullptr;
    QRadioButton* FEXT1RadioButton = nullptr;
    QRadioButton* FEXT2RadioButton = nullptr;
    std::array<QRadioButton*, 7> PSRadioButtons{};
    QLineEdit* FREQ1EditBox = nullptr;
    QLineEdit* FREQ2EditBox = nullptr;
    QPushButton* UpdateFreqCmd = nullptr;
    QFrame* FEXT1StatusIndicator = nullptr;
    QFrame* FEXT2StatusIndicator = nullptr;
    std::array<QFrame*, 7> PSStatusIndicators{};
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* DriveControlCmdButton = nullptr;
    QPushButton* PCControlCmdButton = nullptr;
    QFrame* DriveControlStatusIndicator = nullptr;
    QFrame* PCControlStatusIndicator = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* FWDCmdButton = nullptr;
    QPushButton* StopCmdButton = nullptr;
    QPushButton* REVCmdButton = nullptr;
    QPushButton* FaultResetCmdButton = nullptr;
    QFrame* FWDStatusIndicator = nullptr;
    QFrame* StopStatusIndicator = nullptr;
    QFrame* REVStatusIndicator = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QFrame* FaultStatusIndicator = nullptr;
    QFrame* WarningStatusIndicator = nullptr;
    QPushButton* ViewFaultLogButton = nullptr;
    TBarGraph* OutputFreqBarGraph = nullptr;
    TBarGraph* CommandFreqBarGraph = nullptr;
    TBarGraph* OutputCurrentBarGraph = nullptr;
    QStatusBar* ControlPanelStatusBar = nullptr;
    // The status bar's texts, as labels so that screen readers find them:
    // the communication error, and whether a command waits for its reply.
    QLabel* ControlPanelStatusText = nullptr;
    QLabel* CommandPendingLabel = nullptr;

protected:
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    // Construction and layout (DefaultOperateControlPanel.cpp).
    void CreateComponents();
    void RegisterRequester();
    int LanguageSlot() const;

    // The [Operate] items bound to slots and chain steps (...Bindings.cpp).
    void BindOperateItem(const OPERATE& Item);
    void UnbindAll();
    std::vector<TOperateBinding*> AllBindings() const;

    // The opening and closing chains and polling (...OpeningClosing.cpp).
    void FormShow();
    void AdvanceSequence();
    void ReadRegister(const TOperateBinding& binding);
    void WriteRegister(quint16 Address, quint16 Value, quint32& Serial);
    void SequenceRead(quint16 Value);
    void SequenceWritten();
    void SequenceFailed();
    void CloseWhenAllowed();
    void StartPolling();
    void RemoveScanEntries();
    void ForgetRequests();
    void DriveWindowLetGo(TQuillonDeviceForm* form);

    // What the window shows (...Display.cpp).
    void PaintLamp(int slot, bool lit);
    void ShowNeutral();
    void UpdateControlEnables();
    void ShowCommError(quint16 Address, int ErrorCode);
    void SetStatusText(const QString& text);
    void ShowCommandState();

    // Commands (...Commands.cpp).
    bool CommandsAllowed() const;
    bool Usable(int slot) const;
    int SelectedSourceSlot() const;
    void QueueOrRun(std::function<void()> click);
    void SendSourceOf(int slot);
    void SendCommand(int slot, quint16 value);
    void CommandAcknowledged();
    void EndCommandChain();

    // The drive window the window works on; set by ShowFor.
    TDriveWatch DeviceForm{this, [this](TQuillonDeviceForm* form) { DriveWindowLetGo(form); }};
    // Ticks the painting while polling runs.
    QTimer* ControlPanelTimer = nullptr;

    // The polled cells, in polling order; empty (no value) outside running.
    std::optional<std::vector<TPARAMETER_DATA*>> PollList;
    std::array<std::unique_ptr<TOperateBinding>, SlotCount> ControlSlots;
    std::unique_ptr<TOperateBinding> MaxFreqBinding;
    double MaxFreq = 60.0;
    std::unique_ptr<TOperateBinding> NomCurrentBinding;
    double NomCurrent = 50.0;
    std::array<std::unique_ptr<TOperateBinding>, MaxIniWrites> IniWriteBindings;
    std::array<quint16, MaxIniWrites> IniWriteValues{};
    int IniWriteCount = 0;
    int IniWriteIndex = 0;
    int CloseWriteIndex = 0;
    int CloseWriteCount = 0;
    std::array<quint16, MaxIniWrites> CloseWriteValues{};
    std::array<std::unique_ptr<TOperateBinding>, MaxIniWrites> CloseWriteBindings;
    int CommandSlot = -1;
    QRadioButton* LastFrequencySelection = nullptr;
    quint16 CommandValue = 0;
    bool PCControlActive = false;
    bool RefreshValueBoxes = false;
    int StatusMessageTicks = 0;
    int SequenceState = cpsCloseDone;

    quint16 Node = 0;
    // The chain's request waiting for its result, the command write on the
    // line; 0 when none. Results of other requests never drive them.
    quint32 AwaitedSerial = 0;
    quint32 CommandSerial = 0;
    std::deque<std::function<void()>> QueuedClicks;
    // The registers this window put on the polling list.
    std::vector<quint16> ScanEntries;
    bool Open = false;          // between FormShow and FormClose
    bool InCloseQuery = false;
};

extern TDefaultOperateControlPanel* DefaultOperateControlPanel;
