/*
 * Moves the list of registered DPF files between the registry and memory. Each record is five
 * values whose names end in its index, counted from 0, and a separate value holds the number of
 * records. ReadDPFRegistry rebuilds the list in memory, which the Find methods search; appending
 * to or removing from that list leaves the registry as it is. Changes to the registry go through
 * Edit, whose callback can use WriteRecord and DeleteRecordValues. RegisteredDPFCount bounds the
 * searches, so it is set again whenever the list changes.
 */
#include "DPFRegistry.h"

#include "ErrorBoxes.h"
#include "Paths.h"
#include "ProjectDatabase.h"
#include "Registry.h"
#include "TextConstants.h"

using platform::ERegistryError;

const QString TDPFRegistryKey::Section = QStringLiteral("DPF");
const QString TDPFRegistryKey::CountName = QStringLiteral("NumberOfRegisteredFiles");

QString TDPFRegistryKey::FileValue(int Index) { return QStringLiteral("DPFFile_") + QString::number(Index); }
QString TDPFRegistryKey::ProductValue(int Index) { return QStringLiteral("ProductIDCode_") + QString::number(Index); }
QString TDPFRegistryKey::ApplValue(int Index) { return QStringLiteral("ApplIDCode_") + QString::number(Index); }
QString TDPFRegistryKey::RevisionValue(int Index) { return QStringLiteral("RevisionCode_") + QString::number(Index); }
QString TDPFRegistryKey::DPFRevisionValue(int Index) { return QStringLiteral("DPFRevision_") + QString::number(Index); }

void TDPFRegistryKey::Read(const platform::TRegistryStore& Store, std::vector<std::unique_ptr<DPFRegistryType>>& Records)
{
    // The count is checked before the loop because it decides how many value names are asked for;
    // 0 is valid and adds nothing.
    const int n = Store.ReadInteger(Section, CountName);
    if (n < 0 || n > MaxRegisteredFiles)
        throw ERegistryError("Registry value DPF\\NumberOfRegisteredFiles is out of range");
    for (int i = 0; i < n; ++i) {
        auto record = std::make_unique<DPFRegistryType>();
        record->DPFFile = Store.ReadString(Section, FileValue(i));
        // The codes are stored as signed numbers (40000 as -25536); the low
        // 16 bits are the code.
        record->ProductIDCode = static_cast<quint16>(Store.ReadInteger(Section, ProductValue(i)));
        record->ApplIDCode = static_cast<quint16>(Store.ReadInteger(Section, ApplValue(i)));
        record->RevisionCode = static_cast<quint16>(Store.ReadInteger(Section, RevisionValue(i)));
        record->DPFRevision = Store.ReadString(Section, DPFRevisionValue(i));
        // Only a record read in full joins the list.
        Records.push_back(std::move(record));
    }
}

// Stores the codes as signed 16-bit numbers, which Read turns back. The record count is not
// touched, so a caller adding index n must also set it to n + 1.
void TDPFRegistryKey::WriteRecord(platform::TRegistryStore& Store, int Index, const DPFRegistryType& Record)
{
    Store.WriteString(Section, FileValue(Index), Record.DPFFile);
    Store.WriteInteger(Section, ProductValue(Index), static_cast<qint16>(Record.ProductIDCode));
    Store.WriteInteger(Section, ApplValue(Index), static_cast<qint16>(Record.ApplIDCode));
    Store.WriteInteger(Section, RevisionValue(Index), static_cast<qint16>(Record.RevisionCode));
    Store.WriteString(Section, DPFRevisionValue(Index), Record.DPFRevision);
}

// Neither renumbers later records nor lowers the count: with three records, deleting index 1
// leaves 0 and 2, and Read would fail at 1 until the gap is closed.
void TDPFRegistryKey::DeleteRecordValues(platform::TRegistryStore& Store, int Index)
{
    Store.DeleteValue(Section, FileValue(Index));
    Store.DeleteValue(Section, ProductValue(Index));
    Store.DeleteValue(Section, ApplValue(Index));
    Store.DeleteValue(Section, RevisionValue(Index));
    Store.DeleteValue(Section, DPFRevisionValue(Index));
}

bool TDPFRegistryKey::Edit(const QString& RegistryPath, const std::function<void(platform::TRegistryStore&)>& Edit)
{
    try {
        platform::TRegistryStore store(RegistryPath);
        if (!store.Load() || !store.HasSection(Section))
            return false;
        // Edit is the parameter here, which hides the method's name. An ERegistryError raised by
        // it skips Save; other exceptions pass to the caller.
        Edit(store);
        return store.Save();
    } catch (const ERegistryError&) {
        return false;
    }
}

// --- The workspace store's registered files ---------------------------------

void TProjectDatabase::ReadDPFRegistry()
{
    // Read appends, so without this a second call would list the old records twice.
    FreeDPFRegistry();
    try {
        platform::TRegistryStore store(platform::TRegistryStore::DefaultPath());
        if (!store.Load())
            throw ERegistryError("The registry cannot be read");
        TDPFRegistryKey::Read(store, RegisteredDPFs);
    } catch (const ERegistryError&) {
        // Records read before the error stay in the list, so the count has to cover them too.
        RegisteredDPFCount = static_cast<int>(RegisteredDPFs.size());
        ShowErrorBox(txt::RegistryError);
        if (RequestTerminate)
            RequestTerminate();
        return;
    }
    RegisteredDPFCount = static_cast<int>(RegisteredDPFs.size());
}

int TProjectDatabase::FindRegisteredDPF(quint16 ProductIDCode, quint16 ApplIDCode, quint16 RevisionCode) const
{
    for (int i = 0; i < RegisteredDPFCount; ++i) {
        const DPFRegistryType& r = *RegisteredDPFs[static_cast<size_t>(i)];
        // All three codes must match; among duplicates the lowest index wins.
        if (r.ProductIDCode == ProductIDCode && r.ApplIDCode == ApplIDCode && r.RevisionCode == RevisionCode)
            return i;
    }
    return -1;
}

int TProjectDatabase::FindRegisteredDPFByPath(const QString& Path) const
{
    for (int i = 0; i < RegisteredDPFCount; ++i)
        if (RegisteredDPFs[static_cast<size_t>(i)]->DPFFile == Path)
            return i;
    return -1;
}

int TProjectDatabase::FindRegisteredDPFByName(const QString& Name) const
{
    // Folders are ignored, so of two files with the same name in different folders the first in
    // the list is found.
    for (int i = 0; i < RegisteredDPFCount; ++i)
        if (platform::BareFileName(RegisteredDPFs[static_cast<size_t>(i)]->DPFFile) == Name)
            return i;
    return -1;
}

void TProjectDatabase::AppendRegisteredDPF(const DPFRegistryType& Record)
{
    RegisteredDPFs.push_back(std::make_unique<DPFRegistryType>(Record));
    RegisteredDPFCount = static_cast<int>(RegisteredDPFs.size());
}

void TProjectDatabase::RemoveRegisteredDPF(int Index)
{
    if (Index < 0 || Index >= RegisteredDPFCount)
        return;
    // Later records move down by one, so an index kept from before may now mean another record.
    RegisteredDPFs.erase(RegisteredDPFs.begin() + Index);
    RegisteredDPFCount = static_cast<int>(RegisteredDPFs.size());
}
