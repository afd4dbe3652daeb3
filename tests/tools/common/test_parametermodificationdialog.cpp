// The value editor: the parsers with the exact messages, the editor chosen by
// Type, the live bit-mask updates and the modal flow.
#include "BufferFixture.h"
#include "DesktopShow.h"
#include "ParameterModificationDialog.h"
#include "ScriptedResponder.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using TRegisters = QList<int>;
// Lets a data column hold a whole list of registers; QFETCH must name the same type as addColumn.
Q_DECLARE_METATYPE(TRegisters)

namespace {

// Matched letter for letter, here and in the modal test. The bit-mask range message is a different
// string: it has a capital E in "Enter".
const QString NumberMessage = QStringLiteral("Please enter a valid number between the minimum and maximum");

// Copies the first n registers into a list, so that a multi-register result can be compared in one
// step. The caller gives n as the number of registers its row expects; what stands in Values
// behind them is not looked at.
TRegisters FirstValues(const TParameterModificationDialog& dialog, int n)
{
    TRegisters values;
    for (int k = 0; k < n; ++k)
        values.append(dialog.Values[size_t(k)]);
    return values;
}

} // namespace

// Most tests drive the dialog without showing it: they set EditedData and perhaps CurrentText,
// call FormShow to fill the editor, change the editor and call OKBtnClick. The outcome is read
// from ModalResult, from Value for one register or Values for several, and from the boxes the
// responder recorded. EditedData points to a cell of the buffer fixture, so the buffer is declared
// before the dialog and outlives it. Answers to expected boxes are queued before the step that
// raises them.
class TestParameterModificationDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseNumeric_data();
    void parseNumeric();
    void prefilledTextGivesSameValue_data();
    void prefilledTextGivesSameValue();
    void entries_data();
    void entries();
    void enumeratedWritesTheRowsOwnValue();
    void enumeratedEmptyRangeAsksForAValue();
    void bitMaskIgnoresBitsWithoutItems();
    void bitMaskOutOfRange();
    void bitMaskLiveUpdates();
    void bitMaskTypedEntries_data();
    void bitMaskTypedEntries();
    void bitField11LiveUpdate();
    void showingByType_data();
    void showingByType();
    void oneRegisterOfATextParameterIsANumber();
    void modalFlowStaysOpenUntilValid();
    void shownAgainByTheDesktop();
};

// Minimum and maximum are raw 16-bit register values, while the entry is in display units. For a
// signed type the raw value is two's complement: 65436 is 65436 - 65536 = -100, which type 142
// shows as -1.00. In rows that are refused the raw column is not used.
void TestParameterModificationDialog::parseNumeric_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("raw");

    QTest::newRow("42: 1.5 gives 150") << 42 << 0 << 1000 << "1.5" << true << 150;
    // Surplus decimals are cut, not rounded: rounding would give 157.
    QTest::newRow("42: 1.567 is cut to 156") << 42 << 0 << 1000 << "1.567" << true << 156;
    QTest::newRow("42: .5 gives 50") << 42 << 0 << 1000 << ".5" << true << 50;
    // The cut comes before the range check: 10.001 becomes 1000, which equals the maximum and
    // passes, while 10.01 in the next row becomes 1001 and is refused.
    QTest::newRow("42: 10.001 is cut to 1000") << 42 << 0 << 1000 << "10.001" << true << 1000;
    QTest::newRow("42: 10.01 is above the raw maximum") << 42 << 0 << 1000 << "10.01" << false << 0;
    // -0.5 is -50 hundredths, stored as 65536 - 50 = 65486. The sign has to survive a whole part
    // of zero, and in the next row a whole part that is missing.
    QTest::newRow("142: -0.5 gives 65486") << 142 << 65436 << 100 << "-0.5" << true << 65486;
    QTest::newRow("142: -.5 gives 65486") << 142 << 65436 << 100 << "-.5" << true << 65486;
    QTest::newRow("142: -1.5 is below -1.00") << 142 << 65436 << 100 << "-1.5" << false << 0;
    QTest::newRow("142: +0.25 gives 25") << 142 << 65436 << 100 << "+0.25" << true << 25;
    QTest::newRow("142: -1 is the minimum") << 142 << 65436 << 100 << "-1" << true << 65436;
    // Read as signed 16-bit numbers these bounds would be -25536 and -15536, so the comparison has
    // to be unsigned for this type. The rows test below, on and above the bounds.
    QTest::newRow("unsigned 40000-50000 refuses 30000") << 50 << 40000 << 50000 << "30000" << false << 0;
    QTest::newRow("unsigned 40000-50000 takes 40000") << 50 << 40000 << 50000 << "40000" << true << 40000;
    QTest::newRow("unsigned 40000-50000 refuses 50001") << 50 << 40000 << 50000 << "50001" << false << 0;
    QTest::newRow("unsigned refuses a negative entry") << 50 << 0 << 65535 << "-5" << false << 0;
    // With the full range 0 to 65535 any value cut down to 16 bits would pass, so the range must
    // be checked on the wide number, before it is narrowed.
    QTest::newRow("65536 does not wrap to 0") << 50 << 0 << 65535 << "65536" << false << 0;
    QTest::newRow("2^32 does not wrap to 0") << 50 << 0 << 65535 << "4294967296" << false << 0;
    // In 64-bit arithmetic this would wrap to 5, a value within the range, so overflow has to be
    // noticed while the digits are read.
    QTest::newRow("2^64 + 5 does not wrap") << 50 << 0 << 65535 << "18446744073709551621" << false << 0;
    // Times 100 this is 9223372036854775807, the largest signed 64-bit number. Its low 16 bits are
    // 65535, which would pass as the maximum if the value were narrowed first.
    QTest::newRow("a huge scaled entry does not wrap") << 42 << 0 << 65535 << "92233720368547758.07" << false << 0;
    QTest::newRow("17 has two decimals") << 17 << 0 << 65535 << "12.34" << true << 1234;
    QTest::newRow("21 has one decimal") << 21 << 0 << 100 << "0.7" << true << 7;
    // A type without decimals still takes a decimal point; 7.9 becomes 7, not 8.
    QTest::newRow("13 is an integer: the fraction is dropped") << 13 << 0 << 100 << "7.9" << true << 7;
    QTest::newRow("letters") << 50 << 0 << 100 << "abc" << false << 0;
    QTest::newRow("trailing letter") << 50 << 0 << 100 << "1x" << false << 0;
    QTest::newRow("empty") << 50 << 0 << 100 << "" << false << 0;
    QTest::newRow("two signs") << 50 << 0 << 100 << "--1" << false << 0;
    QTest::newRow("a sign alone") << 50 << 0 << 100 << "-" << false << 0;
    QTest::newRow("a blank") << 50 << 0 << 100 << " 5" << false << 0;
    QTest::newRow("a fraction that is not digits") << 42 << 0 << 1000 << "1.x" << false << 0;
    // The whole part and the fraction are each made of digits; a sign is taken at the front of the
    // entry and nowhere else.
    QTest::newRow("a sign in the fraction") << 42 << 0 << 1000 << "1.-5" << false << 0;
}

