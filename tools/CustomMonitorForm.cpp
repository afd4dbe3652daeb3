/*
 * Builds the modal form under its object name; the global pointer starts null.
 */
#include "CustomMonitorForm.h"

TCustomMonitorForm* CustomMonitorForm = nullptr;

TCustomMonitorForm::TCustomMonitorForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("CustomMonitorForm"));
}
