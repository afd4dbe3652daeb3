#pragma once
// The small records of a loaded DPF file. Pointers to PARAMETER and
// LangAnsiString inside them are references into the owning TDPFDefinition
// and are never freed through them.
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

class PARAMETER;

// One text of a DPF file in five language slots: 0 English, 1 Italiano,
// 2 Deutsch, 3 Espanol, 4 Francais. The program shows slot 0.
struct LangAnsiString {
    static constexpr int SlotCount = 5;
    std::array<QString, SlotCount> Text;
};

// The slot of a text, or an empty text when the text or the slot does not
// exist (a text number of the file outside the text table gives no text).
QString LangText(const LangAnsiString* text, int slot = 0);

// The identification block ([Revision]).
struct REVISION {
    quint16 ProductIDCode = 0;   // identification register 998
    QString ProductText;
    quint16 ApplIDCode = 0;      // register 997
    QString ApplText;
    quint16 RevisionCode = 0;    // register 996
    QString RevisionText;
    QString PictureFile;         // drive picture in the graphics folder
    QString Protocol;            // "Modbus", optionally followed by a block size
    QString DPFRevision;
};

// One [Enum] line.
struct ENUMERATED_ITEM {
    quint32 EnumId = 0;
    quint16 Value = 0;
    LangAnsiString* Text = nullptr;
};

// One enumeration: its items in [Enum] line order.
class TENUMERATED {
public:
    explicit TENUMERATED(int count);
    std::vector<std::unique_ptr<ENUMERATED_ITEM>> Items;   // 0-based
    int Count = 0;
};

// One [Groups] line with its members in [Parameter List] order.
class PARAMETER_GROUP {
public:
    explicit PARAMETER_GROUP(int count);
    int Number = 0;
    std::vector<PARAMETER*> Parameters;   // 0-based, ParameterCount entries, never null
    int ParameterCount = 0;
    int NameIndex = 0;
    LangAnsiString* Name = nullptr;
    quint16 Reserved = 0;
    QString HelpFile;
    quint16 HelpContext = 0;
};

// One [Operate] line: a control or indicator of the control center.
struct OPERATE {
    quint16 Reserved0 = 0;
    quint16 Reserved1 = 0;
    QString Key;
    bool Enabled = false;
    quint16 ParameterNumber = 0;
    PARAMETER* Parameter = nullptr;   // null when no parameter has that number
    quint16 Mask = 0;
    quint16 Bits = 0;
    quint16 Kind = 0;                 // 1 indicator, 2 value box, 3 bar graph, else none
    bool Invert = false;
};

// The control-center map.
class OPERATE_Controls {
public:
    explicit OPERATE_Controls(int count);
    std::vector<std::unique_ptr<OPERATE>> Controls;   // 0-based, one per [Operate] line
    int Count = 0;
    quint16 BaseValue = 0;
    std::vector<PARAMETER*> PolledParameters;         // 0-based, distinct, never null
    int PolledCount = 0;
};

// One register that holds an active fault.
struct ACTIVE_FAULT {
    int Code = 0;
    int ParameterNumber = 0;
    PARAMETER* Parameter = nullptr;
};

// One register of the fault history; both numbers kept to 16 bits.
struct FAULT_HISTORY {
    int Code = 0;
    int ParameterNumber = 0;
    PARAMETER* Parameter = nullptr;
};

// One fault text.
struct FAULT_CODE {
    int Number = 0;
    quint16 Code = 0;
    int TextIndex = 0;
    LangAnsiString* Text = nullptr;
    quint16 Reserved = 0;
    QString HelpFile;
    int HelpContext = 0;
};

// The register and value of a factory reset.
struct FACTORY_RESET {
    int ParameterNumber = 0;
    PARAMETER* Parameter = nullptr;
    quint16 Value = 0;
};

// The [Monitor] entry (the last line of the section).
struct MONITOR_ITEM {
    quint32 Reserved = 0;
    quint32 ParameterNumber = 0;
    PARAMETER* Parameter = nullptr;
};
