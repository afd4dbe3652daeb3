#include "SplashScreenForm.h"

TSplashScreenForm* SplashScreenForm = nullptr;

TSplashScreenForm::TSplashScreenForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("SplashScreenForm"));
}
