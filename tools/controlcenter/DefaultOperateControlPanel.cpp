#include "DefaultOperateControlPanel.h"

#include "BarGraph.h"
#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "DeviceType.h"
#include "Parameter.h"
#include "ParameterData.h"
#include "ParameterModificationDialog.h"
#include "QuillonDeviceForm.h"
#include "RequesterCodes.h"
#include "TextConstants.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

TDefaultOperateControlPanel* DefaultOperateControlPanel = nullptr;

namespace {

const QString InitFailedMessage =
    QStringLiteral("Control Panel was unable to be initialized\nbecause communication conflicts occurred!");

// What the control of a slot is, and so which item kind it can show.
enum class TRole { Command, Lamp, ValueBox, BarGraph };

TRole RoleOf(int slot)
{
    if (slot <= 14)
        return TRole::Command;
    if (slot == TDefaultOperateControlPanel::SlotFREQ1 || slot == TDefaultOperateControlPanel::SlotFREQ2)
        return TRole::ValueBox;
    if (slot >= 23 && slot <= 25)
        return TRole::BarGraph;
    return TRole::Lamp;
}

// Lit colours of the lamps, by slot.
QColor LitColour(int slot)
{
    switch (slot) {
    case 15: case 16: return QColor(255, 0, 0);   // fault, stop: red
    case 17: case 18: return QColor(0, 255, 0);   // forward, reverse: lime
    case 19: case 26: return QColor(0, 0, 255);   // PC, drive: blue
    case 20: return QColor(255, 255, 0);          // warning: yellow
    default: return QColor(0, 0, 255);            // the frequency sources, blue under PC control
    }
}

QFrame* MakeLamp(const QString& name, const QString& accessibleName, QWidget* parent)
{
    auto* lamp = new QFrame(parent);
    lamp->setObjectName(name);
    lamp->setAccessibleName(accessibleName);
    lamp->setFixedSize(25, 25);
    lamp->setFrameShape(QFrame::Panel);
    lamp->setFrameShadow(QFrame::Sunken);
    lamp->setAutoFillBackground(true);
    QPalette pal = lamp->palette();
    pal.setColor(QPalette::Window, TDefaultOperateControlPanel::ButtonFace());
    lamp->setPalette(pal);
    return lamp;
}

template <class T> T* Make(const QString& name, const QString& text, QWidget* parent)
{
    auto* widget = new T(text, parent);
    widget->setObjectName(name);
    widget->setAccessibleName(text);
    return widget;
}

} // namespace

const std::array<QString, TDefaultOperateControlPanel::SlotCount> TDefaultOperateControlPanel::SlotKeys = {
    QStringLiteral("STOP"),           QStringLiteral("FORWARD"),        QStringLiteral("REVERSE"),
    QStringLiteral("FEXT1"),          QStringLiteral("FEXT2"),          QStringLiteral("PS1"),
    QStringLiteral("PS2"),            QStringLiteral("PS3"),            QStringLiteral("PS4"),
    QStringLiteral("PS5"),            QStringLiteral("PS6"),            QStringLiteral("PS7"),
    QStringLiteral("FAULT RESET"),    QStringLiteral("PC CONTROL"),     QStringLiteral("DRIVE CONTROL"),
    QStringLiteral("FAULT STATUS"),   QStringLiteral("STOP STATUS"),    QStringLiteral("FORWARD STATUS"),
    QStringLiteral("REVERSE STATUS"), QStringLiteral("PC STATUS"),      QStringLiteral("WARNING STATUS"),
    QStringLiteral("FREQ1"),          QStringLiteral("FREQ2"),          QStringLiteral("FOUT"),
    QStringLiteral("IOUT"),           QStringLiteral("CFREQ"),          QStringLiteral("DRIVE STATUS"),
    QStringLiteral("FEXT1 STATUS"),   QStringLiteral("FEXT2 STATUS"),   QStringLiteral("PS1 STATUS"),
    QStringLiteral("PS2 STATUS"),     QStringLiteral("PS3 STATUS"),     QStringLiteral("PS4 STATUS"),
    QStringLiteral("PS5 STATUS"),     QStringLiteral("PS6 STATUS"),     QStringLiteral("PS7 STATUS"),
};

void TOperateBinding::Unbind()
{
    Item = nullptr;
    Data = nullptr;
}

quint16 OperateWriteValue(quint16 Value, quint16 Mask, quint16 Bits, bool Invert)
{
    const quint16 value = quint16((Value & Mask) | Bits);
    return Invert ? quint16(value ^ 0xFFFF) : value;
}

