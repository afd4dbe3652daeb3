// The section parsers: how each section's lines become the records of a
// definition, the references between them, and what a damaged file gives.
#include "DPFDefinition.h"
#include "DPFTestFiles.h"

#include <QTest>

namespace {

// A null record comes back as the word <null>, so a missing text record cannot pass for an empty
// text in a comparison. The slot is not checked; the callers here pass 0 to 4.
QString Slot(const LangAnsiString* text, int slot)
{
    return text ? text->Text[static_cast<size_t>(slot)] : QStringLiteral("<null>");
}

// Parameters numbered as given, every one at register 40000 + number.
QStringList ParameterLines(std::initializer_list<int> numbers)
{
    // The header is part of the result, so the list can be joined with other sections and handed
    // whole to any of the parsers.
    QStringList lines{"[Parameters]"};
    // Number 5 gives "5, 0, 50, 0, 100, 0, 0, 40005, 0, h.pdf, 0, 0, 0". Repeated numbers are kept
    // in the order given, which findParameterIndex relies on.
    for (int n : numbers)
        lines << QStringLiteral("%1, 0, 50, 0, 100, 0, 0, %2, 0, h.pdf, 0, 0, 0").arg(n).arg(40000 + n);
    return lines;
}

// Keeps the order and any repeats of the member list, since both are part of what the group tests
// compare. Neither the group nor a member may be null.
QList<int> MemberNumbers(const PARAMETER_GROUP* group)
{
    QList<int> numbers;
    for (const PARAMETER* p : group->Parameters)
        numbers << p->Number;
    return numbers;
}

// Runs the callable and returns the message of an EConvertError. Any other exception passes
// through and fails the test, and a call that does not throw gives a marker text that shows up
// plainly in the comparison.
template <typename F>
QString ConversionError(F&& parse)
{
    try {
        parse();
    } catch (const EConvertError& e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot it is named after. Every test builds its own definition, so none depends on
// another. Most tests hand lines straight to the parsers; a few go through Load with a temporary
// file. Where records refer to each other, the section referred to is read first: strings, then
// enumerations, parameters, and the sections that name parameters.
class TestDPFSections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The control map exists from construction, with a count of 0, while Monitor and FactoryReset
    // stay null until their section supplies a record. A value of -1 stands for no application
    // parameter and for a parameter not found.
    void newDefinition()
    {
        TDPFDefinition d;
        QCOMPARE(d.ApplicationParameter, -1);
        QVERIFY(d.Operate);
        QCOMPARE(d.Operate->Count, 0);
        QCOMPARE(d.ParameterCount, 0);
        QVERIFY(!d.Monitor);
        QVERIFY(!d.FactoryReset);
        QCOMPARE(d.FindParameterIndex(1), -1);
    }

    void fileWithoutSectionsLoadsEmpty()
    {
        // Declared before the definition and kept to the end of the test, because the directory
        // and the file in it are deleted when this object is destroyed.
        QTemporaryDir dir;
        TDPFDefinition d;
        d.FileName = WriteFile(dir, "empty.dpf", DPFBytes({"just text"}));
        QVERIFY(d.Load());
        // The count is one more than the number of [Strings] lines, so no lines give 1, just as
        // seven lines give 8 in textTable.
        QCOMPARE(d.StringCount, 1);
        QVERIFY(d.Enums.empty());
        QCOMPARE(d.EnumCount, 0);
        // Without lines the fault arrays have no elements at all, not even the unused slot 0 that
        // they have once a section holds lines.
        QVERIFY(d.ActiveFaults.empty());
        QVERIFY(d.FaultHistory.empty());
        QVERIFY(d.FaultCodes.empty());
        QCOMPARE(d.FaultCodeCount, 0);
        QVERIFY(d.Operate);
        QCOMPARE(d.Operate->PolledCount, 0);
        QVERIFY(!d.FactoryReset);
        QCOMPARE(d.ApplicationParameter, -1);
        QCOMPARE(d.Revision.ProductIDCode, quint16(0));
    }

    // A [Language] line gives the field of a string line that holds that language's text, counting
    // the text number as field 0. With "Deutsch, 2", the line "5, Speed, Drehzahl" puts Drehzahl
    // into the German slot, which is slot 2 whatever the column.
    void languageColumns_data()
    {
        QTest::addColumn<QStringList>("language");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("slots");
        QTest::newRow("English and German columns")
            << QStringList{"English, 1", "Deutsch, 2"} << "5, Speed, Drehzahl"
            << QStringList{"Speed", "", "Drehzahl", "", ""};
        QTest::newRow("column without a blank after the comma")
            << QStringList{"English,1", "Deutsch,   2"} << "5, Speed, Drehzahl"
            << QStringList{"Speed", "", "Drehzahl", "", ""};
        // Fields 2 and 3 have no language, so they go to the slot of field 1 and each replaces the
        // text before it: One, then Two, then Three.
        QTest::newRow("fields without a column keep the current slot")
            << QStringList{"English, 1"} << "5, One, Two, Three" << QStringList{"Three", "", "", "", ""};
        QTest::newRow("the later line for a language counts")
            << QStringList{"English, 1", "English, 2"} << "5, One, Two" << QStringList{"Two", "", "", "", ""};
        // Neither spelling of English is recognised, so field 1 has no column. Its text A still
        // lands in slot 0, the slot a line starts with, while the French column sends B to slot 4.
        QTest::newRow("name compared exactly")
            << QStringList{"english, 2", " English, 2", "Francais, 2"} << "5, A, B" << QStringList{"A", "", "", "", "B"};
        // This row fixes the slot order: English 0, Italiano 1, Deutsch 2, Espanol 3, Francais 4.
        QTest::newRow("all five languages")
            << QStringList{"English, 1", "Italiano, 2", "Deutsch, 3", "Espanol, 4", "Francais, 5"} << "5, a, b, c, d, e"
            << QStringList{"a", "b", "c", "d", "e"};
        // The column is converted only after the name is recognised. Otherwise the x would raise
        // the error that badLanguageColumn expects for a known language.
        QTest::newRow("unknown language ignored, even without a number")
            << QStringList{"English, 1", "Klingon, x", "no comma"} << "5, A" << QStringList{"A", "", "", "", ""};
        // Only a field that consists of the single character is replaced; with another character
        // after it, the text stays as it is.
        QTest::newRow("inverted question mark means Ohm")
            << QStringList{"English, 1", "Deutsch, 2"} << u"5, \u00BF, \u00BFx"_qs
            << QStringList{"Ohm", "", u"\u00BFx"_qs, "", ""};
        // An empty field 2 would have no column, stay in slot 0 and wipe out Speed, so Speed
        // surviving shows that no such field was stored.
        QTest::newRow("a final comma adds no empty text")
            << QStringList{"English, 1"} << "5, Speed," << QStringList{"Speed", "", "", "", ""};
        QTest::newRow("nor does a final comma and a blank")
            << QStringList{"English, 1"} << "5, Speed, " << QStringList{"Speed", "", "", "", ""};
        // The empty field still counts as field 1, so Drehzahl remains field 2 and reaches the
        // German slot.
        QTest::newRow("an empty middle field is an empty text")
            << QStringList{"English, 1", "Deutsch, 2"} << "5, , Drehzahl" << QStringList{"", "", "Drehzahl", "", ""};
    }
    void languageColumns()
    {
        QFETCH(QStringList, language);
        QFETCH(QString, line);
        QFETCH(QStringList, slots);
        TDPFDefinition d;
        // The four filler lines make the table long enough. Five lines allow the numbers 0 to 6,
        // whereas the tested line alone would allow 0 to 2, and text 5 would be dropped.
        d.ReadStrings(QStringList{"[Language]"} + language + QStringList{"[Strings]", "1, x", "2, y", "3, z", "4, w", line});
        QStringList actual;
        for (int s = 0; s < 5; ++s)
            actual << Slot(d.StringAt(5), s);
        QCOMPARE(actual, slots);
    }

    // The size of the table follows from the number of lines, not from the numbers in them: 7
    // lines give a count of 8 and, with slot 0, 9 records. Numbers outside that range, here -1 and
    // 2000000000, are dropped without an error and without enlarging the table.
    void textTable()
    {
        TDPFDefinition d;
        d.ReadStrings({"[Language]", "English, 1", "[Strings]", "1, Hz", "3, Volt", ", Zero", "3, Volt again", "7, Seven",
                       "-1, Negative", "2000000000, Far"});
        // Seven lines: numbers 0 to 8 exist, every slot holds a text record.
        QCOMPARE(d.StringCount, 8);
        QCOMPARE(int(d.Strings.size()), 9);
        for (const auto& s : d.Strings)
            QVERIFY(s);
        QCOMPARE(Slot(d.StringAt(1), 0), QStringLiteral("Hz"));
        // Of two lines with the same number, the later one wins.
        QCOMPARE(Slot(d.StringAt(3), 0), QStringLiteral("Volt again"));
        // The line with nothing before its comma is read as number 0.
        QCOMPARE(Slot(d.StringAt(0), 0), QStringLiteral("Zero"));
        QCOMPARE(Slot(d.StringAt(7), 0), QStringLiteral("Seven"));
        // No line names 8, yet its record exists and is merely empty. Null is returned only for
        // numbers outside 0 to 8.
        QVERIFY(d.StringAt(8));
        QVERIFY(!d.StringAt(9));
        QVERIFY(!d.StringAt(-1));
        // LangText accepts a null record as well as a slot beyond the five languages and gives an
        // empty string for both, so callers need no check of their own.
        QCOMPARE(LangText(d.StringAt(99)), QString());
        QCOMPARE(LangText(d.StringAt(1), 7), QString());
    }

    // Unlike the number of a text, which may be empty and then reads as 0, the column of a known
    // language has to be a number, or the parser throws.
    void badLanguageColumn_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing after the comma") << "English," << "'' is not a valid integer value";
        QTest::newRow("a word for a column") << "Deutsch, two" << "'two' is not a valid integer value";
    }
    void badLanguageColumn()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        TDPFDefinition d;
        QCOMPARE(ConversionError([&] { d.ReadStrings({"[Language]", line}); }), message);
    }

