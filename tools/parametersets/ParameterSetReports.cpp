// The report writers of the parameter-set dialog: the one place where the
// dialog's report modes hand over to a writer. When a writer runs, the data
// it formats is complete: the PC buffer holds the drive's values after the
// upload (parameter-set report), UploadReads what that upload's reads got
// (comparison with the factory defaults), and FileRecords holds the saved
// set's records with their CompareValue or CompareStatus filled (the two
// comparisons; the dialog frees them once the report is written,
// so a failed write can be tried again with the same records).
// SelectedFileName is the report's path and ParameterSetFileName the saved
// set a comparison names. Each writer returns true once the report file is
// written; the dialog then opens it and closes.
#include "ParameterSetStoreRecallInterface.h"

#include "FaultLogInterfaceForm.h"
#include "ParameterSetHtmlReports.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"

namespace {

QString WorkspaceFileName()
{
    return ProjectDB ? ProjectDB->GetWorkspaceFileName() : QString();
}

} // namespace

bool TParameterSetStoreRecallInterface::WriteParameterSetReport()
{
    return DeviceForm && SaveParameterSetReport(SelectedFileName, *DeviceForm, WorkspaceFileName(), LanguageSlot());
}

bool TParameterSetStoreRecallInterface::WriteCompareFileReport(bool ToDrive)
{
    if (!DeviceForm)
        return false;
    // The report names the saved set by its file name alone, and so does the
    // dialog afterwards. Records read in this command only: after they were
    // freed the count is 0 and the table stays empty.
    ParameterSetFileName = THtmlReport::ReportName(ParameterSetFileName);
    return SaveCompareFileReport(SelectedFileName, *DeviceForm, WorkspaceFileName(), ParameterSetFileName, FileRecords,
                                 FileRecordCount, ToDrive ? TCompareTarget::Drive : TCompareTarget::PCBuffer,
                                 LanguageSlot());
}

bool TParameterSetStoreRecallInterface::WriteCompareDriveReport()
{
    return WriteCompareFileReport(true);
}

bool TParameterSetStoreRecallInterface::WriteCompareBufferReport()
{
    return WriteCompareFileReport(false);
}

bool TParameterSetStoreRecallInterface::WriteCompareDefaultReport()
{
    return DeviceForm
           && SaveCompareDefaultReport(SelectedFileName, *DeviceForm, WorkspaceFileName(), UploadReads, LanguageSlot());
}

bool TParameterSetStoreRecallInterface::WriteFaultLogReport()
{
    return FaultLog && FaultLog->WriteFaultLogReport(SelectedFileName);
}
