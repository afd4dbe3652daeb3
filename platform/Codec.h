#pragma once
// The 8-bit code page of DPF files, workspace files and reports: Windows-1252.
#include <QByteArray>
#include <QString>

namespace platform {

// Every byte maps to one character and back, so any 8-bit file round-trips
// byte for byte (the five bytes Windows-1252 leaves undefined map to the C1
// controls of the same value).
QString FromAnsi(const QByteArray& bytes);

// Characters outside Windows-1252 become "?", as the system conversion does.
QByteArray ToAnsi(const QString& text);

// True when Windows-1252 holds the character (a code point).
bool IsAnsi(char32_t character);

// The characters of text that Windows-1252 cannot hold, each once, in the
// order of their first appearance; empty when ToAnsi keeps the text whole.
QString CharactersOutsideAnsi(const QString& text);

// Unicode text through the 8-bit code page and back: what a 16-bit text
// looks like once the program holds it as an 8-bit string.
QString ThroughAnsi(const QString& text);

} // namespace platform
