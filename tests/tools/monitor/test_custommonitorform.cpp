// The parameter monitor and its parameter picker over drives of the sample DPF
// (HX200.dpf) and a drive of a small DPF whose text parameter lacks its further
// registers: the list operations, the picker's text resolution, result
// statuses, an online edit, polling of the simulated drives, the workspace round
// trip, and the drive windows' lifetime (run under the sanitizers).
#include "CellColours.h"
#include "ToolFixture.h"
#include "CommunicationInterface.h"
#include "CustomMonitorForm.h"
#include "DesktopShow.h"
#include "FakeSerialLine.h"
#include "NetworkParameterSelectionDialog.h"
#include "Parameter.h"
#include "ParameterData.h"
#include "ParameterModificationDialog.h"
#include "SimulatedDrives.h"
#include "TextConstants.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

constexpr int NodeA = 5;
constexpr int NodeB = 6;
constexpr int Patience = 10000;   // ms a result may take on a loaded machine

// A text parameter (Type 5) followed by a number of another Type: its row
// holds its own register alone.
const QByteArray ShortDPF = "; a text without its further registers\r\n"
                            "[Strings]\r\n1, Label\r\n2, Count\r\n3, Group\r\n"
                            "[Parameters]\r\n"
                            "1, 1, 5, 0, 65535, 0, 0, 40001, 16706, , 0, 0, 0\r\n"
                            "2, 2, 50, 0, 100, 0, 0, 40002, 7, , 0, 0, 0\r\n"
                            "[Groups]\r\n1, 3, 0, , 0\r\n"
                            "[Parameter List]\r\n0, 1, 1\r\n0, 1, 2\r\n";

// Chooses a drive text and a parameter text in the picker and presses OK.
TScriptedResponder::TDialogScript Pick(const QString& drive, const QString& parameter)
{
    return [drive, parameter](QDialog* dialog) {
        auto* picker = static_cast<TNetworkParameterSelectionDialog*>(dialog);
        picker->DeviceSelectionComboBox->setEditText(drive);
        picker->ParameterSelectionComboBox->setEditText(parameter);
        QTest::mouseClick(picker->OKBtn, Qt::LeftButton);
    };
}

} // namespace

// The tools, drive A (HX200, node 5), drive S (the short DPF,
// node 6) and the monitor; the communication interface is the test's own.
class TMonitorFixture : public TToolFixture {
public:
    explicit TMonitorFixture(TLine line = InMemory) : TToolFixture(line)
    {
        ProjectDB->Online = true;
        const QString shortPath = Folder.Path(QStringLiteral("DPF/short.dpf"));
        QFile file(shortPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(ShortDPF);
        file.close();
        A = AddDrive(QStringLiteral("Drive1"), NodeA);
        S = AddDrive(QStringLiteral("Nozzle"), NodeB, shortPath);
        Monitor = CustomMonitorForm;
        Monitor->ShowMonitor();
    }

    ~TMonitorFixture()
    {
        if (Monitor && Monitor->isVisible())
            Monitor->close();
    }

    TPARAMETER_DATA* Cell(TQuillonDeviceForm* form, int number) const
    {
        return form->Cell(form->FindParameterByNumber(number));
    }

    // Adds through Add.. and the picker.
    void Add(const QString& drive, const QString& parameter)
    {
        Responder->AnswerDialog(Pick(drive, parameter));
        Monitor->CustomMonitorAdd->click();
    }

    // Rows: A's model name (4 registers), A's software version (1), A's real-time
    // clock (2), A's serial number (6), S's label (shortened to 1).
    void AddFixtureRows()
    {
        Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Drive model name(101)"));
        Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Software version(111)"));
        Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Real-time clock(802)"));
        Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Serial number(105)"));
        Add(QStringLiteral("Nozzle(Node 6)"), QStringLiteral("Label(001)"));
    }

    // Each row as "drive:first number-last number".
    QStringList Rows() const
    {
        QStringList rows;
        for (int r = 1; r <= ProjectDB->MonitorParameterCount; ++r) {
            const int first = ProjectDB->FindFirstEntryOfRow(r);
            const int length = ProjectDB->MonitorRowLength(first);
            const TMonitorEntry& e = *ProjectDB->MonitorEntries[size_t(first)];
            rows << QStringLiteral("%1:%2-%3").arg(e.Device->Name).arg(e.ParameterNumber).arg(e.ParameterNumber + length - 1);
        }
        return rows;
    }

    // Each grid row's four texts joined by "|".
    QStringList Grid() const
    {
        QStringList rows;
        for (int r = 1; r <= Monitor->CustomMonitorStringGrid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < TCustomMonitorForm::ColumnCount; ++c)
                cells << Monitor->CellText(c, r);
            rows << cells.join(u'|');
        }
        return rows;
    }

