/*
 * Constructs a modal form and names it for Qt; the shared global pointer starts out null.
 */
#include "DefaultOperateControlPanel.h"

TDefaultOperateControlPanel* DefaultOperateControlPanel = nullptr;

TDefaultOperateControlPanel::TDefaultOperateControlPanel(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("DefaultOperateControlPanel"));
}
