// The sample drive files (both forms load into the same records) and the
// small files that show how damaged files are read.
#include "DPFDefinition.h"

#include <QTest>

namespace {

// The folder macros must be string literals, as they are joined with the slash at compile time.
// The trailing slash lets the tests append a bare file name.
const QString SampleFolder = QStringLiteral(QUILLON_RESOURCES "/DPF/");
const QString FixtureFolder = QStringLiteral(QUILLON_DPF_FIXTURES "/");

// E names the exception a test expects: another type passes through and fails the test. Load's
// return value is ignored, so a plain refusal also ends as "<no error>" and will not match an
// expected message.
template <typename E>
QString LoadError(TDPFDefinition& d)
{
    try {
        d.Load();
    } catch (const E& e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("<no error>");
}

// Joins the texts of a string record's languages with a bar. A null record gets its own marker, so
// a dump tells a missing reference from an empty text.
QString Texts(const LangAnsiString* text)
{
    return text ? QStringList(text->Text.begin(), text->Text.end()).join(u'|') : QStringLiteral("<null>");
}

QString Number(const PARAMETER* p)
{
    return p ? QString::number(p->Number) : QStringLiteral("<null>");
}

// Every record of a definition as text, the identification block apart.
QStringList Dump(const TDPFDefinition& d)
{
    // References are written as parameter numbers or texts, never as addresses, so two separately
    // loaded definitions can be compared. The counts are dumped beside the records to catch a
    // counter that drifts from its list.
    QStringList out;
    out << QStringLiteral("strings %1").arg(d.StringCount);
    for (size_t i = 0; i < d.Strings.size(); ++i)
        out << QStringLiteral("S%1 %2").arg(i).arg(Texts(d.Strings[i].get()));
    out << QStringLiteral("enums %1").arg(d.EnumCount);
    // The table is indexed by enumeration id and may have gaps. Empty slots are skipped, but the
    // index i stays in the output, so a shifted id still shows.
    for (size_t i = 0; i < d.Enums.size(); ++i) {
        if (!d.Enums[i])
            continue;
        for (const auto& item : d.Enums[i]->Items)
            out << QStringLiteral("E%1 %2 %3 %4").arg(i).arg(item->EnumId).arg(item->Value).arg(Texts(item->Text));
    }
    out << QStringLiteral("parameters %1").arg(d.ParameterCount);
    // Parameters, groups and the fault lists count from 1 up to and including their count, while
    // strings and enumerations above are walked from 0.
    for (int i = 1; i <= d.ParameterCount; ++i) {
        const PARAMETER& p = *d.Parameters[static_cast<size_t>(i)];
        out << QStringLiteral("P%1 %2 %3 %4 %5 %6 %7 %8 %9")
                   .arg(p.Number)
                   .arg(Texts(p.Name))
                   .arg(p.Type)
                   .arg(p.Minimum)
                   .arg(p.Maximum)
                   .arg(p.EnumId)
                   .arg(p.UnitsIndex)
                   .arg(Texts(p.Units))
                   .arg(p.Enumeration ? QStringLiteral("enum") : QStringLiteral("-"))
            + QStringLiteral(" %1 %2 %3 %4 %5 %6 %7")
                  .arg(p.Access)
                  .arg(p.ModbusAddress)
                  .arg(p.Default)
                  .arg(p.HelpFile)
                  .arg(p.HelpContext)
                  .arg(p.EditMode)
                  .arg(p.ModelDependent);
    }
    out << QStringLiteral("groups %1").arg(d.GroupCount);
    for (int g = 1; g <= d.GroupCount; ++g) {
        const PARAMETER_GROUP& group = *d.Groups[static_cast<size_t>(g)];
        QStringList members;
        for (const PARAMETER* p : group.Parameters)
            members << Number(p);
        out << QStringLiteral("G%1 %2 %3 %4 %5 %6 [%7]")
                   .arg(group.Number)
                   .arg(Texts(group.Name))
                   .arg(group.Reserved)
                   .arg(group.HelpFile)
                   .arg(group.HelpContext)
                   .arg(group.ParameterCount)
                   .arg(members.join(u' '));
    }
    // Operate and FactoryReset are followed without a null check, whereas Monitor may be null and
    // prints a dash. A file passed to Dump must therefore supply a factory reset record.
    out << QStringLiteral("operate %1 %2").arg(d.Operate->Count).arg(d.Operate->BaseValue);
    for (const auto& c : d.Operate->Controls) {
        out << QStringLiteral("O %1 %2 %3 %4 %5 %6 %7 %8 %9")
                   .arg(c->Reserved0)
                   .arg(c->Reserved1)
                   .arg(c->Key)
                   .arg(c->Enabled)
                   .arg(Number(c->Parameter))
                   .arg(c->Mask)
                   .arg(c->Bits)
                   .arg(c->Kind)
                   .arg(c->Invert);
    }
    for (const PARAMETER* p : d.Operate->PolledParameters)
        out << "polled " + Number(p);
    for (int i = 1; i <= d.ActiveFaultCount; ++i)
        out << QStringLiteral("A %1 %2").arg(d.ActiveFaults[size_t(i)]->Code).arg(Number(d.ActiveFaults[size_t(i)]->Parameter));
    for (int i = 1; i <= d.FaultHistoryCount; ++i)
        out << QStringLiteral("H %1 %2").arg(d.FaultHistory[size_t(i)]->Code).arg(Number(d.FaultHistory[size_t(i)]->Parameter));
    for (int i = 1; i <= d.FaultCodeCount; ++i) {
        const FAULT_CODE& f = *d.FaultCodes[size_t(i)];
        out << QStringLiteral("F %1 %2 %3 %4 %5 %6")
                   .arg(f.Number)
                   .arg(f.Code)
                   .arg(Texts(f.Text))
                   .arg(f.Reserved)
                   .arg(f.HelpFile)
                   .arg(f.HelpContext);
    }
    out << QStringLiteral("monitor %1 %2").arg(d.MonitorLineCount).arg(d.Monitor ? Number(d.Monitor->Parameter) : "-");
    out << QStringLiteral("reset %1 %2").arg(Number(d.FactoryReset->Parameter)).arg(d.FactoryReset->Value);
    out << QStringLiteral("application %1").arg(d.ApplicationParameter);
    // RevisionCode and RevisionText are left out on purpose of the comparison: the two sample
    // files differ there, 3 against 4, and adding them would make equal records look different.
    out << QStringLiteral("revision %1 %2 %3 %4 %5 %6 %7")
               .arg(d.Revision.ProductIDCode)
               .arg(d.Revision.ProductText)
               .arg(d.Revision.ApplIDCode)
               .arg(d.Revision.ApplText)
               .arg(d.Revision.PictureFile)
               .arg(d.Revision.Protocol)
               .arg(d.Revision.DPFRevision);
    return out;
}

// Builds the text of a value that spans several registers from the defaults of consecutive
// parameter records. Each register is formatted with its position j within the value, and the
// pieces are joined without a separator. The number must belong to the first register of a
// parameter that exists in the file.
QString JoinedValue(const TDPFDefinition& d, int number)
{
    const int first = d.FindParameterIndex(number);
    const PARAMETER& p = *d.Parameters[static_cast<size_t>(first)];
    const int n = p.RegisterCount();
    QStringList texts;
    for (int j = 0; j < n; ++j) {
        const PARAMETER& r = *d.Parameters[static_cast<size_t>(first + j)];
        texts << r.FormatMultiRegisterValue(j, r.Default);
    }
    // From Type 27 up the first register holds the tail of the text, so the pieces are turned
    // round before joining. For lower types the register order is already the reading order.
    if (p.Type >= 27)
        std::reverse(texts.begin(), texts.end());
    return texts.join(QString());
}

} // namespace

// Loads whole files and checks the finished records, where the reader test looks at single steps.
// The sample drive is compared with known values and then, through Dump, with its UTF-16 twin. The
// fixture files each carry one kind of damage or odd form and show whether Load throws, keeps what
// it has, or replaces a bad reference with null. Expected numbers mirror the files' content, so a
// change to a sample file has to be repeated here.
class TestDPFSamples : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eightBitSample()
    {
        TDPFDefinition d;
        d.FileName = SampleFolder + "HX200.dpf";
        QVERIFY(d.Load());
        QCOMPARE(d.Revision.ProductIDCode, quint16(200));
        QCOMPARE(d.Revision.ApplIDCode, quint16(1));
        QCOMPARE(d.Revision.RevisionCode, quint16(3));
        QCOMPARE(d.Revision.RevisionText, QStringLiteral("Firmware 1.3"));
        QCOMPARE(d.Revision.PictureFile, QStringLiteral("HX200.jpg"));
        QCOMPARE(d.Revision.Protocol, QStringLiteral("Modbus"));
        QCOMPARE(d.Revision.DPFRevision, QStringLiteral("1.02"));

