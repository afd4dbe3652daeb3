// What the control center shows: lamps, bars, value boxes and the status
// bar, painted on each tick of the timer from the polled cells.
#include "DefaultOperateControlPanel.h"

#include "BarGraph.h"
#include "CommunicationInterface.h"
#include "Parameter.h"
#include "ParameterData.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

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

} // namespace

QColor TDefaultOperateControlPanel::ButtonFace()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

QColor TDefaultOperateControlPanel::LampColour(const QWidget* Lamp)
{
    return Lamp->palette().color(QPalette::Window);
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
    // Nothing is commanded during the opening and closing chains.
    const bool pc = PCControlActive && CommandsAllowed();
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
