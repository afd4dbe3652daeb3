// The parameter view/edit window on the sample drive (HX200.dpf) of a drive
// window at node 5: showing groups, polling, the edit flow online (exact write
// frames in both write modes) and offline, the status colours, help, closing,
// and the drive window's lifetime. The communication interface runs either on
// a line in memory, answered frame by frame, or on the real serial component
// against a simulated drive line.
#include "CellColours.h"
#include "ToolFixture.h"
#include "ComPortRegistry.h"
#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "DesktopShow.h"
#include "FakeSerialLine.h"
#include "ParameterConfigForm.h"
#include "ParameterData.h"
#include "ParameterModificationDialog.h"
#include "ParameterSetStoreRecallInterface.h"
#include "SimulatedDriveLine.h"
#include "TextConstants.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <map>

namespace {

constexpr int Node = 5;
constexpr int Patience = 10000;   // ms a result may take on a loaded machine

// Groups of the sample DPF and the rows of some of their members.
constexpr int GroupMonitor = 1, GroupIdentity = 2, GroupBasic = 3, GroupMotor = 5, GroupSerial = 6,
              GroupClock = 8;
constexpr int ClockRowWeekdayTime = 1;   // parameters 62 + 63 at 802, 803
constexpr int ClockRowTime = 2;          // parameters 64 + 65 at 804, 805
constexpr int ClockRowContrast = 4;      // parameter 68 at 808, Type 50
constexpr int ClockRowPassword = 5;      // parameter 70 at 810, Type 50


} // namespace

// The program's windows, a drive window at node 5 and the view on it. The
// view talks to a communication interface of the test's own.
class TViewFixture : public TToolFixture {
public:
    explicit TViewFixture(TLine line = InMemory, bool online = true) : TToolFixture(line)
    {
        ProjectDB->Online = online;
        Drive = AddDrive(QStringLiteral("Drive1"), Node);
        View = ParameterConfigForm;
    }

    ~TViewFixture()
    {
        if (View && View->isVisible() && ProjectDB) {
            ProjectDB->Online = true;   // no closing question
            View->done(platform::mrCancel);
        }
    }

    void Show(int group)
    {
        View->ShowFor(Drive, false);
        SelectGroup(group);
    }

    void SelectGroup(int group)
    {
        View->ParameterConfigTreeView->setCurrentItem(View->ParameterConfigTreeView->topLevelItem(group - 1));
    }

    TPARAMETER_DATA* Cell(int number) const { return Drive->Cell(Drive->FindParameterByNumber(number)); }
    PARAMETER* Parameter(int number) const { return Cell(number)->Parameter; }

    void Edit(int row) { View->ParameterConfigStringGridMouseDown(Qt::LeftButton, true, row); }

    // Double click on the row, the entry typed into the value editor, OK.
    void Edit(int row, const QString& entry)
    {
        Responder->AnswerDialog(Enter(entry));
        Edit(row);
    }

    // Online, the group shown, polling held so that only the test's frames go out.
    void ShowHeld(int group, bool usePresetMultiple)
    {
        Show(group);
        Comm->Timer1->stop();
        Comm->UsePresetMultiple = usePresetMultiple;
    }

    // Answers the next unanswered frame on the line in memory as a drive
    // holding Registers; false when every frame is answered.
    bool AnswerNext()
    {
        if (Answered >= Line->Sent.size())
            return false;
        const QByteArray frame = Line->Sent[Answered++];
        const int function = quint8(frame[1]);
        const int address = (quint8(frame[2]) << 8 | quint8(frame[3])) + 1;
        const int count = quint8(frame[4]) << 8 | quint8(frame[5]);
        QByteArray reply = frame.left(2);
        if (function == 3) {
            reply.append(char(2 * count));
            for (int k = 0; k < count; ++k) {
                const quint16 v = Registers[address + k];
                reply.append(char(v >> 8));
                reply.append(char(v & 0xFF));
            }
        } else if (function == 6) {
            Registers[address] = quint16(count);   // the value sits where a count would
            reply = frame.left(6);
        } else {
            for (int k = 0; k < count; ++k)
                Registers[address + k] = quint16(quint8(frame[7 + 2 * k]) << 8 | quint8(frame[8 + 2 * k]));
            reply = frame.left(6);
        }
        Line->Receive(TSimulatedDriveLine::WithCrc(reply));
        return true;
    }

    void AnswerAll()
    {
        while (AnswerNext()) {
        }
    }

    TQuillonDeviceForm* Drive = nullptr;
    TParameterConfigForm* View = nullptr;
    std::map<int, quint16> Registers;
    qsizetype Answered = 0;
};

class TestParameterConfigForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void showingGroups();
    void rowsByType_data();
    void rowsByType();
    void pollingFollowsTheShownGroup();
    void statusRules();
    void readOnlyAndDanger();
    void offlineEdits();
    void keyboardWalk();
    void gridColumnsFollowTheWindow();
    void offlineEditOfAParameterThatIsNotJoined();
    void writeFramesInBothModes();
    void failedWriteEndsTheValue();
    void notJoinedIsWrittenAsOneRegister();
    void eachWriteStoresItsOwnValue();
    void writeLostToAFullQueue();
    void help();
    void closingAndTheOnlineButton();
    void driveWindowLifetime();
    void movesToAnotherDriveWindow();
    void waitingWritesEndWithTheirDrive_data();
    void waitingWritesEndWithTheirDrive();
    void onTheSimulatedLine();
    void shownAgainByTheDesktop();
};

