#include "HtmlReport.h"

#include "Clock.h"
#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "DeviceType.h"
#include "ErrorBoxes.h"
#include "FaultLogRows.h"
#include "HtmlText.h"
#include "Parameter.h"
#include "ParameterData.h"
#include "ParameterRegisters.h"
#include "ParameterSetFile.h"
#include "QuillonDeviceForm.h"
#include "SafeFile.h"
#include "TextConstants.h"

#include <algorithm>

namespace {

const QString CommentRule = QStringLiteral("  <!") + QString(61, u'-') + u'>';
const QString Spacer = QStringLiteral("       <td>&nbsp;&nbsp;&nbsp;&nbsp;</td>");
const QString CannotOpenFile = QStringLiteral("Cannot open file \n");
const QString ComparisonHeading = QStringLiteral("Quillon Comparison Report");
constexpr int ComparisonRule = 79;

QString Name(const PARAMETER& parameter, int slot)
{
    return THtmlReport::Text(LangText(parameter.Name, slot));
}

// The cell of a parameter number in the drive window's PC buffer, or null.
TCellOfNumber CellOfNumber(const TQuillonDeviceForm& drive)
{
    return [&drive](int number) { return drive.Cell(drive.FindParameterByNumber(number)); };
}

// The error of the first register of a value whose last read from the drive
// failed, or 0: such a value was never read, and no comparison may take the
// buffer's old value for the drive's. A value that is not joined is its own
// register alone.
int FailedReadStatus(const TParameterRegisters& registers)
{
    for (int j = 0; j < registers.WrittenCount(); ++j)
        if (const TPARAMETER_DATA* cell = registers.Cells[size_t(j)]; cell && cell->Status != 0)
            return cell->Status;
    return 0;
}

} // namespace

THtmlReport::THtmlReport(const QString& ReportPath, const QDateTime& Created)
    : ReportPath(ReportPath), Created(Created)
{
}

QString THtmlReport::Text(const QString& Outside)
{
    return platform::HtmlEscape(Outside);
}

QString THtmlReport::ReportName(const QString& Path)
{
    const qsizetype cut = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return Path.mid(cut + 1);
}

QString THtmlReport::WorkspaceName(const QString& WorkspaceFileName)
{
    const QString name = ReportName(WorkspaceFileName);
    return name.size() > 4 ? name.left(name.size() - 4) : QString();
}

QString THtmlReport::DateText(const QDate& Date)
{
    return QStringLiteral("%1/%2/%3").arg(Date.month()).arg(Date.day()).arg(Date.year());
}

QString THtmlReport::TimeText(const QTime& Time)
{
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
    for (const QString& cell : Cells)
        row += QStringLiteral("<TD>") + cell + u' ';
    return row + QStringLiteral("</TD></TR>");
}

