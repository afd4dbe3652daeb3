// The section parsers of TDPFDefinition: each reads its own section of the
// significant lines into the records of the definition.
#include "DPFDefinition.h"
#include "TextConstants.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

namespace {

quint16 Low16(int value)
{
    return static_cast<quint16>(static_cast<unsigned int>(value));
}

// Runs one step of reading a line: an error it raises carries the line, so
// that the loader can tell the user where in the file it is.
template <typename Step>
auto OnLine(const QString& line, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (EDPFError& error) {
        if (error.LineText.isEmpty())
            error.LineText = line;
        throw;
    }
}

int IntField(const QString& line, int n)
{
    return OnLine(line, [&] { return StrToInt(TDPFDefinition::GetField(line, n)); });
}

quint16 Word(const QString& line, int n)
{
    return Low16(IntField(line, n));
}

// A 1-based array: slot 0 empty, then count new records. Records are created
// before they are filled, so a conversion error leaves every counted slot valid.
template <typename T, typename... Args>
void AllocateOneBased(std::vector<std::unique_ptr<T>>& array, int count, Args... args)
{
    array.clear();
    array.reserve(static_cast<size_t>(count) + 1);
    array.push_back(nullptr);
    for (int i = 0; i < count; ++i)
        array.push_back(std::make_unique<T>(args...));
}

// Parameter number -> first 1-based index, so that resolving the references
// of a large file stays linear.
class TParameterLookup {
public:
    explicit TParameterLookup(const TDPFDefinition& definition)
        : Definition(definition)
    {
        for (int i = static_cast<int>(definition.Parameters.size()) - 1; i >= 1; --i) {
            if (const auto& p = definition.Parameters[static_cast<size_t>(i)])
                Index.insert(p->Number, i);
        }
    }
    PARAMETER* Find(int number) const
    {
        const int i = Index.value(number, -1);
        return i < 0 ? nullptr : Definition.Parameters[static_cast<size_t>(i)].get();
    }

private:
    const TDPFDefinition& Definition;
    QHash<int, int> Index;
};

// [Active Faults] and [Fault History]: code and parameter number per line;
// the history keeps both numbers to 16 bits.
template <typename T>
void ReadFaultRegisters(const TDPFDefinition& definition, const QStringList& lines,
                        std::vector<std::unique_ptr<T>>& faults, int& count, bool sixteenBits)
{
    faults.clear();
    count = static_cast<int>(lines.size());
    if (lines.isEmpty())
        return;
    const TParameterLookup lookup(definition);
    AllocateOneBased(faults, count);
    for (int i = 1; i <= count; ++i) {
        const QString& line = lines[i - 1];
        T& fault = *faults[static_cast<size_t>(i)];
        fault.Code = sixteenBits ? Word(line, 0) : IntField(line, 0);
        fault.ParameterNumber = sixteenBits ? Word(line, 1) : IntField(line, 1);
        fault.Parameter = lookup.Find(fault.ParameterNumber);
    }
}

// Fields 1 and 2 of an [Enum] line lie between its first three commas (a
// comma as the line's last character does not count); with too few commas
// they read 0. The text number is the rest of the line after the third comma.
struct TEnumLine {
    int Id = 0;
    quint16 Value = 0;
    QString TextNumber;
};

TEnumLine SplitEnumFields(const QString& line)
{
    QList<qsizetype> commas;
    for (qsizetype i = 0; i < line.size() && commas.size() < 3; ++i) {
        if (line[i] == u',' && i != line.size() - 1)
            commas.append(i);
    }
    const auto between = [&](int a, int b) {
        return TDPFDefinition::TrimBlanks(line.mid(commas[a] + 1, commas[b] - commas[a] - 1));
    };
    TEnumLine result;
    if (commas.size() >= 2)
        result.Id = StrToInt(between(0, 1));
    if (commas.size() >= 3)
        result.Value = Low16(StrToInt(between(1, 2)));
    result.TextNumber = commas.size() >= 3 ? line.mid(commas[2] + 1) : line;
    return result;
}

TEnumLine SplitEnumLine(const QString& line)
{
    return OnLine(line, [&] { return SplitEnumFields(line); });
}

} // namespace

void TDPFDefinition::ReadSections(const QStringList& FileLines)
{
    ReadStrings(FileLines);
    ReadEnums(FileLines);
    ReadParameters(FileLines);
    ReadGroups(FileLines);
    ReadOperate(FileLines);
    ReadActiveFaults(FileLines);
    ReadFaultHistory(FileLines);
    ReadMonitor(FileLines);
    ReadFaultCodes(FileLines);
    ReadRevision(FileLines);
    ReadFactoryReset(FileLines);
    ReadApplication(FileLines);
}

