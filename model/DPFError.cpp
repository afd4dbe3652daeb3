/*
 * Builds the error texts for a DPF file and converts its decimal fields; the two meet in StrToInt,
 * which throws when ParseInt refuses a field. StrToIntDef shares that parser but answers a refusal
 * with its fallback. An exception starts with its bare text, and what() switches to the longer
 * text once Locate has run.
 */
#include "DPFError.h"

#include <limits>

EDPFError::EDPFError(const QString& message)
    : std::runtime_error(message.toStdString()), Text(message)
{
}

void EDPFError::Locate(const QString& fileName, int lineNumber)
{
    QString place = QStringLiteral("DPF file ") + fileName;
    if (lineNumber > 0)
        place += QStringLiteral(", line ") + QString::number(lineNumber);
    // Rebuilt from Text on each call, so a second Locate replaces the place. It is a member
    // because what() hands out a pointer into it.
    Located = (place + QStringLiteral(":\n") + Text).toStdString();
}

const char* EDPFError::what() const noexcept
{
    return Located.empty() ? std::runtime_error::what() : Located.c_str();
}

EConvertError::EConvertError(const QString& text)
    : EDPFError(QStringLiteral("'%1' is not a valid integer value").arg(text))
{
}

namespace {

bool ParseInt(const QString& text, int& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return false;
    // Accumulated as a negative number so that INT_MIN fits as well.
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c - u'0');
        // Checking after every digit keeps a long run from overflowing qint64. One above the int
        // maximum passes, since -2147483648 needs it; without the minus sign the check below
        // refuses it.
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    const qint64 signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

} // namespace

int StrToInt(const QString& text)
{
    int value = 0;
    if (!ParseInt(text, value))
        throw EConvertError(text);
    return value;
}

int StrToIntDef(const QString& text, int fallback)
{
    int value = 0;
    return ParseInt(text, value) ? value : fallback;
}