void TestParameterConfigForm::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(QUILLON_RESOURCES "/DPF/HX200.dpf")));
}

void TestParameterConfigForm::showingGroups()
{
    TViewFixture f(TViewFixture::InMemory, false);
    f.View->ShowFor(nullptr, false);
    QVERIFY2(!f.View->isVisible(), "no drive window: nothing happens");

    // The drive window's popup command shows it modally for that drive window.
    QString modalTitle;
    f.Responder->AnswerDialog([&](QDialog* dialog) {
        modalTitle = dialog->windowTitle();
        dialog->done(platform::mrCancel);
    });
    f.Responder->AnswerBox(platform::mrNo);   // offline: save the offline data?
    f.Drive->ParameterConfigurationPopupItem->trigger();
    QCOMPARE(f.Responder->DialogNames, QStringList{"ParameterConfigForm"});
    QCOMPARE(modalTitle, QStringLiteral("Parameter View/Edit - Drive1(Node 5)"));
    QVERIFY(!f.View->isVisible());

    f.View->ShowFor(f.Drive, false);
    QVERIFY(f.View->isVisible());
    QCOMPARE(f.View->windowTitle(), QStringLiteral("Parameter View/Edit - Drive1(Node 5)"));
    QTreeWidget* tree = f.View->ParameterConfigTreeView;
    QCOMPARE(tree->topLevelItemCount(), 9);
    QCOMPARE(tree->topLevelItem(GroupClock - 1)->text(0), QStringLiteral("Clock and timers"));
    QCOMPARE(tree->topLevelItem(GroupClock - 1)->childCount(), 5);
    QCOMPARE(tree->topLevelItem(GroupClock - 1)->child(1)->text(0), QStringLiteral("Timer 1 start"));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QCOMPARE(f.View->DisplayedRowCount, 12);
    QCOMPARE(f.View->CellText(0, 0), QStringLiteral("Number"));
    QCOMPARE(f.View->CellText(5, 0), QStringLiteral("Maximum"));
    QVERIFY(f.View->RowObject(0) == nullptr);

    // A parameter node shows its group.
    tree->setCurrentItem(tree->topLevelItem(GroupClock - 1)->child(3));
    QCOMPARE(f.View->DisplayedRowCount, 5);
    QCOMPARE(f.View->DisplayedDataCount, 8);
    QCOMPARE(f.View->RowObject(ClockRowContrast), f.Cell(68));
    QVERIFY(f.Responder->AllAnswersUsed());
}

void TestParameterConfigForm::rowsByType_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");   // the six columns

    const QString ff = QStringLiteral("\u00ff\u00ff");
    QTest::newRow("Type 5 joined") << GroupIdentity << 1
        << QStringList{"     101", "Drive model name", "HX200-4T", "", "", ff + ff + ff + ff};
    QTest::newRow("Type 7 joined") << GroupIdentity << 2
        << QStringList{"     105", "Serial number", "A2612345678", "", "", QStringLiteral("\u00ff") + ff + ff + ff + ff + ff};
    QTest::newRow("fixed point") << GroupIdentity << 3
        << QStringList{"     111", "Software version", "1.3", "", "0.0", "99.9"};
    QTest::newRow("date: fixed limits") << GroupIdentity << 4
        << QStringList{"     801", "Date of manufacture", "4/15/22", "", "1/1/00", "12/31/99"};
    QTest::newRow("weekday time joined") << GroupClock << ClockRowWeekdayTime
        << QStringList{"     802", "Real-time clock", "Sunday:08:00:00", "", "Sunday:00:00:00", "Monday:23:59:00"};
    QTest::newRow("time joined") << GroupClock << ClockRowTime
        << QStringList{"     804", "Timer 1 start", "06:30", "", "00:00", "23:59"};
    QTest::newRow("weekday hour minute joined") << GroupClock << 3
        << QStringList{"     806", "Maintenance due", "Monday:08:00", "", "Sunday:00:00", "Monday:23:59"};
    QTest::newRow("units") << GroupMotor << 4
        << QStringList{"     503", "Motor rated frequency", "50.00", "Hz", "10.00", "400.00"};
    QTest::newRow("enumerated") << GroupBasic << 1
        << QStringList{"     301", "Control source", "Terminals", "", "Keypad", "Serial link"};
}

void TestParameterConfigForm::rowsByType()
{
    QFETCH(int, group);
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    TViewFixture f(TViewFixture::InMemory, false);
    f.Show(group);
    QStringList shown;
    for (int c = 0; c < TParameterConfigForm::ColumnCount; ++c)
        shown << f.View->CellText(c, row);
    QCOMPARE(shown, cells);
}

