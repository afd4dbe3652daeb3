#pragma once
// Errors of a DPF file that the model refuses to read. They leave the load the
// way an unexpected exception does: the records built so far stay, the later
// sections are not read, and the caller's exception guard shows the text.
#include <QString>
#include <stdexcept>

// A DPF file whose content cannot be read into a definition (a count or an id
// beyond what any drive describes).
class EDPFError : public std::runtime_error {
public:
    explicit EDPFError(const QString& message);

    // The text alone, without the place.
    QString Text;
    // The significant line that raised it, set by the section parsers.
    QString LineText;
    // Names the file, and the line when known (from 1; 0 for none), before the
    // text: what() then reads "DPF file <file>, line <n>:\n<text>".
    void Locate(const QString& fileName, int lineNumber);
    const char* what() const noexcept override;

private:
    std::string Located;
};

// A field that must be a decimal integer and is not: "'x' is not a valid integer value".
class EConvertError : public EDPFError {
public:
    explicit EConvertError(const QString& text);
};

// Decimal integer conversion of a (trimmed) field: an optional sign and digits,
// within the range of int. Anything else raises EConvertError.
int StrToInt(const QString& text);

// The same conversion with a fallback instead of the error.
int StrToIntDef(const QString& text, int fallback);
