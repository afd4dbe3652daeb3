#pragma once
// The splash screen of the start-up sequence.
#include "ModalForm.h"

class TSplashScreenForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TSplashScreenForm(QWidget* parent = nullptr);
};

extern TSplashScreenForm* SplashScreenForm;