    QStringList ScanEntries() const
    {
        QStringList entries;
        for (int i = 0; i < Comm->PollingList().Count(); ++i) {
            const t_scanlist& e = Comm->PollingList()[i];
            entries << QStringLiteral("%1/%2/%3").arg(e.Node).arg(e.Address).arg(e.RequesterId);
        }
        return entries;
    }

    TQuillonDeviceForm* A = nullptr;
    TQuillonDeviceForm* S = nullptr;
    TCustomMonitorForm* Monitor = nullptr;
};

class TestCustomMonitorForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listOperations_data();
    void listOperations();
    void selectionMessages();
    void pickerLists();
    void pickerResolvesTypedTexts_data();
    void pickerResolvesTypedTexts();
    void replyAndErrorStatuses();
    void onlineEdit();
    void helpAndKeyboard();
    void startAndStopWithTheDrives();
    void workspaceRoundTrip();
    void drivesGoAndChange();
    void shownAgainByTheDesktop();
    void columnsFitBesideTheScrollBar();
};

void TestCustomMonitorForm::listOperations_data()
{
    QTest::addColumn<QString>("operation");   // button and the row selected before it
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("selected");

    const QString model = QStringLiteral("Drive1:1-4"), version = QStringLiteral("Drive1:11-11"),
                  clock = QStringLiteral("Drive1:62-63"), serial = QStringLiteral("Drive1:5-10"),
                  label = QStringLiteral("Nozzle:1-1");
    QTest::newRow("added") << "" << 0 << QStringList{model, version, clock, serial, label} << 0;
    QTest::newRow("remove 4 registers at the top") << "remove" << 1
        << QStringList{version, clock, serial, label} << 1;
    QTest::newRow("remove 2 registers in the middle") << "remove" << 3
        << QStringList{model, version, serial, label} << 3;
    QTest::newRow("remove the shortened last row") << "remove" << 5
        << QStringList{model, version, clock, serial} << 4;
    QTest::newRow("move up 1 register below 4") << "up" << 2
        << QStringList{version, model, clock, serial, label} << 1;
    QTest::newRow("move down 2 registers above 6") << "down" << 3
        << QStringList{model, version, serial, clock, label} << 4;
    QTest::newRow("move up the shortened row above 6") << "up" << 5
        << QStringList{model, version, clock, label, serial} << 4;
    QTest::newRow("move down 6 registers above the shortened row") << "down" << 4
        << QStringList{model, version, clock, label, serial} << 5;
    QTest::newRow("move up the first row does nothing") << "up" << 1
        << QStringList{model, version, clock, serial, label} << 1;
    QTest::newRow("move down the last row does nothing") << "down" << 5
        << QStringList{model, version, clock, serial, label} << 5;
}

void TestCustomMonitorForm::listOperations()
{
    QFETCH(QString, operation);
    QFETCH(int, row);
    QFETCH(QStringList, rows);
    QFETCH(int, selected);
    TMonitorFixture f;
    TCustomMonitorForm* m = f.Monitor;
    QVERIFY(m->isVisible());
    QCOMPARE(m->windowTitle(), QStringLiteral("Parameter Monitor"));
    f.AddFixtureRows();
    QCOMPARE(f.Responder->DialogNames.size(), 5);
    QVERIFY(f.Responder->Boxes.isEmpty());

    const QMap<QString, QString> gridRows{
        {QStringLiteral("Drive1:1-4"), QStringLiteral("Drive1 (Node 5)|Drive model name(101)|HX200-4T|")},
        {QStringLiteral("Drive1:11-11"), QStringLiteral("Drive1 (Node 5)|Software version(111)|1.3|")},
        {QStringLiteral("Drive1:62-63"), QStringLiteral("Drive1 (Node 5)|Real-time clock(802)|Sunday:08:00:00|")},
        {QStringLiteral("Drive1:5-10"), QStringLiteral("Drive1 (Node 5)|Serial number(105)|A2612345678|")},
        // One register of a text: its value as a plain number.
        {QStringLiteral("Nozzle:1-1"), QStringLiteral("Nozzle (Node 6)|Label(001)|16706|")},
    };
    m->SelectRow(row);
    if (operation == QLatin1String("remove"))
        m->CustomMonitorRemove->click();
    else if (operation == QLatin1String("up"))
        m->CustomMonitorMoveUp->click();
    else if (operation == QLatin1String("down"))
        m->CustomMonitorMoveDown->click();

    QCOMPARE(f.Rows(), rows);
    QStringList grid;
    for (const QString& r : rows)
        grid << gridRows.value(r);
    QCOMPARE(f.Grid(), grid);
    QCOMPARE(m->SelectedRow(), selected);
    // Every entry carries its row, numbered 1.. without gaps, registers in order.
    int entries = 0;
    for (int r = 1; r <= ProjectDB->MonitorParameterCount; ++r) {
        const int first = ProjectDB->FindFirstEntryOfRow(r);
        QCOMPARE(first, entries);
        entries += ProjectDB->MonitorRowLength(first);
        QCOMPARE(m->RowObject(r), ProjectDB->MonitorEntries[size_t(first)]->Data);
    }
    QCOMPARE(entries, ProjectDB->MonitorEntryCount);
    QCOMPARE(int(ProjectDB->MonitorEntries.size()), ProjectDB->MonitorEntryCount);
    QVERIFY(!ProjectDB->Modified);
    QVERIFY(m->CustomMonitorUpdate->isEnabled());
    QVERIFY(!m->CustomMonitorStopUpdate->isEnabled());
    QVERIFY(f.Responder->Boxes.isEmpty());
}

