// The registered DPF files: reading the registry's DPF key into the workspace
// store, and the registration dialog that adds and removes files.
#include "DPFRegistry.h"
#include "DPFRegistryForm.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "ProjectDatabase.h"
#include "Registry.h"
#include "ScriptedResponder.h"
#include "TextConstants.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using platform::TMsgIcon;

namespace {

// Builds the text of a small DPF file with the three codes by which files are told apart and the
// revision text that the list shows. It has exactly eight lines; an expected line number in
// refusals_data() relies on that, so a line added here shifts it.
QByteArray DPFText(int product, int application, int revision, const QByteArray& dpfRevision)
{
    return "; test drive\r\n[Revision]\r\nProduct," + QByteArray::number(product) + ",HX\r\nApplication,"
           + QByteArray::number(application) + ",Standard\r\nRevision," + QByteArray::number(revision)
           + ",First\r\nPicture,HX200.jpg\r\nProtocol,Modbus\r\nDPF Revision," + dpfRevision + "\r\n";
}

// Creates missing folders on the way and replaces an existing file. It returns true only if the
// file opened and all bytes were taken; callers wrap it in QVERIFY.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Each test works in a temporary folder with its own registry file and DPF folder, so nothing
// outside is read or changed. Results are checked in three places: the store in memory, the list
// in the dialog, and the registry file read again from disk.
class TestDPFRegistry : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Dir;
    // The program finds this file through the environment variable set in init().
    QString RegistryPath;
    // Counts how often the store asked the program to end. The one test object serves all tests,
    // so init() has to set it back to zero.
    int TerminateRequests = 0;

    QString Path(const QString& name) const { return Dir->filePath(name); }

    // The [Client] section comes first in every case. With an empty argument the result is still a
    // readable registry, one that has no DPF key.
    void WriteRegistry(const QByteArray& dpfSection)
    {
        QVERIFY(WriteFile(RegistryPath, "[Client]\nDebug=0\n\n" + dpfSection));
    }

    // Loads the file anew at each call, so the checks see what the program saved and not what it
    // holds in memory.
    platform::TRegistryStore Registry() const
    {
        platform::TRegistryStore store(RegistryPath);
        // QVERIFY cannot be used here: on failure it returns without a value, which a function
        // with a result does not allow.
        if (!store.Load())
            qFatal("cannot read the registry file");
        return store;
    }

    void Prepare(TProjectDatabase& db)
    {
        // Takes the place of ending the program, so that a failed read can be counted. Set it
        // before ReadDPFRegistry(), which calls it when the read fails.
        db.RequestTerminate = [this] { ++TerminateRequests; };
    }