void TestParameterConfigForm::pollingFollowsTheShownGroup()
{
    TViewFixture f;
    f.Show(GroupClock);
    const TScanList& scan = f.Comm->PollingList();
    QStringList entries;
    for (int i = 0; i < scan.Count(); ++i)
        entries << QStringLiteral("%1/%2/%3").arg(scan[i].Node).arg(scan[i].Address).arg(scan[i].RequesterId);
    QCOMPARE(entries, (QStringList{"5/802/105", "5/803/105", "5/804/105", "5/805/105", "5/806/105", "5/807/105",
                                   "5/808/105", "5/810/105"}));
    QVERIFY(f.View->ParameterConfigDataUpdateTimer->isActive());
    QCOMPARE(f.View->ParameterConfigDataUpdateTimer->interval(), 500);

    // One cycle reads the shown registers in runs of at most 4.
    f.Comm->Timer1Timer();
    f.AnswerAll();
    QCOMPARE(f.Line->Sent, (QList<QByteArray>{Frame("0503032100 04"), Frame("0503032500 03"),
                                              Frame("0503032900 01")}));

    // Another group replaces the entries; offline there are none.
    f.SelectGroup(GroupIdentity);
    QCOMPARE(scan.Count(), 12);
    QCOMPARE(int(scan[0].Address), 101);
    ProjectDB->Online = false;
    f.SelectGroup(GroupClock);
    QVERIFY(scan.Empty());
}

void TestParameterConfigForm::statusRules()
{
    TViewFixture f;
    f.Show(GroupClock);
    TParameterConfigForm* v = f.View;
    TPARAMETER_DATA* time = f.Cell(64);
    const qint16 minutes = qint16(15 << 10);

    v->OnError(Node, 804, 2, ceTimeout, QString());
    QCOMPARE(time->Status, int(ceTimeout));
    QCOMPARE(f.Cell(65)->Status, int(ceTimeout));
    QCOMPARE(CellColours(time).Brush, QColor(Qt::white));
    v->ParameterConfigDataUpdateTimerTimer();
    QCOMPARE(v->CellText(2, ClockRowTime), QStringLiteral("06:30"));

    // A good reply after one failure: never red.
    v->OnReadReply(Node, 804, 1, &minutes);
    QCOMPARE(time->Value, quint16(15 << 10));
    QCOMPARE(time->Status, 0);
    QCOMPARE(time->PreviousStatus, int(ceTimeout));
    QCOMPARE(CellColours(time).Brush, QColor(Qt::white));

    // Two failures in a row: red, with the text of the last code.
    v->OnError(Node, 803, 4, ceInvalidResponse, QString());
    v->OnError(Node, 804, 1, ceParameterDoesNotExist, QString());
    QCOMPARE(CellColours(time).Brush, QColor(255, 0, 0));
    QCOMPARE(CellColours(time).Text, QColor(Qt::black));
    v->ParameterConfigDataUpdateTimerTimer();
    QCOMPARE(v->CellText(2, ClockRowTime), QStringLiteral("Parameter Does not Exist"));
    QVERIFY2(v->ParameterConfigDataUpdateTimer->isActive(), "the repaint goes on");

    // Replies of another node change nothing; the next good one restores the row.
    v->OnReadReply(Node + 1, 804, 1, &minutes);
    QCOMPARE(time->Status, int(ceParameterDoesNotExist));
    v->OnReadReply(Node, 804, 1, &minutes);
    v->ParameterConfigDataUpdateTimerTimer();
    QCOMPARE(v->CellText(2, ClockRowTime), QStringLiteral("06:15"));
    QCOMPARE(CellColours(time).Brush, QColor(Qt::white));

    // Read-only rows are silver; a row loaded with a failed status shows no value.
    QCOMPARE(CellColours(f.Cell(12)).Brush, QColor(192, 192, 192));
    f.Cell(68)->Status = ceTimeout;
    v->LoadGroupIntoGrid();
    QCOMPARE(v->CellText(2, ClockRowContrast), QString());
}

void TestParameterConfigForm::readOnlyAndDanger()
{
    TViewFixture f(TViewFixture::InMemory, false);
    TScriptedResponder& r = *f.Responder;
    f.Show(GroupMonitor);
    r.AnswerBox(platform::mrOk);
    f.Edit(1);
    QCOMPARE(r.Boxes.size(), 1);
    QCOMPARE(r.Boxes[0].Text, QStringLiteral("The parameter Output frequency is a Read-Only parameter."));
    QCOMPARE(r.Boxes[0].Caption, QStringLiteral("Information"));
    QCOMPARE(r.Boxes[0].Icon, platform::TMsgIcon::Information);

    // A read-only mask opens the editor to show its bits, with OK disabled.
    f.SelectGroup(GroupSerial);
    bool okEnabled = true;
    r.AnswerDialog([&](QDialog* dialog) {
        okEnabled = static_cast<TParameterModificationDialog*>(dialog)->OKBtn->isEnabled();
        dialog->done(platform::mrCancel);
    });
    f.Edit(2);
    QVERIFY(!okEnabled);

    // Access 2 asks first, offline too; No leaves the editor closed.
    f.SelectGroup(GroupMotor);
    r.AnswerBox(platform::mrNo);
    f.Edit(1);
    QCOMPARE(r.Boxes.size(), 2);
    QCOMPARE(r.Boxes[1].Text, txt::EditDanger);
    QCOMPARE(r.Boxes[1].Caption, QStringLiteral("Danger"));
    QCOMPARE(r.Boxes[1].Icon, platform::TMsgIcon::Warning);
    QCOMPARE(r.Boxes[1].Buttons, int(platform::mbYesNo));
    QVERIFY(r.Boxes[1].Text.endsWith(QStringLiteral("LOSS OF LIFE.\n\n Do you wish to continue?")));
    QCOMPARE(r.DialogNames.size(), 1);

    r.AnswerBox(platform::mrYes);
    r.AnswerDialog([](QDialog* dialog) {
        auto* editor = static_cast<TParameterModificationDialog*>(dialog);
        editor->ParameterModListBox->setCurrentRow(1);
        QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
    });
    f.Edit(1);
    QCOMPARE(f.Cell(27)->Value, quint16(1));
    QCOMPARE(f.View->CellText(2, 1), QStringLiteral("PM synchronous motor"));
    QVERIFY(r.AllAnswersUsed());
}

