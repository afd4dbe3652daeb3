#pragma once
// A written report against its golden file in tests/fixtures/reports/, byte
// for byte outside the maker's identity block (whose rows are ours to change).
// QUILLON_UPDATE_GOLDEN=1 writes the golden file from the report instead.
#include "BrowserDom.h"
#include "FileBytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// The bytes without the identity block's table rows.
inline QByteArray WithoutIdentityBlock(QByteArray bytes)
{
    const qsizetype from = bytes.indexOf("  <table align=\"center\">\r\n");
    const qsizetype to = bytes.indexOf("  </table>\r\n");
    if (from < 0 || to < from)
        return bytes;
    return bytes.remove(from, to - from);
}

// Use with QVERIFY2 or after QTest::currentTestFailed(): compares and reports.
inline void CompareWithGolden(const QString& reportPath, const QString& goldenName)
{
    const QString golden = QStringLiteral(QUILLON_FIXTURES "/reports/") + goldenName;
    const QByteArray written = FileBytes(reportPath);
    QVERIFY2(!written.isEmpty(), qPrintable(QStringLiteral("no report at ") + reportPath));
    if (qEnvironmentVariableIntValue("QUILLON_UPDATE_GOLDEN") == 1) {
        QFile file(golden);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(written);
    }
    // The frame's own line ends: CR LF after every line but the final </html>.
    QVERIFY(written.endsWith("</html>"));
    QCOMPARE(written.count("\r\n"), written.count("\n"));
    QCOMPARE(WithoutIdentityBlock(written), WithoutIdentityBlock(FileBytes(golden)));
}

// A written report byte for byte as its golden file, then as a browser reads
// it (its DOM and table rows).
inline void CheckReport(const QString& reportPath, const QString& goldenName, QString* dom, QStringList* rows)
{
    CompareWithGolden(reportPath, goldenName);
    if (!QTest::currentTestFailed())
        ReadInBrowser(reportPath, dom, rows);
}