void TestCustomMonitorForm::selectionMessages()
{
    TMonitorFixture f;
    TCustomMonitorForm* m = f.Monitor;
    TScriptedResponder& r = *f.Responder;
    // Nothing to start, remove or move in an empty list.
    QVERIFY(!m->CustomMonitorUpdate->isEnabled());
    QVERIFY(!m->CustomMonitorRemove->isEnabled());
    QVERIFY(m->CustomMonitorAdd->isEnabled());

    f.AddFixtureRows();
    m->CustomMonitorStringGrid->setCurrentCell(-1, -1);
    for (int i = 0; i < 5; ++i)
        r.AnswerBox(platform::mrOk);
    m->CustomMonitorRemoveClick();
    m->CustomMonitorMoveUpClick();
    m->CustomMonitorMoveDownClick();
    m->CustomMonitorStringGridKeyDown(Qt::Key_F1);
    QStringList texts;
    for (const auto& box : r.Boxes) {
        texts << box.Text;
        QCOMPARE(box.Caption, QStringLiteral("Error"));
        QCOMPARE(box.Icon, platform::TMsgIcon::Error);
    }
    QCOMPARE(texts, (QStringList{"Please Select a parameter to remove", "Please Select a Parameter",
                                 "Please Select a Parameter", "Please Select a Parameter"}));
    QCOMPARE(ProjectDB->MonitorParameterCount, 5);

    // A picker outcome that cannot be resolved adds nothing.
    r.Boxes.clear();
    f.Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("No such parameter(999)"));
    QCOMPARE(r.Boxes.size(), 1);
    QCOMPARE(r.Boxes[0].Text, QStringLiteral("Selected Parameter cannot be found, Please try again"));
    QCOMPARE(ProjectDB->MonitorParameterCount, 5);
    // Cancel: nothing either.
    r.AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrCancel); });
    m->CustomMonitorAdd->click();
    QCOMPARE(r.Boxes.size(), 1);
    QCOMPARE(ProjectDB->MonitorParameterCount, 5);

    // Removing everything leaves Add.. alone.
    for (int row = 5; row >= 1; --row) {
        m->SelectRow(1);
        m->CustomMonitorRemove->click();
    }
    QCOMPARE(ProjectDB->MonitorEntryCount, 0);
    QCOMPARE(m->CustomMonitorStringGrid->rowCount(), 0);
    QVERIFY(!m->CustomMonitorUpdate->isEnabled());
    QVERIFY(!m->CustomMonitorRemove->isEnabled());
    QVERIFY(!m->CustomMonitorMoveUp->isEnabled());
    QVERIFY(m->CustomMonitorAdd->isEnabled());
    QVERIFY(r.AllAnswersUsed());
}

void TestCustomMonitorForm::pickerLists()
{
    TMonitorFixture f;
    TNetworkParameterSelectionDialog* picker = NetworkParameterSelectionDialog;
    f.AddDrive(QStringLiteral("Pump A"), 2);
    QStringList drives;
    QStringList parameters;
    QString parameterText;
    f.Responder->AnswerDialog([&](QDialog*) {
        QCOMPARE(picker->windowTitle(), QStringLiteral("Network Parameter Selection"));
        for (int i = 0; i < picker->DeviceSelectionComboBox->count(); ++i)
            drives << picker->DeviceSelectionComboBox->itemText(i);
        picker->DeviceSelectionComboBox->setEditText(QStringLiteral("Nozzle(Node 6)"));
        picker->ParameterSelectionComboBox->showPopup();
        picker->ParameterSelectionComboBox->hidePopup();
        for (int i = 0; i < picker->ParameterSelectionComboBox->count(); ++i)
            parameters << picker->ParameterSelectionComboBox->itemText(i);
        picker->ParameterSelectionComboBox->setCurrentIndex(0);
        QTest::mouseClick(picker->OKBtn, Qt::LeftButton);
    });
    f.Monitor->CustomMonitorAdd->click();
    QCOMPARE(drives, (QStringList{"Drive1(Node 5)", "Nozzle(Node 6)", "Pump A(Node 2)"}));
    QCOMPARE(parameters, (QStringList{"Count(002)", "Label(001)"}));
    QCOMPARE(f.Rows(), QStringList{"Nozzle:2-2"});

    // The drive of the last OK comes again; the parameter text is empty.
    f.Responder->AnswerDialog([&](QDialog* dialog) {
        drives = {picker->DeviceSelectionComboBox->currentText()};
        parameterText = picker->ParameterSelectionComboBox->currentText();
        dialog->done(platform::mrCancel);
    });
    f.Monitor->CustomMonitorAdd->click();
    QCOMPARE(drives, QStringList{"Nozzle(Node 6)"});
    QCOMPARE(parameterText, QString());

    // Only group members of the sample drive are offered (not the further registers).
    f.Responder->AnswerDialog([&](QDialog* dialog) {
        picker->DeviceSelectionComboBox->setEditText(QStringLiteral("Drive1(Node 5)"));
        picker->ParameterSelectionComboBox->showPopup();
        picker->ParameterSelectionComboBox->hidePopup();
        parameters.clear();
        for (int i = 0; i < picker->ParameterSelectionComboBox->count(); ++i)
            parameters << picker->ParameterSelectionComboBox->itemText(i);
        dialog->done(platform::mrCancel);
    });
    f.Monitor->CustomMonitorAdd->click();
    QVERIFY(parameters.contains(QStringLiteral("Drive model name(101)")));
    QVERIFY(!parameters.contains(QStringLiteral("Drive model name(102)")));
    QVERIFY(parameters.contains(QStringLiteral("Real-time clock(802)")));
    QVERIFY(f.Responder->Boxes.isEmpty());
}