void TestParameterConfigForm::offlineEdits()
{
    TViewFixture f(TViewFixture::InMemory, false);
    TScriptedResponder& r = *f.Responder;
    f.Show(GroupClock);

    // A real double click on the row's last column.
    r.AnswerDialog(Enter(QStringLiteral("09:15")));
    QTableWidget* grid = f.View->ParameterConfigStringGrid;
    const QRect cell = grid->visualRect(grid->model()->index(ClockRowTime - 1, 5));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(r.DialogNames, QStringList{"ParameterModificationDialog"});
    QCOMPARE(ParameterModificationDialog->CurrentText, QStringLiteral("06:30"));
    QCOMPARE(f.Cell(64)->Value, quint16(15 << 10));
    QCOMPARE(f.Cell(65)->Value, quint16(32 + 9));
    QCOMPARE(f.View->CellText(2, ClockRowTime), QStringLiteral("09:15"));

    f.Edit(ClockRowContrast, QStringLiteral("77"));
    QCOMPARE(f.Cell(68)->Value, quint16(77));
    QCOMPARE(f.View->CellText(2, ClockRowContrast), QStringLiteral("77"));

    // Cancel changes nothing; offline nothing goes on the line.
    r.AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrCancel); });
    f.Edit(ClockRowContrast);
    QCOMPARE(f.Cell(68)->Value, quint16(77));
    QVERIFY(f.Line->Sent.isEmpty());
    QVERIFY(f.Comm->PollingList().Empty());
    QVERIFY(!f.View->ParameterConfigDataUpdateTimer->isActive());
    QVERIFY(r.AllAnswersUsed());
}

// The grid from the keyboard: the current row moves with the arrows, Enter and
// F2 open the editor for that row, Escape closes it without a change.
void TestParameterConfigForm::keyboardWalk()
{
    TViewFixture f(TViewFixture::InMemory, false);
    TScriptedResponder& r = *f.Responder;
    f.Show(GroupClock);
    QTableWidget* grid = f.View->ParameterConfigStringGrid;
    QCOMPARE(grid->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(grid->currentRow(), 0);   // a new group starts on its first row

    for (int step = 1; step < ClockRowContrast; ++step)
        QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->currentRow(), ClockRowContrast - 1);
    QCOMPARE(grid->currentColumn(), 1);

    const TPARAMETER_DATA* edited = nullptr;
    r.AnswerDialog([&](QDialog* dialog) {
        edited = static_cast<TParameterModificationDialog*>(dialog)->EditedData;
        static_cast<TParameterModificationDialog*>(dialog)->ParameterModEditBox->setText(QStringLiteral("77"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(r.DialogNames, QStringList{"ParameterModificationDialog"});
    QCOMPARE(edited, f.Cell(68));
    QCOMPARE(ParameterModificationDialog->ModalResult(), int(platform::mrCancel));
    QVERIFY(f.Cell(68)->Value != 77);
    QVERIFY2(f.View->isVisible(), "Escape closed the editor only");

    // One row down and F2: the password row, edited through to the buffer.
    QTest::keyClick(grid, Qt::Key_Down);
    r.AnswerDialog(Enter(QStringLiteral("88")));
    QTest::keyClick(grid, Qt::Key_F2);
    QCOMPARE(r.DialogNames.size(), 2);
    QCOMPARE(f.Cell(70)->Value, quint16(88));
    QCOMPARE(f.View->CellText(2, ClockRowPassword), QStringLiteral("88"));

    // The header is no row: Up stops at the first one.
    for (int step = 0; step < 10; ++step)
        QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->currentRow(), 0);
    QVERIFY(r.AllAnswersUsed());
}

// The columns keep their shares of the grid's width when the window grows.
void TestParameterConfigForm::gridColumnsFollowTheWindow()
{
    TViewFixture f(TViewFixture::InMemory, false);
    f.Show(GroupClock);
    QTableWidget* grid = f.View->ParameterConfigStringGrid;
    for (const QSize size : {QSize(700, 400), QSize(1400, 800)}) {
        f.View->resize(size);
        const int w = (grid->viewport()->width() - 5) / 5;
        const QList<int> expected = {w / 2, w, w, w / 2, w, w};
        QList<int> widths;
        for (int c = 0; c < TParameterConfigForm::ColumnCount; ++c)
            widths << grid->columnWidth(c);
        QCOMPARE(widths, expected);
    }
    // A screen reader reads the number without its padding blanks.
    QCOMPARE(f.View->CellText(0, 1), QStringLiteral("     802"));
    QCOMPARE(grid->item(0, 0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("802"));
}

void TestParameterConfigForm::offlineEditOfAParameterThatIsNotJoined()
{
    TViewFixture f(TViewFixture::InMemory, false);
    f.Parameter(65)->Type = ptInteger;   // the time's second register is of another Type
    f.Show(GroupClock);
    QCOMPARE(f.View->CellText(2, ClockRowTime), QStringLiteral("30720"));

    f.Edit(ClockRowTime, QStringLiteral("123"));
    QCOMPARE(f.Cell(64)->Value, quint16(123));
    QCOMPARE(f.Cell(65)->Value, quint16(6));
    QCOMPARE(f.View->CellText(2, ClockRowTime), QStringLiteral("123"));
}

void TestParameterConfigForm::writeFramesInBothModes()
{
    TViewFixture f;
    TScriptedResponder& r = *f.Responder;
    f.Registers[808] = 50;
    f.ShowHeld(GroupClock, false);

    // Function 6: one register at a time, the next only after the acknowledgement.
    f.Edit(ClockRowTime, QStringLiteral("09:15"));
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Frame("050603233C00")});
    QVERIFY(f.AnswerNext());
    QCOMPARE(f.Line->Sent.size(), 2);
    QCOMPARE(f.Line->Sent[1], Frame("0506032400 29"));
    QVERIFY(f.AnswerNext());
    QCOMPARE(f.View->PendingWriteCount(), 0);
    QCOMPARE(f.Registers[804], quint16(15 << 10));
    QCOMPARE(f.Registers[805], quint16(32 + 9));
    QCOMPARE(f.Cell(64)->Value, quint16(30720));   // multi-register values come with the next poll

    // Function 16: all registers in one frame.
    f.AnswerAll();
    f.Comm->Timer1->stop();
    f.Line->Sent.clear();
    f.Answered = 0;
    f.Comm->UsePresetMultiple = true;
    f.Edit(ClockRowWeekdayTime, QStringLiteral("Saturday:23:59:58"));
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Frame("0510032100 02 04 EE44 00F7")});

    // A one-register value is stored when its write is acknowledged.
    f.AnswerAll();
    f.Comm->Timer1->stop();
    f.Line->Sent.clear();
    f.Answered = 0;
    f.Edit(ClockRowContrast, QStringLiteral("42"));
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Frame("0510032700 01 02 002A")});
    QCOMPARE(f.Cell(68)->Value, quint16(50));
    QVERIFY(f.AnswerNext());
    QCOMPARE(f.Cell(68)->Value, quint16(42));
    f.View->ParameterConfigDataUpdateTimerTimer();
    QCOMPARE(f.View->CellText(2, ClockRowContrast), QStringLiteral("42"));
    QVERIFY(r.AllAnswersUsed());
}

