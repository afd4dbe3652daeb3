#pragma once
#include "HtmlReport.h"

#include <QString>
#include <vector>

class TQuillonDeviceForm;
struct TFaultLogRow;

// The body of the fault-log report: the two sections as the DPF counts their
// entries, each row as the fault log left it.
void WriteFaultLogReportBody(THtmlReport& Report, int ActiveFaultCount, const std::vector<TFaultLogRow>& ActiveFaults,
                             int FaultHistoryCount, const std::vector<TFaultLogRow>& FaultHistory);

// The whole reports, stamped with the clock's time. Each returns true once its
// file is written, false after the "Error" box that names the path.
bool SaveFaultLogReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                        int ActiveFaultCount, const std::vector<TFaultLogRow>& ActiveFaults, int FaultHistoryCount,
                        const std::vector<TFaultLogRow>& FaultHistory);
