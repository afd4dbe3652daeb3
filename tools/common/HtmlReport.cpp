/*
 * Collects a report's markup as a list of lines in memory; nothing reaches the disk before Save
 * joins them, converts them to bytes and writes the file. The Write methods only append, so the
 * order of the calls is the order in the file, and tags opened by one may be closed by a later
 * one. Path and time stamp are fixed at construction, so the head and the project table show the
 * same ones.
 */
#include "HtmlReport.h"

#include "Clock.h"
#include "DPFDefinition.h"
#include "DeviceType.h"
#include "ErrorBoxes.h"
#include "HtmlText.h"
#include "QuillonDeviceForm.h"
#include "SafeFile.h"
#include "TextConstants.h"

#include <algorithm>

namespace {

// A comment made of dashes alone: it draws a rule in the page's source and shows nothing in the
// browser.
const QString CommentRule = QStringLiteral("  <!") + QString(61, u'-') + u'>';
const QString Spacer = QStringLiteral("       <td>&nbsp;&nbsp;&nbsp;&nbsp;</td>");
const QString CannotOpenFile = QStringLiteral("Cannot open file \n");
} // namespace

THtmlReport::THtmlReport(const QString& Path, const QDateTime& CreatedAt)
    : ReportPath(Path), Created(CreatedAt)
{
}

QString THtmlReport::Text(const QString& Outside)
{
    return platform::HtmlEscape(Outside);
}

QString THtmlReport::ReportName(const QString& Path)
{
    // The later of the two separators counts, so mixed paths work. Without any, both searches give
    // -1 and the cut starts at 0, which returns the whole path.
    const qsizetype cut = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return Path.mid(cut + 1);
}

QString THtmlReport::WorkspaceName(const QString& WorkspaceFileName)
{
    const QString name = ReportName(WorkspaceFileName);
    // Takes off four characters whatever they are: "Plant.abc" gives "Plant". A name of four
    // characters or fewer gives an empty text.
    return name.size() > 4 ? name.left(name.size() - 4) : QString();
}

QString THtmlReport::DateText(const QDate& Date)
{
    // Nothing is padded: 5 March 2026 gives "3/5/2026".
    return QStringLiteral("%1/%2/%3").arg(Date.month()).arg(Date.day()).arg(Date.year());
}

QString THtmlReport::TimeText(const QTime& Time)
{
    // The hour is padded with a blank, minutes and seconds with zeros, so five past nine gives "
    // 9:05:00".
    return QStringLiteral("%1:%2:%3")
        .arg(Time.hour(), 2, 10, QLatin1Char(' '))
        .arg(Time.minute(), 2, 10, QLatin1Char('0'))
        .arg(Time.second(), 2, 10, QLatin1Char('0'));
}

void THtmlReport::Line(const QString& Markup)
{
    Lines.append(Markup);
}

QString THtmlReport::Row(std::initializer_list<QString> Cells)
{
    QString row = QStringLiteral("  <TR>");
    // A cell is not closed before the next one opens: HTML ends it there by itself, and only the
    // last one is closed below.
    for (const QString& cell : Cells)
        row += QStringLiteral("<TD>") + cell + u' ';
    return row + QStringLiteral("</TD></TR>");
}

void THtmlReport::WriteHead()
{
    // Escaped for the title only. Entities are not decoded inside an HTML comment, so the comment
    // line takes the raw name through HtmlCommentText instead.
    const QString name = Text(ReportName(ReportPath));
    Line(QStringLiteral("<html>"));
    Line(CommentRule);
    Line(QStringLiteral("  <!-- Quillon Report: ") + platform::HtmlCommentText(ReportName(ReportPath)));
    Line(QStringLiteral("  <!-- Created on: ") + DateText(Created.date()) + QStringLiteral(" at ")
         + TimeText(Created.time()));
    // The time stamp's comment has no end mark of its own; the dashes and bracket at the end of
    // this rule close it. Without the rule the comment would run on and swallow the head.
    Line(CommentRule);
    Line(QString());
    Line(QStringLiteral("  <head>"));
    // The file is 8-bit text: a browser must not guess its code page.
    Line(QStringLiteral("  <meta charset=\"windows-1252\">"));
    Line(QStringLiteral("  <div style=\" background-color: white;\">"));
    Line(QStringLiteral("  <title>Helmark - Quillon Report: ") + name + QStringLiteral("</title>"));
    Line(QStringLiteral("  </head>"));
    Line(QString());
    Line(QStringLiteral("  <body>"));
    Line(QStringLiteral("  <!-----TITLE----------------------------------------------------->"));
    Line(QString());
    Line(QStringLiteral("  <div align=\"center\">"));
    Line(QStringLiteral("  <table align=\"center\">"));
    WriteMakerIdentityBlock(*this);
    Line(QStringLiteral("  </table>"));
    Line(QStringLiteral("  <div align=\"center\">"));
}