void TestParameterConfigForm::failedWriteEndsTheValue()
{
    TViewFixture f;
    f.ShowHeld(GroupClock, false);
    f.Edit(ClockRowTime, QStringLiteral("09:15"));
    QCOMPARE(f.Line->Sent.size(), 1);
    // The drive refuses the first register: the second is never written.
    f.Line->Receive(Frame("058603"));
    f.Answered = f.Line->Sent.size();
    QCOMPARE(f.View->PendingWriteCount(), 0);
    QCOMPARE(f.Cell(64)->Status, int(ceDataOutOfRange));
    QCOMPARE(f.Cell(64)->Value, quint16(30720));
    for (const QByteArray& frame : f.Line->Sent)
        QVERIFY2(quint8(frame[1]) != 6 || frame != Frame("0506032400 29"), "no write of the second register");
}

void TestParameterConfigForm::notJoinedIsWrittenAsOneRegister()
{
    TViewFixture f;
    f.Parameter(65)->Type = ptInteger;
    f.ShowHeld(GroupClock, true);
    QCOMPARE(f.View->DisplayedData[2], f.Cell(64));
    QVERIFY2(f.View->DisplayedData[3] == nullptr, "the mismatching register's slot stays empty");
    QCOMPARE(f.Comm->PollingList().Count(), 7);

    f.Edit(ClockRowTime, QStringLiteral("123"));
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Frame("0510032300 01 02 007B")});
    QVERIFY(f.AnswerNext());
    QCOMPARE(f.View->PendingWriteCount(), 0);
    QVERIFY(!f.Registers.contains(805));
}

void TestParameterConfigForm::eachWriteStoresItsOwnValue()
{
    TViewFixture f;
    f.ShowHeld(GroupClock, false);

    f.Edit(ClockRowContrast, QStringLiteral("77"));
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Frame("0506032700 4D")});
    // A second edit while the first waits for its acknowledgement.
    f.Edit(ClockRowPassword, QStringLiteral("88"));
    QCOMPARE(f.Line->Sent.size(), 1);
    QCOMPARE(f.View->PendingWriteCount(), 2);

    QVERIFY(f.AnswerNext());
    QCOMPARE(f.Cell(68)->Value, quint16(77));
    QCOMPARE(f.Cell(70)->Value, quint16(0));
    QCOMPARE(f.Line->Sent.last(), Frame("0506032900 58"));
    QVERIFY(f.AnswerNext());
    QCOMPARE(f.Cell(70)->Value, quint16(88));
    QCOMPARE(f.Cell(68)->Value, quint16(77));
    QCOMPARE(f.View->PendingWriteCount(), 0);
}

