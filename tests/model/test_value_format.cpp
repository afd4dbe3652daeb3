// Raw register values to display texts, scaled values and register counts.
#include "Parameter.h"
#include "ParameterData.h"

#include <QTest>

namespace {

// An enumeration 1 "One", 2 "Two", 2 "Second two", 9 without a text.
struct TEnumFixture {
    // The enumeration items keep pointers to these three strings, so the fixture must outlive
    // every use of the enumeration, and a copied fixture would still point into the original.
    LangAnsiString One, Two, SecondTwo;
    TENUMERATED Enumeration{4};
    TEnumFixture()
    {
        // The position in the list is the language slot that FormatValue takes as its second
        // argument: slot 0 is "One", slot 1 "Uno", slot 2 "Eins".
        One.Text = {"One", "Uno", "Eins", "", ""};
        Two.Text = {"Two", "Due", "Zwei", "", ""};
        SecondTwo.Text = {"Second two", "", "", "", ""};
        // Value 2 appears twice to show that the first match wins, and 9 has a null text to
        // separate "no match" from "match without a text".
        const std::pair<quint16, LangAnsiString*> items[] = {{1, &One}, {2, &Two}, {2, &SecondTwo}, {9, nullptr}};
        for (size_t i = 0; i < 4; ++i) {
            Enumeration.Items[i]->Value = items[i].first;
            Enumeration.Items[i]->Text = items[i].second;
        }
    }
};

// The parameter only borrows the enumeration, so the caller keeps it alive. The type goes through
// qint16, which keeps negative types such as -1 negative.
PARAMETER OfType(int type, TENUMERATED* enumeration = nullptr)
{
    PARAMETER p;
    p.Type = static_cast<qint16>(type);
    p.Enumeration = enumeration;
    return p;
}

} // namespace

class TestValueFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("withEnumeration");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("text");
        // The order streamed here must follow the addColumn calls, not the order of the lambda's
        // arguments: withEnum comes last as an argument because it has a default, but is the
        // second column.
        const auto row = [](const char* name, int type, int raw, const char* text, bool withEnum = false) {
            QTest::newRow(name) << type << withEnum << raw << QString::fromUtf8(text);
        };
        // Worked examples
        row("type 50 plain integer", 50, 40000, "40000");
        // In a fixed point type the last digit gives the decimals and the tens digit the width.
        // Type 42 has width 4 and two decimals, so 1234 becomes 1234 / 100 = 12.34.
        row("type 42 two decimals", 42, 1234, "12.34");
        row("type 21 one decimal below one", 21, 7, "0.7");
        // Types from 100 on can be signed: 65535 read as a signed 16-bit number is -1, and -1 /
        // 100 gives -0.01. Values that are not negative get a plus sign.
        row("type 142 signed negative", 142, 65535, "-0.01");
        row("type 142 signed positive", 142, 12, "+0.12");
        // Width 1 cannot hold three decimals, so the value falls back to a plain integer.
        row("type 13 decimals exceed width", 13, 1234, "1234");
        row("type 16 hex", 16, 2748, "0x0ABC");
        // The text has exactly eleven binary digits and a "b", so 5 (101) is filled up with eight
        // zeros.
        row("type 19 bits", 19, 5, "00000000101b");
        // The day is in the low five bits, the month in the next four and the year in the upper
        // seven: 0x0421 gives day 1, month 1 and year 2, shown as 02.
        row("type 26 date", 26, 0x0421, "1/1/02");
        // Fixed point
        row("type 142 zero has a plus", 142, 0, "+0.00");
        // The magnitude 32768 does not fit in a signed 16-bit number, so negating the value in 16
        // bits would break this row.
        row("type 142 most negative", 142, 32768, "-327.68");
        row("type 142 largest positive", 142, 32767, "+327.67");
        row("type 42 above the signed range stays unsigned", 42, 65535, "655.35");
        row("type 40 width 4 no decimals", 40, 1234, "1234");
        row("type 45 five decimals exceed width 4", 45, 12345, "12345");
        row("type 43 three decimals", 43, 1250, "1.250");
        row("type 43 leading zeros after the point", 43, 5, "0.005");
        row("type 31 zero", 31, 0, "0.0");
        row("type 11", 11, 5, "0.5");
        row("type 99 nine decimals", 99, 12345, "0.000012345");
        // 65496 - 65536 = -40; without decimals there is no point either.
        row("type 130 signed without decimals", 130, 65496, "-40");
        row("type 130 positive", 130, 25, "+25");
        row("type 121 signed one decimal", 121, 65436, "-10.0");
        row("type 190 signed, width 9", 190, 5, "+5");
        // A tens digit of 0 means no width, and then the value stays unsigned although the type is
        // above 100.
        row("type 105 width 0 is an unsigned integer", 105, 65535, "65535");
        row("type 200 width 0 is an unsigned integer", 200, 65535, "65535");
        row("type 250 signed integer", 250, 65535, "-1");
        row("type 4 width 0", 4, 7, "7");
        row("type 17 shown as type 42", 17, 1234, "12.34");
        // Hex, bits, dates
        row("type 16 zero", 16, 0, "0x0000");
        row("type 16 all bits", 16, 65535, "0xFFFF");
        row("type 19 only eleven bits", 19, 0xFFFF, "11111111111b");
        row("type 26 first day of 2000", 26, 0x21, "1/1/00");
        row("type 26 last day of 1999", 26, 0xC79F, "12/31/99");
        // Multi-register types alone are plain integers
        row("type 5 as integer", 5, 0x4142, "16706");
        row("type 7 as integer", 7, 65, "65");
        row("type 27 as integer", 27, 40, "40");
        row("type 28 as integer", 28, 30720, "30720");
        row("type 29 as integer", 29, 72, "72");
        // Enumerated
        row("type 0 item text", 0, 1, "One", true);
        row("type 1 first of two equal values", 1, 2, "Two", true);
        // The low byte of 0x0102 is 2, which finds "Two". The next row gives the same raw value to
        // type 2, which compares all of 258, finds nothing and shows the number.
        row("type 3 compares the low byte", 3, 0x0102, "Two", true);
        row("type 2 compares the whole value", 2, 0x0102, "258", true);
        row("negative type is enumerated", -1, 1, "One", true);
        row("no matching item: unsigned integer", 0, 65535, "65535", true);
        // The match decides, not the text: value 9 is found, so the result is empty and not "9".
        row("item without a text", 0, 9, "", true);
        row("no enumeration: unsigned integer", 0, 65535, "65535");
        // Width 1 with two decimals falls back to the integer "1"; a lookup in the enumeration
        // would have given "One".
        row("type 12 with an enumeration is fixed point", 12, 1, "1", true);
    }
    void formatValue()
    {
        QFETCH(int, type);
        QFETCH(bool, withEnumeration);
        QFETCH(int, raw);
        QFETCH(QString, text);
        TEnumFixture fixture;
        const PARAMETER p = OfType(type, withEnumeration ? &fixture.Enumeration : nullptr);
        QCOMPARE(p.FormatValue(static_cast<quint16>(raw), 0), text);
    }

    // Slots run from 0 to 4, so slot 5 is the first one past the end and must give an empty text.
    void enumerationTextOfTheLanguageSlot()
    {
        TEnumFixture fixture;
        const PARAMETER p = OfType(0, &fixture.Enumeration);
        QCOMPARE(p.FormatValue(2, 2), QStringLiteral("Zwei"));
        QCOMPARE(p.FormatValue(1, 1), QStringLiteral("Uno"));
        QCOMPARE(p.FormatValue(1, 5), QString());
    }

    void multiRegister_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, int type, int index, int raw, const QString& text) {
            QTest::newRow(name) << type << index << raw << text;
        };
        row("type 5 high byte first", 5, 0, 0x4858, "HX");
        row("type 5 later register", 5, 3, 0x3454, "4T");
        // 0x4100 holds "A" and a zero byte, which is left out of the text and not shown as a
        // character.
        row("type 5 zero byte is padding", 5, 1, 0x4100, "A");
        row("type 5 code page characters", 5, 2, 0xE4FC, u"\u00E4\u00FC"_qs);
        row("type 5 euro sign", 5, 2, 0x8020, u"\u20AC "_qs);
        // The first register of type 7 uses only its low byte: 0x41 is "A", and the 0x42 above it
        // is ignored.
        row("type 7 first register one character", 7, 0, 0x4241, "A");
        row("type 7 later register two characters", 7, 1, 0x3236, "26");
        // The low five bits hold the hour and the bits above them the weekday, with 1 for Sunday.
        row("type 27 hour register", 27, 1, (1 << 5) | 8, "Sunday:08");
        // The minute sits above the low ten bits. Those hold the seconds times ten, so 150 gives
        // 15, and 599 in the next row is cut to 59, not rounded up to 60.
        row("type 27 minute and second register", 27, 0, (30 << 10) | 150, ":30:15");
        row("type 27 last second of an hour", 27, 0, (59 << 10) | 599, ":59:59");
        row("type 27 Saturday evening", 27, 1, (7 << 5) | 23, "Saturday:23");
        row("type 27 weekday 0", 27, 1, 0, "Day:00");
        row("type 28 hour", 28, 1, 8, "08");
        // The hour is masked to five bits but not checked against 23, so all bits set gives 31.
        row("type 28 hour bits only", 28, 1, 0xFFFF, "31");
        row("type 28 minute", 28, 0, (30 << 10) | 15, ":30");
        row("type 29 weekday and hour", 29, 1, (2 << 5) | 8, "Monday:08");
        row("type 29 minute without seconds", 29, 0, (30 << 10) | 150, ":30");
        // A type without a multi-register layout answers "!" for whatever index is asked.
        row("type 50 has no registers", 50, 0, 5, "!");
        row("type 42 has no registers", 42, 1, 5, "!");
        row("type 0 has no registers", 0, 0, 5, "!");
    }
    void multiRegister()
    {
        QFETCH(int, type);
        QFETCH(int, index);
        QFETCH(int, raw);
        QFETCH(QString, text);
        QCOMPARE(OfType(type).FormatMultiRegisterValue(index, static_cast<quint16>(raw)), text);
    }

    void joinedValues()
    {
        // Text types join in register order, weekday and time types register 1 first.
        const std::array<quint16, 4> model{0x4858, 0x3230, 0x302D, 0x3454};
        QCOMPARE(OfType(5).JoinedValueText(model), QStringLiteral("HX200-4T"));

        const std::array<quint16, 6> serial{0x0041, 0x3236, 0x3132, 0x3334, 0x3536, 0x3738};
        QCOMPARE(OfType(7).JoinedValueText(serial), QStringLiteral("A2612345678"));

        // Register 0 carries the minute and seconds and register 1 the weekday and hour, so the
        // joined text starts with the second argument.
        const auto joined = [](int type, quint16 reg0, quint16 reg1) {
            const std::array<quint16, 2> raws{reg0, reg1};
            return OfType(type).JoinedValueText(raws);
        };
        QCOMPARE(joined(27, (30 << 10) | 150, (1 << 5) | 8), QStringLiteral("Sunday:08:30:15"));
        QCOMPARE(joined(28, 30 << 10, 8), QStringLiteral("08:30"));
        QCOMPARE(joined(29, 30 << 10, (2 << 5) | 8), QStringLiteral("Monday:08:30"));

        // Fewer raw values than the type has registers: nothing is read past them.
        QVERIFY(OfType(5).JoinedValueText(std::span(model).first(3)).isEmpty());
        // Type 27 needs two registers and gets one, so the whole text is empty instead of half a
        // time.
        QVERIFY(OfType(27).JoinedValueText(std::span(serial).first(1)).isEmpty());
    }

    void twoDigitText_data()
    {
        QTest::addColumn<uint>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0u << "00";
        QTest::newRow("7") << 7u << "07";
        QTest::newRow("10") << 10u << "10";
        // Two digits are the least, not the most: a longer number is padded by nothing and keeps
        // all its digits.
        QTest::newRow("123") << 123u << "123";
    }
    void twoDigitText()
    {
        QFETCH(uint, n);
        QFETCH(QString, text);
        QCOMPARE(PARAMETER::TwoDigitText(n), text);
    }

    void dayNames()
    {
        const QStringList names{"Day", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
                                "UNKNOWN!", "UNKNOWN!"};
        for (int n = 0; n < names.size(); ++n)
            QCOMPARE(PARAMETER::DayName(static_cast<unsigned>(n)), names[n]);
        // The largest unsigned value checks that the upper bound holds for every number past
        // Saturday, not just for 8 and 9.
        QCOMPARE(PARAMETER::DayName(0xFFFFFFFFu), QStringLiteral("UNKNOWN!"));
    }

    void scaledValue_data()
    {
        QTest::addColumn<int>("type");
        // The sign of the minimum decides how the raw value is read: with a negative minimum it is
        // a signed 16-bit number, otherwise unsigned.
        QTest::addColumn<int>("minimum");   // as the DPF file gives it
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("scaled");
        QTest::newRow("type 21, negative minimum: signed") << 21 << -100 << 65535 << -0.1;
        QTest::newRow("type 21, minimum 0: unsigned") << 21 << 0 << 65535 << 6553.5;
        QTest::newRow("type 42") << 42 << 0 << 6000 << 60.0;
        QTest::newRow("type 42, 400.00 above the signed range") << 42 << 1000 << 40000 << 400.0;
        QTest::newRow("type 42, 327.67 the last signed value") << 42 << 0 << 32767 << 327.67;
        // 40000 - 65536 = -25536, and divided by 100 that is -255.36. With a minimum of 1000 the
        // same raw value gave 400.0 above.
        QTest::newRow("type 42, negative minimum: 40000 is negative") << 42 << -1 << 40000 << -255.36;
        QTest::newRow("type 31") << 31 << 0 << 73 << 7.3;
        QTest::newRow("type 17 as 42") << 17 << 0 << 1234 << 12.34;
        QTest::newRow("type 50, negative minimum: the signed integer") << 50 << -32768 << 65535 << -1.0;
        QTest::newRow("type 50, minimum 0: the unsigned integer") << 50 << 0 << 65535 << 65535.0;
        // The last digit of the type counts as decimals here even for types displayed in another
        // way: 7000 / 1000 = 7.0 for type 3, and 1000 / 10^9 for type 19.
        QTest::newRow("type 3 takes three decimals") << 3 << 0 << 7000 << 7.0;
        QTest::newRow("type 19 nine decimals") << 19 << 0 << 1000 << 0.000001;
        QTest::newRow("type 16") << 16 << -1 << 1234 << 0.0;
        QTest::newRow("type 2") << 2 << 0 << 5 << 0.0;
        QTest::newRow("type 0") << 0 << 0 << 5 << 0.0;
        QTest::newRow("negative type") << -3 << 0 << 5 << 0.0;
        QTest::newRow("type 142") << 142 << -1 << 5 << 0.0;
    }
    void scaledValue()
    {
        QFETCH(int, type);
        QFETCH(int, minimum);
        QFETCH(int, value);
        QFETCH(double, scaled);
        PARAMETER p = OfType(type);
        // Stored as the DPF reader stores it: the low 16 bits.
        p.Minimum = static_cast<quint16>(minimum);
        TPARAMETER_DATA cell;
        // The cell refers to the local parameter by pointer, so both must live until the
        // comparison.
        cell.Parameter = &p;
        cell.Value = static_cast<quint16>(value);
        QCOMPARE(cell.GetScaledValue(), scaled);
    }

    // Without a parameter there are no decimals to apply, so the result is 0.0 whatever Value
    // holds. The other checks fix the defaults of a new cell.
    void scaledValueOfAnEmptyCell()
    {
        TPARAMETER_DATA cell;
        cell.Value = 100;
        QCOMPARE(cell.GetScaledValue(), 0.0);
        QCOMPARE(cell.InGroup, false);
        QCOMPARE(cell.Status, 0);
        QCOMPARE(cell.PreviousStatus, 0);
    }

    void registerCount_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::newRow("text of 8") << 5 << 4;
        // The first register holds one character and the other five hold two each: 1 + 5 * 2 = 11.
        QTest::newRow("text of 11") << 7 << 6;
        QTest::newRow("weekday and time") << 27 << 2;
        QTest::newRow("time") << 28 << 2;
        QTest::newRow("weekday, hour, minute") << 29 << 2;
        for (int type : {0, 3, 6, 16, 17, 19, 26, 30, 50, 142})
            QTest::addRow("type %d", type) << type << 1;
    }
    void registerCount()
    {
        QFETCH(int, type);
        QFETCH(int, count);
        QCOMPARE(PARAMETER::RegisterCount(type), count);
        QCOMPARE(OfType(type).RegisterCount(), count);
    }
};

QTEST_GUILESS_MAIN(TestValueFormat)
#include "test_value_format.moc"
