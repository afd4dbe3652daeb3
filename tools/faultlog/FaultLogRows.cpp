#include "FaultLogRows.h"

#include "DPFDefinition.h"
#include "DPFRecords.h"
#include "Parameter.h"

#include <algorithm>

namespace {
const QString NoFaultDescription = QStringLiteral("No Fault Description!");
const QString MinutesElapsed = QStringLiteral(" Minutes have elapsed since last Reset");
// The enumerated type that compares the low byte only holds its code there too.
constexpr int ptLowByteEnumerated = 3;
} // namespace

TFaultDecoding DecodeFaultRegister(int type, qint16 value)
{
    const int v = value;
    if (type == ptFaultCode)
        return {v / 100, v % 100};   // C++ division truncates toward zero
    if (type == ptLowByteEnumerated)
        return {v & 0xFF, NoElapsedMinutes};
    return {v, NoElapsedMinutes};
}

int FindFaultCode(const TDPFDefinition* definition, int code)
{
    int found = 0;
    const int count = definition ? std::min(definition->FaultCodeCount, int(definition->FaultCodes.size()) - 1) : 0;
    for (int k = 1; k <= count; ++k) {
        const FAULT_CODE* entry = definition->FaultCodes[size_t(k)].get();
        if (entry && int(entry->Code) == code)
            found = k;
    }
    return found;
}

QString FaultDescription(const TDPFDefinition* definition, int code, int languageSlot)
{
    const int k = FindFaultCode(definition, code);
    const LangAnsiString* text = k > 0 ? definition->FaultCodes[size_t(k)]->Text : nullptr;
    // An entry whose text number is outside the text table has no text.
    return text ? LangText(text, languageSlot) : NoFaultDescription;
}

QString FaultRowText(const QString& description, int minutes)
{
    if (minutes >= NoElapsedMinutes)
        return description;
    return description + QStringLiteral(", ") + QString::number(minutes) + MinutesElapsed;
}
