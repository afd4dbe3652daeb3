// The fault log's report body: a row not answered yet, and a section without
// entries. The whole report against its golden file is in
// test_faultloginterfaceform.
#include "FaultLogReport.h"
#include "FaultLogRows.h"
#include "ReportFixture.h"

// Builds a fault-log report body in memory from hand-made rows and compares its HTML text. Each
// test slot runs between the fixture's Open and Close, so the report starts from fresh tools.
class TestFaultLogReport : public QObject, private TReportFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { Open(); }
    void cleanup() { Close(); }

    void faultLogReportBody()
    {
        TFaultLogRow read;
        read.Name = QStringLiteral("Active fault 1");
        read.Description = QStringLiteral("12 | Overcurrent, 75 Minutes have elapsed since last Reset");
        read.Status = TFaultRowStatus::Read;
        // Status keeps its default here, and the row comes out with both cells blank: even the
        // name that was set is left out.
        TFaultLogRow waiting;
        waiting.Name = QStringLiteral("Active fault 2");
        THtmlReport report(Tools->Folder.Path(QStringLiteral("HTMLReports/faults.html")), ReportCreated);
        WriteFaultLogReportBody(report, 2, {read, waiting}, 0, {});
        const QString bytes = QString::fromUtf8(report.Bytes());
        QCOMPARE(TableRows(report),
                 (QStringList{QStringLiteral("  <TR><TD>Active fault 1 <TD>12 | Overcurrent, 75 Minutes have elapsed "
                                             "since last Reset </TD></TR>"),
                              QStringLiteral("  <TR><TD> <TD> </TD></TR>")}));
        QVERIFY(bytes.contains(QLatin1String("  <b>Active Faults:</b></font><br/>\r\n  </b><br/>\r\n  <TABLE")));
        // A count of 0 with an empty list replaces the section's heading and table with this one
        // line, which must also end the body.
        QVERIFY(bytes.endsWith(QLatin1String("  <b>No Fault History</b></font><br/>\r\n  </b><br/>")));
    }
};

QTEST_MAIN(TestFaultLogReport)
#include "test_faultlogreport.moc"
