// The start-up and new-workspace sequence, driven through the scripted
// responder: splash, the port (on a simulated line, or one that cannot be
// opened), the chooser, and an opened, new or first hand-made workspace.
#include "AppFixture.h"
#include "CommunicationInterface.h"
#include "CommunicationProperties.h"
#include "DevicePropertiesDialog.h"
#include "FileBytes.h"
#include "NetworkCheckIndicatorForm.h"
#include "ProjectSelectionForm.h"
#include "Registry.h"
#include "SimulatedDriveLine.h"
#include "SplashScreenForm.h"
#include "TextConstants.h"
#include "WorkspaceSetup.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

namespace {

// What the line receives first once the port is open; the chooser test compares it with the start
// of the received bytes.
const QByteArray EchoProbe = QByteArray::fromHex("0001020304050607");
// The message expected when a workspace file is refused.
const QString CannotBeOpened = QStringLiteral("The Selected file cannot be opened");

// Queues an answer that ends the splash at once through its timer handler. The cast is not
// checked, so this must be queued where the splash is the next dialog.
void FireSplash(TScriptedResponder& responder)
{
    responder.AnswerDialog([](QDialog* dialog) { static_cast<TSplashScreenForm*>(dialog)->SplashScreenTimerTimer(); });
}

// Queues an answer that closes the next dialog as its close box would, which counts as a cancel.
void CloseDialog(TScriptedResponder& responder)
{
    responder.AnswerDialog([](QDialog* dialog) { dialog->close(); });
}

// Queues a click on one of the chooser's buttons, named by a pointer to member. The form is looked
// up when the answer runs, not when it is queued. Both arguments are captured by value, because
// the lambda outlives this call.
void ClickInChooser(TScriptedResponder& responder, QPushButton* TProjectSelectionForm::*button,
                    std::function<void()> before = {})
{
    responder.AnswerDialog([button, before](QDialog*) {
        // The default is an empty function, and calling that would throw.
        if (before)
            before();
        (ProjectSelectionForm->*button)->click();
    });
}

// No COM port at all: opening the port shows the settings dialog.
void NoComPorts()
{
    CommunicationProperties->PortMapSource = [] { return platform::TComPortMap({}, {}); };
}

// One drive line in the order of the header's fields. "Pump" at node 5 gives "Pump|5|path|-1|-1|"
// and a line end, with the description left empty.
QString WorkspaceLine(const QString& name, int node, const QString& dpf)
{
    return name + QLatin1Char('|') + QString::number(node) + QLatin1Char('|') + dpf + QStringLiteral("|-1|-1|\r\n");
}

// Writes the header and the given lines, replacing an existing file. Without lines the result is a
// workspace with no drives. The file is not opened in text mode, so the line ends are stored
// exactly as given.
void WriteWorkspace(const QString& path, const QString& lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((QStringLiteral(";DeviceName|NodeAddress|DPFFileName|Left|Top|Description\r\n") + lines).toLatin1());
}

// Counts the drive windows still in the frame. Deferred deletions are carried out first, because a
// window that was closed with deleteLater stays in the list until then.
int DriveWindowsLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(QuillonMainForm->MDIClient->subWindowList().size());
}

// The program's windows on a simulated line at COM1 whose adapter echoes,
// with the sequence installed as the program installs it.
class TSequence {
public:
    // Makes the simulated line reachable as COM1 and installs the sequence. The body runs after
    // both members are built, so the registry file and the main form it uses already exist.
    TSequence()
    {
        Line.Echo = true;
        platform::TRegistryStore registry(App.Folder.RegistryPath);
        if (registry.Load()) {
            // Maps COM1 to the simulated line's terminal. This has to be in the file before a test
            // opens the port.
            registry.WriteString(QStringLiteral("ComPorts"), QStringLiteral("COM1"), Line.SlavePath());
            registry.Save();
        }
        InstallWorkspaceSetup(*QuillonMainForm);
    }
    TScriptedResponder& Responder() { return *App.Responder; }
    QString Workspace(const QString& name) const { return WorkspacePath + name; }

