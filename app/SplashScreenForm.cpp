#include "SplashScreenForm.h"

#include "PictureFile.h"
#include "QuillonMainForm.h"
#include "TextConstants.h"

#include <QLabel>
#include <QTimer>

TSplashScreenForm* SplashScreenForm = nullptr;

TSplashScreenForm::TSplashScreenForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("SplashScreenForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    SplashScreenTimer = new QTimer(this);
    SplashScreenTimer->setObjectName(QStringLiteral("SplashScreenTimer"));
    SplashScreenTimer->setSingleShot(true);
    connect(SplashScreenTimer, &QTimer::timeout, this, &TSplashScreenForm::SplashScreenTimerTimer);

    SplashScreenImage = new QLabel(this);
    SplashScreenImage->setObjectName(QStringLiteral("SplashScreenImage"));
    SplashScreenImage->setScaledContents(true);
}

void TSplashScreenForm::showEvent(QShowEvent* event)
{
    platform::TModalForm::showEvent(event);
    FormShow();
}

void TSplashScreenForm::FormShow()
{
    // Integer arithmetic: a main window 1000 pixels wide gives 400 x 266.
    if (QuillonMainForm) {
        const int w = QuillonMainForm->width() * 4 / 10;
        const int h = w * 2 / 3;
        setFixedSize(w, h);
    }
    CentreOnScreen();
    SplashScreenImage->setGeometry(0, 0, width(), height());

    // A missing picture is reported first; the splash then shows without it,
    // and its time starts once the box is gone.
    SplashScreenImage->setPixmap(LoadPictureOrReport(GraphicsPath + txt::SplashFile));

    SplashScreenTimer->setInterval(ShowTimeMs);
    SplashScreenTimer->start();
}

void TSplashScreenForm::SplashScreenTimerTimer()
{
    SplashScreenTimer->stop();
    SetModalResult(platform::mrOk);
}

void TSplashScreenForm::FormClose()
{
    // Closed another way before its time: the timer must not end a later showing.
    SplashScreenTimer->stop();
}