void TestCustomMonitorForm::pickerResolvesTypedTexts_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("outcome");   // "drive:number", or "not found"

    const QString notFound = QStringLiteral("not found");
    QTest::newRow("listed texts") << "Drive1(Node 5)" << "Software version(111)" << "Drive1:11";
    QTest::newRow("a name holding N") << "Nozzle(Node 6)" << "Label(001)" << "Nozzle:1";
    QTest::newRow("the last parentheses count") << "Drive1(Node 5)" << "A (b) name(0804)" << "Drive1:64";
    QTest::newRow("typed address without name") << "Drive1(Node 5)" << "(105)" << "Drive1:5";
    QTest::newRow("no drive of that name") << "Drive9(Node 5)" << "Software version(111)" << notFound;
    QTest::newRow("drive text without N") << "Drive1" << "Software version(111)" << notFound;
    QTest::newRow("N first") << "N" << "(111)" << notFound;
    QTest::newRow("no parentheses") << "Drive1(Node 5)" << "Software version" << notFound;
    QTest::newRow(") before (") << "Drive1(Node 5)" << "Software version)111(" << notFound;
    QTest::newRow("empty between") << "Drive1(Node 5)" << "()" << notFound;
    QTest::newRow("not a number") << "Drive1(Node 5)" << "x(11a)" << notFound;
    QTest::newRow("blank inside") << "Drive1(Node 5)" << "x( 111)" << notFound;
    QTest::newRow("negative") << "Drive1(Node 5)" << "x(-1)" << notFound;
    QTest::newRow("above 65535") << "Drive1(Node 5)" << "x(65647)" << notFound;
    QTest::newRow("far above") << "Drive1(Node 5)" << "x(99999999999999999999)" << notFound;
    QTest::newRow("no such address") << "Drive1(Node 5)" << "x(999)" << notFound;
    QTest::newRow("another drive's address") << "Nozzle(Node 6)" << "x(111)" << notFound;
    QTest::newRow("empty texts") << "" << "" << notFound;
}

void TestCustomMonitorForm::pickerResolvesTypedTexts()
{
    QFETCH(QString, drive);
    QFETCH(QString, parameter);
    QFETCH(QString, outcome);
    TMonitorFixture f;
    TNetworkParameterSelectionDialog* picker = NetworkParameterSelectionDialog;
    picker->Selection->Data = nullptr;
    int result = -1;
    f.Responder->AnswerDialog([&](QDialog* dialog) {
        Pick(drive, parameter)(dialog);
    });
    result = picker->ShowModal();
    QString shown = QStringLiteral("not found");
    if (result == platform::mrOk) {
        QVERIFY(picker->SelectedDeviceForm);
        QCOMPARE(picker->Selection->Device, picker->SelectedDeviceForm->Device.get());
        QCOMPARE(picker->Selection->Data->Parameter->Number, picker->Selection->ParameterNumber);
        shown = picker->SelectedDeviceForm->Device->Name + u':' + QString::number(picker->Selection->ParameterNumber);
    } else {
        QCOMPARE(result, int(TNetworkParameterSelectionDialog::mrNotFound));
    }
    QCOMPARE(shown, outcome);
    QCOMPARE(picker->LastDeviceText, drive);
}

