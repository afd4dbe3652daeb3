#pragma once
// One loaded DPF file: everything the program knows about one kind of drive.
#include "DPFError.h"
#include "DPFRecords.h"
#include "Parameter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDPFDefinition {
public:
    TDPFDefinition();
    ~TDPFDefinition();
    TDPFDefinition(const TDPFDefinition&) = delete;
    TDPFDefinition& operator=(const TDPFDefinition&) = delete;

    // The significant lines of the file; filled by ReadDPFFile, emptied at the end of Load.
    QStringList Lines;
    // The line number in the file (from 1) of each of Lines.
    QList<int> LineNumbers;
    std::vector<std::unique_ptr<PARAMETER>> Parameters;         // 1-based, slot 0 empty
    int ParameterCount = 0;
    std::vector<std::unique_ptr<PARAMETER_GROUP>> Groups;       // by group number, 1-based
    int GroupCount = 0;
    std::vector<std::unique_ptr<TENUMERATED>> Enums;            // by id, 0 .. EnumCount-1; empty without [Enum]
    int EnumCount = 0;
    std::vector<std::unique_ptr<ACTIVE_FAULT>> ActiveFaults;    // 1-based; empty without lines
    int ActiveFaultCount = 0;
    std::vector<std::unique_ptr<FAULT_HISTORY>> FaultHistory;   // 1-based; empty without lines
    int FaultHistoryCount = 0;
    std::unique_ptr<OPERATE_Controls> Operate;                  // never null
    std::unique_ptr<MONITOR_ITEM> Monitor;                      // null without [Monitor] lines
    int MonitorLineCount = 0;
    std::vector<std::unique_ptr<LangAnsiString>> Strings;       // by text number, 0 .. StringCount
    int StringCount = 0;
    REVISION Revision;
    int RevisionLineCount = 0;                                  // lines of [Revision]; 0 without it
    std::vector<std::unique_ptr<FAULT_CODE>> FaultCodes;        // 1-based; empty without lines
    int FaultCodeCount = 0;
    std::unique_ptr<FACTORY_RESET> FactoryReset;                // null without a usable entry
    int ApplicationParameter = -1;                              // PARAMETER::Number, or -1
    QString ErrorText;                                          // why Load returned false
    QString FileName;                                           // full path; set before Load

    // Reads FileName and builds every record. False (with ErrorText) when the
    // file is missing, is no DPF file, cannot be opened or is too large. A field
    // that is not a number raises EConvertError, a count or id beyond reason
    // EDPFError; both leave the records read so far in place, and both name the
    // file and the line.
    bool Load();

    // Fills Lines with the significant lines of the file; their number, or -1
    // (with ErrorText) when the file was not read.
    int ReadDPFFile(const QString& Path);
    // The same for the bytes of a whole file; with LineNumbers, also the line
    // number in the file of each.
    static QStringList ReadDPFBytes(const QByteArray& Bytes, QList<int>* LineNumbers = nullptr);

    // Index of the first line after the header line ("[" + name + "]", letter
    // case ignored), or -1 when no line equals the header.
    static int FindSection(const QStringList& Lines, const QString& Header);
    // Index one past the last line of the section whose lines start at FirstLine.
    static int FindSectionEnd(const QStringList& Lines, int FirstLine);
    // The lines of section [Name]; none when it is absent.
    static QStringList SectionLines(const QStringList& Lines, const QString& Name);
    // Text without blanks (and control characters) at both ends.
    static QString TrimBlanks(const QString& Text);
    // Field N (from 0) of a comma-separated line, trimmed; the whole line when
    // it has fewer than N commas.
    static QString GetField(const QString& Line, int N);

    // The section parsers, in the order Load runs them. Each finds its own
    // section in the given lines.
    void ReadStrings(const QStringList& FileLines);       // [Language], [Strings]
    void ReadEnums(const QStringList& FileLines);         // [Enum]
    void ReadParameters(const QStringList& FileLines);    // [Parameters]
    void ReadGroups(const QStringList& FileLines);        // [Groups], [Parameter List]
    void ReadOperate(const QStringList& FileLines);       // [Operate]
    void ReadActiveFaults(const QStringList& FileLines);  // [Active Faults]
    void ReadFaultHistory(const QStringList& FileLines);  // [Fault History]
    void ReadMonitor(const QStringList& FileLines);       // [Monitor]
    void ReadFaultCodes(const QStringList& FileLines);    // [Fault Code]
    void ReadRevision(const QStringList& FileLines);      // [Revision]
    void ReadFactoryReset(const QStringList& FileLines);  // [FACTORYRESET]
    void ReadApplication(const QStringList& FileLines);   // [Application]
    // All of them in order.
    void ReadSections(const QStringList& FileLines);

    // 1-based index of the first parameter with this number, or -1.
    int FindParameterIndex(int Number) const;
    // That parameter, or null.
    PARAMETER* FindParameter(int Number) const;
    // Text number -> text, or null when the number is outside the table.
    LangAnsiString* StringAt(int Index) const;
    // Enumeration id -> enumeration, or null.
    TENUMERATED* EnumAt(int Id) const;

    // Limits that keep a damaged file from sizing arrays without bound.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    static constexpr int MaxEnumId = 65535;

private:
    void Clear();
};
