// libFuzzer target: any bytes as a typed drive text and parameter text of the
// parameter picker. The resolution never reads outside the text, and the
// texts the picker lists always resolve back to their name and address.
#include "ParameterPickerText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString name = PickerDriveName(text);
    Check(text.startsWith(name));
    if (!name.isEmpty())
        Check(text.lastIndexOf(QLatin1Char('N')) == name.size() + 1);

    if (const std::optional<quint16> address = PickerRegisterAddress(text)) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
        Check(open >= 0 && close > open);
        bool ok = false;
        Check(text.mid(open + 1, close - open - 1).toUInt(&ok) == *address && ok);
    }

    // Whatever a drive or parameter is called, its listed text leads back to it.
    const quint16 number = size >= 2 ? quint16(data[0] << 8 | data[1]) : quint16(size);
    Check(PickerDriveName(PickerDriveText(text, number % 248)) == text);
    Check(PickerRegisterAddress(PickerParameterText(text, number)) == number);
    return 0;
}
