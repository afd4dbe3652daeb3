/*
 * Runs the registry store on real INI files in a temporary folder, covering typed reads, writes,
 * deletion, saving and the default path. Most tests write their own content through Write(), build
 * a store on the returned path and call Load() before they read. Bad reads and writes are expected
 * as ERegistryError, while Load(), Save() and DeleteValue() answer with a bool.
 */
#include "FileSizeLimit.h"
#include "Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::ERegistryError;
using platform::TRegistryStore;

class TestRegistry : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;

    // Each call overwrites the same Registry.ini, so Truncate matters: a shorter fixture would
    // otherwise keep the tail of a longer one. The local QFile closes on return, so the content is
    // on disk before a store loads it.
    QString Write(const QByteArray& content)
    {
        const QString path = Dir.filePath(QStringLiteral("Registry.ini"));
        QFile file(path);
        // QVERIFY returns without a value and so cannot stand in a function that returns a
        // QString; qFatal ends the run instead.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture");
        file.write(content);
        return path;
    }

private Q_SLOTS:
    void typedReads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("throws");
        // Ignored in the rows that throw, where 0 is a filler.
        QTest::addColumn<int>("value");
        QTest::newRow("plain integer") << "Speed" << false << 9600;
        QTest::newRow("negative integer") << "High" << false << -25536;
        QTest::newRow("blanks around a number") << "Padded" << false << 42;
        // The file spells it Speed; the lookup ignores case and finds 9600.
        QTest::newRow("name in another case") << "speed" << false << 9600;
        QTest::newRow("text is not a number") << "Parity" << true << 0;
        // The name is there with nothing after the equals sign, which must throw and not read as
        // 0.
        QTest::newRow("empty is not a number") << "Empty" << true << 0;
        QTest::newRow("missing value") << "Nothing" << true << 0;
    }
    void typedReads()
    {
        QFETCH(QString, name);
        QFETCH(bool, throws);
        QFETCH(int, value);
        TRegistryStore store(Write("[Server]\nSpeed=9600\nHigh=-25536\nPadded= 42 \nParity=Even\nEmpty=\n"));
        QVERIFY(store.Load());
        if (throws) {
            QVERIFY_THROWS_EXCEPTION(ERegistryError, store.ReadInteger(QStringLiteral("Server"), name));
        } else {
            QCOMPARE(store.ReadInteger(QStringLiteral("Server"), name), value);
        }
    }

    void textsAndBooleans()
    {
        TRegistryStore store(Write("; comment\n[Client]\nServer=a, b ; c\nAutoConnect=1\nOff=0\n"));
        QVERIFY(store.Load());
        // Commas, semicolons and case survive as they are.
        QCOMPARE(store.ReadString(QStringLiteral("Client"), QStringLiteral("Server")), QStringLiteral("a, b ; c"));
        // In a section that exists, a missing text reads as empty, while a missing integer or
        // boolean throws.
        QCOMPARE(store.ReadString(QStringLiteral("Client"), QStringLiteral("Missing")), QString());
        QVERIFY(store.ReadBool(QStringLiteral("Client"), QStringLiteral("AutoConnect")));
        QVERIFY(!store.ReadBool(QStringLiteral("Client"), QStringLiteral("Off")));
        QVERIFY_THROWS_EXCEPTION(ERegistryError, store.ReadBool(QStringLiteral("Client"), QStringLiteral("Missing")));
    }

    void absentSectionIsAnError()
    {
        TRegistryStore store(Write("[Client]\nDebug=0\n"));
        QVERIFY(store.Load());
        QVERIFY(!store.HasSection(QStringLiteral("Server")));
        // Here the whole section is missing, so even ReadString throws.
        QVERIFY_THROWS_EXCEPTION(ERegistryError, store.ReadString(QStringLiteral("Server"), QStringLiteral("Port")));
        QVERIFY_THROWS_EXCEPTION(ERegistryError, store.ReadInteger(QStringLiteral("Server"), QStringLiteral("Speed")));
        // Writing never creates a key.
        QVERIFY_THROWS_EXCEPTION(ERegistryError, store.WriteInteger(QStringLiteral("Server"), QStringLiteral("Speed"), 1));
        // The refused write must not leave an empty section behind.
        QVERIFY(!store.HasSection(QStringLiteral("Server")));
    }

    void writeDeleteAndRoundTrip()
    {
        const QString path = Write("[Client]\nDebug=1\nTimeout=250\n\n[DPF]\nNumberOfRegisteredFiles=0\n");
        TRegistryStore store(path);
        QVERIFY(store.Load());
        // The lower-case name must change the existing Timeout, not add a second value beside it.
        store.WriteInteger(QStringLiteral("Client"), QStringLiteral("timeout"), 500);
        // The value holds an equals sign of its own, so the line must be split at the first one
        // when it is read back.
        store.WriteString(QStringLiteral("Client"), QStringLiteral("ProjectHistory0"), QStringLiteral("/w/a=b.qws"));
        store.WriteBool(QStringLiteral("Client"), QStringLiteral("AutoConnect"), true);
        // The first call removes the value and returns true; the second finds nothing and returns
        // false. DPF is then empty and must still survive the save.
        QVERIFY(store.DeleteValue(QStringLiteral("DPF"), QStringLiteral("NumberOfRegisteredFiles")));
        QVERIFY(!store.DeleteValue(QStringLiteral("DPF"), QStringLiteral("NumberOfRegisteredFiles")));
        // Values take one line each in the file, so a line break inside one would spill into the
        // next line.
        QVERIFY_THROWS_EXCEPTION(ERegistryError,
                                 store.WriteString(QStringLiteral("Client"), QStringLiteral("X"), QStringLiteral("a\nb")));
        QVERIFY(store.Save());

        // A second store sees what Save() put on disk, not what the first one holds in memory.
        TRegistryStore again(path);
        QVERIFY(again.Load());
        QCOMPARE(again.ReadInteger(QStringLiteral("Client"), QStringLiteral("Timeout")), 500);
        QCOMPARE(again.ReadInteger(QStringLiteral("Client"), QStringLiteral("Debug")), 1);
        QCOMPARE(again.ReadString(QStringLiteral("Client"), QStringLiteral("ProjectHistory0")), QStringLiteral("/w/a=b.qws"));
        // WriteBool stores true as the number 1.
        QCOMPARE(again.ReadInteger(QStringLiteral("Client"), QStringLiteral("AutoConnect")), 1);
        QVERIFY(again.HasSection(QStringLiteral("DPF")));
        QVERIFY(!again.HasValue(QStringLiteral("DPF"), QStringLiteral("NumberOfRegisteredFiles")));
        // The original spelling of a name is kept.
        QCOMPARE(again.ValueNames(QStringLiteral("Client")).at(1), QStringLiteral("Timeout"));
    }

    void failedSaveKeepsTheOldFile()
    {
        const QByteArray original = "[Client]\nDebug=0\n";
        const QString path = Write(original);
        TRegistryStore store(path);
        QVERIFY(store.Load());
        // The old content is 17 bytes; these 200 characters push the new one past the 64-byte
        // limit below, so the save has to fail.
        store.WriteString(QStringLiteral("Client"), QStringLiteral("ProjectHistory0"), QString(200, QLatin1Char('x')));
        QString error;
        bool saved = true;
        {
            TFileSizeLimit limit(64);
            saved = store.Save(&error);
        }
        QVERIFY(!saved);
        QVERIFY(!error.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte for byte the old file: a failed save must neither truncate it nor leave part of the
        // new content.
        QCOMPARE(file.readAll(), original);
    }

    void defaultPathFollowsTheEnvironment()
    {
        qputenv("QUILLON_REGISTRY", "/somewhere/else.ini");
        QCOMPARE(TRegistryStore::DefaultPath(), QStringLiteral("/somewhere/else.ini"));
        // The same process gets another answer after this, so DefaultPath() must read the variable
        // on each call and not keep the first result.
        qunsetenv("QUILLON_REGISTRY");
        QVERIFY(TRegistryStore::DefaultPath().endsWith(QStringLiteral("/Registry.ini")));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
