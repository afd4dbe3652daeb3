/*
 * Writes the fault log as an HTML report with a section for the active faults and one for the
 * history. SaveFaultLogReport adds the parts to one THtmlReport in document order, with
 * WriteFaultLogReportBody supplying the sections between project info and closing, and returns the
 * result of Save. Section length comes from the entry counts and cell text from the rows, so the
 * two may differ.
 */
#include "FaultLogReport.h"

#include "Clock.h"
#include "FaultLogRows.h"

void WriteFaultLogReportBody(THtmlReport& Report, int ActiveFaultCount, const std::vector<TFaultLogRow>& ActiveFaults,
                             int FaultHistoryCount, const std::vector<TFaultLogRow>& FaultHistory)
{
    auto section = [&Report](int count, const std::vector<TFaultLogRow>& rows, const QString& heading,
                             const QString& none) {
        Report.Line(QStringLiteral("  <font face=\"Arial\" size=\"5\" color=\"black\">"));
        Report.Line(QStringLiteral("  <b>") + (count < 1 ? none : heading) + QStringLiteral("</b></font><br/>"));
        Report.Line(QStringLiteral("  </b><br/>"));
        // The heading already says that there are no entries, so no table is opened and none may
        // be closed.
        if (count < 1)
            return;
        Report.Line(QStringLiteral("  <TABLE BORDER=1 CELLPADDING=5 >"));
        Report.Line(QStringLiteral("  <TR><TH>Parameter <TH>Description</TR>"));
        // The count decides how many table rows appear: a count of 5 with 3 stored rows adds two
        // rows with empty cells.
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
