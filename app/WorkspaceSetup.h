#pragma once
// The start-up and new-workspace sequence of the workspace store
// (TProjectDatabase::RunWorkspaceSetup): splash and port, the workspace
// chooser, then an opened, a new or a first hand-made workspace.

class TQuillonMainForm;

// The states; their numbers are part of the interface (callers start at 0 or 5).
enum TWorkspaceSetupState : int {
    wssSplashAndPort = 0,
    wssChooseWorkspace = 1,
    wssEnd = 3,
    wssOpenWorkspace = 4,
    wssNewWorkspace = 5,
    wssFirstDrive = 7,
};

// The main window runs the sequence at its first activation, and its New and
// Open Workspace commands use the store's operations.
void InstallWorkspaceSetup(TQuillonMainForm& Form);