    // In an [Enum] line, field 1 is the id, field 2 the value and field 3 the number of the text.
    // Items with the same id must stand together, in ascending id order, because the parser goes
    // through the lines once while it counts up the ids.
    void enumerations()
    {
        TDPFDefinition d;
        const QStringList lines{"[Strings]", "1, Off", "2, On", "3, Slow", "4, Fast", "5, x", "[Enum]",
                                "0, 0, 0, 1", "0, 0, 1, 2", "0, 2, 0, 3", "0, 1, 1, 4"};
        // Strings come first, so that the text numbers of the items can be turned into records.
        d.ReadStrings(lines);
        d.ReadEnums(lines);
        // Ids 0, 0, 2, 1: two slots (the last line's id is 1); the runs of ids 2 and 1 are never reached.
        QCOMPARE(d.EnumCount, 2);
        QCOMPARE(int(d.Enums.size()), 2);
        // After the two lines of id 0 the walk waits for id 1 but meets id 2, so slot 1 stays null
        // although a later line carries that id.
        QVERIFY(!d.EnumAt(1));
        const TENUMERATED* e = d.EnumAt(0);
        QVERIFY(e);
        QCOMPARE(e->Count, 2);
        QCOMPARE(e->Items[1]->EnumId, 0u);
        QCOMPARE(e->Items[1]->Value, quint16(1));
        QCOMPARE(LangText(e->Items[0]->Text), QStringLiteral("Off"));
        QCOMPARE(LangText(e->Items[1]->Text), QStringLiteral("On"));
        QVERIFY(!d.EnumAt(-1));
        QVERIFY(!d.EnumAt(2));
    }

