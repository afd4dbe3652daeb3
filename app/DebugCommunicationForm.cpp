#include "DebugCommunicationForm.h"

TDebugCommunicationForm* DebugCommunicationForm = nullptr;

TDebugCommunicationForm::TDebugCommunicationForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("DebugCommunicationForm"));
}
