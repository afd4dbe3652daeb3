// The workspace chooser: the recent list with the full path behind each name,
// browse, open and new with the first free workspace name, and the
// communication properties, which reopen a port whose line changes.
#include "AppFixture.h"
#include "CommunicationInterface.h"
#include "CommunicationProperties.h"
#include "ProjectSelectionForm.h"
#include "Registry.h"
#include "SimulatedDriveLine.h"
#include "TextConstants.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Creates the file, or empties an existing one, and writes just the column header line, so it is a
// workspace without drives. The folder must already exist. A failing QVERIFY here marks the test
// as failed but leaves only this helper, so the calling test runs on.
void WriteFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(";DeviceName|NodeAddress|DPFFileName|Left|Top|Description\r\n");
}

// What the chooser shows when it is run and the button clicked.
struct TChoice {
    // Stays mrNone until ShowModal has returned; the other fields are filled earlier, while the
    // dialog is still open.
    int Result = platform::mrNone;
    QStringList Items;
    QString Text;
    bool OpenEnabled = false;
};

// Queues one scripted answer and then shows the chooser, which runs that answer while it is open.
// The button is a pointer to member, so a test can name it without holding the form; null closes
// the chooser instead. What the form itself keeps, such as WorkspaceFileName, is read by the tests
// after this returns.
TChoice RunChooser(TScriptedResponder& responder, std::function<void()> inside = {},
                   QPushButton* TProjectSelectionForm::*button = nullptr)
{
    TChoice choice;
    responder.AnswerDialog([&choice, inside, button](QDialog* dialog) {
        auto* chooser = static_cast<TProjectSelectionForm*>(dialog);
        // Runs before anything is read, so typed text or a browsed file is part of what is
        // recorded. It may queue answers for dialogs that it opens on top of the chooser.
        if (inside)
            inside();
        for (int i = 0; i < chooser->ProjectSelectionComboBox->count(); ++i)
            choice.Items << chooser->ProjectSelectionComboBox->itemText(i);
        choice.Text = chooser->ProjectSelectionComboBox->currentText();
        choice.OpenEnabled = chooser->ProjectSelectionOpenButton->isEnabled();
        // Comes last because it ends the dialog; the list and the text have to be recorded as the
        // user saw them before that.
        if (button)
            (chooser->*button)->click();
        else
            chooser->close();
    });
    choice.Result = ProjectSelectionForm->ShowModal();
    return choice;
}

} // namespace

// A test usually prepares files and ProjectHistory first, then queues the answers, and only then
// shows the chooser, because ShowModal needs its answer waiting. The outcome is read from
// ProjectSelectionForm, which lives on after the dialog has closed.
class TestChooser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see one another's files or history.
    void init();
    void layout();
    void recentListShowsNamesInHistoryOrder_data();
    void recentListShowsNamesInHistoryOrder();
    void newProposesTheFirstFreeName_data();
    void newProposesTheFirstFreeName();
    void openTakesTheFullPathOfTheEntry_data();
    void openTakesTheFullPathOfTheEntry();
    void browsedWorkspaceOpensFromItsOwnFolder();
    void browsingAKnownWorkspaceDoesNotGrowTheList();
    void closingTheChooserCancels();
    void enterOpensTheChosenWorkspace();
    void communicationPropertiesKeepTheBrowsedName();
    void changedLineReopensThePort();

private:
    std::unique_ptr<TAppFixture> App;
    // Adds no separator, so WorkspacePath has to end with one.
    QString Path(const QString& name) const { return WorkspacePath + name; }
};

void TestChooser::init()
{
    // The old fixture goes first. With the assignment alone, the new windows would be made while
    // the old ones still exist, and the old ones would be destroyed after them, although both are
    // reached through the same global form pointers.
    App.reset();
    App = std::make_unique<TAppFixture>();
    // Empties the history, so a test finds only the recent entries it sets itself.
    ProjectDB->ProjectHistory = {};
}

