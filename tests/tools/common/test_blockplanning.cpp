// The registers of multi-register parameters and the block planning of the
// parameter-set transfers, walked the way the upload, download and comparison
// walk them.
#include "BlockPlanning.h"
#include "ParameterRegisters.h"
#include "BufferFixture.h"

#include <QTest>

using TBlocks = QList<QPair<int, int>>;   // (first index, count) of each request
using TAddresses = QList<qint16>;
using TAccessMap = QMap<int, int>;        // address -> Access of the DPF parameter there

// Test data columns travel as QVariant, which needs these types known to the meta-type system. The
// aliases also keep the comma inside QPair<int, int> and QMap<int, int> from splitting the macro's
// argument.
Q_DECLARE_METATYPE(TBlocks)
Q_DECLARE_METATYPE(TAddresses)
Q_DECLARE_METATYPE(TAccessMap)

namespace {

// Walks the 1-based cells and lets each count decide where the next request starts. The walk ends
// only because a count is at least 1. For cells at 10, 11, 12 and 20 it goes from index 1 with
// count 3 to index 4 with count 1, then stops at 5.
TBlocks Upload(const TBufferFixture& buffer, int maxRegs)
{
    TBlocks blocks;
    const int parameterCount = int(buffer.Cells.size()) - 1;
    for (int current = 1; current <= parameterCount;) {
        const int count = DetermineReadRegCount(buffer.Cells, current, maxRegs);
        blocks.append({current, count});
        current += count;
    }
    return blocks;
}

// Alternates two steps: find the next record that may be written, then size the block that starts
// there. Records passed over by the search appear in no block. With 101 read-only among 100, 101
// and 102, the blocks are (0, 1) and (2, 1): the second search starts at record 1 and lands on 2.
TBlocks Download(const std::vector<qint16>& addresses, int maxRegs, bool multiple, const TBufferFixture& dpf)
{
    auto parameterAt = [&dpf](qint16 address) { return dpf.ParameterAt(address); };
    TBlocks blocks;
    const int recordCount = int(addresses.size());
    for (int record = 0; record < recordCount;) {
        const int first = FindFirstParamIndexToWrite(addresses, record, parameterAt);
        // A search result at or past the end means that no writable record is left; sizing a block
        // there would add a request that must not exist.
        if (first >= recordCount)
            break;
        const int count = DetermineWriteRegCount(addresses, first, maxRegs, multiple, parameterAt);
        blocks.append({first, count});
        record = first + count;
    }
    return blocks;
}

// Takes neither a parameter lookup nor a value check, so every record falls into some block,
// unlike in Download. Indices are 0-based here, while Upload's are 1-based.
TBlocks Compare(const std::vector<qint16>& addresses, int maxRegs)
{
    TBlocks blocks;
    for (int record = 0; record < int(addresses.size());) {
        const int count = DetermineCompareModeRegCount(addresses, record, maxRegs);
        blocks.append({record, count});
        record += count;
    }
    return blocks;
}

// Both ends are included: Range(10, 19) gives ten addresses. The int counter lets the loop end
// even when the upper end is 32767.
TAddresses Range(int from, int to)
{
    TAddresses addresses;
    for (int a = from; a <= to; ++a)
        addresses.append(qint16(a));
    return addresses;
}

// Gives every address Access 0, which the write rows expect to be writable.
TAccessMap AllWritable(const TAddresses& addresses)
{
    TAccessMap dpf;
    for (qint16 address : addresses)
        dpf.insert(address, 0);
    return dpf;
}

} // namespace

class TestBlockPlanning : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readBlocks_data();
    void readBlocks();
    void writeBlocks_data();
    void writeBlocks();
    void compareBlocks_data();
    void compareBlocks();
    void findFirstWritableOutOfRange();
    void recordsWithoutValueAreNeverWritten();
    void registersOfParameter_data();
    void registersOfParameter();
};

