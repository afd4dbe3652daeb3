// The drive properties dialog: validation with its exact messages, the DPF
// browser, and the DPF scan against simulated drives on a line in memory (a
// port that cannot be opened on the real serial component).
#include "DevicePropertiesDialog.h"
#include "DriveFrames.h"
#include "TextConstants.h"
#include "test_drivecommands_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using platform::TMsgIcon;

namespace {

// The opening line of the scan warning. Tests build the full expected text as this line, a reason
// that ends with its own line break, and SelectManually, so the message always reads as three
// lines.
const QString ScanFailed = QStringLiteral("DPFScan Could not be completed because\n");
const QString SelectManually = QStringLiteral("Please select DPF file manually.");

} // namespace

// Every test, and every data row, runs against a program built anew by init() and torn down by
// cleanup(). Tests queue their answers on the responder first, then press buttons of the dialog,
// then compare the boxes shown, the frames on the line and the dialog's fields.
class TestDeviceProperties : public QObject {
    Q_OBJECT

    std::unique_ptr<TDriveLineFixture> F;
    // A borrowed pointer, like the two drives below: MakeFixture() sets it again for each fixture.
    // It must not be used between F.reset() and the next MakeFixture().
    TDevicePropertiesDialog* Dialog = nullptr;
    // Holds the name "Drive1" and node 1. It is the drive being edited in the rows marked as
    // editing, so its own name and node have to be accepted there.
    TQuillonDeviceForm* Drive1 = nullptr;   // node 1
    // Named "Pump" in the program, not "Drive2". That leaves "Drive2" free as the name proposed
    // for a new drive, while "Pump" and node 3 serve as the values already taken.
    TQuillonDeviceForm* Drive2 = nullptr;   // node 3

    // The responder belongs to the fixture, so answers queued before a second MakeFixture() are
    // lost with the old fixture. Queue them after it.
    TScriptedResponder& Responder() { return F->Responder(); }

    QStringList BoxTexts() const { return F->BoxTexts(); }

    // The dialog as the main window prepares it for the edit of Drive1.
    void EditDrive1()
    {
        // A QCOMPARE that fails in a helper returns from the helper only. The calling test runs
        // on, although it is already marked as failed.
        Dialog->PrepareEditDrive(Drive1);
        QCOMPARE(Dialog->EditMode, qint16(1));
    }

    void StartScan(const QString& node)
    {
        // The preparation fills in a free drive name, so the scan's name check passes and the node
        // text alone decides whether a request goes out. The click returns while the scan is still
        // waiting; callers follow it with WaitForScanEnd().
        Dialog->PrepareNewDrive(node);
        Dialog->DevicePropScanButton->click();
    }

    void MakeFixture(TDriveLineFixture::TLine line)
    {
        // The old fixture has to be gone before the new one is built. With the assignment alone,
        // make_unique would construct the second one while the first still existed, and both would
        // share the program's global objects, such as DevicePropertiesDialog and ProjectDB.
        F.reset();
        F = std::make_unique<TDriveLineFixture>(line);
        Dialog = DevicePropertiesDialog;
        Drive1 = F->App->AddDrive(QStringLiteral("Drive1"), 1);
        Drive2 = F->App->AddDrive(QStringLiteral("Pump"), 3);
    }

