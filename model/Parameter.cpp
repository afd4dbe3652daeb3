/*
 * Turns raw 16-bit registers into display text according to the parameter's type. FormatValue
 * handles a value held in one register: enumeration text, hex, bits, date or a fixed-point number.
 * Texts and times span several registers, so JoinedValueText formats each through
 * FormatMultiRegisterValue and puts the pieces in reading order.
 */
#include "Parameter.h"

#include "Codec.h"

namespace {

// One character of a text register; a zero byte is padding and shows nothing.
QString ByteText(unsigned int byte)
{
    if (byte == 0)
        return {};
    return platform::FromAnsi(QByteArray(1, static_cast<char>(byte)));
}

QString FixedPoint(quint16 raw, int decimals, bool isSigned)
{
    const auto asSigned = static_cast<qint16>(raw);
    // Widening to int before negating lets -32768 become 32768. Raw 0xFFFB, signed with two
    // decimals, gives 5, is padded to 005 and ends as -0.05; zero and positive signed values get a
    // plus sign.
    const int magnitude = (isSigned && asSigned < 0) ? -int(asSigned) : int(raw);
    QString digits = QString::number(magnitude);
    if (decimals > 0) {
        if (digits.size() < decimals + 1)
            digits.prepend(QString(decimals + 1 - digits.size(), u'0'));
        digits.insert(digits.size() - decimals, u'.');
    }
    if (isSigned)
        digits.prepend(asSigned < 0 ? u'-' : u'+');
    return digits;
}

} // namespace

int PARAMETER::RegisterCount(int type)
{
    switch (type) {
    case ptText8:
        return 4;
    case ptText11:
        return 6;
    case ptWeekdayTime:
    case ptTime:
    case ptWeekdayHourMinute:
        return 2;
    default:
        return 1;
    }
}

int PARAMETER::RegisterCount() const
{
    return RegisterCount(Type);
}

bool PARAMETER::IsTextType(int type)
{
    return type == ptText8 || type == ptText11;
}

bool PARAMETER::IsTimeType(int type)
{
    return type == ptWeekdayTime || type == ptTime || type == ptWeekdayHourMinute;
}

QString PARAMETER::JoinedValueText(std::span<const quint16> raws) const
{
    const int count = RegisterCount();
    if (int(raws.size()) < count)
        return {};
    // Register 1 holds the leading part of a time, so it goes first. For ptWeekdayTime, 0x0049 in
    // register 1 and 5420 in register 0 give Monday:09:05:30.
    if (IsTimeType(Type))
        return FormatMultiRegisterValue(1, raws[1]) + FormatMultiRegisterValue(0, raws[0]);
    QString text;
    for (int j = 0; j < count; ++j)
        text += FormatMultiRegisterValue(j, raws[size_t(j)]);
    return text;
}

QString PARAMETER::TwoDigitText(unsigned int N)
{
    return N < 10 ? QStringLiteral("0") + QString::number(N) : QString::number(N);
}

QString PARAMETER::DayName(unsigned int N)
{
    static const char* const names[] = {"Day", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
                                        "Friday", "Saturday"};
    return N < 8 ? QString::fromLatin1(names[N]) : QStringLiteral("UNKNOWN!");
}

QString PARAMETER::FormatValue(quint16 Raw, int LanguageSlot) const
{
    int type = Type;
    if (IsTextType(type) || IsTimeType(type))
        type = ptInteger;

    // Type 3 matches on the low byte alone. When no item matches, the whole of Raw is shown as a
    // number instead.
    if (type <= 3) {
        const quint16 value = type == 3 ? Raw % 256 : Raw;
        if (Enumeration) {
            for (const auto& item : Enumeration->Items) {
                if (item && item->Value == value)
                    return LangText(item->Text, LanguageSlot);
            }
        }
        type = ptInteger;
    }
    if (type == ptFaultCode)
        type = 42;

    if (type == ptHexMask)
        return QStringLiteral("0x") + QStringLiteral("%1").arg(Raw, 4, 16, QChar(u'0')).toUpper();
    if (type == ptBitField11)
        return QStringLiteral("%1b").arg(Raw & 0x7FF, 11, 2, QChar(u'0'));
    // Day takes the low 5 bits, month the next 4 and year the top 7: 0x306F reads 3/15/24.
    if (type == ptDate) {
        const unsigned day = Raw & 0x1F;
        const unsigned month = (Raw >> 5) & 0x0F;
        const unsigned year = Raw >> 9;
        return QString::number(month) + u'/' + QString::number(day) + u'/' + TwoDigitText(year);
    }

    int decimals = type % 10;
    const int width = (type / 10) % 10;
    bool isSigned = type > 99;
    // The tens digit of the type is the width and the units digit the decimals, so 42 shows 1234
    // as 12.34. A width of zero, or one below the decimals, falls back to a plain unsigned
    // integer, even for types above 99.
    if (decimals > width || width == 0) {
        decimals = 0;
        isSigned = false;
    }
    return FixedPoint(Raw, decimals, isSigned);
}

QString PARAMETER::FormatMultiRegisterValue(int RegisterIndex, quint16 Raw) const
{
    const unsigned high = Raw >> 8;
    const unsigned low = Raw & 0xFF;
    switch (Type) {
    case ptText8:
    case ptText11:
        // The first register gives one character and the other five give two each, which makes
        // eleven.
        if (Type == ptText11 && RegisterIndex == 0)
            return ByteText(low);
        return ByteText(high) + ByteText(low);
    case ptWeekdayTime:
        if (RegisterIndex != 0)
            return DayName((Raw >> 5) & 0x07) + u':' + TwoDigitText(Raw & 0x1F);
        // Minutes sit in the top 6 bits; the low 10 bits are divided by ten for the seconds,
        // dropping the remainder.
        return u':' + TwoDigitText(Raw >> 10) + u':' + TwoDigitText((Raw & 0x3FF) / 10);
    case ptTime:
        if (RegisterIndex != 0)
            return TwoDigitText(Raw & 0x1F);
        return u':' + TwoDigitText(Raw >> 10);
    case ptWeekdayHourMinute:
        if (RegisterIndex != 0)
            return DayName((Raw >> 5) & 0x07) + u':' + TwoDigitText(Raw & 0x1F);
        return u':' + TwoDigitText(Raw >> 10);
    default:
        return QStringLiteral("!");
    }
}