void TestParameterConfigForm::writeLostToAFullQueue()
{
    TViewFixture f;
    f.ShowHeld(GroupClock, false);
    for (int i = 0; i <= 10; ++i)
        f.Comm->ReadHoldingRegisters(Node, 996, 3, ridFaultLog);

    // The full queue refuses the write with an error of its own, which ends it.
    f.Edit(ClockRowContrast, QStringLiteral("77"));
    QCOMPARE(f.View->PendingWriteCount(), 1);
    QTRY_COMPARE(f.View->PendingWriteCount(), 0);

    f.AnswerAll();
    f.Comm->Timer1->stop();
    f.Edit(ClockRowContrast, QStringLiteral("78"));
    QCOMPARE(f.Line->Sent.last(), Frame("0506032700 4E"));
    QCOMPARE(f.View->PendingWriteCount(), 1);
}

void TestParameterConfigForm::help()
{
    TViewFixture f(TViewFixture::InMemory, false);
    TScriptedResponder& r = *f.Responder;
    f.Show(GroupBasic);
    TParameterConfigForm* v = f.View;

    v->ParameterConfigStringGridMouseDown(Qt::RightButton, false, 4);   // parameter 28: HX200.hlp
    QCOMPARE(r.HelpRequests.size(), 1);
    QCOMPARE(r.HelpRequests[0].first, HelpFilesPath + "HX200.hlp");
    QCOMPARE(r.HelpRequests[0].second, 134);

    r.OpenDocumentResult = false;
    r.AnswerBox(platform::mrOk);
    v->ParameterConfigStringGridMouseDown(Qt::RightButton, false, 1);
    QCOMPARE(r.OpenedDocuments, QStringList{HelpFilesPath + "HX200.pdf"});
    QCOMPARE(r.Boxes.size(), 1);
    QCOMPARE(r.Boxes[0].Text, QStringLiteral("Unable to Open Acrobat Reader"));
    QCOMPARE(r.Boxes[0].Caption, QStringLiteral("Error"));
    QCOMPARE(r.Boxes[0].Icon, platform::TMsgIcon::None);

    // Only the bare name counts, inside HelpFiles/.
    r.OpenDocumentResult = true;
    f.Parameter(24)->HelpFile = QStringLiteral(" ..\\..\\Windows/notes.pdf ");
    v->ParameterConfigStringGridMouseDown(Qt::RightButton, false, 1);
    QCOMPARE(r.OpenedDocuments.last(), HelpFilesPath + "notes.pdf");
    f.Parameter(24)->HelpFile = QStringLiteral("../..");
    v->ParameterConfigStringGridMouseDown(Qt::RightButton, false, 1);
    QCOMPARE(r.OpenedDocuments.size(), 2);
    QCOMPARE(r.HelpRequests.size(), 1);

    // The tree uses the help system, PDF names included.
    QTreeWidgetItem* group = v->ParameterConfigTreeView->topLevelItem(GroupClock - 1);
    v->ParameterConfigTreeViewMouseDown(Qt::RightButton, group);
    QCOMPARE(v->ParameterConfigTreeView->currentItem(), group);
    QCOMPARE(r.HelpRequests.last(), qMakePair(HelpFilesPath + "HX200.hlp", 80));
    v->ParameterConfigTreeViewMouseDown(Qt::RightButton, group->child(0));
    QCOMPARE(r.HelpRequests.last(), qMakePair(HelpFilesPath + "HX200.pdf", 191));
    v->ParameterConfigStringGridMouseDown(Qt::RightButton, false, 0);   // the header
    QCOMPARE(r.HelpRequests.size(), 3);
    QVERIFY(!v->ParameterConfigTreeViewEditing());
}

void TestParameterConfigForm::closingAndTheOnlineButton()
{
    TViewFixture f(TViewFixture::InMemory, false);
    TScriptedResponder& r = *f.Responder;
    std::vector<int> modes;
    TQuillonDeviceForm::Tools.SetupStoreRecall = [&](TQuillonDeviceForm* form, TStoreRecallMode mode) {
        QCOMPARE(form, f.Drive);
        modes.push_back(mode);
    };

    // Closing offline asks; Yes runs the parameter-set store of the drive window.
    f.Show(GroupClock);
    r.AnswerBox(platform::mrYes);
    r.AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrCancel); });
    f.View->done(platform::mrCancel);
    QVERIFY(!f.View->isVisible());
    QCOMPARE(r.Boxes.size(), 1);
    QCOMPARE(r.Boxes[0].Text, QStringLiteral("Do you want to save Offline Data to a file?"));
    QCOMPARE(r.Boxes[0].Caption, QStringLiteral("Warning"));
    QCOMPARE(r.Boxes[0].Icon, platform::TMsgIcon::Question);
    QCOMPARE(r.Boxes[0].Buttons, int(platform::mbYesNo));
    QCOMPARE(f.Host.SavedSets, QList<TQuillonDeviceForm*>{f.Drive});
    QCOMPARE(modes, std::vector<int>{smStore});
    QCOMPARE(r.DialogNames.last(), ParameterSetStoreRecallInterface->objectName());

    // No: nothing more.
    f.Show(GroupClock);
    r.AnswerBox(platform::mrNo);
    f.View->close();
    QCOMPARE(r.Boxes.size(), 2);
    QCOMPARE(modes.size(), size_t(1));

    // The online button: offline it asks, then the main window's switch runs.
    f.Host.OnSwitch = [](QObject*) { ProjectDB->Online = !ProjectDB->Online; };
    f.Show(GroupClock);
    QCOMPARE(f.View->ParamOnline_OfflineToolButton->toolTip(), QStringLiteral("Online(Connect)"));
    QCOMPARE(f.View->ParamOnline_OfflineToolButton->statusTip(),
             QStringLiteral("Click to Allow direct programming to drive parameters."));
    r.AnswerBox(platform::mrNo);
    f.View->ParamOnline_OfflineToolButtonClick();
    QCOMPARE(f.Host.SwitchSenders, QList<QObject*>{f.View->ParamOnline_OfflineToolButton});
    QCOMPARE(f.View->ParamOnline_OfflineToolButton->toolTip(), QStringLiteral("Offline(Disconnect)"));
    QCOMPARE(f.View->ParamOnline_OfflineToolButton->statusTip(),
             QStringLiteral("Click to Allow programming to a Local Buffer."));
    QCOMPARE(f.Comm->PollingList().Count(), 8);
    QVERIFY(f.View->ParameterConfigDataUpdateTimer->isActive());

    // Going offline in the window: no polling, the repaint goes on.
    f.View->ParamOnline_OfflineToolButtonClick();
    QVERIFY(f.Comm->PollingList().Empty());
    QVERIFY(f.View->ParameterConfigDataUpdateTimer->isActive());
    QCOMPARE(f.View->DisplayedRowCount, 5);

    // Closing online neither asks nor leaves polling entries.
    ProjectDB->Online = true;
    f.View->LoadGroupIntoGrid();
    QCOMPARE(f.Comm->PollingList().Count(), 8);
    f.View->done(platform::mrCancel);
    QVERIFY(f.Comm->PollingList().Empty());
    QCOMPARE(f.View->DisplayedDataCount, 0);
    QCOMPARE(r.Boxes.size(), 3);
    f.View->ParameterConfigDataUpdateTimerTimer();
    QVERIFY2(!f.View->ParameterConfigDataUpdateTimer->isActive(), "the last tick turns the timer off");

    QVERIFY(r.AllAnswersUsed());
}

