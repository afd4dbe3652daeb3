// Workspace files: the exact bytes written, the round trip with monitor
// lines, every reason a read fails, and the saves that must not damage a file.
#include "../app/AppFixture.h"
#include "Codec.h"
#include "DPFDefinition.h"
#include "FileSizeLimit.h"
#include "ParameterData.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>

// Each test drives the global ProjectDB inside a fresh TAppFixture. Drives come either from
// AddDrive or from hand-written file bytes that go through WriteFile and Open, and results are
// compared as raw bytes, counts and recorded message boxes. The slots ending in _data feed the
// test of the same name, one run per row.
class TestWorkspaceFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void writesHeaderDrivesAndMonitorHeader();
    void roundTripIsByteExact();
    void readFailures_data();
    void readFailures();
    void placementAndFields_data();
    void placementAndFields();
    void monitorLinesThatDoNotMatchAreDropped_data();
    void monitorLinesThatDoNotMatchAreDropped();
    void monitorLinesPerRegisterComeBackOnce();
    void monitorRowOfAMissingRegisterIsShort();
    void writerRefusesFieldsThatBreakTheFormat_data();
    void writerRefusesFieldsThatBreakTheFormat();
    void failedSaveKeepsFileAndState();
    void dpfThatRaisesEndsTheRead();
    void driveLineBeyondTheThirtySecond();

private:
    QString WriteFile(const QString& name, const QByteArray& bytes) const;
    QByteArray ReadBytes(const QString& path) const;
    // Opening a workspace: every drive window closed, then the file read.
    bool Open(const QString& path);
    // The default rest is left 0 and top 0. Its closing bar matters, since text behind the last
    // bar of a line is not a field.
    QByteArray DriveLine(const QString& name, int node, const QString& rest = QStringLiteral("0|0|")) const;

    // Created in init and destroyed in cleanup, so no drive, file or queued answer passes from one
    // test or data row to the next.
    std::unique_ptr<TAppFixture> App;
};

namespace {
// Exact bytes, line ends included. Both headers begin with ";", the sign of a comment line, which
// is one reason why a drive name may not begin with it.
const QByteArray DriveHeader = ";DeviceName|NodeAddress|DPFFileName|Left|Top|Description\r\n";
const QByteArray MonitorHeader = ";@@|DeviceName|NodeAddress|ModbusAddress|ParamDefKey|\r\n";
const QString CannotBeOpened = QStringLiteral("The Selected file cannot be opened");
} // namespace

void TestWorkspaceFile::init()
{
    App = std::make_unique<TAppFixture>();
}

void TestWorkspaceFile::cleanup()
{
    // An answer still queued means that an expected message box never appeared. This must run
    // before the reset, which destroys the responder.
    QVERIFY(App->Responder->AllAnswersUsed());
    App.reset();
}

QString TestWorkspaceFile::WriteFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = App->Folder.Path(name);
    QFile file(path);
    // A short write counts as a failure too. The run is aborted here, because a half-written input
    // would make a read test fail, or pass, for the wrong reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray TestWorkspaceFile::ReadBytes(const QString& path) const
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so callers should
    // compare with content that is not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestWorkspaceFile::Open(const QString& path)
{
    // Without this the drives of the workspace before would still be there, and DeviceCount and
    // DeviceForms would not describe the file alone.
    ProjectDB->CloseAllDeviceForms();
    return ProjectDB->ReadWorkspaceFile(path);
}

QByteArray TestWorkspaceFile::DriveLine(const QString& name, int node, const QString& rest) const
{
    // The number is filled into the short literal only, so a "%1" in the drive name or DPF path
    // stays as it is. DriveLine("Drive2", 2, "245|0|") gives Drive2|2|, the sample path, |245|0|
    // and the line end.
    return platform::ToAnsi(name + QStringLiteral("|%1|").arg(node) + App->Folder.SampleDPF() + QLatin1Char('|') + rest)
         + "\r\n";
}

