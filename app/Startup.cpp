/*
 * Brings the program up in a fixed order: Qt needs the application object before any widget
 * exists, and the hooks are installed before the main window is shown.
 */
#include "Startup.h"

#include "ApplicationWindows.h"
#include "GuardedApplication.h"
#include "Paths.h"
#include "QuillonMainForm.h"
#include "TextConstants.h"
#include "WorkspaceSetup.h"

QString ApplicationHelpFile;

int RunQuillon(int argc, char** argv)
{
    platform::TGuardedApplication application(argc, argv);
    application.setApplicationName(txt::ApplicationTitle);
    application.setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    ApplicationHelpFile = platform::FolderPath(platform::ProgramFolder(), txt::HelpFilesFolder) + txt::HelpFile;

    TApplicationWindows windows;
    InstallWorkspaceSetup(*QuillonMainForm);
    QuillonMainForm->show();
    // The event loop's own exit code is dropped, so a normal end returns 0.
    application.exec();
    return 0;
}
