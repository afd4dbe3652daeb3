#pragma once
// The states of the start-up and new-workspace sequence
// (TProjectDatabase::RunWorkspaceSetup); their numbers are part of the
// interface (callers start at 0 or 5).
enum TWorkspaceSetupState : int {
    wssSplashAndPort = 0,
    wssChooseWorkspace = 1,
    wssEnd = 3,
    wssOpenWorkspace = 4,
    wssNewWorkspace = 5,
    wssFirstDrive = 7,
};
