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
        QVERIFY(SaveCompareDefaultReport(path, *Drive, ProjectDB->GetWorkspaceFileName(), 0));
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
        const std::vector<ReadIniParameterUpdates> records{
            record("Motor name", 101, 18520, 18520), record("Motor name 2", 102, 12848, 12848),
            record("Motor name 3", 103, 12333, 12589), record("Motor name 4", 104, 13396, 13396),
            record("Frequency", 201, 6000, 0), record("Stop mode", 202, 1, 1),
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
        const std::vector<ReadIniParameterUpdates> records{
            record("Motor name", 101, 18520, 18520), record("Stop mode", 202, 1, 0),
            record("Frequency", 201, 6000, 0),       record("Shift", 304, 30720, 30720),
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

    // A register whose read from the drive failed is listed with the read's
    // error in both comparisons with the drive, also where the buffer's old
    // value or the compare value the failed read left happens to equal the
    // other side: the drive's value is not known.
    void failedReadIsNeverTakenForEqual()
    {
        const TPARAMETER_DATA* stop = Drive->Cell(Drive->FindParameterByNumber(6));
        QVERIFY(stop);
        const quint16 coast = quint16(stop->Parameter->Default);
        SetValue(6, coast, 65537);
        THtmlReport defaults(ReportPath(QStringLiteral("failed_defaults.html")), ReportCreated);
        WriteCompareDefaultReportBody(defaults, *Drive, 0);
        QVERIFY2(TableRows(defaults).contains(QStringLiteral("  <TR><TD>202 <TD>Stop mode <TD>Timeout <TD>Coast </TD></TR>")),
                 qPrintable(TableRows(defaults).join(u'\n')));

        const std::vector<ReadIniParameterUpdates> records{CompareRecord("Stop mode", 202, coast, coast)};
        THtmlReport file(ReportPath(QStringLiteral("failed_file.html")), ReportCreated);
        WriteCompareFileReportBody(file, *Drive, records, int(records.size()), TCompareTarget::Drive, 0);
        QCOMPARE(TableRows(file), QStringList{QStringLiteral("  <TR><TD>202 <TD>Stop mode <TD>Coast <TD>Timeout </TD></TR>")});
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
        WriteCompareDefaultReportBody(report, *Drive, 0);
        QStringList listed;
        for (const QString& row : TableRows(report))
            listed << row.section(QLatin1String("<TD>"), 1, 1).trimmed();
        QVERIFY2(listed.contains(QStringLiteral("305")), qPrintable(listed.join(u',')));
    }
};

QTEST_MAIN(TestParameterSetHtmlReports)
#include "test_parametersethtmlreports.moc"
