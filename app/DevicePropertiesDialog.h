#pragma once
// The drive properties dialog with its DPF scan.
#include "ModalForm.h"

class TDevicePropertiesDialog : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TDevicePropertiesDialog(QWidget* parent = nullptr);
};

extern TDevicePropertiesDialog* DevicePropertiesDialog;