    // Declared before App, so it is built first and destroyed last: the program's windows never
    // outlive the line they talk to.
    TSimulatedDriveLine Line;
    TAppFixture App;
};

} // namespace

// Drives the whole start-up through its modal windows and checks the workspace, the drives and the
// title that result. The tests queue the answers in the order in which the windows appear, then
// start the sequence by activating the main window, by calling RunWorkspaceSetup or by a menu
// command. The state checked afterwards lives in the global store and forms. Qt Test runs the
// slots in the order declared here, which is why the test that ends the application has to stay at
// the end.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstActivationRunsTheSequenceOnce();
    void chooserOpensTheChosenWorkspace();
    void newWorkspaceWithoutAutoDetection();
    void newWorkspaceWithAutoDetection();
    void closedChooserConfiguresAFirstDrive();
    void failedOpenLeavesNoDriveAndTakesANewName();
    void newWorkspaceCommandTakesTheFirstFreeName();
    void registryErrorCancelsEveryWindow();
};

// Starts from the window's activation, as the program does, and cancels every step after the
// splash. The four dialogs must appear once each, in order, although the main window is activated
// several times.
void TestStartup::firstActivationRunsTheSequenceOnce()
{
    TProgramFolder folder;
    TScriptedResponder responder;
    TApplicationWindows windows(QSize(1024, 768));
    // Replaces the store's request with one that does nothing, so the application cannot be ended
    // under the test.
    ProjectDB->RequestTerminate = [] {};
    NoComPorts();
    // Must be in place before the first activation, which is what starts the sequence.
    InstallWorkspaceSetup(*QuillonMainForm);

    FireSplash(responder);
    CloseDialog(responder);   // the port settings: COM1 cannot be opened
    QString statusWhileChoosing;
    responder.AnswerDialog([&](QDialog* dialog) {
        statusWhileChoosing = QuillonMainForm->StatusText(2);
        // Closing a modal window hands the activation back to the main
        // window; that must not start the sequence again.
        QuillonMainForm->FormActivate();
        dialog->close();
    });
    QString caption;
    QString name;
    QString node;
    // The field is expected to be empty, so this starts with a text; otherwise an answer that
    // never ran would pass.
    QString dpf = QStringLiteral("not emptied");
    responder.AnswerDialog([&](QDialog* dialog) {
        caption = dialog->windowTitle();
        name = DevicePropertiesDialog->txtDevicePropDeviceName->text();
        node = DevicePropertiesDialog->txtDevicePropNodeAddress->text();
        dpf = DevicePropertiesDialog->txtDevicePropDPFFileName->text();
        dialog->close();
    });
    QuillonMainForm->show();
    // A platform may never report the window as active. The wait then runs out and the activation
    // is made by hand.
    if (!QTest::qWaitForWindowActive(QuillonMainForm))
        QuillonMainForm->FormActivate();
    // One more activation after the sequence has ended, which must do nothing.
    QuillonMainForm->FormActivate();

    QCOMPARE(responder.DialogNames, (QStringList{QStringLiteral("SplashScreenForm"),
                                                 QStringLiteral("CommunicationProperties"),
                                                 QStringLiteral("ProjectSelectionForm"),
                                                 QStringLiteral("DevicePropertiesDialog")}));
    QVERIFY(QuillonMainForm->FirstActivationDone);
    // The status was taken while the chooser was up. With no port chosen it shows COM0 beside the
    // other settings.
    QCOMPARE(statusWhileChoosing, QStringLiteral("COM0:9600:Even:250"));
    QCOMPARE(caption, QStringLiteral("Configure New Drive Properties"));
    QCOMPARE(name, QStringLiteral("Drive1"));
    QCOMPARE(node, QStringLiteral("1"));
    QCOMPARE(dpf, QString());
    // Cancelled: no drive, and no workspace was opened or created.
    QCOMPARE(ProjectDB->DeviceCount, 0);
    QCOMPARE(ProjectDB->WorkspaceFileName, QString());
    QVERIFY(!ProjectDB->Modified);
    QVERIFY(responder.Boxes.isEmpty());
    // No answer is left over, so each expected dialog really was shown.
    QVERIFY(responder.AllAnswersUsed());
}

