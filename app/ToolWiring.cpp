/*
 * Fills the hooks that all drive windows share and links the fault log with the store/recall
 * dialog. The hooks hold QPointers, which turn null when their window is destroyed, so each call
 * tests its window first. A report runs from ReportWanted through Setup to a modal showing, and
 * ShowingCancelled leads back to the fault log.
 */
#include "ToolWiring.h"

#include "FaultLogInterfaceForm.h"
#include "ParameterConfigForm.h"
#include "ParameterSetStoreRecallInterface.h"
#include "QuillonDeviceForm.h"
#include "StoreRecallMode.h"

#include <QPointer>

void WireToolWindows(TParameterConfigForm* parameterView, TParameterSetStoreRecallInterface* storeRecall,
                     TFaultLogInterfaceForm* faultLog)
{
    auto& tools = TQuillonDeviceForm::Tools;
    const QPointer<TParameterConfigForm> parameterWindow = parameterView;
    const QPointer<TParameterSetStoreRecallInterface> dialog = storeRecall;
    const QPointer<TFaultLogInterfaceForm> log = faultLog;
    tools.ShowParameterConfig = [parameterWindow](TQuillonDeviceForm* form) {
        if (parameterWindow)
            parameterWindow->ShowFor(form, true);
    };
    tools.SetupStoreRecall = [dialog](TQuillonDeviceForm* form, TStoreRecallMode mode) {
        if (dialog)
            dialog->Setup(form, mode);
    };
    tools.ShowStoreRecall = [dialog] {
        // A missing dialog answers like a cancelled one.
        if (!dialog)
            return true;
        // ShowModal returns only when the dialog has ended, so Cancelled is read after it.
        dialog->ShowModal();
        return dialog->Cancelled;
    };
    tools.PrepareFaultLog = [log](TQuillonDeviceForm* form) {
        if (log)
            log->PrepareFaultLog(form);
    };
    tools.ShowFaultLog = [log] {
        if (log)
            log->ShowModal();
    };

    // The fault-log report: the dialog writes it from the fault log's rows,
    // and the fault log's reading for it stops when the dialog is cancelled.
    storeRecall->FaultLog = faultLog;
    QObject::connect(storeRecall, &TParameterSetStoreRecallInterface::ShowingCancelled, faultLog,
                     &TFaultLogInterfaceForm::ReportCancelled);
    // As the context object, storeRecall ends this connection when destroyed, so the lambda's
    // plain pointer is not used afterwards.
    QObject::connect(faultLog, &TFaultLogInterfaceForm::ReportWanted, storeRecall,
                     [storeRecall](TQuillonDeviceForm* form) {
                         storeRecall->Setup(form, smFaultLogReport);
                         storeRecall->ShowModal();
                     });
}
