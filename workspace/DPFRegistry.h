#pragma once
// The registry key DPF, which lists the registered DPF files. Its copy in
// memory is the workspace store's RegisteredDPFs (TProjectDatabase, whose
// registered-file operations are defined in DPFRegistry.cpp).
#include "DPFRegistryType.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform { class TRegistryStore; }

class TDPFRegistryKey {
public:
    // More registered files than this is a damaged registry, never a size to
    // allocate from.
    static constexpr int MaxRegisteredFiles = 4096;

    static const QString Section;
    static const QString CountName;
    static QString FileValue(int Index);
    static QString ProductValue(int Index);
    static QString ApplValue(int Index);
    static QString RevisionValue(int Index);
    static QString DPFRevisionValue(int Index);

    // Appends the records of the key to Records. Raises ERegistryError for a
    // missing key, a missing or non-numeric integer value, or a count that is
    // negative or beyond MaxRegisteredFiles; the records read in full before
    // the error stay.
    static void Read(const platform::TRegistryStore& Store, std::vector<std::unique_ptr<DPFRegistryType>>& Records);
    // The five values of Record under registry index Index.
    static void WriteRecord(platform::TRegistryStore& Store, int Index, const DPFRegistryType& Record);
    static void DeleteRecordValues(platform::TRegistryStore& Store, int Index);

    // Loads the registry file, lets Edit change it and writes it back. False
    // on any registry error (a missing key included: only the installer
    // creates keys); the file then stays as it was.
    static bool Edit(const QString& RegistryPath, const std::function<void(platform::TRegistryStore&)>& Edit);
};
