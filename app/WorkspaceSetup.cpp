/*
 * Supplies the windows for the start-up sequence and hooks the main window to the workspace store.
 * The store is entered through RunWorkspaceSetup with a state; each step here shows a window
 * modally and reports back by its return value. Steps whose window does not exist are skipped or
 * answer as if cancelled.
 */
#include "WorkspaceSetup.h"

#include "CommLog.h"
#include "CommunicationInterface.h"
#include "DevicePropertiesDialog.h"
#include "NetworkCheckIndicatorForm.h"
#include "ProjectDatabase.h"
#include "ProjectSelectionForm.h"
#include "QuillonMainForm.h"
#include "SplashScreenForm.h"

void TQuillonMainForm::ShowSplashAndOpenPort()
{
    if (SplashScreenForm)
        SplashScreenForm->ShowModal();
    // The settings are applied before opening, so the first attempt already uses them. A failure
    // is only logged, and the status display is updated either way.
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
    UpdateCommStatus();
}

int TQuillonMainForm::ChooseWorkspace(QString& Path)
{
    // Without an OK, Path stays untouched and the sequence goes on to the first drive.
    if (!ProjectSelectionForm || ProjectSelectionForm->ShowModal() != platform::mrOk)
        return wssFirstDrive;
    Path = ProjectSelectionForm->WorkspaceFileName;
    return ProjectSelectionForm->CreateNewWorkspace == 0 ? wssOpenWorkspace : wssNewWorkspace;
}

void TQuillonMainForm::AutoDetectNetwork()
{
    if (!NetworkCheckIndicatorForm)
        return;
    NetworkCheckIndicatorForm->Mode = ncmAutoDetect;
    NetworkCheckIndicatorForm->ShowModal();
}

bool TQuillonMainForm::AddFirstDrive()
{
    if (!DevicePropertiesDialog)
        return false;
    DevicePropertiesDialog->PrepareNewDrive(QStringLiteral("1"));
    // The drive is added only after OK, from what the dialog then holds.
    if (DevicePropertiesDialog->ShowModalUntilOkOrCancel() != platform::mrOk)
        return false;
    return AddConfiguredDrive();
}

void InstallWorkspaceSetup(TQuillonMainForm& Form)
{
    // ProjectDB is looked up at each call, so it need not exist yet when the hooks are installed.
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
