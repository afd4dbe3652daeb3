#pragma once
// One [Parameters] line and the texts of its raw register values.
#include "DPFRecords.h"

#include <QString>
#include <QtGlobal>
#include <span>

// PARAMETER::Type display codes with a meaning of their own; every other code
// is fixed point (units digit decimals, tens digit integer digits, signed above 99).
enum TParameterType : qint16 {
    ptEnumerated = 0,          // 0 to 3; 3 compares the low byte only
    ptText8 = 5,
    ptText11 = 7,
    ptHexMask = 16,
    ptFaultCode = 17,
    ptBitField11 = 19,
    ptDate = 26,
    ptWeekdayTime = 27,
    ptTime = 28,
    ptWeekdayHourMinute = 29,
    ptInteger = 50,
};

// PARAMETER::Access codes.
enum TParameterAccess : quint16 {
    paWritable = 0,
    paReadOnly = 1,
    paDanger = 2,
    paWritable3 = 3,
    paAdvancedOnly = 4,
};

class TENUMERATED;

class PARAMETER {
public:
    int Number = 0;
    int NameIndex = 0;
    LangAnsiString* Name = nullptr;
    qint16 Type = 0;
    quint16 Minimum = 0;
    quint16 Maximum = 0;
    int EnumId = 0;                        // read only when Type < 20
    int UnitsIndex = 0;                    // read only when Type >= 20
    LangAnsiString* Units = nullptr;       // null when Type < 20 or the number has no text
    TENUMERATED* Enumeration = nullptr;    // null when Type >= 20 or the id has no enumeration
    quint16 Access = 0;
    quint16 ModbusAddress = 0;
    quint16 Default = 0;
    QString HelpFile;
    int HelpContext = 0;
    quint16 EditMode = 0;
    bool ModelDependent = false;

    QString FormatValue(quint16 Raw, int LanguageSlot) const;
    QString FormatMultiRegisterValue(int RegisterIndex, quint16 Raw) const;
    static QString TwoDigitText(unsigned int N);
    static QString DayName(unsigned int N);

    // How many consecutive holding registers a value of this parameter spans.
    int RegisterCount() const;
    static int RegisterCount(int type);

    // The types whose value spans several registers: texts, two characters a
    // register, and the weekday and time values.
    static bool IsTextType(int type);
    static bool IsTimeType(int type);

    // The text of a value spread over several registers, from one raw value
    // per register: a text in register order, a weekday or time value with
    // register 1 (weekday and hour) first, as it reads. Empty when raws holds
    // fewer than RegisterCount values.
    QString JoinedValueText(std::span<const quint16> raws) const;
};
