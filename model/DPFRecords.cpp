/*
 * Looks up a text slot with null and range checks, and sets up the containers of three record
 * types.
 */
#include "DPFRecords.h"

QString LangText(const LangAnsiString* text, int slot)
{
    if (!text || slot < 0 || slot >= LangAnsiString::SlotCount)
        return {};
    return text->Text[static_cast<size_t>(slot)];
}

TENUMERATED::TENUMERATED(int count)
    : Count(count)
{
    Items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        Items.push_back(std::make_unique<ENUMERATED_ITEM>());
}

PARAMETER_GROUP::PARAMETER_GROUP(int count)
{
    // Reserves room only: ParameterCount starts at 0 and must match the vector's size, so members
    // are appended, not assigned by index.
    Parameters.reserve(static_cast<size_t>(count));
}

OPERATE_Controls::OPERATE_Controls(int count)
    : Count(count)
{
    Controls.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        Controls.push_back(std::make_unique<OPERATE>());
}