void THtmlReport::WriteHead()
{
    const QString name = Text(ReportName(ReportPath));
    Line(QStringLiteral("<html>"));
    Line(CommentRule);
    Line(QStringLiteral("  <!-- Quillon Report: ") + platform::HtmlCommentText(ReportName(ReportPath)));
    Line(QStringLiteral("  <!-- Created on: ") + DateText(Created.date()) + QStringLiteral(" at ")
         + TimeText(Created.time()));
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

void WriteMakerIdentityBlock(THtmlReport& Report)
{
    Report.Line(QStringLiteral("    <tr>"));
    Report.Line(QStringLiteral("       <td colspan=5 align=\"center\">"));
    Report.Line(QStringLiteral("       <font face=\"Arial\" size=\"6\" color=\"blue\">"));
    Report.Line(QStringLiteral("       <b>") + THtmlReport::Text(txt::MakerCompanyName) + QStringLiteral("</b></font>"));
    Report.Line(QStringLiteral("       </td>"));
    Report.Line(QStringLiteral("    </tr>"));
    const QString address = THtmlReport::Text(txt::MakerWebAddress);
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

void THtmlReport::WriteComparisonHeading(const QString& Heading, int RuleLength, const QString& Subheading)
{
    Line(QStringLiteral("  <b></b><br/>  <font face=\"Arial\" size=\"6\" color=\"green\">"));
    Line(QStringLiteral("  <b>") + Heading + QStringLiteral("</b></font><br/>"));
    Line(QStringLiteral("  <font face=\"Arial\" size=\"5\" color=\"green\">"));
    Line(QStringLiteral("  <b>") + QString(RuleLength, u'-') + QStringLiteral("</b></font><br/>"));
    Line(QStringLiteral("  </b><br/>"));
    if (!Subheading.isEmpty()) {
        Line(QStringLiteral("  <font face=\"Arial\" size=\"5\" color=\"black\">"));
        Line(QStringLiteral("  <b>") + Subheading + QStringLiteral("</b></font><br/>"));
        Line(QStringLiteral("  </b><br/>"));
    }
    Line(QStringLiteral("  <!-----END_TITLE--------------------------------------------------->"));
    Line(QString());
    Line(QStringLiteral("  <!-----PROJECT_INFO------------------------------------------------>"));
}

void THtmlReport::WriteProjectInfo(const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                                   const std::vector<std::pair<QString, QString>>& ExtraRows)
{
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
    return platform::HtmlToAnsi(Lines.join(QStringLiteral("\r\n")));
}

bool THtmlReport::Save() const
{
    if (platform::WriteFileSafely(ReportPath, Bytes()))
        return true;
    ShowErrorBox(CannotOpenFile + ReportPath);
    return false;
}

void WriteParameterSetReportBody(THtmlReport& Report, const TQuillonDeviceForm& Drive, int LanguageSlot)
{
    const TDPFDefinition* dpf = Drive.DPFDefinition;
    if (!dpf)
        return;
    for (int g = 1; g <= dpf->GroupCount && size_t(g) < dpf->Groups.size(); ++g) {
        const PARAMETER_GROUP* group = dpf->Groups[size_t(g)].get();
        Report.Line(QStringLiteral("  <font face=\"Arial\" size=\"4\" color=\"black\">"));
        Report.Line(QStringLiteral("  <b>") + THtmlReport::Text(group ? LangText(group->Name, LanguageSlot) : QString())
                    + QStringLiteral("</b><br/>"));
        Report.Line(QStringLiteral("  <TABLE BORDER=1 CELLPADDING=6 >"));
        Report.Line(QStringLiteral(
            "  <TR><TH>Param#<TH>Name <TH>Current Value <TH>Units <TH>Min Value <TH>Max Value</TR>"));
        const int members = group ? std::min<int>(group->ParameterCount, int(group->Parameters.size())) : 0;
        for (int m = 0; m < members; ++m) {
            const PARAMETER* member = group->Parameters[size_t(m)];
            TPARAMETER_DATA* cell = member ? Drive.Cell(dpf->FindParameterIndex(member->Number)) : nullptr;
            // A member the PC buffer has no cell for has nothing to show.
            if (!cell || !cell->Parameter)
                continue;
            const PARAMETER& p = *cell->Parameter;
            const TParameterRegisters registers = FindParameterRegisters(cell, CellOfNumber(Drive));
            QString current = RegistersValueText(registers, LanguageSlot);
            const TValueRangeTexts range = ParameterRangeTexts(p, registers, LanguageSlot);
            if (cell->Status != 0)
                current = GetErrorText(cell->Status);
            const QString units = LangText(p.Units, LanguageSlot);
            Report.Line(THtmlReport::Row(
                {QString::number(p.ModbusAddress), Name(p, LanguageSlot), THtmlReport::Text(current),
                 units.isEmpty() ? QStringLiteral("_") : THtmlReport::Text(units),
                 range.Minimum.isEmpty() ? QStringLiteral("_") : THtmlReport::Text(range.Minimum),
                 THtmlReport::Text(range.Maximum)}));
        }
        Report.WriteTableClose();
    }
}

void WriteCompareDefaultReportBody(THtmlReport& Report, const TQuillonDeviceForm& Drive, int LanguageSlot)
{
    Report.Line(QStringLiteral("  <TABLE BORDER=1 CELLPADDING=6 >"));
    Report.Line(QStringLiteral("  <TR><TH>Param# <TH>Name <TH>Value from Drive <TH>Factory Default Value</TR>"));
    for (int i = 1; i <= Drive.ParameterCount;) {
        TPARAMETER_DATA* cell = Drive.Cell(i);
        if (!cell || !cell->Parameter || !cell->InGroup || cell->Parameter->Access == paReadOnly) {
            ++i;
            continue;
        }
        const PARAMETER& p = *cell->Parameter;
        // A joined value takes the cells after it in the buffer; a value that
        // is not joined is its own cell alone, and the cells after it are
        // compared on their own.
        const TParameterRegisters registers =
            CollectParameterRegisters(cell, [&Drive, i](int j) { return Drive.Cell(i + j); });
        const int used = registers.WrittenCount();
        QString value = RegistersValueText(registers, LanguageSlot);
        const QString fallback = registers.Joined()
                                     ? registers.JoinedText([](const TPARAMETER_DATA& c) { return c.Parameter->Default; })
                                     : p.FormatValue(p.Default, LanguageSlot);
        const int failed = FailedReadStatus(registers);
        if (failed != 0)
            value = GetErrorText(failed);
        const QString number = QString::number(p.ModbusAddress);
        if (p.ModelDependent) {
            Report.Line(QStringLiteral("  <TR><TD>") + number + QStringLiteral(" <TD>") + Name(p, LanguageSlot)
                        + QStringLiteral(" <TD>") + THtmlReport::Text(value)
                        + QStringLiteral(" <TD> <font color=\"RED\"> Model Dependent </font> </TD></TR>"));
        } else if (failed != 0 || cell->Value != p.Default) {
            // Only the parameter's own register is compared.
            Report.Line(
                THtmlReport::Row({number, Name(p, LanguageSlot), THtmlReport::Text(value), THtmlReport::Text(fallback)}));
        }
        i += used;
    }
    Report.WriteTableClose();
}

void WriteCompareFileReportBody(THtmlReport& Report, const TQuillonDeviceForm& Drive,
                                const std::vector<ReadIniParameterUpdates>& Records, int RecordCount,
                                TCompareTarget Target, int LanguageSlot)
{
    const bool toDrive = Target == TCompareTarget::Drive;
    Report.Line(QStringLiteral("  <TABLE BORDER=1 CELLPADDING=6 >"));
    Report.Line(toDrive ? QStringLiteral("  <TR><TH>Param# <TH>Name <TH>Value from File <TH>Value from Drive</TR>")
                        : QStringLiteral("  <TR><TH>Param# <TH>Name <TH>Value from File <TH>Value from PC Buffer"
                                         "<TH>Model Dependent </TR>"));
    const int count = std::min<int>(RecordCount, int(Records.size()));
    auto cellOf = [&Drive](const ReadIniParameterUpdates& record) -> TPARAMETER_DATA* {
        TPARAMETER_DATA* cell = Drive.Cell(Drive.FindParameterByModbusAddress(record.ModbusAddress));
        return cell && cell->Parameter ? cell : nullptr;
    };
    for (int i = 0; i < count;) {
        const ReadIniParameterUpdates& record = Records[size_t(i)];
        TPARAMETER_DATA* first = cellOf(record);
        // A record without a value is never taken for equal to anything.
        auto recordDiffers = [](const ReadIniParameterUpdates& r) {
            return !r.HasValue || r.FileValue != r.CompareValue;
        };
        bool differs = false;
        // Records the row stands for: all registers of a joined value, else
        // the record alone, so the records after it are compared on their own.
        int used = 1;
        TParameterRegisters registers;
        QString fileText;
        QString compareText;
        if (!first) {
            differs = true;
            fileText = record.HasValue ? QString::number(record.FileValue) : NoValueInFile;
            compareText = QStringLiteral("Does not exist");
        } else {
            const PARAMETER& p = *first->Parameter;
            // The registers of a text or time value are the records from i on,
            // as long as each has a cell of the first one's type.
            registers = CollectParameterRegisters(
                first, [&](int j) { return i + j < count ? cellOf(Records[size_t(i + j)]) : nullptr; });
            if (registers.Joined()) {
                used = registers.Count;
                std::array<quint16, TParameterRegisters::MaxRegisters> fileRaws{};
                std::array<quint16, TParameterRegisters::MaxRegisters> compareRaws{};
                bool allValues = true;
                for (int k = 0; k < used; ++k) {
                    const ReadIniParameterUpdates& part = Records[size_t(i + k)];
                    fileRaws[size_t(k)] = quint16(part.FileValue);
                    compareRaws[size_t(k)] = quint16(part.CompareValue);
                    allValues = allValues && part.HasValue;
                    differs = differs || recordDiffers(part);
                }
                fileText = allValues ? p.JoinedValueText(fileRaws) : NoValueInFile;
                compareText = p.JoinedValueText(compareRaws);
            } else {
                differs = recordDiffers(record);
                fileText = record.HasValue ? p.FormatValue(quint16(record.FileValue), LanguageSlot) : NoValueInFile;
                compareText = p.FormatValue(quint16(record.CompareValue), LanguageSlot);
            }
        }
        if (toDrive && first) {
            // A register whose read failed holds no value from the drive: the
            // record is listed with the error, whatever its old value was.
            if (const int failed = FailedReadStatus(registers)) {
                differs = true;
                compareText = GetErrorText(failed);
            }
        }
        if (differs) {
            const QString number = QString::number(record.ModbusAddress);
            if (toDrive) {
                Report.Line(THtmlReport::Row({number, THtmlReport::Text(record.Name), THtmlReport::Text(fileText),
                                              THtmlReport::Text(compareText)}));
            } else {
                const QString modelDependent = !first                            ? QStringLiteral("Unknown")
                                               : first->Parameter->ModelDependent ? QStringLiteral("Yes")
                                                                                  : QStringLiteral("No");
                Report.Line(THtmlReport::Row({number, THtmlReport::Text(record.Name), THtmlReport::Text(fileText),
                                              THtmlReport::Text(compareText), modelDependent}));
            }
        }
        i += used;
    }
    Report.WriteTableClose();
}

void WriteFaultLogReportBody(THtmlReport& Report, int ActiveFaultCount, const std::vector<TFaultLogRow>& ActiveFaults,
                             int FaultHistoryCount, const std::vector<TFaultLogRow>& FaultHistory)
{
    auto section = [&Report](int count, const std::vector<TFaultLogRow>& rows, const QString& heading,
                             const QString& none) {
        Report.Line(QStringLiteral("  <font face=\"Arial\" size=\"5\" color=\"black\">"));
        Report.Line(QStringLiteral("  <b>") + (count < 1 ? none : heading) + QStringLiteral("</b></font><br/>"));
        Report.Line(QStringLiteral("  </b><br/>"));
        if (count < 1)
            return;
        Report.Line(QStringLiteral("  <TABLE BORDER=1 CELLPADDING=5 >"));
        Report.Line(QStringLiteral("  <TR><TH>Parameter <TH>Description</TR>"));
        for (int i = 0; i < count; ++i) {
            // A register not answered yet is written with empty cells.
            const TFaultLogRow* row = size_t(i) < rows.size() ? &rows[size_t(i)] : nullptr;
            const bool shown = row && row->Status != TFaultRowStatus::Waiting;
            Report.Line(THtmlReport::Row({shown ? THtmlReport::Text(row->Name) : QString(),
                                          shown ? THtmlReport::Text(row->Description) : QString()}));
        }
        Report.WriteTableClose();
    };
    section(ActiveFaultCount, ActiveFaults, QStringLiteral("Active Faults:"), QStringLiteral("No Active Faults"));
    section(FaultHistoryCount, FaultHistory, QStringLiteral("Fault History:"), QStringLiteral("No Fault History"));
}

bool SaveParameterSetReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                            int LanguageSlot)
{
    THtmlReport report(Path, platform::CurrentDateTime());
    report.WriteHead();
    report.WriteSettingsHeading();
    report.WriteProjectInfo(Drive, WorkspaceFileName);
    WriteParameterSetReportBody(report, Drive, LanguageSlot);
    report.WriteClosing();
    return report.Save();
}

bool SaveCompareDefaultReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                              int LanguageSlot)
{
    THtmlReport report(Path, platform::CurrentDateTime());
    report.WriteHead();
    report.WriteComparisonHeading(ComparisonHeading, ComparisonRule,
                                  QStringLiteral("Current Drive Settings vs. Factory Defaults:"));
    report.WriteProjectInfo(Drive, WorkspaceFileName);
    WriteCompareDefaultReportBody(report, Drive, LanguageSlot);
    report.WriteClosing();
    return report.Save();
}