void TestWorkspaceFile::writesHeaderDrivesAndMonitorHeader()
{
    App->AddDrive(QStringLiteral("Drive1"), 1);
    TQuillonDeviceForm* second = App->AddDrive(QStringLiteral("Drive2"), 2);
    // The first drive stays where it was placed, at 0|0, while this one is moved, so the expected
    // lines show that each drive's own position is written.
    second->MoveTo(245, 0);
    const QString path = App->Folder.Path(QStringLiteral("Workspace/Two.qws"));
    QVERIFY(ProjectDB->WriteWorkspaceFile(path));
    // Without description lines a drive line ends after the top. The monitor header is written
    // even though no parameter is monitored.
    QCOMPARE(ReadBytes(path), DriveHeader + DriveLine("Drive1", 1) + DriveLine("Drive2", 2, "245|0|") + MonitorHeader);
}

void TestWorkspaceFile::roundTripIsByteExact()
{
    // Values that are easily damaged on the way: letters outside ASCII, leading and trailing
    // blanks, an empty description line between two others and a negative left.
    TQuillonDeviceForm* first = App->AddDrive(QStringLiteral("Kühler Süd"), 12);
    first->Device->SetDescription({QStringLiteral("  Hall 2, °C sensor"), QString(), QStringLiteral("last")});
    first->MoveTo(-20, 400);
    App->AddDrive(QStringLiteral("Pump \u20AC\u00E9 "), 7);
    // A weekday-and-time parameter (2 registers), an 8-character text (4) and a plain value.
    ProjectDB->LoadMonitorEntries({QStringLiteral("@@|Kühler Süd|12|804|64|\n"), QStringLiteral("@@|Pump \u20AC\u00E9 |7|101|1|\n"),
                                   QStringLiteral("@@|Kühler Süd|12|204|15|\n")});
    QCOMPARE(ProjectDB->MonitorParameterCount, 3);
    // One entry per register: 2 for the weekday and time, 4 for the text and 1 for the plain value
    // make 7, from 3 loaded lines.
    QCOMPARE(ProjectDB->MonitorEntryCount, 7);

    const QString a = App->Folder.Path(QStringLiteral("Workspace/A.qws"));
    QVERIFY(ProjectDB->WriteWorkspaceFile(a));
    // Kept for the comparison at the end. The monitor lines follow the order in which they were
    // loaded and are not grouped by drive: Kühler Süd, Pump, then Kühler Süd again.
    const QByteArray written = ReadBytes(a);
    // One line per register.
    QVERIFY(written.endsWith("\r\n@@|K\xfchler S\xfc" "d|12|804|64|\r\n@@|K\xfchler S\xfc" "d|12|805|65|\r\n"
                             "@@|Pump \x80\xe9 |7|101|1|\r\n@@|Pump \x80\xe9 |7|102|2|\r\n@@|Pump \x80\xe9 |7|103|3|\r\n"
                             "@@|Pump \x80\xe9 |7|104|4|\r\n@@|K\xfchler S\xfc" "d|12|204|15|\r\n"));
    // The literal is split after \xb0 because a hex escape takes in every hex digit that follows,
    // and "C" is one. The empty middle description line shows as two bars in a row.
    QVERIFY(written.contains("|-20|400|  Hall 2, \xb0" "C sensor||last|\r\n"));

    QVERIFY(Open(a));
    QCOMPARE(ProjectDB->DeviceCount, 2);
    QCOMPARE(ProjectDB->DeviceForms[1]->Device->Name, QStringLiteral("Pump \u20AC\u00E9 "));
    QCOMPARE(ProjectDB->MonitorParameterCount, 3);
    QCOMPARE(ProjectDB->MonitorEntryCount, 7);
    QList<int> rows;
    for (const auto& entry : ProjectDB->MonitorEntries)
        rows << entry->Row;
    // Rows count from 1 and go up per parameter, not per register, so the registers of one
    // parameter share a row: two entries in row 1, four in row 2, one in row 3.
    QCOMPARE(rows, (QList<int>{1, 1, 2, 2, 2, 2, 3}));
    TQuillonDeviceForm* reread = ProjectDB->DeviceForms[0];
    // Entry 1 is the second register of the time parameter. It must refer to the cell of the newly
    // opened drive window, not to one of the window that Open closed.
    QCOMPARE(ProjectDB->MonitorEntries[1]->Data, reread->Cell(reread->FindParameterByNumber(65)));
    QCOMPARE(QPoint(reread->Left(), reread->Top()), QPoint(-20, 400));

    const QString b = App->Folder.Path(QStringLiteral("Workspace/B.qws"));
    QVERIFY(ProjectDB->WriteWorkspaceFile(b));
    // Writing what was read must give the same bytes, so repeated opening and saving does not
    // change a workspace.
    QCOMPARE(ReadBytes(b), written);
    QVERIFY(App->Responder->Boxes.isEmpty());
}