void TDPFDefinition::ReadStrings(const QStringList& FileLines)
{
    // Column of each language slot in the [Strings] lines; 0 is never a text column.
    int columns[LangAnsiString::SlotCount] = {0, 0, 0, 0, 0};
    for (const QString& line : SectionLines(FileLines, QStringLiteral("Language"))) {
        const qsizetype comma = line.lastIndexOf(u',');
        if (comma < 0)
            continue;
        const QString name = line.left(comma);
        for (int slot = 0; slot < LangAnsiString::SlotCount; ++slot) {
            if (name == txt::LanguageNames[slot])
                columns[slot] = OnLine(line, [&] { return StrToInt(GetField(line.mid(comma + 1), 0)); });
        }
    }

    const QStringList strings = SectionLines(FileLines, QStringLiteral("Strings"));
    StringCount = static_cast<int>(strings.size()) + 1;
    Strings.clear();
    Strings.reserve(static_cast<size_t>(StringCount) + 1);
    for (int i = 0; i <= StringCount; ++i)
        Strings.push_back(std::make_unique<LangAnsiString>());

    for (const QString& line : strings) {
        int number = 0;
        int slot = 0;
        const QStringList fields = line.split(u',');
        for (int k = 0; k < fields.size(); ++k) {
            const QString field = GetField(fields[k], 0);
            // An empty field after a final comma carries no text.
            if (k > 0 && k == fields.size() - 1 && field.isEmpty())
                break;
            if (k == 0) {
                if (!field.isEmpty())
                    number = OnLine(line, [&] { return StrToInt(field); });
                continue;
            }
            for (int s = 0; s < LangAnsiString::SlotCount; ++s) {
                if (columns[s] == k)
                    slot = s;
            }
            LangAnsiString* text = StringAt(number);
            if (!text)
                continue;   // a text number outside the table
            text->Text[static_cast<size_t>(slot)] =
                field == QString(QChar(0xBF)) ? QStringLiteral("Ohm") : field;
        }
    }
}

void TDPFDefinition::ReadEnums(const QStringList& FileLines)
{
    const QStringList lines = SectionLines(FileLines, QStringLiteral("Enum"));
    Enums.clear();
    EnumCount = 0;
    if (lines.isEmpty())
        return;
    const int lastId = SplitEnumLine(lines.last()).Id;
    if (lastId < 0 || lastId > MaxEnumId) {
        EDPFError error(QStringLiteral("The [Enum] id %1 is out of range (0 to %2).").arg(lastId).arg(MaxEnumId));
        error.LineText = lines.last();
        throw error;
    }
    EnumCount = lastId + 1;
    Enums.resize(static_cast<size_t>(EnumCount));

    // Each id takes the run of lines at the current position when that run
    // carries it. An id below the one expected is never reached again, so it
    // and every line after it are left out; ids without lines stay null.
    qsizetype position = 0;
    int id = 0;
    while (id < EnumCount && position < lines.size()) {
        const int lineId = SplitEnumLine(lines[position]).Id;
        if (lineId < id)
            break;
        if (lineId > id) {
            id = lineId;
            continue;
        }
        qsizetype end = position + 1;
        while (end < lines.size() && SplitEnumLine(lines[end]).Id == id)
            ++end;
        auto enumeration = std::make_unique<TENUMERATED>(static_cast<int>(end - position));
        for (qsizetype i = position; i < end; ++i) {
            const TEnumLine line = SplitEnumLine(lines[i]);
            ENUMERATED_ITEM& item = *enumeration->Items[static_cast<size_t>(i - position)];
            item.EnumId = static_cast<quint32>(line.Id);
            item.Value = line.Value;
            item.Text = StringAt(OnLine(lines[i], [&] { return StrToInt(TrimBlanks(line.TextNumber)); }));
        }
        Enums[static_cast<size_t>(id)] = std::move(enumeration);
        position = end;
        ++id;
    }
}

