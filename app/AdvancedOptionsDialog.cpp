#include "AdvancedOptionsDialog.h"

TAdvancedOptionsDialog* AdvancedOptionsDialog = nullptr;

TAdvancedOptionsDialog::TAdvancedOptionsDialog(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("AdvancedOptionsDialog"));
}