        // These counts belong to the sample file itself. A record added to or removed from it
        // changes them, as well as the sums checked further down.
        QCOMPARE(d.ParameterCount, 70);
        QCOMPARE(d.GroupCount, 9);
        QCOMPARE(d.EnumCount, 8);
        QCOMPARE(d.FaultCodeCount, 11);
        QCOMPARE(d.ActiveFaultCount, 1);
        QCOMPARE(d.FaultHistoryCount, 5);
        QCOMPARE(d.MonitorLineCount, 2);
        QCOMPARE(d.ApplicationParameter, 29);
        QVERIFY(d.FactoryReset);
        // Compares pointers, not contents: the reset record must refer to the very parameter
        // object held by the definition, not to a copy of it.
        QCOMPARE(d.FactoryReset->Parameter, d.FindParameter(55));

        // Every display type of the file shows its default as the drive would.
        const auto value = [&](int number) {
            // FindParameter's result is followed at once, so a number missing from the file would
            // crash the test instead of reporting a mismatch. Values that span several registers
            // go through JoinedValue instead.
            const PARAMETER* p = d.FindParameter(number);
            return p->FormatValue(p->Default, 0);
        };
        // This group covers multi-register values: plain text first, then times, where the order
        // of the registers decides whether the weekday or hour comes out in front.
        QCOMPARE(JoinedValue(d, 1), QStringLiteral("HX200-4T"));
        QCOMPARE(JoinedValue(d, 5), QStringLiteral("A2612345678"));
        QCOMPARE(JoinedValue(d, 62), QStringLiteral("Sunday:08:00:00"));
        QCOMPARE(JoinedValue(d, 64), QStringLiteral("06:30"));
        QCOMPARE(JoinedValue(d, 66), QStringLiteral("Monday:08:00"));
        QCOMPARE(value(11), QStringLiteral("1.3"));
        QCOMPARE(value(17), QStringLiteral("+25"));
        QCOMPARE(value(18), QStringLiteral("+0.00"));
        QCOMPARE(value(19), QStringLiteral("0x0000"));
        QCOMPARE(value(20), QStringLiteral("00000000000b"));
        QCOMPARE(value(24), QStringLiteral("Terminals"));
        QCOMPARE(value(26), QStringLiteral("Both directions"));
        QCOMPARE(value(29), QStringLiteral("Standard"));
        QCOMPARE(value(30), QStringLiteral("10.0"));
        QCOMPARE(value(34), QStringLiteral("60.00"));
        QCOMPARE(value(46), QStringLiteral("1.250"));
        QCOMPARE(value(48), QStringLiteral("+0.0"));
        // Month, day, year. With the date packing that the value editor fuzz target checks (day in
        // value % 32, month in value / 32 % 16, year in value / 512), this date would be 22 * 512
        // + 4 * 32 + 15 = 11407.
        QCOMPARE(value(61), QStringLiteral("4/15/22"));
        QCOMPARE(value(45), QStringLiteral("1440"));

