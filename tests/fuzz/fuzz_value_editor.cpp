// libFuzzer target: the value editor's parsers with any text against any
// parameter record. Whatever is accepted must lie in the parameter's range
// (in its Type's signedness) or in the fields of its date, time or text.
//
// Input: Type (a byte below 0xF0, else the next word as a signed number),
// minimum, maximum, the cell's value, the bit-mask enumeration's item count,
// whether the value is edited as one register, then the entry as UTF-8.
#include "DPFRecords.h"
#include "FuzzSupport.h"
#include "Parameter.h"
#include "ParameterData.h"
#include "ParameterModificationDialog.h"

#include <QLineEdit>
#include <memory>

namespace {

// The range check of an accepted raw value, in the Type's signedness.
bool InParameterRange(const PARAMETER& parameter, quint16 raw)
{
    if (parameter.Type > 99)
        return qint16(parameter.Minimum) <= qint16(raw) && qint16(raw) <= qint16(parameter.Maximum);
    return parameter.Minimum <= raw && raw <= parameter.Maximum;
}

void CheckNumeric(const QString& entry, const PARAMETER& parameter)
{
    constexpr quint16 Untouched = 0xA5A5;
    quint16 raw = Untouched;
    if (TParameterModificationDialog::ParseNumeric(entry, parameter, &raw))
        FUZZ_CHECK(InParameterRange(parameter, raw));
    else
        FUZZ_CHECK(raw == Untouched);
}

// The typed editors through the dialog's OK, as the user would use them.
void CheckEditor(TParameterModificationDialog& dialog, const QString& entry)
{
    const PARAMETER& parameter = *dialog.EditedData->Parameter;
    const int type = dialog.EditedType();
    // An enumerated Type is a choice from a list, not a text.
    if (type <= 9 && type != ptText8 && type != ptText11)
        return;
    dialog.CurrentText = entry;
    dialog.FormShow();
    dialog.ParameterModEditBox->setText(entry);
    dialog.ParamModDesired->setText(entry);
    dialog.Values.fill(0);
    dialog.OKBtnClick();
    if (dialog.ModalResult() != platform::mrOk)
        return;

    const quint16 value = dialog.Value;
    switch (type) {
    case ptText8:
    case ptText11:
        FUZZ_CHECK(dialog.NewText.size() <= (type == ptText8 ? 8 : 11));
        break;
    case ptHexMask:
    case ptBitField11:
        FUZZ_CHECK(parameter.Minimum <= value && value <= parameter.Maximum);
        FUZZ_CHECK(type == ptHexMask || value < (1u << 11));
        break;
    case ptDate:
        FUZZ_CHECK(value % 32 >= 1 && value / 32 % 16 >= 1 && value / 32 % 16 <= 12 && value / 512 <= 99);
        break;
    case ptWeekdayTime:
    case ptTime:
    case ptWeekdayHourMinute: {
        const quint16 weekday = dialog.Values[1] / 32;
        FUZZ_CHECK(weekday >= 1 && weekday <= 7 && dialog.Values[1] % 32 <= 23);
        FUZZ_CHECK(dialog.Values[0] / 1024 <= 59 && dialog.Values[0] % 1024 <= 590 && dialog.Values[0] % 1024 % 10 == 0);
        break;
    }
    default:
        FUZZ_CHECK(InParameterRange(parameter, value));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzApplication();
    static TClosingResponder responder;
    static TParameterModificationDialog dialog;

    TFuzzInput input(data, size);
    PARAMETER parameter;
    const quint8 typeByte = input.Byte();
    parameter.Type = typeByte < 0xF0 ? qint16(typeByte) : qint16(input.Word());
    parameter.Minimum = input.Word();
    parameter.Maximum = input.Word();
    TPARAMETER_DATA cell;
    cell.Parameter = &parameter;
    cell.Value = input.Word();
    const quint8 flags = input.Byte();
    std::unique_ptr<TENUMERATED> enumeration;
    if (flags & 0x40) {
        enumeration = std::make_unique<TENUMERATED>(flags & 0x1F);
        parameter.Enumeration = enumeration.get();
    }
    const QString entry = QString::fromUtf8(input.Bytes());

    CheckNumeric(entry, parameter);
    dialog.EditedData = &cell;
    dialog.EditAsOneRegister = flags & 0x80;
    CheckEditor(dialog, entry);
    dialog.EditedData = nullptr;
    return 0;
}