void TDPFDefinition::ReadParameters(const QStringList& FileLines)
{
    const QStringList lines = SectionLines(FileLines, QStringLiteral("Parameters"));
    const bool smallEnum = SectionLines(FileLines, QStringLiteral("Enum")).size() < 2;
    ParameterCount = static_cast<int>(lines.size());
    AllocateOneBased(Parameters, ParameterCount);

    for (int i = 1; i <= ParameterCount; ++i) {
        const QString& line = lines[i - 1];
        PARAMETER& p = *Parameters[static_cast<size_t>(i)];
        p.Number = IntField(line, 0);
        p.NameIndex = IntField(line, 1);
        p.Name = StringAt(p.NameIndex);
        p.Type = static_cast<qint16>(Word(line, 2));
        if (smallEnum && p.Type < 10)
            p.Type = ptInteger;
        p.Minimum = Word(line, 3);
        p.Maximum = Word(line, 4);
        if (p.Type >= 20) {
            p.UnitsIndex = static_cast<qint16>(Word(line, 5));
            p.Units = StringAt(p.UnitsIndex);
        } else {
            p.EnumId = IntField(line, 5);
            p.Enumeration = EnumAt(p.EnumId);
        }
        p.Access = Word(line, 6);
        // Register numbers are written from 40001; the address is the number minus 40000.
        p.ModbusAddress = static_cast<quint16>(static_cast<unsigned int>(IntField(line, 7)) - 40000u);
        p.Default = Word(line, 8);
        p.HelpFile = GetField(line, 9);
        p.HelpContext = IntField(line, 10);
        p.EditMode = Word(line, 11);
        p.ModelDependent = GetField(line, 12) == QStringLiteral("1");
    }

    // One family of drives lists its parameters out of register order; its
    // files are recognised by the folder or file name.
    if (FileName.contains(QStringLiteral("R7Q_"))) {
        std::stable_sort(Parameters.begin() + 1, Parameters.end(),
                         [](const auto& a, const auto& b) { return a->ModbusAddress < b->ModbusAddress; });
    }
}

void TDPFDefinition::ReadGroups(const QStringList& FileLines)
{
    const QStringList groups = SectionLines(FileLines, QStringLiteral("Groups"));
    const QStringList list = SectionLines(FileLines, QStringLiteral("Parameter List"));
    GroupCount = static_cast<int>(groups.size());
    AllocateOneBased(Groups, GroupCount, 0);

    // The member walk of group i runs from the first [Parameter List] line and
    // stops at the first line of a higher group. So a line belongs to its group
    // exactly when no line before it names a higher group; no walk reads past
    // the first line above GroupCount.
    QHash<int, QList<qsizetype>> memberLines;
    int highest = std::numeric_limits<int>::min();
    for (qsizetype k = 0; GroupCount > 0 && k < list.size(); ++k) {
        const int group = IntField(list[k], 1);
        if (group >= highest)
            memberLines[group].append(k);
        highest = std::max(highest, group);
        if (group > GroupCount)
            break;
    }
    const TParameterLookup lookup(*this);
    std::vector<bool> filled(static_cast<size_t>(GroupCount) + 1, false);

    for (const QString& line : groups) {
        const int number = IntField(line, 0);
        if (number < 1 || number > GroupCount)
            continue;   // names no slot
        PARAMETER_GROUP& group = *Groups[static_cast<size_t>(number)];
        group.Number = number;
        if (!filled[static_cast<size_t>(number)]) {
            filled[static_cast<size_t>(number)] = true;
            for (const qsizetype k : memberLines.value(number)) {
                // A member that [Parameters] lacks is left out.
                if (PARAMETER* member = lookup.Find(IntField(list[k], 2))) {
                    group.Parameters.push_back(member);
                    group.ParameterCount = static_cast<int>(group.Parameters.size());
                }
            }
        }
        group.NameIndex = IntField(line, 1);
        group.Name = StringAt(group.NameIndex);
        group.Reserved = Word(line, 2);
        group.HelpFile = GetField(line, 3);
        group.HelpContext = Word(line, 4);
    }
}

void TDPFDefinition::ReadOperate(const QStringList& FileLines)
{
    const QStringList lines = SectionLines(FileLines, QStringLiteral("Operate"));
    Operate = std::make_unique<OPERATE_Controls>(static_cast<int>(lines.size()));
    if (lines.isEmpty())
        return;
    const TParameterLookup lookup(*this);
    Operate->BaseValue = Word(lines[0], 0);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString& line = lines[k];
        OPERATE& item = *Operate->Controls[static_cast<size_t>(k)];
        item.Reserved0 = Word(line, 0);
        item.Reserved1 = Word(line, 1);
        item.Key = GetField(line, 2);
        item.Enabled = IntField(line, 3) == 1;
        item.ParameterNumber = Word(line, 4);
        item.Parameter = lookup.Find(item.ParameterNumber);
        item.Mask = Word(line, 5);
        item.Bits = Word(line, 6);
        item.Kind = Word(line, 7);
        item.Invert = IntField(line, 8) == 1;
    }

    // The first item's parameter is always polled; after it every enabled
    // item with a display (kind below 4) adds its parameter once.
    auto& polled = Operate->PolledParameters;
    QSet<const PARAMETER*> listed;
    const auto poll = [&](PARAMETER* p) {
        if (!listed.contains(p)) {
            listed.insert(p);
            polled.push_back(p);
        }
    };
    if (PARAMETER* first = Operate->Controls[0]->Parameter)
        poll(first);
    for (const auto& item : Operate->Controls) {
        if (item->Parameter && item->Enabled && item->Kind < 4)
            poll(item->Parameter);
    }
    Operate->PolledCount = static_cast<int>(polled.size());
}

