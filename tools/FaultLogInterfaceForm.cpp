/*
 * Passes the parent to the modal base and sets the object name.
 */
#include "FaultLogInterfaceForm.h"

TFaultLogInterfaceForm* FaultLogInterfaceForm = nullptr;

TFaultLogInterfaceForm::TFaultLogInterfaceForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("FaultLogInterfaceForm"));
}
