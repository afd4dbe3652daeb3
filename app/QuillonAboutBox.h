#pragma once
// The about box.
#include "ModalForm.h"

class TQuillonAboutBox : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TQuillonAboutBox(QWidget* parent = nullptr);
};

extern TQuillonAboutBox* QuillonAboutBox;