// Opens a file with two drives from the chooser while an older, modified workspace is loaded. The
// old drive, its window and the modified mark must all be gone afterwards.
void TestStartup::chooserOpensTheChosenWorkspace()
{
    TSequence s;
    const QString path = s.Workspace(QStringLiteral("Plant.qws"));
    const QString dpf = s.App.Folder.SampleDPF();
    WriteWorkspace(path, WorkspaceLine(QStringLiteral("Pump"), 5, dpf) + WorkspaceLine(QStringLiteral("Fan"), 6, dpf));
    // The answer below clicks Open without selecting anything, so this history entry is the file
    // that gets opened.
    ProjectDB->ProjectHistory[0] = path;
    s.App.AddDrive(QStringLiteral("Old"), 9);
    ProjectDB->Modified = true;

    bool probeEndedWhileChoosing = false;
    FireSplash(s.Responder());
    ClickInChooser(s.Responder(), &TProjectSelectionForm::ProjectSelectionOpenButton, [&] {
        // The echo probe of the opened port runs while the chooser is shown.
        probeEndedWhileChoosing = QTest::qWaitFor([] { return !CommunicationInterface->IsEchoProbeRunning(); }, 5000);
    });
    ProjectDB->RunWorkspaceSetup(wssSplashAndPort);

    QCOMPARE(s.Responder().DialogNames,
             (QStringList{QStringLiteral("SplashScreenForm"), QStringLiteral("ProjectSelectionForm")}));
    QVERIFY(probeEndedWhileChoosing);
    QVERIFY(s.Line.AllReceived.startsWith(EchoProbe));
    QVERIFY(CommunicationInterface->HasEchoingAdapter());
    QCOMPARE(QuillonMainForm->StatusText(2), QStringLiteral("COM1:9600:Even:250"));
    QCOMPARE(ProjectDB->DeviceCount, 2);
    QCOMPARE(ProjectDB->DeviceForms[0]->Device->Name, QStringLiteral("Pump"));
    QCOMPARE(ProjectDB->DeviceForms[1]->Device->Name, QStringLiteral("Fan"));
    // Two windows for two drives: the window of the earlier drive was closed and not merely
    // hidden.
    QCOMPARE(DriveWindowsLeft(), 2);
    QCOMPARE(ProjectDB->WorkspaceFileName, path);
    QVERIFY(!ProjectDB->Modified);
    QCOMPARE(QuillonMainForm->windowTitle(), QStringLiteral("Quillon Pro ") + path);
    QVERIFY(s.Responder().Boxes.isEmpty());
}

// New in the chooser and No to the question give an empty workspace that has a name but no file
// yet.
void TestStartup::newWorkspaceWithoutAutoDetection()
{
    TSequence s;
    // An earlier drive and the modified mark, so that the test can see the new workspace clear
    // both.
    s.App.AddDrive(QStringLiteral("Old"), 9);
    ProjectDB->Modified = true;
    FireSplash(s.Responder());
    ClickInChooser(s.Responder(), &TProjectSelectionForm::ProjectSelectionNewButton);
    s.Responder().AnswerBox(platform::mrNo);
    ProjectDB->RunWorkspaceSetup(wssSplashAndPort);

    QCOMPARE(s.Responder().Boxes.size(), 1);
    // The reference stays valid because no further box is added to the list in this test.
    const TScriptedResponder::TBox& question = s.Responder().Boxes[0];
    QCOMPARE(question.Text, txt::AutoDetectQuestion);
    QCOMPARE(question.Caption, QStringLiteral("Auto-Detect Network"));
    QCOMPARE(question.Icon, platform::TMsgIcon::Question);
    QCOMPARE(question.Buttons, platform::mbYesNo);
    QCOMPARE(s.Responder().DialogNames.size(), 2);   // no network check
    QCOMPARE(ProjectDB->DeviceCount, 0);
    QCOMPARE(DriveWindowsLeft(), 0);
    QCOMPARE(ProjectDB->WorkspaceFileName, s.Workspace(QStringLiteral("Workspace1.qws")));
    // The name is only set aside here; creating the workspace writes nothing to disk.
    QVERIFY(!QFile::exists(ProjectDB->WorkspaceFileName));
    QVERIFY(!ProjectDB->Modified);
    QCOMPARE(QuillonMainForm->windowTitle(), QStringLiteral("Quillon Pro ") + ProjectDB->WorkspaceFileName);
}