void TestCustomMonitorForm::replyAndErrorStatuses()
{
    TMonitorFixture f;
    TCustomMonitorForm* m = f.Monitor;
    f.AddFixtureRows();
    m->CustomMonitorUpdate->click();
    f.Comm->Timer1->stop();
    TPARAMETER_DATA* version = f.Cell(f.A, 11);
    auto colour = [&] { return CellColours(m->RowObject(2)).Brush; };

    // First failure: the error text, not red yet (silver: read-only).
    m->OnError(NodeA, 109, 3, ceTimeout, QString());
    QCOMPARE(m->CellText(2, 2), TCommunicationInterface::GetErrorText(ceTimeout));
    QCOMPARE(m->CellText(1, 2), QStringLiteral("Software version"));
    QCOMPARE(colour(), QColor(192, 192, 192));
    // The serial number's last registers failed with it: its row shows the error too.
    QCOMPARE(m->CellText(2, 4), TCommunicationInterface::GetErrorText(ceTimeout));
    QCOMPARE(f.Cell(f.A, 9)->Status, int(ceTimeout));
    // Second failure: red, with the text of the last code.
    m->OnError(NodeA, 111, 1, ceParameterDoesNotExist, QString());
    QCOMPARE(version->PreviousStatus, int(ceTimeout));
    QCOMPARE(colour(), QColor(255, 0, 0));
    QCOMPARE(m->CellText(2, 2), QStringLiteral("Parameter Does not Exist"));
    // Another node's reply leaves it; the next good one clears both statuses.
    const qint16 value = 14;
    m->OnReadReply(NodeB, 111, 1, &value);
    QCOMPARE(colour(), QColor(255, 0, 0));
    m->OnReadReply(NodeA, 111, 1, &value);
    QCOMPARE(version->Status, 0);
    QCOMPARE(version->PreviousStatus, 0);
    QCOMPARE(colour(), QColor(192, 192, 192));
    QCOMPARE(m->CellText(2, 2), QStringLiteral("1.4"));
    QCOMPARE(m->CellText(1, 2), QStringLiteral("Software version"));

    // One reply of a whole text updates all its registers; a writable row is white.
    const qint16 text[4] = {0x4142, 0x4344, 0x4546, 0x4748};
    m->OnReadReply(NodeA, 101, 4, text);
    QCOMPARE(m->CellText(2, 1), QStringLiteral("ABCDEFGH"));
    QCOMPARE(CellColours(m->RowObject(3)).Brush, QColor(Qt::white));

    // A register monitored in two rows fails once per error, not twice.
    f.Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Software version(111)"));
    m->OnError(NodeA, 111, 1, ceTimeout, QString());
    QCOMPARE(version->PreviousStatus, 0);
    // Closed, the window takes no results.
    m->close();
    m->OnReadReply(NodeA, 111, 1, &value);
    QCOMPARE(version->Status, int(ceTimeout));
}

void TestCustomMonitorForm::onlineEdit()
{
    TMonitorFixture f;
    TCustomMonitorForm* m = f.Monitor;
    TScriptedResponder& r = *f.Responder;
    f.Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Software version(111)"));
    f.Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Maximum frequency(405)"));
    f.Add(QStringLiteral("Nozzle(Node 6)"), QStringLiteral("Count(002)"));
    TPARAMETER_DATA* frequency = f.Cell(f.A, 34);
    TPARAMETER_DATA* count = f.Cell(f.S, 2);

    // Not updating: a double click does nothing.
    m->CustomMonitorStringGridMouseDown(Qt::LeftButton, true, 2);
    QVERIFY(r.DialogNames.size() == 3);
    m->CustomMonitorUpdate->click();
    f.Comm->Timer1->stop();
    f.Line->Sent.clear();

    // The header and read-only rows edit nothing.
    m->CustomMonitorStringGridMouseDown(Qt::LeftButton, true, 0);
    r.AnswerBox(platform::mrOk);
    m->CustomMonitorStringGridMouseDown(Qt::LeftButton, true, 1);
    QCOMPARE(r.Boxes.size(), 1);
    QCOMPARE(r.Boxes[0].Text, QStringLiteral("The parameter Software version is a Read-Only parameter."));
    QCOMPARE(r.Boxes[0].Caption, QStringLiteral("Information"));

    // Two edits in a row, each written to its own drive; the row shows the
    // formatted new value at once.
    r.AnswerDialog(Enter(QStringLiteral("55")));
    m->CustomMonitorStringGridMouseDown(Qt::LeftButton, true, 2);
    QCOMPARE(m->CellText(2, 2), QStringLiteral("55.00"));
    r.AnswerDialog(Enter(QStringLiteral("9")));
    m->SelectRow(3);
    m->CustomMonitorStringGridKeyDown(Qt::Key_Return);
    QCOMPARE(m->CellText(2, 3), QStringLiteral("9"));
    QCOMPARE(m->PendingWriteCount(), 2);
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Frame("05060194157C")});
    // Each acknowledgement stores the value of its own write into its own cell.
    f.Line->Receive(Frame("05060194157C"));
    QCOMPARE(frequency->Value, quint16(5500));
    QCOMPARE(count->Value, quint16(7));
    QCOMPARE(f.Line->Sent.size(), 2);
    QCOMPARE(f.Line->Sent[1], Frame("060600010009"));
    f.Line->Receive(Frame("060600010009"));
    QCOMPARE(count->Value, quint16(9));
    QCOMPARE(m->PendingWriteCount(), 0);

    // The drive's buffer is replaced while the editor is open: nothing is written.
    f.Line->Sent.clear();
    r.AnswerDialog([&](QDialog* dialog) {
        f.S->FreeParameterData();
        f.S->AllocateParameterData();
        Enter(QStringLiteral("5"))(dialog);
    });
    m->CustomMonitorStringGridMouseDown(Qt::LeftButton, true, 3);
    QCOMPARE(m->PendingWriteCount(), 0);
    QVERIFY(f.Line->Sent.isEmpty());
    QCOMPARE(m->RowObject(3), f.Cell(f.S, 2));
    QVERIFY(r.AllAnswersUsed());
}

