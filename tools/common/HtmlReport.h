#pragma once
// The HTML reports about one drive (parameter set, three comparisons, fault
// log) share one frame: head and time stamp, the maker's identity block, a
// heading, the project-information table, the report's tables and a closing.
// THtmlReport writes that frame; the report bodies below fill it. Every text
// from outside the program (DPF, workspace, parameter-set file, drive values)
// goes through Text(), so a name can never become markup.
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
    THtmlReport(const QString& ReportPath, const QDateTime& Created);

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

    // Frame part 1: the head and the maker's identity block.
    void WriteHead();
    // Frame part 2 in the settings style (the parameter-set report).
    void WriteSettingsHeading();
    // Frame part 2 in the comparison style: heading, a rule of RuleLength
    // dashes and an optional subheading.
    void WriteComparisonHeading(const QString& Heading, int RuleLength, const QString& Subheading = {});
    // Frame part 3: the project-information table of the drive window, with
    // the report's extra rows (label, outside value), then the tables opener.
    void WriteProjectInfo(const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                          const std::vector<std::pair<QString, QString>>& ExtraRows = {});
    // Frame part 4: after each table, and the closing after the body.
    void WriteTableClose();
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
