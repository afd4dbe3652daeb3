/*
 * Builds a bare modal form; its global pointer starts out null.
 */
#include "ParameterConfigForm.h"

TParameterConfigForm* ParameterConfigForm = nullptr;

TParameterConfigForm::TParameterConfigForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("ParameterConfigForm"));
}
