#include "DPFDefinition.h"

#include "Codec.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The first line of an 8-bit file as the reader sees it (up to the first
// LF, at most 2047 bytes, cut at the first zero byte) tells whether the file is
// UTF-16: the byte-order mark followed by ";".
bool IsUtf16(const QByteArray& bytes)
{
    QByteArray first = bytes.left(2047);
    const qsizetype lf = first.indexOf('\n');
    if (lf >= 0)
        first.truncate(lf + 1);
    const qsizetype zero = first.indexOf('\0');
    if (zero >= 0)
        first.truncate(zero);
    return first == QByteArray("\xFF\xFE;", 3);
}

QString DecodeUtf16LE(const QByteArray& bytes, qsizetype from)
{
    QString text;
    text.reserve((bytes.size() - from) / 2);
    for (qsizetype i = from; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[i]);
        const auto hi = static_cast<unsigned char>(bytes[i + 1]);
        text.append(QChar(static_cast<char16_t>(lo | (hi << 8))));
    }
    return text;
}

// Splits at every line end (CR LF, LF or a lone CR) and keeps the lines that
// carry content: TABs removed, empty lines and comments dropped. The text's
// first line is line firstNumber of the file.
void AppendSignificantLines(const QString& text, QStringList& lines, QList<int>* numbers, int firstNumber)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (int number = firstNumber; start < size; ++number) {
        qsizetype end = start;
        while (end < size && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        QString line = text.mid(start, end - start);
        // Lines were 8-bit C strings: a zero byte ended them.
        const qsizetype zero = line.indexOf(QChar(u'\0'));
        if (zero >= 0)
            line.truncate(zero);
        line.remove(u'\t');
        if (!line.isEmpty() && line[0] != u';') {
            lines.append(line);
            if (numbers)
                numbers->append(number);
        }
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

} // namespace

TDPFDefinition::TDPFDefinition()
    : Operate(std::make_unique<OPERATE_Controls>(0))
{
}

TDPFDefinition::~TDPFDefinition() = default;

void TDPFDefinition::Clear()
{
    Lines.clear();
    LineNumbers.clear();
    Parameters.clear();
    ParameterCount = 0;
    Groups.clear();
    GroupCount = 0;
    Enums.clear();
    EnumCount = 0;
    ActiveFaults.clear();
    ActiveFaultCount = 0;
    FaultHistory.clear();
    FaultHistoryCount = 0;
    Operate = std::make_unique<OPERATE_Controls>(0);
    Monitor.reset();
    MonitorLineCount = 0;
    Strings.clear();
    StringCount = 0;
    Revision = REVISION();
    RevisionLineCount = 0;
    FaultCodes.clear();
    FaultCodeCount = 0;
    FactoryReset.reset();
    ApplicationParameter = -1;
    ErrorText.clear();
}

bool TDPFDefinition::Load()
{
    if (!QFileInfo::exists(FileName)) {
        ErrorText = QStringLiteral("DPF File cannot be found!");
        return false;
    }
    Clear();
    if (ReadDPFFile(FileName) == -1) {
        Lines.clear();
        return false;
    }
    try {
        ReadSections(Lines);
    } catch (EDPFError& error) {
        // The user is told where: the file, and the line that raised it.
        const qsizetype index = error.LineText.isEmpty() ? -1 : Lines.indexOf(error.LineText);
        error.Locate(FileName, index >= 0 && index < LineNumbers.size() ? LineNumbers[index] : 0);
        Lines.clear();
        LineNumbers.clear();
        throw;
    } catch (...) {
        Lines.clear();
        LineNumbers.clear();
        throw;
    }
    Lines.clear();
    LineNumbers.clear();
    return true;
}

int TDPFDefinition::ReadDPFFile(const QString& Path)
{
    Lines.clear();
    LineNumbers.clear();
    const qsizetype dot = Path.lastIndexOf(u'.');
    if (dot < 0 || Path.mid(dot + 1, 3).compare(QStringLiteral("DPF"), Qt::CaseInsensitive) != 0) {
        ErrorText = QStringLiteral("%1 is not a DPF file: its name must end in .dpf.").arg(Path);
        return -1;
    }
    QFile file(Path);
    if (QFileInfo(Path).isDir() || !file.open(QIODevice::ReadOnly)) {
        ErrorText = QStringLiteral("Cannot open the DPF file %1: %2").arg(Path, file.errorString());
        return -1;
    }
    if (file.size() > MaxFileSize) {
        ErrorText = QStringLiteral("The DPF file %1 is larger than 16 MiB and is not read.").arg(Path);
        return -1;
    }
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxFileSize) {
        ErrorText = QStringLiteral("Cannot read the DPF file %1: %2").arg(Path, file.errorString());
        return -1;
    }
    Lines = ReadDPFBytes(bytes, &LineNumbers);
    return static_cast<int>(Lines.size());
}