// Writes rows only, so the caller must have a table open. The name spans five columns, and each
// later row fills the same five: two spacers, the text, two spacers.
void WriteMakerIdentityBlock(THtmlReport& Report)
{
    Report.Line(QStringLiteral("    <tr>"));
    Report.Line(QStringLiteral("       <td colspan=5 align=\"center\">"));
    Report.Line(QStringLiteral("       <font face=\"Arial\" size=\"6\" color=\"blue\">"));
    Report.Line(QStringLiteral("       <b>") + THtmlReport::Text(txt::MakerCompanyName) + QStringLiteral("</b></font>"));
    Report.Line(QStringLiteral("       </td>"));
    Report.Line(QStringLiteral("    </tr>"));
    const QString address = THtmlReport::Text(txt::MakerWebAddress);
    // The link's tags are put around the escaped address; escaping the finished link would show
    // its tags as text.
    const QString middles[] = {
        QStringLiteral("<a href=\"") + address + QStringLiteral("\">") + address + QStringLiteral("</a>"),
        THtmlReport::Text(txt::MakerStreet),
        THtmlReport::Text(txt::MakerCity),
        THtmlReport::Text(txt::MakerTelephone),
        THtmlReport::Text(txt::MakerFax),
    };
    for (const QString& middle : middles) {
        Report.Line(QStringLiteral("    <tr>"));
        Report.Line(Spacer);
        Report.Line(Spacer);
        Report.Line(QStringLiteral("       <td align=\"center\">") + middle + QStringLiteral("</td>"));
        Report.Line(Spacer);
        Report.Line(Spacer);
        Report.Line(QStringLiteral("    </tr>"));
    }
}

void THtmlReport::WriteSettingsHeading()
{
    Line(QStringLiteral("  <b></b><br/>"));
    Line(QStringLiteral("  <font face=\"Arial\"size=\"6\"color=\"green\">"));
    Line(QStringLiteral("  <b>Quillon Parameter Settings Report</b></font><br/>"));
    Line(QStringLiteral("  <font face=\"Arial\"size=\"5\"color=\"green\">"));
    Line(QStringLiteral("  <b>") + QString(71, u'-') + QStringLiteral("</b></font><br/>"));
    Line(QStringLiteral("  <br/><br/>"));
    Line(QStringLiteral("  <!-----END_TITLE--------------------------------------------------->"));
    Line(QStringLiteral("  <!-----PROJECT_INFO------------------------------------------------>"));
}

// Heading and Subheading go in as markup, so a caller has to pass any outside text in them through
// Text first.
void THtmlReport::WriteComparisonHeading(const QString& Heading, int RuleLength, const QString& Subheading)
{
    Line(QStringLiteral("  <b></b><br/>  <font face=\"Arial\" size=\"6\" color=\"green\">"));
    Line(QStringLiteral("  <b>") + Heading + QStringLiteral("</b></font><br/>"));
    Line(QStringLiteral("  <font face=\"Arial\" size=\"5\" color=\"green\">"));
    Line(QStringLiteral("  <b>") + QString(RuleLength, u'-') + QStringLiteral("</b></font><br/>"));
    Line(QStringLiteral("  </b><br/>"));
    // Without a subheading the whole block is left out, so no empty line takes its place.
    if (!Subheading.isEmpty()) {
        Line(QStringLiteral("  <font face=\"Arial\" size=\"5\" color=\"black\">"));
        Line(QStringLiteral("  <b>") + Subheading + QStringLiteral("</b></font><br/>"));
        Line(QStringLiteral("  </b><br/>"));
    }
    Line(QStringLiteral("  <!-----END_TITLE--------------------------------------------------->"));
    Line(QString());
    Line(QStringLiteral("  <!-----PROJECT_INFO------------------------------------------------>"));
}

