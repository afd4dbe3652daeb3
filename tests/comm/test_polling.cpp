// The polling list (insertion rule, runs, removal) and the polling cycle:
// Timer1, continuation from the dispatch, and resumption after another
// requester took the line.
#include "CommFixture.h"

#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {

// Checks the polling list by itself and then the cycle that reads it over a simulated line. The
// list tests fill a TScanList and compare its order, written as node/address/requester, or the
// lengths of its runs. In the cycle tests Timer1 starts a cycle, each answer leads to the next
// run, and after the last run the timer waits again. Those tests open the line without echo first,
// then feed answers by hand and look at the sent frames and the log. Many call Timer1Timer
// directly instead of waiting for the interval.
QString Entries(const TScanList& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << QStringLiteral("%1/%2/%3").arg(list[i].Node).arg(list[i].Address).arg(list[i].RequesterId);
    return out.join(' ');
}

struct TEntry { int Node, Address, Rid; };

} // namespace

class TestPolling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insertion_data();
    void insertion();
    void runs_data();
    void runs();
    void removeFirstEqualEntry();

    void timerFollowsTheList();
    void cycleReadsRunsThenWaits();
    void handlerRunsBeforeTheContinuation();
    void busyLineDefersTheCycle();
    void removingEverythingDuringACycle();
    void cycleResumesAfterAnotherRequesterTookTheLine();
    void cycleResumesAfterTheProbeOfAReopenedPort();
    void errorsContinueTheCycle();
};

// The expected order shows that a new entry is sorted only against entries of its own requester.
// In the third row 1/10/109 goes in front of 3/10/109, which has the same requester, but not in
// front of 2/10/105.
void TestPolling::insertion_data()
{
    QTest::addColumn<QList<TEntry>>("added");
    QTest::addColumn<QString>("list");
    QTest::newRow("one requester keeps ascending addresses")
        << QList<TEntry>{{5, 103, 105}, {5, 100, 105}, {5, 104, 105}, {5, 101, 105}, {5, 102, 105}}
        << "5/100/105 5/101/105 5/102/105 5/103/105 5/104/105";
    QTest::newRow("another requester's entry goes to the end, then one of the first in front")
        << QList<TEntry>{{1, 10, 105}, {1, 5, 109}, {1, 8, 105}} << "1/8/105 1/10/105 1/5/109";
    QTest::newRow("a lower node added later may stand behind higher nodes")
        << QList<TEntry>{{2, 10, 105}, {3, 10, 109}, {1, 10, 109}} << "2/10/105 1/10/109 3/10/109";
    QTest::newRow("duplicates are kept") << QList<TEntry>{{1, 10, 105}, {1, 10, 105}} << "1/10/105 1/10/105";
}

void TestPolling::insertion()
{
    QFETCH(QList<TEntry>, added);
    QFETCH(QString, list);
    TScanList scan;
    for (const TEntry& e : added)
        scan.Add(qint16(e.Node), qint16(e.Address), e.Rid);
    QCOMPARE(Entries(scan), list);
}

void TestPolling::runs_data()
{
    QTest::addColumn<QList<TEntry>>("added");
    QTest::addColumn<QList<int>>("runs");  // the run lengths of one cycle
    // The list puts the addresses in order, 100 to 104. A run ends after four registers even
    // though the fifth is consecutive, so 104 is read alone.
    QTest::newRow("five consecutive registers: 4 + 1")
        << QList<TEntry>{{5, 104, 105}, {5, 102, 105}, {5, 100, 105}, {5, 103, 105}, {5, 101, 105}}
        << QList<int>{4, 1};
    QTest::newRow("another requester breaks the run") << QList<TEntry>{{5, 100, 105}, {5, 101, 109}} << QList<int>{1, 1};
    QTest::newRow("another node breaks the run") << QList<TEntry>{{5, 100, 105}, {6, 101, 105}} << QList<int>{1, 1};
    // 100 stands alone because 101 is missing; 102 and 103 form the second run.
    QTest::newRow("a gap breaks the run") << QList<TEntry>{{5, 100, 105}, {5, 102, 105}, {5, 103, 105}}
                                          << QList<int>{1, 2};
}

