// The control center's construction and layout. Its other rooms: the
// bindings of the [Operate] items (...Bindings.cpp), the opening and closing
// chains (...OpeningClosing.cpp), what it shows (...Display.cpp) and its
// commands (...Commands.cpp).
#include "DefaultOperateControlPanel.h"

#include "BarGraph.h"
#include "CommunicationInterface.h"
#include "RequesterCodes.h"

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

// Starts null; neither the constructor nor the destructor changes it.
TDefaultOperateControlPanel* DefaultOperateControlPanel = nullptr;

namespace {

// A lamp is a small frame whose colour is the Window role of its own palette. That role is painted
// only because autoFillBackground is on. It starts unlit, in the button face colour, and belongs
// to its parent.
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

// Fits widget classes that are constructed from a text and a parent, here push and radio buttons.
// The visible text doubles as the accessible name.
template <class T> T* Make(const QString& name, const QString& text, QWidget* parent)
{
    auto* widget = new T(text, parent);
    widget->setObjectName(name);
    widget->setAccessibleName(text);
    return widget;
}

} // namespace

// The order matters: the widgets must exist before their pointers go into the slot table, and the
// bindings before the table is copied into them. Registering comes last, so that no result can
// reach a half-built window.
TDefaultOperateControlPanel::TDefaultOperateControlPanel(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("DefaultOperateControlPanel"));
    EscapeCloses = false;
    setWindowTitle(QStringLiteral("Control Panel"));
    resize(486, 556);
    CreateComponents();
    // Each slot gets its own binding object, still without an item; binding an [Operate] item
    // fills it later.
    for (auto& binding : ControlSlots)
        binding = std::make_unique<TOperateBinding>();
    // The position in this table is the slot number, so it must keep the order of SlotKeys and
    // agree with the Slot constants. The nine frequency sources take slots 3 to 11 and their lamps
    // 27 to 35 in the same order, 24 apart: External Freq 1 is 3 and 27, Preset Speed 7 is 11 and
    // 35. An entry too few would still compile and leave the last pointer null.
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
    // The bindings only refer to the widgets; as children of this window the widgets are deleted
    // by Qt.
    for (int slot = 0; slot < SlotCount; ++slot)
        ControlSlots[size_t(slot)]->Control = controls[size_t(slot)];

    // Only set up here, not started: the timer has work to do only while polling runs.
    ControlPanelTimer = new QTimer(this);
    ControlPanelTimer->setObjectName(QStringLiteral("ControlPanelTimer"));
    ControlPanelTimer->setInterval(PaintIntervalMs);
    connect(ControlPanelTimer, &QTimer::timeout, this, &TDefaultOperateControlPanel::ControlPanelTimerTimer);

    // The six command buttons share one handler, which gets the button to tell them apart. The
    // lambda copies the pointer, because the loop variable is gone by the time of a click. The
    // radio buttons are not connected here.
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
    // Done while the communication interface still knows this requester.
    RemoveScanEntries();
    // The interface may already be gone at program end. If it is not, it still holds this object
    // and its handlers from RegisterRequester, and a late result would call into a deleted window.
    if (CommunicationInterface)
        CommunicationInterface->UnregisterRequester(ridControlPanel);
}