TDefaultOperateControlPanel::TDefaultOperateControlPanel(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("DefaultOperateControlPanel"));
    EscapeCloses = false;
    setWindowTitle(QStringLiteral("Control Panel"));
    resize(486, 556);
    CreateComponents();
    for (auto& binding : ControlSlots)
        binding = std::make_unique<TOperateBinding>();
    const std::array<QWidget*, SlotCount> controls = {
        StopCmdButton, FWDCmdButton, REVCmdButton, FEXT1RadioButton, FEXT2RadioButton,
        PSRadioButtons[0], PSRadioButtons[1], PSRadioButtons[2], PSRadioButtons[3], PSRadioButtons[4],
        PSRadioButtons[5], PSRadioButtons[6], FaultResetCmdButton, PCControlCmdButton, DriveControlCmdButton,
        FaultStatusIndicator, StopStatusIndicator, FWDStatusIndicator, REVStatusIndicator, PCControlStatusIndicator,
        WarningStatusIndicator, FREQ1EditBox, FREQ2EditBox, OutputFreqBarGraph, OutputCurrentBarGraph,
        CommandFreqBarGraph, DriveControlStatusIndicator, FEXT1StatusIndicator, FEXT2StatusIndicator,
        PSStatusIndicators[0], PSStatusIndicators[1], PSStatusIndicators[2], PSStatusIndicators[3],
        PSStatusIndicators[4], PSStatusIndicators[5], PSStatusIndicators[6],
    };
    for (int slot = 0; slot < SlotCount; ++slot)
        ControlSlots[size_t(slot)]->Control = controls[size_t(slot)];

    ControlPanelTimer = new QTimer(this);
    ControlPanelTimer->setObjectName(QStringLiteral("ControlPanelTimer"));
    ControlPanelTimer->setInterval(PaintIntervalMs);
    connect(ControlPanelTimer, &QTimer::timeout, this, &TDefaultOperateControlPanel::ControlPanelTimerTimer);

    for (QPushButton* button :
         {StopCmdButton, FWDCmdButton, REVCmdButton, FaultResetCmdButton, PCControlCmdButton, DriveControlCmdButton})
        connect(button, &QPushButton::clicked, this, [this, button] { GeneralCommandButtonClick(button); });
    connect(UpdateFreqCmd, &QPushButton::clicked, this, &TDefaultOperateControlPanel::UpdateFreqCmdClick);
    connect(ViewFaultLogButton, &QPushButton::clicked, this, &TDefaultOperateControlPanel::ViewFaultLogButtonClick);
    RegisterRequester();
}

TDefaultOperateControlPanel::~TDefaultOperateControlPanel()
{
    // At program end the window goes without its closing chain; it only
    // leaves the polling list.
    ControlPanelTimer->stop();
    RemoveScanEntries();
    if (CommunicationInterface)
        CommunicationInterface->UnregisterRequester(ridControlPanel);
}