void TestBlockPlanning::readBlocks_data()
{
    QTest::addColumn<TAddresses>("cellAddresses");
    QTest::addColumn<int>("maxRegs");
    QTest::addColumn<TBlocks>("blocks");

    QTest::newRow("10 11 12 20 by 8: 3 from 10, then 1 at 20")
        << TAddresses{10, 11, 12, 20} << 8 << TBlocks{{1, 3}, {4, 1}};
    // Ten cells split as 4 + 4 + 2, so a walk that stopped one short would lose the cell at index
    // 10.
    QTest::newRow("10 to 19 by 4: the last cell is in the last block")
        << Range(10, 19) << 4 << TBlocks{{1, 4}, {5, 4}, {9, 2}};
    QTest::newRow("block size 1: one register each")
        << TAddresses{10, 11, 12} << 1 << TBlocks{{1, 1}, {2, 1}, {3, 1}};
    QTest::newRow("Modbus12 is cut to 8")
        << Range(100, 119) << 12 << TBlocks{{1, 8}, {9, 8}, {17, 4}};
    QTest::newRow("Modbus70000 is cut to 8")
        << Range(100, 109) << 70000 << TBlocks{{1, 8}, {9, 2}};
    // A count of 0 would leave Upload at the same index for ever, so the row expects one register
    // per request.
    QTest::newRow("block size 0 reads one register")
        << TAddresses{10, 11} << 0 << TBlocks{{1, 1}, {2, 1}};
    // As qint16 the first two are -2 and -1, and a signed comparison would run on to 0 and 1 and
    // make one block of four. The buffer stores them as 65534 and 65535, so the run must break
    // before 0.
    QTest::newRow("65535 is not followed by 0")
        << TAddresses{qint16(65534), qint16(65535), 0, 1} << 8 << TBlocks{{1, 2}, {3, 2}};
    QTest::newRow("descending addresses are separate blocks")
        << TAddresses{12, 11, 10} << 8 << TBlocks{{1, 1}, {2, 1}, {3, 1}};
    QTest::newRow("one cell") << TAddresses{7} << 8 << TBlocks{{1, 1}};
}

void TestBlockPlanning::readBlocks()
{
    QFETCH(TAddresses, cellAddresses);
    QFETCH(int, maxRegs);
    QFETCH(TBlocks, blocks);

    TBufferFixture buffer;
    int number = 0;
    for (qint16 address : cellAddresses) {
        ++number;
        // Access alternates between 1 and 2, so a planner that heeded it would split the runs that
        // the rows expect whole.
        buffer.Add(number, 50, quint16(address), 0, quint16(number % 2 ? 1 : 2));   // Access is not looked at
    }
    QCOMPARE(Upload(buffer, maxRegs), blocks);
    for (const auto& block : blocks)
        QVERIFY(block.second >= 1 && block.second <= MaxBlockRegisters);
}