void TestCustomMonitorForm::helpAndKeyboard()
{
    TMonitorFixture f;
    TCustomMonitorForm* m = f.Monitor;
    TScriptedResponder& r = *f.Responder;
    f.Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Drive model name(101)"));
    f.Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Motor type(304)"));
    f.Add(QStringLiteral("Nozzle(Node 6)"), QStringLiteral("Count(002)"));

    // F1 on a row opens its parameter's help; a right click the help of the row under it.
    m->SelectRow(1);
    QTest::keyClick(m->CustomMonitorStringGrid, Qt::Key_F1);
    QCOMPARE(r.OpenedDocuments, QStringList{HelpFilesPath + QStringLiteral("HX200.pdf")});
    m->CustomMonitorStringGridMouseDown(Qt::RightButton, false, 2);
    QCOMPARE(r.OpenedDocuments.size(), 2);
    // A help file without a name opens nothing; a right click on no row neither.
    m->CustomMonitorStringGridMouseDown(Qt::RightButton, false, 3);
    m->CustomMonitorStringGridMouseDown(Qt::RightButton, false, 0);
    QCOMPARE(r.OpenedDocuments.size(), 2);
    QVERIFY(r.HelpRequests.isEmpty());

    // Enter and F2 edit the selected row from the keyboard.
    m->CustomMonitorUpdate->click();
    f.Comm->Timer1->stop();
    m->SelectRow(3);
    r.AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrCancel); });
    QTest::keyClick(m->CustomMonitorStringGrid, Qt::Key_F2);
    QCOMPARE(r.DialogNames.last(), QStringLiteral("ParameterModificationDialog"));
    QVERIFY(r.AllAnswersUsed());
    QVERIFY(r.Boxes.isEmpty());
}