void TDefaultOperateControlPanel::CreateComponents()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 0);
    auto* top = new QHBoxLayout;
    root->addLayout(top);

    // Frequency selection: a lamp, a radio button and (for the two external
    // sources) a value box per row, the button below.
    FrequencyGroupBox = new QGroupBox(QStringLiteral("Frequency Selection"), this);
    FrequencyGroupBox->setObjectName(QStringLiteral("FrequencyGroupBox"));
    auto* frequency = new QGridLayout(FrequencyGroupBox);
    FEXT1StatusIndicator = MakeLamp(QStringLiteral("FEXT1StatusIndicator"), QStringLiteral("External Freq 1 status"),
                                    FrequencyGroupBox);
    FEXT2StatusIndicator = MakeLamp(QStringLiteral("FEXT2StatusIndicator"), QStringLiteral("External Freq 2 status"),
                                    FrequencyGroupBox);
    FEXT1RadioButton = Make<QRadioButton>(QStringLiteral("FEXT1RadioButton"), QStringLiteral("External Freq 1"),
                                          FrequencyGroupBox);
    FEXT2RadioButton = Make<QRadioButton>(QStringLiteral("FEXT2RadioButton"), QStringLiteral("External Freq 2"),
                                          FrequencyGroupBox);
    FREQ1EditBox = new QLineEdit(FrequencyGroupBox);
    FREQ1EditBox->setObjectName(QStringLiteral("FREQ1EditBox"));
    FREQ1EditBox->setAccessibleName(QStringLiteral("External Freq 1 value"));
    FREQ2EditBox = new QLineEdit(FrequencyGroupBox);
    FREQ2EditBox->setObjectName(QStringLiteral("FREQ2EditBox"));
    FREQ2EditBox->setAccessibleName(QStringLiteral("External Freq 2 value"));
    for (QLineEdit* box : {FREQ1EditBox, FREQ2EditBox})
        box->setMaximumWidth(90);
    frequency->addWidget(FEXT1StatusIndicator, 0, 0);
    frequency->addWidget(FEXT1RadioButton, 0, 1);
    frequency->addWidget(FREQ1EditBox, 0, 2);
    frequency->addWidget(FEXT2StatusIndicator, 1, 0);
    frequency->addWidget(FEXT2RadioButton, 1, 1);
    frequency->addWidget(FREQ2EditBox, 1, 2);
    for (int k = 0; k < 7; ++k) {
        const QString number = QString::number(k + 1);
        PSStatusIndicators[size_t(k)] =
            MakeLamp(QStringLiteral("PS%1StatusIndicator").arg(number),
                     QStringLiteral("Preset Speed %1 status").arg(number), FrequencyGroupBox);
        PSRadioButtons[size_t(k)] = Make<QRadioButton>(QStringLiteral("PS%1RadioButton").arg(number),
                                                       QStringLiteral("Preset Speed %1").arg(number),
                                                       FrequencyGroupBox);
        frequency->addWidget(PSStatusIndicators[size_t(k)], k + 2, 0);
        frequency->addWidget(PSRadioButtons[size_t(k)], k + 2, 1, 1, 2);
    }
    UpdateFreqCmd = Make<QPushButton>(QStringLiteral("UpdateFreqCmd"), QStringLiteral("Update Frequency"),
                                      FrequencyGroupBox);
    frequency->addWidget(UpdateFreqCmd, 9, 1, 1, 2);
    top->addWidget(FrequencyGroupBox);

    auto* right = new QVBoxLayout;
    top->addLayout(right);
    const auto lampRow = [](QGridLayout* grid, int row, QFrame* lamp, QWidget* control) {
        if (lamp)
            grid->addWidget(lamp, row, 0);
        grid->addWidget(control, row, 1);
    };

    GroupBox2 = new QGroupBox(QStringLiteral("Control Panel Enables"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* enables = new QGridLayout(GroupBox2);
    DriveControlStatusIndicator = MakeLamp(QStringLiteral("DriveControlStatusIndicator"),
                                           QStringLiteral("Drive Control status"), GroupBox2);
    PCControlStatusIndicator =
        MakeLamp(QStringLiteral("PCControlStatusIndicator"), QStringLiteral("PC Control status"), GroupBox2);
    DriveControlCmdButton =
        Make<QPushButton>(QStringLiteral("DriveControlCmdButton"), QStringLiteral("Drive Control"), GroupBox2);
    PCControlCmdButton =
        Make<QPushButton>(QStringLiteral("PCControlCmdButton"), QStringLiteral("PC Control"), GroupBox2);
    lampRow(enables, 0, DriveControlStatusIndicator, DriveControlCmdButton);
    lampRow(enables, 1, PCControlStatusIndicator, PCControlCmdButton);
    right->addWidget(GroupBox2);

    GroupBox3 = new QGroupBox(QStringLiteral("Control Signals"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* signalsGrid = new QGridLayout(GroupBox3);
    FWDStatusIndicator = MakeLamp(QStringLiteral("FWDStatusIndicator"), QStringLiteral("Forward status"), GroupBox3);
    StopStatusIndicator = MakeLamp(QStringLiteral("StopStatusIndicator"), QStringLiteral("Stop status"), GroupBox3);
    REVStatusIndicator = MakeLamp(QStringLiteral("REVStatusIndicator"), QStringLiteral("Reverse status"), GroupBox3);
    FWDCmdButton = Make<QPushButton>(QStringLiteral("FWDCmdButton"), QStringLiteral("Forward"), GroupBox3);
    StopCmdButton = Make<QPushButton>(QStringLiteral("StopCmdButton"), QStringLiteral("Stop"), GroupBox3);
    REVCmdButton = Make<QPushButton>(QStringLiteral("REVCmdButton"), QStringLiteral("Reverse"), GroupBox3);
    FaultResetCmdButton =
        Make<QPushButton>(QStringLiteral("FaultResetCmdButton"), QStringLiteral("Fault Reset"), GroupBox3);
    lampRow(signalsGrid, 0, FWDStatusIndicator, FWDCmdButton);
    lampRow(signalsGrid, 1, StopStatusIndicator, StopCmdButton);
    lampRow(signalsGrid, 2, REVStatusIndicator, REVCmdButton);
    lampRow(signalsGrid, 3, nullptr, FaultResetCmdButton);
    right->addWidget(GroupBox3);

    GroupBox6 = new QGroupBox(QStringLiteral("Fault Indicators"), this);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    auto* faults = new QGridLayout(GroupBox6);
    FaultStatusIndicator = MakeLamp(QStringLiteral("FaultStatusIndicator"), QStringLiteral("Fault"), GroupBox6);
    WarningStatusIndicator = MakeLamp(QStringLiteral("WarningStatusIndicator"), QStringLiteral("Warning"), GroupBox6);
    auto* faultLabel = new QLabel(QStringLiteral("Fault"), GroupBox6);
    auto* warningLabel = new QLabel(QStringLiteral("Warning"), GroupBox6);
    lampRow(faults, 0, FaultStatusIndicator, faultLabel);
    lampRow(faults, 1, WarningStatusIndicator, warningLabel);
    ViewFaultLogButton =
        Make<QPushButton>(QStringLiteral("ViewFaultLogButton"), QStringLiteral("View Fault Log"), GroupBox6);
    faults->addWidget(ViewFaultLogButton, 2, 0, 1, 2);
    right->addWidget(GroupBox6);

    // The three bar graphs along the bottom.
    auto* bars = new QHBoxLayout;
    root->addLayout(bars, 1);
    const auto barBox = [this, bars](const QString& name, const QString& caption) {
        auto* box = new QGroupBox(caption, this);
        auto* layout = new QVBoxLayout(box);
        auto* bar = new TBarGraph(caption, box);
        bar->setObjectName(name);
        layout->addWidget(bar);
        bars->addWidget(box);
        return bar;
    };
    OutputFreqBarGraph = barBox(QStringLiteral("OutputFreqBarGraph"), QStringLiteral("Output Freq (Hz)"));
    CommandFreqBarGraph = barBox(QStringLiteral("CommandFreqBarGraph"), QStringLiteral("Command Freq (Hz)"));
    OutputCurrentBarGraph = barBox(QStringLiteral("OutputCurrentBarGraph"), QStringLiteral("Output Current (A)"));

    ControlPanelStatusBar = new QStatusBar(this);
    ControlPanelStatusBar->setObjectName(QStringLiteral("ControlPanelStatusBar"));
    ControlPanelStatusBar->setAccessibleName(QStringLiteral("Communication status"));
    ControlPanelStatusBar->setSizeGripEnabled(false);
    ControlPanelStatusText = new QLabel(ControlPanelStatusBar);
    ControlPanelStatusText->setObjectName(QStringLiteral("ControlPanelStatusText"));
    ControlPanelStatusText->setTextFormat(Qt::PlainText);
    // A long text does not widen the window; its tool tip holds it whole.
    ControlPanelStatusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ControlPanelStatusBar->addWidget(ControlPanelStatusText, 1);
    CommandPendingLabel = new QLabel(ControlPanelStatusBar);
    CommandPendingLabel->setObjectName(QStringLiteral("CommandPendingLabel"));
    CommandPendingLabel->setTextFormat(Qt::PlainText);
    QFont bold = CommandPendingLabel->font();
    bold.setBold(true);
    CommandPendingLabel->setFont(bold);
    CommandPendingLabel->setVisible(false);
    ControlPanelStatusBar->addPermanentWidget(CommandPendingLabel);
    root->addWidget(ControlPanelStatusBar);
}

void TDefaultOperateControlPanel::RegisterRequester()
{
    if (CommunicationInterface)
        CommunicationInterface->RegisterRequester(ridControlPanel, this, &TDefaultOperateControlPanel::OnReadReply,
                                                  &TDefaultOperateControlPanel::OnError,
                                                  &TDefaultOperateControlPanel::OnWriteReply);
}

int TDefaultOperateControlPanel::LanguageSlot() const
{
    return Host ? Host->LanguageIndex() : 0;
}

QColor TDefaultOperateControlPanel::ButtonFace()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

QColor TDefaultOperateControlPanel::LampColour(const QWidget* Lamp)
{
    return Lamp->palette().color(QPalette::Window);
}

// --- Opening -------------------------------------------------------------------

void TDefaultOperateControlPanel::ShowFor(TQuillonDeviceForm* form)
{
    if (!form)
        return;
    if (Open) {
        // Open on its drive already: it stays there.
        raise();
        activateWindow();
        return;
    }
    DeviceForm.Watch(form);
    show();
    FormShow();
}

void TDefaultOperateControlPanel::UnbindAll()
{
    for (auto& binding : ControlSlots)
        binding->Unbind();
    MaxFreqBinding.reset();
    NomCurrentBinding.reset();
    for (auto& binding : IniWriteBindings)
        binding.reset();
    for (auto& binding : CloseWriteBindings)
        binding.reset();
    IniWriteCount = 0;
    CloseWriteCount = 0;
}

// Every binding the window has: the slots' and the chain items'.
std::vector<TOperateBinding*> TDefaultOperateControlPanel::AllBindings() const
{
    std::vector<TOperateBinding*> all;
    for (const auto& binding : ControlSlots)
        all.push_back(binding.get());
    for (TOperateBinding* binding : {MaxFreqBinding.get(), NomCurrentBinding.get()})
        if (binding)
            all.push_back(binding);
    for (const auto* bindings : {&IniWriteBindings, &CloseWriteBindings})
        for (const auto& binding : *bindings)
            if (binding)
                all.push_back(binding.get());
    return all;
}

bool TDefaultOperateControlPanel::HoldsDriveData() const
{
    const std::vector<TOperateBinding*> all = AllBindings();
    return std::any_of(all.begin(), all.end(),
                       [](const TOperateBinding* binding) { return binding->Item || binding->Data; });
}

int TDefaultOperateControlPanel::ChainItemCount() const
{
    return int(bool(MaxFreqBinding)) + int(bool(NomCurrentBinding)) + IniWriteCount + CloseWriteCount;
}

void TDefaultOperateControlPanel::FormShow()
{
    RegisterRequester();
    CentreOnScreen();
    UnbindAll();
    ForgetRequests();
    StatusMessageTicks = 0;
    SetStatusText(QString());
    Node = DeviceForm && DeviceForm->Device ? quint16(DeviceForm->Device->NodeAddress) : quint16(0);
    const QString name = DeviceForm && DeviceForm->Device ? DeviceForm->Device->Name : QString();
    setWindowTitle(QStringLiteral("Control Panel - ") + name + QStringLiteral(" (Node ") + QString::number(Node) +
                   QStringLiteral(")"));
    for (const auto& binding : ControlSlots) {
        binding->Control->setVisible(false);
        binding->Control->setEnabled(false);
    }
    ShowNeutral();
    if (DeviceForm && DeviceForm->DPFDefinition && DeviceForm->DPFDefinition->Operate) {
        for (const auto& item : DeviceForm->DPFDefinition->Operate->Controls)
            BindOperateItem(*item);
    }
    PCControlActive = false;
    UpdateControlEnables();
    Open = true;
    SequenceState = cpsReadMaxFreq;
    AdvanceSequence();
}

void TDefaultOperateControlPanel::BindOperateItem(const OPERATE& Item)
{
    if (!DeviceForm)
        return;
    // An item whose parameter has no cell can neither be read nor written.
    TPARAMETER_DATA* cell = DeviceForm->Cell(DeviceForm->FindParameterByNumber(Item.ParameterNumber));
    if (!cell || !cell->Parameter)
        return;
    const auto bind = [&](TOperateBinding& binding) {
        binding.Item = &Item;
        binding.Data = cell;
        binding.Address = cell->Parameter->ModbusAddress;
        binding.Mask = Item.Mask;
        binding.Bits = Item.Bits;
        binding.Invert = Item.Invert;
    };
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (SlotKeys[size_t(slot)] != Item.Key)
            continue;
        TOperateBinding& binding = *ControlSlots[size_t(slot)];
        bind(binding);
        binding.Control->setVisible(Item.Enabled);
        binding.Control->setEnabled(Item.Enabled && Item.Kind != 3);
        return;
    }
    if (!Item.Enabled)
        return;
    const auto make = [&] {
        auto binding = std::make_unique<TOperateBinding>();
        bind(*binding);
        return binding;
    };
    const QString& key = Item.Key;
    if (key == QLatin1String("MAXFREQ"))
        MaxFreqBinding = make();
    else if (key == QLatin1String("DRVNOMCURR"))
        NomCurrentBinding = make();
    else if (key == QLatin1String("INI_WRITE_1") || key == QLatin1String("INI_WRITE_2") ||
             key == QLatin1String("INI_WRITE_3")) {
        if (IniWriteCount < MaxIniWrites)
            IniWriteBindings[size_t(IniWriteCount++)] = make();
    } else if (key == QLatin1String("CL_WRITE_1") || key == QLatin1String("CL_WRITE_2") ||
               key == QLatin1String("CL_WRITE_3")) {
        if (CloseWriteCount < MaxIniWrites)
            CloseWriteBindings[size_t(CloseWriteCount++)] = make();
    }
}

// --- The chains ------------------------------------------------------------------

void TDefaultOperateControlPanel::ReadRegister(const TOperateBinding& binding)
{
    AwaitedSerial = CommunicationInterface
                        ? CommunicationInterface->ReadHoldingRegisters(Node, binding.Address, 1, ridControlPanel)
                        : 0;
}

void TDefaultOperateControlPanel::WriteRegister(quint16 Address, quint16 Value, quint32& Serial)
{
    // The interface copies the value into the request at once.
    const qint16 value = qint16(Value);
    Serial = CommunicationInterface
                 ? CommunicationInterface->PresetHoldingRegisters(Node, Address, 1, &value, ridControlPanel)
                 : 0;
}

void TDefaultOperateControlPanel::AdvanceSequence()
{
    for (;;) {
        switch (SequenceState) {
        case cpsReadMaxFreq:
            if (MaxFreqBinding) {
                ReadRegister(*MaxFreqBinding);
                return;
            }
            MaxFreq = 60.0;
            SequenceState = cpsReadNomCurrent;
            continue;
        case cpsReadNomCurrent:
            IniWriteIndex = 0;
            if (NomCurrentBinding) {
                ReadRegister(*NomCurrentBinding);
                return;
            }
            NomCurrent = 50.0;
            SequenceState = cpsIniWriteRead;
            continue;
        case cpsIniWriteRead:
            if (IniWriteIndex < IniWriteCount && IniWriteBindings[size_t(IniWriteIndex)]) {
                ReadRegister(*IniWriteBindings[size_t(IniWriteIndex)]);
                return;
            }
            SequenceState = cpsStartPolling;
            continue;
        case cpsIniWriteWrite: {
            const TOperateBinding& binding = *IniWriteBindings[size_t(IniWriteIndex)];
            quint16& value = IniWriteValues[size_t(IniWriteIndex)];
            value = OperateWriteValue(value, binding.Mask, binding.Bits, binding.Invert);
            WriteRegister(binding.Address, value, AwaitedSerial);
            return;
        }
        case cpsStartPolling:
            StartPolling();
            SequenceState = cpsRunning;
            UpdateControlEnables();
            return;
        case cpsRunning:
            return;
        case cpsCloseWriteRead:
            if (CloseWriteIndex < CloseWriteCount && CloseWriteBindings[size_t(CloseWriteIndex)]) {
                ReadRegister(*CloseWriteBindings[size_t(CloseWriteIndex)]);
                return;
            }
            SequenceState = cpsCloseDone;
            CloseWhenAllowed();
            return;
        case cpsCloseWriteWrite: {
            const TOperateBinding& binding = *CloseWriteBindings[size_t(CloseWriteIndex)];
            quint16& value = CloseWriteValues[size_t(CloseWriteIndex)];
            value = OperateWriteValue(value, binding.Mask, binding.Bits, binding.Invert);
            WriteRegister(binding.Address, value, AwaitedSerial);
            return;
        }
        default:
            SequenceState = cpsInitFailed;
            AwaitedSerial = 0;
            platform::MessageBox(InitFailedMessage, txt::Error, platform::TMsgIcon::Error, platform::mbOK);
            CloseWhenAllowed();
            return;
        }
    }
}

// The chain has reached a state in which the window may close: inside a
// close request that request goes on and closes it, otherwise it closes now.
void TDefaultOperateControlPanel::CloseWhenAllowed()
{
    if (!InCloseQuery && isVisible())
        done(platform::mrCancel);
}

void TDefaultOperateControlPanel::SequenceRead(quint16 Value)
{
    switch (SequenceState) {
    case cpsReadMaxFreq:
    case cpsReadNomCurrent: {
        const bool maxFreq = SequenceState == cpsReadMaxFreq;
        const TOperateBinding* binding = maxFreq ? MaxFreqBinding.get() : NomCurrentBinding.get();
        double scaled = maxFreq ? 60.0 : 50.0;
        if (binding && binding->Data) {
            binding->Data->Value = Value;
            scaled = binding->Data->GetScaledValue();
        }
        (maxFreq ? MaxFreq : NomCurrent) = scaled;
        SequenceState = maxFreq ? cpsReadNomCurrent : cpsIniWriteRead;
        break;
    }
    case cpsIniWriteRead:
        if (TPARAMETER_DATA* cell = IniWriteBindings[size_t(IniWriteIndex)]->Data)
            cell->Value = Value;
        IniWriteValues[size_t(IniWriteIndex)] = Value;
        SequenceState = cpsIniWriteWrite;
        break;
    case cpsCloseWriteRead:
        if (TPARAMETER_DATA* cell = CloseWriteBindings[size_t(CloseWriteIndex)]->Data)
            cell->Value = Value;
        CloseWriteValues[size_t(CloseWriteIndex)] = Value;
        SequenceState = cpsCloseWriteWrite;
        break;
    default:
        return;
    }
    AdvanceSequence();
}

void TDefaultOperateControlPanel::SequenceWritten()
{
    if (SequenceState == cpsIniWriteWrite) {
        ++IniWriteIndex;
        SequenceState = cpsIniWriteRead;
    } else if (SequenceState == cpsCloseWriteWrite) {
        ++CloseWriteIndex;
        SequenceState = cpsCloseWriteRead;
    } else {
        return;
    }
    AdvanceSequence();
}

void TDefaultOperateControlPanel::SequenceFailed()
{
    if (SequenceState >= cpsReadMaxFreq && SequenceState <= cpsIniWriteWrite) {
        SequenceState = cpsInitFailed;
    } else if (SequenceState == cpsCloseWriteRead || SequenceState == cpsCloseWriteWrite) {
        // A register that cannot be read or written is skipped.
        ++CloseWriteIndex;
        SequenceState = cpsCloseWriteRead;
    } else {
        return;
    }
    AdvanceSequence();
}

void TDefaultOperateControlPanel::ScaleBarGraphs(double maxFreq, double nomCurrent)
{
    OutputFreqBarGraph->BarScaleMax = maxFreq;
    OutputFreqBarGraph->SetBarTickSpace(maxFreq < 120.01 ? 10.0 : maxFreq < 180.01 ? 15.0 : 20.0);
    OutputFreqBarGraph->UpdateGraph();

    CommandFreqBarGraph->BarScaleMax = maxFreq;
    CommandFreqBarGraph->SetBarTickSpace(OutputFreqBarGraph->BarTickSpace());
    CommandFreqBarGraph->UpdateGraph();

    OutputCurrentBarGraph->BarScaleMax = 2.0 * nomCurrent;
    // Half the nominal current, cut down to a tenth.
    OutputCurrentBarGraph->SetBarTickSpace(std::floor(nomCurrent * 0.5 * 10.0) * 0.1);
    OutputCurrentBarGraph->BarSetpointValue = 0.0;
    OutputCurrentBarGraph->BarLowAlarmValue = 0.0;
    OutputCurrentBarGraph->BarHighAlarmValue = nomCurrent;
    OutputCurrentBarGraph->BarAlarmMarksEnable = true;
    OutputCurrentBarGraph->UpdateGraph();
}

void TDefaultOperateControlPanel::StartPolling()
{
    ScaleBarGraphs(MaxFreq, NomCurrent);
    PollList.emplace();
    if (DeviceForm && DeviceForm->DPFDefinition && DeviceForm->DPFDefinition->Operate) {
        for (const PARAMETER* parameter : DeviceForm->DPFDefinition->Operate->PolledParameters) {
            TPARAMETER_DATA* cell = DeviceForm->Cell(DeviceForm->FindParameterByNumber(parameter->Number));
            if (!cell || !cell->Parameter)
                continue;
            PollList->push_back(cell);
            const quint16 address = cell->Parameter->ModbusAddress;
            if (CommunicationInterface &&
                CommunicationInterface->AddScanItem(qint16(Node), qint16(address), 1000, ridControlPanel))
                ScanEntries.push_back(address);
        }
    }
    ControlPanelTimer->start();
    RefreshValueBoxes = true;
}

void TDefaultOperateControlPanel::RemoveScanEntries()
{
    if (CommunicationInterface) {
        for (const quint16 address : ScanEntries)
            CommunicationInterface->RemoveScanItem(qint16(Node), qint16(address), ridControlPanel);
    }
    ScanEntries.clear();
}

// --- Closing -----------------------------------------------------------------------

bool TDefaultOperateControlPanel::FormCloseQuery()
{
    if (SequenceState == cpsInitFailed || SequenceState == cpsCloseDone)
        return true;
    // The closing chain runs first; the window closes when it ends, at once
    // when there is nothing to write.
    CloseWriteIndex = 0;
    SequenceState = cpsCloseWriteRead;
    AwaitedSerial = 0;
    InCloseQuery = true;
    AdvanceSequence();
    InCloseQuery = false;
    return SequenceState == cpsCloseDone;
}

void TDefaultOperateControlPanel::FormClose()
{
    ControlPanelTimer->stop();
    RemoveScanEntries();
    PollList.reset();
    UnbindAll();
    ForgetRequests();
    if (!Open)
        return;
    Open = false;
    platform::MessageBox(txt::ControlCenterStopNotice, txt::Information, platform::TMsgIcon::Information,
                         platform::mbOK);
}

// The results of the requests still out no longer drive anything, and the
// clicks that waited are not sent.
void TDefaultOperateControlPanel::ForgetRequests()
{
    CommandSlot = -1;
    CommandSerial = 0;
    AwaitedSerial = 0;
    QueuedClicks.clear();
    ShowCommandState();
}

// The drive window closes or frees its buffer: the window lets go of its
// cells and polling entries, then still runs its closing chain from the
// registers it copied, and closes.
void TDefaultOperateControlPanel::DriveWindowLetGo(TQuillonDeviceForm* form)
{
    if (form != DeviceForm)
        return;
    ControlPanelTimer->stop();
    RemoveScanEntries();
    if (PollList)
        PollList->clear();
    for (TOperateBinding* binding : AllBindings())
        binding->Unbind();
    DeviceForm.Watch(nullptr);
    QueuedClicks.clear();
    ShowCommandState();
    if (!Open || SequenceState == cpsCloseWriteRead || SequenceState == cpsCloseWriteWrite)
        return;
    done(platform::mrCancel);
}

void TDefaultOperateControlPanel::ProgramEnding()
{
    ControlPanelTimer->stop();
    RemoveScanEntries();
    DeviceForm.Watch(nullptr);
    ForgetRequests();
    Open = false;
    // A close request that still comes (the event loop closes every window
    // as it ends) is allowed at once and writes nothing.
    SequenceState = cpsCloseDone;
    hide();
}

// --- Results of requester 110 ------------------------------------------------------

void TDefaultOperateControlPanel::OnReadReply(const TRequestIdentity& Request, const qint16* Values)
{
    if (AwaitedSerial != 0 && Request.Serial == AwaitedSerial) {
        AwaitedSerial = 0;
        SequenceRead(quint16(Values[0]));
        return;
    }
    // Any other read is a polling read: it only stores; the timer paints.
    if (!PollList || Request.Node != Node)
        return;
    for (int k = 0; k < Request.Count; ++k) {
        const quint16 address = quint16(Request.Address + k);
        for (TPARAMETER_DATA* cell : *PollList) {
            if (cell->Parameter->ModbusAddress != address)
                continue;
            cell->Value = quint16(Values[k]);
            cell->PreviousStatus = cell->Status;
            cell->Status = 0;
        }
    }
}

void TDefaultOperateControlPanel::OnWriteReply(const TRequestIdentity& Request)
{
    if (AwaitedSerial != 0 && Request.Serial == AwaitedSerial) {
        AwaitedSerial = 0;
        SequenceWritten();
        return;
    }
    if (CommandSerial != 0 && Request.Serial == CommandSerial) {
        CommandSerial = 0;
        CommandAcknowledged();
    }
}

void TDefaultOperateControlPanel::OnError(const TRequestIdentity& Request, int ErrorCode, const QString&)
{
    if (AwaitedSerial != 0 && Request.Serial == AwaitedSerial) {
        AwaitedSerial = 0;
        SequenceFailed();
        return;
    }
    if (CommandSerial != 0 && Request.Serial == CommandSerial) {
        CommandSerial = 0;
        ShowCommError(Request.Address, ErrorCode);
        // The clicks behind it were meant for the state the user saw then;
        // sent now, seconds later, the drive would act on them unasked.
        QueuedClicks.clear();
        EndCommandChain();
        return;
    }
    if (PollList && Request.Node == Node)
        ShowCommError(Request.Address, ErrorCode);
}

void TDefaultOperateControlPanel::ShowCommError(quint16 Address, int ErrorCode)
{
    QString text = QStringLiteral("Error Reading or Writing Parameter");
    if (PollList) {
        for (const TPARAMETER_DATA* cell : *PollList) {
            if (cell->Parameter->ModbusAddress == Address) {
                text = QStringLiteral("Error Reading or Writing ") + LangText(cell->Parameter->Name, LanguageSlot()) +
                       QStringLiteral(": ") + TCommunicationInterface::GetErrorText(ErrorCode);
                break;
            }
        }
    }
    SetStatusText(text);
    StatusMessageTicks = 2;
}

void TDefaultOperateControlPanel::SetStatusText(const QString& text)
{
    ControlPanelStatusText->setText(text);
    ControlPanelStatusText->setToolTip(text);
}

// While a command's write is out the status bar says so, with the clicks
// that wait behind it.
void TDefaultOperateControlPanel::ShowCommandState()
{
    const bool pending = CommandSerial != 0;
    QString text;
    if (pending) {
        text = QStringLiteral("Command pending");
        if (!QueuedClicks.empty())
            text += QStringLiteral(", %1 more waiting").arg(QueuedClicks.size());
    }
    CommandPendingLabel->setText(text);
    CommandPendingLabel->setVisible(pending);
}

// --- Running: painting ----------------------------------------------------------------

void TDefaultOperateControlPanel::PaintLamp(int slot, bool lit)
{
    QWidget* lamp = ControlSlots[size_t(slot)]->Control;
    QColor colour = ButtonFace();
    if (lit) {
        const bool source = slot >= SlotFEXT1Status && slot <= SlotPS7Status;
        if (!source || PCControlActive)
            colour = LitColour(slot);
    }
    QPalette pal = lamp->palette();
    pal.setColor(QPalette::Window, colour);
    lamp->setPalette(pal);
    lamp->setAccessibleDescription(colour == ButtonFace() ? QStringLiteral("Off") : QStringLiteral("On"));
}

// Lamps off, bars empty, value boxes blank: nothing of an earlier opening
// (another drive's state) shows before this drive's first tick, nor after an
// opening that fails.
void TDefaultOperateControlPanel::ShowNeutral()
{
    for (int slot = 0; slot < SlotCount; ++slot)
        if (RoleOf(slot) == TRole::Lamp)
            PaintLamp(slot, false);
    const double empty = 0.0;
    for (TBarGraph* bar : {OutputFreqBarGraph, CommandFreqBarGraph, OutputCurrentBarGraph})
        bar->UpdateDynData(&empty);
    FREQ1EditBox->clear();
    FREQ2EditBox->clear();
}

void TDefaultOperateControlPanel::ControlPanelTimerTimer()
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        const TOperateBinding& binding = *ControlSlots[size_t(slot)];
        if (!binding.Item || !binding.Data || !binding.Control->isVisibleTo(this))
            continue;
        const TPARAMETER_DATA& cell = *binding.Data;
        const TRole role = RoleOf(slot);
        // A kind that does not fit its control paints nothing.
        switch (binding.Item->Kind) {
        case 3:
            if (role == TRole::BarGraph && cell.Status == 0) {
                const double value = cell.GetScaledValue();
                static_cast<TBarGraph*>(binding.Control)->UpdateDynData(&value);
            }
            break;
        case 1:
            if (role == TRole::Lamp && cell.Status == 0) {
                const bool lit = ((cell.Value & binding.Mask) == binding.Bits) != binding.Invert;
                if (slot == SlotPCStatus)
                    PCControlActive = lit;
                PaintLamp(slot, lit);
            }
            break;
        case 2:
            if (role == TRole::ValueBox && RefreshValueBoxes) {
                auto* box = static_cast<QLineEdit*>(binding.Control);
                box->setPalette(QApplication::palette());
                box->setText(cell.Parameter->FormatValue(cell.Value, LanguageSlot()));
            }
            break;
        default:
            break;
        }
    }
    if (StatusMessageTicks > 0)
        --StatusMessageTicks;
    else
        SetStatusText(QString());
    RefreshValueBoxes = false;
    UpdateControlEnables();
}