void TestBlockPlanning::writeBlocks_data()
{
    QTest::addColumn<TAddresses>("records");
    QTest::addColumn<TAccessMap>("dpf");
    QTest::addColumn<int>("maxRegs");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<TBlocks>("blocks");

    QTest::newRow("101 of Access 2: 100 alone, 101 passed over, then 102")
        << TAddresses{100, 101, 102} << TAccessMap{{100, 0}, {101, 2}, {102, 0}} << 8 << true
        << TBlocks{{0, 1}, {2, 1}};
    // The map has no entry for 101, so the lookup returns null; the expected blocks are the same
    // as for a parameter that is known but not writable.
    QTest::newRow("101 unknown to the DPF: 100 alone, 101 never written")
        << TAddresses{100, 101, 102} << TAccessMap{{100, 0}, {102, 0}} << 8 << true << TBlocks{{0, 1}, {2, 1}};
    // Access 3 is writable too, and the three addresses are consecutive. Only the false in the
    // multiple column keeps them from forming one block.
    QTest::newRow("function 6: every block one register")
        << TAddresses{100, 101, 102} << TAccessMap{{100, 0}, {101, 3}, {102, 0}} << 8 << false
        << TBlocks{{0, 1}, {1, 1}, {2, 1}};
    // Neither Access 1 nor Access 4 may be written, so the first search already runs off the end
    // and no block is made.
    QTest::newRow("no record writable")
        << TAddresses{100, 101} << TAccessMap{{100, 1}, {101, 4}} << 8 << true << TBlocks{};
    // The expected pair holds record indices, not addresses: record 0 is skipped and the block
    // covers records 1 and 2.
    QTest::newRow("records the DPF does not know are never a block's first")
        << TAddresses{50, 100, 101} << TAccessMap{{100, 0}, {101, 0}} << 8 << true << TBlocks{{1, 2}};
    // The lookup turns -1 into 65535, which no parameter of this map has.
    QTest::newRow("a record without address (-1) is passed over")
        << TAddresses{-1, 100} << TAccessMap{{100, 3}} << 8 << true << TBlocks{{1, 1}};
    QTest::newRow("a gap in the addresses ends the block")
        << TAddresses{100, 101, 103} << TAccessMap{{100, 0}, {101, 0}, {103, 0}} << 8 << true
        << TBlocks{{0, 2}, {2, 1}};
    QTest::newRow("block size 1: one register each")
        << TAddresses{100, 101} << TAccessMap{{100, 0}, {101, 0}} << 1 << true << TBlocks{{0, 1}, {1, 1}};
    QTest::newRow("Modbus12 is cut to 8")
        << Range(200, 219) << AllWritable(Range(200, 219)) << 12 << true << TBlocks{{0, 8}, {8, 8}, {16, 4}};
    // The map leaves out -32768, so the last record has no parameter: it neither extends the block
    // nor starts one of its own.
    QTest::newRow("32767 is not followed by -32768")
        << TAddresses{32766, 32767, -32768} << TAccessMap{{32766, 0}, {32767, 0}} << 8 << true
        << TBlocks{{0, 2}};
}

void TestBlockPlanning::writeBlocks()
{
    QFETCH(TAddresses, records);
    QFETCH(TAccessMap, dpf);
    QFETCH(int, maxRegs);
    QFETCH(bool, multiple);
    QFETCH(TBlocks, blocks);

    TBufferFixture drive;
    int number = 1;
    // QMap iterates by ascending key, so parameter numbers follow the addresses and not the order
    // of the records. The planning looks parameters up by address alone, so the numbers need only
    // differ.
    for (auto it = dpf.cbegin(); it != dpf.cend(); ++it)
        drive.Add(number++, 50, quint16(it.key()), 0, quint16(it.value()));

    const std::vector<qint16> addresses(records.cbegin(), records.cend());
    QCOMPARE(Download(addresses, maxRegs, multiple, drive), blocks);
}

void TestBlockPlanning::compareBlocks_data()
{
    QTest::addColumn<TAddresses>("records");
    QTest::addColumn<int>("maxRegs");
    QTest::addColumn<TBlocks>("blocks");

    QTest::newRow("a block at the last record has one register")
        << TAddresses{5, 100, 101} << 8 << TBlocks{{0, 1}, {1, 2}};
    // Five records by 4: the second block starts at index 4, where one record is left although
    // four would fit.
    QTest::newRow("never past the last record") << Range(10, 14) << 4 << TBlocks{{0, 4}, {4, 1}};
    QTest::newRow("block size 1") << TAddresses{10, 11} << 1 << TBlocks{{0, 1}, {1, 1}};
    QTest::newRow("Modbus12 is cut to 8") << Range(10, 21) << 12 << TBlocks{{0, 8}, {8, 4}};
    // In 16-bit arithmetic 32767 + 1 wraps to -32768 and would join the two; the row expects them
    // apart.
    QTest::newRow("32767 is not followed by -32768")
        << TAddresses{32767, -32768} << 8 << TBlocks{{0, 1}, {1, 1}};
    QTest::newRow("one record") << TAddresses{10} << 8 << TBlocks{{0, 1}};
}

