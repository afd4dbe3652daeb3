#include "ProjectSelectionForm.h"

#include "CommunicationInterface.h"
#include "CommunicationProperties.h"
#include "Paths.h"
#include "ProjectDatabase.h"
#include "QuillonMainForm.h"
#include "SerialPort.h"
#include "TextConstants.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TProjectSelectionForm* ProjectSelectionForm = nullptr;

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QPushButton(QLatin1String(text), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

QString WorkspaceEntryPath(const QString& entry)
{
    // A name stored with another system's folders ("C:\W\Plant.qws") is no
    // path here: only its file name counts.
    if (entry.contains(QLatin1Char('\\')))
        return WorkspacePath + platform::BareFileName(entry);
    return QDir(WorkspacePath).filePath(entry);
}

TProjectSelectionForm::TProjectSelectionForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("ProjectSelectionForm"));
    setWindowTitle(QStringLiteral("Select Quillon Workspace"));
    setFixedSize(DesignClientWidth, DesignClientHeight);

    ExistingWorkspaceGroupBox = new QGroupBox(QStringLiteral("Select Existing Workspace"), this);
    ExistingWorkspaceGroupBox->setObjectName(QStringLiteral("ExistingWorkspaceGroupBox"));
    ProjectSelectionComboBox = new QComboBox(ExistingWorkspaceGroupBox);
    ProjectSelectionComboBox->setObjectName(QStringLiteral("ProjectSelectionComboBox"));
    ProjectSelectionComboBox->setEditable(true);
    ProjectSelectionComboBox->setInsertPolicy(QComboBox::NoInsert);
    ProjectSelectionBrowseButton = MakeButton(ExistingWorkspaceGroupBox, "ProjectSelectionBrowseButton", "Browse");
    ProjectSelectionOpenButton =
        MakeButton(ExistingWorkspaceGroupBox, "ProjectSelectionOpenButton", "Open Existing Workspace");
    ProjectSelectionComboBox->setAccessibleName(QStringLiteral("Workspace"));
    ProjectSelectionComboBox->lineEdit()->setAccessibleName(QStringLiteral("Workspace"));
    // Enter opens the workspace chosen in the list, not the Browse dialog.
    ProjectSelectionOpenButton->setDefault(true);
    auto* pick = new QHBoxLayout;
    pick->addWidget(ProjectSelectionComboBox, 1);
    pick->addWidget(ProjectSelectionBrowseButton);
    auto* existing = new QVBoxLayout(ExistingWorkspaceGroupBox);
    existing->addLayout(pick);
    existing->addWidget(ProjectSelectionOpenButton, 0, Qt::AlignHCenter);

    NewWorkspaceGroupBox = new QGroupBox(QStringLiteral("New Workspace (New Users Choose this Option)"), this);
    NewWorkspaceGroupBox->setObjectName(QStringLiteral("NewWorkspaceGroupBox"));
    ProjectSelectionNewButton = MakeButton(NewWorkspaceGroupBox, "ProjectSelectionNewButton", "Create New Workspace");
    auto* fresh = new QVBoxLayout(NewWorkspaceGroupBox);
    fresh->addWidget(ProjectSelectionNewButton, 0, Qt::AlignHCenter);

    CommunicationPropButton = MakeButton(this, "CommunicationPropButton", "Communication Properties...");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ExistingWorkspaceGroupBox);
    layout->addWidget(NewWorkspaceGroupBox);
    layout->addWidget(CommunicationPropButton, 0, Qt::AlignRight);

    connect(ProjectSelectionBrowseButton, &QPushButton::clicked, this,
            &TProjectSelectionForm::ProjectSelectionBrowseButtonClick);
    BindButton(ProjectSelectionOpenButton, platform::mrOk, [this] { ProjectSelectionOpenButtonClick(); });
    BindButton(ProjectSelectionNewButton, platform::mrOk, [this] { ProjectSelectionNewButtonClick(); });
    connect(CommunicationPropButton, &QPushButton::clicked, this, &TProjectSelectionForm::CommunicationPropButtonClick);
}

void TProjectSelectionForm::showEvent(QShowEvent* event)
{
    if (ShownByProgram(event))
        FormShow();
    platform::TModalForm::showEvent(event);
}

