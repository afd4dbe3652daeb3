#pragma once
// The fault log's report: the active faults and the fault history as the
// fault log read them, in the common report frame (THtmlReport).
#include "HtmlReport.h"

#include <QString>
#include <vector>

class TQuillonDeviceForm;
struct TFaultLogRow;

// The body of the fault-log report: the two sections as the DPF counts their
// entries, each row as the fault log left it.
void WriteFaultLogReportBody(THtmlReport& Report, int ActiveFaultCount, const std::vector<TFaultLogRow>& ActiveFaults,
                             int FaultHistoryCount, const std::vector<TFaultLogRow>& FaultHistory);

// The whole report, stamped with the clock's time. True once the file is
// written, false after the "Error" box that names the path.
bool SaveFaultLogReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                        int ActiveFaultCount, const std::vector<TFaultLogRow>& ActiveFaults, int FaultHistoryCount,
                        const std::vector<TFaultLogRow>& FaultHistory);