void TestBlockPlanning::compareBlocks()
{
    QFETCH(TAddresses, records);
    QFETCH(int, maxRegs);
    QFETCH(TBlocks, blocks);
    const std::vector<qint16> addresses(records.cbegin(), records.cend());
    QCOMPARE(Compare(addresses, maxRegs), blocks);
}

// Indices outside the list must still give usable results. A search from the end returns the end,
// a negative start counts as 0, and an empty list gives 0. The three counts past the end give 1,
// so a walk that adds the count always moves on.
void TestBlockPlanning::findFirstWritableOutOfRange()
{
    TBufferFixture drive;
    drive.Add(1, 50, 100);
    auto parameterAt = [&drive](qint16 address) { return drive.ParameterAt(address); };
    const std::vector<qint16> addresses{100, 100};
    QCOMPARE(FindFirstParamIndexToWrite(addresses, 2, parameterAt), 2);
    QCOMPARE(FindFirstParamIndexToWrite(addresses, -3, parameterAt), 0);
    QCOMPARE(FindFirstParamIndexToWrite({}, 0, parameterAt), 0);
    QCOMPARE(DetermineWriteRegCount(addresses, 5, 8, true, parameterAt), 1);
    QCOMPARE(DetermineCompareModeRegCount(addresses, 7, 8), 1);
    // The buffer has slot 0 and one cell, so index 9 lies well past its last cell.
    QCOMPARE(DetermineReadRegCount(drive.Cells, 9, 8), 1);
}

// Records at 100 to 104, all writable; 101 and 104 hold no value: the
// download writes 100 alone, then 102-103, and never 101 or 104.
void TestBlockPlanning::recordsWithoutValueAreNeverWritten()
{
    TBufferFixture drive;
    for (int i = 0; i < 5; ++i)
        drive.Add(i + 1, 50, quint16(100 + i));
    auto parameterAt = [&drive](qint16 address) { return drive.ParameterAt(address); };
    // Receives the record's index, not its address: 1 and 4 stand for the records at 101 and 104.
    auto hasValue = [](int index) { return index != 1 && index != 4; };
    const std::vector<qint16> addresses{100, 101, 102, 103, 104};
    TBlocks blocks;
    // The same walk as Download, with the value check passed to both calls: the search must not
    // start a block on an empty record, and the sizing must not run across one. Record 0 gives (0,
    // 1), the search from 1 gives (2, 2), and the search from 4 finds nothing and ends the loop.
    for (int record = 0; record < int(addresses.size());) {
        const int first = FindFirstParamIndexToWrite(addresses, record, parameterAt, hasValue);
        if (first >= int(addresses.size()))
            break;
        const int count = DetermineWriteRegCount(addresses, first, 8, true, parameterAt, hasValue);
        blocks.append({first, count});
        record = first + count;
    }
    QCOMPARE(blocks, (TBlocks{{0, 1}, {2, 2}}));
}

