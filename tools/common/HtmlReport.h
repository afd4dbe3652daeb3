#pragma once
// The HTML reports about one drive (parameter set, three comparisons, fault
// log) share one frame: head and time stamp, the maker's identity block, a
// heading, the project-information table, the report's tables and a closing.
// THtmlReport writes that frame; each report's body lives with its tool
// (parametersets/ParameterSetHtmlReports, faultlog/FaultLogReport) and writes
// its tables between WriteProjectInfo and WriteClosing. Every text from
// outside the program (DPF, workspace, parameter-set file, drive values) goes
// through Text(), so a name can never become markup.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

class TQuillonDeviceForm;

class THtmlReport {
public:
    // ReportPath: the full path of the file; Created: the time stamp shown.
    THtmlReport(const QString& Path, const QDateTime& CreatedAt);

    // An outside text as HTML text (escaped, control characters dropped).
    static QString Text(const QString& Outside);
    // The report name: the path after its last folder separator.
    static QString ReportName(const QString& Path);
    // The workspace name: the file name less its four-character extension.
    static QString WorkspaceName(const QString& WorkspaceFileName);
    // "12/17/2026" and "%2d:%02d:%02d".
    static QString DateText(const QDate& Date);
    static QString TimeText(const QTime& Time);

    // One line of the program's own markup (outside texts already passed
    // through Text()).
    void Line(const QString& Markup);
    // One row of a report's table: each cell (markup) followed by a blank.
    static QString Row(std::initializer_list<QString> Cells);

    // A report is written in this order: WriteHead, one of the two headings,
    // WriteProjectInfo, the body's tables (each ended by WriteTableClose),
    // WriteClosing.

    // The file's comment with report name and time stamp, the HTML head with
    // the code page and the title, and the maker's identity block at the top
    // of the body.
    void WriteHead();
    // The title of the parameter-set report, "Quillon Parameter Settings
    // Report" over a green rule.
    void WriteSettingsHeading();
    // The title of a comparison or of the fault-log report: Heading over a
    // green rule of RuleLength dashes, then Subheading (what is compared with
    // what) when there is one.
    void WriteComparisonHeading(const QString& Heading, int RuleLength, const QString& Subheading = {});
    // The table that says what the report is about: report file, time stamp,
    // workspace, the drive window's name, description, node and DPF, then the
    // report's own rows (label, outside value). The body's tables follow it.
    void WriteProjectInfo(const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                          const std::vector<std::pair<QString, QString>>& ExtraRows = {});
    // Ends one of the body's tables and leaves space before the next.
    void WriteTableClose();
    // Ends the body and the file.
    void WriteClosing();

    // The file's bytes: Windows-1252, every character outside it as a numeric
    // character reference; CR LF after every line but the last.
    QByteArray Bytes() const;
    // Writes the file safely (an old file survives a failed write). False
    // after the "Error" box "Cannot open file \n" + path.
    bool Save() const;

    const QString& Path() const { return ReportPath; }

private:
    QString ReportPath;
    QDateTime Created;
    QStringList Lines;
};

// The maker's identity block: the same in every report.
void WriteMakerIdentityBlock(THtmlReport& Report);
