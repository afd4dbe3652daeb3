#pragma once
// The registers of one parameter's value in a drive's PC buffer, and the
// texts shown for them. Every window and report that shows a text or time
// value finds its registers and joins their texts here.
#include "Parameter.h"
#include "ParameterData.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <span>

// The cell of a parameter number in a drive's PC buffer, or null.
using TCellOfNumber = std::function<TPARAMETER_DATA*(int number)>;
// The cell that stands for register j (1 and up) of a value, or null.
using TCellOfRegister = std::function<TPARAMETER_DATA*(int j)>;

// The buffer cells that hold one parameter's value. Register 0 is the
// parameter's own cell, register j the cell of parameter number Number + j
// (or the cell a caller names for it: the next cell of the buffer, of a
// monitor row, of a saved set's records).
struct TParameterRegisters {
    static constexpr int MaxRegisters = 6;   // Type 7: 11 characters in 6 registers
    std::array<TPARAMETER_DATA*, MaxRegisters> Cells{};
    int Count = 0;   // RegisterCount of the parameter's Type
    int Found = 0;   // registers found from 0 on, each with register 0's Type

    // Handled as one Count-register value only when every register was found.
    bool Joined() const { return Count > 1 && Found == Count; }
    // Registers a write of the value covers: all of a joined value, else only
    // the parameter's own register (never a neighbour of another kind).
    int WrittenCount() const { return Joined() ? Count : 1; }

    // The text of a joined value from one raw value per register, taken from
    // each register's cell (its Value, or its parameter's Maximum, Default ...).
    template <typename Raw>
    QString JoinedText(Raw raw) const
    {
        std::array<quint16, MaxRegisters> raws{};
        for (int j = 0; j < Found; ++j)
            raws[size_t(j)] = raw(*Cells[size_t(j)]);
        return Found > 0 ? Cells[0]->Parameter->JoinedValueText(std::span(raws.data(), size_t(Found))) : QString();
    }
};

// The registers of the parameter of `first`, register j from cellOfRegister(j);
// the search stops at the first register that is missing or has another Type.
TParameterRegisters CollectParameterRegisters(TPARAMETER_DATA* first, const TCellOfRegister& cellOfRegister);

// The same with register j looked up as parameter number Number + j.
TParameterRegisters FindParameterRegisters(TPARAMETER_DATA* first, const TCellOfNumber& cellOfNumber);

// The value text: a joined value from the texts of its registers, anything
// else as a one-register value of register 0.
QString RegistersValueText(const TParameterRegisters& registers, int languageSlot);

// The minimum and maximum shown for a parameter whose registers were looked
// up (none, when the buffer has no cell for it): the date and time types have
// fixed ranges, a text has no minimum and its maximum joined like its value.
struct TValueRangeTexts {
    QString Minimum;
    QString Maximum;
};
TValueRangeTexts ParameterRangeTexts(const PARAMETER& parameter, const TParameterRegisters& registers,
                                     int languageSlot);