void TestParameterConfigForm::driveWindowLifetime()
{
    TViewFixture f;
    f.ShowHeld(GroupClock, false);
    f.Edit(ClockRowTime, QStringLiteral("09:15"));
    QCOMPARE(f.View->PendingWriteCount(), 1);

    // A new buffer: the view lets go of every cell and closes without a question.
    f.Drive->FreeParameterData();
    f.Drive->AllocateParameterData();
    QVERIFY(!f.View->isVisible());
    QVERIFY(f.Comm->PollingList().Empty());
    QCOMPARE(f.View->DisplayedDataCount, 0);
    // The write on the line is still acknowledged, and stores nothing.
    QVERIFY(f.AnswerNext());
    QCOMPARE(f.View->PendingWriteCount(), 0);
    QCOMPARE(f.Line->Sent.size(), 1);

    // The drive window closes while the view shows it.
    f.Show(GroupClock);
    QCOMPARE(f.Comm->PollingList().Count(), 8);
    f.Drive->CloseWindow();
    QTRY_VERIFY(f.View->DeviceForm.isNull());
    QVERIFY(!f.View->isVisible());
    QVERIFY(f.Comm->PollingList().Empty());
    const qint16 late = 1;
    f.View->OnReadReply(Node, 802, 1, &late);   // a late reply touches nothing
    f.View->ParameterConfigDataUpdateTimerTimer();
    QVERIFY(f.Responder->AllAnswersUsed());
}

void TestParameterConfigForm::movesToAnotherDriveWindow()
{
    TViewFixture f;
    TQuillonDeviceForm* other = f.AddDrive(QStringLiteral("Drive2"), 7);
    f.ShowHeld(GroupClock, false);
    f.Edit(ClockRowContrast, QStringLiteral("77"));
    f.Edit(ClockRowPassword, QStringLiteral("88"));
    QCOMPARE(f.View->PendingWriteCount(), 2);

    // Shown modeless for one drive window, the main menu shows it for another.
    f.View->ShowFor(other, false);
    QCOMPARE(f.View->DeviceForm.data(), other);
    QCOMPARE(f.View->windowTitle(), QStringLiteral("Parameter View/Edit - Drive2(Node 7)"));
    QCOMPARE(f.Comm->PollingList().Count(), 12);
    QCOMPARE(int(f.Comm->PollingList()[0].Node), 7);

    // The first drive's edits still go out, but no longer into a buffer this window does not watch.
    f.Comm->Timer1->stop();
    QVERIFY(f.AnswerNext());
    QVERIFY(f.AnswerNext());
    QCOMPARE(f.Line->Sent.mid(0, 2), (QList<QByteArray>{Frame("0506032700 4D"), Frame("0506032900 58")}));
    QCOMPARE(f.View->PendingWriteCount(), 0);
    QCOMPARE(f.Cell(68)->Value, quint16(50));

    // The first drive window may now go without the view noticing.
    f.Drive->CloseWindow();
    QTRY_VERIFY(!ProjectDB || ProjectDB->DeviceCount == 1);
    QVERIFY(f.View->isVisible());
    QCOMPARE(f.View->DeviceForm.data(), other);
}

void TestParameterConfigForm::waitingWritesEndWithTheirDrive_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the old drive's window closes") << QStringLiteral("close");
    QTest::newRow("the old drive's DPF file changes") << QStringLiteral("dpf");
    QTest::newRow("the old drive's node address changes") << QStringLiteral("node");
}