// Calls the parser directly, with no dialog. A refused entry must raise exactly one error box and
// leave the output alone.
void TestParameterModificationDialog::parseNumeric()
{
    QFETCH(int, type);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QString, entry);
    QFETCH(bool, accepted);
    QFETCH(int, raw);

    TScriptedResponder responder;
    if (!accepted)
        responder.AnswerBox(platform::mrOk);
    TBufferFixture buffer;
    PARAMETER& parameter = *buffer.Add(1, type, 100)->Parameter;
    parameter.Minimum = quint16(minimum);
    parameter.Maximum = quint16(maximum);

    // A marker value: on refusal it must still be there afterwards, so a caller's old value
    // survives a bad entry.
    quint16 out = 0xABCD;
    QCOMPARE(TParameterModificationDialog::ParseNumeric(entry, parameter, &out), accepted);
    QCOMPARE(int(out), accepted ? raw : 0xABCD);
    if (accepted) {
        QVERIFY(responder.Boxes.isEmpty());
    } else {
        QCOMPARE(responder.Boxes.size(), 1);
        QCOMPARE(responder.Boxes[0].Text, NumberMessage);
        QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Error"));
        QCOMPARE(responder.Boxes[0].Icon, platform::TMsgIcon::Error);
    }
}

// Opens the editor on a value and presses OK without a change; the same registers must come back.
// This ties the formatting of the prefilled text to the parser that reads it. An empty currentText
// means the dialog forms the text from the cell itself.
void TestParameterModificationDialog::prefilledTextGivesSameValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<TRegisters>("raw");
    QTest::addColumn<QString>("currentText");   // what the caller shows for a multi-register value

    // A date packs day + month * 32 + year * 512, with a two-digit year: 1 + 32 + 2 * 512 = 1057 =
    // 0x0421. In the next row 31 + 12 * 32 + 99 * 512 = 51103 = 0xC79F.
    QTest::newRow("date 1/1/02") << 26 << TRegisters{0x0421} << QString();
    QTest::newRow("date 12/31/99") << 26 << TRegisters{0xC79F} << QString();
    QTest::newRow("fault code 12.34") << 17 << TRegisters{1234} << QString();
    QTest::newRow("signed -0.01") << 142 << TRegisters{65535} << QString();
    // The first register holds the minute times 1024 plus ten times the seconds (15 gives 150).
    // The second holds the weekday times 32 plus the hour, with Sunday as 1.
    QTest::newRow("weekday time") << 27 << TRegisters{(30 << 10) | 150, (1 << 5) | 8}
                                  << QStringLiteral("Sunday:08:30:15");
    // Type 28 shows no weekday, yet its second register carries weekday 1: 32 + 8 for eight
    // o'clock.
    QTest::newRow("time") << 28 << TRegisters{30 << 10, 32 + 8} << QStringLiteral("08:30");
    QTest::newRow("weekday hour minute") << 29 << TRegisters{30 << 10, (2 << 5) | 23}
                                         << QStringLiteral("Monday:23:30");
    // Two characters go into a register, the first one in the high byte. The text stands at the
    // right end: three blanks and ABCDE fill the eight bytes.
    QTest::newRow("text 8") << 5 << TRegisters{0x2020, 0x2041, 0x4243, 0x4445} << QStringLiteral("   ABCDE");
    // Six registers hold twelve bytes but the text has at most eleven characters, so the first
    // byte is a blank.
    QTest::newRow("text 11") << 7 << TRegisters{0x2041, 0x4243, 0x4445, 0x4647, 0x4849, 0x4A4B}
                             << QStringLiteral("ABCDEFGHIJK");
}