void TDefaultOperateControlPanel::UpdateControlEnables()
{
    const bool pc = PCControlActive;
    FrequencyGroupBox->setEnabled(pc);
    for (int slot = SlotFEXT1; slot <= SlotPS7; ++slot)
        ControlSlots[size_t(slot)]->Control->setEnabled(pc);
    for (int slot = SlotFEXT1Status; slot <= SlotPS7Status; ++slot)
        ControlSlots[size_t(slot)]->Control->setEnabled(pc);
    for (QWidget* control : std::initializer_list<QWidget*>{FREQ1EditBox, FREQ2EditBox, UpdateFreqCmd, FWDCmdButton,
                                                            StopCmdButton, REVCmdButton, FaultResetCmdButton})
        control->setEnabled(pc);
    // Control can be handed over at any time once the drive is set up.
    for (const int slot : {13, 14}) {
        const TOperateBinding& binding = *ControlSlots[size_t(slot)];
        binding.Control->setEnabled(binding.Item && binding.Item->Enabled && CommandsAllowed());
    }
}

// --- Running: commands --------------------------------------------------------------

bool TDefaultOperateControlPanel::CommandsAllowed() const
{
    return Open && DeviceForm && PollList &&
           (SequenceState == cpsRunning || SequenceState == cpsCloseWriteRead ||
            SequenceState == cpsCloseWriteWrite);
}