void TestWorkspaceFile::readFailures_data()
{
    QTest::addColumn<QByteArray>("content");   // %DPF% stands for the sample DPF file
    // Equals the number of good drive lines before the bad one, since the read stops there and
    // keeps what it has added.
    QTest::addColumn<int>("driveWindowsLeft");
    // A valid first line. Put before a bad one, it shows that the failure comes at the second line
    // and leaves one window.
    const QByteArray one = "Drive1|1|%DPF%|0|0|\r\n";
    // Empty content tells the test to write no file at all.
    QTest::newRow("no such file") << QByteArray() << 0;
    // The valid Drive2 behind the empty line is not read either, so one window is left and not
    // two.
    QTest::newRow("empty line between drives") << one + "\r\nDrive2|2|%DPF%|0|0|\r\n" << 1;
    QTest::newRow("duplicate name") << one + "Drive1|2|%DPF%|0|0|\r\n" << 1;
    QTest::newRow("empty name") << QByteArray("|1|%DPF%|0|0|\r\n") << 0;
    QTest::newRow("duplicate node") << one + "Drive2|1|%DPF%|0|0|\r\n" << 1;
    QTest::newRow("node 0, the broadcast") << QByteArray("Drive1|0|%DPF%|0|0|\r\n") << 0;
    // Modbus slave addresses end at 247, so this is the first value above the range.
    QTest::newRow("node 248") << QByteArray("Drive1|248|%DPF%|0|0|\r\n") << 0;
    QTest::newRow("node not a number") << QByteArray("Drive1|x1|%DPF%|0|0|\r\n") << 0;
    QTest::newRow("node negative") << QByteArray("Drive1|-3|%DPF%|0|0|\r\n") << 0;
    // Cut to 16 bits, 65537 would become 1, a valid node. The range has to be checked before the
    // number is narrowed.
    QTest::newRow("node 65537") << QByteArray("Drive1|65537|%DPF%|0|0|\r\n") << 0;
    QTest::newRow("no node") << QByteArray("Drive1\r\n") << 0;
    QTest::newRow("DPF file missing") << QByteArray("Drive1|1|/no/such.dpf|0|0|\r\n") << 0;
    // The last character of a line is never a separator: without a line end
    // the DPF path of a short last line is lost.
    QTest::newRow("last line without line end") << QByteArray("Drive1|1|%DPF%|") << 0;
}

void TestWorkspaceFile::readFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(int, driveWindowsLeft);
    QString path = App->Folder.Path(QStringLiteral("Workspace/none.qws"));
    if (!content.isEmpty())
        path = WriteFile(QStringLiteral("Workspace/bad.qws"),
                         DriveHeader + content.replace("%DPF%", App->Folder.SampleDPF().toLocal8Bit()));
    // Exactly one box is expected: the size check below catches a second one, and cleanup catches
    // an answer that was not used.
    App->Responder->AnswerBox(platform::mrOk);
    QVERIFY(!Open(path));
    QCOMPARE(App->Responder->Boxes.size(), 1);
    QCOMPARE(App->Responder->Boxes[0].Text, CannotBeOpened);
    QCOMPARE(App->Responder->Boxes[0].Caption, QStringLiteral("Error"));
    QCOMPARE(App->Responder->Boxes[0].Icon, platform::TMsgIcon::Error);
    // The lines before the bad one stay for the caller to close.
    QCOMPARE(ProjectDB->DeviceCount, driveWindowsLeft);
}

