/*
 * Keeps an INI file in memory as an ordered list of sections, each with an ordered list of name
 * and data pairs. Load replaces that list with the file's content, the typed reads and writes work
 * on memory alone, and changes reach the disk only through Save. Names match without regard to
 * case. An absent section becomes an ERegistryError or a plain false or empty result, depending on
 * the method. Load drops comment lines and lines it cannot parse, so a later Save writes the file
 * without them.
 */
#include "Registry.h"

#include "Paths.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>

namespace platform {
namespace {
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void Fail(const QString& what)
{
    throw ERegistryError(what.toStdString());
}
} // namespace

QString TRegistryStore::DefaultPath()
{
    const QString fromEnvironment = qEnvironmentVariable("QUILLON_REGISTRY");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(ProgramFolder()).filePath(QStringLiteral("Registry.ini"));
}

bool TRegistryStore::Load(QString* error)
{
    // Cleared before the file is looked at, so a missing or unreadable file leaves an empty store
    // and not the earlier content.
    Sections.clear();
    QFile file(FilePath);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QString content = QString::fromUtf8(file.readAll());
    Section* current = nullptr;
    for (QString line : content.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            // A repeated header, such as [client] after [Client], carries on the first section and
            // keeps its spelling.
            current = FindSection(name);
            if (!current) {
                Sections.push_back({name, {}});
                // push_back may move the sections in memory, so the pointer is taken afresh from
                // the new last element.
                current = &Sections.back();
            }
            continue;
        }
        // The first "=" splits the line, so data may hold more of them: "Path = a=b" gives the
        // name "Path" and the data " a=b", its leading space kept.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq < 0)
            continue; // lines outside a section or without "=" carry nothing
        const QString name = line.left(eq).trimmed();
        const QString data = line.mid(eq + 1);
        auto& values = current->Values;
        // When a name is repeated in a section the last data wins, at the place of the first.
        auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return SameName(v.Name, name); });
        if (it != values.end())
            it->Data = data;
        else
            values.push_back({name, data});
    }
    return true;
}

bool TRegistryStore::Save(QString* error) const
{
    QByteArray out;
    for (const Section& section : Sections) {
        out += '[' + section.Name.toUtf8() + "]\n";
        for (const Value& value : section.Values)
            out += value.Name.toUtf8() + '=' + value.Data.toUtf8() + '\n';
        out += '\n';
    }
    return WriteFileSafely(FilePath, out, error);
}

const TRegistryStore::Section* TRegistryStore::FindSection(const QString& name) const
{
    for (const Section& section : Sections)
        if (SameName(section.Name, name))
            return &section;
    return nullptr;
}

TRegistryStore::Section* TRegistryStore::FindSection(const QString& name)
{
    // The cast is sound because this overload runs on a non-const object; it lets both overloads
    // share one search.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

TRegistryStore::Section& TRegistryStore::ExistingSection(const QString& name)
{
    Section* section = FindSection(name);
    if (!section)
        Fail(QStringLiteral("Registry key '%1' does not exist").arg(name));
    return *section;
}

const TRegistryStore::Value* TRegistryStore::FindValue(const QString& section, const QString& name) const
{
    const Section* s = FindSection(section);
    if (!s)
        Fail(QStringLiteral("Registry key '%1' does not exist").arg(section));
    for (const Value& value : s->Values)
        if (SameName(value.Name, name))
            return &value;
    return nullptr;
}

bool TRegistryStore::HasSection(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TRegistryStore::HasValue(const QString& section, const QString& name) const
{
    // The section is tested first because FindValue throws when it is absent.
    return HasSection(section) && FindValue(section, name) != nullptr;
}

QStringList TRegistryStore::ValueNames(const QString& section) const
{
    QStringList names;
    if (const Section* s = FindSection(section))
        for (const Value& value : s->Values)
            names << value.Name;
    return names;
}

int TRegistryStore::ReadInteger(const QString& section, const QString& name) const
{
    const Value* value = FindValue(section, name);
    if (!value)
        Fail(QStringLiteral("Registry value '%1\\%2' does not exist").arg(section, name));
    bool ok = false;
    // Blanks around the number are allowed, so " 12" reads as 12; "0x10", an empty text or a
    // number too large for int fails.
    const int number = value->Data.trimmed().toInt(&ok, 10);
    if (!ok)
        Fail(QStringLiteral("Registry value '%1\\%2' is not a number").arg(section, name));
    return number;
}

bool TRegistryStore::ReadBool(const QString& section, const QString& name) const
{
    return ReadInteger(section, name) != 0;
}

QString TRegistryStore::ReadString(const QString& section, const QString& name) const
{
    const Value* value = FindValue(section, name);
    return value ? value->Data : QString();
}

void TRegistryStore::WriteString(const QString& section, const QString& name, const QString& value)
{
    // Save writes one line per value, so a line break inside the data would come back from Load as
    // a separate line.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        Fail(QStringLiteral("Registry value '%1\\%2' cannot hold a line break").arg(section, name));
    // ExistingSection throws before anything is changed.
    auto& values = ExistingSection(section).Values;
    auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return SameName(v.Name, name); });
    if (it != values.end())
        it->Data = value;
    else
        values.push_back({name, value});
}

void TRegistryStore::WriteInteger(const QString& section, const QString& name, int value)
{
    WriteString(section, name, QString::number(value));
}

void TRegistryStore::WriteBool(const QString& section, const QString& name, bool value)
{
    // Stored as 1 or 0, while ReadBool takes any number but 0 as true.
    WriteInteger(section, name, value ? 1 : 0);
}

bool TRegistryStore::DeleteValue(const QString& section, const QString& name)
{
    Section* s = FindSection(section);
    if (!s)
        return false;
    auto& values = s->Values;
    auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return SameName(v.Name, name); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

void TRegistryStore::CreateSection(const QString& section)
{
    // An existing section, whatever the case of its name, keeps its values.
    if (!FindSection(section))
        Sections.push_back({section, {}});
}

} // namespace platform
