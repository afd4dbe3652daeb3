// libFuzzer target: any bytes as the settings (registry) file, through the
// store's reader and every typed read of every value, the program's own reads
// of the Client, Server and DPF keys, and a save that must read back the same.
#include "DPFRegistry.h"
#include "FuzzSupport.h"
#include "ProjectDatabase.h"
#include "Registry.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct TRegistryFixture {
    TRegistryFixture()
    {
        EnsureFuzzApplication();
        Path = Dir.filePath(QStringLiteral("Registry.ini"));
        qputenv("QUILLON_REGISTRY", Path.toLocal8Bit());
    }
    QTemporaryDir Dir;
    QString Path;
    TClosingResponder Responder;
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
}

QStringList KnownSections()
{
    return {QStringLiteral("Client"), QStringLiteral("Server"), QStringLiteral("DPF"), QStringLiteral("ComPorts"),
            QString()};
}

// Every value of every section the program knows, through every typed read;
// a refused read raises ERegistryError and nothing else.
void ReadEverything(const platform::TRegistryStore& store)
{
    for (const QString& key : KnownSections()) {
        for (const QString& name : store.ValueNames(key)) {
            FUZZ_CHECK(store.HasValue(key, name));
            try {
                (void)store.ReadString(key, name);
                (void)store.ReadBool(key, name);
                (void)store.ReadInteger(key, name);
            } catch (const platform::ERegistryError&) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TRegistryFixture fixture;
    WriteFile(fixture.Path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    platform::TRegistryStore store(fixture.Path);
    FUZZ_CHECK(store.Load());
    ReadEverything(store);

    // The program's reads: settings, then the registered DPF files. A
    // refused file ends in the error boxes and a request to end the program.
    int terminateRequests = 0;
    {
        TProjectDatabase settings;
        settings.RequestTerminate = [&terminateRequests] { ++terminateRequests; };
        const int boxes = fixture.Responder.Boxes;
        settings.LoadSettings();
        FUZZ_CHECK(settings.SettingsLoadFailed == (terminateRequests > 0));
        FUZZ_CHECK(!settings.SettingsLoadFailed || fixture.Responder.Boxes > boxes);
        settings.ReadDPFRegistry();
        FUZZ_CHECK(settings.RegisteredDPFCount == int(settings.RegisteredDPFs.size()));
        FUZZ_CHECK(settings.RegisteredDPFCount <= TDPFRegistryKey::MaxRegisteredFiles);
    }

    // What is saved reads back as it was (but for a CR that ends a value:
    // it reads as part of the line end).
    if (store.Save()) {
        platform::TRegistryStore again(fixture.Path);
        FUZZ_CHECK(again.Load());
        for (const QString& key : KnownSections()) {
            FUZZ_CHECK(again.HasSection(key) == store.HasSection(key));
            FUZZ_CHECK(again.ValueNames(key) == store.ValueNames(key));
            for (const QString& name : store.ValueNames(key)) {
                QString value = store.ReadString(key, name);
                if (value.endsWith(QLatin1Char('\r')))
                    value.chop(1);
                FUZZ_CHECK(again.ReadString(key, name) == value);
            }
        }
    }
    return 0;
}