void TestCustomMonitorForm::startAndStopWithTheDrives()
{
    TMonitorFixture f(TMonitorFixture::Drives);
    TSimulatedDrives& sim = f.DriveLine->Drives;
    sim.SetRegisters(NodeA, 101, {0x4142, 0x4344, 0x4546, 0x4748});
    sim.SetRegisters(NodeA, 111, {14});
    sim.SetRegisters(NodeB, 2, {42});
    QTRY_VERIFY_WITH_TIMEOUT(f.Comm->IsLineFree(), Patience);
    TCustomMonitorForm* m = f.Monitor;
    f.Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Drive model name(101)"));
    f.Add(QStringLiteral("Nozzle(Node 6)"), QStringLiteral("Count(002)"));
    f.Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Software version(111)"));
    QVERIFY(f.ScanEntries().isEmpty());

    m->CustomMonitorUpdate->click();
    QVERIFY(!m->CustomMonitorUpdate->isEnabled());
    QVERIFY(m->CustomMonitorStopUpdate->isEnabled());
    QVERIFY(!m->CustomMonitorAdd->isEnabled() && !m->CustomMonitorRemove->isEnabled());
    QCOMPARE(f.ScanEntries(), (QStringList{"5/101/109", "5/102/109", "5/103/109", "5/104/109", "6/2/109",
                                           "5/111/109"}));
    QTRY_COMPARE_WITH_TIMEOUT(m->CellText(2, 3), QStringLiteral("1.4"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(m->CellText(2, 1), QStringLiteral("ABCDEFGH"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(m->CellText(2, 2), QStringLiteral("42"), Patience);
    QCOMPARE(m->CellText(1, 1), QStringLiteral("Drive model name"));
    QSet<QByteArray> polled;
    for (const auto& request : sim.Requests)
        polled.insert(request.Frame);
    QCOMPARE(polled, (QSet<QByteArray>{Frame("050300640004"), Frame("0503006E0001"), Frame("060300010001")}));

    // Another window's request on the line: polling goes on after its answer.
    f.Comm->ReadHoldingRegisters(NodeA, 996, 3, ridDeviceProperties);
    auto indexOfOther = [&] {
        for (qsizetype i = 0; i < sim.Requests.size(); ++i)
            if (sim.Requests[i].Frame == Frame("050303E30003"))
                return i;
        return qsizetype(-1);
    };
    QTRY_VERIFY_WITH_TIMEOUT(indexOfOther() >= 0, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(sim.Requests.size() > indexOfOther() + 3, Patience);

    // Stop takes exactly the monitor's entries away; no poll after the one on the line.
    f.Comm->AddScanItem(NodeA, 301, 1000, ridParameterConfig);
    m->CustomMonitorStopUpdate->click();
    QCOMPARE(f.ScanEntries(), QStringList{"5/301/105"});
    f.Comm->RemoveScanItem(NodeA, 301, ridParameterConfig);
    QTRY_VERIFY_WITH_TIMEOUT(f.Comm->IsLineFree(), Patience);
    // The polling timer is off, and its cycles, had it run on, send nothing.
    QVERIFY(!f.Comm->Timer1->isActive());
    const qsizetype stopped = f.DriveLine->Sent.size();
    for (int cycle = 0; cycle < 6; ++cycle)
        f.Comm->Timer1Timer();
    QCOMPARE(f.DriveLine->Sent.size(), stopped);
    QVERIFY(m->CustomMonitorUpdate->isEnabled());
    QVERIFY(!m->CustomMonitorStopUpdate->isEnabled());

    // Going offline while updating: closing still takes the entries away.
    m->CustomMonitorUpdate->click();
    ProjectDB->Online = false;
    m->close();
    QVERIFY(f.ScanEntries().isEmpty());
    QCOMPARE(m->PolledCount(), 0);
}

void TestCustomMonitorForm::workspaceRoundTrip()
{
    TMonitorFixture f;
    f.AddFixtureRows();
    const QString a = f.Folder.Path(QStringLiteral("Workspace/monitor.qws"));
    QVERIFY(ProjectDB->SaveWorkspace(a));
    QFile file(a);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    QByteArray lines;
    for (const auto& [number, address] : std::vector<std::pair<int, int>>{
             {1, 101}, {2, 102}, {3, 103}, {4, 104}, {11, 111}, {62, 802}, {63, 803},
             {5, 105}, {6, 106}, {7, 107}, {8, 108}, {9, 109}, {10, 110}})
        lines += "@@|Drive1|5|" + QByteArray::number(address) + '|' + QByteArray::number(number) + "|\r\n";
    lines += "@@|Nozzle|6|1|1|\r\n";
    QVERIFY(written.endsWith(";@@|DeviceName|NodeAddress|ModbusAddress|ParamDefKey|\r\n" + lines));

    // Reopened: the same rows in the window, and the same file again.
    ProjectDB->OpenWorkspace(a);
    QCOMPARE(ProjectDB->DeviceCount, 2);
    QCOMPARE(f.Rows(), (QStringList{"Drive1:1-4", "Drive1:11-11", "Drive1:62-63", "Drive1:5-10", "Nozzle:1-1"}));
    QCOMPARE(f.Monitor->CustomMonitorStringGrid->rowCount(), 5);
    QCOMPARE(f.Monitor->CellText(1, 4), QStringLiteral("Serial number(105)"));
    const QString b = f.Folder.Path(QStringLiteral("Workspace/again.qws"));
    QVERIFY(ProjectDB->WriteWorkspaceFile(b));
    QFile again(b);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), written);

    // A new workspace clears the list.
    ProjectDB->NewWorkspace();
    QCOMPARE(ProjectDB->MonitorEntryCount, 0);
    QCOMPARE(f.Monitor->CustomMonitorStringGrid->rowCount(), 0);
    QVERIFY(!f.Monitor->CustomMonitorUpdate->isEnabled());
}

void TestCustomMonitorForm::drivesGoAndChange()
{
    TMonitorFixture f;
    TCustomMonitorForm* m = f.Monitor;
    f.Add(QStringLiteral("Nozzle(Node 6)"), QStringLiteral("Count(002)"));
    f.AddFixtureRows();
    f.Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Maximum frequency(405)"));
    // Another window polls a register of the drive too.
    f.Comm->AddScanItem(NodeB, 2, 1000, ridParameterConfig);
    m->CustomMonitorUpdate->click();
    f.Comm->Timer1->stop();
    QCOMPARE(m->PolledCount(), 16);
    // Add.. is off while updating.
    QVERIFY(!m->CustomMonitorAdd->isEnabled());

    // A write to the short drive waits behind one on the line to drive A.
    f.Line->Sent.clear();
    f.Responder->AnswerDialog(Enter(QStringLiteral("55")));
    m->CustomMonitorStringGridMouseDown(Qt::LeftButton, true, 7);
    f.Responder->AnswerDialog(Enter(QStringLiteral("9")));
    m->CustomMonitorStringGridMouseDown(Qt::LeftButton, true, 1);
    QCOMPARE(m->PendingWriteCount(), 2);

    // The short drive closes: its rows go, the rest move up, its polling goes,
    // the other window's entry stays, its unsent write is dropped.
    f.S->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(f.Rows(), (QStringList{"Drive1:1-4", "Drive1:11-11", "Drive1:62-63", "Drive1:5-10", "Drive1:34-34"}));
    QCOMPARE(m->CustomMonitorStringGrid->rowCount(), 5);
    QCOMPARE(m->CellText(0, 5), QStringLiteral("Drive1 (Node 5)"));
    QVERIFY(f.ScanEntries().contains(QStringLiteral("6/2/105")));
    QVERIFY(!f.ScanEntries().contains(QStringLiteral("6/2/109")));
    QCOMPARE(m->PolledCount(), 14);
    QCOMPARE(m->PendingWriteCount(), 1);
    f.Line->Receive(Frame("05060194157C"));
    QCOMPARE(m->PendingWriteCount(), 0);
    for (qsizetype i = 1; i < f.Line->Sent.size(); ++i)
        QCOMPARE(int(f.Line->Sent[i][1]), 3);   // polls only, no write

    // Drive A's buffer is replaced: its rows find their parameters in the new
    // buffer, polled again; replies reach only live cells.
    f.A->FreeParameterData();
    f.A->AllocateParameterData();
    QCOMPARE(f.Rows(), (QStringList{"Drive1:1-4", "Drive1:11-11", "Drive1:62-63", "Drive1:5-10", "Drive1:34-34"}));
    QCOMPARE(ProjectDB->MonitorEntries[4]->Data, f.Cell(f.A, 11));
    QCOMPARE(m->RowObject(5), f.Cell(f.A, 34));
    QCOMPARE(m->PolledCount(), 14);
    QCOMPARE(f.ScanEntries().count(QStringLiteral("5/111/109")), 1);
    const qint16 value = 12;
    m->OnReadReply(NodeA, 111, 1, &value);
    QCOMPARE(f.Cell(f.A, 11)->Value, quint16(12));
    QCOMPARE(m->CellText(2, 2), QStringLiteral("1.2"));

    // Stop leaves the other window's entry alone.
    m->CustomMonitorStopUpdate->click();
    QCOMPARE(f.ScanEntries(), QStringList{"6/2/105"});
    // The last drive with rows closes: the list and the grid are empty.
    f.A->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ProjectDB->MonitorEntryCount, 0);
    QCOMPARE(m->CustomMonitorStringGrid->rowCount(), 0);
}

// The main window restored from the task bar shows the monitor and the
// picker again: the monitor keeps updating, the picker keeps the typed texts.
void TestCustomMonitorForm::shownAgainByTheDesktop()
{
    TMonitorFixture f;
    TNetworkParameterSelectionDialog* picker = NetworkParameterSelectionDialog;
    f.Responder->AnswerDialog([&](QDialog*) {
        picker->DeviceSelectionComboBox->setEditText(QStringLiteral("Nozzle(Node 6)"));
        picker->ParameterSelectionComboBox->setEditText(QStringLiteral("Count(002)"));
        ShowAgainByDesktop(picker);
        QTest::mouseClick(picker->OKBtn, Qt::LeftButton);
    });
    f.Monitor->CustomMonitorAdd->click();
    QCOMPARE(f.Rows(), QStringList{"Nozzle:2-2"});
    QVERIFY(f.Responder->Boxes.isEmpty());

    f.Monitor->CustomMonitorUpdate->click();
    ShowAgainByDesktop(f.Monitor);
    QVERIFY(f.Monitor->Updating());
    QCOMPARE(f.ScanEntries(), QStringList{"6/2/109"});
}

// Once the rows outgrow the grid, its vertical scroll bar takes part of the
// width: the columns share what is left, and no horizontal scroll bar shows.
void TestCustomMonitorForm::columnsFitBesideTheScrollBar()
{
    TMonitorFixture f;
    QTableWidget* grid = f.Monitor->CustomMonitorStringGrid;
    for (int i = 0; i < 40; ++i)
        f.Add(QStringLiteral("Drive1(Node 5)"), QStringLiteral("Software version(111)"));
    QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
    auto widths = [grid] {
        QList<int> w;
        for (int c = 0; c < TCustomMonitorForm::ColumnCount; ++c)
            w << grid->columnWidth(c);
        return w;
    };
    const int g = grid->viewport()->width() - 4;
    QTRY_COMPARE(widths(), (QList<int>{g * 3 / 10, g * 3 / 10, g * 3 / 10, g / 10}));
    QVERIFY(!grid->horizontalScrollBar()->isVisible());

    // And back when the rows fit again.
    while (ProjectDB->MonitorParameterCount > 1) {
        f.Monitor->SelectRow(1);
        f.Monitor->CustomMonitorRemove->click();
    }
    QTRY_VERIFY(!grid->verticalScrollBar()->isVisible());
    const int wide = grid->viewport()->width() - 4;
    QVERIFY(wide > g);
    QTRY_COMPARE(widths(), (QList<int>{wide * 3 / 10, wide * 3 / 10, wide * 3 / 10, wide / 10}));
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
}

QTEST_MAIN(TestCustomMonitorForm)
#include "test_custommonitorform.moc"