    // Runs the event loop while it waits, which the scan needs in order to get its answers and
    // time-outs. It returns false if the scan is still active after ten seconds, so callers must
    // check the result.
    bool WaitForScanEnd() { return QTest::qWaitFor([this] { return !Dialog->ScanActive(); }, 10000); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. A test that needs the pseudo
    // terminal calls MakeFixture() again and so replaces this fixture.
    void init() { MakeFixture(TDriveLineFixture::InMemory); }

    void cleanup()
    {
        // The fixture goes first, whatever the check says: the next test
        // makes the program's windows anew.
        const bool allAnswersUsed = Responder().AllAnswersUsed();
        F.reset();
        // An answer left over means that a box, dialog or file request the test expected never
        // came. The value is read before the reset because Responder() goes through F, which is
        // null afterwards.
        QVERIFY(allAnswersUsed);
    }

    void fieldsAndPreparation()
    {
        QCOMPARE(Dialog->windowTitle(), QStringLiteral("Drive Properties"));
        QCOMPARE(Dialog->DeviceNameLabel->text(), QStringLiteral("Drive &Name:"));
        QCOMPARE(Dialog->NodeAddressLabel->buddy(), Dialog->txtDevicePropNodeAddress);
        QCOMPARE(Dialog->DPFFileNameLabel->text(), QStringLiteral("Select &DPF File:"));
        QCOMPARE(Dialog->DescriptionLabel->buddy(), Dialog->DevicePropMemo);
        QCOMPARE(Dialog->DevicePropOKBtn->text(), QStringLiteral("&OK"));
        QVERIFY(Dialog->DevicePropOKBtn->isDefault());
        QCOMPARE(Dialog->DevicePropBrowseButton->text(), QStringLiteral("DPF Browse..."));
        QCOMPARE(Dialog->DevicePropScanButton->text(), QStringLiteral("DPF Scan"));

        // The second line looks like markup on purpose. It has to come back from
        // DescriptionLines() letter for letter; a memo that took it as rich text would lose the
        // tags.
        Drive1->Device->SetDescription({QStringLiteral("first"), QStringLiteral("<b>second</b>")});
        EditDrive1();
        QCOMPARE(Dialog->windowTitle(), QStringLiteral("Configure Drive Properties"));
        QCOMPARE(Dialog->txtDevicePropDeviceName->text(), QStringLiteral("Drive1"));
        QCOMPARE(Dialog->txtDevicePropNodeAddress->text(), QStringLiteral("1"));
        // The field shows the bare file name only. The full path is held in DPFFileName and shown
        // in the tool tip, so the two must change together.
        QCOMPARE(Dialog->txtDevicePropDPFFileName->text(), QStringLiteral("HX200.dpf"));
        QVERIFY(Dialog->txtDevicePropDPFFileName->toolTip().contains(F->App->Folder.SampleDPF()));
        QCOMPARE(Dialog->DPFFileName, F->App->Folder.SampleDPF());
        QCOMPARE(Dialog->DescriptionLines(), (QStringList{"first", "<b>second</b>"}));

        // A new drive: the first free "Drive" name, and no file of the drive shown before.
        Dialog->PrepareNewDrive(QStringLiteral("1"));
        QCOMPARE(Dialog->windowTitle(), QStringLiteral("Configure New Drive Properties"));
        QCOMPARE(Dialog->EditMode, qint16(0));
        // "Drive1" is taken and the other drive is called "Pump", so the first free number is 2.
        QCOMPARE(Dialog->txtDevicePropDeviceName->text(), QStringLiteral("Drive2"));
        // Node 1 belongs to Drive1, yet the preparation enters it without complaint. Whether a
        // node is free is checked later, by OK or by a scan.
        QCOMPARE(Dialog->txtDevicePropNodeAddress->text(), QStringLiteral("1"));
        QCOMPARE(Dialog->txtDevicePropDPFFileName->text(), QString());
        QCOMPARE(Dialog->txtDevicePropDPFFileName->toolTip(), QString());
        QCOMPARE(Dialog->DPFFileName, QString());
        QCOMPARE(Dialog->DescriptionLines(), QStringList());
    }

    // Each row gives a name, whether Drive1 is being edited, and the exact message. The same name
    // can pass or fail depending on the mode: "Drive1" is accepted while Drive1 is edited and
    // refused for a new drive.
    void validateDriveName_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");   // empty: accepted
        QTest::newRow("empty") << false << "" << "Drive Name must be Specified!";
        QTest::newRow("another drive's") << false << "Pump" << "Drive Name must be unique!";
        QTest::newRow("another drive's, editing") << true << "Pump" << "Drive Name must be unique!";
        QTest::newRow("its own, editing") << true << "Drive1" << "";
        QTest::newRow("its own, new drive") << false << "Drive1" << "Drive Name must be unique!";
        QTest::newRow("free") << false << "Conveyor 2" << "";
        // Names are compared with letter case, so "pump" can stand beside the existing "Pump".
        QTest::newRow("letter case differs") << false << "pump" << "";
        QTest::newRow("field separator") << false << "A|B"
                                         << "Drive Name cannot be used because it contains \"|\"!";
        QTest::newRow("comment mark") << false << ";A"
                                      << "Drive Name cannot be used because it begins with \";\" or \"@@\"!";
        QTest::newRow("monitor mark") << false << "@@A"
                                      << "Drive Name cannot be used because it begins with \";\" or \"@@\"!";
        QTest::newRow("line break") << false << "A\nB"
                                    << "Drive Name cannot be used because it contains a line break!";
        // The workspace file is 8-bit: these would come back as "?".
        QTest::newRow("outside the code page") << false << QStringLiteral("F\u00F6rderband \u03A9 \u5317\u533A")
            << QStringLiteral("Drive Name cannot be used because it contains characters that a workspace file "
                              "cannot hold: \"\u03A9\", \"\u5317\", \"\u533A\"!");
        QTest::newRow("in the code page") << false << QStringLiteral("Caf\u00E9 \u20AC") << "";
    }

