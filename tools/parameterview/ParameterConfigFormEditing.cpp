// Editing a value of the parameter view in the value editor: online the value
// is written to the drive at once, offline it goes into the drive window's PC
// buffer.
#include "ParameterConfigForm.h"

#include "Dialogs.h"
#include "Parameter.h"
#include "ParameterData.h"
#include "ParameterModificationDialog.h"
#include "ParameterWriter.h"
#include "QuillonDeviceForm.h"
#include "TextConstants.h"

// Takes one grid row through its checks, the value editor and the write. The danger warning and
// the editor each run an event loop, so the drive window and the row's cell are compared again
// afterwards before anything is used.
void TParameterConfigForm::EditRow(int Row)
{
    TPARAMETER_DATA* cell = RowObject(Row);
    if (!cell || !cell->Parameter || !DeviceForm)
        return;
    const PARAMETER& parameter = *cell->Parameter;
    // A read-only parameter of type ptHexMask goes on to the editor; the others end here with a
    // message.
    if (parameter.Access == paReadOnly && parameter.Type != ptHexMask) {
        platform::MessageBox(QStringLiteral("The parameter ") + LangText(parameter.Name, LanguageSlot())
                                 + QStringLiteral(" is a Read-Only parameter."),
                             txt::Information, platform::TMsgIcon::Information, platform::mbOK);
        return;
    }
    // The QPointer turns null when the window is destroyed, and comparing it with DeviceForm shows
    // a move to another drive window; the later tests need both.
    const QPointer<TQuillonDeviceForm> drive = DeviceForm.data();
    if (parameter.Access == paDanger
        && platform::MessageBox(txt::EditDanger, txt::Danger, platform::TMsgIcon::Warning, platform::mbYesNo)
               != platform::mrYes)
        return;

    TParameterModificationDialog* editor = ParameterModificationDialog;
    if (!editor || drive != DeviceForm || !drive || RowObject(Row) != cell)
        return;
    // Looked up only after the warning box, because the row may have changed while it was open.
    const TParameterRegisters registers = RowRegisters(Row);
    editor->EditedData = cell;
    editor->CurrentText = CellText(colValue, Row);
    editor->EditAsOneRegister = registers.Count > 1 && !registers.Joined();
    const int result = editor->ShowModal();
    // Replies, a closing drive window or a new group may have come in between.
    if (result != platform::mrOk || drive != DeviceForm || !drive || RowObject(Row) != cell)
        return;

    const int count = registers.WrittenCount();
    if (IsOnline())
        WriteOnline(cell, registers, count);
    else
        WriteOffline(Row, cell, registers, count);
}

void TParameterConfigForm::WriteOnline(TPARAMETER_DATA* cell, const TParameterRegisters& registers, int count)
{
    // The editor hands over several registers in Values and a single one in Value; the casts keep
    // the low 16 bits, so 40000 goes out as -25536.
    const TParameterModificationDialog* editor = ParameterModificationDialog;
    std::array<qint16, MaxBlockRegisters> values{};
    if (count > 1) {
        for (int k = 0; k < count; ++k)
            values[size_t(k)] = qint16(editor->Values[size_t(k)]);
    } else {
        values[0] = qint16(editor->Value);
    }
    // Multi-register values reach the buffer with the next poll.
    Writer->Write(DeviceForm, cell->Parameter->ModbusAddress, count, values.data(),
                  registers.Count == 1 ? cell : nullptr);
}

void TParameterConfigForm::WriteOffline(int Row, TPARAMETER_DATA* cell, const TParameterRegisters& registers,
                                        int count)
{
    const TParameterModificationDialog* editor = ParameterModificationDialog;
    if (count > 1) {
        // The grid takes the editor's own text here, while a single register is stored first and
        // its text then comes from RowValueText.
        SetCellText(colValue, Row, editor->NewText);
        for (int k = 0; k < count; ++k)
            registers.Cells[size_t(k)]->Value = editor->Values[size_t(k)];
        return;
    }
    cell->Value = editor->Value;
    SetCellText(colValue, Row, RowValueText(Row));
}