void TestParameterModificationDialog::prefilledTextGivesSameValue()
{
    QFETCH(int, type);
    QFETCH(TRegisters, raw);
    QFETCH(QString, currentText);

    TScriptedResponder responder;
    TBufferFixture buffer;
    // The cell carries just the first register. The others reach the dialog through CurrentText
    // alone, which is why the multi-register rows have to supply it.
    TPARAMETER_DATA* cell = buffer.Add(1, type, 100, quint16(raw[0]));
    // Types above 99 are signed here, so the widest range runs from 0x8000 to 0x7FFF; seen as
    // unsigned numbers the minimum would be the larger one.
    if (type > 99) {
        cell->Parameter->Minimum = 0x8000;   // -32768 .. 32767
        cell->Parameter->Maximum = 0x7FFF;
    }
    TParameterModificationDialog dialog;
    dialog.EditedData = cell;
    dialog.CurrentText = currentText;
    dialog.FormShow();
    dialog.OKBtnClick();
    QCOMPARE(dialog.ModalResult(), int(platform::mrOk));
    // A single register comes back in Value, several in Values.
    if (raw.size() == 1)
        QCOMPARE(int(dialog.Value), raw[0]);
    else
        QCOMPARE(FirstValues(dialog, int(raw.size())), raw);
    QVERIFY(responder.Boxes.isEmpty());
}

// Entries typed over the prefilled text, for the types that have their own text format. Accepted
// rows list the registers expected, refused rows leave the list empty.
void TestParameterModificationDialog::entries_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<TRegisters>("registers");   // Value alone, or Values[0..n-1]

    QTest::newRow("28: 08:30") << 28 << "08:30" << true << TRegisters{30720, 40};
    // The highest value of each field: 59 * 1024 + 590 for minute 59 and second 59, and 7 * 32 +
    // 23 for Saturday, 23 hours.
    QTest::newRow("27: Saturday:23:59:59") << 27 << "Saturday:23:59:59" << true
                                           << TRegisters{59 * 1024 + 590, 7 * 32 + 23};
    QTest::newRow("29: Friday:00:05") << 29 << "Friday:00:05" << true << TRegisters{5 * 1024, 6 * 32};
    // Short text is padded in front: nine blanks and ABC make twelve bytes, so the A lands in the
    // low byte of the fifth register.
    QTest::newRow("7: ABC behind nine blanks") << 7 << "ABC" << true
                                               << TRegisters{0x2020, 0x2020, 0x2020, 0x2020, 0x2041, 0x4243};
    QTest::newRow("5: eight characters") << 5 << "ABCDEFGH" << true << TRegisters{0x4142, 0x4344, 0x4546, 0x4748};
    // The two characters become one byte each, E9 and 80, behind six blanks. In UTF-8 they would
    // take five bytes.
    QTest::newRow("5: Windows-1252 bytes") << 5 << QStringLiteral("\u00e9\u20ac") << true
                                           << TRegisters{0x2020, 0x2020, 0x2020, 0xE980};
    QTest::newRow("26: 2/29/24") << 26 << "2/29/24" << true << TRegisters{29 + 2 * 32 + 24 * 512};
    // Every refusal below is silent: no message, the dialog stays open.
    QTest::newRow("5: nine characters") << 5 << "ABCDEFGHI" << false << TRegisters{};
    // Twelve characters would fit the six registers, but the limit for type 7 is eleven.
    QTest::newRow("7: twelve characters") << 7 << "ABCDEFGHIJKL" << false << TRegisters{};
    QTest::newRow("26: month 13") << 26 << "13/1/02" << false << TRegisters{};
    QTest::newRow("26: day 0") << 26 << "1/0/02" << false << TRegisters{};
    QTest::newRow("26: year 100") << 26 << "1/1/100" << false << TRegisters{};
    QTest::newRow("26: one slash") << 26 << "1/1" << false << TRegisters{};
    QTest::newRow("26: three slashes") << 26 << "1/1/2/3" << false << TRegisters{};
    QTest::newRow("26: not a number") << 26 << "a/1/02" << false << TRegisters{};
    // Weekday names are matched with their case.
    QTest::newRow("29: weekday in lower case") << 29 << "sunday:08:30" << false << TRegisters{};
    QTest::newRow("27: hour 24") << 27 << "Monday:24:00:00" << false << TRegisters{};
    QTest::newRow("27: second 60") << 27 << "Monday:00:00:60" << false << TRegisters{};
    // Each time format needs exactly its own parts: type 28 takes no seconds, and type 29 below
    // does not do without its weekday.
    QTest::newRow("28: with seconds") << 28 << "08:30:00" << false << TRegisters{};
    QTest::newRow("28: minute 60") << 28 << "08:60" << false << TRegisters{};
    QTest::newRow("29: no weekday") << 29 << "08:30" << false << TRegisters{};
    QTest::newRow("28: empty") << 28 << "" << false << TRegisters{};
}