void TestWorkspaceFile::placementAndFields_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QPoint>("position");   // (-1, -1): placed in slot 0 of the grid
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("description");
    QTest::newRow("saved position") << QByteArray("D|3|%DPF%|17|-5|\r\n") << QPoint(17, -5) << "D" << QStringList();
    QTest::newRow("no position") << QByteArray("D|3|%DPF%|\r\n") << QPoint(-1, -1) << "D" << QStringList();
    // Left -1 by itself means that no position was saved, and the usable top 40 is dropped with
    // it. Other negative values are real positions, such as top -5 above or left -20 in the round
    // trip.
    QTest::newRow("left -1") << QByteArray("D|3|%DPF%|-1|40|\r\n") << QPoint(-1, -1) << "D" << QStringList();
    // One unreadable coordinate discards both, so the window does not end up at left 40 with a
    // made-up top.
    QTest::newRow("top not a number") << QByteArray("D|3|%DPF%|40|x|\r\n") << QPoint(-1, -1) << "D" << QStringList();
    QTest::newRow("blanks are kept") << QByteArray("D |3|%DPF%|0|0|  one | two|\r\n") << QPoint(0, 0) << "D "
                                     << QStringList{"  one ", " two"};
    QTest::newRow("text after the last bar is no field")
        << QByteArray("D|3|%DPF%|0|0|a|rest\r\n") << QPoint(0, 0) << "D" << QStringList{"a"};
    QTest::newRow("LF line end") << QByteArray("D|3|%DPF%|5|6|\n") << QPoint(5, 6) << "D" << QStringList();
    // Without a line end the last field of the file is lost: here the top.
    QTest::newRow("no line end at the end") << QByteArray("D|3|%DPF%|5|6|") << QPoint(-1, -1) << "D" << QStringList();
}

void TestWorkspaceFile::placementAndFields()
{
    QFETCH(QByteArray, line);
    QFETCH(QPoint, position);
    // A drive in slot 0 first, so that automatic placement shows as slot 1's cell.
    const QByteArray content = DriveHeader + DriveLine("First", 1, "300|300|") + line.replace("%DPF%", App->Folder.SampleDPF().toLocal8Bit());
    QVERIFY(Open(WriteFile(QStringLiteral("Workspace/w.qws"), content)));
    QCOMPARE(ProjectDB->DeviceCount, 2);
    const TQuillonDeviceForm* form = ProjectDB->DeviceForms[1];
    // QTEST compares with the named column of the current data row, so name and description need
    // no QFETCH.
    QTEST(form->Device->Name, "name");
    QTEST(form->Device->Description, "description");
    QCOMPARE(form->Device->NodeAddress, qint16(3));
    // Slot 1 lies one window width to the right of slot 0, at the top. The first drive takes slot
    // 0 although its saved position is 300, 300.
    if (position == QPoint(-1, -1))
        position = QPoint(QuillonMainForm->DeviceWindowWidth, 0);
    QCOMPARE(QPoint(form->Left(), form->Top()), position);
}

void TestWorkspaceFile::monitorLinesThatDoNotMatchAreDropped_data()
{
    // Register 201 with parameter 12 on Drive1, node 1, is the pattern; the rows depart from it in
    // a single respect or stop short of it.
    QTest::addColumn<QString>("line");
    QTest::newRow("drive not in the file") << "@@|Other|1|201|12|\r\n";
    QTest::newRow("node differs") << "@@|Drive1|2|201|12|\r\n";
    QTest::newRow("parameter the DPF lacks") << "@@|Drive1|1|201|99|\r\n";
    QTest::newRow("register differs") << "@@|Drive1|1|202|12|\r\n";
    QTest::newRow("parameter number 0") << "@@|Drive1|1|201|0|\r\n";
    QTest::newRow("too few fields") << "@@|Drive1|1|\r\n";
}

void TestWorkspaceFile::monitorLinesThatDoNotMatchAreDropped()
{
    QFETCH(QString, line);
    // A matching line goes first, so a count of 1 afterwards proves that the odd line was dropped
    // while the good one stayed.
    const QByteArray content = DriveHeader + DriveLine("Drive1", 1) + MonitorHeader + "@@|Drive1|1|202|13|\r\n"
                             + line.toLatin1();
    QVERIFY(Open(WriteFile(QStringLiteral("Workspace/m.qws"), content)));
    QCOMPARE(ProjectDB->MonitorParameterCount, 1);
    QCOMPARE(ProjectDB->MonitorEntryCount, 1);
    QCOMPARE(ProjectDB->MonitorEntries[0]->ParameterNumber, 13);
    // A monitor line that does not match is passed over silently and the read succeeds, whereas a
    // bad drive line ends the read with a message.
    QVERIFY(App->Responder->Boxes.isEmpty());
}

