/*
 * Turns drive data into the bytes of a parameter-set file, and such bytes back into records.
 * Writing goes through TWriter, which appends line after line as UTF-16LE; reading checks the
 * size, decodes the text, splits it into sections and then looks up keys by name. Numbers are
 * reduced to 16 bits on reading, so the signed and the unsigned spelling of a register value come
 * back alike. Nothing here opens a file or keeps state between calls, and unusable input shows in
 * the Outcome of the result.
 */
#include "ParameterSetFile.h"

#include "TextConstants.h"

#include <QStringList>
#include <optional>

namespace {

// A text value stays on its own line: a line break inside a name or path
// would start a key or section of its own when the file is read back.
QString OneLine(QString text)
{
    for (QChar& c : text) {
        // Each of the two characters becomes a blank, so a CR LF inside a name turns into two
        // blanks.
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// Decimal only: base 10 takes an optional sign and digits, nothing else;
// blanks around them are allowed.
std::optional<int> DecimalInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    // toInt also clears ok when the number does not fit an int, so "2147483648" gives none, just
    // as "12a" does.
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Collects the file in Bytes in call order. A key belongs to the section written last before it,
// so Section must come first: the reader skips keys that stand before any section.
class TWriter {
public:
    void Section(const QString& name) { Line(QLatin1Char('[') + name + QLatin1Char(']')); }
    void Key(const char* key, const QString& value) { Line(QLatin1String(key) + QLatin1Char('=') + OneLine(value)); }
    void Key(const QString& key, const QString& value) { Line(key + QLatin1Char('=') + OneLine(value)); }
    void Key(const char* key, int value) { Key(key, QString::number(value)); }

    QByteArray Bytes;

private:
    // Each character one 16-bit code unit, low byte first.
    void Line(const QString& text)
    {
        for (const QChar c : text + QStringLiteral("\r\n")) {
            // Splitting by shift and mask makes the byte order independent of the machine: U+20AC
            // is stored as AC 20.
            const char16_t unit = c.unicode();
            Bytes.append(char(unit & 0xFF));
            Bytes.append(char(unit >> 8));
        }
    }
};

struct TSection {
    QString Name;
    std::vector<std::pair<QString, QString>> Keys;   // in file order

    // The first key of that name, letter case aside; null when there is none.
    const QString* Value(const QString& key) const
    {
        for (const auto& [k, v] : Keys) {
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return &v;
        }
        return nullptr;
    }
    // The key's decimal integer; none when it is missing or not one.
    std::optional<int> Number(const QString& key) const
    {
        const QString* text = Value(key);
        return text ? DecimalInteger(*text) : std::nullopt;
    }
    // Keeps the low 16 bits and reads them as signed: 40000 gives -25536, and -25536 gives the
    // same. A missing or unreadable number gives -1.
    qint16 Integer(const QString& key) const { return qint16(quint16(Number(key).value_or(-1))); }
};

QString DecodeUtf16Le(const QByteArray& bytes, qsizetype from)
{
    QString text;
    // The caller must have made sure that an even number of bytes follows from; an odd last byte
    // would be dropped by the division.
    text.resize((bytes.size() - from) / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto low = quint8(bytes[from + 2 * i]);
        const auto high = quint8(bytes[from + 2 * i + 1]);
        text[i] = QChar(char16_t(low | (high << 8)));
    }
    return text;
}

// Splits the text into sections in file order. Blank lines, lines starting with ";" and lines
// before the first section header are skipped. Sections with the same name are kept apart, not
// merged.
std::vector<TSection> Sections(const QString& text)
{
    std::vector<TSection> sections;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();   // also the CR of CR LF
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A "[" line without "]" is not a header and falls through to the key test below. Text
            // after the "]" is ignored.
            if (close > 0) {
                sections.push_back({line.mid(1, close - 1).toString(), {}});
                continue;
            }
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line needs at least one character before its first "=". Later ones belong to the
        // value: "NAME=a=b" gives the value "a=b".
        if (equals <= 0 || sections.empty())
            continue;
        sections.back().Keys.emplace_back(line.left(equals).trimmed().toString(),
                                          line.mid(equals + 1).trimmed().toString());
    }
    return sections;
}

} // namespace

QByteArray FormatParameterSetFile(const TParameterSetHeader& header, const std::vector<TParameterSetEntry>& entries,
                                  TValueForm valueForm)
{
    TWriter w;
    w.Section(txt::KeyDriveProperties);
    w.Key("DRIVE_NAME", header.DriveName);
    w.Key("FILE_PATH", header.FilePath);
    w.Key("DPF_FILE", header.DPFFile);
    w.Key("NODE_ADDRESS", header.NodeAddress);
    w.Key("DATE", header.Date);
    w.Key("CREATOR", QStringLiteral("Quillon"));
    w.Key("CREATOR_REV", header.CreatorRev);
    // The codes are written as signed numbers, so 40000 appears as -25536; the reader keeps the
    // same 16 bits.
    w.Key(txt::KeyProductCode, QString::number(qint16(header.ProductCode)));
    w.Key(txt::KeyApplCode, QString::number(qint16(header.ApplCode)));
    w.Key(txt::KeyRevCode, QString::number(qint16(header.RevCode)));
    int k = 0;
    for (const TParameterSetEntry& entry : entries) {
        w.Section(QStringLiteral("PARAMETER_") + QString::number(k++));
        w.Key(txt::KeyName, entry.Name);
        w.Key(txt::KeyModbus, QString::number(entry.ModbusAddress));
        // A register holding 65535 is written as "-1" in the signed form and as "65535" in the
        // unsigned one.
        w.Key(txt::KeyValue, valueForm == TValueForm::Signed ? QString::number(qint16(entry.Value))
                                                             : QString::number(entry.Value));
    }
    return w.Bytes;
}

int ParameterSetInteger(const QString& text)
{
    // A result of -1 can also be a genuine "-1" in the text; a caller that must tell the two apart
    // cannot use this function.
    return DecimalInteger(text).value_or(-1);
}

TParameterSetFile ParseParameterSetFile(const QByteArray& bytes)
{
    TParameterSetFile file;
    qsizetype from = 0;
    if (bytes.startsWith("\xFF\xFE"))
        from = 2;
    if (bytes.size() > MaxParameterSetFileBytes || (bytes.size() - from) % 2 != 0)
        return file;
    const std::vector<TSection> sections = Sections(DecodeUtf16Le(bytes, from));
    if (sections.empty())
        return file;
    const TSection& properties = sections.front();
    // The section name must match in letter case too, unlike the keys.
    if (properties.Name != txt::KeyDriveProperties) {
        file.Outcome = TParameterSetFile::OtherFirstSection;
        return file;
    }
    file.Outcome = TParameterSetFile::Read;
    file.ProductCode = properties.Integer(txt::KeyProductCode);
    file.ApplCode = properties.Integer(txt::KeyApplCode);
    file.RevCode = properties.Integer(txt::KeyRevCode);
    if (const QString* dpf = properties.Value(QStringLiteral("DPF_FILE")))
        file.DPFFile = *dpf;
    // There is at least one section at this point, so the subtraction cannot wrap around.
    file.Records.reserve(sections.size() - 1);
    for (size_t i = 1; i < sections.size(); ++i) {
        ReadIniParameterUpdates record;
        if (const QString* name = sections[i].Value(txt::KeyName))
            record.Name = *name;
        record.ModbusAddress = sections[i].Integer(txt::KeyModbus);
        // Uses Number instead of Integer because -1 is a valid register value: only the empty
        // optional tells a missing VALUE from "VALUE=-1".
        const std::optional<int> value = sections[i].Number(txt::KeyValue);
        record.HasValue = value.has_value();
        record.FileValue = qint16(quint16(value.value_or(-1)));
        file.Records.push_back(record);
    }
    return file;
}