    // Ids may skip numbers as long as they ascend. The last id, 3, gives four slots, and those of
    // the unused ids 0 and 2 are null.
    void enumerationRuns()
    {
        TDPFDefinition d;
        d.ReadEnums({"[Enum]", "0, 1, 5, 0", "0, 1, 6, 0", "0, 3, 65537, 9999", "0, 3, 2 , 0"});
        QCOMPARE(d.EnumCount, 4);
        QVERIFY(!d.EnumAt(0));
        QVERIFY(!d.EnumAt(2));
        QCOMPARE(d.EnumAt(1)->Count, 2);
        QCOMPARE(d.EnumAt(3)->Count, 2);
        // 65537 is 65536 + 1, which leaves 1.
        QCOMPARE(d.EnumAt(3)->Items[0]->Value, quint16(1));   // low 16 bits
        QVERIFY(!d.EnumAt(3)->Items[0]->Text);                // text number outside the table
        // The blank before the comma in "2 , 0" does not disturb the conversion.
        QCOMPARE(d.EnumAt(3)->Items[1]->Value, quint16(2));
    }

    // The id of the last line sets the size of the table, so a single damaged line could ask for a
    // huge one. Ids below 0 or above 65535 are refused with EDPFError instead of EConvertError,
    // because the text itself is a proper number.
    void absurdEnumerationIdIsALoadError_data()
    {
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("two thousand million") << "0, 2000000000, 0, 0";
        QTest::newRow("just beyond the limit") << "0, 65536, 0, 0";
        QTest::newRow("negative") << "0, -5, 0, 0";
    }
    void absurdEnumerationIdIsALoadError()
    {
        QFETCH(QString, lastLine);
        TDPFDefinition d;
        QVERIFY_THROWS_EXCEPTION(EDPFError, d.ReadEnums({"[Enum]", "0, 0, 0, 0", lastLine}));
        // The first line is valid, but nothing of it is kept once the last id has been refused.
        QVERIFY(d.Enums.empty());
    }

    // The other side of the limit: 65535 is accepted and gives 65536 slots. A single line is
    // enough, since ids without lines are simply passed over.
    void largestEnumerationId()
    {
        TDPFDefinition d;
        d.ReadEnums({"[Enum]", "0, 65535, 7, 0"});
        QCOMPARE(d.EnumCount, 65536);
        QCOMPARE(d.EnumAt(65535)->Items[0]->Value, quint16(7));
    }

    // The first parameter line gives nearly every field a different value, so that two swapped
    // fields would show. The two [Enum] lines are needed too: with fewer, small type numbers are
    // turned into 50, as typesOfASmallEnumSection shows.
    void parameterFields()
    {
        TDPFDefinition d;
        const QStringList lines{"[Strings]", "1, Speed", "2, rpm", "[Enum]", "0, 0, 0, 1", "0, 0, 1, 2",
                                "[Parameters]", "7, 1, 121, 65436, 100, 2, 4, 40123, 65535, Drive.pdf, 42, 3, 1",
                                "8, 2, 2, 0, 1, 0, 1, 40001, 1, x.hlp, 0, 0, 01",
                                "9, 1, 31, 0, 1, 65535, 0, 39999, 0, , 0, 0, 0",
                                "10, 1, 12, 0, 1, 5, 0, 105537, 0, , 0, 0, 0"};
        d.ReadStrings(lines);
        d.ReadEnums(lines);
        d.ReadParameters(lines);
        QCOMPARE(d.ParameterCount, 4);
        // Parameters are counted from 1 and slot 0 stays null, so loops over them run from 1 up to
        // and including ParameterCount.
        QVERIFY(!d.Parameters[0]);
        const PARAMETER& p = *d.Parameters[1];
        QCOMPARE(p.Number, 7);
        QCOMPARE(p.NameIndex, 1);
        QCOMPARE(LangText(p.Name), QStringLiteral("Speed"));
        QCOMPARE(p.Type, qint16(121));
        QCOMPARE(p.Minimum, quint16(65436));
        QCOMPARE(p.Maximum, quint16(100));
        // Field 5 has two meanings, chosen by the type. For types 121 and 31 here it is the number
        // of the units text; for types 2 and 12 it is an enumeration id.
        QCOMPARE(p.UnitsIndex, 2);
        QCOMPARE(LangText(p.Units), QStringLiteral("rpm"));
        QVERIFY(!p.Enumeration);
        QCOMPARE(p.Access, quint16(4));
        // The file gives register numbers from 40000 on, and the record keeps the offset: 40123 -
        // 40000 = 123.
        QCOMPARE(p.ModbusAddress, quint16(123));
        QCOMPARE(p.Default, quint16(65535));
        QCOMPARE(p.HelpFile, QStringLiteral("Drive.pdf"));
        QCOMPARE(p.HelpContext, 42);
        QCOMPARE(p.EditMode, quint16(3));
        QVERIFY(p.ModelDependent);

        const PARAMETER& q = *d.Parameters[2];
        QCOMPARE(q.Type, qint16(2));
        QCOMPARE(q.Enumeration, d.EnumAt(0));
        QVERIFY(!q.Units);
        QCOMPARE(q.ModbusAddress, quint16(1));
        QVERIFY(!q.ModelDependent);   // "01" is not "1"

        const PARAMETER& r = *d.Parameters[3];
        QCOMPARE(r.UnitsIndex, -1);   // 65535 read as a signed 16-bit number
        QVERIFY(!r.Units);
        // 39999 - 40000 is -1, which as an unsigned 16-bit number is 65535.
        QCOMPARE(r.ModbusAddress, quint16(65535));
        QCOMPARE(r.HelpFile, QString());

        const PARAMETER& s = *d.Parameters[4];
        QCOMPARE(s.EnumId, 5);
        QVERIFY(!s.Enumeration);      // id beyond the enumerations
        QCOMPARE(s.ModbusAddress, quint16(105537 - 40000));   // low 16 bits of 65537
    }

