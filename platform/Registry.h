#pragma once
// Stand-in for the registry key HKEY_LOCAL_MACHINE\Software\Helmark\Quillon:
// one INI file whose sections are the subkeys (Client, Server, DPF, ComPorts).
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace platform {

class ERegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRegistryStore {
public:
    // $QUILLON_REGISTRY when set, else Registry.ini in the program folder.
    static QString DefaultPath();

    TRegistryStore() = default;
    explicit TRegistryStore(const QString& path) : FilePath(path) {}

    const QString& Path() const { return FilePath; }

    // Reads the file. False when it cannot be read (a missing file is an
    // empty registry: every section absent).
    bool Load(QString* error = nullptr);
    // Writes the file through QSaveFile; the old file stays whole on failure.
    bool Save(QString* error = nullptr) const;

    bool HasSection(const QString& section) const;
    bool HasValue(const QString& section, const QString& name) const;
    QStringList ValueNames(const QString& section) const;

    // Typed reads. An absent section, or an integer / yes-no value that is
    // missing or not a number, raises ERegistryError.
    int ReadInteger(const QString& section, const QString& name) const;
    bool ReadBool(const QString& section, const QString& name) const;
    // An absent section raises ERegistryError; a missing value reads as "".
    QString ReadString(const QString& section, const QString& name) const;

    // Writes into an existing section (ERegistryError when it is absent:
    // only the installer creates keys).
    void WriteInteger(const QString& section, const QString& name, int value);
    void WriteBool(const QString& section, const QString& name, bool value);
    void WriteString(const QString& section, const QString& name, const QString& value);
    // True when the value existed.
    bool DeleteValue(const QString& section, const QString& name);

    // Only for set-up code and tests: the program itself never creates keys.
    void CreateSection(const QString& section);

private:
    struct Value { QString Name; QString Data; };
    struct Section { QString Name; std::vector<Value> Values; };
    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    Section& ExistingSection(const QString& name);
    const Value* FindValue(const QString& section, const QString& name) const;

    QString FilePath;
    std::vector<Section> Sections;
};

} // namespace platform