// Answers Yes, so the new workspace is filled by a network check run against the simulated line.
void TestStartup::newWorkspaceWithAutoDetection()
{
    TSequence s;
    // One drive of the registered sample kind answers at node 1.
    s.Line.SetRegisters(1, 996, {3, 1, 200});
    // The 200, 1 and 3 are the values the simulated drive holds from register 996 on, in the
    // opposite order. They have to agree for the drive to be recognised as this kind.
    ProjectDB->AppendRegisteredDPF({s.App.Folder.SampleDPF(), 200, 1, 3, QStringLiteral("1")});
    // Limits the search to nodes 1 and 2. Registers were set up for node 1 alone, so exactly one
    // drive is expected.
    ProjectDB->NodeAddressLowLimit = 1;
    ProjectDB->NodeAddressHighLimit = 2;

    FireSplash(s.Responder());
    ClickInChooser(s.Responder(), &TProjectSelectionForm::ProjectSelectionNewButton);
    s.Responder().AnswerBox(platform::mrYes);
    s.Responder().AnswerBox(platform::mrOk);   // the detection's summary
    int mode = 0;
    QString nameWhileDetecting;
    s.Responder().AnswerDialog([&](QDialog*) {
        TNetworkCheckIndicatorForm* form = NetworkCheckIndicatorForm;
        mode = form->Mode;
        nameWhileDetecting = ProjectDB->WorkspaceFileName;
        // The button's text changes to OK when the check has finished. A click before that would
        // hit it while the check is still running.
        QVERIFY(QTest::qWaitFor([form] { return form->NetworkCheckOKCancelButton->text() == QLatin1String("OK"); },
                                20000));
        form->NetworkCheckOKCancelButton->click();
    });
    ProjectDB->RunWorkspaceSetup(wssSplashAndPort);

    QCOMPARE(s.Responder().DialogNames,
             (QStringList{QStringLiteral("SplashScreenForm"), QStringLiteral("ProjectSelectionForm"),
                          QStringLiteral("NetworkCheckIndicatorForm")}));
    QCOMPARE(mode, int(ncmAutoDetect));
    // The new workspace exists before the detection adds to it.
    QCOMPARE(nameWhileDetecting, s.Workspace(QStringLiteral("Workspace1.qws")));
    QCOMPARE(ProjectDB->DeviceCount, 1);
    QCOMPARE(ProjectDB->DeviceForms[0]->Device->NodeAddress, qint16(1));
    // Unlike a plain new workspace, this one is modified, because the detection added a drive to
    // it.
    QVERIFY(ProjectDB->Modified);
    QCOMPARE(ProjectDB->WorkspaceFileName, s.Workspace(QStringLiteral("Workspace1.qws")));
}

// Closing the chooser leads to the dialog for a first drive. Here it is confirmed, where the
// first-activation test cancels it.
void TestStartup::closedChooserConfiguresAFirstDrive()
{
    TSequence s;
    FireSplash(s.Responder());
    CloseDialog(s.Responder());   // the chooser's close box
    const QString dpf = s.App.Folder.SampleDPF();
    QString name;
    QString node;
    s.Responder().AnswerDialog([&](QDialog*) {
        name = DevicePropertiesDialog->txtDevicePropDeviceName->text();
        node = DevicePropertiesDialog->txtDevicePropNodeAddress->text();
        // Sets the file directly, in place of choosing one through a file dialog. It must be there
        // before OK is clicked.
        DevicePropertiesDialog->DPFFileName = dpf;
        DevicePropertiesDialog->DevicePropOKBtn->click();
    });
    ProjectDB->RunWorkspaceSetup(wssSplashAndPort);

    QCOMPARE(name, QStringLiteral("Drive1"));
    QCOMPARE(node, QStringLiteral("1"));
    QCOMPARE(ProjectDB->DeviceCount, 1);
    const TDeviceType& drive = *ProjectDB->DeviceForms[0]->Device;
    QCOMPARE(drive.Name, QStringLiteral("Drive1"));
    QCOMPARE(drive.NodeAddress, qint16(1));
    QCOMPARE(drive.DPFFileName, dpf);
    // The first drive lives in an unnamed workspace.
    QCOMPARE(ProjectDB->WorkspaceFileName, QString());
    QVERIFY(ProjectDB->Modified);
    // No file name follows the product name; the star is the modified mark.
    QCOMPARE(QuillonMainForm->windowTitle(), QStringLiteral("Quillon Pro *"));
    QVERIFY(s.Responder().Boxes.isEmpty());
}