    // With fewer than two [Enum] lines, types 0, 3 and 9 are read as 50, while 12 and above stay
    // as they are. The last column tells whether the type 12 parameter finds enumeration 0, which
    // needs just one line.
    void typesOfASmallEnumSection_data()
    {
        QTest::addColumn<QStringList>("enumLines");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<bool>("enumerationOf12");
        QTest::newRow("one [Enum] line") << QStringList{"0, 0, 0, 0"} << QList<int>{50, 50, 50, 12, 19, 42} << true;
        QTest::newRow("no [Enum] lines") << QStringList{} << QList<int>{50, 50, 50, 12, 19, 42} << false;
        QTest::newRow("two [Enum] lines") << QStringList{"0, 0, 0, 0", "0, 0, 1, 0"} << QList<int>{0, 3, 9, 12, 19, 42}
                                          << true;
    }
    void typesOfASmallEnumSection()
    {
        QFETCH(QStringList, enumLines);
        QFETCH(QList<int>, types);
        QFETCH(bool, enumerationOf12);
        QStringList lines = QStringList{"[Enum]"} + enumLines + QStringList{"[Parameters]"};
        // Field 5 is 0 in each line, so it means units text 0 or enumeration 0, depending on the
        // type that results.
        for (int type : {0, 3, 9, 12, 19, 42})
            lines << QStringLiteral("1, 0, %1, 0, 0, 0, 0, 40001, 0, , 0, 0, 0").arg(type);
        TDPFDefinition d;
        // There is no [Strings] section, but the call still creates the record of text 0, which
        // the check of Units at the end needs.
        d.ReadStrings(lines);
        d.ReadEnums(lines);
        d.ReadParameters(lines);
        QList<int> actual;
        for (int i = 1; i <= d.ParameterCount; ++i)
            actual << d.Parameters[static_cast<size_t>(i)]->Type;
        QCOMPARE(actual, types);
        QCOMPARE(d.Parameters[4]->Enumeration != nullptr, enumerationOf12);
        // A type that became 50 reads field 5 as units.
        QVERIFY(enumLines.size() >= 2 || d.Parameters[1]->Units);
    }