void TDPFDefinition::ReadActiveFaults(const QStringList& FileLines)
{
    ReadFaultRegisters(*this, SectionLines(FileLines, QStringLiteral("Active Faults")), ActiveFaults, ActiveFaultCount,
                       false);
}

void TDPFDefinition::ReadFaultHistory(const QStringList& FileLines)
{
    ReadFaultRegisters(*this, SectionLines(FileLines, QStringLiteral("Fault History")), FaultHistory, FaultHistoryCount,
                       true);
}

void TDPFDefinition::ReadMonitor(const QStringList& FileLines)
{
    const QStringList lines = SectionLines(FileLines, QStringLiteral("Monitor"));
    MonitorLineCount = static_cast<int>(lines.size());
    Monitor.reset();
    if (lines.isEmpty())
        return;
    const TParameterLookup lookup(*this);
    Monitor = std::make_unique<MONITOR_ITEM>();
    for (const QString& line : lines) {
        Monitor->Reserved = Word(line, 0);
        Monitor->ParameterNumber = Word(line, 1);
        Monitor->Parameter = lookup.Find(static_cast<int>(Monitor->ParameterNumber));
    }
}

void TDPFDefinition::ReadFaultCodes(const QStringList& FileLines)
{
    const QStringList lines = SectionLines(FileLines, QStringLiteral("Fault Code"));
    FaultCodes.clear();
    FaultCodeCount = static_cast<int>(lines.size());
    if (lines.isEmpty())
        return;
    AllocateOneBased(FaultCodes, FaultCodeCount);
    for (int i = 1; i <= FaultCodeCount; ++i) {
        const QString& line = lines[i - 1];
        FAULT_CODE& code = *FaultCodes[static_cast<size_t>(i)];
        code.Number = IntField(line, 0);
        code.Code = Word(line, 1);
        code.TextIndex = IntField(line, 2);
        code.Text = StringAt(code.TextIndex);
        code.Reserved = Word(line, 3);
        code.HelpFile = GetField(line, 4);
        code.HelpContext = IntField(line, 5);
    }
}

void TDPFDefinition::ReadRevision(const QStringList& FileLines)
{
    const QStringList lines = SectionLines(FileLines, QStringLiteral("Revision"));
    Revision = REVISION();
    RevisionLineCount = static_cast<int>(lines.size());
    // Six lines by position; a shorter section leaves the rest 0 and empty.
    const auto line = [&](int k) { return k < lines.size() ? lines[k] : QString(); };
    if (lines.size() > 0) {
        Revision.ProductIDCode = Word(line(0), 1);
        Revision.ProductText = GetField(line(0), 2);
    }
    if (lines.size() > 1) {
        Revision.ApplIDCode = Word(line(1), 1);
        Revision.ApplText = GetField(line(1), 2);
    }
    if (lines.size() > 2) {
        Revision.RevisionCode = Word(line(2), 1);
        Revision.RevisionText = GetField(line(2), 2);
    }
    if (lines.size() > 3)
        Revision.PictureFile = GetField(line(3), 1);
    if (lines.size() > 4)
        Revision.Protocol = GetField(line(4), 1);
    if (lines.size() > 5)
        Revision.DPFRevision = GetField(line(5), 1);
}

void TDPFDefinition::ReadFactoryReset(const QStringList& FileLines)
{
    const QStringList lines = SectionLines(FileLines, QStringLiteral("FACTORYRESET"));
    FactoryReset.reset();
    if (lines.size() != 1)
        return;
    auto reset = std::make_unique<FACTORY_RESET>();
    reset->ParameterNumber = IntField(lines[0], 1);
    reset->Parameter = FindParameter(reset->ParameterNumber);
    reset->Value = Word(lines[0], 2);
    FactoryReset = std::move(reset);
}

void TDPFDefinition::ReadApplication(const QStringList& FileLines)
{
    const QStringList lines = SectionLines(FileLines, QStringLiteral("Application"));
    ApplicationParameter = -1;
    if (lines.size() != 1)
        return;
    const int enabled = StrToIntDef(GetField(lines[0], 0), -1);
    if (enabled != 0 && enabled != -1)
        ApplicationParameter = StrToIntDef(GetField(lines[0], 1), -1);
}