void TestParameterModificationDialog::entries()
{
    QFETCH(int, type);
    QFETCH(QString, entry);
    QFETCH(bool, accepted);
    QFETCH(TRegisters, registers);

    TScriptedResponder responder;
    TBufferFixture buffer;
    TParameterModificationDialog dialog;
    dialog.EditedData = buffer.Add(1, type, 100);
    dialog.FormShow();
    dialog.ParameterModEditBox->setText(entry);
    dialog.OKBtnClick();
    // A refused entry leaves mrNone, which keeps a modal dialog open.
    QCOMPARE(dialog.ModalResult(), int(accepted ? platform::mrOk : platform::mrNone));
    QVERIFY(responder.Boxes.isEmpty());
    // NewText receives the entry even when it is refused, so ModalResult has to be read before
    // NewText is used as a new value.
    QCOMPARE(dialog.NewText, entry);
    if (!accepted)
        return;
    if (registers.size() == 1)
        QCOMPARE(int(dialog.Value), registers[0]);
    else
        QCOMPARE(FirstValues(dialog, int(registers.size())), registers);
}

// The list has one row per value from Minimum to Maximum. The value written must follow from the
// row chosen and not from its text, since two rows here read the same.
void TestParameterModificationDialog::enumeratedWritesTheRowsOwnValue()
{
    TScriptedResponder responder;
    TBufferFixture buffer;
    TPARAMETER_DATA* cell = buffer.Add(1, 0, 100, 2);
    cell->Parameter->Minimum = 0;
    cell->Parameter->Maximum = 3;
    // Values 1 and 2 share a text; 3 has none and shows as a number.
    buffer.Enumerate(cell->Parameter, {{0, "Off"}, {1, "On"}, {2, "On"}});

    TParameterModificationDialog dialog;
    dialog.EditedData = cell;
    dialog.FormShow();
    QStringList rows;
    for (int i = 0; i < dialog.ParameterModListBox->count(); ++i)
        rows << dialog.ParameterModListBox->item(i)->text();
    QCOMPARE(rows, (QStringList{"Off", "On", "On", "3"}));
    QCOMPARE(dialog.ParameterModListBox->currentRow(), 2);   // the cell's value is selected

    // OK without a change. A lookup by the text "On" would find 1 first and change the parameter
    // from 2 to 1.
    dialog.OKBtnClick();
    QCOMPARE(dialog.ModalResult(), int(platform::mrOk));
    QCOMPARE(int(dialog.Value), 2);
    // A value without an enumeration item can still be chosen; its row shows the number.
    dialog.ParameterModListBox->setCurrentRow(3);
    dialog.OKBtnClick();
    QCOMPARE(int(dialog.Value), 3);
    QVERIFY(responder.Boxes.isEmpty());
}

// A minimum above the maximum yields no rows at all, so nothing can be selected even though the
// cell holds a value. OK must then ask and leave Value alone.
void TestParameterModificationDialog::enumeratedEmptyRangeAsksForAValue()
{
    TScriptedResponder responder;
    responder.AnswerBox(platform::mrOk);
    TBufferFixture buffer;
    TPARAMETER_DATA* cell = buffer.Add(1, 2, 100, 2);
    cell->Parameter->Minimum = 3;
    cell->Parameter->Maximum = 1;

    TParameterModificationDialog dialog;
    dialog.EditedData = cell;
    // A marker: neither FormShow nor the refused OK may change it.
    dialog.Value = 77;
    dialog.FormShow();
    QCOMPARE(dialog.ParameterModListBox->count(), 0);
    dialog.OKBtnClick();
    QCOMPARE(dialog.ModalResult(), int(platform::mrNone));
    QCOMPARE(int(dialog.Value), 77);
    QCOMPARE(responder.Boxes.size(), 1);
    QCOMPARE(responder.Boxes[0].Text, QStringLiteral("Please Select a Value"));
    QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Error"));
    QCOMPARE(responder.Boxes[0].Icon, platform::TMsgIcon::Error);
}