    // If the family name occurs anywhere in the path, folder included, the parameters are sorted
    // by Modbus address; otherwise they keep the order of the lines. The match is case-sensitive.
    void parametersSortedForOneFamily_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("ordinary file keeps line order") << "/dpf/HX200.dpf" << QList<int>{1, 2, 3, 4};
        QTest::newRow("family name in the folder") << "/dpf/R7Q_drives/a.dpf" << QList<int>{3, 1, 4, 2};
        QTest::newRow("family name in the file") << "/dpf/R7Q_10.dpf" << QList<int>{3, 1, 4, 2};
        QTest::newRow("letter case counts") << "/dpf/r7q_10.dpf" << QList<int>{1, 2, 3, 4};
    }
    void parametersSortedForOneFamily()
    {
        QFETCH(QString, fileName);
        QFETCH(QList<int>, order);
        TDPFDefinition d;
        // Only the name matters here. The lines are passed in directly and no file is opened.
        d.FileName = fileName;
        // Parameter 3 at address 5, 1 and 4 share address 10 (file order kept), 2 at 65535 (unsigned).
        d.ReadParameters({"[Parameters]", "1, 0, 50, 0, 0, 0, 0, 40010, 0, , 0, 0, 0",
                          "2, 0, 50, 0, 0, 0, 0, 39999, 0, , 0, 0, 0", "3, 0, 50, 0, 0, 0, 0, 40005, 0, , 0, 0, 0",
                          "4, 0, 50, 0, 0, 0, 0, 40010, 0, , 0, 0, 0"});
        QList<int> actual;
        for (int i = 1; i <= d.ParameterCount; ++i)
            actual << d.Parameters[static_cast<size_t>(i)]->Number;
        QCOMPARE(actual, order);
        // The index is the position after sorting, so in the sorted cases parameter 3, third in
        // the file, is found at 1.
        QCOMPARE(d.FindParameterIndex(order[0]), 1);
    }

    // The index counts from 1 and the first match wins. Searching for 0 must give null as well,
    // without tripping over the empty slot 0.
    void findParameterIndex()
    {
        TDPFDefinition d;
        d.ReadParameters(ParameterLines({5, 9, 5, 11}));
        QCOMPARE(d.FindParameterIndex(5), 1);   // the lower of two
        QCOMPARE(d.FindParameterIndex(11), 4);
        QCOMPARE(d.FindParameterIndex(6), -1);
        QCOMPARE(d.FindParameter(9), d.Parameters[2].get());
        QVERIFY(!d.FindParameter(0));
    }

    // A [Groups] line fills the slot of its own number, not of its position. Six lines give slots
    // 1 to 6, so the lines numbered 0 and 99 are ignored, though they still count towards
    // GroupCount. In [Parameter List], field 1 is the group and field 2 the parameter.
    void groups()
    {
        TDPFDefinition d;
        const QStringList lines = QStringList{"[Strings]", "1, Monitor", "2, Setup"} + ParameterLines({10, 11, 12, 13})
                                + QStringList{"[Groups]", "2, 2, 7, setup.pdf, 65537", "1, 1, 0, mon.pdf, 5", "4, 1, 0, x, 0",
                                              "1, 2, 0, again.pdf, 6", "0, 1, 0, x, 0", "99, 1, 0, x, 0",
                                              "[Parameter List]", "0, 1, 11", "0, 1, 10", "0, 1, 99", "0, 1, 11",
                                              "0, 3, 12", "0, 2, 13", "0, 2, 12", "0, 2, 10"};
        // Strings and parameters must be read before the groups, which look up their names and
        // members in them.
        d.ReadStrings(lines);
        d.ReadParameters(lines);
        d.ReadGroups(lines);
        QCOMPARE(d.GroupCount, 6);
        QCOMPARE(int(d.Groups.size()), 7);
        QVERIFY(!d.Groups[0]);

        const PARAMETER_GROUP* monitor = d.Groups[1].get();
        QCOMPARE(monitor->Number, 1);
        // Parameter 99 does not exist and is left out; a repeated member stays repeated.
        QCOMPARE(MemberNumbers(monitor), (QList<int>{11, 10, 11}));
        QCOMPARE(monitor->ParameterCount, 3);
        // The slot named twice is filled once; its other fields come from the later line.
        QCOMPARE(LangText(monitor->Name), QStringLiteral("Setup"));
        QCOMPARE(monitor->HelpFile, QStringLiteral("again.pdf"));
        QCOMPARE(monitor->HelpContext, quint16(6));

        const PARAMETER_GROUP* setup = d.Groups[2].get();
        // The walk for group 2 stops at the line of group 3: its later lines are no members.
        QCOMPARE(MemberNumbers(setup), QList<int>{});
        QCOMPARE(setup->Reserved, quint16(7));
        QCOMPARE(setup->HelpContext, quint16(1));   // low 16 bits of 65537

        // Slots that no line names (3, 5, 6) keep number 0 and no members.
        for (int slot : {3, 5, 6}) {
            QCOMPARE(d.Groups[static_cast<size_t>(slot)]->Number, 0);
            QCOMPARE(d.Groups[static_cast<size_t>(slot)]->ParameterCount, 0);
            QVERIFY(!d.Groups[static_cast<size_t>(slot)]->Name);
        }
        QCOMPARE(d.Groups[4]->Number, 4);
        QCOMPARE(d.Groups[4]->ParameterCount, 0);
    }

    // Members keep the order of the list, not that of the parameters. The last line also shows
    // that the walk stops before it reads the parameter field of a higher group: converting the x
    // would throw.
    void groupMembersInListOrder()
    {
        TDPFDefinition d;
        const QStringList lines = ParameterLines({1, 2, 3}) + QStringList{"[Groups]", "1, 0, 0, , 0", "2, 0, 0, , 0",
                                                                          "[Parameter List]", "0, 1, 3", "0, 1, 1",
                                                                          "0, 2, 2", "0, 2, 3", "0, 7, x"};
        d.ReadParameters(lines);
        d.ReadGroups(lines);
        QCOMPARE(MemberNumbers(d.Groups[1].get()), (QList<int>{3, 1}));
        QCOMPARE(MemberNumbers(d.Groups[2].get()), (QList<int>{2, 3}));
    }

    // For each group the walk skips lines of lower groups and ends at the first line of a higher
    // one. Group 1 takes parameter 1 and stops at the first line of group 2, so it misses
    // parameter 3. Group 2 passes over both lines of group 1 and gets 2 and 3.
    void memberWalkStopsAtAHigherGroup()
    {
        TDPFDefinition d;
        const QStringList lines = ParameterLines({1, 2, 3}) + QStringList{"[Groups]", "1, 0, 0, , 0", "2, 0, 0, , 0",
                                                                          "[Parameter List]", "0, 1, 1", "0, 2, 2",
                                                                          "0, 1, 3", "0, 2, 3"};
        d.ReadParameters(lines);
        d.ReadGroups(lines);
        QCOMPARE(MemberNumbers(d.Groups[1].get()), QList<int>{1});
        QCOMPARE(MemberNumbers(d.Groups[2].get()), (QList<int>{2, 3}));

        // Without [Groups] lines no member line is read at all.
        TDPFDefinition none;
        // The x would raise a conversion error if the line were looked at.
        none.ReadGroups({"[Groups]", "[Parameter List]", "0, x, 1"});
        QCOMPARE(none.GroupCount, 0);
    }

    // Unlike parameters, groups and faults, the controls are counted from 0 and there is no unused
    // slot. Several lines may carry the same key, and each keeps its own record.
    void controlMap()
    {
        TDPFDefinition d;
        const QStringList lines = ParameterLines({49, 50, 51, 12})
                                + QStringList{"[Operate]", "7, 8, STOP, 0, 49, 65528, 4, 0, 0",
                                              "1, 2, FOUT, 1, 12, 65535, 0, 3, 0",
                                              "1, 2, CFREQ, 01, 12, 65535, 0, 3, 0",
                                              "1, 2, FAULT STATUS, 1, 50, 8, 8, 1, 1",
                                              "1, 2, MAXFREQ, 1, 51, 65535, 0, 4, 0",
                                              "1, 2, FREQ1, 0, 51, 65535, 0, 2, 0",
                                              "1, 2, GHOST, 1, 65589, 65535, 0, 1, 0",
                                              "1, 2, STOP, 1, 49, 1, 2, 65539, 01"};
        d.ReadParameters(lines);
        d.ReadOperate(lines);
        const OPERATE_Controls& map = *d.Operate;
        QCOMPARE(map.Count, 8);
        QCOMPARE(int(map.Controls.size()), 8);
        // The base value is the first field of the first line; the later lines, which start with
        // 1, do not change it.
        QCOMPARE(map.BaseValue, quint16(7));

        const OPERATE& first = *map.Controls[0];
        QCOMPARE(first.Reserved0, quint16(7));
        QCOMPARE(first.Reserved1, quint16(8));
        QCOMPARE(first.Key, QStringLiteral("STOP"));
        QVERIFY(!first.Enabled);
        QCOMPARE(first.ParameterNumber, quint16(49));
        QCOMPARE(first.Parameter, d.FindParameter(49));
        QCOMPARE(first.Mask, quint16(65528));
        QCOMPARE(first.Bits, quint16(4));
        QCOMPARE(first.Kind, quint16(0));
        QVERIFY(!first.Invert);

        QVERIFY(map.Controls[2]->Enabled);                 // "01" converts to 1
        QVERIFY(map.Controls[3]->Invert);
        QCOMPARE(map.Controls[6]->ParameterNumber, quint16(53));   // low 16 bits of 65589
        QVERIFY(!map.Controls[6]->Parameter);              // no parameter 53
        // 65539 is 65536 + 3, so the kind is 3.
        QCOMPARE(map.Controls[7]->Kind, quint16(3));
        // Here 01 counts as set because the field is converted to a number, whereas ModelDependent
        // in a parameter line is compared as text.
        QVERIFY(map.Controls[7]->Invert);

        // The disabled first item is still polled first; 12 once; MAXFREQ (kind 4), the
        // disabled FREQ1 and the item without a parameter add nothing.
        QList<int> polled;
        for (const PARAMETER* p : map.PolledParameters)
            polled << p->Number;
        // The order is that of first appearance. The last STOP line names parameter 49 again and
        // adds nothing, since it is already in the list.
        QCOMPARE(polled, (QList<int>{49, 12, 50}));
        QCOMPARE(map.PolledCount, 3);
    }

    // The header of the next section ends the map, so the line after it is not taken for a
    // control. The map itself stays in place, with zero counts, and is not null.
    void emptyControlMap()
    {
        TDPFDefinition d;
        d.ReadOperate({"[Operate]", "[Next]", "1, 2"});
        QVERIFY(d.Operate);
        QCOMPARE(d.Operate->Count, 0);
        QCOMPARE(d.Operate->BaseValue, quint16(0));
        QCOMPARE(d.Operate->PolledCount, 0);
    }

    // Fault records are counted from 1, with the code in field 1 of the record's line and the
    // parameter number after it. A number without a matching parameter is kept, but its pointer is
    // null.
    void faultRegisters()
    {
        TDPFDefinition d;
        const QStringList lines = ParameterLines({23, 56, 1})
                                + QStringList{"[Active Faults]", "1, 23", "70000, 24", "[Fault History]", "1, 56",
                                              "65537, 65537", "[Monitor]", "9, 56", "8, 99", "65543, 23"};
        d.ReadParameters(lines);
        d.ReadActiveFaults(lines);
        d.ReadFaultHistory(lines);
        d.ReadMonitor(lines);

        QCOMPARE(d.ActiveFaultCount, 2);
        QCOMPARE(int(d.ActiveFaults.size()), 3);
        QCOMPARE(d.ActiveFaults[1]->Parameter, d.FindParameter(23));
        // Active fault codes keep their full width; 70000 is not cut to 16 bits.
        QCOMPARE(d.ActiveFaults[2]->Code, 70000);
        QCOMPARE(d.ActiveFaults[2]->ParameterNumber, 24);
        QVERIFY(!d.ActiveFaults[2]->Parameter);

        QCOMPARE(d.FaultHistoryCount, 2);
        QCOMPARE(d.FaultHistory[1]->Parameter, d.FindParameter(56));
        // In the history both fields are cut to 16 bits, so 65537 becomes 1, and the lookup then
        // finds parameter 1.
        QCOMPARE(d.FaultHistory[2]->Code, 1);
        QCOMPARE(d.FaultHistory[2]->ParameterNumber, 1);
        QCOMPARE(d.FaultHistory[2]->Parameter, d.FindParameter(1));

        // Each monitor line overwrites the one before.
        QCOMPARE(d.MonitorLineCount, 3);
        QVERIFY(d.Monitor);
        // 65543 - 65536 = 7.
        QCOMPARE(d.Monitor->Reserved, 7u);
        QCOMPARE(d.Monitor->ParameterNumber, 23u);
        QCOMPARE(d.Monitor->Parameter, d.FindParameter(23));
    }

    void faultTexts()
    {
        TDPFDefinition d;
        const QStringList lines{"[Strings]", "1, Overcurrent", "[Fault Code]", "1, 1, 1, 9, F.pdf, 201",
                                "2, 65538, 77, 0, , -3", "3, 1, 0, 0, x.hlp, 0"};
        d.ReadStrings(lines);
        d.ReadFaultCodes(lines);
        QCOMPARE(d.FaultCodeCount, 3);
        QVERIFY(!d.FaultCodes[0]);
        const FAULT_CODE& f = *d.FaultCodes[1];
        QCOMPARE(f.Number, 1);
        QCOMPARE(f.Code, quint16(1));
        QCOMPARE(f.TextIndex, 1);
        QCOMPARE(LangText(f.Text), QStringLiteral("Overcurrent"));
        QCOMPARE(f.Reserved, quint16(9));
        QCOMPARE(f.HelpFile, QStringLiteral("F.pdf"));
        QCOMPARE(f.HelpContext, 201);
        // 65538 - 65536 = 2.
        QCOMPARE(d.FaultCodes[2]->Code, quint16(2));
        // One [Strings] line allows the numbers 0 to 2, so text 77 has no record and the pointer
        // is null.
        QVERIFY(!d.FaultCodes[2]->Text);
        QCOMPARE(d.FaultCodes[2]->HelpContext, -3);
        QCOMPARE(d.FaultCodes[3]->Code, quint16(1));   // several texts may share a code
    }

    // The records are created for all lines before the fields are converted, so a count never
    // promises more than its array holds, even when the parser throws halfway.
    void countsMatchTheArraysAfterAConversionError()
    {
        TDPFDefinition d;
        const QStringList lines = ParameterLines({1}) + QStringList{"[Active Faults]", "1, 1", "x, 1", "3, 1",
                                                                    "[Fault History]", "1, 1", "2, y",
                                                                    "[Fault Code]", "1, 1, 0, 0, , 0", "2, z, 0, 0, , 0"};
        d.ReadParameters(lines);
        QVERIFY_THROWS_EXCEPTION(EConvertError, d.ReadActiveFaults(lines));
        QVERIFY_THROWS_EXCEPTION(EConvertError, d.ReadFaultHistory(lines));
        QVERIFY_THROWS_EXCEPTION(EConvertError, d.ReadFaultCodes(lines));
        // Every counted record exists; those after the bad line keep their empty values.
        QCOMPARE(d.ActiveFaultCount, 3);
        // Three records and the unused slot 0.
        QCOMPARE(int(d.ActiveFaults.size()), 4);
        QCOMPARE(d.ActiveFaults[1]->Parameter, d.FindParameter(1));
        QVERIFY(!d.ActiveFaults[3]->Parameter);
        QCOMPARE(d.FaultHistoryCount, 2);
        // Fields are stored from left to right: the code 2 is in place before the y after it
        // throws, and the parameter is never looked up.
        QCOMPARE(d.FaultHistory[2]->Code, 2);
        QVERIFY(!d.FaultHistory[2]->Parameter);
        QCOMPARE(d.FaultCodeCount, 2);
        QCOMPARE(d.FaultCodes[2]->Number, 2);
    }

    void identification()
    {
        TDPFDefinition d;
        d.ReadRevision({"[Revision]", "Product, 65736, HX200 Drive", "Application, 1, Standard", "Revision, 3, Fw 1.3",
                        "Picture, HX200.jpg", "Protocol, Modbus 8", "DPF Revision, 1.02, ignored"});
        // 65736 - 65536 = 200.
        QCOMPARE(d.Revision.ProductIDCode, quint16(200));
        QCOMPARE(d.Revision.ProductText, QStringLiteral("HX200 Drive"));
        QCOMPARE(d.Revision.ApplIDCode, quint16(1));
        QCOMPARE(d.Revision.ApplText, QStringLiteral("Standard"));
        QCOMPARE(d.Revision.RevisionCode, quint16(3));
        QCOMPARE(d.Revision.RevisionText, QStringLiteral("Fw 1.3"));
        QCOMPARE(d.Revision.PictureFile, QStringLiteral("HX200.jpg"));
        QCOMPARE(d.Revision.Protocol, QStringLiteral("Modbus 8"));
        QCOMPARE(d.Revision.DPFRevision, QStringLiteral("1.02"));
    }

    // The section ends at the next header. If the parser read on for its missing lines, values
    // from [Application] would turn up as revision data; instead those fields stay 0 or empty.
    void shortIdentificationTakesNothingFromOutside()
    {
        TDPFDefinition d;
        d.ReadRevision({"[Revision]", "Product, 9, P", "Application, 2", "[Application]", "1, 29", "x, 5, y"});
        QCOMPARE(d.Revision.ProductIDCode, quint16(9));
        QCOMPARE(d.Revision.ApplIDCode, quint16(2));
        QCOMPARE(d.Revision.ApplText, QStringLiteral("Application, 2"));   // field 2 of a one-comma line
        QCOMPARE(d.Revision.RevisionCode, quint16(0));
        QCOMPARE(d.Revision.PictureFile, QString());
        QCOMPARE(d.Revision.DPFRevision, QString());

        QCOMPARE(ConversionError([&] { d.ReadRevision({"[Revision]", "Product, HX, P"}); }),
                 QStringLiteral("'HX' is not a valid integer value"));
    }

    // The record is created only if the section has exactly one line. With two, neither is used.
    void factoryReset_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("present");
        QTest::newRow("one line") << QStringList{"[FACTORYRESET]", "1, 55, 65537"} << true;
        QTest::newRow("two lines") << QStringList{"[FACTORYRESET]", "1, 55, 1", "1, 55, 2"} << false;
        QTest::newRow("no lines") << QStringList{"[FACTORYRESET]"} << false;
        QTest::newRow("no section") << QStringList{} << false;
    }
    void factoryReset()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, present);
        TDPFDefinition d;
        const QStringList all = ParameterLines({54, 55}) + lines;
        // The parameters must be read first, otherwise the reset record could not point to
        // parameter 55.
        d.ReadParameters(all);
        d.ReadFactoryReset(all);
        QCOMPARE(bool(d.FactoryReset), present);
        if (present) {
            QCOMPARE(d.FactoryReset->ParameterNumber, 55);
            QCOMPARE(d.FactoryReset->Parameter, d.FindParameter(55));
            // 65537 is cut to its low 16 bits.
            QCOMPARE(d.FactoryReset->Value, quint16(1));
        }
    }

    // Exactly one line must be present, with a switch other than 0 and -1. Text that is not a
    // number raises no error here, unlike in the parameter and fault sections, but leaves the
    // parameter at -1.
    void application_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("parameter");
        QTest::newRow("switch 1") << QStringList{"[Application]", "1, 29"} << 29;
        QTest::newRow("any switch but 0 and -1") << QStringList{"[Application]", "5, 7"} << 7;
        QTest::newRow("switch 0") << QStringList{"[Application]", "0, 29"} << -1;
        QTest::newRow("switch -1") << QStringList{"[Application]", "-1, 29"} << -1;
        QTest::newRow("switch not a number") << QStringList{"[Application]", "on, 29"} << -1;
        QTest::newRow("parameter not a number") << QStringList{"[Application]", "1, P29"} << -1;
        QTest::newRow("two lines") << QStringList{"[Application]", "1, 29", "1, 30"} << -1;
        QTest::newRow("no section") << QStringList{} << -1;
    }
    void application()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, parameter);
        TDPFDefinition d;
        // The number is stored without a lookup, so no parameters have to be read beforehand.
        d.ReadApplication(lines);
        QCOMPARE(d.ApplicationParameter, parameter);
    }

    void conversionErrorStopsTheLoad()
    {
        QTemporaryDir dir;
        TDPFDefinition d;
        // The sections after the bad line are valid on purpose: if loading went on, the control
        // map and the application parameter would show it.
        d.FileName = WriteFile(dir, "bad.dpf",
                               DPFBytes({"[Strings]", "1, Speed", "[Parameters]", "1, 1, 50, 0, 10, 0, 0, 40001, 0, , 0, 0, 0",
                                         "2, 1, 50, 0, ten, 0, 0, 40002, 0, , 0, 0, 0", "[Operate]",
                                         "1, 1, STOP, 1, 1, 1, 1, 0, 0", "[Application]", "1, 1"}));
        // Caught by hand instead of through ConversionError, because both texts are needed: Text
        // holds the bare message, while what() also names the file and the line.
        try {
            d.Load();
            QFAIL("no conversion error");
        } catch (const EConvertError& e) {
            QCOMPARE(e.Text, QStringLiteral("'ten' is not a valid integer value"));
            QCOMPARE(QString::fromStdString(e.what()),
                     "DPF file " + d.FileName + QStringLiteral(", line 6:\n'ten' is not a valid integer value"));
        }
        // What was read before stays, the later sections are not read, the line list is gone.
        QCOMPARE(LangText(d.StringAt(1)), QStringLiteral("Speed"));
        QCOMPARE(d.ParameterCount, 2);
        QCOMPARE(d.Parameters[1]->Number, 1);
        // The number was stored before the conversion reached the word ten in field 4, so the
        // record exists but is only partly filled.
        QCOMPARE(d.Parameters[2]->Number, 2);
        QVERIFY(d.Operate);
        QCOMPARE(d.Operate->Count, 0);
        QCOMPARE(d.ApplicationParameter, -1);
        QVERIFY(d.Lines.isEmpty());
    }

    // Loading again with the same object must clear whatever the first file left behind, including
    // sections the second file does not have.
    void reloadStartsAfresh()
    {
        QTemporaryDir dir;
        TDPFDefinition d;
        d.FileName = WriteFile(dir, "a.dpf", DPFBytes(ParameterLines({1, 2}) + QStringList{"[Application]", "1, 2"}));
        QVERIFY(d.Load());
        QCOMPARE(d.ParameterCount, 2);
        d.FileName = WriteFile(dir, "b.dpf", DPFBytes({"[Monitor]", "0, 1"}));
        QVERIFY(d.Load());
        QCOMPARE(d.ParameterCount, 0);
        QCOMPARE(d.ApplicationParameter, -1);
        QCOMPARE(d.MonitorLineCount, 1);
        // The monitor line names parameter 1, which existed in the first file. A null pointer
        // shows that the lookup did not find a leftover record.
        QVERIFY(!d.Monitor->Parameter);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code that Q_OBJECT requires for a class defined in a source file.
QTEST_GUILESS_MAIN(TestDPFSections)
#include "test_dpf_sections.moc"