void TestWorkspaceFile::monitorLinesPerRegisterComeBackOnce()
{
    // Files of earlier versions name every register of a parameter.
    const QByteArray content = DriveHeader + DriveLine("Drive1", 1) + MonitorHeader
                             + "@@|Drive1|1|101|1|\r\n@@|Drive1|1|102|2|\r\n@@|Drive1|1|103|3|\r\n@@|Drive1|1|104|4|\r\n"
                               "@@|Drive1|1|804|64|\r\n@@|Drive1|1|805|65|\r\n@@|Drive1|1|101|1|\r\n";
    const QString path = WriteFile(QStringLiteral("Workspace/legacy.qws"), content);
    QVERIFY(Open(path));
    // The text, the time, and the text again (monitored twice).
    QCOMPARE(ProjectDB->MonitorParameterCount, 3);
    // Seven lines give 4 + 2 + 4 = 10 entries. Lines for the further registers of a parameter just
    // added bring nothing new, while the last line, naming just the first register of the text,
    // brings in all four.
    QCOMPARE(ProjectDB->MonitorEntryCount, 10);
    // Entries 0 to 3 are the text, so the time parameter starts at 4 in row 2, and the repeated
    // text fills 6 to 9 in row 3.
    QCOMPARE(ProjectDB->MonitorEntries[4]->ParameterNumber, 64);
    QCOMPARE(ProjectDB->MonitorEntries[5]->Row, 2);
    QCOMPARE(ProjectDB->MonitorEntries[9]->Row, 3);

    const QString again = App->Folder.Path(QStringLiteral("Workspace/again.qws"));
    QVERIFY(ProjectDB->WriteWorkspaceFile(again));
    QVERIFY(ReadBytes(again).endsWith(MonitorHeader + "@@|Drive1|1|101|1|\r\n@@|Drive1|1|102|2|\r\n@@|Drive1|1|103|3|\r\n"
                                      "@@|Drive1|1|104|4|\r\n@@|Drive1|1|804|64|\r\n@@|Drive1|1|805|65|\r\n"
                                      "@@|Drive1|1|101|1|\r\n@@|Drive1|1|102|2|\r\n@@|Drive1|1|103|3|\r\n"
                                      "@@|Drive1|1|104|4|\r\n"));
    // Files of this version: the same again.
    QVERIFY(Open(again));
    QCOMPARE(ProjectDB->MonitorEntryCount, 10);
    const QString third = App->Folder.Path(QStringLiteral("Workspace/third.qws"));
    QVERIFY(ProjectDB->WriteWorkspaceFile(third));
    // The first save spells out the repeated text in full, ten lines instead of seven. From then
    // on the file no longer changes.
    QCOMPARE(ReadBytes(third), ReadBytes(again));
}

void TestWorkspaceFile::monitorRowOfAMissingRegisterIsShort()
{
    // A weekday-and-time parameter is the last one of its file: its second
    // register has no cell, so its row holds the first register alone.
    const QString dpf = WriteFile(QStringLiteral("DPF/short.dpf"),
                                  "; two parameters\r\n[Strings]\r\n1, Speed\r\n2, Clock\r\n[Parameters]\r\n"
                                  "1, 1, 50, 0, 100, 0, 0, 40001, 0, , 0, 0, 0\r\n"
                                  "2, 2, 28, 0, 65535, 0, 0, 40002, 0, , 0, 0, 0\r\n");
    // Parameter 2 goes first, so another row has to follow the short one. The lines hold 2 and 1
    // where the DPF file has 40002 and 40001.
    const QByteArray monitor = "@@|D|1|2|2|\r\n@@|D|1|1|1|\r\n";
    const QByteArray content = DriveHeader + "D|1|" + dpf.toLocal8Bit() + "|0|0|\r\n" + MonitorHeader + monitor;
    QVERIFY(Open(WriteFile(QStringLiteral("Workspace/short.qws"), content)));
    QCOMPARE(ProjectDB->DeviceForms[0]->ParameterCount, 2);
    QCOMPARE(ProjectDB->MonitorParameterCount, 2);
    // One entry per parameter: the register without a cell leaves no empty entry behind, so entry
    // 1 is already parameter 1 in row 2.
    QCOMPARE(ProjectDB->MonitorEntryCount, 2);
    QCOMPARE(ProjectDB->MonitorEntries[0]->ParameterNumber, 2);
    QCOMPARE(ProjectDB->MonitorEntries[1]->ParameterNumber, 1);
    QCOMPARE(ProjectDB->MonitorEntries[1]->Row, 2);
    const QString again = App->Folder.Path(QStringLiteral("Workspace/again.qws"));
    QVERIFY(ProjectDB->WriteWorkspaceFile(again));
    QVERIFY(ReadBytes(again).endsWith(MonitorHeader + monitor));
}

