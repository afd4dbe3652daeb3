// libFuzzer target: any bytes as a workspace file, read into the program's
// windows (headless) as opening a workspace does: drive lines make drive
// windows, monitor lines select parameters of them. What was read must be a
// consistent workspace, and one that saves must read back the same.
//
// The program folder is a temporary copy of the resources and the current
// folder, so a drive line names a DPF file as "DPF/HX200.dpf".
#include "ApplicationWindows.h"
#include "DeviceType.h"
#include "FuzzSupport.h"
#include "ParameterData.h"
#include "Paths.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "QuillonMainForm.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

namespace {

struct TWorkspaceFixture {
    TWorkspaceFixture()
    {
        EnsureFuzzApplication();
        const QDir resources(QStringLiteral(QUILLON_RESOURCES));
        const QDir program(Dir.path());
        for (const char* folder : {"Graphics", "DPF", "Workspace", "ParameterSets", "HelpFiles", "HTMLReports"})
            program.mkdir(QString::fromLatin1(folder));
        for (const char* folder : {"Graphics", "DPF"}) {
            const QDir from(resources.filePath(QString::fromLatin1(folder)));
            for (const QString& name : from.entryList(QDir::Files))
                QFile::copy(from.filePath(name), program.filePath(QString::fromLatin1(folder) + u'/' + name));
        }
        const QString registry = program.filePath(QStringLiteral("Registry.ini"));
        QFile::copy(resources.filePath(QStringLiteral("../scripts/Registry.ini")), registry);
        QFile::setPermissions(registry, QFile::ReadOwner | QFile::WriteOwner);
        platform::SetProgramFolder(Dir.path());
        qputenv("QUILLON_REGISTRY", registry.toLocal8Bit());
        QDir::setCurrent(Dir.path());
        Windows = std::make_unique<TApplicationWindows>(QSize(1024, 768));
        ProjectDB->RequestTerminate = [] {};
        // The sample drive is registered, as a drive set up by hand would be.
        DPFRegistryType sample;
        sample.DPFFile = program.filePath(QStringLiteral("DPF/HX200.dpf"));
        ProjectDB->AppendRegisteredDPF(sample);
        QuillonMainForm->show();
        WorkspacePath = program.filePath(QStringLiteral("Workspace/fuzz.qws"));
        SavedPath = program.filePath(QStringLiteral("Workspace/saved.qws"));
    }

    QTemporaryDir Dir;
    TClosingResponder Responder;
    std::unique_ptr<TApplicationWindows> Windows;
    QString WorkspacePath;
    QString SavedPath;
};

// Opening a workspace: every drive window closed (and freed), then the file read.
bool Open(const QString& path)
{
    ProjectDB->CloseAllDeviceForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ProjectDB->ReadWorkspaceFile(path);
}

struct TDriveSummary {
    QString Name;
    int Node;
    QString DPFFileName;
    QStringList Description;
    bool operator==(const TDriveSummary&) const = default;
};

struct TWorkspaceSummary {
    std::vector<TDriveSummary> Drives;
    std::vector<std::pair<QString, int>> Monitored;   // drive name and parameter number
    bool operator==(const TWorkspaceSummary&) const = default;
};

// The workspace in the store, checked for what every reader of it relies on.
TWorkspaceSummary CheckedWorkspace()
{
    const TProjectDatabase& store = *ProjectDB;
    FUZZ_CHECK(store.DeviceCount >= 0 && store.DeviceCount <= TProjectDatabase::MaxDevices);
    TWorkspaceSummary summary;
    QSet<QString> names;
    QSet<int> nodes;
    for (int slot = 0; slot < TProjectDatabase::MaxDevices; ++slot) {
        const TQuillonDeviceForm* form = store.DeviceForms[size_t(slot)];
        FUZZ_CHECK((form != nullptr) == (slot < store.DeviceCount));
        if (!form)
            continue;
        FUZZ_CHECK(form->Device && form->DPFDefinition);
        const TDeviceType& drive = *form->Device;
        FUZZ_CHECK(!drive.Name.isEmpty() && !names.contains(drive.Name));
        FUZZ_CHECK(drive.NodeAddress >= TProjectDatabase::FirstNodeAddress
                   && drive.NodeAddress <= TProjectDatabase::LastNodeAddress && !nodes.contains(drive.NodeAddress));
        names.insert(drive.Name);
        nodes.insert(drive.NodeAddress);
        summary.Drives.push_back({drive.Name, drive.NodeAddress, drive.DPFFileName, drive.Description});
    }
    FUZZ_CHECK(store.MonitorEntryCount == int(store.MonitorEntries.size()));
    int row = 0;
    for (size_t i = 0; i < store.MonitorEntries.size(); ++i) {
        const TMonitorEntry& entry = *store.MonitorEntries[i];
        FUZZ_CHECK(entry.Device && entry.Data && entry.Data->Parameter);
        FUZZ_CHECK(names.contains(entry.Device->Name));
        FUZZ_CHECK(entry.Row == row || entry.Row == row + 1);
        if (entry.Row != row) {
            row = entry.Row;
            summary.Monitored.emplace_back(entry.Device->Name, entry.ParameterNumber);
        }
    }
    FUZZ_CHECK(row == store.MonitorParameterCount);
    return summary;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TWorkspaceFixture fixture;
    {
        QFile file(fixture.WorkspacePath);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                   && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    if (!Open(fixture.WorkspacePath)) {
        // A refused file is emptied by the caller; what was read so far is still whole.
        CheckedWorkspace();
        return 0;
    }
    const TWorkspaceSummary read = CheckedWorkspace();
    if (ProjectDB->WriteWorkspaceFile(fixture.SavedPath)) {
        FUZZ_CHECK(Open(fixture.SavedPath));
        FUZZ_CHECK(CheckedWorkspace() == read);
    }
    return 0;
}