// With an enumeration the list has one mark per item, here bits 0 to 7. The box first shows the
// register as it is, 0xFF05, but OK without a change writes the marks: bits 0 and 2 give 0x0005
// and the high byte is dropped.
void TestParameterModificationDialog::bitMaskIgnoresBitsWithoutItems()
{
    TScriptedResponder responder;
    TBufferFixture buffer;
    TPARAMETER_DATA* cell = buffer.Add(1, 16, 100, 0xFF05);
    std::vector<std::pair<quint16, QString>> items;
    for (int i = 0; i < 8; ++i)
        items.push_back({quint16(i), QStringLiteral("B%1").arg(i)});
    buffer.Enumerate(cell->Parameter, items);

    TParameterModificationDialog dialog;
    dialog.EditedData = cell;
    dialog.FormShow();
    QCOMPARE(dialog.ParameterModCheckListBox->count(), 8);
    QCOMPARE(dialog.ParameterModCheckListBox->item(2)->text(), QStringLiteral("Bit 2:B2"));
    QCOMPARE(dialog.ParamModDesired->text(), QStringLiteral("0xFF05"));
    dialog.OKBtnClick();
    QCOMPARE(dialog.ModalResult(), int(platform::mrOk));
    // This holds for text the dialog filled in. A number typed with a bit no item names is refused
    // instead, as the first rows of bitMaskTypedEntries show.
    QCOMPARE(int(dialog.Value), 0x0005);
    QVERIFY(responder.Boxes.isEmpty());
}

// A type 19 parameter without an enumeration has eleven bits, 0 to 10. The cell starts with bit 10
// set, which is 1024 and above the maximum of 1023, so even an unchanged value is checked at OK.
void TestParameterModificationDialog::bitMaskOutOfRange()
{
    TScriptedResponder responder;
    responder.AnswerBox(platform::mrOk);
    TBufferFixture buffer;
    TPARAMETER_DATA* cell = buffer.Add(1, 19, 100, 0x0400);
    cell->Parameter->Maximum = 0x03FF;

    TParameterModificationDialog dialog;
    dialog.EditedData = cell;
    dialog.FormShow();
    QCOMPARE(dialog.ParameterModCheckListBox->count(), 11);
    QCOMPARE(dialog.ParameterModCheckListBox->item(10)->text(), QStringLiteral("Bit 10:"));
    dialog.OKBtnClick();
    QCOMPARE(dialog.ModalResult(), int(platform::mrNone));
    QCOMPARE(responder.Boxes.size(), 1);
    QCOMPARE(responder.Boxes[0].Text, QStringLiteral("Please Enter a valid number between the minimum and maximum"));
    QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Error"));

    // The dialog stays usable after a refusal: with bit 10 cleared and bit 0 set the value is 1,
    // and the next OK goes through.
    dialog.ParameterModCheckListBox->item(10)->setCheckState(Qt::Unchecked);
    dialog.ParameterModCheckListBox->item(0)->setCheckState(Qt::Checked);
    dialog.OKBtnClick();
    QCOMPARE(dialog.ModalResult(), int(platform::mrOk));
    QCOMPARE(int(dialog.Value), 1);
}

// Marks and text box follow each other both ways: a click on a mark rewrites the box in
// hexadecimal, and a number put into the box is what OK writes. Without an enumeration type 16 has
// sixteen marks.
void TestParameterModificationDialog::bitMaskLiveUpdates()
{
    TScriptedResponder responder;
    TBufferFixture buffer;
    TParameterModificationDialog dialog;
    dialog.EditedData = buffer.Add(1, 16, 100, 0x0000);
    dialog.FormShow();
    QCOMPARE(dialog.ParameterModCheckListBox->count(), 16);
    QCOMPARE(dialog.ParameterModCheckListBox->item(15)->text(), QStringLiteral("Bit 15:"));

    dialog.ParameterModCheckListBox->item(15)->setCheckState(Qt::Checked);
    QCOMPARE(dialog.ParamModDesired->text(), QStringLiteral("0x8000"));
    dialog.ParameterModCheckListBox->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(dialog.ParamModDesired->text(), QStringLiteral("0x8002"));

    dialog.ParamModDesired->setText(QStringLiteral("0x0A0F"));
    dialog.OKBtnClick();
    QCOMPARE(int(dialog.Value), 0x0A0F);
    // Without the 0x prefix the text is read as decimal.
    dialog.ParamModDesired->setText(QStringLiteral("5"));
    dialog.OKBtnClick();
    QCOMPARE(int(dialog.Value), 5);
    QVERIFY(responder.Boxes.isEmpty());

    // Two answers, because the bad text raises a box as soon as it is set and OK raises a second
    // one.
    responder.AnswerBox(platform::mrOk);
    responder.AnswerBox(platform::mrOk);
    dialog.ParamModDesired->setText(QStringLiteral("0xZZ"));
    QCOMPARE(responder.Boxes.size(), 1);
    QCOMPARE(responder.Boxes[0].Text, QStringLiteral("Please enter a valid number between 0x0000 and 0xFFFF"));
    QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Error"));
    QCOMPARE(responder.Boxes[0].Icon, platform::TMsgIcon::Error);
    // The marks stayed as they were, but the box shows no number: OK asks again.
    dialog.OKBtnClick();
    // The OK before this one wrote 5, so a refused OK must not leave that earlier success
    // standing.
    QCOMPARE(dialog.ModalResult(), int(platform::mrNone));
    QCOMPARE(responder.Boxes.size(), 2);
    QCOMPARE(responder.Boxes[1].Text, QStringLiteral("Please enter a valid number between 0x0000 and 0xFFFF"));
    // A click on a mark writes the box anew: the marks are the value again.
    dialog.ParameterModCheckListBox->item(3)->setCheckState(Qt::Checked);
    // The marks still stood at 5 from the last good text; bit 3 adds 8, which makes 13 or 0x000D.
    QCOMPARE(dialog.ParamModDesired->text(), QStringLiteral("0x000D"));
    dialog.OKBtnClick();
    QCOMPARE(dialog.ModalResult(), int(platform::mrOk));
    QCOMPARE(int(dialog.Value), 0x000D);
}