    // A form over the store, as the application shows it.
    struct TDialog {
        TDPFRegistryForm Form;
        // The database must be set before FormShow(), which fills the list from it. Tests that
        // start with registered files therefore call ReadDPFRegistry() before they make the
        // dialog.
        explicit TDialog(TProjectDatabase& db) { Form.Database = &db; Form.FormShow(); }
        // Goes through the edit box and the button as a user would. An answer must already be
        // queued if a box is expected, because the click returns only after the box has been
        // answered.
        void Register(const QString& path)
        {
            Form.DPFRegistryEditbox->setText(path);
            Form.RegisterDPFFileCmd->click();
        }
        void Unregister(const QString& path)
        {
            Form.DPFRegistryEditbox->setText(path);
            Form.UnregisterDPFFileCmd->click();
        }
        QStringList Items() const
        {
            QStringList items;
            for (int i = 0; i < Form.DPFRegistryListBox->count(); ++i)
                items << Form.DPFRegistryListBox->item(i)->text();
            return items;
        }
    };

private Q_SLOTS:
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        RegistryPath = Path(QStringLiteral("Registry.ini"));
        // Has to be set before a test makes its database, or the program would look for its
        // registry elsewhere.
        qputenv("QUILLON_REGISTRY", RegistryPath.toUtf8());
        // The slash at the end is part of the value: the tests, like "DPFPath + "A.dpf"", append
        // file names directly.
        DPFPath = Path(QStringLiteral("DPF/"));
        QVERIFY(QDir().mkpath(DPFPath));
        TerminateRequests = 0;
    }

    void cleanup()
    {
        qunsetenv("QUILLON_REGISTRY");
        Dir.reset();
    }

    void readDPFRegistry_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("files");

        // The numbers are chosen to show what 16 bits keep: -25536 becomes 40000, -1 becomes
        // 65535, and 65537 becomes 1.
        const QByteArray two = "NumberOfRegisteredFiles=2\n"
                               "DPFFile_0=/p/a.dpf\nProductIDCode_0=-25536\nApplIDCode_0=2\nRevisionCode_0=3\nDPFRevision_0=1.0\n"
                               "DPFFile_1=/p/b.dpf\nProductIDCode_1=7\nApplIDCode_1=-1\nRevisionCode_1=65537\nDPFRevision_1=2.0\n";
        QTest::newRow("two files, codes kept to 16 bits") << "[DPF]\n" + two << false
                                                          << QStringList{"/p/a.dpf", "/p/b.dpf"};
        // DPFFile_0 and DPFRevision_0 are absent. Missing texts do not end the read, so the record
        // counts, with an empty path.
        QTest::newRow("a missing text reads as empty")
            << QByteArray("[DPF]\nNumberOfRegisteredFiles=1\nProductIDCode_0=1\nApplIDCode_0=1\nRevisionCode_0=1\n")
            << false << QStringList{QString()};
        // The count promises three files, but the second has no ApplIDCode_1. The read stops
        // there: the first record stays, the half-read second is not kept, and the read counts as
        // failed.
        QTest::newRow("a missing code ends the read, complete records stay")
            << QByteArray("[DPF]\nNumberOfRegisteredFiles=3\n"
                          "DPFFile_0=/p/a.dpf\nProductIDCode_0=1\nApplIDCode_0=1\nRevisionCode_0=1\n"
                          "DPFFile_1=/p/b.dpf\nProductIDCode_1=2\nRevisionCode_1=2\n")
            << true << QStringList{"/p/a.dpf"};
        QTest::newRow("a negative count") << QByteArray("[DPF]\nNumberOfRegisteredFiles=-3\n") << true << QStringList{};
        // The count is far beyond what the key holds. It has to end as a failed read with an empty
        // list, and without any attempt to act on the number.
        QTest::newRow("an absurd count") << QByteArray("[DPF]\nNumberOfRegisteredFiles=2000000000\n") << true
                                         << QStringList{};
        QTest::newRow("a count that is no number") << QByteArray("[DPF]\nNumberOfRegisteredFiles=many\n") << true
                                                   << QStringList{};
        QTest::newRow("no DPF key") << QByteArray() << true << QStringList{};
    }
    void readDPFRegistry()
    {
        QFETCH(QByteArray, section);
        QFETCH(bool, fails);
        QFETCH(QStringList, files);
        WriteRegistry(section);
        TScriptedResponder responder;
        if (fails)
            responder.AnswerBox(platform::mrOk);
        TProjectDatabase db;
        Prepare(db);
        db.ReadDPFRegistry();

        // The count is held apart from the list, so both are compared: they must agree after a
        // failed read too.
        QCOMPARE(db.RegisteredDPFCount, int(files.size()));
        QCOMPARE(int(db.RegisteredDPFs.size()), int(files.size()));
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(db.RegisteredDPFs[size_t(i)]->DPFFile, files[i]);
        // A failed read asks the program to end exactly once, next to the one error box; a good
        // read does not ask at all.
        QCOMPARE(TerminateRequests, fails ? 1 : 0);
        if (fails) {
            QCOMPARE(responder.Boxes.size(), 1);
            QCOMPARE(responder.Boxes[0].Text, QStringLiteral("Error Opening Registry Key or Reading Registry"));
            QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Error"));
            QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::Error);
        }
        // These checks hang on the row's name. If the first row is renamed, they are skipped
        // without a failure.
        if (QByteArray(QTest::currentDataTag()).startsWith("two files")) {
            const DPFRegistryType& a = *db.RegisteredDPFs[0];
            QCOMPARE(a.ProductIDCode, quint16(40000));
            QCOMPARE(a.ApplIDCode, quint16(2));
            QCOMPARE(a.RevisionCode, quint16(3));
            QCOMPARE(a.DPFRevision, QStringLiteral("1.0"));
            QCOMPARE(db.RegisteredDPFs[1]->ApplIDCode, quint16(65535));
            QCOMPARE(db.RegisteredDPFs[1]->RevisionCode, quint16(1));
            // Lookups compare unsigned codes: 40000 finds the file stored as -25536.
            QCOMPARE(db.FindRegisteredDPF(40000, 2, 3), 0);
            QCOMPARE(db.FindRegisteredDPF(7, 65535, 1), 1);
            // The product and application match but the revision is 1, not 2. All three codes have
            // to be equal; -1 means not found.
            QCOMPARE(db.FindRegisteredDPF(7, 65535, 2), -1);
        }
    }

    void registerThreeThenUnregisterTheMiddleOne()
    {
        WriteRegistry("[DPF]\nNumberOfRegisteredFiles=0\n");
        const QString a = DPFPath + "A.dpf", b = DPFPath + "B.dpf", c = DPFPath + "C.dpf";
        // 40000 does not fit a signed 16-bit number. This file therefore also checks how such a
        // code is written to the registry and read back.
        QVERIFY(WriteFile(a, DPFText(40000, 1, 1, "1.0")));
        QVERIFY(WriteFile(b, DPFText(2, 1, 1, "2.0")));
        QVERIFY(WriteFile(c, DPFText(3, 7, 9, "3.1")));

        TScriptedResponder responder;
        TProjectDatabase db;
        Prepare(db);
        TDialog dialog(db);
        dialog.Register(a);
        dialog.Register(b);
        dialog.Register(c);
        QVERIFY(responder.Boxes.isEmpty());   // files of the DPF folder are registered in place
        QCOMPARE(dialog.Items(), (QStringList{"A.dpf{Rev 1.0}", "B.dpf{Rev 2.0}", "C.dpf{Rev 3.1}"}));
        QCOMPARE(dialog.Form.DPFRegistryEditbox->text(), c);   // the edit box keeps its text

        {
            // Kept in a block of its own because it shows the registry at this moment only. The
            // removal below changes the file, and a second store is loaded for that.
            const platform::TRegistryStore reg = Registry();
            QCOMPARE(reg.ReadInteger("DPF", "NumberOfRegisteredFiles"), 3);
            QCOMPARE(reg.ReadString("DPF", "DPFFile_2"), c);
            // The registry holds the code as a signed 16-bit number: 40000 - 65536 = -25536.
            QCOMPARE(reg.ReadInteger("DPF", "ProductIDCode_0"), -25536);
            QCOMPARE(reg.ReadInteger("DPF", "ApplIDCode_2"), 7);
            QCOMPARE(reg.ReadInteger("DPF", "RevisionCode_2"), 9);
            QCOMPARE(reg.ReadString("DPF", "DPFRevision_2"), QStringLiteral("3.1"));
        }

        // Removing the middle file is the hard case: C has to move from index 2 to index 1, in the
        // list and with all five of its registry values.
        dialog.Unregister(b);
        QVERIFY(responder.Boxes.isEmpty());
        QCOMPARE(dialog.Items(), (QStringList{"A.dpf{Rev 1.0}", "C.dpf{Rev 3.1}"}));
        // A successful removal empties the edit box, whereas registering leaves the text in place.
        QCOMPARE(dialog.Form.DPFRegistryEditbox->text(), QString());
        QCOMPARE(db.RegisteredDPFCount, 2);
        const platform::TRegistryStore reg = Registry();
        QCOMPARE(reg.ReadInteger("DPF", "NumberOfRegisteredFiles"), 2);
        QCOMPARE(reg.ReadString("DPF", "DPFFile_0"), a);
        QCOMPARE(reg.ReadString("DPF", "DPFFile_1"), c);
        QCOMPARE(reg.ReadInteger("DPF", "ProductIDCode_1"), 3);
        QCOMPARE(reg.ReadString("DPF", "DPFRevision_1"), QStringLiteral("3.1"));
        // The values of the old last index must be deleted, not just left behind the lower count.
        for (const QString& name : {"DPFFile_2", "ProductIDCode_2", "ApplIDCode_2", "RevisionCode_2", "DPFRevision_2"})
            QVERIFY2(!reg.HasValue("DPF", name), qPrintable(name));

        // What the dialog wrote reads back as the same list.
        TProjectDatabase again;
        Prepare(again);
        again.ReadDPFRegistry();
        QCOMPARE(again.RegisteredDPFCount, 2);
        QCOMPARE(again.RegisteredDPFs[0]->ProductIDCode, quint16(40000));
        QCOMPARE(again.RegisteredDPFs[1]->DPFFile, c);
    }

    // Each row is one attempt that must change nothing. The text "<path>" in a message stands for
    // the full path of the row's file, which is known only when the test runs.
    void refusals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("unregister");
        QTest::addColumn<QString>("message");

        const QString notFound = QStringLiteral("Cannot find selected DPF file!");
        const QString already = QStringLiteral(
            "Cannot register the selected DPF file,\n because there is already a DPF file registered with the same attributes!");
        // Empty content means that the test writes no file at all.
        QTest::newRow("add a file that does not exist") << "DPF/missing.dpf" << QByteArray() << false << notFound;
        // The content is a valid DPF text with free codes, so only the file's extension can be the
        // reason for the refusal.
        QTest::newRow("add a file of another type") << "DPF/drive.txt" << DPFText(9, 9, 9, "9") << false << notFound;
        // Refused by its name before it is read: its content would not even parse.
        QTest::newRow("add a name that is registered, from another folder")
            << "other/A.dpf" << QByteArray("; x\r\n[Revision]\r\nProduct,abc\r\n") << false << already;
        // The codes equal those of A.dpf, while the name and the DPF revision differ. The DPF
        // revision is not one of the attributes that make a file unique.
        QTest::newRow("add equal codes under another name") << "DPF/Twin.dpf" << DPFText(40000, 1, 1, "7") << false
                                                            << already;
        // A file that does not load is refused before anything is copied or
        // registered, with the file, the line and the reason.
        const QString doesNotLoad = QStringLiteral("Cannot register the selected DPF file, because it does not load:\n");
        const QString noCodes = QStringLiteral(":\nIt has no [Revision] section with the product, application and revision codes.");
        QTest::newRow("add a file whose codes are no numbers")
            << "DPF/Bad.dpf" << QByteArray("; x\r\n[Revision]\r\nProduct,abc,HX\r\n") << false
            << doesNotLoad + "DPF file <path>, line 3:\n'abc' is not a valid integer value";
        QTest::newRow("add a file with a bad number after its codes")
            << "other/Late.dpf"
            << DPFText(7, 7, 7, "7") + "[Parameters]\r\n1, x, 50, 0, 100, 0, 0, 40001, 0, , 0, 0, 0\r\n" << false
            << doesNotLoad + "DPF file <path>, line 10:\n'x' is not a valid integer value";
        // The first 40 bytes are the lines of 14, 12 and 14 bytes, line ends included, up to and
        // including the product. The application and revision codes are missing, so the file has
        // no complete set of codes.
        QTest::newRow("add a truncated file")
            << "other/damaged_trunc.dpf" << DPFText(7, 7, 7, "7").left(40) << false
            << doesNotLoad + "DPF file <path>" + noCodes;
        QByteArray noise(4096, '\0');
        // The fixed seed gives the same bytes in every run, so a failure can be repeated.
        QRandomGenerator generator(13);
        for (char& byte : noise)
            byte = char(generator.bounded(256));
        QTest::newRow("add a file of random bytes") << "other/noise.dpf" << noise << false
                                                    << doesNotLoad + "DPF file <path>" + noCodes;
        QTest::newRow("remove a file that does not exist") << "DPF/missing.dpf" << QByteArray() << true << notFound;
        QTest::newRow("remove a file that is not registered") << "DPF/Other.dpf" << DPFText(5, 5, 5, "5") << true
                                                              << QStringLiteral("The selected DPF file has not been registered!");
    }
    void refusals()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, unregister);
        QFETCH(QString, message);
        const QString registered = DPFPath + "A.dpf";
        QVERIFY(WriteFile(registered, DPFText(40000, 1, 1, "1.0")));
        // Describes A.dpf as the program itself would have stored it, with 40000 written as
        // -25536. The rows that clash by name or by codes clash with this entry.
        WriteRegistry("[DPF]\nNumberOfRegisteredFiles=1\nDPFFile_0=" + registered.toUtf8()
                      + "\nProductIDCode_0=-25536\nApplIDCode_0=1\nRevisionCode_0=1\nDPFRevision_0=1.0\n");
        const QString path = Path(file);
        if (!content.isEmpty())
            QVERIFY(WriteFile(path, content));
        const QByteArray registryBefore = FileBytes(RegistryPath);
        // The place a copy would go to. For a file already in the DPF folder this is the file
        // itself, and for other/A.dpf it is the registered A.dpf, so the test compares existence
        // before and after and does not simply expect no file.
        const QString copy = DPFPath + QFileInfo(path).fileName();
        const bool copyExisted = QFileInfo::exists(copy);

        TScriptedResponder responder;
        responder.AnswerBox(platform::mrOk);
        TProjectDatabase db;
        Prepare(db);
        db.ReadDPFRegistry();
        TDialog dialog(db);
        if (unregister)
            dialog.Unregister(path);
        else
            dialog.Register(path);

        QCOMPARE(responder.Boxes.size(), 1);
        QCOMPARE(responder.Boxes[0].Text, QString(message).replace(QStringLiteral("<path>"), path));
        QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Error"));
        QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::Error);
        QCOMPARE(QFileInfo::exists(copy), copyExisted);
        QCOMPARE(db.RegisteredDPFCount, 1);
        QCOMPARE(dialog.Items(), QStringList{"A.dpf{Rev 1.0}"});
        // Compared byte for byte: a refusal must not even write the same values again.
        QCOMPARE(FileBytes(RegistryPath), registryBefore);
        // The rejected path stays in the edit box, also after a refused removal, so the user can
        // correct it.
        QCOMPARE(dialog.Form.DPFRegistryEditbox->text(), path);
    }

    // A file from another folder is copied into the DPF folder first. A file
    // of the same name there may be an unregistered file that saved
    // workspaces still use: it is never replaced by another one.
    void fileFromAnotherFolder_data()
    {
        // The cases differ only in what stands at the target before the click: no file, the same
        // bytes, or other bytes under the same name.
        QTest::addColumn<QString>("inDPFFolder");   // what the DPF folder holds under that name
        QTest::newRow("copied") << "nothing";
        QTest::newRow("an identical file there is registered") << "identical";
        QTest::newRow("a different file there is kept, registration refused") << "different";
    }
    void fileFromAnotherFolder()
    {
        QFETCH(QString, inDPFFolder);
        WriteRegistry("[DPF]\nNumberOfRegisteredFiles=0\n");
        const QString source = Path("incoming/New.dpf");
        const QString target = DPFPath + "New.dpf";
        const QByteArray content = DPFText(12, 3, 4, "4.2");
        QVERIFY(WriteFile(source, content));
        // What the target must hold at the end. For "nothing" no file is written at first, but the
        // copy has to give it the content of the source, so the one comparison below serves all
        // three cases.
        const QByteArray before = inDPFFolder == "different" ? DPFText(99, 1, 1, "0.9") : content;
        if (inDPFFolder != "nothing")
            QVERIFY(WriteFile(target, before));

        TScriptedResponder responder;
        responder.AnswerBox(platform::mrOk);
        TProjectDatabase db;
        Prepare(db);
        TDialog dialog(db);
        dialog.Register(source);

        QCOMPARE(responder.Boxes.size(), 1);
        QCOMPARE(FileBytes(target), before);
        QCOMPARE(dialog.Form.DPFRegistryEditbox->text(), source);
        // The codes 12, 3, 4 are free here, so the existing file alone causes the refusal. It is
        // neither replaced nor registered in place of the chosen one.
        if (inDPFFolder == "different") {
            QCOMPARE(responder.Boxes[0].Text, "Cannot register the selected DPF file,\n because a different file named "
                                                  "New.dpf already exists in the DPF folder:\n" + target);
            QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Error"));
            QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::Error);
            QCOMPARE(db.RegisteredDPFCount, 0);
            QVERIFY(dialog.Items().isEmpty());
            QCOMPARE(Registry().ReadInteger("DPF", "NumberOfRegisteredFiles"), 0);
            return;
        }
        // The same message comes whether the file was copied or an identical one was already
        // there.
        QCOMPARE(responder.Boxes[0].Text, "The DPF file, " + source + ",\nwas copied to the file,\n" + target
                                              + "\n, before registering.");
        QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Information"));
        QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::Information);
        QCOMPARE(db.RegisteredDPFCount, 1);
        // The registered path is that of the file in the DPF folder, not the folder it was chosen
        // from.
        QCOMPARE(db.RegisteredDPFs[0]->DPFFile, target);
        QCOMPARE(Registry().ReadString("DPF", "DPFFile_0"), target);
        QCOMPARE(dialog.Items(), QStringList{"New.dpf{Rev 4.2}"});
    }

    void failedCopyRegistersNothing()
    {
        WriteRegistry("[DPF]\nNumberOfRegisteredFiles=0\n");
        const QString source = Path("incoming/Big.dpf");
        QByteArray content = DPFText(12, 3, 4, "4.2");
        // Brings the file to more than 4000 bytes, well over the limit of 1024 set below, while
        // the codes at its start stay readable.
        content += "; padding\r\n" + QByteArray(4000, 'x') + "\r\n";
        QVERIFY(WriteFile(source, content));

        TScriptedResponder responder;
        responder.AnswerBox(platform::mrOk);
        TProjectDatabase db;
        Prepare(db);
        TDialog dialog(db);
        {
            // The limit applies only inside this block. The source, itself over the limit, has to
            // be written before it.
            TFileSizeLimit limit(1024);
            dialog.Register(source);
        }
        QCOMPARE(responder.Boxes.size(), 1);
        // Only the beginning is compared; the text after the target's path is left open.
        QVERIFY(responder.Boxes[0].Text.startsWith("The DPF file, " + source + ",\ncould not be copied to the file,\n"
                                                   + DPFPath + "Big.dpf\n"));
        QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::Error);
        // A copy that broke off must not leave a partial file, which would stand in the way of a
        // later attempt as a different file of the same name.
        QVERIFY(!QFileInfo::exists(DPFPath + "Big.dpf"));
        QCOMPARE(db.RegisteredDPFCount, 0);
        QCOMPARE(Registry().ReadInteger("DPF", "NumberOfRegisteredFiles"), 0);
    }

    void registryThatCannotBeWritten()
    {
        // No DPF key: the program never creates one.
        WriteRegistry(QByteArray());
        const QString file = DPFPath + "A.dpf";
        QVERIFY(WriteFile(file, DPFText(1, 2, 3, "1.0")));
        const QByteArray registryBefore = FileBytes(RegistryPath);

        TScriptedResponder responder;
        // Two boxes come from one click: first the message about the registry key, with the
        // program's name as caption and no icon, then an error.
        responder.AnswerBox(platform::mrOk);
        responder.AnswerBox(platform::mrOk);
        TProjectDatabase db;
        Prepare(db);
        TDialog dialog(db);
        dialog.Register(file);

        QCOMPARE(responder.Boxes.size(), 2);
        QCOMPARE(responder.Boxes[0].Text, QStringLiteral("Error Opening Registry Key or Reading Registry"));
        QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Quillon+"));
        QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::None);
        QCOMPARE(responder.Boxes[1].Caption, QStringLiteral("Error"));
        QCOMPARE(responder.Boxes[1].Icon, TMsgIcon::Error);
        // The list in memory has changed all the same, and shows it.
        QCOMPARE(db.RegisteredDPFCount, 1);
        QCOMPARE(dialog.Items(), QStringList{"A.dpf{Rev 1.0}"});
        // The file was added in memory only. The registry keeps its bytes, so the entry is gone
        // the next time the list is read.
        QCOMPARE(FileBytes(RegistryPath), registryBefore);
    }

    void listClickAndBrowse()
    {
        // Neither path exists. The list is built from the registry values alone, without opening
        // the files.
        WriteRegistry("[DPF]\nNumberOfRegisteredFiles=2\n"
                      "DPFFile_0=/first/X.dpf\nProductIDCode_0=1\nApplIDCode_0=1\nRevisionCode_0=1\nDPFRevision_0=1\n"
                      "DPFFile_1=/second/Y{2}.dpf\nProductIDCode_1=2\nApplIDCode_1=2\nRevisionCode_1=2\nDPFRevision_1=2\n");
        TScriptedResponder responder;
        TProjectDatabase db;
        Prepare(db);
        db.ReadDPFRegistry();
        TDialog dialog(db);
        QCOMPARE(dialog.Items(), (QStringList{"X.dpf{Rev 1}", "Y{2}.dpf{Rev 2}"}));

        // The name runs to the last "{".
        dialog.Form.DPFRegistryListBox->setCurrentRow(1);
        // Selecting a row by code does not count as a click, so the handler is called directly.
        dialog.Form.DPFRegistryListBoxClick();
        // "Y{2}.dpf{Rev 2}" cut at its last brace gives "Y{2}.dpf"; cut at the first it would give
        // "Y". The edit box then gets the full path of that entry, not the short name in the list.
        QCOMPARE(dialog.Form.DPFRegistryEditbox->text(), QStringLiteral("/second/Y{2}.dpf"));

        responder.AnswerFile(QStringLiteral("/chosen/Z.dpf"));
        dialog.Form.DPFRegistryBrowseCmd->click();
        QCOMPARE(responder.FileRequests.size(), 1);
        const platform::TFileDialogRequest& request = responder.FileRequests[0];
        QCOMPARE(request.Kind, platform::TFileDialogRequest::Open);
        QCOMPARE(request.Title, QStringLiteral("Browse for DPF Files"));
        QCOMPARE(request.Filter, QStringLiteral("DPF Files (*.dpf)|*.dpf"));
        QCOMPARE(request.DefaultExt, QStringLiteral("dpf"));
        QCOMPARE(request.InitialDir, DPFPath);
        QCOMPARE(dialog.Form.DPFRegistryEditbox->text(), QStringLiteral("/chosen/Z.dpf"));

        // A cancelled chooser leaves the edit box alone.
        responder.AnswerFile(QString());
        dialog.Form.DPFRegistryBrowseCmd->click();
        QCOMPARE(dialog.Form.DPFRegistryEditbox->text(), QStringLiteral("/chosen/Z.dpf"));
    }
};

QTEST_MAIN(TestDPFRegistry)
#include "test_dpfregistry.moc"
