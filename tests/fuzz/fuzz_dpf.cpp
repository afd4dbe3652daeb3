// libFuzzer target: any bytes as a DPF file, through the reader, every section
// parser and the value formatting of every parameter that was read.
#include "DPFDefinition.h"
#include "ParameterData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TDPFDefinition definition;
    // The last byte also decides whether the file belongs to the family whose
    // parameters are sorted by register address.
    definition.FileName = (size > 0 && (data[size - 1] & 1)) ? QStringLiteral("/fuzz/R7Q_drive.dpf")
                                                             : QStringLiteral("/fuzz/drive.dpf");
    definition.Lines = TDPFDefinition::ReadDPFBytes(bytes);
    try {
        definition.ReadSections(definition.Lines);
    } catch (const EDPFError&) {
        // A refused file: what was read so far must still be consistent.
    }

    // Walk everything the consumers walk, formatting every value of every parameter.
    size_t texts = 0;
    for (int i = 1; i <= definition.ParameterCount; ++i) {
        PARAMETER* p = definition.Parameters[static_cast<size_t>(i)].get();
        TPARAMETER_DATA cell;
        cell.Parameter = p;
        for (const quint16 raw : {quint16(0), quint16(1), p->Default, p->Minimum, p->Maximum, quint16(0x8000),
                                  quint16(0xFFFF)}) {
            texts += p->FormatValue(raw, 0).size() + LangText(p->Name).size() + LangText(p->Units).size();
            for (int j = 0; j < p->RegisterCount(); ++j)
                texts += p->FormatMultiRegisterValue(j, raw).size();
            cell.Value = raw;
            texts += cell.GetScaledValue() > 0;
        }
    }
    for (int g = 1; g <= definition.GroupCount && g < static_cast<int>(definition.Groups.size()); ++g) {
        const PARAMETER_GROUP& group = *definition.Groups[static_cast<size_t>(g)];
        for (int m = 0; m < group.ParameterCount; ++m)
            texts += static_cast<size_t>(group.Parameters[static_cast<size_t>(m)]->Number);
        texts += LangText(group.Name).size();
    }
    for (const PARAMETER* p : definition.Operate->PolledParameters)
        texts += static_cast<size_t>(p->Number);
    for (int i = 1; i <= definition.FaultCodeCount; ++i)
        texts += LangText(definition.FaultCodes[static_cast<size_t>(i)]->Text).size();
    for (int i = 0; i < definition.EnumCount && i < static_cast<int>(definition.Enums.size()); ++i) {
        if (const TENUMERATED* e = definition.Enums[static_cast<size_t>(i)].get())
            for (const auto& item : e->Items)
                texts += LangText(item->Text).size();
    }
    return texts == static_cast<size_t>(-1);
}
