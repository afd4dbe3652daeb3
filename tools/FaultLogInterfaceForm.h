#pragma once
// The fault log: active faults and fault history of one drive.
#include "ModalForm.h"

class TFaultLogInterfaceForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TFaultLogInterfaceForm(QWidget* parent = nullptr);
};

extern TFaultLogInterfaceForm* FaultLogInterfaceForm;
