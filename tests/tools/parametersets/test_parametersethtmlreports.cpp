// The parameter-set dialog's reports written from a drive window's PC buffer:
// golden files (outside the maker's identity block, which is ours to change),
// what a real browser reads from them, and the comparisons' rows.
#include "Parameter.h"
#include "ParameterData.h"
#include "ParameterSetFile.h"
#include "ParameterSetHtmlReports.h"
#include "ReportFixture.h"
#include "ReportGolden.h"

#include <QScopeGuard>

namespace {

// A record of a saved set with the value a comparison found for it.
ReadIniParameterUpdates CompareRecord(const char* name, qint16 address, qint16 file, qint16 compare,
                                      bool hasValue = true)
{
    ReadIniParameterUpdates r;
    r.Name = QString::fromLatin1(name);
    r.ModbusAddress = address;
    r.FileValue = file;
    r.CompareValue = compare;
    r.HasValue = hasValue;
    return r;
}

} // namespace

class TestParameterSetHtmlReports : public QObject, private TReportFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { Open(); }
    void cleanup() { Close(); }

    void parameterSetReport()
    {
        const QString golden = QStringLiteral("parameter_set.html");
        const QString path = ReportPath(golden);
        QVERIFY(SaveParameterSetReport(path, *Drive, ProjectDB->GetWorkspaceFileName(), 0));
        QString dom;
        QStringList rows;
        CheckReport(path, golden, &dom, &rows);
        if (QTest::currentTestFailed())
            return;
        for (const char* expected : {
                 "Drive Name: | Mixer 1",
                 "DPF Revision: | 2.0<b>",
                 "Param# | Name | Current Value | Units | Min Value | Max Value",
                 "101 | Motor name | MX201 4T | _ | _ | \u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff",
                 "201 | Frequency <ref> | Timeout | Hz | 0.00 | 400.00",
                 "202 | Stop mode | Ramp | _ | Coast | Ramp",
                 "301 | Run date | 4/15/22 | _ | 1/1/00 | 12/31/99",
                 "302 | Clock | Sunday:01:30:00 | _ | Sunday:00:00:00 | Monday:23:59:00",
                 "401 | Read-only speed | 0 | in\" | 0 | 9999",
             })
            QVERIFY2(rows.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!dom.contains(QLatin1String("<ref>")));
    }

    void compareDefaultReport()
    {
        const QString golden = QStringLiteral("compare_defaults.html");
        const QString path = ReportPath(golden);
        // No reads given: the buffer as it stands, Frequency's last read timed out.
        QVERIFY(SaveCompareDefaultReport(path, *Drive, ProjectDB->GetWorkspaceFileName(), {}, 0));
        QString dom;
        QStringList rows;
        CheckReport(path, golden, &dom, &rows);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(rows.contains(QStringLiteral("402 | Model power | 7.3 | Model Dependent")));
        QVERIFY(dom.contains(QLatin1String("<font color=\"RED\"> Model Dependent </font>")));
        // The read-only parameter differs from its default too, and is never listed.
        QVERIFY(!dom.contains(QLatin1String("Read-only speed")));
    }

    void compareFileReport_data()
    {
        QTest::addColumn<bool>("toDrive");
        QTest::addColumn<QString>("golden");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("browserRows");
        const QString unknown = QStringLiteral("  <TR><TD>120 <TD>Spare &lt;x&gt; <TD>-1 <TD>Does not exist ");
        QTest::newRow("saved set vs drive")
            << true << "compare_drive.html"
            << QStringList{QStringLiteral("  <TR><TD>101 <TD>Motor name <TD>HX200-4T <TD>HX201-4T </TD></TR>"),
                           QStringLiteral("  <TR><TD>201 <TD>Frequency <TD>60.00 <TD>Timeout </TD></TR>"),
                           QStringLiteral("  <TR><TD>304 <TD>Shift <TD>06:30 <TD>06:31 </TD></TR>"),
                           unknown + QStringLiteral("</TD></TR>")}
            << QStringList{QStringLiteral("Parameter Set Filename: | Pump <A>.qps"),
                           QStringLiteral("Param# | Name | Value from File | Value from Drive"),
                           QStringLiteral("101 | Motor name | HX200-4T | HX201-4T"),
                           QStringLiteral("201 | Frequency | 60.00 | Timeout"),
                           QStringLiteral("304 | Shift | 06:30 | 06:31"),
                           QStringLiteral("120 | Spare <x> | -1 | Does not exist")};
        QTest::newRow("saved set vs PC buffer")
            << false << "compare_pcbuffer.html"
            << QStringList{QStringLiteral("  <TR><TD>101 <TD>Motor name <TD>HX200-4T <TD>HX201-4T <TD>No </TD></TR>"),
                           QStringLiteral("  <TR><TD>201 <TD>Frequency <TD>60.00 <TD>0.00 <TD>No </TD></TR>"),
                           QStringLiteral("  <TR><TD>304 <TD>Shift <TD>06:30 <TD>06:31 <TD>No </TD></TR>"),
                           QStringLiteral("  <TR><TD>402 <TD>Model power <TD>7.4 <TD>7.3 <TD>Yes </TD></TR>"),
                           unknown + QStringLiteral("<TD>Unknown </TD></TR>")}
            << QStringList{QStringLiteral("Parameter Set Filename: | Pump <A>.qps"),
                           QStringLiteral("Param# | Name | Value from File | Value from PC Buffer | Model Dependent"),
                           QStringLiteral("101 | Motor name | HX200-4T | HX201-4T | No"),
                           QStringLiteral("402 | Model power | 7.4 | 7.3 | Yes"),
                           QStringLiteral("120 | Spare <x> | -1 | Does not exist | Unknown")};
    }
    void compareFileReport()
    {
        QFETCH(bool, toDrive);
        QFETCH(QString, golden);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, browserRows);
        // The file's records with the values the comparison read: a text whose
        // third register differs is listed once; equal records are not.
        auto record = [](auto... fields) { return CompareRecord(fields...); };
        ReadIniParameterUpdates frequency = record("Frequency", 201, 6000, 0);
        if (toDrive)
            frequency.CompareStatus = 65537;   // the comparison's read of it timed out
        const std::vector<ReadIniParameterUpdates> records{
            record("Motor name", 101, 18520, 18520), record("Motor name 2", 102, 12848, 12848),
            record("Motor name 3", 103, 12333, 12589), record("Motor name 4", 104, 13396, 13396),
            frequency, record("Stop mode", 202, 1, 1),
            record("Shift", 304, 30720, 31744), record("Shift 2", 305, 6, 6),
            record("Model power", 402, toDrive ? 73 : 74, 73), record("Spare <x>", 120, -1, -1)};
        const TCompareTarget target = toDrive ? TCompareTarget::Drive : TCompareTarget::PCBuffer;
        const QString path = ReportPath(golden);
        QVERIFY(SaveCompareFileReport(path, *Drive, ProjectDB->GetWorkspaceFileName(), QStringLiteral("Pump <A>.qps"),
                                      records, int(records.size()), target, 0));
        QCOMPARE(TableRows(FileBytes(path)), rows);
        QString dom;
        QStringList read;
        CheckReport(path, golden, &dom, &read);
        if (QTest::currentTestFailed())
            return;
        for (const QString& row : browserRows)
            QVERIFY2(read.contains(row), qPrintable(row));

        // Records freed before the report (count 0): the header row alone.
        THtmlReport empty(ReportPath(QStringLiteral("empty.html")), ReportCreated);
        WriteCompareFileReportBody(empty, *Drive, records, 0, target, 0);
        QVERIFY(TableRows(empty).isEmpty());
    }

    // Records in an order where a text or time parameter's registers are not
    // the records after it (the advanced store writes alphabetically): each
    // record after it is compared on its own, and a record without a value is
    // never taken for equal.
    void compareFileReportWithoutJoinedRecords()
    {
        auto record = [](auto... fields) { return CompareRecord(fields...); };
        ReadIniParameterUpdates frequency = record("Frequency", 201, 6000, 0);
        frequency.CompareStatus = 65537;
        const std::vector<ReadIniParameterUpdates> records{
            record("Motor name", 101, 18520, 18520), record("Stop mode", 202, 1, 0),
            frequency,                               record("Shift", 304, 30720, 30720),
            record("Model power", 402, 74, 73),      record("Read-only speed", 401, -1, 0, false),
            record("Spare", 120, -1, -1, false)};
        THtmlReport report(ReportPath(QStringLiteral("unjoined.html")), ReportCreated);
        WriteCompareFileReportBody(report, *Drive, records, int(records.size()), TCompareTarget::Drive, 0);
        QCOMPARE(TableRows(report),
                 (QStringList{QStringLiteral("  <TR><TD>202 <TD>Stop mode <TD>Ramp <TD>Coast </TD></TR>"),
                              QStringLiteral("  <TR><TD>201 <TD>Frequency <TD>60.00 <TD>Timeout </TD></TR>"),
                              QStringLiteral("  <TR><TD>402 <TD>Model power <TD>7.4 <TD>7.3 </TD></TR>"),
                              QStringLiteral("  <TR><TD>401 <TD>Read-only speed <TD>No value in the file <TD>0 </TD></TR>"),
                              QStringLiteral("  <TR><TD>120 <TD>Spare <TD>No value in the file <TD>Does not exist </TD></TR>")}));
    }

    // Both comparisons with the drive report what their own read got, not
    // what polling has left in the buffer since. A read that failed is listed
    // with its error, also where a later poll has answered with a value equal
    // to the other side; a read that answered is judged by its value, also
    // where a later poll failed.
    void comparisonReportsItsOwnRead_data()
    {
        QTest::addColumn<int>("readStatus");
        QTest::addColumn<int>("bufferStatus");
        QTest::addColumn<QStringList>("defaultsRows");
        QTest::addColumn<QStringList>("fileRows");
        QTest::newRow("read failed, polled since")
            << 65537 << 0 << QStringList{QStringLiteral("  <TR><TD>202 <TD>Stop mode <TD>Timeout <TD>Coast </TD></TR>")}
            << QStringList{QStringLiteral("  <TR><TD>202 <TD>Stop mode <TD>Coast <TD>Timeout </TD></TR>")};
        QTest::newRow("read answered, a later poll failed") << 0 << 65537 << QStringList{} << QStringList{};
    }
    void comparisonReportsItsOwnRead()
    {
        QFETCH(int, readStatus);
        QFETCH(int, bufferStatus);
        QFETCH(QStringList, defaultsRows);
        QFETCH(QStringList, fileRows);
        const int stopCell = Drive->FindParameterByNumber(6);
        const TPARAMETER_DATA* stop = Drive->Cell(stopCell);
        QVERIFY(stop);
        const quint16 coast = quint16(stop->Parameter->Default);
        SetValue(6, coast, bufferStatus);
        // The other cells as the buffer holds them, Frequency read as well.
        TCellReads reads(size_t(Drive->ParameterCount) + 1);
        for (int i = 1; i <= Drive->ParameterCount; ++i)
            reads[size_t(i)] = {Drive->Cell(i)->Value, 0};
        reads[size_t(stopCell)] = {readStatus != 0 ? quint16(0) : coast, readStatus};
        THtmlReport defaults(ReportPath(QStringLiteral("defaults.html")), ReportCreated);
        WriteCompareDefaultReportBody(defaults, *Drive, reads, 0);
        QStringList stopRows;
        for (const QString& row : TableRows(defaults))
            if (row.contains(QLatin1String("Stop mode")))
                stopRows << row;
        QCOMPARE(stopRows, defaultsRows);

        ReadIniParameterUpdates record = CompareRecord("Stop mode", 202, qint16(coast), readStatus ? 0 : qint16(coast));
        record.CompareStatus = readStatus;
        THtmlReport file(ReportPath(QStringLiteral("file.html")), ReportCreated);
        WriteCompareFileReportBody(file, *Drive, {record}, 1, TCompareTarget::Drive, 0);
        QCOMPARE(TableRows(file), fileRows);
    }

    // The same in the buffer walk of the factory-default comparison: a time
    // parameter whose second cell is of another type takes its own cell only.
    void compareDefaultReportWithoutJoinedCells()
    {
        TPARAMETER_DATA* second = Drive->Cell(Drive->FindParameterByNumber(11));
        QVERIFY(second);
        const qint16 type = second->Parameter->Type;
        // The definition is the workspace store's cached one: put it back.
        const auto restore = qScopeGuard([&] { second->Parameter->Type = type; });
        second->Parameter->Type = 50;
        second->InGroup = true;
        second->Value = second->Parameter->Default + 1;
        THtmlReport report(ReportPath(QStringLiteral("unjoined_defaults.html")), ReportCreated);
        WriteCompareDefaultReportBody(report, *Drive, {}, 0);
        QStringList listed;
        for (const QString& row : TableRows(report))
            listed << row.section(QLatin1String("<TD>"), 1, 1).trimmed();
        QVERIFY2(listed.contains(QStringLiteral("305")), qPrintable(listed.join(u',')));
    }
};

QTEST_MAIN(TestParameterSetHtmlReports)
#include "test_parametersethtmlreports.moc"