bool SaveCompareFileReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                           const QString& ParameterSetName, const std::vector<ReadIniParameterUpdates>& Records,
                           int RecordCount, TCompareTarget Target, int LanguageSlot)
{
    const bool toDrive = Target == TCompareTarget::Drive;
    THtmlReport report(Path, platform::CurrentDateTime());
    report.WriteHead();
    report.WriteComparisonHeading(ComparisonHeading, ComparisonRule,
                                  toDrive ? QStringLiteral("Saved Parameter Set vs. Current Drive Settings:")
                                          : QStringLiteral("Saved Parameter Set vs. PC Buffer Settings:"));
    report.WriteProjectInfo(Drive, WorkspaceFileName, {{QStringLiteral("Parameter Set Filename:"), ParameterSetName}});
    WriteCompareFileReportBody(report, Drive, Records, RecordCount, Target, LanguageSlot);
    report.WriteClosing();
    return report.Save();
}

bool SaveFaultLogReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                        int ActiveFaultCount, const std::vector<TFaultLogRow>& ActiveFaults, int FaultHistoryCount,
                        const std::vector<TFaultLogRow>& FaultHistory)
{
    THtmlReport report(Path, platform::CurrentDateTime());
    report.WriteHead();
    report.WriteComparisonHeading(QStringLiteral("Quillon Fault Log Report"), 71);
    report.WriteProjectInfo(Drive, WorkspaceFileName);
    WriteFaultLogReportBody(report, ActiveFaultCount, ActiveFaults, FaultHistoryCount, FaultHistory);
    report.WriteClosing();
    return report.Save();
}
