/*
 * Converts between QString and Windows-1252 bytes. One table covers 0x80 to 0x9F in both
 * directions; other bytes equal their code points. Decoding loses nothing, while encoding puts '?'
 * for what does not fit.
 */
#include "Codec.h"

#include <QList>

#include <array>
#include <unordered_map>

namespace platform {
namespace {

// 0x80-0x9F of Windows-1252; the five undefined bytes keep their C1 value.
constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Built from High on the first call, so the two directions cannot disagree: 0x20AC maps back to
// 0x80.
const std::unordered_map<char16_t, char>& ReverseHigh()
{
    static const auto map = [] {
        std::unordered_map<char16_t, char> m;
        for (size_t i = 0; i < High.size(); ++i)
            m.emplace(High[i], static_cast<char>(0x80 + i));
        return m;
    }();
    return map;
}

} // namespace

bool IsAnsi(char32_t u)
{
    // The 0xFFFF test must precede the cast, which would cut U+120AC down to 0x20AC and accept it.
    return u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u <= 0xFFFF && ReverseHigh().count(char16_t(u)) > 0);
}

QString FromAnsi(const QByteArray& bytes)
{
    QString text;
    text.resize(bytes.size());
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Plain char may be signed, which would spoil the comparisons and the index. Byte 0x93
        // reads High[0x13], 0x201C.
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(High[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray ToAnsi(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Works on UTF-16 units, so a character above U+FFFF becomes two question marks.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(static_cast<char>(u));
        } else {
            const auto it = ReverseHigh().find(u);
            bytes.append(it != ReverseHigh().end() ? it->second : '?');
        }
    }
    return bytes;
}

QString CharactersOutsideAnsi(const QString& text)
{
    QString outside;
    // Whole code points keep surrogate pairs together; each missing character is listed once, in
    // order of first appearance.
    for (const char32_t u : text.toUcs4()) {
        if (IsAnsi(u))
            continue;
        const QString character = QString::fromUcs4(&u, 1);
        if (!outside.contains(character))
            outside += character;
    }
    return outside;
}

QString ThroughAnsi(const QString& text)
{
    return FromAnsi(ToAnsi(text));
}

} // namespace platform