// The view has moved on to another drive while an edit for the first waits
// behind one on the line; then the first drive window goes or changes: the
// waiting edit never goes out, to the old node or anywhere.
void TestParameterConfigForm::waitingWritesEndWithTheirDrive()
{
    QFETCH(QString, change);
    TViewFixture f;
    TQuillonDeviceForm* other = f.AddDrive(QStringLiteral("Drive2"), 7);
    f.ShowHeld(GroupClock, false);
    f.Edit(ClockRowContrast, QStringLiteral("77"));
    f.Edit(ClockRowPassword, QStringLiteral("88"));
    QCOMPARE(f.Line->Sent, QList<QByteArray>{Frame("0506032700 4D")});
    f.View->ShowFor(other, false);
    f.Comm->Timer1->stop();

    const qsizetype from = f.Line->Sent.size();
    if (change == QStringLiteral("close")) {
        f.Drive->CloseWindow();
        QTRY_COMPARE(ProjectDB->DeviceCount, 1);
    } else if (change == QStringLiteral("dpf")) {
        f.Drive->ChangeDPF(f.Drive->Device->DPFFileName);
    } else {
        // As the drive properties change a node address.
        Q_EMIT f.Drive->BufferAboutToBeReplaced(f.Drive);
        f.Drive->Device->NodeAddress = 9;
        Q_EMIT f.Drive->BufferReady(f.Drive);
    }
    f.AnswerAll();
    QTRY_COMPARE(f.View->PendingWriteCount(), 0);
    f.AnswerAll();
    for (const QByteArray& frame : f.Line->Sent.mid(from))
        QVERIFY2(quint8(frame[0]) == 7 && quint8(frame[1]) == 3, frame.toHex().constData());
    QVERIFY(f.View->isVisible());
    QCOMPARE(f.View->DeviceForm.data(), other);
}

void TestParameterConfigForm::onTheSimulatedLine()
{
    TViewFixture f(TViewFixture::Simulated);
    QVERIFY(f.Sim->IsValid());
    TSimulatedDriveLine& sim = *f.Sim;
    // Tuesday 14:05:20; 07:45.
    sim.SetRegisters(Node, 802, {quint16((5 << 10) | 200), quint16((3 << 5) | 14), quint16(45 << 10), 32 + 7, 0, 0,
                                 42, 0, 7});
    QTRY_VERIFY_WITH_TIMEOUT(f.Comm->IsLineFree(), Patience);
    f.Show(GroupClock);
    f.Comm->UsePresetMultiple = false;

    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowTime), QStringLiteral("07:45"), Patience);
    QCOMPARE(f.View->CellText(2, ClockRowWeekdayTime), QStringLiteral("Tuesday:14:05:20"));
    QSet<QByteArray> polled;
    for (const auto& request : sim.Requests)
        polled.insert(request.Frame);
    QVERIFY(polled.contains(Frame("0503032100 04")));
    QVERIFY(polled.contains(Frame("0503032500 03")));
    QVERIFY(polled.contains(Frame("0503032900 01")));

    // An online edit writes both registers, the first acknowledged before the second goes out.
    sim.Requests.clear();
    f.Edit(ClockRowTime, QStringLiteral("09:15"));
    QTRY_COMPARE_WITH_TIMEOUT(sim.Register(Node, 805), quint16(32 + 9), Patience);
    QCOMPARE(sim.Register(Node, 804), quint16(15 << 10));
    QList<QByteArray> writes;
    for (const auto& request : sim.Requests)
        if (quint8(request.Frame[1]) == 6)
            writes << request.Frame;
    QCOMPARE(writes, (QList<QByteArray>{Frame("050603233C00"), Frame("0506032400 29")}));
    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowTime), QStringLiteral("09:15"), Patience);

    // Failing reads: red after the second, with the error text; back with the next good one.
    sim.Drive(Node).ExceptionCode = 2;
    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowTime), QStringLiteral("Parameter Does not Exist"), Patience);
    QCOMPARE(CellColours(f.View->RowObject(ClockRowTime)).Brush, QColor(255, 0, 0));
    sim.Drive(Node).ExceptionCode = 0;
    QTRY_COMPARE_WITH_TIMEOUT(f.View->CellText(2, ClockRowTime), QStringLiteral("09:15"), Patience);
    QCOMPARE(CellColours(f.View->RowObject(ClockRowTime)).Brush, QColor(Qt::white));
}

// The main window restored from the task bar shows the view again: the
// chosen group, its rows and their polling stay as they were.
void TestParameterConfigForm::shownAgainByTheDesktop()
{
    TViewFixture f;
    f.Show(GroupClock);
    QTreeWidget* tree = f.View->ParameterConfigTreeView;
    QTreeWidgetItem* chosen = tree->topLevelItem(GroupClock - 1)->child(3);
    tree->setCurrentItem(chosen);
    f.View->ParameterConfigStringGrid->setCurrentCell(ClockRowContrast - 1, 2);
    const int polled = f.Comm->PollingList().Count();
    ShowAgainByDesktop(f.View);
    QCOMPARE(tree->currentItem(), chosen);
    QCOMPARE(f.View->DisplayedRowCount, 5);
    QCOMPARE(f.View->RowObject(ClockRowContrast), f.Cell(68));
    QCOMPARE(f.View->ParameterConfigStringGrid->currentRow(), ClockRowContrast - 1);
    QCOMPARE(f.Comm->PollingList().Count(), polled);
}

QTEST_MAIN(TestParameterConfigForm)
#include "test_parameterconfigform.moc"