// Typed into ParamModDesired one character at a time (after select-all, so
// from an empty box): a box only for text that no further typing can make a
// number, and at OK the value is written exactly as typed or not at all.
void TestParameterModificationDialog::bitMaskTypedEntries_data()
{
    QTest::addColumn<int>("items");          // enumeration items, 0 for none (16 bits)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("boxesWhileTyping");
    QTest::addColumn<QString>("okMessage");  // empty: accepted
    QTest::addColumn<int>("value");

    const QString textInvalid = QStringLiteral("Please enter a valid number between 0x0000 and 0xFFFF");
    const QString outOfRange = QStringLiteral("Please Enter a valid number between the minimum and maximum");
    // Three items cover bits 0 to 2, so the largest value is 7. 18 has bits 1 and 4 set, and bit 4
    // has no item. The number itself is well formed, hence no box while typing and the range
    // message at OK.
    QTest::newRow("18 has a bit no item names") << 3 << "18" << 0 << outOfRange << 0;
    QTest::newRow("0x0018 likewise") << 3 << "0x0018" << 0 << outOfRange << 0;
    QTest::newRow("0x0005 within the items") << 3 << "0x0005" << 0 << "" << 5;
    QTest::newRow("7 decimal, every item") << 3 << "7" << 0 << "" << 7;
    // The number of digits does not matter, only the value they make.
    QTest::newRow("leading zeros") << 3 << "0x00000007" << 0 << "" << 7;
    QTest::newRow("upper-case prefix and digits") << 0 << "0XBEEF" << 0 << "" << 0xBEEF;
    QTest::newRow("65535 without an enumeration") << 0 << "65535" << 0 << "" << 0xFFFF;
    // "0x" and the empty box are beginnings of a number, so typing passes in silence; OK can wait
    // no longer and asks.
    QTest::newRow("0x waits, then OK asks") << 3 << "0x" << 0 << textInvalid << 0;
    QTest::newRow("empty waits, then OK asks") << 3 << "" << 0 << textInvalid << 0;
    // 0x1FFF is still in range; the last F brings the value above 0xFFFF and raises the one box.
    QTest::newRow("above 0xFFFF once the last digit comes") << 0 << "0x1FFFF" << 1 << textInvalid << 0;
    QTest::newRow("65536") << 0 << "65536" << 1 << textInvalid << 0;
    // One box for the sign alone and another when the 1 follows: every change to a hopeless text
    // asks again.
    QTest::newRow("a sign never becomes a number") << 0 << "-1" << 2 << textInvalid << 0;
    QTest::newRow("a letter beyond hexadecimal") << 0 << "0xG" << 1 << textInvalid << 0;
}

void TestParameterModificationDialog::bitMaskTypedEntries()
{
    QFETCH(int, items);
    QFETCH(QString, typed);
    QFETCH(int, boxesWhileTyping);
    QFETCH(QString, okMessage);
    QFETCH(int, value);

    TScriptedResponder responder;
    // One answer for each box expected while typing, and one more if OK is to refuse.
    for (int i = 0; i < boxesWhileTyping + (okMessage.isEmpty() ? 0 : 1); ++i)
        responder.AnswerBox(platform::mrOk);
    TBufferFixture buffer;
    TPARAMETER_DATA* cell = buffer.Add(1, 16, 100, 0x0002);
    if (items > 0) {
        std::vector<std::pair<quint16, QString>> names;
        for (int i = 0; i < items; ++i)
            names.push_back({quint16(i), QStringLiteral("B%1").arg(i)});
        buffer.Enumerate(cell->Parameter, names);
    }
    TParameterModificationDialog dialog;
    dialog.EditedData = cell;
    // A marker that must survive a refused OK; the value column counts for accepted rows alone.
    dialog.Value = 0xABCD;
    dialog.FormShow();
    // Starting at length 0 empties the prefilled 0x0002 first, as typing over a selection does.
    // For "65536" the box then goes through "", "6", "65", "655", "6553" and "65536", with one
    // change signal for each step.
    for (qsizetype n = 0; n <= typed.size(); ++n)
        dialog.ParamModDesired->setText(typed.left(n));
    QCOMPARE(responder.Boxes.size(), boxesWhileTyping);
    for (const auto& box : responder.Boxes)
        QCOMPARE(box.Text, QStringLiteral("Please enter a valid number between 0x0000 and 0xFFFF"));

    dialog.OKBtnClick();
    if (okMessage.isEmpty()) {
        QCOMPARE(dialog.ModalResult(), int(platform::mrOk));
        QCOMPARE(int(dialog.Value), value);
        QCOMPARE(responder.Boxes.size(), boxesWhileTyping);
    } else {
        QCOMPARE(dialog.ModalResult(), int(platform::mrNone));
        QCOMPARE(int(dialog.Value), 0xABCD);
        QCOMPARE(responder.Boxes.size(), boxesWhileTyping + 1);
        QCOMPARE(responder.Boxes.last().Text, okMessage);
    }
}

