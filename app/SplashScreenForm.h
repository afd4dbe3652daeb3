#pragma once
// The splash screen of the start-up sequence: the program's picture, sized
// from the main window, ending its modal run by itself after 2000 ms.
#include "ModalForm.h"

class QLabel;
class QTimer;

class TSplashScreenForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TSplashScreenForm(QWidget* parent = nullptr);

    void FormShow();
    // The splash ends with OK (tests fire it instead of waiting).
    void SplashScreenTimerTimer();

    QTimer* SplashScreenTimer = nullptr;
    QLabel* SplashScreenImage = nullptr;

    static constexpr int ShowTimeMs = 2000;

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;
};

extern TSplashScreenForm* SplashScreenForm;