        QCOMPARE(LangText(d.FindParameter(46)->Units), QStringLiteral("Ohm"));
        QCOMPARE(LangText(d.FindParameter(17)->Units), u"\u00B0C"_qs);
        // The second argument of LangText selects the language, here the German text. The umlauts
        // also prove that the 8-bit file was decoded with the right code page.
        QCOMPARE(LangText(d.FindParameter(17)->Name, 2), u"K\u00FChlk\u00F6rpertemperatur"_qs);
        QCOMPARE(LangText(d.Groups[5]->Name), QStringLiteral("Motor data"));
        QCOMPARE(LangText(d.FaultCodes[2]->Text, 2), u"\u00DCberstrom"_qs);

        QCOMPARE(d.Operate->Count, 44);
        QStringList keys;
        for (const auto& c : d.Operate->Controls) {
            // Each control must have found its parameter. A wrong parameter number in the file
            // would leave a null pointer here, and the message names the key concerned.
            QVERIFY2(c->Parameter, qPrintable(c->Key));
            keys << c->Key;
        }
        // Tests presence only: 34 names are looked up among the 44 controls, so neither their
        // order nor the remaining entries are fixed here.
        for (const char* key : {"STOP", "FORWARD", "REVERSE", "FEXT1", "FEXT2", "PS1", "PS7", "FAULT RESET", "PC CONTROL",
                                "DRIVE CONTROL", "FAULT STATUS", "STOP STATUS", "FORWARD STATUS", "REVERSE STATUS",
                                "PC STATUS", "WARNING STATUS", "FREQ1", "FREQ2", "FOUT", "IOUT", "CFREQ", "DRIVE STATUS",
                                "FEXT1 STATUS", "FEXT2 STATUS", "PS1 STATUS", "PS7 STATUS", "MAXFREQ", "DRVNOMCURR",
                                "INI_WRITE_1", "INI_WRITE_2", "INI_WRITE_3", "CL_WRITE_1", "CL_WRITE_2", "CL_WRITE_3"})
            QVERIFY2(keys.contains(QString::fromLatin1(key)), key);
        QList<int> polled;
        for (const PARAMETER* p : d.Operate->PolledParameters)
            polled << p->Number;
        // The list comparison fixes the order as well as the members: parameters 12, 13 and 21
        // come after 49 to 52, so the list is not sorted by number.
        QCOMPARE(polled, (QList<int>{49, 50, 51, 52, 12, 13, 21}));

