// The parameter-set file format: the writer's exact bytes against
// hand-written text, and the reader on hand-edited and damaged files.
#include "ParameterSetFile.h"

#include <QTest>

namespace {

// Each character of an ASCII text as one 16-bit unit, low byte first.
QByteArray Utf16(const char* text)
{
    // The high byte is a fixed zero, so the text must be plain ASCII: "N" becomes 4E 00. The loop
    // ends at the terminating NUL, so a text cannot contain one.
    QByteArray bytes;
    for (const char* c = text; *c; ++c) {
        bytes.append(*c);
        bytes.append('\0');
    }
    return bytes;
}

// The text the writer must produce for SampleHeader(), key order and CR LF ends included. CREATOR
// has no counterpart among the fields set there: the writer supplies it. No byte-order mark
// precedes the first section.
const char* const Header = "[DriveProperties]\r\n"
                           "DRIVE_NAME=Pump1\r\n"
                           "FILE_PATH=/sets/plant_Pump1.qps\r\n"
                           "DPF_FILE=/dpf/PS200.dpf\r\n"
                           "NODE_ADDRESS=5\r\n"
                           "DATE=01/02/26 10:11:12\r\n"
                           "CREATOR=Quillon\r\n"
                           "CREATOR_REV=Version 1.2.3\r\n"
                           "PRODUCT_CODE=200\r\n"
                           "APPL_CODE=1\r\n"
                           "REV_CODE=-1\r\n";

TParameterSetHeader SampleHeader()
{
    TParameterSetHeader h;
    h.DriveName = QStringLiteral("Pump1");
    h.FilePath = QStringLiteral("/sets/plant_Pump1.qps");
    h.DPFFile = QStringLiteral("/dpf/PS200.dpf");
    h.NodeAddress = 5;
    h.Date = QStringLiteral("01/02/26 10:11:12");
    h.CreatorRev = QStringLiteral("Version 1.2.3");
    h.ProductCode = 200;
    h.ApplCode = 1;
    // All 16 bits set: the codes are written signed, so this appears as REV_CODE=-1 in Header,
    // whichever form the parameter values take.
    h.RevCode = 0xFFFF;
    return h;
}

// Name, address, value. The values sit where the two forms part: 0xFFFF is 65535 or -1, 0x8000 is
// 32768 or -32768, while 7 reads the same in both. Address 65535 shows that the form does not
// touch MODBUS.
const std::vector<TParameterSetEntry> SampleEntries{
    {QStringLiteral("Speed reference"), 101, 0xFFFF},
    {QStringLiteral("Motor current"), 65535, 0x8000},
    {QStringLiteral("Spare"), 0, 7},
};

} // namespace

class TestParameterSetFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writerBytes_data();
    void writerBytes();
    void writtenFilesReadBack();
    void reader_data();
    void reader();
    void recordWithoutValue_data();
    void recordWithoutValue();
    void lineBreaksInTextsStayInTheirValue();
};

void TestParameterSetFile::writerBytes_data()
{
    // The form travels through the table as an int; writerBytes() casts it back to TValueForm.
    QTest::addColumn<int>("form");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("store: values 0 to 65535")
        << int(TValueForm::Unsigned)
        << Utf16(Header) + Utf16("[PARAMETER_0]\r\nNAME=Speed reference\r\nMODBUS=101\r\nVALUE=65535\r\n"
                                 "[PARAMETER_1]\r\nNAME=Motor current\r\nMODBUS=65535\r\nVALUE=32768\r\n"
                                 "[PARAMETER_2]\r\nNAME=Spare\r\nMODBUS=0\r\nVALUE=7\r\n");
    // The same entries as in the row above: VALUE alone changes, and MODBUS=65535 stays unsigned.
    QTest::newRow("advanced store: values -32768 to 32767")
        << int(TValueForm::Signed)
        << Utf16(Header) + Utf16("[PARAMETER_0]\r\nNAME=Speed reference\r\nMODBUS=101\r\nVALUE=-1\r\n"
                                 "[PARAMETER_1]\r\nNAME=Motor current\r\nMODBUS=65535\r\nVALUE=-32768\r\n"
                                 "[PARAMETER_2]\r\nNAME=Spare\r\nMODBUS=0\r\nVALUE=7\r\n");
}

void TestParameterSetFile::writerBytes()
{
    QFETCH(int, form);
    QFETCH(QByteArray, expected);
    // A comparison of whole byte arrays, so a changed key order, line end or number form fails
    // here even if the reader would still accept the file.
    QCOMPARE(FormatParameterSetFile(SampleHeader(), SampleEntries, TValueForm(form)), expected);
    // Nothing ticked: the file holds only the first section.
    QCOMPARE(FormatParameterSetFile(SampleHeader(), {}, TValueForm(form)), Utf16(Header));
}