// Type 19 also shows its value in binary in the label, with eleven digits. Bit 2 is set at the
// start and the click adds bit 0: 4 + 1 = 5, or 00000000101b.
void TestParameterModificationDialog::bitField11LiveUpdate()
{
    TScriptedResponder responder;
    TBufferFixture buffer;
    TParameterModificationDialog dialog;
    dialog.EditedData = buffer.Add(1, 19, 100, 0x0004);
    dialog.FormShow();
    QVERIFY(!dialog.ParamModDesired->isHidden());
    dialog.ParameterModCheckListBox->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(dialog.lblDesiredValue->text(), QStringLiteral("Desired Value: \n00000000101b"));
    dialog.OKBtnClick();
    QCOMPARE(int(dialog.Value), 5);
    QVERIFY(responder.Boxes.isEmpty());
}

// All rows use raw value 1234, minimum 10 and maximum 2000, so the expected texts show how each
// type formats the same numbers: 12.34 with two decimals, 0x04D2 as a mask, 1234 in an
// enumeration.
void TestParameterModificationDialog::showingByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("editMode");
    QTest::addColumn<int>("access");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("editor");   // objectName of the visible editor
    QTest::addColumn<bool>("okEnabled");

    QTest::newRow("fixed point") << 42 << 0 << 0 << "Edit P1 Value" << "12.34" << "0.10" << "20.00"
                                 << "ParameterModEditBox" << true;
    // Edit mode 3 leaves the bare parameter name as caption, empties both limits and hides two
    // labels; the current value and the editor stay.
    QTest::newRow("reduced caption") << 42 << 3 << 0 << "P1" << "12.34" << "" << "" << "ParameterModEditBox" << true;
    // Access 1 disables OK but still shows the marks. Access 2, in the enumerated row, leaves OK
    // enabled.
    QTest::newRow("read-only mask") << 16 << 0 << 1 << "Edit P1 Value" << "0x04D2" << "0x000A" << "0x07D0"
                                    << "ParameterModCheckListBox" << false;
    QTest::newRow("text") << 5 << 0 << 0 << "Edit P1 Value" << "shown text" << "" << "" << "ParameterModEditBox"
                          << true;
    // The limits of the time types come from the format, not from Minimum and Maximum; plain text
    // shows none. The current value is the caller's CurrentText, because one cell does not hold
    // all of it.
    QTest::newRow("weekday time") << 27 << 0 << 0 << "Edit P1 Value" << "shown text" << "Sunday:00:00:00"
                                  << "Saturday:23:59:59" << "ParameterModEditBox" << true;
    QTest::newRow("time") << 28 << 0 << 0 << "Edit P1 Value" << "shown text" << "00:00" << "23:59"
                          << "ParameterModEditBox" << true;
    QTest::newRow("weekday hour minute") << 29 << 0 << 0 << "Edit P1 Value" << "shown text" << "Sunday:00:00"
                                         << "Saturday:23:59" << "ParameterModEditBox" << true;
    QTest::newRow("enumerated") << 1 << 0 << 2 << "Edit P1 Value" << "1234" << "10" << "2000"
                                << "ParameterModListBox" << true;
}

void TestParameterModificationDialog::showingByType()
{
    QFETCH(int, type);
    QFETCH(int, editMode);
    QFETCH(int, access);
    QFETCH(QString, caption);
    QFETCH(QString, current);
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(QString, editor);
    QFETCH(bool, okEnabled);

    TScriptedResponder responder;
    TBufferFixture buffer;
    TPARAMETER_DATA* cell = buffer.Add(1, type, 100, 1234, quint16(access));
    cell->Parameter->EditMode = quint16(editMode);
    cell->Parameter->Minimum = 10;
    cell->Parameter->Maximum = 2000;
    TParameterModificationDialog dialog;
    dialog.EditedData = cell;
    dialog.CurrentText = QStringLiteral("shown text");
    dialog.FormShow();

    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.Parameter_Mod_CurrentValueLabel->text(), current);
    QCOMPARE(dialog.Parameter_Mod_MinimumLabel->text(), minimum);
    QCOMPARE(dialog.Parameter_Mod_MaximumLabel->text(), maximum);
    QCOMPARE(dialog.Label1->isHidden(), editMode == 3);
    QCOMPARE(dialog.lblDesiredValue->isHidden(), editMode == 3);
    QCOMPARE(dialog.lblDesiredValue->text(), QStringLiteral("Desired Value:"));
    QCOMPARE(dialog.OKBtn->isEnabled(), okEnabled);
    // The dialog is not shown in this test, so isVisible would be false for every editor; isHidden
    // tells which ones were hidden explicitly.
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.ParameterModEditBox, dialog.ParameterModListBox,
                                                      dialog.ParameterModCheckListBox})
        QCOMPARE(!w->isHidden(), w->objectName() == editor);
    // For a single-register number the dialog ignores CurrentText and formats the cell itself.
    if (editor == QLatin1String("ParameterModEditBox"))
        QCOMPARE(dialog.ParameterModEditBox->text(), type == 42 ? QStringLiteral("12.34") : dialog.CurrentText);
}

