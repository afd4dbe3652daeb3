#pragma once
// The advanced options.
#include "ModalForm.h"

class TAdvancedOptionsDialog : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TAdvancedOptionsDialog(QWidget* parent = nullptr);
};

extern TAdvancedOptionsDialog* AdvancedOptionsDialog;
