// The start-up and new-workspace sequence of the workspace store. The windows
// it shows belong to the main window (IWorkspaceWindows).
#include "ProjectDatabase.h"

#include "Dialogs.h"
#include "TextConstants.h"
#include "WorkspaceSetupState.h"
#include "WorkspaceWindows.h"

#include <QFileInfo>

void TProjectDatabase::RefreshWorkspaceWindows()
{
    if (!Windows)
        return;
    Windows->UpdateCaption();
    Windows->UpdateMenuState();
}

int TProjectDatabase::CreateWorkspaceState()
{
    const int answer = platform::MessageBox(txt::AutoDetectQuestion, txt::AutoDetectCaption,
                                            platform::TMsgIcon::Question, platform::mbYesNo);
    if (answer != platform::mrYes && answer != platform::mrNo)
        return wssNewWorkspace;
    NewWorkspace();
    if (answer == platform::mrYes && Windows)
        Windows->AutoDetectNetwork();
    return wssEnd;
}

void TProjectDatabase::RunWorkspaceSetup(int StartState)
{
    QString chosenPath;
    int state = StartState;
    while (state != wssEnd) {
        switch (state) {
        case wssSplashAndPort:
            if (Windows)
                Windows->ShowSplashAndOpenPort();
            state = wssChooseWorkspace;
            break;
        case wssChooseWorkspace:
            state = Windows ? Windows->ChooseWorkspace(chosenPath) : int(wssFirstDrive);
            break;
        case wssOpenWorkspace:
            OpenWorkspace(chosenPath);
            state = wssEnd;
            break;
        case wssNewWorkspace:
            state = CreateWorkspaceState();
            break;
        case wssFirstDrive:
            ConfigureNewDrive();
            state = wssEnd;
            break;
        default:
            // No state of the sequence: nothing to run.
            state = wssEnd;
            break;
        }
    }
}

void TProjectDatabase::OpenWorkspace(const QString& Path)
{
    CloseAllDeviceForms();
    const bool read = ReadWorkspaceFile(Path);
    if (!read) {
        // The reader has shown why. The drives read before the bad line go
        // too, and the empty workspace takes a name of its own, so a later
        // save never replaces the unreadable file with an empty workspace.
        CloseAllDeviceForms();
    }
    SetWorkspaceFileName(read ? Path : FirstFreeWorkspaceName());
    Modified = false;
    RefreshWorkspaceWindows();
}

void TProjectDatabase::NewWorkspace()
{
    CloseAllDeviceForms();
    SetWorkspaceFileName(FirstFreeWorkspaceName());
    Modified = false;
    RefreshWorkspaceWindows();
}

QString TProjectDatabase::FirstFreeWorkspaceName()
{
    for (int n = 1;; ++n) {
        const QString candidate =
            WorkspacePath + QStringLiteral("Workspace") + QString::number(n) + QLatin1Char('.') + txt::WorkspaceExt;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool TProjectDatabase::ConfigureNewDrive()
{
    return Windows && Windows->AddFirstDrive();
}