void TestChooser::layout()
{
    QString caption;
    QSize size;
    QStringList groups;
    // The values are only collected here and compared after ShowModal. A failing QCOMPARE inside
    // the lambda would leave just the lambda, before the dialog is closed.
    App->Responder->AnswerDialog([&](QDialog* dialog) {
        caption = dialog->windowTitle();
        size = dialog->size();
        // The boxes are looked up as plain widgets by object name, so their title is read through
        // the property system.
        for (const char* name : {"ExistingWorkspaceGroupBox", "NewWorkspaceGroupBox"})
            groups << dialog->findChild<QWidget*>(QLatin1String(name))->property("title").toString();
        dialog->close();
    });
    ProjectSelectionForm->ShowModal();
    QCOMPARE(caption, QStringLiteral("Select Quillon Workspace"));
    QCOMPARE(size, QSize(399, 252));
    QCOMPARE(groups, (QStringList{QStringLiteral("Select Existing Workspace"),
                                  QStringLiteral("New Workspace (New Users Choose this Option)")}));
    QCOMPARE(ProjectSelectionForm->ProjectSelectionOpenButton->text(), QStringLiteral("Open Existing Workspace"));
    QCOMPARE(ProjectSelectionForm->ProjectSelectionNewButton->text(), QStringLiteral("Create New Workspace"));
    QCOMPARE(ProjectSelectionForm->CommunicationPropButton->text(), QStringLiteral("Communication Properties..."));
}

void TestChooser::recentListShowsNamesInHistoryOrder_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    // Six empty strings, one for each history slot; the test indexes all six, so a shorter list
    // would be read past its end.
    QTest::newRow("empty") << QStringList(6) << QStringList() << QString();
    // Empty slots are skipped and folders are dropped: slots 0 and 2 become two adjacent items,
    // and the text shown is the name from slot 0.
    QTest::newRow("entries 0 and 2")
        << QStringList{"/data/a/One.qws", "", "Two.qws", "", "", ""} << QStringList{"One.qws", "Two.qws"}
        << "One.qws";
    // The text follows slot 0, not the first item: with slot 0 empty, One.qws is listed but the
    // edit field stays blank.
    QTest::newRow("entry 0 empty") << QStringList{"", "/x/One.qws", "", "", "", ""} << QStringList{"One.qws"}
                                   << QString();
    // A backslash also counts as a folder separator, so the item is Workspace1.qws and not the
    // whole stored string.
    QTest::newRow("stored with backslashes")
        << QStringList{"C:\\W\\Workspace1.qws", "", "", "", "", ""} << QStringList{"Workspace1.qws"}
        << "Workspace1.qws";
}

void TestChooser::recentListShowsNamesInHistoryOrder()
{
    QFETCH(QStringList, history);
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    for (int i = 0; i < 6; ++i)
        ProjectDB->ProjectHistory[size_t(i)] = history[i];

    const TChoice choice = RunChooser(*App->Responder);
    QCOMPARE(choice.Items, items);
    QCOMPARE(choice.Text, text);
    // Open depends on the list having items, not on the text: in the row with slot 0 empty the
    // text is blank and the button is still enabled.
    QCOMPARE(choice.OpenEnabled, !items.isEmpty());
}

void TestChooser::newProposesTheFirstFreeName_data()
{
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << QList<int>{} << 1;
    QTest::newRow("1 and 2") << QList<int>{1, 2} << 3;
    QTest::newRow("only 2") << QList<int>{2} << 1;
    // The gap is filled: 3 is free between 2 and 4, so the name is Workspace3.qws and not
    // Workspace5.qws.
    QTest::newRow("1, 2 and 4") << QList<int>{1, 2, 4} << 3;
}

void TestChooser::newProposesTheFirstFreeName()
{
    QFETCH(QList<int>, present);
    QFETCH(int, expected);
    for (int n : present)
        WriteFile(Path(QStringLiteral("Workspace%1.qws").arg(n)));
    // The chooser shows this entry in each row, whether or not the file exists, and New must not
    // take it: with no files on disk the result is still Workspace1.qws.
    ProjectDB->ProjectHistory[0] = Path(QStringLiteral("Workspace2.qws"));

    const TChoice choice = RunChooser(*App->Responder, {}, &TProjectSelectionForm::ProjectSelectionNewButton);
    QCOMPARE(choice.Result, int(platform::mrOk));
    QCOMPARE(ProjectSelectionForm->CreateNewWorkspace, 1);
    QCOMPARE(ProjectSelectionForm->WorkspaceFileName, Path(QStringLiteral("Workspace%1.qws").arg(expected)));
    // Asking again gives the same name, since accepting the dialog has not created the file that
    // would take it.
    QCOMPARE(TProjectDatabase::FirstFreeWorkspaceName(), ProjectSelectionForm->WorkspaceFileName);
    // Nothing is made on disk.
    QVERIFY(!QFile::exists(ProjectSelectionForm->WorkspaceFileName));
}

