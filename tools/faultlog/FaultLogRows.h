#pragma once
// What one fault-log reading found, row by row, and how a fault register's
// value becomes the text of its row. The fault-log report formats these rows.
#include <QString>
#include <QtGlobal>
#include <vector>

class TDPFDefinition;

// ElapsedMinutes of a register that carries no minutes.
constexpr int NoElapsedMinutes = 999999;

struct TFaultDecoding {
    int Code = 0;
    int Minutes = NoElapsedMinutes;
};

// The fault code a register holds, by the display type of its parameter:
// type 17 holds code x 100 + minutes since the last reset (a negative value
// gives a negative code and minutes, both truncated toward zero), type 3 the
// code in its low byte, every other type the code itself.
TFaultDecoding DecodeFaultRegister(int type, qint16 value);

// The fault text entry (1 .. FaultCodeCount) whose code is Code; the last of
// several with the same code; 0 when none matches (a negative code never does).
int FindFaultCode(const TDPFDefinition* definition, int code);

// The description of a fault code: its text in the language slot, or
// "No Fault Description!" without a match or without a text.
QString FaultDescription(const TDPFDefinition* definition, int code, int languageSlot = 0);

// The row text: the description, followed by the minutes when there are any.
QString FaultRowText(const QString& description, int minutes);

enum class TFaultRowStatus {
    Waiting,       // its register has not been answered (yet)
    Read,          // decoded from the drive's reply
    Failed,        // the read ended in an error; Description holds its text
    NoParameter,   // the DPF entry names no parameter; nothing is read
};

struct TFaultLogRow {
    QString Name;          // the register parameter's name (column 0)
    QString Description;   // what column 1 shows
    int Code = 0;
    int Minutes = NoElapsedMinutes;
    TFaultRowStatus Status = TFaultRowStatus::Waiting;
    int ErrorCode = 0;     // of a failed read
};

// The rows of both sections; index 0 is entry 1. A section without entries
// has no rows.
struct TFaultLogRows {
    std::vector<TFaultLogRow> ActiveFaults;
    std::vector<TFaultLogRow> FaultHistory;
    bool Complete = false;   // every entry was answered or skipped
};
