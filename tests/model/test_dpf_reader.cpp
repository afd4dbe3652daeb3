// The DPF reader: which lines of a file are significant, encodings, line ends,
// sections and fields, and the files it refuses.
#include "DPFDefinition.h"
#include "DPFTestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds little-endian UTF-16, low byte first, behind the byte-order mark FF FE: the euro sign
// U+20AC becomes AC 20. The mark's length is passed explicitly, and the mark is written even for
// empty text. A character beyond U+FFFF would go out as its two surrogates, since the loop runs
// over QChar units.
QByteArray Utf16(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

// Drives TDPFDefinition from raw bytes up to Load: splitting into lines, finding sections, cutting
// fields, converting numbers, and the reasons a file is refused. Qt Test pairs each slot with the
// _data slot of the same name and runs it once per row, so column names and types in the two must
// agree. Each test builds its own definition and temporary folder, so the tests share no state and
// may run in any order.
class TestDPFReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void significantLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF lines, first line dropped")
            << QByteArray("; c\r\n[A]\r\nx, 1\r\n") << QStringList{"[A]", "x, 1"};
        // Guards against a reader that cuts two characters per line end: with a lone LF that would
        // turn "x, 1" into "x, ".
        QTest::newRow("LF lines keep every character")
            << QByteArray("; c\n[A]\nx, 1\n") << QStringList{"[A]", "x, 1"};
        QTest::newRow("CR lines") << QByteArray("; c\r[A]\rx, 1\r") << QStringList{"[A]", "x, 1"};
        QTest::newRow("last line without line end keeps its characters")
            << QByteArray("; c\r\n[A]\r\nabc") << QStringList{"[A]", "abc"};
        // The first line is dropped by position, not by its semicolon, so a section header placed
        // there is lost and its lines stand without a section.
        QTest::newRow("first line is never content, even a header")
            << QByteArray("[A]\r\nx\r\n") << QStringList{"x"};
        // After the dropped first line come a comment, an empty CR LF line, an empty line ended by
        // a lone LF and another comment, so mixed line ends in one file are covered too.
        QTest::newRow("comments and empty lines dropped")
            << QByteArray(";\r\n;c\r\n\r\n\n;x, 1\r\ny\r\n") << QStringList{"y"};
        // A semicolon marks a comment only in column one. The blanks survive at this stage because
        // trimming belongs to GetField.
        QTest::newRow("blank before ; is no comment, blanks stay")
            << QByteArray(";\r\n  ;y  \r\n") << QStringList{"  ;y  "};
        // TABs are removed before the tests for comments and empty lines. That is why TAB plus
        // ";c" counts as a comment and a line of two TABs counts as empty.
        QTest::newRow("TABs vanish, a TAB-only line is dropped")
            << QByteArray(";\r\n\t\t\r\nA\tB,\t1\r\n\t;c\r\n") << QStringList{"AB,1"};
        // Byte 0x80 is the telling one: Windows-1252 maps it to the euro sign U+20AC, while
        // Latin-1 would give the control character U+0080.
        QTest::newRow("Windows-1252 text")
            << QByteArray(";\r\n\x80 K\xfchler \xbf\r\n") << QStringList{u"\u20AC K\u00FChler \u00BF"_qs};
        // The length 13 is needed because the QByteArray constructor would otherwise stop at the
        // embedded zero. The rest of that line, "cd", is lost, but reading resumes with "x" after
        // the line end.
        QTest::newRow("zero byte ends a line") << QByteArray(";\r\nab\0cd\r\nx\r\n", 13) << QStringList{"ab", "x"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("only a first line") << QByteArray("[A]") << QStringList{};
        QTest::newRow("UTF-16 with byte-order mark and comment")
            << Utf16(u"; c\r\n[A]\r\n\u00C4, \u20AC\r\nlast"_qs) << QStringList{"[A]", u"\u00C4, \u20AC"_qs, "last"};
        // UTF-16 input is narrowed to the same character set as 8-bit files, so Omega and the
        // Chinese character each turn into one question mark.
        QTest::newRow("UTF-16 characters outside the code page")
            << Utf16(u";\r\n\u03A9 \u4E2D\r\n"_qs) << QStringList{"? ?"};
        QTest::newRow("UTF-16 LF only, TABs and comments")
            << Utf16(u";\n\tx\t1\n;y\n\n"_qs) << QStringList{"x1"};
        // The extra 0x41 is half a code unit. It must not show up as an "A" behind "ab", nor cause
        // a read past the end.
        QTest::newRow("UTF-16 odd trailing byte ignored")
            << Utf16(u";\r\nab"_qs) + QByteArray("\x41", 1) << QStringList{"ab"};
    }
    void significantLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(TDPFDefinition::ReadDPFBytes(bytes), lines);
    }

    // A load error names the file and the line of the file that raised it,
    // counted over comments, empty lines and every kind of line end.
    void loadErrorNamesFileAndLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        const QString notANumber = QStringLiteral("'abc' is not a valid integer value");
        QTest::newRow("CR LF, after comments and an empty line")
            << QByteArray(";c\r\n\r\n; x\r\n[Strings]\r\nabc, Speed\r\n") << 5 << notANumber;
        QTest::newRow("LF") << QByteArray(";c\n\n; x\n[Strings]\nabc, Speed\n") << 5 << notANumber;
        QTest::newRow("CR") << QByteArray(";c\r\r; x\r[Strings]\rabc, Speed\r") << 5 << notANumber;
        QTest::newRow("UTF-16") << Utf16(u"; c\r\n\r\n[Strings]\r\nabc, Speed\r\n"_qs) << 4 << notANumber;
        QTest::newRow("language column") << QByteArray(";\r\n[Language]\r\nEnglish, abc\r\n") << 3 << notANumber;
        QTest::newRow("enumeration text number")
            << QByteArray(";\r\n[Enum]\r\n0, 0, 1, 1\r\n0, 0, 2, abc\r\n") << 4 << notANumber;
        // The id is a valid integer, so this row passes conversion and reaches the separate range
        // check, which has its own message.
        QTest::newRow("enumeration id out of range")
            << QByteArray(";\r\n[Enum]\r\n0, 70000, 1, 1\r\n") << 3
            << QStringLiteral("The [Enum] id 70000 is out of range (0 to 65535).");
        QTest::newRow("parameter field, after good lines")
            << QByteArray(";\r\n[Strings]\r\n1, Speed\r\n[Parameters]\r\n1, 1, 50, 0, 100, 0, 0, 40001, 0, , 0, 0, 0\r\n"
                          "2, 1, 50, 0, abc, 0, 0, 40002, 0, , 0, 0, 0\r\n")
            << 6 << notANumber;
    }
    void loadErrorNamesFileAndLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(QString, text);
        QTemporaryDir dir;
        TDPFDefinition d;
        d.FileName = dir.filePath(QStringLiteral("drive.dpf"));
        QFile file(d.FileName);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closing flushes the buffered bytes. Without it Load, which opens the file by name, could
        // find it empty or cut short.
        file.close();
        try {
            d.Load();
            QFAIL("no load error");
        } catch (const EDPFError& e) {
            // Text carries the bare reason, while what() puts the file name and line in front of
            // it. Both forms are pinned down because other code may show either.
            QCOMPARE(e.Text, text);
            QCOMPARE(QString::fromStdString(e.what()),
                     QStringLiteral("DPF file %1, line %2:\n%3").arg(d.FileName).arg(line).arg(text));
        }
        // The work lists are cleared on the error path too, so a failed load leaves no lines
        // behind for the next one.
        QVERIFY(d.Lines.isEmpty());
        QVERIFY(d.LineNumbers.isEmpty());
    }

    void longLinesAreReadWhole()
    {
        // Lengths of 3000 and 5000 characters would expose a fixed-size line buffer, which would
        // split the line or cut it. The long first line must still vanish as a single line.
        const QByteArray longLine = "1, " + QByteArray(5000, 'x');
        const QStringList lines = TDPFDefinition::ReadDPFBytes("; " + QByteArray(3000, 'c') + "\r\n[Strings]\r\n" + longLine
                                                               + "\r\n[Enum]\r\n");
        QCOMPARE(lines, QStringList({"[Strings]", QString::fromLatin1(longLine), "[Enum]"}));

        // U+00E9 exists in Windows-1252, so no question marks appear. The line also has no line
        // end, which tests length and end of file together.
        QString wide = u";\r\n"_qs + QString(4000, u'\u00E9');
        QCOMPARE(TDPFDefinition::ReadDPFBytes(Utf16(wide)), QStringList{QString(4000, u'\u00E9')});
    }

    void readFileByExtension_data()
    {
        // The count is the number of significant lines, here the header and the Product line, or
        // -1 for a refused name. DPFBytes adds the comment line that the reader drops.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::newRow("lower case") << "drive.dpf" << 2;
        QTest::newRow("capitals") << "DRIVE.DPF" << 2;
        QTest::newRow("mixed case") << "Drive.Dpf" << 2;
        // The extension test looks at three characters after the last dot: "dpfx" passes as "dpf",
        // while "drive.dpf.bak" is judged by "bak" and refused.
        QTest::newRow("only three characters after the dot count") << "drive.dpfx" << 2;
        QTest::newRow("other extension") << "drive.txt" << -1;
        QTest::newRow("no extension") << "drive" << -1;
        QTest::newRow("dpf inside the name only") << "drive.dpf.bak" << -1;
    }
    void readFileByExtension()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, name, DPFBytes({"[Revision]", "Product, 7, X"}));
        TDPFDefinition definition;
        // The stale line shows that ReadDPFFile replaces the list even when it refuses the file:
        // the expected size is then max(-1, 0) = 0, not 1.
        definition.Lines = QStringList{"stale"};
        QCOMPARE(definition.ReadDPFFile(path), count);
        QCOMPARE(definition.Lines.size(), qMax(count, 0));
        if (count < 0)
            QVERIFY2(definition.ErrorText.contains(QStringLiteral(".dpf")), qPrintable(definition.ErrorText));
    }

    // These failures return false and leave the reason in ErrorText, unlike errors in a file's
    // content, which Load throws as exceptions.
    void loadReportsWhyAFileIsNotRead()
    {
        QTemporaryDir dir;
        TDPFDefinition missing;
        missing.FileName = dir.filePath("absent.dpf");
        QVERIFY(!missing.Load());
        QCOMPARE(missing.ErrorText, QStringLiteral("DPF File cannot be found!"));

        TDPFDefinition wrongKind;
        wrongKind.FileName = WriteFile(dir, "drive.txt", DPFBytes({"[Application]", "1, 29"}));
        QVERIFY(!wrongKind.Load());
        QVERIFY(wrongKind.ErrorText.contains(QStringLiteral("not a DPF file")));
        // The file does hold an application number, 29, so a value of -1 shows that its content
        // was not taken over.
        QCOMPARE(wrongKind.ApplicationParameter, -1);

        TDPFDefinition folder;
        // A folder with a fitting name exists and passes the extension test, so only the attempt
        // to open it can reveal the problem.
        QVERIFY(QDir(dir.path()).mkdir("folder.dpf"));
        folder.FileName = dir.filePath("folder.dpf");
        QVERIFY(!folder.Load());
        QVERIFY2(folder.ErrorText.startsWith(QStringLiteral("Cannot open the DPF file")), qPrintable(folder.ErrorText));
        // Operate stays allocated after a failed load, so a caller may follow the pointer without
        // first asking whether the load worked.
        QVERIFY(folder.Operate);
    }

    void unreadableFileIsReported()
    {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "locked.dpf", DPFBytes({"[Application]", "1, 29"}));
        QFile::setPermissions(path, QFileDevice::Permissions());
        // Root can read the file whatever its permission bits say. The probe finds that out by
        // trying, and the test is then skipped instead of failing.
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("the file stays readable for this user (running as root)");
        TDPFDefinition definition;
        definition.FileName = path;
        QVERIFY(!definition.Load());
        QVERIFY2(definition.ErrorText.startsWith(QStringLiteral("Cannot open the DPF file")),
                 qPrintable(definition.ErrorText));
    }

    void fileLargerThan16MiBIsRefused()
    {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "big.dpf", DPFBytes({"[Application]", "1, 29"}));
        QFile file(path);
        // One byte over the limit is refused, and exactly the limit is accepted further down.
        // QFile::resize fills the growth with zero bytes, which end lines but add no content, so
        // the file still yields its original two lines.
        QVERIFY(file.resize(TDPFDefinition::MaxFileSize + 1));
        TDPFDefinition definition;
        QCOMPARE(definition.ReadDPFFile(path), -1);
        QVERIFY2(definition.ErrorText.contains(QStringLiteral("16 MiB")), qPrintable(definition.ErrorText));
        definition.FileName = path;
        QVERIFY(!definition.Load());

        QVERIFY(file.resize(TDPFDefinition::MaxFileSize));
        QVERIFY(definition.Load());
        QCOMPARE(definition.ApplicationParameter, 29);
    }

    void loadEmptiesTheLineList()
    {
        QTemporaryDir dir;
        TDPFDefinition definition;
        definition.FileName = WriteFile(dir, "a.dpf", DPFBytes({"[Application]", "1, 29"}));
        QVERIFY(definition.Load());
        // Lines is a work list: after Load the results live in the records. A caller that needs
        // the lines themselves uses ReadDPFFile instead.
        QVERIFY(definition.Lines.isEmpty());
        QVERIFY(definition.ErrorText.isEmpty());
    }

    void sections_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("first");
        QTest::addColumn<QStringList>("section");
        // Indexes count from 0 and "first" is the line after the header: [Alpha] stands at 1, so
        // its section starts at 2 and its end, exclusive, is 4.
        const QStringList file{"x", "[Alpha]", "a1", "a2", "[beta]", "[Gamma] ", "g1", "  [Delta]", "d1", "[Last]", "l1"};
        QTest::newRow("lines up to the next header") << file << "Alpha" << 2 << QStringList{"a1", "a2"};
        QTest::newRow("header letter case ignored") << file << "ALPHA" << 2 << QStringList{"a1", "a2"};
        // "[Gamma] " with its trailing blank cannot be found as a section, yet it still ends
        // [beta]. Opening needs the exact header, while ending needs just a bracket after optional
        // blanks.
        QTest::newRow("header followed by a header") << file << "Beta" << 5 << QStringList{};
        QTest::newRow("blank after the bracket opens nothing") << file << "Gamma" << -1 << QStringList{};
        QTest::newRow("blanks before a bracket still end a section")
            << QStringList{"[A]", "a", "  [B]", "b"} << "A" << 1 << QStringList{"a"};
        QTest::newRow("one-line section at the end keeps its line") << file << "Last" << 10 << QStringList{"l1"};
        // Here "first" is 2, equal to the list size. It is a valid empty range and not the -1 of
        // an absent section.
        QTest::newRow("header as the last line") << QStringList{"x", "[End]"} << "End" << 2 << QStringList{};
        QTest::newRow("absent section") << file << "Omega" << -1 << QStringList{};
    }
    void sections()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, name);
        QFETCH(int, first);
        QFETCH(QStringList, section);
        QCOMPARE(TDPFDefinition::FindSection(lines, "[" + name + "]"), first);
        if (first >= 0)
            QCOMPARE(TDPFDefinition::FindSectionEnd(lines, first), first + section.size());
        // SectionLines gives an empty list both for an absent and for an empty section. Only
        // FindSection tells the two apart.
        QCOMPARE(TDPFDefinition::SectionLines(lines, name), section);
    }

    void fields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("field");
        QTest::newRow("single number, field 0") << "12" << 0 << "12";
        // A line with fewer commas than the field number comes back whole, not empty. A missing
        // field of a one-number line thus reads as that number, and callers cannot detect it from
        // the result.
        QTest::newRow("single number, field 3 is the whole line") << "12" << 3 << "12";
        QTest::newRow("empty field 1") << "12,," << 1 << "";
        QTest::newRow("empty field 2") << "12,," << 2 << "";
        QTest::newRow("comma and blank") << "12, 3, 4" << 1 << "3";
        QTest::newRow("last field runs to the end") << "12, 3, 4" << 2 << "4";
        QTest::newRow("too few commas: whole line, trimmed") << " 12, 3 " << 2 << "12, 3";
        QTest::newRow("blanks trimmed at both ends") << "  a b  ,c" << 0 << "a b";
        QTest::newRow("control characters count as blanks") << u"\u0001x\u001F,y"_qs << 0 << "x";
        // QString::trimmed would strip U+00A0 and keep U+0001, so it cannot replace the trimming
        // in GetField.
        QTest::newRow("non-breaking space is no blank") << u"\u00A0x,y"_qs << 0 << u"\u00A0x"_qs;
    }
    void fields()
    {
        QFETCH(QString, line);
        QFETCH(int, n);
        QFETCH(QString, field);
        QCOMPARE(TDPFDefinition::GetField(line, n), field);
    }

    void integerConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "40001" << true << 40001;
        QTest::newRow("leading zero") << "01" << true << 1;
        QTest::newRow("negative") << "-40" << true << -40;
        QTest::newRow("plus sign") << "+7" << true << 7;
        QTest::newRow("int maximum") << "2147483647" << true << 2147483647;
        // The LL suffix matters because 2147483648 does not fit an int. The value is formed in 64
        // bits and then narrowed to the int minimum.
        QTest::newRow("int minimum") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("beyond int") << "2147483648" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("letters") << "x" << false << 0;
        QTest::newRow("inner blank") << "1 2" << false << 0;
        QTest::newRow("decimal point") << "1.5" << false << 0;
    }
    void integerConversion()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        // The default -99 is not a value of any valid row, so getting it back proves that the
        // conversion was refused. For invalid rows the value column is just a filler.
        QCOMPARE(StrToIntDef(text, -99), valid ? value : -99);
        if (valid) {
            QCOMPARE(StrToInt(text), value);
        } else {
            try {
                StrToInt(text);
                QFAIL("no conversion error");
            } catch (const EConvertError& e) {
                QCOMPARE(QString::fromStdString(e.what()), "'" + text + "' is not a valid integer value");
            }
        }
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDPFReader)
#include "test_dpf_reader.moc"