// The slot's control is shown and its item has a cell to write.
bool TDefaultOperateControlPanel::Usable(int slot) const
{
    const TOperateBinding& binding = *ControlSlots[size_t(slot)];
    return binding.Item && binding.Data && binding.Control->isVisibleTo(this);
}

int TDefaultOperateControlPanel::SelectedSourceSlot() const
{
    for (int slot = SlotFEXT1; slot <= SlotPS7; ++slot) {
        if (Usable(slot) && static_cast<QRadioButton*>(ControlSlots[size_t(slot)]->Control)->isChecked())
            return slot;
    }
    return -1;
}

// A click while a command waits for its acknowledgement runs after that
// chain has ended, so each write is built from the value the one before left.
void TDefaultOperateControlPanel::QueueOrRun(std::function<void()> click)
{
    if (CommandSerial != 0) {
        if (int(QueuedClicks.size()) < MaxQueuedClicks)
            QueuedClicks.push_back(std::move(click));
    } else {
        click();
        if (CommandSerial == 0)
            CommandSlot = -1;
    }
    ShowCommandState();
}

void TDefaultOperateControlPanel::GeneralCommandButtonClick(QObject* Sender)
{
    if (!CommandsAllowed())
        return;
    QueueOrRun([this, Sender] {
        for (int slot = 0; slot < SlotCount; ++slot) {
            if (ControlSlots[size_t(slot)]->Control == Sender && Usable(slot)) {
                SendSourceOf(slot);
                return;
            }
        }
    });
}

