// The control center's commands: a click writes its item's bits into the
// command register, one write on the line at a time, the clicks behind it
// queued; the frequency button's chain writes the typed frequencies first.
#include "DefaultOperateControlPanel.h"

#include "ParameterData.h"
#include "ParameterModificationDialog.h"
#include "QuillonDeviceForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Only while running: from the close request on, the closing chain's stop
// must be the last command the drive gets, so nothing is sent or queued.
bool TDefaultOperateControlPanel::CommandsAllowed() const
{
    return Open && DeviceForm && PollList && SequenceState == cpsRunning;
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
        // A typed frequency is followed by the second one, then by the source;
        // once the closing has started the chain ends with the write that
        // was on the line.
        const bool typedFrequency = slot == SlotFREQ1 || slot == SlotFREQ2;
        if (typedFrequency && CommandsAllowed()) {
            if (slot == SlotFREQ1 && Usable(SlotFREQ2)) {
                const TOperateBinding& binding = *ControlSlots[size_t(SlotFREQ2)];
                quint16 value = 0;
                if (TParameterModificationDialog::ParseNumeric(FREQ2EditBox->text(), *binding.Data->Parameter,
                                                                &value))
                    SendCommand(SlotFREQ2, value);
            } else if (const int source = SelectedSourceSlot(); source >= 0) {
                SendSourceOf(source);
            }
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
