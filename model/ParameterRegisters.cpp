/*
 * Gathers the buffer cells that together hold one parameter's value and turns them into value or
 * range text. CollectParameterRegisters walks on from the first cell, and FindParameterRegisters
 * feeds it lookups by parameter number. The text functions join cells only when the run is
 * complete; otherwise they format a single register.
 */
#include "ParameterRegisters.h"

#include "Parameter.h"

#include <algorithm>

namespace {

// The fixed ranges of the date and time types as raw register values.
constexpr quint16 DateMinimum = 0x0021;                          // 1/1/00
constexpr quint16 DateMaximum = 0xC79F;                          // 12/31/99
constexpr std::array<quint16, 2> TimeMinimum{0x0000, 0x0020};    // register 0, register 1: Sunday, 0 h
constexpr std::array<quint16, 2> TimeMaximum{0xEC00, 0xEE57};

} // namespace

TParameterRegisters CollectParameterRegisters(TPARAMETER_DATA* first, const TCellOfRegister& cellOfRegister)
{
    TParameterRegisters registers;
    // Count and Found stay 0 here, which RegistersValueText turns into an empty text.
    if (!first || !first->Parameter)
        return registers;
    const PARAMETER& parameter = *first->Parameter;
    // The cap keeps every index j inside Cells.
    registers.Count = std::min(parameter.RegisterCount(), TParameterRegisters::MaxRegisters);
    registers.Cells[0] = first;
    registers.Found = 1;
    for (int j = 1; j < registers.Count; ++j) {
        TPARAMETER_DATA* cell = cellOfRegister ? cellOfRegister(j) : nullptr;
        // A gap ends the run: with 4 of 6 registers found, Joined() is false and only register 0
        // is shown or written.
        if (!cell || !cell->Parameter || cell->Parameter->Type != parameter.Type)
            break;
        registers.Cells[size_t(j)] = cell;
        registers.Found = j + 1;
    }
    return registers;
}

TParameterRegisters FindParameterRegisters(TPARAMETER_DATA* first, const TCellOfNumber& cellOfNumber)
{
    if (!first || !first->Parameter || !cellOfNumber)
        return CollectParameterRegisters(first, {});
    const int number = first->Parameter->Number;
    // Capturing cellOfNumber by reference is sound because the lambda is used only during this
    // call.
    return CollectParameterRegisters(first, [&cellOfNumber, number](int j) { return cellOfNumber(number + j); });
}

QString RegistersValueText(const TParameterRegisters& registers, int languageSlot)
{
    if (registers.Found == 0)
        return {};
    const TPARAMETER_DATA* first = registers.Cells[0];
    if (!registers.Joined())
        return first->Parameter->FormatValue(first->Value, languageSlot);
    return registers.JoinedText([](const TPARAMETER_DATA& cell) { return cell.Value; });
}

TValueRangeTexts ParameterRangeTexts(const PARAMETER& parameter, const TParameterRegisters& registers,
                                     int languageSlot)
{
    const int type = parameter.Type;
    if (PARAMETER::IsTextType(type)) {
        // Each register carries its own Maximum, so the limit is joined from all cells, as the
        // value is.
        if (registers.Joined())
            return {{}, registers.JoinedText([](const TPARAMETER_DATA& cell) { return cell.Parameter->Maximum; })};
        return {{}, parameter.FormatValue(parameter.Maximum, languageSlot)};
    }
    if (type == ptDate)
        return {parameter.FormatValue(DateMinimum, languageSlot), parameter.FormatValue(DateMaximum, languageSlot)};
    // An incomplete time value falls through to the parameter's own Minimum and Maximum.
    if (PARAMETER::IsTimeType(type) && registers.Joined())
        return {parameter.JoinedValueText(TimeMinimum), parameter.JoinedValueText(TimeMaximum)};
    return {parameter.FormatValue(parameter.Minimum, languageSlot), parameter.FormatValue(parameter.Maximum, languageSlot)};
}