void TestBlockPlanning::registersOfParameter_data()
{
    QTest::addColumn<int>("type");
    // Further parameters after the first: (number offset, type, raw value).
    QTest::addColumn<QList<QList<int>>>("further");
    QTest::addColumn<int>("firstRaw");
    QTest::addColumn<int>("found");
    QTest::addColumn<bool>("joined");
    QTest::addColumn<QString>("text");

    // "ABCDEFGH": two characters per register, the high byte first.
    QTest::newRow("Type 5 joined")
        << 5 << QList<QList<int>>{{1, 5, 0x4344}, {2, 5, 0x4546}, {3, 5, 0x4748}} << 0x4142 << 4 << true
        << QStringLiteral("ABCDEFGH");
    // Parameter 41 is found, and the missing 42 stops the search at two registers although 43
    // exists. An incomplete text is not joined, so the first register shows as a plain number:
    // 0x4142 is 16706.
    QTest::newRow("Type 5 numbered 40 without parameter 42: one register")
        << 5 << QList<QList<int>>{{1, 5, 0x4344}, {3, 5, 0x4748}} << 0x4142 << 2 << false
        << QStringLiteral("16706");
    // Only 41 has the wrong Type, yet 42 and 43 behind it no longer count, so one register is
    // found.
    QTest::newRow("Type 5 whose 41 has another Type: one register")
        << 5 << QList<QList<int>>{{1, 50, 0x4344}, {2, 5, 0}, {3, 5, 0}} << 0x4142 << 1 << false
        << QStringLiteral("16706");
    // Type 7: register 0 gives its low byte only; 1 + 5 x 2 = 11 characters.
    QTest::newRow("Type 7 joined")
        << 7
        << QList<QList<int>>{{1, 7, 0x4243}, {2, 7, 0x4445}, {3, 7, 0x4647}, {4, 7, 0x4849}, {5, 7, 0x4A4B}}
        << 0x0041 << 6 << true << QStringLiteral("ABCDEFGHIJK");
    // Register 1: Sunday (1) in bits 5-7, hour 8; register 0: minute 30, second 15.
    QTest::newRow("Type 27 joined: the second register's text first")
        << 27 << QList<QList<int>>{{1, 27, (1 << 5) | 8}} << ((30 << 10) | 150) << 2 << true
        << QStringLiteral("Sunday:08:30:15");
    // 40 is (1 << 5) | 8, hour 8 with a day in the upper bits, and 30720 is 30 << 10, minute 30.
    // This Type shows neither the day nor the seconds.
    QTest::newRow("Type 28 joined") << 28 << QList<QList<int>>{{1, 28, 40}} << 30720 << 2 << true
                                    << QStringLiteral("08:30");
    QTest::newRow("Type 29 without its second register")
        << 29 << QList<QList<int>>{} << 30720 << 1 << false << QStringLiteral("30720");
    // Parameter 41 has the same Type, but a Type of one register must not take it in.
    QTest::newRow("one-register type") << 42 << QList<QList<int>>{{1, 42, 5}} << 1234 << 1 << false
                                       << QStringLiteral("12.34");
}

void TestBlockPlanning::registersOfParameter()
{
    QFETCH(int, type);
    QFETCH(QList<QList<int>>, further);
    QFETCH(int, firstRaw);
    QFETCH(int, found);
    QFETCH(bool, joined);
    QFETCH(QString, text);

    TBufferFixture buffer;
    // The first parameter is always number 40 at address 500; each further one adds its offset to
    // both, so an offset left out makes a gap in numbers and addresses alike.
    TPARAMETER_DATA* first = buffer.Add(40, type, 500, quint16(firstRaw));
    for (const QList<int>& p : further)
        buffer.Add(40 + p[0], p[1], quint16(500 + p[0]), quint16(p[2]));

    // The lookup goes by parameter number and returns null for a number the buffer lacks, which is
    // how the rows with gaps end the search.
    const TParameterRegisters registers =
        FindParameterRegisters(first, [&buffer](int number) { return buffer.CellOfNumber(number); });
    QCOMPARE(registers.Found, found);
    QCOMPARE(registers.Joined(), joined);
    // An incomplete group counts as one register to write, however many were found: the row
    // without parameter 42 finds 2 but expects 1.
    QCOMPARE(registers.WrittenCount(), joined ? PARAMETER::RegisterCount(type) : 1);
    QCOMPARE(registers.Cells[0], first);
    for (int j = 1; j < found; ++j)
        QCOMPARE(registers.Cells[size_t(j)], buffer.CellOfNumber(40 + j));
    QCOMPARE(RegistersValueText(registers, 0), text);
}

// Runs under a QCoreApplication, so the test needs no display. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBlockPlanning)
#include "test_blockplanning.moc"