void TDefaultOperateControlPanel::UpdateFreqCmdClick()
{
    if (!CommandsAllowed())
        return;
    QueueOrRun([this] {
        CommandSlot = -1;
        const int source = SelectedSourceSlot();
        if (source < 0)
            return;
        auto* selected = static_cast<QRadioButton*>(ControlSlots[size_t(source)]->Control);
        const bool again = selected == LastFrequencySelection;
        const int box = source == SlotFEXT1 ? SlotFREQ1 : source == SlotFEXT2 ? SlotFREQ2 : -1;
        // The typed frequency goes first, but only from a box that is shown
        // and bound; otherwise the source alone is written.
        if (again && box >= 0 && Usable(box)) {
            LastFrequencySelection = selected;
            const TOperateBinding& binding = *ControlSlots[size_t(box)];
            quint16 value = 0;
            if (TParameterModificationDialog::ParseNumeric(static_cast<QLineEdit*>(binding.Control)->text(),
                                                            *binding.Data->Parameter, &value))
                SendCommand(box, value);
            return;
        }
        LastFrequencySelection = selected;
        SendSourceOf(source);
    });
}

void TDefaultOperateControlPanel::SendSourceOf(int slot)
{
    const TOperateBinding& binding = *ControlSlots[size_t(slot)];
    SendCommand(slot, OperateWriteValue(binding.Data->Value, binding.Mask, binding.Bits, binding.Invert));
}

