#pragma once
// The manual request window of the Debug menu.
#include "ModalForm.h"

class TDebugCommunicationForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TDebugCommunicationForm(QWidget* parent = nullptr);
};

extern TDebugCommunicationForm* DebugCommunicationForm;