void TestParameterSetFile::writtenFilesReadBack()
{
    // Both forms must give back the same 16 bits: 65535 and -1 both return as 0xFFFF, so a reader
    // need not know which form a file was written in.
    for (const TValueForm form : {TValueForm::Unsigned, TValueForm::Signed}) {
        const TParameterSetFile file = ParseParameterSetFile(FormatParameterSetFile(SampleHeader(), SampleEntries, form));
        QCOMPARE(file.Outcome, TParameterSetFile::Read);
        QCOMPARE(file.ProductCode, qint16(200));
        QCOMPARE(file.ApplCode, qint16(1));
        QCOMPARE(file.RevCode, qint16(-1));
        QCOMPARE(file.DPFFile, QStringLiteral("/dpf/PS200.dpf"));
        // QCOMPARE leaves the function on a mismatch, which keeps the indexing in the loop below
        // within Records.
        QCOMPARE(file.Records.size(), SampleEntries.size());
        for (size_t i = 0; i < SampleEntries.size(); ++i) {
            QCOMPARE(file.Records[i].Name, SampleEntries[i].Name);
            // The reader's fields are signed: address 65535 is held as -1 and value 0x8000 as
            // -32768. The casts to quint16 bring back the bits of the entry.
            QCOMPARE(quint16(file.Records[i].ModbusAddress), SampleEntries[i].ModbusAddress);
            QCOMPARE(quint16(file.Records[i].FileValue), SampleEntries[i].Value);
            // The file has no key for this field; a freshly read record starts it at 0.
            QCOMPARE(file.Records[i].CompareValue, qint16(0));
        }
    }
}

void TestParameterSetFile::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("product");
    // Rows expecting 0 records still have to fill the three columns after this one; reader() does
    // not fetch them then.
    QTest::addColumn<int>("records");
    // The first record: name, address, value.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");

    const QByteArray props = Utf16("[DriveProperties]\r\nPRODUCT_CODE=200\r\nAPPL_CODE=1\r\nREV_CODE=3\r\n");
    const int read = TParameterSetFile::Read;
    QTest::newRow("as written") << props + Utf16("[PARAMETER_0]\r\nNAME=Speed\r\nMODBUS=101\r\nVALUE=500\r\n") << read
                                << 200 << 1 << "Speed" << 101 << 500;
    // A section after the first is a record whatever its name, and its keys match in any letter
    // case. The name of the first section is stricter, as the driveproperties row shows.
    QTest::newRow("keys in another order and case, extra keys, another section name")
        << props + Utf16("[Anything]\r\nvalue=9\r\nExtra=1\r\nModbus=102\r\nName=Accel\r\n") << read << 200 << 1
        << "Accel" << 102 << 9;
    QTest::newRow("missing keys: name Error, address and value -1")
        << Utf16("[DriveProperties]\r\n[PARAMETER_0]\r\n") << read << -1 << 1 << "Error" << -1 << -1;
    QTest::newRow("non-numbers read as -1")
        << props + Utf16("[PARAMETER_0]\r\nNAME=Speed\r\nMODBUS=abc\r\nVALUE=12x\r\n") << read << 200 << 1 << "Speed"
        << -1 << -1;
    // 99999999999 exceeds the 32-bit limit of 2147483647, and 0x10 is refused because numbers are
    // read as decimal.
    QTest::newRow("numbers beyond 32 bits read as -1")
        << props + Utf16("[PARAMETER_0]\r\nNAME=S\r\nMODBUS=99999999999\r\nVALUE=0x10\r\n") << read << 200 << 1 << "S"
        << -1 << -1;
    // 70000 - 65536 = 4464. The value 65535 becomes -1 in 16 signed bits, the same number a
    // missing value gives, so FileValue alone cannot tell the two apart; HasValue does.
    QTest::newRow("70000 keeps its low 16 bits")
        << props + Utf16("[PARAMETER_0]\r\nNAME=S\r\nMODBUS=70000\r\nVALUE=65535\r\n") << read << 200 << 1 << "S"
        << 4464 << -1;
    QTest::newRow("the first of a key given twice")
        << props + Utf16("[PARAMETER_0]\r\nNAME=A\r\nNAME=B\r\nMODBUS=1\r\nMODBUS=2\r\n") << read << 200 << 1 << "A"
        << 1 << -1;
    // Blanks are cut at both ends of key and value, but the one inside "Speed ref" is kept.
    QTest::newRow("blanks around = and the value")
        << props + Utf16("[PARAMETER_0]\r\n NAME = Speed ref \r\nMODBUS= 101\r\nVALUE =-3\r\n") << read << 200 << 1
        << "Speed ref" << 101 << -3;
    QTest::newRow("a leading byte-order mark") << QByteArray("\xFF\xFE", 2) + props << read << 200 << 0 << "" << 0 << 0;
    QTest::newRow("LF line ends") << Utf16("[DriveProperties]\nPRODUCT_CODE=7\n[P]\nMODBUS=5\n") << read << 7 << 1
                                  << "Error" << 5 << -1;
    QTest::newRow("only DriveProperties: no records") << props << read << 200 << 0 << "" << 0 << 0;
    // The later DriveProperties section does not rescue the file: the product stays -1 although
    // 200 is given there.
    QTest::newRow("another first section: not read at all")
        << Utf16("[PARAMETER_0]\r\nNAME=S\r\n[DriveProperties]\r\nPRODUCT_CODE=200\r\n")
        << int(TParameterSetFile::OtherFirstSection) << -1 << 0 << "" << 0 << 0;
    QTest::newRow("first section in other letter case") << Utf16("[driveproperties]\r\n")
                                                        << int(TParameterSetFile::OtherFirstSection) << -1 << 0 << ""
                                                        << 0 << 0;
    // A single stray byte rejects the whole file, including the well-formed section before it: the
    // product is -1, not 200.
    QTest::newRow("odd byte count") << props + QByteArray(1, 'x') << int(TParameterSetFile::NoSection) << -1 << 0 << ""
                                    << 0 << 0;
    QTest::newRow("empty file") << QByteArray() << int(TParameterSetFile::NoSection) << -1 << 0 << "" << 0 << 0;
    QTest::newRow("8-bit text") << QByteArray("[DriveProperties]\r\nPRODUCT_CODE=200\r\n")
                                << int(TParameterSetFile::NoSection) << -1 << 0 << "" << 0 << 0;
    QTest::newRow("keys before any section") << Utf16("NAME=x\r\n") << int(TParameterSetFile::NoSection) << -1 << 0
                                             << "" << 0 << 0;
}

