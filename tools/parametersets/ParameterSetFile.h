#pragma once
// The parameter-set file (*.qps): UTF-16LE text without a byte-order mark,
// CR LF line ends, INI layout. Section "DriveProperties" first, then one
// section per stored register. Plain functions over bytes, so the writer and
// the readers agree and both can be checked against hand-written files.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

// One parameter section of a parameter-set file as the readers take it.
struct ReadIniParameterUpdates {
    QString Name = QStringLiteral("Error");   // NAME
    qint16 ModbusAddress = -1;                // MODBUS, low 16 bits
    qint16 FileValue = -1;                    // VALUE, low 16 bits
    qint16 CompareValue = 0;                  // the drive's or the buffer's value in a comparison
    // The error that ended the comparison's own read of this register, 0
    // when it answered: kept here, since polling rewrites the buffer's.
    int CompareStatus = 0;
    // False when the section has no VALUE that is a decimal integer: such a
    // record is never written anywhere, and FileValue means nothing.
    bool HasValue = true;
};

// What a record without a value is called in conflict lists and reports.
inline const QString NoValueInFile = QStringLiteral("No value in the file");

// What the writer puts into section "DriveProperties".
struct TParameterSetHeader {
    QString DriveName;
    QString FilePath;
    QString DPFFile;
    qint16 NodeAddress = 0;
    QString Date;
    QString CreatorRev;
    quint16 ProductCode = 0;
    quint16 ApplCode = 0;
    quint16 RevCode = 0;
};

// One register written as a parameter section.
struct TParameterSetEntry {
    QString Name;
    quint16 ModbusAddress = 0;
    quint16 Value = 0;
};

// The store writes VALUE as 0 to 65535, the advanced store as -32768 to 32767;
// both stand for the same 16 bits.
enum class TValueForm { Unsigned, Signed };

// The whole file: "PARAMETER_" + k numbered from 0 in entry order.
QByteArray FormatParameterSetFile(const TParameterSetHeader& header, const std::vector<TParameterSetEntry>& entries,
                                  TValueForm valueForm);

// A file is not read beyond this size (no drive has that many registers).
constexpr qint64 MaxParameterSetFileBytes = 16 * 1024 * 1024;

struct TParameterSetFile {
    enum TOutcome {
        Read,              // first section "DriveProperties"; codes and records filled
        OtherFirstSection, // a file whose first section has another name: not read at all
        NoSection,         // empty, not 16-bit text, too large, or no section line
    };
    TOutcome Outcome = NoSection;
    qint16 ProductCode = -1;
    qint16 ApplCode = -1;
    qint16 RevCode = -1;
    QString DPFFile;
    // Every section after the first, in file order, whatever its name.
    std::vector<ReadIniParameterUpdates> Records;
};

// Reads the file's bytes: UTF-16LE (a leading FF FE is skipped), lines ending
// in CR LF (a lone LF is taken too). Keys are found by name within their
// section, letter case aside; a missing key or a value that is not a decimal
// integer gives the defaults of ReadIniParameterUpdates (numbers -1, NAME "Error");
// a record whose VALUE is missing or not an integer has HasValue false.
TParameterSetFile ParseParameterSetFile(const QByteArray& bytes);

// A decimal integer of the file (blanks around it allowed), or -1 when the
// text is not one or does not fit 32 bits; callers keep the low 16 bits.
int ParameterSetInteger(const QString& text);