// Builds the window from top to bottom: the frequency sources on the left with three groups beside
// them, then the bar graphs, then the status bar. Each widget gets a parent, which deletes it. The
// members set here are what the slot table in the constructor reads, so a control that belongs to
// a slot must be created here.
void TDefaultOperateControlPanel::CreateComponents()
{
    auto* root = new QVBoxLayout(this);
    // No margin at the bottom, so that the status bar sits on the window's edge.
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
    // All nine radio buttons share this group box as parent, which makes them exclude one another;
    // one with another parent could stay checked beside them.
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
    // The names count from 1, the arrays from 0, and the first two rows are taken: k = 0 is Preset
    // Speed 1 in row 2, k = 6 is Preset Speed 7 in row 8. The button below therefore goes in row
    // 9. A preset has no value box, so its radio button spans both columns.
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
    // Puts the lamp in column 0 and the control in column 1. Without a lamp column 0 stays empty,
    // and the control still lines up with those above it.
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
    // Fault Reset has no lamp of its own.
    lampRow(signalsGrid, 3, nullptr, FaultResetCmdButton);
    right->addWidget(GroupBox3);

    GroupBox6 = new QGroupBox(QStringLiteral("Fault Indicators"), this);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    auto* faults = new QGridLayout(GroupBox6);
    FaultStatusIndicator = MakeLamp(QStringLiteral("FaultStatusIndicator"), QStringLiteral("Fault"), GroupBox6);
    WarningStatusIndicator = MakeLamp(QStringLiteral("WarningStatusIndicator"), QStringLiteral("Warning"), GroupBox6);
    // The two labels are fixed text that nothing changes later, so no member keeps them; the group
    // box owns them.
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
    // The stretch of 1 gives the bar graphs the extra height when the window grows.
    root->addLayout(bars, 1);
    // The caption is used twice: as the visible title of the box and, through the bar's
    // constructor, as its accessible name. The bar itself does not draw it.
    const auto barBox = [this, bars](const QString& name, const QString& caption) {
        auto* box = new QGroupBox(caption, this);
        auto* layout = new QVBoxLayout(box);
        auto* bar = new TBarGraph(caption, box);
        bar->setObjectName(name);
        layout->addWidget(bar);
        bars->addWidget(box);
        return bar;
    };
    // The order on screen is not the slot order: the slot table has the output current at 24,
    // before the command frequency at 25.
    OutputFreqBarGraph = barBox(QStringLiteral("OutputFreqBarGraph"), QStringLiteral("Output Freq (Hz)"));
    CommandFreqBarGraph = barBox(QStringLiteral("CommandFreqBarGraph"), QStringLiteral("Command Freq (Hz)"));
    OutputCurrentBarGraph = barBox(QStringLiteral("OutputCurrentBarGraph"), QStringLiteral("Output Current (A)"));

    ControlPanelStatusBar = new QStatusBar(this);
    ControlPanelStatusBar->setObjectName(QStringLiteral("ControlPanelStatusBar"));
    ControlPanelStatusBar->setAccessibleName(QStringLiteral("Communication status"));
    ControlPanelStatusBar->setSizeGripEnabled(false);
    ControlPanelStatusText = new QLabel(ControlPanelStatusBar);
    ControlPanelStatusText->setObjectName(QStringLiteral("ControlPanelStatusText"));
    // Plain text keeps Qt from reading angle brackets in a message as markup.
    ControlPanelStatusText->setTextFormat(Qt::PlainText);
    // A long text does not widen the window; its tool tip holds it whole.
    ControlPanelStatusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The stretch lets the text take the width that the pending label leaves.
    ControlPanelStatusBar->addWidget(ControlPanelStatusText, 1);
    CommandPendingLabel = new QLabel(ControlPanelStatusBar);
    CommandPendingLabel->setObjectName(QStringLiteral("CommandPendingLabel"));
    CommandPendingLabel->setTextFormat(Qt::PlainText);
    // font() yields a copy, so the change takes effect only when it is set back.
    QFont bold = CommandPendingLabel->font();
    bold.setBold(true);
    CommandPendingLabel->setFont(bold);
    // Hidden until there is a pending command to show.
    CommandPendingLabel->setVisible(false);
    // A permanent widget sits at the right end and is not covered by the status bar's temporary
    // messages.
    ControlPanelStatusBar->addPermanentWidget(CommandPendingLabel);
    root->addWidget(ControlPanelStatusBar);
}

// Hands the interface this object and its three handlers, for read results, errors and write
// results in that order. The destructor must unregister the same requester code. With no interface
// at construction nothing is registered, and no results arrive through this call.
void TDefaultOperateControlPanel::RegisterRequester()
{
    if (CommunicationInterface)
        CommunicationInterface->RegisterRequester(ridControlPanel, this, &TDefaultOperateControlPanel::OnReadReply,
                                                  &TDefaultOperateControlPanel::OnError,
                                                  &TDefaultOperateControlPanel::OnWriteReply);
}

// Host is a QPointer and turns null when the host object is deleted. Without a host the texts fall
// back to slot 0, English.
int TDefaultOperateControlPanel::LanguageSlot() const
{
    return Host ? Host->LanguageIndex() : 0;
}
