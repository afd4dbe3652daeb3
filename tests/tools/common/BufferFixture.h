/*
 * Builds a parameter table in memory for tests and keeps every object of it alive. Add appends to
 * Parameters and Cells together, so the cell at index i belongs to Parameters[i - 1]. Cells,
 * parameters and enumerations refer to each other by raw pointers into the unique_ptr vectors,
 * which stay valid as the vectors grow but not beyond the fixture. The two lookups walk the cells
 * in order and give the first match.
 */
#pragma once
// A hand-made PC buffer: parameters and their cells without a DPF file.
#include "DPFRecords.h"
#include "Parameter.h"
#include "ParameterData.h"

#include <memory>
#include <vector>

struct TBufferFixture {
    std::vector<std::unique_ptr<PARAMETER>> Parameters;
    std::vector<std::unique_ptr<TPARAMETER_DATA>> Cells{1};   // 1-based, slot 0 empty
    std::vector<std::unique_ptr<LangAnsiString>> Texts;
    std::vector<std::unique_ptr<TENUMERATED>> Enums;

    // Appends a parameter with its cell; returns the cell.
    TPARAMETER_DATA* Add(int number, int type, quint16 address, quint16 value = 0, quint16 access = 0)
    {
        auto parameter = std::make_unique<PARAMETER>();
        parameter->Number = number;
        parameter->Type = qint16(type);
        parameter->ModbusAddress = address;
        parameter->Access = access;
        parameter->Maximum = 0xFFFF;
        parameter->Name = Text(QStringLiteral("P%1").arg(number));
        auto cell = std::make_unique<TPARAMETER_DATA>();
        cell->Parameter = parameter.get();
        cell->Value = value;
        Parameters.push_back(std::move(parameter));
        Cells.push_back(std::move(cell));
        return Cells.back().get();
    }

    // Sets only the text at index 0; the fixture keeps ownership of the returned pointer.
    LangAnsiString* Text(const QString& english)
    {
        auto text = std::make_unique<LangAnsiString>();
        text->Text[0] = english;
        Texts.push_back(std::move(text));
        return Texts.back().get();
    }

    // An enumeration of (value, text) items, attached to the parameter.
    TENUMERATED* Enumerate(PARAMETER* parameter, const std::vector<std::pair<quint16, QString>>& items)
    {
        auto enumeration = std::make_unique<TENUMERATED>(int(items.size()));
        for (size_t i = 0; i < items.size(); ++i) {
            enumeration->Items[i]->Value = items[i].first;
            enumeration->Items[i]->Text = Text(items[i].second);
        }
        parameter->Enumeration = enumeration.get();
        Enums.push_back(std::move(enumeration));
        return Enums.back().get();
    }

    TPARAMETER_DATA* CellOfNumber(int number) const
    {
        // Starts at 1, since slot 0 holds a null pointer that the comparison would dereference.
        for (size_t i = 1; i < Cells.size(); ++i)
            if (Cells[i]->Parameter->Number == number)
                return Cells[i].get();
        return nullptr;
    }

    // A signed record address converts on the call: -1 looks up 65535, -32768 looks up 32768.
    const PARAMETER* ParameterAt(qint16 address) const
    {
        for (size_t i = 1; i < Cells.size(); ++i)
            if (int(Cells[i]->Parameter->ModbusAddress) == int(address))
                return Cells[i]->Parameter;
        return nullptr;
    }
};