        int members = 0;
        for (int g = 1; g <= d.GroupCount; ++g) {
            QCOMPARE(d.Groups[static_cast<size_t>(g)]->Number, g);
            members += d.Groups[static_cast<size_t>(g)]->ParameterCount;
        }
        // 59 memberships for 70 parameters means that at least 11 parameters stand in no group, so
        // the group lists cannot be used to reach every parameter.
        QCOMPARE(members, 59);
    }

    void bothFormsGiveTheSameRecords()
    {
        TDPFDefinition ansi;
        ansi.FileName = SampleFolder + "HX200.dpf";
        QVERIFY(ansi.Load());
        TDPFDefinition wide;
        wide.FileName = SampleFolder + "HX200_U16.dpf";
        QVERIFY(wide.Load());
        // Comparing lists of lines instead of one long text lets QCOMPARE point at the first
        // record that differs.
        QCOMPARE(Dump(wide), Dump(ansi));
        // The UTF-16 form is registered as a later firmware revision of the same drive.
        QCOMPARE(wide.Revision.RevisionCode, quint16(4));
        QCOMPARE(wide.Revision.RevisionText, QStringLiteral("Firmware 1.4"));
    }

    void registrationReadsOnlyTheIdentification()
    {
        TDPFDefinition d;
        // The lower bound rules out the -1 of a refused file and also a file cut off early, before
        // the identification is read from its lines.
        QVERIFY(d.ReadDPFFile(SampleFolder + "HX200_U16.dpf") > 300);
        d.ReadRevision(d.Lines);
        QCOMPARE(d.Revision.ProductIDCode, quint16(200));
        QCOMPARE(d.Revision.RevisionCode, quint16(4));
        // Only ReadRevision was called, so no parameter records exist. Registration can identify a
        // drive without the cost, or the content errors, of a full Load.
        QCOMPARE(d.ParameterCount, 0);
    }

    void linuxLineEndsKeepEveryCharacter()
    {
        TDPFDefinition d;
        d.FileName = FixtureFolder + "lf_line_ends.dpf";
        QVERIFY(d.Load());
        // The names end exactly at a line end or field end, so losing one character to a wrongly
        // assumed CR would show at once, as "Spee" or "help.pd".
        QCOMPARE(LangText(d.Parameters[1]->Name), QStringLiteral("Speed"));
        QCOMPARE(d.Parameters[1]->HelpFile, QStringLiteral("help.pdf"));
        QCOMPARE(d.Revision.ProductText, QStringLiteral("HX200"));
        QCOMPARE(d.Revision.DPFRevision, QStringLiteral("1.02"));   // the last line, without a line end
    }

    void longLineIsOneLine()
    {
        TDPFDefinition d;
        d.FileName = FixtureFolder + "long_line.dpf";
        QVERIFY(d.Load());
        QCOMPARE(d.StringCount, 3);
        // Both the length and the last words are checked, since a line that was cut or split could
        // still begin correctly. The count of 3 shows that no piece of it became a string of its
        // own.
        QCOMPARE(LangText(d.StringAt(1)).size(), 2999);
        QVERIFY(LangText(d.StringAt(1)).endsWith(QStringLiteral("Long text")));
        QCOMPARE(LangText(d.Parameters[1]->Name), QStringLiteral("After"));
    }