// Without a device or a DPF the rows stay, with empty values, and only the description is left
// out.
void THtmlReport::WriteProjectInfo(const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                                   const std::vector<std::pair<QString, QString>>& ExtraRows)
{
    // Escapes nothing: the value must have been through Text already, and the label counts as the
    // program's own markup. That holds for the labels in ExtraRows too.
    auto row = [this](const QString& label, const QString& value) {
        Line(QStringLiteral("  <TR><TD><b>") + label + QStringLiteral("</b><TD>") + value
             + QStringLiteral(" </TD></TR>"));
    };
    const TDeviceType* device = Drive.Device.get();
    Line(QStringLiteral("  <TABLE BORDER=1 CELLPADDING=5 >"));
    row(QStringLiteral("Report Filename:"), Text(ReportName(ReportPath)));
    Line(QStringLiteral("  <TR><TD><b>Date Created:</b> <TD>") + DateText(Created.date()) + QStringLiteral(" at ")
         + TimeText(Created.time()) + QStringLiteral("</TD></TR>"));
    row(QStringLiteral("Workspace Name:"), Text(WorkspaceName(WorkspaceFileName)));
    row(QStringLiteral("Drive Name:"), Text(device ? device->Name : QString()));
    const QStringList description = device ? device->GetDescription() : QStringList();
    // The first description line opens the row and its cell, and the later ones go into that open
    // cell. The row is not closed here, since HTML ends it where the next one begins. Lines "Pump"
    // and "Hall 2" so make one cell of two lines.
    for (qsizetype i = 0; i < description.size(); ++i) {
        if (i == 0)
            Line(QStringLiteral("  <TR><TD><b>Description:</b><TD>") + Text(description[i]) + QStringLiteral("<br /> "));
        else
            Line(QStringLiteral("  ") + Text(description[i]) + QStringLiteral("<br />"));
    }
    row(QStringLiteral("Network Node:"), device ? QString::number(device->NodeAddress) : QString());
    row(QStringLiteral("DPF Filename:"), Text(ReportName(device ? device->DPFFileName : QString())));
    row(QStringLiteral("DPF Revision:"), Text(Drive.DPFDefinition ? Drive.DPFDefinition->Revision.DPFRevision : QString()));
    for (const auto& [label, value] : ExtraRows)
        row(label, Text(value));
    Line(QStringLiteral("  </TD></TR>"));
    Line(QStringLiteral("  </TABLE>"));
    Line(QStringLiteral("  <br />"));
    Line(QStringLiteral("  <br /><br />"));
    Line(QStringLiteral("  <!-----END_PROJECT_INFO-------------------------------------------->"));
    Line(QString());
    Line(QStringLiteral("  <!-----REPORT_TABLES----------------------------------------------->"));
}

void THtmlReport::WriteTableClose()
{
    Line(QStringLiteral("  </TABLE>"));
    Line(QString());
    Line(QStringLiteral("  <br /><br />"));
    Line(QString());
}

// Closes the body and the document that WriteHead opened, so nothing may be appended after it.
void THtmlReport::WriteClosing()
{
    Line(QStringLiteral("  <!-----END_REPORT_TABLE------------------------------------------>"));
    Line(QString());
    Line(QStringLiteral("  </body>"));
    Line(QString());
    Line(QStringLiteral("</html>"));
}

QByteArray THtmlReport::Bytes() const
{
    // The conversion comes last, on the joined text, so fixed markup and outside values go through
    // it alike. The lines are not changed, and a failed Save can be repeated.
    return platform::HtmlToAnsi(Lines.join(QStringLiteral("\r\n")));
}

bool THtmlReport::Save() const
{
    if (platform::WriteFileSafely(ReportPath, Bytes()))
        return true;
    // The user is told here, so a caller only has to act on the false and needs no message of its
    // own.
    ShowErrorBox(CannotOpenFile + ReportPath);
    return false;
}