void TestWorkspaceFile::writerRefusesFieldsThatBreakTheFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // The end of the message without its full stop, and also the exact result of
    // WorkspaceFieldProblem.
    QTest::addColumn<QString>("reason");
    QTest::newRow("bar in the name") << "A|B" << "" << "it contains \"|\"";
    QTest::newRow("name begins a comment") << ";A" << "" << "it begins with \";\" or \"@@\"";
    QTest::newRow("name begins a monitor line") << "@@A" << "" << "it begins with \";\" or \"@@\"";
    QTest::newRow("line break in the name") << "A\nB" << "" << "it contains a line break";
    QTest::newRow("bar in a description line") << "A" << "x|y" << "it contains \"|\"";
    QTest::newRow("carriage return in a description line") << "A" << "x\ry" << "it contains a line break";
    // Text that reached a drive without the properties dialog: the 8-bit
    // file cannot hold it, and "?" in its place would lose it.
    QTest::newRow("name outside the code page")
        << QStringLiteral("F\u00F6rderband \u03A9 \u5317\u533A") << ""
        << QStringLiteral("it contains characters that a workspace file cannot hold: \"\u03A9\", \"\u5317\", \"\u533A\"");
    // The message names the characters that do not fit and no others: the letters of "Halle" are
    // not listed, nor is the ö in the row before.
    QTest::newRow("description line outside the code page")
        << "A" << QStringLiteral("Halle \u5317") << QStringLiteral("it contains characters that a workspace file cannot hold: \"\u5317\"");
}

void TestWorkspaceFile::writerRefusesFieldsThatBreakTheFormat()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, reason);
    TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("Good"), 1);
    // Set directly on the device, which bypasses whatever a dialog would check, so the writer
    // itself has to refuse the text.
    form->Device->Name = name;
    if (!description.isEmpty())
        form->Device->AddDescriptionLine(description);
    const QString path = WriteFile(QStringLiteral("Workspace/old.qws"), "old content");
    ProjectDB->SetWorkspaceFileName(path);
    // Set beforehand, so the check after the refused save shows that the flag was not cleared.
    ProjectDB->Modified = true;
    App->Responder->AnswerBox(platform::mrOk);
    QVERIFY(!ProjectDB->SaveWorkspace(path));
    QVERIFY(App->Responder->Boxes[0].Text.startsWith(QStringLiteral("Error Saving Workspace\n")));
    QVERIFY(App->Responder->Boxes[0].Text.endsWith(reason + QLatin1Char('.')));
    QCOMPARE(ReadBytes(path), QByteArray("old content"));
    QVERIFY(ProjectDB->Modified);
    // The second argument is true when the text is a drive name and false for a description line.
    // An empty description column means that the name is at fault.
    QCOMPARE(TProjectDatabase::WorkspaceFieldProblem(description.isEmpty() ? name : description, description.isEmpty()),
             reason);
}

