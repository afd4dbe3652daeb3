#pragma once
// The workspace chooser of the start-up sequence.
#include "ModalForm.h"

class TProjectSelectionForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TProjectSelectionForm(QWidget* parent = nullptr);
};

extern TProjectSelectionForm* ProjectSelectionForm;
