#pragma once
// "Select Quillon Workspace", the workspace chooser of the start-up sequence:
// a recent or browsed workspace to open, a new workspace, or first the
// communication properties. It only records the choice; the sequence reads
// WorkspaceFileName and CreateNewWorkspace after the dialog has closed.
#include "Dialogs.h"
#include "ModalForm.h"

class QComboBox;
class QGroupBox;
class QPushButton;

class TProjectSelectionForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TProjectSelectionForm(QWidget* parent = nullptr);

    // The full path of the workspace to open, or the proposed name of a new one.
    QString WorkspaceFileName;
    // 0 open WorkspaceFileName, 1 create a new workspace.
    int CreateNewWorkspace = 0;

    void FormShow();
    void ProjectSelectionBrowseButtonClick();
    void ProjectSelectionOpenButtonClick();
    void ProjectSelectionNewButtonClick();
    void CommunicationPropButtonClick();

    // The full path behind a list entry (the list shows file names only).
    QString ItemPath(int index) const;

    QGroupBox* ExistingWorkspaceGroupBox = nullptr;
    QComboBox* ProjectSelectionComboBox = nullptr;
    QPushButton* ProjectSelectionBrowseButton = nullptr;
    QPushButton* ProjectSelectionOpenButton = nullptr;
    QGroupBox* NewWorkspaceGroupBox = nullptr;
    QPushButton* ProjectSelectionNewButton = nullptr;
    QPushButton* CommunicationPropButton = nullptr;
    platform::TFileDialogRequest ProjectSelectionBrowseDialog;

    static constexpr int DesignClientWidth = 399;
    static constexpr int DesignClientHeight = 252;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A list entry: the file name shown, the full path kept with it.
    int AddWorkspace(const QString& path);
    int IndexOfPath(const QString& path) const;
    // The workspace the combo box names: the entry it shows, else the typed
    // name (a name without a folder is looked for in the workspace folder).
    QString ChosenPath() const;
    void ChooseNewWorkspace();
    void UpdateOpenButton();
};

// A stored or typed workspace name as a path: a name without a folder lies in
// the workspace folder, and so does the file name of a name stored with
// backslash folders.
QString WorkspaceEntryPath(const QString& entry);

extern TProjectSelectionForm* ProjectSelectionForm;