void TDefaultOperateControlPanel::SendCommand(int slot, quint16 value)
{
    CommandSlot = slot;
    CommandValue = value;
    WriteRegister(ControlSlots[size_t(slot)]->Address, value, CommandSerial);
}

void TDefaultOperateControlPanel::CommandAcknowledged()
{
    const int slot = CommandSlot;
    if (slot >= 0) {
        const TOperateBinding& written = *ControlSlots[size_t(slot)];
        if (written.Data)
            written.Data->Value = CommandValue;
        // A typed frequency is followed by the second one, then by the source.
        if (slot == SlotFREQ1 && Usable(SlotFREQ2)) {
            const TOperateBinding& binding = *ControlSlots[size_t(SlotFREQ2)];
            quint16 value = 0;
            if (TParameterModificationDialog::ParseNumeric(FREQ2EditBox->text(), *binding.Data->Parameter, &value))
                SendCommand(SlotFREQ2, value);
        } else if (slot == SlotFREQ1 || slot == SlotFREQ2) {
            const int source = SelectedSourceSlot();
            if (source >= 0 && CommandsAllowed())
                SendSourceOf(source);
        }
    }
    if (CommandSerial == 0)
        EndCommandChain();
}

// The chain is over: the clicks that waited for it run one after another
// until one of them puts a write on the line.
void TDefaultOperateControlPanel::EndCommandChain()
{
    CommandSlot = -1;
    CommandSerial = 0;
    while (CommandSerial == 0 && !QueuedClicks.empty()) {
        if (!CommandsAllowed()) {
            QueuedClicks.clear();
            break;
        }
        const std::function<void()> next = std::move(QueuedClicks.front());
        QueuedClicks.pop_front();
        next();
    }
    if (CommandSerial == 0)
        CommandSlot = -1;
    ShowCommandState();
}

void TDefaultOperateControlPanel::ViewFaultLogButtonClick()
{
    if (!DeviceForm)
        return;
    DeviceForm->FaultLogReportMode = false;
    DeviceForm->FaultLogPopupItemEvent(ViewFaultLogButton);
}
