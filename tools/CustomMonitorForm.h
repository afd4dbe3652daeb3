#pragma once
// The parameter monitor: chosen parameters of several drives, live.
#include "ModalForm.h"

class TCustomMonitorForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TCustomMonitorForm(QWidget* parent = nullptr);
};

extern TCustomMonitorForm* CustomMonitorForm;
