#pragma once
// The parameter view/edit window of one drive window.
#include "ModalForm.h"

class TParameterConfigForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TParameterConfigForm(QWidget* parent = nullptr);
};

extern TParameterConfigForm* ParameterConfigForm;
