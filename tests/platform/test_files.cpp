/*
 * Checks the conversion between code page bytes and QString, the handling of stored paths, and
 * file writing that replaces a file completely or not at all. The conversion tests run both
 * directions against each other, so a change to one side shows up as a mismatch. The writing tests
 * each work in their own temporary folder. The program folder is the one setting shared by the
 * whole process, and folderPaths puts it back before it ends.
 */
#include "Codec.h"
#include "FileSizeLimit.h"
#include "Paths.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        const QString text = platform::FromAnsi(all);
        // One character per byte: no byte may be dropped or joined with its neighbour.
        QCOMPARE(text.size(), 256);
        QCOMPARE(platform::ToAnsi(text), all);
    }

    void codePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Motor 1") << QStringLiteral("Motor 1");
        QTest::newRow("euro sign") << QByteArray("\x80") << QStringLiteral("\u20AC");
        QTest::newRow("curly quotes") << QByteArray("\x93x\x94") << QStringLiteral("\u201Cx\u201D");
        QTest::newRow("latin-1 range") << QByteArray("\xB5\xBF\xE9") << QStringLiteral("\u00B5\u00BF\u00E9");
        // 0x81 has no character in the Windows-1252 code page. It becomes the control character
        // with the same number, so it can be written back unchanged.
        QTest::newRow("undefined byte kept") << QByteArray("\x81") << QStringLiteral("\u0081");
    }
    void codePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(platform::FromAnsi(bytes), text);
        QCOMPARE(platform::ToAnsi(text), bytes);
    }

    void unmappableBecomesQuestionMark()
    {
        // Each character that does not fit gives one question mark, and the space between them
        // survives.
        QCOMPARE(platform::ToAnsi(QStringLiteral("\u03A9 \u4E2D")), QByteArray("? ?"));
        QCOMPARE(platform::ThroughAnsi(QStringLiteral("\u03A9\u00E9")), QStringLiteral("?\u00E9"));
    }

    // What ToAnsi would turn into "?", each character once; a character
    // beyond 16 bits counts as one, not as its two halves.
    void charactersOutsideAnsi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outside");
        QTest::newRow("code page only") << QStringLiteral("Caf\u00E9 \u20AC \u0178\u0081") << QString();
        QTest::newRow("greek and chinese, repeated")
            << QStringLiteral("F\u00F6rderband \u03A9 \u5317\u533A\u03A9") << QStringLiteral("\u03A9\u5317\u533A");
        QTest::newRow("beyond 16 bits") << QStringLiteral("a\U0001F600b") << QStringLiteral("\U0001F600");
    }

    void charactersOutsideAnsi()
    {
        QFETCH(QString, text);
        QFETCH(QString, outside);
        QCOMPARE(platform::CharactersOutsideAnsi(text), outside);
        // Ties the two functions together: a text survives the round trip exactly when no
        // character is reported as outside.
        QCOMPARE(platform::ThroughAnsi(text) == text, outside.isEmpty());
    }

    void paths_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("bare");
        // Backslashes count as separators on every platform, since stored paths may come from
        // Windows.
        QTest::newRow("windows path") << "C:\\Quillon\\DPF\\HX200.dpf" << "HX200.dpf";
        QTest::newRow("unix path") << "/opt/q/DPF/HX200.dpf" << "HX200.dpf";
        QTest::newRow("mixed separators") << "..\\up/../x\\y.qws" << "y.qws";
        QTest::newRow("bare name") << "y.qws" << "y.qws";
        // Nothing follows the last separator, so the bare name is empty and not "dir".
        QTest::newRow("trailing separator") << "dir\\" << "";
    }
    void paths()
    {
        QFETCH(QString, stored);
        QFETCH(QString, bare);
        QCOMPARE(platform::BareFileName(stored), bare);
    }

    void folderPaths()
    {
        QCOMPARE(platform::FolderPath(QStringLiteral("/opt/Quillon"), QStringLiteral("Graphics\\")),
                 QStringLiteral("/opt/Quillon/Graphics/"));
        // A base folder that already ends in a slash must not produce a double one.
        QCOMPARE(platform::FolderPath(QStringLiteral("/opt/Quillon/"), QStringLiteral("DPF\\")),
                 QStringLiteral("/opt/Quillon/DPF/"));
        platform::SetProgramFolder(QStringLiteral("/tmp/elsewhere"));
        QCOMPARE(platform::ProgramFolder(), QStringLiteral("/tmp/elsewhere"));
        // An empty folder removes the override, and ProgramFolder falls back to the folder of the
        // executable. This also keeps the changed folder from reaching other tests.
        platform::SetProgramFolder(QString());
        QCOMPARE(platform::ProgramFolder(), QCoreApplication::applicationDirPath());
    }

    void safeWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("w.qws"));
        QVERIFY(platform::WriteFileSafely(path, "old\r\n"));
        QVERIFY(platform::WriteFileSafely(path, "new\r\n"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The old content is replaced, not appended to, and the CR LF pair arrives byte for byte.
        QCOMPARE(file.readAll(), QByteArray("new\r\n"));
    }

    void failedWriteLeavesOldFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("w.qws"));
        QVERIFY(platform::WriteFileSafely(path, "old content\r\n"));
        QString error;
        // Starts as true, so the check below passes only if the call itself reports failure.
        bool written = true;
        {
            // The limit makes the 4096 byte write fail part way. It lasts only for this block, so
            // the checks after it run without it.
            TFileSizeLimit limit(16);
            written = platform::WriteFileSafely(path, QByteArray(4096, 'x'), &error);
        }
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old content\r\n"));
        // No temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("w.qws")});
    }

    void writeIntoMissingFolderFails()
    {
        QTemporaryDir dir;
        // Missing parent folders are not created; the write reports failure instead.
        QVERIFY(!platform::WriteFileSafely(dir.filePath(QStringLiteral("no/such/w.qws")), "x"));
    }
};

// No window system is needed, but the core application object is: folderPaths asks it for the
// program's folder.
QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