void TestChooser::openTakesTheFullPathOfTheEntry_data()
{
    QTest::addColumn<QString>("typed");     // "" keeps the entry the list shows
    QTest::addColumn<QString>("opened");    // relative to the test folder; "" for a new workspace

    QTest::newRow("entry from another folder") << QString() << "Other/Plant.qws";
    // Plant.qws exists in both folders. The typed name matches the recent entry, and that entry's
    // path wins over the file in the workspace folder.
    QTest::newRow("typed name in the workspace folder") << "Plant.qws" << "Other/Plant.qws";
    // No recent entry has this name, so it is looked for in the workspace folder.
    QTest::newRow("typed name only the workspace folder has") << "Local.qws" << "Workspace/Local.qws";
    // A name found nowhere leads to a new workspace under the first free name, not under the typed
    // one.
    QTest::newRow("typed name that does not exist") << "Missing.qws" << QString();
    QTest::newRow("typed full path") << "@/Other/Plant.qws" << "Other/Plant.qws";
    // The folders in front of the name are dropped, and Local.qws is then found in the workspace
    // folder.
    QTest::newRow("name with backslash folders") << "C:\\W\\Local.qws" << "Workspace/Local.qws";
    // A lone @ clears the field; the empty string cannot stand for that, as it already means that
    // the entry is left alone.
    QTest::newRow("nothing typed") << "@" << QString();
}

void TestChooser::openTakesTheFullPathOfTheEntry()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    // A workspace saved in another folder, and a different file of the same
    // name in the workspace folder: the recent entry must open its own file.
    QVERIFY(QDir(App->Folder.Dir.path()).mkdir(QStringLiteral("Other")));
    WriteFile(App->Folder.Path(QStringLiteral("Other/Plant.qws")));
    WriteFile(Path(QStringLiteral("Plant.qws")));
    WriteFile(Path(QStringLiteral("Local.qws")));
    ProjectDB->ProjectHistory[0] = App->Folder.Path(QStringLiteral("Other/Plant.qws"));

    const TChoice choice = RunChooser(
        *App->Responder,
        [&] {
            if (typed.isEmpty())
                return;
            // A leading @ stands for the test folder, whose path is not known when the rows are
            // made: "@/Other/Plant.qws" becomes that path plus "/Other/Plant.qws", while "@" alone
            // gives an empty text.
            const QString text = typed.startsWith(QLatin1Char('@')) ? typed.mid(1).isEmpty()
                                         ? QString()
                                         : App->Folder.Dir.path() + typed.mid(1)
                                                                    : typed;
            ProjectSelectionForm->ProjectSelectionComboBox->setEditText(text);
        },
        &TProjectSelectionForm::ProjectSelectionOpenButton);

    QCOMPARE(choice.Result, int(platform::mrOk));
    if (opened.isEmpty()) {
        QCOMPARE(ProjectSelectionForm->CreateNewWorkspace, 1);
        // Only Plant.qws and Local.qws are in the workspace folder here, so the first free number
        // is 1.
        QCOMPARE(ProjectSelectionForm->WorkspaceFileName, Path(QStringLiteral("Workspace1.qws")));
    } else {
        QCOMPARE(ProjectSelectionForm->CreateNewWorkspace, 0);
        // Cleaned of doubled separators and dot parts, so that the location is compared and not
        // its spelling.
        QCOMPARE(QDir::cleanPath(ProjectSelectionForm->WorkspaceFileName), App->Folder.Path(opened));
    }
}

void TestChooser::browsedWorkspaceOpensFromItsOwnFolder()
{
    QVERIFY(QDir(App->Folder.Dir.path()).mkdir(QStringLiteral("Elsewhere")));
    const QString browsed = App->Folder.Path(QStringLiteral("Elsewhere/Line 2.qws"));
    WriteFile(browsed);
    // A file of the same name in the workspace folder, which would be opened if only the displayed
    // name were used.
    WriteFile(Path(QStringLiteral("Line 2.qws")));
    App->Responder->AnswerFile(browsed);

    const TChoice choice = RunChooser(
        *App->Responder, [] { ProjectSelectionForm->ProjectSelectionBrowseButton->click(); },
        &TProjectSelectionForm::ProjectSelectionOpenButton);

    QCOMPARE(App->Responder->FileRequests.size(), 1);
    const platform::TFileDialogRequest& request = App->Responder->FileRequests[0];
    QCOMPARE(request.Title, QStringLiteral("Browse for Quillon Workspace"));
    QCOMPARE(request.Filter, QStringLiteral("Quillon Workspace Files (*.qws)|*.qws"));
    QCOMPARE(request.DefaultExt, QStringLiteral("qws"));
    // Browsing starts in the workspace folder, even though the file chosen here lies elsewhere.
    QCOMPARE(request.InitialDir, WorkspacePath);
    QCOMPARE(request.Kind, platform::TFileDialogRequest::Open);
    // Only the name is shown; the browsed file itself is opened.
    QCOMPARE(choice.Items, QStringList{QStringLiteral("Line 2.qws")});
    QCOMPARE(choice.Text, QStringLiteral("Line 2.qws"));
    QVERIFY(choice.OpenEnabled);
    QCOMPARE(ProjectSelectionForm->CreateNewWorkspace, 0);
    QCOMPARE(ProjectSelectionForm->WorkspaceFileName, browsed);
}