    void nonNumericFieldEndsTheLoad()
    {
        TDPFDefinition d;
        d.FileName = FixtureFolder + "bad_number.dpf";
        // The last character of '4000l' is a letter l, not a digit. The error is caught as
        // EConvertError here and a like one as EDPFError in the reader test, so the thrown object
        // has to match both handlers.
        QCOMPARE(LoadError<EConvertError>(d),
                 "DPF file " + d.FileName + QStringLiteral(", line 5:\n'4000l' is not a valid integer value"));
        // Load does not roll back: strings read before the bad line stay in the definition, while
        // the application number still has its initial -1. After an exception the records are
        // partial and must not be used as a drive.
        QCOMPARE(LangText(d.StringAt(1)), QStringLiteral("Speed"));
        QCOMPARE(d.ApplicationParameter, -1);
    }

    void absurdEnumerationIdEndsTheLoad()
    {
        TDPFDefinition d;
        d.FileName = FixtureFolder + "huge_enum_id.dpf";
        QCOMPARE(LoadError<EDPFError>(d),
                 "DPF file " + d.FileName + QStringLiteral(", line 6:\nThe [Enum] id 2000000000 is out of range (0 to 65535)."));
        // The id is an index into the table, so it has to be checked before the table grows. An
        // empty table shows that no space was reserved for two billion entries.
        QVERIFY(d.Enums.empty());
        QCOMPARE(d.ParameterCount, 0);
    }

    void referencesOutsideTheFileBecomeNull()
    {
        TDPFDefinition d;
        d.FileName = FixtureFolder + "out_of_range_refs.dpf";
        QVERIFY(d.Load());
        QCOMPARE(d.StringCount, 4);
        // The enumeration item itself is kept and just its text is null, so code that shows items
        // has to be ready for that.
        QVERIFY(!d.EnumAt(0)->Items[1]->Text);
        QVERIFY(!d.Parameters[1]->Enumeration);
        QVERIFY(!d.Parameters[2]->Name);
        // The index is held as a signed 16-bit number: 40000 wraps to 40000 - 65536 = -25536. The
        // lookup must therefore refuse negative indexes as well as those that are too large.
        QCOMPARE(d.Parameters[2]->UnitsIndex, -25536);
        QVERIFY(!d.Parameters[2]->Units);
        QVERIFY(!d.Parameters[3]->Name);
        QVERIFY(!d.Parameters[3]->Enumeration);
        // Without an enumeration to look the value up in, FormatValue falls back to the plain
        // number.
        QCOMPARE(d.Parameters[3]->FormatValue(1, 0), QStringLiteral("1"));

        QCOMPARE(d.GroupCount, 4);
        // Groups and the polled list leave out members they cannot resolve, so their pointers need
        // no null check. Controls, faults and the monitor line keep their entry with a null
        // Parameter instead, and their users must test it.
        QCOMPARE(d.Groups[1]->ParameterCount, 1);
        QCOMPARE(d.Groups[1]->Parameters[0], d.Parameters[1].get());
        QCOMPARE(d.Groups[2]->ParameterCount, 0);

        QCOMPARE(d.Operate->Count, 2);
        QVERIFY(!d.Operate->Controls[0]->Parameter);
        QCOMPARE(d.Operate->PolledCount, 1);
        QCOMPARE(d.Operate->PolledParameters[0], d.Parameters[2].get());
        QVERIFY(!d.ActiveFaults[1]->Parameter);
        QVERIFY(!d.FaultHistory[1]->Parameter);
        QVERIFY(!d.Monitor->Parameter);
        QVERIFY(!d.FaultCodes[1]->Text);
        // The record exists although its parameter does not, so testing FactoryReset alone is not
        // enough before following its Parameter.
        QVERIFY(d.FactoryReset);
        QVERIFY(!d.FactoryReset->Parameter);
        // The application parameter is stored as a number and not as a pointer, so it is kept as
        // read and has to be looked up when it is used.
        QCOMPARE(d.ApplicationParameter, 999);
    }
};

// No window is needed to load and format records, so the test runs with a QCoreApplication and
// works on a machine without a display.
QTEST_GUILESS_MAIN(TestDPFSamples)
#include "test_dpf_samples.moc"
