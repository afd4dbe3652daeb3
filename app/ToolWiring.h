#pragma once
// The drive windows reach the tool windows through their hooks, and the tools
// reach one another only through what is wired here. A library of its own, so
// the tools' tests wire their windows exactly as the program does without
// linking the application.
class TFaultLogInterfaceForm;
class TParameterConfigForm;
class TParameterSetStoreRecallInterface;

// The hooks that lead to the parameter view, the parameter-set dialog and the
// fault log, and the fault-log report's link between the last two. A window
// that is gone makes its hooks do nothing.
void WireToolWindows(TParameterConfigForm* parameterView, TParameterSetStoreRecallInterface* storeRecall,
                     TFaultLogInterfaceForm* faultLog);
