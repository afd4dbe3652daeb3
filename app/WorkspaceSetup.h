#pragma once
// The main window runs the workspace store's start-up sequence at its first
// activation, and its New and Open Workspace commands use the store's
// operations. The sequence's windows are the main window's
// (QuillonMainForm's IWorkspaceWindows steps in WorkspaceSetup.cpp).
#include "WorkspaceSetupState.h"

class TQuillonMainForm;

void InstallWorkspaceSetup(TQuillonMainForm& Form);
