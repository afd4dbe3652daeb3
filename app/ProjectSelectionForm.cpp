#include "ProjectSelectionForm.h"

TProjectSelectionForm* ProjectSelectionForm = nullptr;

TProjectSelectionForm::TProjectSelectionForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("ProjectSelectionForm"));
}