    void validateDriveName()
    {
        QFETCH(bool, editing);
        QFETCH(QString, text);
        QFETCH(QString, message);
        if (editing)
            EditDrive1();
        // The index of the drive left out of the uniqueness check. With -1 no drive is left out,
        // so a new drive is compared with all existing ones.
        const int skip = editing ? ProjectDB->IndexOfDeviceForm(Drive1) : -1;
        // A marker that no row uses as its text. It shows that the validator writes DriveName only
        // when it accepts: a refused name must leave "before" in place.
        Dialog->DriveName = QStringLiteral("before");
        if (!message.isEmpty())
            Responder().AnswerBox(platform::mrOk);
        QCOMPARE(Dialog->ValidateDriveName(text, skip), message.isEmpty());
        QCOMPARE(Dialog->DriveName, message.isEmpty() ? text : QStringLiteral("before"));
        if (message.isEmpty()) {
            QVERIFY(Responder().Boxes.isEmpty());
        } else {
            QCOMPARE(BoxTexts(), QStringList{message});
            QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Error"));
            QCOMPARE(Responder().Boxes[0].Icon, TMsgIcon::Error);
        }
    }

    // In the node column 0 stands for a refusal, which is possible because 0 is itself outside the
    // range of 1 to 32. Accepted rows give the number that the text has to turn into.
    void validateNodeAddress_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("node");   // 0: refused
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("Node Address must be integer between 1 and 32!");
        QTest::newRow("not a number") << false << "abc" << 0 << range;
        QTest::newRow("empty") << false << "" << 0 << range;
        QTest::newRow("broadcast") << false << "0" << 0 << range;
        QTest::newRow("above the limit") << false << "33" << 0 << range;
        QTest::newRow("negative") << false << "-1" << 0 << range;
        // 65537 is 1 once narrowed to 16 bits: it must not pass as node 1.
        QTest::newRow("65537") << false << "65537" << 0 << range;
        // 65541 - 65536 = 5, a node that is in range and free. If the number were narrowed before
        // the range check, neither this check nor the uniqueness check would stop it.
        QTest::newRow("65541") << false << "65541" << 0 << range;
        // Larger than 2147483647, so the text does not fit a 32-bit int at all. It gets the same
        // message as text that is no number.
        QTest::newRow("beyond int") << false << "99999999999" << 0 << range;
        QTest::newRow("number then text") << false << "7x" << 0 << range;
        QTest::newRow("hexadecimal") << false << "0x7" << 0 << range;
        QTest::newRow("another drive's") << false << "3" << 0 << "Node Address must be unique!";
        // The text differs from "3" but the number is the same: nodes are compared as numbers, not
        // as typed.
        QTest::newRow("another drive's, leading zero") << false << "03" << 0 << "Node Address must be unique!";
        QTest::newRow("its own, editing") << true << "1" << 1 << "";
        QTest::newRow("another drive's, editing") << true << "3" << 0 << "Node Address must be unique!";
        // The upper limit itself is allowed; 33 above is the first number refused.
        QTest::newRow("free") << false << "32" << 32 << "";
        QTest::newRow("blanks around") << false << " 7 " << 7 << "";
    }

    void validateNodeAddress()
    {
        QFETCH(bool, editing);
        QFETCH(QString, text);
        QFETCH(int, node);
        QFETCH(QString, message);
        // The rows with 32 and 33 and the wording of the range message depend on these limits. If
        // the limits change, this line fails first and shows why the rows no longer fit.
        QCOMPARE(ProjectDB->NodeAddressLowLimit, qint16(1));
        QCOMPARE(ProjectDB->NodeAddressHighLimit, qint16(32));
        if (editing)
            EditDrive1();
        const int skip = editing ? ProjectDB->IndexOfDeviceForm(Drive1) : -1;
        // 99 lies outside the allowed range, so no accepted row can produce it. After a refusal it
        // must still be there, which proves that NodeAddress was not touched.
        Dialog->NodeAddress = 99;
        if (!message.isEmpty())
            Responder().AnswerBox(platform::mrOk);
        QCOMPARE(Dialog->ValidateNodeAddress(text, skip), node != 0);
        QCOMPARE(Dialog->NodeAddress, qint16(node != 0 ? node : 99));
        QCOMPARE(BoxTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void validateDPFFile_data()
    {
        QTest::addColumn<QString>("relative");   // in the program folder; "-" none at all
        QTest::addColumn<QString>("message");
        QTest::newRow("the sample") << "DPF/HX200.dpf" << "";
        QTest::newRow("no path") << "-" << "Cannot Find Selected DPF File!";
        QTest::newRow("missing") << "DPF/HX999.dpf" << "Cannot Find Selected DPF File!";
        // The path exists, but as a folder. Existence alone is therefore not enough; it has to be
        // a file.
        QTest::newRow("a folder") << "DPF" << "Cannot Find Selected DPF File!";
        QTest::newRow("field separator in the path")
            << "DPF/A|B.dpf" << "The DPF File cannot be used because it contains \"|\"!";
        QTest::newRow("path outside the code page")
            << QStringLiteral("DPF/\u03A9.dpf")
            << QStringLiteral("The DPF File cannot be used because it contains characters that a workspace file "
                              "cannot hold: \"\u03A9\"!");
    }

    void validateDPFFile()
    {
        QFETCH(QString, relative);
        QFETCH(QString, message);
        // The two files with awkward names really exist. Without them a refusal could come from
        // the file being missing, and the rows would say nothing about the characters in the path.
        QFile::copy(F->App->Folder.SampleDPF(), F->App->Folder.Path(QStringLiteral("DPF/A|B.dpf")));
        QFile::copy(F->App->Folder.SampleDPF(), F->App->Folder.Path(QStringLiteral("DPF/\u03A9.dpf")));
        const QString path = relative == QLatin1String("-") ? QString() : F->App->Folder.Path(relative);
        Dialog->DPFFileName = QStringLiteral("before");
        if (!message.isEmpty())
            Responder().AnswerBox(platform::mrOk);
        QCOMPARE(Dialog->ValidateDPFFile(path), message.isEmpty());
        // As with the name and the node, only an accepted path is stored; a refusal keeps the
        // earlier value.
        QCOMPARE(Dialog->DPFFileName, message.isEmpty() ? path : QStringLiteral("before"));
        QCOMPARE(BoxTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // OK checks name, node, file and description in this order, stops at the
    // first failure and keeps the dialog open until the entries are valid.
    void okStaysOpenUntilValid()
    {
        // The preparation gives a valid name, "Drive2", but the node is left empty. The first
        // click on OK therefore gets past the name and stops at the node.
        Dialog->PrepareNewDrive(QString());
        QStringList shown;
        // One answer for each of the four refused clicks below. The fifth click is accepted and
        // shows no box.
        for (int i = 0; i < 4; ++i)
            Responder().AnswerBox(platform::mrOk);
        // The function runs while ShowModal() below is open, so it may use the local list by
        // reference. It records the visibility as text and leaves the comparison to the test body,
        // because a failed check in here would return from this function only.
        Responder().AnswerDialog([this, &shown](QDialog*) {
            Dialog->DevicePropOKBtn->click();   // node empty
            shown << QString::number(Dialog->isVisible());
            Dialog->txtDevicePropNodeAddress->setText(QStringLiteral("9"));
            Dialog->DevicePropOKBtn->click();   // no DPF file
            shown << QString::number(Dialog->isVisible());
            // Only DPFFileName is set; the visible field stays empty. OK accepts the file all the
            // same, so it checks the stored path and not the text of the field.
            Dialog->DPFFileName = F->App->Folder.SampleDPF();
            // The bar is in the second line, behind a valid first one, so the whole description
            // has to be checked.
            Dialog->DevicePropMemo->setPlainText(QStringLiteral("fine\nnot|fine"));
            Dialog->DevicePropOKBtn->click();   // the description
            shown << QString::number(Dialog->isVisible());
            Dialog->DevicePropMemo->setPlainText(QStringLiteral("fine\nHalle \u5317"));
            Dialog->DevicePropOKBtn->click();   // a description line the file cannot hold
            shown << QString::number(Dialog->isVisible());
            // The line break at the end must not count as a third, empty line: the result below
            // has two entries.
            Dialog->DevicePropMemo->setPlainText(QStringLiteral("line one\nline two\n"));
            Dialog->DevicePropOKBtn->click();
        });
        QCOMPARE(Dialog->ShowModal(), int(platform::mrOk));
        QCOMPARE(shown, (QStringList{"1", "1", "1", "1"}));
        QCOMPARE(BoxTexts(), (QStringList{"Node Address must be integer between 1 and 32!",
                                          "Cannot Find Selected DPF File!",
                                          "Drive Description cannot be used because it contains \"|\"!",
                                          QStringLiteral("Drive Description cannot be used because it contains "
                                                         "characters that a workspace file cannot hold: \"\u5317\"!")}));
        QCOMPARE(Dialog->DriveName, QStringLiteral("Drive2"));
        QCOMPARE(Dialog->NodeAddress, qint16(9));
        QCOMPARE(Dialog->DescriptionLines(), (QStringList{"line one", "line two"}));
    }

    void browse()
    {
        Dialog->PrepareNewDrive(QStringLiteral("5"));
        const QString picked = F->App->Folder.SampleDPF();
        // Answers are queued before the click, because the click does not return until the file
        // request has been answered.
        Responder().AnswerFile(picked);
        Dialog->DevicePropBrowseButton->click();
        QCOMPARE(Responder().FileRequests.size(), 1);
        const platform::TFileDialogRequest& request = Responder().FileRequests[0];
        QCOMPARE(request.Kind, platform::TFileDialogRequest::Open);
        QCOMPARE(request.Title, QStringLiteral("Browse for DPF Files"));
        QCOMPARE(request.Filter, QStringLiteral("DPF Files (*.dpf)|*.dpf"));
        QCOMPARE(request.DefaultExt, QStringLiteral("dpf"));
        // The browser starts in the program's DPF folder, not in the folder of a file chosen
        // earlier.
        QCOMPARE(request.InitialDir, DPFPath);
        QCOMPARE(Dialog->DPFFileName, picked);
        QCOMPARE(Dialog->txtDevicePropDPFFileName->text(), QStringLiteral("HX200.dpf"));
        QVERIFY(Dialog->txtDevicePropDPFFileName->toolTip().contains(picked));

        // Cancelling the browser keeps the file.
        Responder().AnswerFile(QString());
        Dialog->DevicePropBrowseButton->click();
        QCOMPARE(Dialog->DPFFileName, picked);
        QCOMPARE(Dialog->txtDevicePropDPFFileName->text(), QStringLiteral("HX200.dpf"));
    }

    void scanPreconditions_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("messages");
        // The name is empty and the node is no number, yet only the connection message may come.
        // This proves that the connection is checked first and ends the attempt.
        QTest::newRow("not connected") << false << "" << "abc"
                                       << QStringList{"The application must have connection to the server to do DPF Scan!"};
        // Two boxes are expected: the validator's own message, then the one from the scan. The
        // node 5 is valid and free, so nothing else can be the cause.
        QTest::newRow("no name") << true << "" << "5"
                                 << QStringList{"Drive Name must be Specified!",
                                                "A Valid Drive Name must be entered before a DPF Scan can be performed!"};
        QTest::newRow("name taken") << true << "Pump" << "5"
                                    << QStringList{"Drive Name must be unique!",
                                                   "A Valid Drive Name must be entered before a DPF Scan can be performed!"};
        // "New" is a free name, so the name check passes and the node check is reached. 65537
        // would be node 1 after narrowing to 16 bits.
        QTest::newRow("node out of range") << true << "New" << "65537"
                                           << QStringList{"Node Address must be integer between 1 and 32!",
                                                          "A Valid Node Addresss must be entered before a DPF Scan can be performed!"};
        QTest::newRow("node taken") << true << "New" << "3"
                                    << QStringList{"Node Address must be unique!",
                                                   "A Valid Node Addresss must be entered before a DPF Scan can be performed!"};
    }

    void scanPreconditions()
    {
        QFETCH(bool, connected);
        QFETCH(QString, name);
        QFETCH(QString, node);
        QFETCH(QStringList, messages);
        ProjectDB->Connected = connected;
        Dialog->PrepareNewDrive(node);
        // Replaces the name proposed by PrepareNewDrive(), so this has to come after it.
        Dialog->txtDevicePropDeviceName->setText(name);
        for (int i = 0; i < messages.size(); ++i)
            Responder().AnswerBox(platform::mrOk);
        Dialog->DevicePropScanButton->click();
        QCOMPARE(BoxTexts(), messages);
        for (const TScriptedResponder::TBox& box : Responder().Boxes) {
            QCOMPARE(box.Caption, QStringLiteral("Error"));
            QCOMPARE(box.Icon, TMsgIcon::Error);
        }
        QVERIFY(!Dialog->ScanActive());
        QVERIFY2(CommunicationInterface->IsLineFree(), "a request would hold the line at once");
        // A refused scan sends no frame, and the time-out compared below is still the user's.
        QVERIFY(F->Line->Requests.isEmpty());
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), TDriveLineFixture::UserTimeoutMs);
    }

    // A drive whose codes match the second and third registered files gets the
    // second one; the read is the one identification read at the short time-out.
    void scanFindsTheFirstMatchingFile()
    {
        const QString other = F->WriteDPF(QStringLiteral("HX300.dpf"), 300);
        const QString second = F->WriteDPF(QStringLiteral("HX40k.dpf"), 40000, 2, 7);
        const QString third = F->WriteDPF(QStringLiteral("HX40k_b.dpf"), 40000, 2, 7);
        // The codes are product, application and revision. This first entry differs from the drive
        // in all three, while the next two entries carry equal codes, so only their order in the
        // list can decide between them.
        ProjectDB->AppendRegisteredDPF({other, 300, 1, 3, QStringLiteral("1")});
        ProjectDB->AppendRegisteredDPF({second, 40000, 2, 7, QStringLiteral("1")});
        ProjectDB->AppendRegisteredDPF({third, 40000, 2, 7, QStringLiteral("1")});
        // The registers hold the codes in the opposite order to the list: 996 is the revision 7,
        // 997 the application 2 and 998 the product 40000.
        F->Line->SetRegisters(5, 996, {7, 2, 40000});
        int timeoutOnTheLine = 0;
        // The time-out has to be read at the moment the request reaches the line. Before the scan
        // and after it the user's value is set, and a later look would miss the short one.
        connect(F->Line, &TSimulatedDrives::RequestReceived, this,
                [&] { timeoutOnTheLine = CommunicationInterface->GetTimeoutMs(); });

        StartScan(QStringLiteral("5"));
        QVERIFY(Dialog->ScanActive());
        QVERIFY(!Dialog->DevicePropScanButton->isEnabled());
        QVERIFY(WaitForScanEnd());

        QCOMPARE(F->Line->Requests.size(), 1);
        QCOMPARE(F->Line->Requests[0].Frame, IdentificationFrame(5));
        // The same frame spelled out, so that an error inside IdentificationFrame() cannot hide.
        // Node 05, function 03 (read holding registers), start 03E3, count 0003, then the
        // checksum. 03E3 is 995: Modbus sends the address of register 996 counted from zero.
        QCOMPARE(F->Line->Requests[0].Frame, QByteArray::fromHex("050303E30003F5FD"));
        QCOMPARE(timeoutOnTheLine, 100);
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), TDriveLineFixture::UserTimeoutMs);
        QVERIFY(Responder().Boxes.isEmpty());
        QCOMPARE(Dialog->NodeAddress, qint16(5));
        // The code is held in a signed 16-bit field, where 40000 becomes 40000 - 65536 = -25536.
        // The cast brings it back to the unsigned value for the comparison.
        QCOMPARE(quint16(Dialog->ScannedProductIDCode), quint16(40000));
        QCOMPARE(Dialog->ScannedApplIDCode, qint16(2));
        QCOMPARE(Dialog->ScannedRevisionCode, qint16(7));
        QCOMPARE(Dialog->DPFFileName, second);
        QCOMPARE(Dialog->txtDevicePropDPFFileName->text(), QStringLiteral("HX40k.dpf"));
        QVERIFY(Dialog->DevicePropScanButton->isEnabled());
    }

    // The frames column tells a missing answer from a refusal. A silent node gets the read three
    // times; a drive that answers, even with an exception, gets it once.
    void scanFailures_data()
    {
        QTest::addColumn<int>("fault");   // 0 unknown codes, -1 silent, else an exception code
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no matching file") << 0 << 1 << "no DPF File matching the drive has been registered.\n";
        QTest::newRow("silent node") << -1 << 3 << "no drive was detected at specified Node Address.\n";
        QTest::newRow("exception reply") << 2 << 1 << "the drive is not capable of being DPF scanned.\n";
        // Exception 6 means busy in Modbus, but the scan treats it like the other exception: no
        // repeat and the same reason.
        QTest::newRow("drive busy") << 6 << 1 << "the drive is not capable of being DPF scanned.\n";
    }

    // A failed scan warns with its reason, empties the file field and keeps
    // the file chosen before; the user's time-out is back.
    void scanFailures()
    {
        QFETCH(int, fault);
        QFETCH(int, frames);
        QFETCH(QString, reason);
        ProjectDB->AppendRegisteredDPF({F->App->Folder.SampleDPF(), 200, 1, 3, QStringLiteral("1.02")});
        // Product 201 against the registered 200, with equal application and revision, so a single
        // code is enough to prevent a match. With fault -1 no registers are set up and node 6
        // stays silent.
        if (fault >= 0)
            F->Line->SetRegisters(6, 996, {3, 1, 201});
        if (fault > 0)
            F->Line->Drive(6).ExceptionCode = fault;
        // Editing Drive1 loads its DPF file, which gives the test a chosen file that the failed
        // scan must keep.
        EditDrive1();
        Dialog->txtDevicePropNodeAddress->setText(QStringLiteral("6"));
        Responder().AnswerBox(platform::mrOk);
        Dialog->DevicePropScanButton->click();
        QVERIFY(WaitForScanEnd());

        QCOMPARE(F->Line->Requests.size(), frames);
        for (int i = 0; i < frames; ++i)
            QCOMPARE(F->Line->Requests[i].Frame, IdentificationFrame(6));
        // Each transmission to a silent node waited out the 100 ms time-out
        // (two 55 ms ticks) before the next went out; an answered one none.
        QList<TFakeDriveLine::TTimeout> timeouts;
        // 100 ms is not a whole number of 55 ms ticks, so it takes two, 110 ms. A silent node
        // gives {0, 2}, {1, 2}, {2, 2}; for an answering one the loop does not run and the list
        // stays empty.
        for (int i = 0; i < frames && fault < 0; ++i)
            timeouts.append({i, 2});
        QCOMPARE(F->Fake->Timeouts, timeouts);
        QCOMPARE(BoxTexts(), QStringList{ScanFailed + reason + SelectManually});
        QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Warning"));
        QCOMPARE(Responder().Boxes[0].Icon, TMsgIcon::Warning);
        // The visible field is emptied but the stored path stays, so the two differ after a failed
        // scan.
        QCOMPARE(Dialog->txtDevicePropDPFFileName->text(), QString());
        QCOMPARE(Dialog->DPFFileName, F->App->Folder.SampleDPF());
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), TDriveLineFixture::UserTimeoutMs);
        QVERIFY(Dialog->DevicePropScanButton->isEnabled());
    }

    // A second click while the scan waits sends nothing and does not save the
    // short time-out as the user's.
    void secondScanIsIgnored()
    {
        F->Line->Drive(8).Silent = true;
        // From here on time-outs happen only when the test calls FireTimer(), so it can place a
        // second click between two transmissions.
        F->Fake->AutoFire = false;
        Responder().AnswerBox(platform::mrOk);
        StartScan(QStringLiteral("8"));
        QVERIFY(!Dialog->DevicePropScanButton->isEnabled());
        QTRY_COMPARE(F->Line->Requests.size(), 1);
        // Calls the handler directly: the button is disabled during a scan, and click() on a
        // disabled button does nothing.
        Dialog->DevicePropScanButtonClick();
        QVERIFY(F->Fake->FireTimer());   // the read goes out again
        QTRY_COMPARE(F->Line->Requests.size(), 2);
        Dialog->DevicePropScanButtonClick();
        QVERIFY(F->Fake->FireTimer());
        QTRY_COMPARE(F->Line->Requests.size(), 3);
        QVERIFY(F->Fake->FireTimer());   // the third time-out ends the scan
        QVERIFY(WaitForScanEnd());
        QCoreApplication::processEvents();   // a fourth frame would reach the drives now
        QCOMPARE(F->Line->Requests.size(), 3);   // one read, sent three times
        // One warning for the whole scan. A second scan started by the extra calls would have
        // ended with a warning of its own.
        QCOMPARE(BoxTexts().size(), 1);
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), TDriveLineFixture::UserTimeoutMs);
    }

    // The dialog closes while its scan waits: the user's time-out is back at
    // once, and the late answer changes nothing, not even in the next showing.
    void lateReplyAfterCloseChangesNothing()
    {
        // The registered codes match those of node 9, so the late answer would fill in this file
        // if the dialog still listened to it.
        ProjectDB->AppendRegisteredDPF({F->App->Folder.SampleDPF(), 200, 1, 3, QStringLiteral("1.02")});
        F->Line->SetRegisters(9, 996, {3, 1, 200});
        // The answer comes from the event loop: after the dialog, which
        // closes in the same event.
        Dialog->PrepareNewDrive(QStringLiteral("9"));
        Responder().AnswerDialog([this](QDialog*) {
            Dialog->DevicePropScanButton->click();
            Dialog->DevicePropCancelBtn->click();
        });
        QCOMPARE(Dialog->ShowModal(), int(platform::mrCancel));
        QVERIFY(!Dialog->ScanActive());
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), TDriveLineFixture::UserTimeoutMs);

        // Shown again before the answer came: no new scan until it has come.
        Dialog->PrepareNewDrive(QStringLiteral("9"));
        // The first read still occupies the line. The button stays disabled until its answer has
        // come, so two requests cannot overlap.
        QVERIFY(!Dialog->DevicePropScanButton->isEnabled());
        QVERIFY(QTest::qWaitFor([] { return CommunicationInterface->IsLineFree(); }, 5000));
        QCoreApplication::processEvents();   // a second frame would reach the drives now
        QCOMPARE(F->Line->Requests.size(), 1);
        QVERIFY(Responder().Boxes.isEmpty());
        // The answer did match a registered file, so an empty path here shows that the result was
        // dropped and not merely that nothing was found.
        QCOMPARE(Dialog->DPFFileName, QString());
        QCOMPARE(Dialog->txtDevicePropDPFFileName->text(), QString());
        QCOMPARE(Dialog->ScannedProductIDCode, qint16(0));
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), TDriveLineFixture::UserTimeoutMs);
        QVERIFY(Dialog->DevicePropScanButton->isEnabled());

        // A scan now is a scan of its own.
        StartScan(QStringLiteral("9"));
        QVERIFY(WaitForScanEnd());
        QCOMPARE(Dialog->DPFFileName, F->App->Folder.SampleDPF());
    }

    // The port cannot be opened: the scan ends with the port reason and the
    // user's time-out, then the settings dialog is offered (from the event
    // loop, not inside the scan's request) and the real component's second
    // failure shown, which names the port.
    void scanWithAPortThatCannotOpen()
    {
        // Replaces the fixture from init(), along with its responder and windows. Everything the
        // test queues or changes must therefore come after this line.
        MakeFixture(TDriveLineFixture::PseudoTerminal);
        // An open port would be used as it is. Closing it makes the scan open the port again, with
        // the path entered in the registry below.
        CommunicationInterface->ClosePort();
        platform::TRegistryStore registry(F->App->Folder.RegistryPath);
        QVERIFY(registry.Load());
        // Maps COM3 to a path that does not exist. It has to be saved to the file before the scan,
        // because the program reads the registry from there.
        registry.WriteString(QStringLiteral("ComPorts"), QStringLiteral("COM3"), QStringLiteral("/nonexistent/tty"));
        QVERIFY(registry.Save());
        // Three answers in the order the windows come: the scan's warning, the settings dialog,
        // which is cancelled, and the error of the second attempt to open the port.
        Responder().AnswerBox(platform::mrOk);
        Responder().AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrCancel); });
        Responder().AnswerBox(platform::mrOk);
        StartScan(QStringLiteral("5"));
        QVERIFY2(BoxTexts().isEmpty(), "no window inside the request");
        QVERIFY(WaitForScanEnd());
        // The scan is over before the last box appears, so waiting for its end is not enough; the
        // event loop has to run until both boxes have been shown.
        QTRY_COMPARE(BoxTexts().size(), 2);
        QCOMPARE(BoxTexts()[0], ScanFailed + QStringLiteral("the Com Port has not be configured correctly.\n")
                                    + SelectManually);
        QVERIFY(BoxTexts()[1].startsWith(QStringLiteral("COM3")));
        QCOMPARE(Responder().DialogNames, QStringList{"CommunicationProperties"});
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), TDriveLineFixture::UserTimeoutMs);
        QVERIFY(Dialog->DevicePropScanButton->isEnabled());
    }
};

// The tests click real widgets, so they need the QApplication that this macro creates. The include
// after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestDeviceProperties)
#include "test_deviceproperties.moc"