// Filled when the chooser is shown, not at each activation: coming back from
// the communication properties keeps a browsed or typed name.
void TProjectSelectionForm::FormShow()
{
    CentreOnScreen();
    ProjectSelectionComboBox->clear();
    if (ProjectDB) {
        for (const QString& entry : ProjectDB->ProjectHistory) {
            if (!entry.isEmpty())
                AddWorkspace(WorkspaceEntryPath(entry));
        }
        if (!ProjectDB->ProjectHistory[0].isEmpty())
            ProjectSelectionComboBox->setCurrentIndex(0);
        else
            ProjectSelectionComboBox->setEditText(QString());
    }
    UpdateOpenButton();
}

int TProjectSelectionForm::AddWorkspace(const QString& path)
{
    ProjectSelectionComboBox->addItem(platform::BareFileName(path), path);
    return ProjectSelectionComboBox->count() - 1;
}

QString TProjectSelectionForm::ItemPath(int index) const
{
    return ProjectSelectionComboBox->itemData(index).toString();
}

int TProjectSelectionForm::IndexOfPath(const QString& path) const
{
    const QString wanted = QDir::cleanPath(path);
    for (int i = 0; i < ProjectSelectionComboBox->count(); ++i) {
        if (QDir::cleanPath(ItemPath(i)) == wanted)
            return i;
    }
    return -1;
}

void TProjectSelectionForm::UpdateOpenButton()
{
    ProjectSelectionOpenButton->setEnabled(ProjectSelectionComboBox->count() > 0);
}

void TProjectSelectionForm::ProjectSelectionBrowseButtonClick()
{
    ProjectSelectionBrowseDialog.Kind = platform::TFileDialogRequest::Open;
    ProjectSelectionBrowseDialog.DefaultExt = txt::WorkspaceExt;
    ProjectSelectionBrowseDialog.Filter = txt::WorkspaceFilter;
    ProjectSelectionBrowseDialog.InitialDir = WorkspacePath;
    ProjectSelectionBrowseDialog.Title = txt::BrowseWorkspaceTitle;
    const QString path = platform::ChooseFile(ProjectSelectionBrowseDialog);
    if (path.isEmpty())
        return;
    // The list keeps the whole path, so a workspace from another folder
    // opens there and never as a file of the same name in the workspace folder.
    int index = IndexOfPath(path);
    if (index < 0)
        index = AddWorkspace(path);
    ProjectSelectionComboBox->setCurrentIndex(index);
    UpdateOpenButton();
}

QString TProjectSelectionForm::ChosenPath() const
{
    const QString text = ProjectSelectionComboBox->currentText();
    int index = ProjectSelectionComboBox->currentIndex();
    if (index < 0 || ProjectSelectionComboBox->itemText(index) != text)
        index = ProjectSelectionComboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return index >= 0 ? ItemPath(index) : WorkspaceEntryPath(text);
}

void TProjectSelectionForm::ChooseNewWorkspace()
{
    CreateNewWorkspace = 1;
    WorkspaceFileName = TProjectDatabase::FirstFreeWorkspaceName();
}

void TProjectSelectionForm::ProjectSelectionOpenButtonClick()
{
    const QString path = ChosenPath();
    if (QFileInfo(path).isFile()) {
        WorkspaceFileName = path;
        CreateNewWorkspace = 0;
        return;
    }
    // A name that names no workspace file becomes a new workspace.
    ChooseNewWorkspace();
}

void TProjectSelectionForm::ProjectSelectionNewButtonClick()
{
    ChooseNewWorkspace();
}

void TProjectSelectionForm::CommunicationPropButtonClick()
{
    TCommunicationProperties* settings = CommunicationProperties;
    TCommunicationInterface* comm = CommunicationInterface;
    if (!settings || !comm)
        return;
    if (settings->ShowModalUntilOkOrCancel() != platform::mrOk)
        return;

    // An open port whose line changes is closed and opened again, so the
    // echo probe runs on the new line (the settings dialog may have done so
    // already; then the line is the chosen one and nothing is reopened). As
    // at start-up, a port that still cannot be opened is left to the next
    // request, which reports it.
    try {
        comm->ChangePortSettings(settings->Settings());
    } catch (const platform::ESerialPortError&) {
    }
    if (QuillonMainForm)
        QuillonMainForm->UpdateCommStatus();
}
