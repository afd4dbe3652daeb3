// The control center's bindings: which [Operate] item a slot or a chain step
// holds, with the register, mask and bits copied from it.
#include "DefaultOperateControlPanel.h"

#include "DPFDefinition.h"
#include "Parameter.h"
#include "ParameterData.h"
#include "QuillonDeviceForm.h"

#include <algorithm>

// Turns a drive's [Operate] items into bindings the rest of the window works from. On opening,
// UnbindAll clears the previous set, then BindOperateItem runs once per item and matches its key
// against the slot table or the chain keys. The opening and closing chains, the commands and the
// display timer then read those bindings. The table's order is the slot numbering, which other
// code uses as plain numbers (13 is PC CONTROL, 23 to 25 the bar graphs), so an entry may not be
// moved.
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

// Drops only the pointers into the drive window's data. Address, Mask, Bits and Invert stay,
// because the closing chain still writes from them after the drive window has let go.
void TOperateBinding::Unbind()
{
    Item = nullptr;
    Data = nullptr;
}

// Mask names the bits to keep from the register, not the ones to change. With Value 0x1234, Mask
// 0xFF00 and Bits 0x0001 the result is 0x1201; Invert then flips all sixteen bits, giving 0xEDFE.
quint16 OperateWriteValue(quint16 Value, quint16 Mask, quint16 Bits, bool Invert)
{
    const quint16 value = quint16((Value & Mask) | Bits);
    return Invert ? quint16(value ^ 0xFFFF) : value;
}

void TDefaultOperateControlPanel::UnbindAll()
{
    // Slot bindings are emptied but never destroyed here, since each also holds its control; chain
    // bindings exist only while an item fills them.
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
    // The pointers are borrowed and dangle once UnbindAll or a new bind replaces a chain binding,
    // so use the list at once.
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
    // A slot key is bound even when the item is disabled: its control is hidden, which keeps it
    // from being commanded or painted. If a key occurs twice, the later item wins.
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (SlotKeys[size_t(slot)] != Item.Key)
            continue;
        TOperateBinding& binding = *ControlSlots[size_t(slot)];
        bind(binding);
        binding.Control->setVisible(Item.Enabled);
        // Kind 3 is the kind painted as a bar graph, so its control stays disabled.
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
        // Entries fill in the order the items arrive, not by the number in the key: INI_WRITE_3
        // arriving first is written first. Items beyond MaxIniWrites are dropped.
        if (IniWriteCount < MaxIniWrites)
            IniWriteBindings[size_t(IniWriteCount++)] = make();
    } else if (key == QLatin1String("CL_WRITE_1") || key == QLatin1String("CL_WRITE_2") ||
               key == QLatin1String("CL_WRITE_3")) {
        if (CloseWriteCount < MaxIniWrites)
            CloseWriteBindings[size_t(CloseWriteCount++)] = make();
    }
}
