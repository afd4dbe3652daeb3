#include "DevicePropertiesDialog.h"

TDevicePropertiesDialog* DevicePropertiesDialog = nullptr;

TDevicePropertiesDialog::TDevicePropertiesDialog(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("DevicePropertiesDialog"));
}
