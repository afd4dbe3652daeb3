// The report writers of the parameter-set dialog: the one place where the
// dialog's report modes hand over to a writer. When a writer runs, the data
// it formats is complete: the PC buffer holds the drive's values after the
// upload (parameter-set report, comparison with the factory defaults), and
// FileRecords holds the saved set's records with their CompareValue filled
// (the two comparisons; the dialog frees them after the writer returns).
// SelectedFileName is the report's path and ParameterSetFileName the saved
// set a comparison names. Each writer returns true once the report file is
// written; the dialog then opens it and closes.
#include "ParameterSetStoreRecallInterface.h"

#include "FaultLogInterfaceForm.h"

bool TParameterSetStoreRecallInterface::WriteParameterSetReport()
{
    // The HTML report writers are not part of the program yet: nothing is written.
    return false;
}

bool TParameterSetStoreRecallInterface::WriteCompareDriveReport()
{
    return false;
}

bool TParameterSetStoreRecallInterface::WriteCompareBufferReport()
{
    return false;
}

bool TParameterSetStoreRecallInterface::WriteCompareDefaultReport()
{
    return false;
}

bool TParameterSetStoreRecallInterface::WriteFaultLogReport()
{
    // The fault log writes its own report into SelectedFileName.
    return false;
}
