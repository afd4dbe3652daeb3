#include "Startup.h"

#include "GuardedApplication.h"
#include "TextConstants.h"

#include <QMainWindow>

int RunQuillon(int argc, char** argv)
{
    platform::TGuardedApplication application(argc, argv);
    application.setApplicationName(txt::ApplicationTitle);
    application.setApplicationVersion(QStringLiteral(QUILLON_VERSION));

    QMainWindow mainWindow;
    mainWindow.setObjectName(QStringLiteral("QuillonMainForm"));
    mainWindow.setWindowTitle(txt::MainCaption);
    mainWindow.resize(800, 600);
    mainWindow.show();
    return application.exec();
}