void TestPolling::runs()
{
    QFETCH(QList<TEntry>, added);
    QFETCH(QList<int>, runs);
    TScanList scan;
    for (const TEntry& e : added)
        scan.Add(qint16(e.Node), qint16(e.Address), e.Rid);
    QList<int> seen;
    // Steps from run to run by the length just found, as a cycle would. A length of 0 would never
    // end the loop; an empty list skips the body, so last() is not called on an empty result.
    for (int i = 0; i < scan.Count(); i += seen.last())
        seen << scan.CountScanRun(i);
    QCOMPARE(seen, runs);
}

void TestPolling::removeFirstEqualEntry()
{
    TScanList scan;
    scan.Add(1, 10, 105);
    scan.Add(2, 10, 105);
    // Node, address and requester must all match. Each failed call differs in one of them and must
    // leave the list as it was.
    QVERIFY(!scan.Remove(1, 11, 105));
    QVERIFY(!scan.Remove(1, 10, 109));
    QCOMPARE(Entries(scan), QString("1/10/105 2/10/105"));
    QVERIFY(scan.Remove(1, 10, 105));
    QCOMPARE(Entries(scan), QString("2/10/105"));
}

// --- The cycle -------------------------------------------------------------------

void TestPolling::timerFollowsTheList()
{
    TCommFixture f;
    QVERIFY(!f.Comm->Timer1->isActive());
    QCOMPARE(f.Comm->Timer1->interval(), 100);
    QVERIFY(f.Comm->AddScanItem(5, 100, 1000, 105));
    QVERIFY(f.Comm->Timer1->isActive());
    QVERIFY(f.Comm->AddScanItem(5, 101, 1000, 105));
    // Removing an entry that is not in the list returns false and does not stop the timer.
    QVERIFY(!f.Comm->RemoveScanItem(5, 102, 105));
    QVERIFY(f.Comm->RemoveScanItem(5, 100, 105));
    // One entry is left, so polling goes on; only the removal of the last one stops the timer.
    QVERIFY(f.Comm->Timer1->isActive());
    QVERIFY(f.Comm->RemoveScanItem(5, 101, 105));
    QVERIFY(!f.Comm->Timer1->isActive());
    QVERIFY2(!f.Comm->AddScanItem(0, 100, 1000, 105), "node 0 is never polled");
    // The refused entry must not have been stored either.
    QVERIFY(f.Comm->PollingList().Empty());
}

void TestPolling::cycleReadsRunsThenWaits()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    for (int address : {103, 101, 104, 100, 102})
        f.Comm->AddScanItem(5, qint16(address), 1000, 105);
    // The first cycle starts about 100 ms after the first entry.
    QTRY_COMPARE_WITH_TIMEOUT(f.Line->Sent.size(), 1, 2000);
    QCOMPARE(f.Line->Sent[0], TCommFixture::ReadFrame(5, 100, 4));
    // The timer is off while a cycle is under way; the answers drive it from here.
    QVERIFY(!f.Comm->Timer1->isActive());
    f.AnswerRead({1, 2, 3, 4});
    // No waiting is needed: the second read is sent while the first answer is being handled.
    QCOMPARE(f.Line->Sent.size(), 2);
    QCOMPARE(f.Line->Sent[1], TCommFixture::ReadFrame(5, 104, 1));
    f.AnswerRead({5});
    QCOMPARE(f.Log, (QStringList{"105 read 5 100 4: 1 2 3 4", "105 read 5 104 1: 5"}));
    QVERIFY(f.Comm->IsLineFree());
    QVERIFY2(f.Comm->Timer1->isActive(), "the next cycle starts 100 ms later");
    // Calls the timer's handler directly, and the new cycle begins at the head of the list again.
    f.Comm->Timer1Timer();
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(5, 100, 4));
}

void TestPolling::handlerRunsBeforeTheContinuation()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->AddScanItem(5, 100, 1000, 109);
    f.Comm->AddScanItem(6, 100, 1000, 109);
    // Stays -1 if the handler is never called, which the comparison below would show.
    int sentInHandler = -1;
    TRequesterHandlers h = f.LoggingHandlers(109);
    h.ReadReply = [&](quint16, quint16, quint16, const qint16*) { sentInHandler = int(f.Line->Sent.size()); };
    f.Comm->RegisterRequester(109, nullptr, h);
    f.Comm->Timer1Timer();
    f.AnswerRead({1});
    // Only the first read had been sent when the handler ran. A 2 here would mean that the next
    // run went out before the requester saw its data.
    QCOMPARE(sentInHandler, 1);
    QCOMPARE(f.Line->Sent.size(), 2);
    QCOMPARE(f.Line->Sent[1], TCommFixture::ReadFrame(6, 100, 1));
}