QStringList TDPFDefinition::ReadDPFBytes(const QByteArray& Bytes, QList<int>* LineNumbers)
{
    QStringList lines;
    if (LineNumbers)
        LineNumbers->clear();
    if (IsUtf16(Bytes)) {
        // The program holds 8-bit texts: every character goes through the code
        // page. The byte-order mark is left out, so the first line is a comment.
        AppendSignificantLines(platform::ThroughAnsi(DecodeUtf16LE(Bytes, 2)), lines, LineNumbers, 1);
        return lines;
    }
    // The first line of an 8-bit file is never content (it was read to test
    // for the byte-order mark).
    qsizetype start = 0;
    while (start < Bytes.size() && Bytes[start] != '\n' && Bytes[start] != '\r')
        ++start;
    if (start < Bytes.size() && Bytes[start] == '\r' && start + 1 < Bytes.size() && Bytes[start + 1] == '\n')
        ++start;
    AppendSignificantLines(platform::FromAnsi(Bytes.mid(start + 1)), lines, LineNumbers, 2);
    return lines;
}

// Every character up to and including the space counts as a blank, as the
// class library's trimming has it.
QString TDPFDefinition::TrimBlanks(const QString& Text)
{
    qsizetype begin = 0;
    qsizetype end = Text.size();
    while (begin < end && Text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && Text[end - 1].unicode() <= u' ')
        --end;
    return Text.mid(begin, end - begin);
}

int TDPFDefinition::FindSection(const QStringList& Lines, const QString& Header)
{
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        if (Lines[i].compare(Header, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i + 1);
    }
    return -1;
}

int TDPFDefinition::FindSectionEnd(const QStringList& Lines, int FirstLine)
{
    qsizetype i = qMax(FirstLine, 0);
    for (; i < Lines.size(); ++i) {
        if (TrimBlanks(Lines[i]).startsWith(u'['))
            break;
    }
    return static_cast<int>(i);
}

QStringList TDPFDefinition::SectionLines(const QStringList& Lines, const QString& Name)
{
    const int first = FindSection(Lines, u'[' + Name + u']');
    if (first < 0)
        return {};
    return Lines.mid(first, FindSectionEnd(Lines, first) - first);
}

QString TDPFDefinition::GetField(const QString& Line, int N)
{
    qsizetype begin = N == 0 ? 0 : -1;
    qsizetype end = Line.size();
    int commas = 0;
    for (qsizetype i = 0; i < Line.size(); ++i) {
        if (Line[i] != u',')
            continue;
        ++commas;
        if (commas == N) {
            begin = i + 1;
        } else if (commas == N + 1) {
            end = i;
            break;
        }
    }
    if (begin < 0)
        return TrimBlanks(Line);   // fewer than N commas: the whole line
    return TrimBlanks(Line.mid(begin, end - begin));
}

int TDPFDefinition::FindParameterIndex(int Number) const
{
    for (int i = 1; i < static_cast<int>(Parameters.size()); ++i) {
        if (Parameters[static_cast<size_t>(i)] && Parameters[static_cast<size_t>(i)]->Number == Number)
            return i;
    }
    return -1;
}

PARAMETER* TDPFDefinition::FindParameter(int Number) const
{
    const int index = FindParameterIndex(Number);
    return index < 0 ? nullptr : Parameters[static_cast<size_t>(index)].get();
}

LangAnsiString* TDPFDefinition::StringAt(int Index) const
{
    if (Index < 0 || Index >= static_cast<int>(Strings.size()))
        return nullptr;
    return Strings[static_cast<size_t>(Index)].get();
}

TENUMERATED* TDPFDefinition::EnumAt(int Id) const
{
    if (Id < 0 || Id >= static_cast<int>(Enums.size()))
        return nullptr;
    return Enums[static_cast<size_t>(Id)].get();
}