void TestParameterSetFile::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, outcome);
    QFETCH(int, product);
    QFETCH(int, records);
    const TParameterSetFile file = ParseParameterSetFile(bytes);
    QCOMPARE(int(file.Outcome), outcome);
    QCOMPARE(int(file.ProductCode), product);
    QCOMPARE(int(file.Records.size()), records);
    // Records[0] exists only when a record was read, so the first-record columns are fetched and
    // compared inside this check.
    if (records > 0) {
        QFETCH(QString, name);
        QFETCH(int, address);
        QFETCH(int, value);
        QCOMPARE(file.Records[0].Name, name);
        QCOMPARE(int(file.Records[0].ModbusAddress), address);
        QCOMPARE(int(file.Records[0].FileValue), value);
    }
}

void TestParameterSetFile::lineBreaksInTextsStayInTheirValue()
{
    TParameterSetHeader header = SampleHeader();
    // Written unchanged, this name would break into lines of its own and add a section with a
    // VALUE. The count of one record below shows that it does not.
    header.DriveName = QStringLiteral("Pump\r\n[PARAMETER_9]\nVALUE=1");
    const TParameterSetFile file =
        ParseParameterSetFile(FormatParameterSetFile(header, {{QStringLiteral("A\nB"), 5, 6}}, TValueForm::Unsigned));
    QCOMPARE(file.Outcome, TParameterSetFile::Read);
    QCOMPARE(file.Records.size(), size_t(1));
    // The line break inside the name comes back as one blank, so such a text does not survive a
    // round trip exactly.
    QCOMPARE(file.Records[0].Name, QStringLiteral("A B"));
}

// Only a VALUE that is a decimal integer is a value: anything else is never
// written into a drive or buffer, however it reads as a number.
void TestParameterSetFile::recordWithoutValue_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("hasValue");
    QTest::newRow("VALUE=65535") << "VALUE=65535\r\n" << true;
    // A written -1 is a real value, although FileValue is also -1 when VALUE is missing or
    // unreadable.
    QTest::newRow("VALUE=-1") << "VALUE=-1\r\n" << true;
    QTest::newRow("no VALUE line") << "" << false;
    QTest::newRow("empty VALUE") << "VALUE=\r\n" << false;
    QTest::newRow("VALUE not a number") << "VALUE=12x\r\n" << false;
    QTest::newRow("VALUE beyond 32 bits") << "VALUE=99999999999\r\n" << false;
}

void TestParameterSetFile::recordWithoutValue()
{
    QFETCH(QString, section);
    QFETCH(bool, hasValue);
    // Name and address are the same in each row, so the VALUE line alone decides HasValue. The
    // empty DriveProperties section is enough for the file to be read.
    const TParameterSetFile file = ParseParameterSetFile(
        Utf16("[DriveProperties]\r\n[PARAMETER_0]\r\nNAME=S\r\nMODBUS=101\r\n") + Utf16(section.toLatin1().constData()));
    // A record without a value is still kept in the list, so callers must check HasValue before
    // using FileValue.
    QCOMPARE(file.Records.size(), size_t(1));
    QCOMPARE(file.Records[0].HasValue, hasValue);
}

// Runs the tests on a QCoreApplication, with no display needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestParameterSetFile)
#include "test_parametersetfile.moc"
