/*
 * Builds the texts of the picker's lists and takes them apart again, searching from the right so
 * that a name may itself contain parentheses.
 */
#include "ParameterPickerText.h"

QString PickerDriveText(const QString& name, int node)
{
    return name + QStringLiteral("(Node ") + QString::number(node) + QLatin1Char(')');
}

QString PickerParameterText(const QString& name, int address)
{
    // The width of 3 pads but does not cut: 7 becomes "007", while 1234 stays "1234".
    return name + QLatin1Char('(') + QStringLiteral("%1").arg(address, 3, 10, QLatin1Char('0')) + QLatin1Char(')');
}

QString PickerDriveName(const QString& driveText)
{
    // The name ends one character before the "N" of "(Node".
    const qsizetype n = driveText.lastIndexOf(QLatin1Char('N'));
    // In "Drive1(Node 3)" the "N" has index 7, so the first 6 characters are the name.
    if (n < 1)
        return QString();
    return driveText.left(n - 1);
}

std::optional<quint16> PickerRegisterAddress(const QString& parameterText)
{
    const qsizetype open = parameterText.lastIndexOf(QLatin1Char('('));
    const qsizetype close = parameterText.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open + 1)
        return std::nullopt;
    const QStringView digits = QStringView(parameterText).mid(open + 1, close - open - 1);
    // Five digits at most (with leading zeros up to 3 more) keep the sum small.
    if (digits.size() > 8)
        return std::nullopt;
    int address = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        address = address * 10 + (c.unicode() - u'0');
    }
    // Eight digits give at most 99999999, which fits an int, so the sum cannot have overflowed
    // before this test.
    if (address > 0xFFFF)
        return std::nullopt;
    return quint16(address);
}
