#pragma once
// The reports of the parameter-set dialog: the parameter set as the PC buffer
// holds it, the drive against its factory defaults, and a saved set against
// the drive or the PC buffer. Each fills the common report frame (THtmlReport).
#include "HtmlReport.h"

#include <QString>
#include <vector>

class TQuillonDeviceForm;
struct ReadIniParameterUpdates;

// What a comparison's own read of one buffer cell got: the value, or the
// error that ended the read (Status, 0 when it answered).
struct TCellRead {
    quint16 Value = 0;
    int Status = 0;
};
// One per buffer cell, from 1; empty: the buffer as it stands.
using TCellReads = std::vector<TCellRead>;

// The body of the parameter-set report: every member of every DPF group with
// its value, units and range as the drive window's PC buffer holds them.
void WriteParameterSetReportBody(THtmlReport& Report, const TQuillonDeviceForm& Drive, int LanguageSlot);

// The body of the drive against factory defaults comparison: every grouped,
// writable parameter whose value read from the drive (Reads) differs from its
// default, and every model-dependent one.
void WriteCompareDefaultReportBody(THtmlReport& Report, const TQuillonDeviceForm& Drive, const TCellReads& Reads,
                                   int LanguageSlot);

// The body of a saved parameter set compared with the drive (what the read got,
// each record's CompareValue or CompareStatus) or with the PC buffer: one row
// per parameter that differs; a record whose register the DPF does not know
// is listed as "Does not exist".
enum class TCompareTarget { Drive, PCBuffer };
void WriteCompareFileReportBody(THtmlReport& Report, const TQuillonDeviceForm& Drive,
                                const std::vector<ReadIniParameterUpdates>& Records, int RecordCount,
                                TCompareTarget Target, int LanguageSlot);

// The whole reports, stamped with the clock's time. Each returns true once its
// file is written, false after the "Error" box that names the path.
bool SaveParameterSetReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                            int LanguageSlot);
bool SaveCompareDefaultReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                              const TCellReads& Reads, int LanguageSlot);
// ParameterSetName: the compared file as the report names it.
bool SaveCompareFileReport(const QString& Path, const TQuillonDeviceForm& Drive, const QString& WorkspaceFileName,
                           const QString& ParameterSetName, const std::vector<ReadIniParameterUpdates>& Records,
                           int RecordCount, TCompareTarget Target, int LanguageSlot);
