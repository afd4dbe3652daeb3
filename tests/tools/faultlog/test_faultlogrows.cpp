// How a fault register's value becomes the code, the minutes and the text of
// its fault-log row, against the fault texts of tests/fixtures/dpf/fault_log.dpf.
#include "DPFDefinition.h"
#include "FaultLogRows.h"

#include <QTest>

// Checks the path from a raw 16-bit register to the row text in two steps: DecodeFaultRegister
// splits the value into code and minutes according to the parameter type, then FaultDescription
// and FaultRowText turn these into text. The definition is loaded once before the data rows run,
// and they share it without changing it.
class TestFaultLogRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void decoding_data();
    void decoding();

private:
    TDPFDefinition Definition;
};

void TestFaultLogRows::initTestCase()
{
    Definition.FileName = QStringLiteral(QUILLON_FIXTURES "/dpf/fault_log.dpf");
    QVERIFY2(Definition.Load(), qPrintable(Definition.ErrorText));
    // The expected texts below rest on this fault table, so a changed fixture stops the run here
    // instead of failing row by row.
    QCOMPARE(Definition.FaultCodeCount, 7);
}

void TestFaultLogRows::decoding_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("raw");   // the register as the drive sends it (16 bits)
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");

    const QString none = QStringLiteral("No Fault Description!");
    const auto elapsed = [](const QString& description, int minutes) {
        return description + QStringLiteral(", %1 Minutes have elapsed since last Reset").arg(minutes);
    };
    QTest::newRow("type 17 holding 134: code 1 after 34 minutes") << 17 << 134 << 1 << 34 << elapsed("Overcurrent", 34);
    QTest::newRow("type 17 holding 5: code 0 after 5 minutes") << 17 << 5 << 0 << 5 << elapsed("No fault", 5);
    QTest::newRow("type 17 holding 1234: code without a text") << 17 << 1234 << 12 << 34 << elapsed(none, 34);
    QTest::newRow("type 17 holding 200: two texts, the later wins") << 17 << 200 << 2 << 0 << elapsed("Overvoltage", 0);
    // 0xFF6A is -150 as a signed 16-bit value. Division by 100 truncates toward zero, giving code
    // -1, and the remainder keeps the sign, giving -50 minutes.
    QTest::newRow("type 17 holding -150: negative code and minutes") << 17 << 0xFF6A << -1 << -50 << elapsed(none, -50);
    QTest::newRow("type 17 holding -32768") << 17 << 0x8000 << -327 << -68 << elapsed(none, -68);
    QTest::newRow("type 17 holding 32767") << 17 << 0x7FFF << 327 << 67 << elapsed(none, 67);
    QTest::newRow("type 3 holding 0x1207: the low byte") << 3 << 0x1207 << 7 << NoElapsedMinutes << "Phase loss";
    QTest::newRow("type 3 holding 0xFF01: negative, low byte") << 3 << 0xFF01 << 1 << NoElapsedMinutes << "Overcurrent";
    // The low byte is taken as unsigned: 0xFFFE is -2 as a whole, yet its code is 254, so type 3
    // yields no negative codes.
    QTest::newRow("type 3 holding 0xFFFE: low byte 254") << 3 << 0xFFFE << 254 << NoElapsedMinutes << none;
    QTest::newRow("type 0 holding 1") << 0 << 1 << 1 << NoElapsedMinutes << "Overcurrent";
    QTest::newRow("type 50 holding 2: the later text wins") << 50 << 2 << 2 << NoElapsedMinutes << "Overvoltage";
    QTest::newRow("type 50 holding 5: text number outside the table") << 50 << 5 << 5 << NoElapsedMinutes << none;
    QTest::newRow("type 50 holding 0x1207: the whole value") << 50 << 0x1207 << 0x1207 << NoElapsedMinutes << none;
    // Code 65534 has a text; -2 is the same 16 bits but a negative code never matches.
    QTest::newRow("type 50 holding -2: no match with 65534") << 50 << 0xFFFE << -2 << NoElapsedMinutes << none;
}

void TestFaultLogRows::decoding()
{
    QFETCH(int, type);
    QFETCH(int, raw);
    QFETCH(int, code);
    QFETCH(int, minutes);
    QFETCH(QString, text);
    // The column holds raw as a positive int, such as 65386 for 0xFF6A; the casts cut it to 16
    // bits and restore the sign the decoder expects.
    const TFaultDecoding decoded = DecodeFaultRegister(type, qint16(quint16(raw)));
    QCOMPARE(decoded.Code, code);
    QCOMPARE(decoded.Minutes, minutes);
    // With NoElapsedMinutes the text is the description alone; other values, even 0 or negative
    // ones, add the elapsed-time suffix.
    QCOMPARE(FaultRowText(FaultDescription(&Definition, decoded.Code), decoded.Minutes), text);
}

QTEST_GUILESS_MAIN(TestFaultLogRows)
#include "test_faultlogrows.moc"