// EditAsOneRegister turns off the text format of type 5: the register is edited as a plain number
// up to 65535 and comes back in Value, not in Values. The cell's 16706 is 0x4142, which as text
// would be "AB".
void TestParameterModificationDialog::oneRegisterOfATextParameterIsANumber()
{
    TScriptedResponder responder;
    TBufferFixture buffer;
    TPARAMETER_DATA* cell = buffer.Add(40, 5, 100, 16706);
    TParameterModificationDialog dialog;
    dialog.EditedData = cell;
    dialog.CurrentText = QStringLiteral("16706");
    dialog.EditAsOneRegister = true;
    dialog.FormShow();
    QCOMPARE(dialog.ParameterModEditBox->text(), QStringLiteral("16706"));
    QCOMPARE(dialog.Parameter_Mod_MaximumLabel->text(), QStringLiteral("65535"));
    dialog.ParameterModEditBox->setText(QStringLiteral("258"));
    dialog.OKBtnClick();
    QCOMPARE(dialog.ModalResult(), int(platform::mrOk));
    QCOMPARE(int(dialog.Value), 258);
    QVERIFY(responder.Boxes.isEmpty());
}

// The one test here that runs ShowModal and clicks the real buttons, so it also covers their
// connection to the handlers and the closing of the dialog.
void TestParameterModificationDialog::modalFlowStaysOpenUntilValid()
{
    TScriptedResponder responder;
    responder.AnswerBox(platform::mrOk);
    TBufferFixture buffer;
    TPARAMETER_DATA* cell = buffer.Add(1, 42, 100, 150);
    cell->Parameter->Maximum = 1000;
    TParameterModificationDialog dialog;
    dialog.EditedData = cell;

    bool stayedOpen = false;
    // The function runs while ShowModal is waiting, so all clicks and entries belong in it. A
    // failed check in here leaves just the lambda, so stayedOpen is carried out and checked after
    // ShowModal has returned.
    responder.AnswerDialog([&](QDialog* shown) {
        auto* editor = static_cast<TParameterModificationDialog*>(shown);
        QCOMPARE(editor->ParameterModEditBox->text(), QStringLiteral("1.50"));
        // This is 1001 in raw units, one above the maximum of 1000. The first click must raise the
        // box and leave the dialog open; the second entry, 2.5, gives 250 and closes it.
        editor->ParameterModEditBox->setText(QStringLiteral("10.01"));
        QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
        stayedOpen = editor->isVisible();
        editor->ParameterModEditBox->setText(QStringLiteral("2.5"));
        QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
    });
    QCOMPARE(dialog.ShowModal(), int(platform::mrOk));
    QVERIFY(stayedOpen);
    QCOMPARE(int(dialog.Value), 250);
    QCOMPARE(responder.Boxes.size(), 1);
    QCOMPARE(responder.Boxes[0].Text, NumberMessage);

    // Opened again on the same object: Cancel must replace the earlier mrOk and leave the accepted
    // 250 in Value.
    responder.AnswerDialog([](QDialog* shown) {
        QTest::mouseClick(static_cast<TParameterModificationDialog*>(shown)->CancelBtn, Qt::LeftButton);
    });
    QCOMPARE(dialog.ShowModal(), int(platform::mrCancel));
    QCOMPARE(int(dialog.Value), 250);
    // Also fails if a dialog or box that was expected did not appear and left its answer in the
    // queue.
    QVERIFY(responder.AllAnswersUsed());
}

// The main window restored from the task bar shows the open editor again:
// what the user typed stays.
void TestParameterModificationDialog::shownAgainByTheDesktop()
{
    TScriptedResponder responder;
    TBufferFixture buffer;
    TParameterModificationDialog dialog;
    // Type 21 has one decimal, so 12.5 is an ordinary entry for it. The editor was filled from the
    // cell at the first show; filling it again at the second would overwrite the typed text.
    dialog.EditedData = buffer.Add(1, 21, 100);
    dialog.show();
    dialog.ParameterModEditBox->setText(QStringLiteral("12.5"));
    ShowAgainByDesktop(&dialog);
    QCOMPARE(dialog.ParameterModEditBox->text(), QStringLiteral("12.5"));
}

QTEST_MAIN(TestParameterModificationDialog)
#include "test_parametermodificationdialog.moc"