void TestChooser::browsingAKnownWorkspaceDoesNotGrowTheList()
{
    const QString known = Path(QStringLiteral("Known.qws"));
    WriteFile(known);
    ProjectDB->ProjectHistory[0] = Path(QStringLiteral("First.qws"));
    ProjectDB->ProjectHistory[1] = known;
    // The first browse picks the file already in slot 1, so the text must move from First.qws to
    // Known.qws without a third item; the cancelled second browse must then leave that text alone.
    App->Responder->AnswerFile(known);
    App->Responder->AnswerFile(QString());   // the second browse is cancelled

    const TChoice choice = RunChooser(*App->Responder, [] {
        ProjectSelectionForm->ProjectSelectionBrowseButton->click();
        ProjectSelectionForm->ProjectSelectionBrowseButton->click();
    });
    QCOMPARE(choice.Items, (QStringList{QStringLiteral("First.qws"), QStringLiteral("Known.qws")}));
    QCOMPARE(choice.Text, QStringLiteral("Known.qws"));
}

void TestChooser::closingTheChooserCancels()
{
    WriteFile(Path(QStringLiteral("Plant.qws")));
    ProjectDB->ProjectHistory[0] = Path(QStringLiteral("Plant.qws"));
    const TChoice closed = RunChooser(*App->Responder);
    QCOMPARE(closed.Result, int(platform::mrCancel));

    // Queued directly, because RunChooser would close the dialog itself and hide whether Escape
    // does.
    App->Responder->AnswerDialog([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QCOMPARE(ProjectSelectionForm->ShowModal(), int(platform::mrCancel));
}

// "Open Existing Workspace" is the default button: Enter in the list opens
// the workspace chosen there, never the Browse dialog.
void TestChooser::enterOpensTheChosenWorkspace()
{
    WriteFile(Path(QStringLiteral("Plant.qws")));
    WriteFile(Path(QStringLiteral("Line.qws")));
    ProjectDB->ProjectHistory[0] = Path(QStringLiteral("Plant.qws"));
    ProjectDB->ProjectHistory[1] = Path(QStringLiteral("Line.qws"));
    bool isDefault = false;
    App->Responder->AnswerDialog([&isDefault](QDialog* dialog) {
        auto* chooser = static_cast<TProjectSelectionForm*>(dialog);
        isDefault = chooser->ProjectSelectionOpenButton->isDefault();
        QComboBox* list = chooser->ProjectSelectionComboBox;
        list->setFocus();
        // The list starts on slot 0, Plant.qws, so one step down selects Line.qws.
        QTest::keyClick(list, Qt::Key_Down);
        // Sent to the edit field inside the combo box. Nothing else in this answer closes the
        // dialog, so the mrOk below can only come from this key.
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    });
    QCOMPARE(ProjectSelectionForm->ShowModal(), int(platform::mrOk));
    QVERIFY(isDefault);
    QVERIFY(App->Responder->FileRequests.isEmpty());
    QCOMPARE(ProjectSelectionForm->CreateNewWorkspace, 0);
    QCOMPARE(ProjectSelectionForm->WorkspaceFileName, Path(QStringLiteral("Line.qws")));
}

void TestChooser::communicationPropertiesKeepTheBrowsedName()
{
    ProjectDB->ProjectHistory[0] = Path(QStringLiteral("Recent.qws"));
    const QString browsed = App->Folder.Path(QStringLiteral("Browsed.qws"));
    WriteFile(browsed);
    App->Responder->AnswerFile(browsed);

    const TChoice choice = RunChooser(
        *App->Responder,
        [this] {
            ProjectSelectionForm->ProjectSelectionBrowseButton->click();
            // Queued just before the click that opens the settings dialog, while the chooser's own
            // answer is still running.
            App->Responder->AnswerDialog([](QDialog* dialog) { dialog->close(); });   // the settings dialog
            ProjectSelectionForm->CommunicationPropButton->click();
            // The chooser becomes active again when the settings dialog is gone.
            QEvent activate(QEvent::WindowActivate);
            // sendEvent delivers at once, so the chooser has handled its activation before
            // RunChooser records the list and the text.
            QCoreApplication::sendEvent(ProjectSelectionForm, &activate);
        },
        &TProjectSelectionForm::ProjectSelectionOpenButton);

    QCOMPARE(App->Responder->DialogNames,
             (QStringList{QStringLiteral("ProjectSelectionForm"), QStringLiteral("CommunicationProperties")}));
    // The browsed file is not in ProjectHistory, so a list refilled from the history alone would
    // have lost it and gone back to Recent.qws.
    QCOMPARE(choice.Text, QStringLiteral("Browsed.qws"));
    QCOMPARE(choice.Items, (QStringList{QStringLiteral("Recent.qws"), QStringLiteral("Browsed.qws")}));
    QCOMPARE(choice.Result, int(platform::mrOk));
    QCOMPARE(ProjectSelectionForm->WorkspaceFileName, browsed);
}

void TestChooser::changedLineReopensThePort()
{
    // The program's port on a simulated line whose adapter echoes: each
    // opening of the port sends one echo probe.
    TSimulatedDriveLine line;
    // Set before the port is opened, as the probe is sent on opening.
    line.Echo = true;
    platform::TRegistryStore registry(App->Folder.RegistryPath);
    QVERIFY(registry.Load());
    // Maps COM5 to the simulated line's device; it must be saved before the port settings are
    // applied and the port is opened.
    registry.WriteString(QStringLiteral("ComPorts"), QStringLiteral("COM5"), line.SlavePath());
    QVERIFY(registry.Save());
    CommunicationProperties->ComPort = 5;
    CommunicationInterface->ApplyPortSettings();
    CommunicationInterface->OpenPort();
    QTRY_VERIFY(!CommunicationInterface->IsEchoProbeRunning());
    const QByteArray probe = QByteArray::fromHex("0001020304050607");
    // The baseline: one opening, one probe. AllReceived is not cleared, so the counts further down
    // are running totals.
    QCOMPARE(line.AllReceived.count(probe), 1);

    // OK with another baud rate, then Cancel, then OK with the same settings.
    const auto chooseBaud = [](const QString& baud, bool ok) {
        // The baud rate and the flag are copied, since this inner answer runs after chooseBaud has
        // returned.
        return [baud, ok](QDialog* dialog) {
            auto* settings = static_cast<TCommunicationProperties*>(dialog);
            const QList<QListWidgetItem*> rows = settings->BaudRateListBox->findItems(baud, Qt::MatchExactly);
            settings->BaudRateListBox->setCurrentItem(rows.constFirst());
            (ok ? settings->CommPropOKButton : settings->ComPropertiesCancelButton)->click();
        };
    };
    int probesSeen = 0;
    struct TStep { QString Baud; bool Ok; int Probes; };
    // Probes is the total expected after the step: the new rate 19200 reopens the port and makes
    // it 2, the cancelled 2400 leaves it at 2, and accepting 19200 again changes nothing, so it
    // stays at 2.
    const QList<TStep> steps = {
        {QStringLiteral("19200"), true, 2}, {QStringLiteral("2400"), false, 2}, {QStringLiteral("19200"), true, 2}};
    for (const TStep& step : steps) {
        RunChooser(*App->Responder, [&] {
            App->Responder->AnswerDialog(chooseBaud(step.Baud, step.Ok));
            ProjectSelectionForm->CommunicationPropButton->click();
            // Waits while the chooser is still open; counting earlier could miss a probe that is
            // on its way.
            QTRY_VERIFY(!CommunicationInterface->IsEchoProbeRunning());
            probesSeen = int(line.AllReceived.count(probe));
        });
        // Checked here and not in the lambda, so that a failure ends the test itself.
        QCOMPARE(probesSeen, step.Probes);
    }
    QVERIFY(CommunicationInterface->IsPortOpen());
    QVERIFY(CommunicationInterface->HasEchoingAdapter());
    QCOMPARE(CommunicationInterface->GetBaudRate(), 19200);
    // The status bar shows the accepted 19200 and no trace of the cancelled 2400.
    QCOMPARE(QuillonMainForm->StatusText(2), QStringLiteral("COM5:19200:Even:250"));
    QVERIFY(App->Responder->Boxes.isEmpty());
    QVERIFY(App->Responder->AllAnswersUsed());
}

QTEST_MAIN(TestChooser)
#include "test_chooser.moc"
