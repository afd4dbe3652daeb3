// The report frame: its texts, outside texts that try to become markup, the
// code page, and a failed write. The reports that fill it are tested with
// their tools (tests/tools/parametersets, tests/tools/faultlog).
#include "FileSizeLimit.h"
#include "Clock.h"
#include "HtmlReport.h"
#include "ReportFixture.h"
#include "ReportGolden.h"

#include <QFile>

// Builds small reports with THtmlReport and checks them either as raw bytes or as the DOM and
// table rows a browser reads back. A test changes the fixture's drive first, then calls WriteHead,
// WriteSettingsHeading, WriteProjectInfo and WriteClosing in that order, and Save puts the result
// on disk. The workspace name, time and date tests call static functions and need no report
// object.
class TestHtmlReport : public QObject, private TReportFixture {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around every data row, not just every test function, so each
    // row gets its own Open and Close.
    void init() { Open(); }
    void cleanup() { Close(); }

    // The folder and the extension go, blanks inside the name stay. A path stored with backslashes
    // must give the same name on a system whose separator is the slash.
    void workspaceName_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("name");
        QTest::newRow("workspace file") << "/plant/Line 2.qws" << "Line 2";
        QTest::newRow("stored with backslashes") << "C:\\Plant\\Line 2.qws" << "Line 2";
        QTest::newRow("only the extension left") << "/plant/.qws" << "";
        QTest::newRow("no workspace yet") << "" << "";
    }
    void workspaceName()
    {
        QFETCH(QString, workspace);
        QFETCH(QString, name);
        QCOMPARE(THtmlReport::WorkspaceName(workspace), name);
    }

    // The time stamp: the hour padded with a blank, minutes and seconds with
    // zeros; the date as month/day/year without padding.
    void timeStampTexts()
    {
        QCOMPARE(THtmlReport::TimeText(QTime(9, 5, 3)), QStringLiteral(" 9:05:03"));
        // The clock has 24 hours: 14:30 stays 14:30, and two-digit hours get no blank.
        QCOMPARE(THtmlReport::TimeText(QTime(14, 30, 0)), QStringLiteral("14:30:00"));
        QCOMPARE(THtmlReport::DateText(QDate(2026, 3, 7)), QStringLiteral("3/7/2026"));
    }

    void outsideTextsStayText_data()
    {
        QTest::addColumn<QString>("driveName");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("reportName");
        QTest::newRow("script in a drive name") << "<script>document.title='owned'</script>" << "plain" << "r.html";
        QTest::newRow("markup in a description") << "D" << "<img src=x onerror=alert(1)>" << "r.html";
        QTest::newRow("comment end in a file name") << "D" << "plain" << "a--><b onclick=x>.html";
    }
    void outsideTextsStayText()
    {
        QFETCH(QString, driveName);
        QFETCH(QString, description);
        QFETCH(QString, reportName);
        Drive->Device->Name = driveName;
        Drive->Device->SetDescription({description});
        THtmlReport report(Tools->Folder.Path(QStringLiteral("HTMLReports/") + reportName), ReportCreated);
        report.WriteHead();
        report.WriteSettingsHeading();
        report.WriteProjectInfo(*Drive, QString());
        report.WriteClosing();
        QVERIFY(report.Save());
        QString dom;
        QStringList rows;
        ReadInBrowser(report.Path(), &dom, &rows);
        // A failed check inside a helper returns from the helper alone, so the test has to ask and
        // stop here itself.
        if (QTest::currentTestFailed())
            return;
        // The search covers the whole document, so a script or image added to the frame itself
        // would fail here too. The row checks below show that the text was kept as text and not
        // just dropped.
        QVERIFY(!dom.contains(QLatin1String("<script"), Qt::CaseInsensitive));
        QVERIFY(!dom.contains(QLatin1String("<img"), Qt::CaseInsensitive));
        QVERIFY(rows.contains(QStringLiteral("Drive Name: | ") + driveName));
        QVERIFY(rows.contains(QStringLiteral("Description: | ") + description));
        QVERIFY(rows.contains(QStringLiteral("Report Filename: | ") + reportName));
    }

    // Reports are Windows-1252 with the code page declared; a character it
    // cannot hold is a numeric character reference. A browser reads all back.
    void reportTextInItsCodePage()
    {
        // The degree sign, u umlaut and euro sign exist in Windows-1252; Omega and U+1D11E do not.
        // The last one takes two UTF-16 units in a QString but must become one reference.
        const QString name = QStringLiteral("Pump 40\u00b0C \u00fc \u20ac \u03a9 ") + QString::fromUcs4(U"\U0001D11E");
        Drive->Device->Name = name;
        const QString path = ReportPath(QStringLiteral("code_page.html"));
        THtmlReport report(path, ReportCreated);
        report.WriteHead();
        report.WriteSettingsHeading();
        report.WriteProjectInfo(*Drive, ProjectDB->GetWorkspaceFileName());
        report.WriteClosing();
        QVERIFY(report.Save());
        const QByteArray bytes = FileBytes(path);
        QVERIFY(bytes.contains("  <head>\r\n  <meta charset=\"windows-1252\">\r\n"));
        // The euro sign is byte 0x80, Omega is 937 (0x3A9) and U+1D11E is 119070. The literal is
        // split after B0 because the C would otherwise be read as another hex digit.
        QVERIFY(bytes.contains("<TD>Pump 40\xB0" "C \xFC \x80 &#937; &#119070; </TD>"));
        QString dom;
        QStringList rows;
        ReadInBrowser(path, &dom, &rows);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(rows.contains(QStringLiteral("Drive Name: | ") + name), qPrintable(rows.join(u'\n')));
    }

    void aFailedWriteKeepsTheOldFile()
    {
        const QString path = Tools->Folder.Path(QStringLiteral("HTMLReports/kept.html"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old report");
        }
        THtmlReport report(path, ReportCreated);
        report.WriteHead();
        report.WriteSettingsHeading();
        report.WriteProjectInfo(*Drive, QString());
        report.WriteClosing();
        // Save raises its error box before it returns, so the answer has to be queued first.
        Tools->Responder->AnswerBox(platform::mrOk);
        {
            // The limit holds for this block alone: it is lifted before the file is read back. The
            // report is far longer than 4 bytes, so writing it fails.
            const TFileSizeLimit limit(4);
            QVERIFY(!report.Save());
        }
        QCOMPARE(FileBytes(path), QByteArray("old report"));
        QCOMPARE(Tools->Responder->Boxes.size(), 1);
        QCOMPARE(Tools->Responder->Boxes[0].Text, QStringLiteral("Cannot open file \n") + path);
        QCOMPARE(Tools->Responder->Boxes[0].Caption, QStringLiteral("Error"));
    }
};

QTEST_MAIN(TestHtmlReport)
#include "test_htmlreport.moc"
