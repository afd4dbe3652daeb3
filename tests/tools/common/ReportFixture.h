#pragma once
// A drive window for the report tests: the report fixture's DPF at node 5 in a
// workspace named "Line 2", with values that give every column of the reports
// something to show (a text, a read that timed out, an enumeration, a time
// value, a model-dependent parameter), and the clock fixed at ReportCreated.
#include "ToolFixture.h"
#include "Clock.h"
#include "HtmlReport.h"
#include "ParameterData.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <memory>

inline const QDateTime ReportCreated(QDate(2026, 3, 7), QTime(9, 5, 3));

// The rows of a report's tables below their headers (its own markup, as
// written): the project-information rows come before any header.
inline QStringList TableRows(const QByteArray& bytes)
{
    QStringList rows;
    bool belowHeader = false;
    for (const QString& line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"))) {
        belowHeader = belowHeader || line.startsWith(QLatin1String("  <TR><TH>"));
        if (belowHeader && line.startsWith(QLatin1String("  <TR><TD>")))
            rows << line;
    }
    return rows;
}

inline QStringList TableRows(const THtmlReport& report)
{
    return TableRows(report.Bytes());
}

struct TReportFixture {
    std::unique_ptr<TToolFixture> Tools;
    TQuillonDeviceForm* Drive = nullptr;

    // For a test's init(): check QTest::currentTestFailed() after it.
    void Open()
    {
        platform::SetFixedDateTime(ReportCreated);
        Tools.reset();
        Tools = std::make_unique<TToolFixture>();
        Drive = Tools->AddDrive(QStringLiteral("Mixer 1"), 5, FixtureDPF());
        QVERIFY(Drive);
        QCOMPARE(Drive->ParameterCount, 14);
        Drive->Device->SetDescription({QStringLiteral("Hall B, cabinet 4"), QString(), QStringLiteral("Spare: yes")});
        ProjectDB->SetWorkspaceFileName(Tools->Folder.Path(QStringLiteral("Workspace/Line 2.qws")));
        SetValue(1, 0x4D58);              // "MX"
        SetValue(3, 0x3120);              // third register of the text
        SetValue(5, 0, 65537);            // its last read timed out
        SetValue(6, 1);                   // Ramp
        SetValue(8, 0x7800);              // 30 minutes past ...
        SetValue(9, 0x0021);              // ... Sunday, 1 h
        SetValue(13, 73);                 // model dependent, at its default
    }
    // For a test's cleanup().
    void Close()
    {
        platform::SetFixedDateTime({});
        Tools.reset();
        Drive = nullptr;
    }

    QString FixtureDPF() const
    {
        const QString path = Tools->Folder.Path(QStringLiteral("DPF/report.dpf"));
        if (!QFile::exists(path))
            QFile::copy(QStringLiteral(QUILLON_FIXTURES "/dpf/report.dpf"), path);
        return path;
    }

    void SetValue(int number, quint16 value, int status = 0)
    {
        TPARAMETER_DATA* cell = Drive->Cell(Drive->FindParameterByNumber(number));
        QVERIFY(cell);
        cell->Value = value;
        cell->Status = status;
    }

    QString ReportPath(const QString& name) const { return Tools->Folder.Path(QStringLiteral("HTMLReports/") + name); }
};