void TestWorkspaceFile::failedSaveKeepsFileAndState()
{
    App->AddDrive(QStringLiteral("Drive1"), 1);
    const QString path = WriteFile(QStringLiteral("Workspace/old.qws"), "old content");
    // Differs from the path being saved to, so a failed save that took over the new name would be
    // noticed.
    ProjectDB->SetWorkspaceFileName(QStringLiteral("/w/current.qws"));
    ProjectDB->Modified = true;
    App->Responder->AnswerBox(platform::mrOk);
    {
        // Sixteen bytes are fewer than the drive header alone, so the write cannot complete. The
        // limit has to end with this block, because the save further down must succeed.
        TFileSizeLimit limit(16);
        QVERIFY(!ProjectDB->SaveWorkspace(path));
    }
    // A failed write gives this text alone; a refused field adds a line break and the reason.
    QCOMPARE(App->Responder->Boxes[0].Text, QStringLiteral("Error Saving Workspace"));
    QCOMPARE(ReadBytes(path), QByteArray("old content"));
    QVERIFY(ProjectDB->Modified);
    QCOMPARE(ProjectDB->WorkspaceFileName, QStringLiteral("/w/current.qws"));
    QCOMPARE(ProjectDB->ProjectHistory[0], QString());

    // The same call without the limit. Only now is the flag cleared and the path made the current
    // name and the first history entry.
    QVERIFY(ProjectDB->SaveWorkspace(path));
    QVERIFY(!ProjectDB->Modified);
    QCOMPARE(ProjectDB->WorkspaceFileName, path);
    QCOMPARE(ProjectDB->ProjectHistory[0], path);
}

void TestWorkspaceFile::dpfThatRaisesEndsTheRead()
{
    // The address ends in the letter l instead of the digit 1, on the fifth line of the file,
    // which is the line number the message must give.
    const QString bad = WriteFile(QStringLiteral("DPF/bad.dpf"), "; bad\r\n[Strings]\r\n1, Speed\r\n[Parameters]\r\n"
                                                                 "1, 1, 50, 0, 100, 0, 0, 4000l, 0, , 0, 0, 0\r\n");
    const QByteArray content = DriveHeader + DriveLine("Drive1", 1) + "Drive2|2|" + bad.toLocal8Bit() + "|0|0|\r\n";
    const QString path = WriteFile(QStringLiteral("Workspace/w.qws"), content);

    // The second pass would behave differently if the first had left the broken definition behind
    // as loaded.
    for (int attempt = 0; attempt < 2; ++attempt) {
        App->Responder->Boxes.clear();
        App->Responder->AnswerBox(platform::mrOk);
        // Two boxes per read: first the reason from the DPF file, then the general message about
        // the workspace.
        App->Responder->AnswerBox(platform::mrOk);
        QVERIFY(!Open(path));
        QCOMPARE(App->Responder->Boxes.size(), 2);
        // The file and the line come before the reason.
        QCOMPARE(App->Responder->Boxes[0].Text,
                 "DPF file " + bad + QStringLiteral(", line 5:\n'4000l' is not a valid integer value"));
        QCOMPARE(App->Responder->Boxes[1].Text, CannotBeOpened);
        // Cursor and status text are back; the broken file is not cached as if it were read.
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(QuillonMainForm->StatusText(0), QString());
        QCOMPARE(ProjectDB->FindDPFDefinition(bad), -1);
        // Drive1, read before the broken line, stays open until the next Open closes it.
        QCOMPARE(ProjectDB->DeviceCount, 1);
    }
}

void TestWorkspaceFile::driveLineBeyondTheThirtySecond()
{
    QByteArray content = DriveHeader;
    // Names and nodes 1 to 33 are all valid and different, so the number of drives is the sole
    // reason for the failure.
    for (int i = 1; i <= 33; ++i)
        content += DriveLine(QStringLiteral("Drive%1").arg(i), i);
    App->Responder->AnswerBox(platform::mrOk);
    App->Responder->AnswerBox(platform::mrOk);
    QVERIFY(!Open(WriteFile(QStringLiteral("Workspace/many.qws"), content)));
    QCOMPARE(App->Responder->Boxes[0].Text, QStringLiteral("Error, To many drives for Workspace"));
    QCOMPARE(App->Responder->Boxes[1].Text, CannotBeOpened);
    QCOMPARE(ProjectDB->DeviceCount, 32);
    // The window that got no slot is closed again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(QuillonMainForm->MDIClient->subWindowList().size(), 32);
}

QTEST_MAIN(TestWorkspaceFile)
#include "test_workspace_file.moc"