void TestPolling::busyLineDefersTheCycle()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->ReadHoldingRegisters(1, 1, 1, 103);  // an upload holds the line
    f.Comm->AddScanItem(5, 100, 1000, 105);
    f.Comm->Timer1Timer();
    // The one frame is the upload's own read; the timer call added nothing.
    QCOMPARE(f.Line->Sent.size(), 1);
    QVERIFY2(f.Comm->Timer1->isActive(), "the timer stays enabled and tries again");
    f.AnswerRead({1});
    QVERIFY(f.Comm->IsLineFree());
    f.Comm->Timer1Timer();
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(5, 100, 1));
}

void TestPolling::removingEverythingDuringACycle()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->AddScanItem(5, 100, 1000, 110);
    f.Comm->AddScanItem(6, 100, 1000, 110);
    f.Comm->Timer1Timer();
    // Both entries go while the read of node 5 is still unanswered.
    f.Comm->RemoveScanItem(5, 100, 110);
    f.Comm->RemoveScanItem(6, 100, 110);
    QVERIFY(!f.Comm->Timer1->isActive());
    f.AnswerRead({1});  // the outstanding read is still answered
    QCOMPARE(f.Log, QStringList{"110 read 5 100 1: 1"});
    // Node 6 was next, but its entry is gone, so the answer must not lead to another read.
    QCOMPARE(f.Line->Sent.size(), 1);
    QVERIFY(f.Comm->IsLineFree());
    QVERIFY(!f.Comm->Timer1->isActive());
}

void TestPolling::cycleResumesAfterAnotherRequesterTookTheLine()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->AddScanItem(5, 100, 1000, 105);
    f.Comm->AddScanItem(6, 100, 1000, 105);
    f.Comm->Timer1Timer();
    f.Comm->ReadHoldingRegisters(1, 996, 3, 106);  // a report read waits in the queue
    // Answers the polled read of node 5. The queued report read goes out before the cycle can
    // continue with node 6.
    f.AnswerRead({1});
    // The queued read took the line: the continuation found it busy.
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(1, 996, 3));
    // The cycle is neither running nor timed at this point; the end of the report read has to
    // start the timer again.
    QVERIFY(!f.Comm->Timer1->isActive());
    f.AnswerRead({2, 3, 4});
    QVERIFY(f.Comm->IsLineFree());
    QVERIFY2(f.Comm->Timer1->isActive(), "the cycle resumes once the line is free");
    QTRY_COMPARE_WITH_TIMEOUT(f.Line->Sent.size(), 3, 2000);
    // The resumed cycle starts over at the head: node 5 is read again, although node 6 had not had
    // its turn.
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(5, 100, 1));
}

void TestPolling::cycleResumesAfterTheProbeOfAReopenedPort()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->AddScanItem(5, 100, 1000, 105);
    f.Comm->Timer1Timer();  // the cycle's read is cut off by closing the port
    f.Comm->ClosePort();
    f.Comm->OpenPort();
    // The reopened port probes for an echo again. Nothing answers, so four timeouts have to pass
    // before the line is free.
    for (int probe = 0; probe < 4; ++probe)
        f.Line->FireTimer();
    QVERIFY(f.Comm->IsLineFree());
    QVERIFY(f.Comm->Timer1->isActive());
    // The read that was cut off is not lost silently: its requester gets exactly one error for it.
    QTRY_COMPARE(f.Log, QStringList{"105 error 5 100 1: 65536"});
}

void TestPolling::errorsContinueTheCycle()
{
    TCommFixture f;
    f.OpenWithoutEcho();
    f.Comm->AddScanItem(5, 100, 1000, 105);
    f.Comm->AddScanItem(6, 100, 1000, 105);
    f.Comm->Timer1Timer();
    // An exception reply from node 5: 83 is function 3 with the top bit set, and 02 is the code
    // that appears at the end of the log entry.
    f.Line->Receive(TSimulatedDriveLine::WithCrc(Hex("05 83 02")));
    QCOMPARE(f.Log, QStringList{"105 error 5 100 1: 2"});
    // The failed read is not repeated here; the cycle moves straight on to node 6.
    QCOMPARE(f.Line->Sent.last(), TCommFixture::ReadFrame(6, 100, 1));
}

QTEST_GUILESS_MAIN(TestPolling)
#include "test_polling.moc"