// A file that fails on its third line must leave nothing behind of the two drives read before it.
// The workspace then gets a fresh name, so that saving cannot overwrite the file that failed. Both
// the chooser and the File menu are tried.
void TestStartup::failedOpenLeavesNoDriveAndTakesANewName()
{
    TSequence s;
    // Two good drive lines, then one with node 0.
    const QString bad = s.Workspace(QStringLiteral("Workspace1.qws"));
    const QString dpf = s.App.Folder.SampleDPF();
    WriteWorkspace(bad, WorkspaceLine(QStringLiteral("Pump"), 5, dpf) + WorkspaceLine(QStringLiteral("Fan"), 6, dpf)
                            + WorkspaceLine(QStringLiteral("Bad"), 0, dpf));
    // Kept to prove later that the file was not changed by a single byte.
    const QByteArray unreadable = FileBytes(bad);
    ProjectDB->ProjectHistory[0] = bad;

    FireSplash(s.Responder());
    ClickInChooser(s.Responder(), &TProjectSelectionForm::ProjectSelectionOpenButton);
    s.Responder().AnswerBox(platform::mrOk);
    ProjectDB->RunWorkspaceSetup(wssSplashAndPort);

    QCOMPARE(s.Responder().Boxes.size(), 1);
    QCOMPARE(s.Responder().Boxes[0].Text, CannotBeOpened);
    QCOMPARE(ProjectDB->DeviceCount, 0);
    QCOMPARE(DriveWindowsLeft(), 0);
    QVERIFY(!ProjectDB->Modified);
    // Not the unreadable file's name: a save cannot replace it.
    QCOMPARE(ProjectDB->WorkspaceFileName, s.Workspace(QStringLiteral("Workspace2.qws")));
    QCOMPARE(QuillonMainForm->windowTitle(), QStringLiteral("Quillon Pro ") + ProjectDB->WorkspaceFileName);
    // Does what a user might do next: adds a drive and saves. The save creates Workspace2.qws, so
    // the second failure below has to move on to Workspace3.
    s.App.AddDrive(QStringLiteral("New"), 7);
    QVERIFY(ProjectDB->SaveWorkspace(ProjectDB->WorkspaceFileName));
    QCOMPARE(FileBytes(bad), unreadable);

    // The File menu's Open does the same.
    s.Responder().AnswerFile(bad);
    s.Responder().AnswerBox(platform::mrOk);
    QuillonMainForm->OpenProjectEvent();
    // The list keeps growing over the test: one box from the chooser and one from the menu.
    QCOMPARE(s.Responder().Boxes.size(), 2);
    // The drive added above is gone too; a failed open does not bring the previous workspace back.
    QCOMPARE(ProjectDB->DeviceCount, 0);
    QCOMPARE(ProjectDB->WorkspaceFileName, s.Workspace(QStringLiteral("Workspace3.qws")));
    QCOMPARE(FileBytes(bad), unreadable);
}

