#include "WorkspaceSetup.h"

#include "CommLog.h"
#include "CommunicationInterface.h"
#include "DevicePropertiesDialog.h"
#include "Dialogs.h"
#include "NetworkCheckIndicatorForm.h"
#include "ProjectDatabase.h"
#include "ProjectSelectionForm.h"
#include "QuillonMainForm.h"
#include "SplashScreenForm.h"
#include "TextConstants.h"

#include <QFileInfo>

namespace {

void RefreshMainWindow()
{
    if (!QuillonMainForm)
        return;
    QuillonMainForm->UpdateCaption();
    QuillonMainForm->UpdateMenuState();
}

void ShowSplashAndOpenPort()
{
    if (SplashScreenForm)
        SplashScreenForm->ShowModal();
    if (CommunicationInterface) {
        CommunicationInterface->ApplyPortSettings();
        // A port that cannot be opened has had its settings dialog; the
        // start-up goes on to the chooser whatever still went wrong.
        try {
            CommunicationInterface->OpenPort();
        } catch (const std::exception& error) {
            qCWarning(lcComm) << "port not opened at start-up:" << error.what();
        } catch (...) {
            qCWarning(lcComm) << "port not opened at start-up";
        }
    }
    if (QuillonMainForm)
        QuillonMainForm->UpdateCommStatus();
}

int ChooseWorkspace()
{
    if (!ProjectSelectionForm || ProjectSelectionForm->ShowModal() != platform::mrOk)
        return wssFirstDrive;
    return ProjectSelectionForm->CreateNewWorkspace == 0 ? wssOpenWorkspace : wssNewWorkspace;
}

int CreateWorkspace(TProjectDatabase& store)
{
    const int answer = platform::MessageBox(txt::AutoDetectQuestion, txt::AutoDetectCaption,
                                            platform::TMsgIcon::Question, platform::mbYesNo);
    if (answer != platform::mrYes && answer != platform::mrNo)
        return wssNewWorkspace;
    store.NewWorkspace();
    if (answer == platform::mrYes && NetworkCheckIndicatorForm) {
        NetworkCheckIndicatorForm->Mode = ncmAutoDetect;
        NetworkCheckIndicatorForm->ShowModal();
    }
    return wssEnd;
}

} // namespace

void TProjectDatabase::RunWorkspaceSetup(int StartState)
{
    int state = StartState;
    while (state != wssEnd) {
        switch (state) {
        case wssSplashAndPort:
            ShowSplashAndOpenPort();
            state = wssChooseWorkspace;
            break;
        case wssChooseWorkspace:
            state = ChooseWorkspace();
            break;
        case wssOpenWorkspace:
            OpenWorkspace(ProjectSelectionForm ? ProjectSelectionForm->WorkspaceFileName : QString());
            state = wssEnd;
            break;
        case wssNewWorkspace:
            state = CreateWorkspace(*this);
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
    RefreshMainWindow();
}

void TProjectDatabase::NewWorkspace()
{
    CloseAllDeviceForms();
    SetWorkspaceFileName(FirstFreeWorkspaceName());
    Modified = false;
    RefreshMainWindow();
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
    if (!DevicePropertiesDialog || !QuillonMainForm)
        return false;
    DevicePropertiesDialog->PrepareNewDrive(QStringLiteral("1"));
    if (DevicePropertiesDialog->ShowModalUntilOkOrCancel() != platform::mrOk)
        return false;
    return QuillonMainForm->AddConfiguredDrive();
}

void InstallWorkspaceSetup(TQuillonMainForm& Form)
{
    Form.StartupSequenceStep = [] {
        if (ProjectDB)
            ProjectDB->RunWorkspaceSetup(wssSplashAndPort);
    };
    Form.Commands.RunWorkspaceSetup = [](int StartState) {
        if (ProjectDB)
            ProjectDB->RunWorkspaceSetup(StartState);
    };
    Form.Commands.OpenWorkspace = [](const QString& Path) {
        if (ProjectDB)
            ProjectDB->OpenWorkspace(Path);
    };
}