// Runs the menu command with some numbered names already taken.
void TestStartup::newWorkspaceCommandTakesTheFirstFreeName()
{
    TSequence s;
    // Leaves a gap at 3. The first free name is expected, not the one after the highest, which
    // would be Workspace5.
    for (const char* name : {"Workspace1.qws", "Workspace2.qws", "Workspace4.qws"})
        WriteWorkspace(s.Workspace(QLatin1String(name)), QString());
    s.App.AddDrive(QStringLiteral("Old"), 9);
    ProjectDB->Modified = false;

    // Only the question: no splash, no port, no chooser. An answer other
    // than Yes or No asks again.
    s.Responder().AnswerBox(platform::mrCancel);
    s.Responder().AnswerBox(platform::mrNo);
    QuillonMainForm->NewProjectEvent();

    QCOMPARE(s.Responder().DialogNames, QStringList());
    QCOMPARE(s.Responder().Boxes.size(), 2);
    QCOMPARE(s.Responder().Boxes[1].Caption, QStringLiteral("Auto-Detect Network"));
    QCOMPARE(ProjectDB->WorkspaceFileName, s.Workspace(QStringLiteral("Workspace3.qws")));
    QVERIFY(!QFile::exists(ProjectDB->WorkspaceFileName));
    QCOMPARE(ProjectDB->DeviceCount, 0);
    QCOMPARE(DriveWindowsLeft(), 0);
    QVERIFY(!ProjectDB->Modified);
    QCOMPARE(QuillonMainForm->windowTitle(), QStringLiteral("Quillon Pro ") + ProjectDB->WorkspaceFileName);
    // Not even the opening bytes were received, so the command left the port alone.
    QVERIFY(s.Line.AllReceived.isEmpty());
}

// Runs last: it asks the application to end, as the program does.
void TestStartup::registryErrorCancelsEveryWindow()
{
    TProgramFolder folder;
    {
        platform::TRegistryStore registry(folder.RegistryPath);
        QVERIFY(registry.Load());
        // One missing value is enough to make loading the settings fail. The change is saved to
        // the file before the windows are built, because the store reads it then.
        QVERIFY(registry.DeleteValue(QStringLiteral("Client"), QStringLiteral("AutoConnect")));
        QVERIFY(registry.Save());
    }
    // Taken after the deletion, so it is the incomplete file that must come through the program's
    // exit unchanged.
    const QByteArray registryBefore = FileBytes(folder.RegistryPath);
    TScriptedResponder responder;
    responder.AnswerBox(platform::mrOk);
    {
        // The inner block destroys the windows before the files are compared, so a write during
        // their destruction would show up too.
        TApplicationWindows windows(QSize(1024, 768));
        NoComPorts();
        InstallWorkspaceSetup(*QuillonMainForm);
        // The store's own termination request stays in place.
        QuillonMainForm->FormActivate();

        QVERIFY(ProjectDB->SettingsLoadFailed);
        // Lets events already posted, such as a request to end, be handled before the results are
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(responder.Boxes.size(), 1);
        QCOMPARE(responder.Boxes[0].Text, QStringLiteral("Error Opening Registry Key or Reading Registry"));
        // Splash, port settings, chooser and new-drive dialog all returned at
        // once as cancelled: none reached the user, nothing was opened.
        QCOMPARE(responder.DialogNames, QStringList());
        for (QWidget* window : {static_cast<QWidget*>(SplashScreenForm), static_cast<QWidget*>(CommunicationProperties),
                                static_cast<QWidget*>(ProjectSelectionForm),
                                static_cast<QWidget*>(DevicePropertiesDialog)})
            QVERIFY(!window->isVisible());
        QCOMPARE(ProjectDB->DeviceCount, 0);
        QCOMPARE(ProjectDB->WorkspaceFileName, QString());
        // The main window must agree to close without putting a question in the way.
        QVERIFY(QuillonMainForm->close());
    }
    // After a failed load the exit must not save settings, or it would replace the user's file
    // with incomplete values.
    QCOMPARE(FileBytes(folder.RegistryPath), registryBefore);
    // Cancelling the sequence must not leave a workspace file behind either.
    QCOMPARE(QDir(WorkspacePath).entryList(QDir::Files), QStringList());

    // The test's own event loop may run again.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    // Runs the loop once more. The zero timer queued above fires as soon as it starts and makes it
    // return.
    QCoreApplication::exec();
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
