// The main window: layout, tool-bar pictures, first activation, drive windows
// on the grid, the start-up order of the windows and the way out.
#include "AppFixture.h"
#include "CommunicationProperties.h"
#include "ParameterConfigForm.h"
#include "ParameterSetStoreRecallInterface.h"
#include "QuillonAboutBox.h"
#include "Registry.h"
#include "TextConstants.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolButton>

// Checks what the main window and the windows around it do to global state, files and message
// boxes. Every test works on a program folder of its own, reached directly or through the
// application fixture, so a picture can be deleted or a settings file compared without touching
// another test. Message boxes go to a scripted responder: a test queues its answers first,
// triggers the action, then reads the recorded boxes. Windows and project data are reached through
// global pointers such as QuillonMainForm and ProjectDB, which are set only while the windows
// exist.
class TestMainForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutFollowsTheScreen_data();
    void layoutFollowsTheScreen();
    void allToolbarBitmapsGetIndexesZeroToSeven();
    void missingPictureIsReportedAndSkipped_data();
    void missingPictureIsReportedAndSkipped();
    void unreadableBitmapEndsTheLoading();
    void windowsAreCreatedInOrderAndFreedInReverse();
    void firstActivationRunsOnce();
    void deviceWindowTakesTheCodesOfItsDPF();
    void devicePictureComesFromTheGraphicsFolderOnly();
    void missingDevicePictureFallsBackToTheLogo();
    void gridPlacesSlotsRowByRow();
    void thirtyThirdDriveGetsNoSlot();
    void closingWritesTheSettingsBack();
    void closingAModifiedWorkspace_data();
    void closingAModifiedWorkspace();
    void closingWithTheParameterViewOpen_data();
    void closingWithTheParameterViewOpen();
    void aboutBoxTakesEscapeAsCancel();
};

// The expected window takes three quarters of the screen width and 0.85 of its height, cut to
// whole pixels, and is centred. For 1024 x 768 that is 768 wide and 652 high (from 652.8), with
// its corner at (1024 - 768) / 2 = 128 and (768 - 652) / 2 = 58.
void TestMainForm::layoutFollowsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("window");
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QRect(128, 58, 768, 652);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QRect(240, 81, 1440, 918);
    // 1024 x 0.85f is 870.40002: truncated.
    QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QRect(160, 77, 960, 870);
    QTest::newRow("800 x 600") << QSize(800, 600) << QRect(100, 45, 600, 510);
}

// The screen size is handed to the constructor, so the layout is tested for sizes other than that
// of the real screen. The folder and the responder come first because the constructor already
// looks for its pictures and may report one.
void TestMainForm::layoutFollowsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, window);
    TProgramFolder folder;
    TScriptedResponder responder;
    TQuillonMainForm form(nullptr, screen);

    QCOMPARE(form.pos(), window.topLeft());
    QCOMPARE(form.size(), window.size());
    // The status panels are cut from the design width, whatever the screen.
    QCOMPARE(form.StatusPanels[0]->width(), 509);
    QCOMPARE(form.StatusPanels[1]->width(), 72);
    // Three columns and two rows of the client area (below the menu bar)
    // between tool bar and status bar, less 16 pixels.
    const int menuHeight = form.menuWidget() ? form.menuWidget()->sizeHint().height() : 0;
    // Integer division drops the remainder: on the 1024 x 768 screen the width is (768 - 16) / 3 =
    // 250.
    QCOMPARE(form.DeviceWindowWidth, (window.width() - 16) / 3);
    QCOMPARE(form.DeviceWindowHeight, (window.height() - menuHeight - TQuillonMainForm::ToolBarHeight
                                       - form.StatusBar->sizeHint().height() - 16) / 2);
    // These globals are expected to be set once the constructor has returned, and to end in a
    // slash, so that a file name can be appended directly.
    QCOMPARE(GraphicsPath, folder.Path(QStringLiteral("Graphics/")));
    QCOMPARE(HTMLReportsPath, folder.Path(QStringLiteral("HTMLReports/")));
    QVERIFY(ProjectDB);
    QVERIFY(responder.Boxes.isEmpty());
}

// Seven buttons share eight pictures. The online button starts with picture 6, the offline one,
// and picture 7 is kept for the online state, so the loading order of the files decides what a
// button shows.
void TestMainForm::allToolbarBitmapsGetIndexesZeroToSeven()
{
    TProgramFolder folder;
    TScriptedResponder responder;
    TQuillonMainForm form(nullptr, QSize(1024, 768));
    const QList<QToolButton*> buttons{form.NewProjToolButton,      form.OpenProjToolButton,
                                      form.SaveProjToolButton,     form.AddDeviceToolButton,
                                      form.RemoveDeviceToolButton, form.DevicePropToolButton,
                                      form.OnlineProgToolButton};
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(TQuillonMainForm::ImageIndex(buttons[i]), i);
        QVERIFY(!buttons[i]->icon().isNull());
    }
    QCOMPARE(form.OfflineImageIndex, 6);
    QCOMPARE(form.OnlineImageIndex, 7);
    QCOMPARE(form.ToolBarImageList.size(), size_t(8));
}

// The icon is not part of the tool-bar image list, so losing it still leaves 8 pictures, while
// losing a bitmap leaves 7. Both cases give one message box.
void TestMainForm::missingPictureIsReportedAndSkipped_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("pictures");
    QTest::newRow("a tool-bar bitmap") << "Save.bmp" << 7;
    QTest::newRow("the icon") << "HelmarkIcon.ico" << 8;
}

void TestMainForm::missingPictureIsReportedAndSkipped()
{
    QFETCH(QString, file);
    TProgramFolder folder;
    const QString path = folder.Path(QStringLiteral("Graphics/") + file);
    // The file has to go before the window is built, since the pictures are loaded in the
    // constructor.
    QVERIFY(QFile::remove(path));
    TScriptedResponder responder;
    // The box comes up inside the constructor, so its answer must be queued beforehand.
    responder.AnswerBox(platform::mrOk);
    TQuillonMainForm form(nullptr, QSize(1024, 768));

    QCOMPARE(responder.Boxes.size(), 1);
    QCOMPARE(responder.Boxes[0].Text, QStringLiteral("Cannot open file \n") + path);
    QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Error"));
    QCOMPARE(responder.Boxes[0].Icon, platform::TMsgIcon::Error);
    QTEST(int(form.ToolBarImageList.size()), "pictures");
    if (file != QStringLiteral("Save.bmp"))
        return;
    // Save keeps its design index and shows no picture; the files after it get one index lower.
    QCOMPARE(TQuillonMainForm::ImageIndex(form.SaveProjToolButton), 2);
    QVERIFY(form.SaveProjToolButton->icon().isNull());
    // Later files move down by one: Add goes from 3 to 2, Properties from 5 to 4, offline from 6
    // to 5 and online from 7 to 6. Save and Add therefore both carry index 2, and an index alone
    // does not tell whether a button has its picture.
    QCOMPARE(TQuillonMainForm::ImageIndex(form.AddDeviceToolButton), 2);
    QCOMPARE(TQuillonMainForm::ImageIndex(form.DevicePropToolButton), 4);
    QCOMPARE(form.OfflineImageIndex, 5);
    QCOMPARE(TQuillonMainForm::ImageIndex(form.OnlineProgToolButton), 5);
    QCOMPARE(form.OnlineImageIndex, 6);
}

// A file that exists but is no bitmap is treated more strictly than a missing one: loading stops
// there instead of going on with the next file.
void TestMainForm::unreadableBitmapEndsTheLoading()
{
    TProgramFolder folder;
    QFile broken(folder.Path(QStringLiteral("Graphics/KPXadd.bmp")));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a bitmap");
    broken.close();
    TScriptedResponder responder;
    responder.AnswerBox(platform::mrOk);
    TQuillonMainForm form(nullptr, QSize(1024, 768));

    QCOMPARE(responder.Boxes.size(), 1);
    QCOMPARE(responder.Boxes[0].Text, QStringLiteral("Cannot load toolbar bitmaps!"));
    // The three pictures before the broken one (New, Open, Save) stay loaded. Add keeps its design
    // index 3, which now lies just past the end of the list, and has no icon.
    QCOMPARE(form.ToolBarImageList.size(), size_t(3));
    QCOMPARE(TQuillonMainForm::ImageIndex(form.AddDeviceToolButton), 3);
    QVERIFY(form.AddDeviceToolButton->icon().isNull());
    // Loading never reached the offline and online pictures, so both indexes stay at -1. Code that
    // uses them must allow for that value.
    QCOMPARE(form.OfflineImageIndex, -1);
    QCOMPARE(form.OnlineImageIndex, -1);
}

void TestMainForm::windowsAreCreatedInOrderAndFreedInReverse()
{
    TProgramFolder folder;
    TScriptedResponder responder;
    // Held by pointer so that the windows can be freed in the middle of the test and the globals
    // looked at afterwards.
    auto windows = std::make_unique<TApplicationWindows>(QSize(1024, 768));
    const QStringList expected{
        "TQuillonMainForm", "TProjectSelectionForm", "TQuillonAboutBox", "TDevicePropertiesDialog",
        "TCommunicationInterface", "TCommunicationProperties", "TParameterSetStoreRecallInterface",
        "TAdvancedOptionsDialog", "TParameterConfigForm", "TParameterModificationDialog", "TDPFRegistryForm",
        "TNetworkCheckIndicatorForm", "TSplashScreenForm", "TDefaultOperateControlPanel", "TCustomMonitorForm",
        "TNetworkParameterSelectionDialog", "TFaultLogInterfaceForm", "TDebugCommunicationForm"};
    // The list is compared as a whole, so a window that is added, removed or moved in the start-up
    // order has to be entered here too.
    QCOMPARE(windows->CreationOrder(), expected);
    QVERIFY(QuillonMainForm && CommunicationProperties && ParameterSetStoreRecallInterface);
    QCOMPARE(ProjectDB->DeviceCount, 0);
    QVERIFY(!ProjectDB->Connected && !ProjectDB->Online && !ProjectDB->Modified);
    // Freeing the windows must also clear the global pointers; a pointer left set would lead to a
    // destroyed object.
    windows.reset();
    QVERIFY(!QuillonMainForm && !CommunicationProperties && !ParameterSetStoreRecallInterface && !ProjectDB);
}

// The two start-up steps are replaced by counters. Activation then arrives three ways: from
// showing the window, from within the start-up sequence, and from a direct call at the end. Only
// the first may run the steps.
void TestMainForm::firstActivationRunsOnce()
{
    TProgramFolder folder;
    TScriptedResponder responder;
    TApplicationWindows windows(QSize(1024, 768));
    int registryReads = 0;
    int sequences = 0;
    QuillonMainForm->ReadDPFRegistryStep = [&] { ++registryReads; };
    // The step calls FormActivate while the first activation is still running. The guard must
    // therefore be set before the sequence starts, or the sequence would start itself again
    // without end. Connected must be true by then as well.
    QuillonMainForm->StartupSequenceStep = [&] {
        ++sequences;
        QVERIFY(ProjectDB->Connected);
        // A modal window of the sequence hands the activation back when it closes.
        QuillonMainForm->FormActivate();
    };
    QuillonMainForm->show();
    QVERIFY(QTest::qWaitForWindowActive(QuillonMainForm));
    QuillonMainForm->FormActivate();

    QCOMPARE(registryReads, 1);
    QCOMPARE(sequences, 1);
    QVERIFY(QuillonMainForm->FirstActivationDone);
    QCOMPARE(ProjectDB->NodeAddressHighLimit, qint16(32));   // the settings were read
    QCOMPARE(QuillonMainForm->windowTitle(), QStringLiteral("Quillon Pro "));
    QCOMPARE(QuillonMainForm->StatusText(1), QStringLiteral("Offline "));
}

// No DPF file is named here, and the codes 200, 1 and 3 are those of the sample file. The window
// title joins drive name and node number, and the label shows the file name without its folder.
void TestMainForm::deviceWindowTakesTheCodesOfItsDPF()
{
    TAppFixture app;
    TQuillonDeviceForm* form = app.AddDrive(QStringLiteral("Pump 1"), 5);
    QCOMPARE(form->Device->ProductIDCode, quint16(200));
    QCOMPARE(form->Device->ApplIDCode, quint16(1));
    QCOMPARE(form->Device->RevisionCode, quint16(3));
    QCOMPARE(form->windowTitle(), QStringLiteral("Pump 1 (NODE 5)"));
    QCOMPARE(form->lblDeviceFormDPFFileName->text(), QStringLiteral("HX200.dpf"));
    QVERIFY(!form->DeviceFormImage->pixmap().isNull());
    QCOMPARE(form->SubWindow()->size(), QSize(QuillonMainForm->DeviceWindowWidth, QuillonMainForm->DeviceWindowHeight));
    QVERIFY(app.Responder->Boxes.isEmpty());
}

// A copy of the sample DPF file whose picture line names another picture.
static QString SampleWithPicture(const TProgramFolder& folder, const QString& picture, const QString& name)
{
    // Failure gives an empty path, which the callers check, because the QtTest check macros are
    // meant for functions that return nothing.
    QFile sample(folder.SampleDPF());
    if (!sample.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = sample.readAll();
    // The search text must match the sample byte for byte, tab included; otherwise the copy
    // silently keeps its old picture name.
    bytes.replace("Picture,\tHX200.jpg", "Picture,\t" + picture.toLatin1());
    const QString path = folder.Path(QStringLiteral("DPF/") + name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    // The file is closed when the function returns, so the bytes are on disk before the caller
    // opens the path.
    out.write(bytes);
    return path;
}

void TestMainForm::devicePictureComesFromTheGraphicsFolderOnly()
{
    TAppFixture app;
    // A picture named with folders (as an old DPF file might) is looked for in Graphics/ by its name.
    const QString dpf = SampleWithPicture(app.Folder, QStringLiteral("..\\..\\Windows\\HX200.jpg"), QStringLiteral("Pic.dpf"));
    QVERIFY(!dpf.isEmpty());
    // The name uses backslashes, which are ordinary characters in a file name outside Windows, so
    // the folders have to be cut off explicitly there.
    TQuillonDeviceForm* form = app.AddDrive(QStringLiteral("D"), 1, dpf);
    QVERIFY(!form->DeviceFormImage->pixmap().isNull());
    QVERIFY(app.Responder->Boxes.isEmpty());
}

// Covers two steps of falling back: first only the drive's picture is missing and the logo takes
// its place without a message, then the logo is missing too and a box appears.
void TestMainForm::missingDevicePictureFallsBackToTheLogo()
{
    TAppFixture app;
    const QString dpf = SampleWithPicture(app.Folder, QStringLiteral("Nothing.jpg"), QStringLiteral("NoPic.dpf"));
    QVERIFY(!dpf.isEmpty());
    TQuillonDeviceForm* form = app.AddDrive(QStringLiteral("D"), 1, dpf);
    QVERIFY(!form->DeviceFormImage->pixmap().isNull());
    QVERIFY(app.Responder->Boxes.isEmpty());

    // Without the logo too, the window reports the picture and is shown without one.
    QVERIFY(QFile::remove(app.Folder.Path(QStringLiteral("Graphics/HelmarkLogo.jpg"))));
    app.Responder->AnswerBox(platform::mrOk);
    TQuillonDeviceForm* second = app.AddDrive(QStringLiteral("E"), 2, dpf);
    QCOMPARE(app.Responder->Boxes.size(), 1);
    // The box names the logo, the last file tried, and not the picture from the DPF file.
    QCOMPARE(app.Responder->Boxes[0].Text,
             QStringLiteral("Cannot Find File\n") + GraphicsPath + QStringLiteral("HelmarkLogo.jpg!"));
    QVERIFY(second->DeviceFormImage->pixmap().isNull());
    // A missing picture does not cut the reading of the DPF file short: its 70 parameters are
    // still there.
    QCOMPARE(second->ParameterCount, 70);
}

void TestMainForm::gridPlacesSlotsRowByRow()
{
    TAppFixture app;
    QList<TQuillonDeviceForm*> forms;
    for (int i = 0; i < 7; ++i)
        forms << app.AddDrive(QStringLiteral("Drive%1").arg(i + 1), qint16(i + 1));
    const int w = QuillonMainForm->DeviceWindowWidth;
    const int h = QuillonMainForm->DeviceWindowHeight;
    // With three columns, index 4 lies in row 4 / 3 = 1 and column 4 % 3 = 1, thus one window
    // width across and one height down. Index 6 gives row 2, column 0.
    QCOMPARE(QPoint(forms[4]->Left(), forms[4]->Top()), QPoint(w, h));
    // The seventh drive opens a third row below the visible grid.
    QCOMPARE(QPoint(forms[6]->Left(), forms[6]->Top()), QPoint(0, 2 * h));

    // Seven drives fill indexes 0 to 6, so 7 and -1 are both out of range and must move nothing.
    // The last drive is first put off the grid, so that an unwanted repositioning would show.
    forms[6]->MoveTo(11, 12);
    QuillonMainForm->PositionDeviceWindow(7);
    QuillonMainForm->PositionDeviceWindow(-1);
    QCOMPARE(QPoint(forms[6]->Left(), forms[6]->Top()), QPoint(11, 12));
}

void TestMainForm::thirtyThirdDriveGetsNoSlot()
{
    TAppFixture app;
    for (int i = 0; i < TProjectDatabase::MaxDevices; ++i)
        app.AddDrive(QStringLiteral("Drive%1").arg(i + 1), qint16(i + 1));
    QCOMPARE(ProjectDB->DeviceCount, 32);

    // The window is created and added in separate steps because the test needs the return value of
    // AddDeviceForm: -1 when the project is full, with the drive count left at 32.
    TDeviceType drive;
    drive.Set(QStringLiteral("Drive33"), 33, app.Folder.SampleDPF(), {});
    TQuillonDeviceForm* form = QuillonMainForm->CreateDeviceWindow(drive);
    app.Responder->AnswerBox(platform::mrOk);
    QCOMPARE(ProjectDB->AddDeviceForm(form), -1);
    QCOMPARE(app.Responder->Boxes.last().Text, QStringLiteral("Error, To many drives for Workspace"));
    QCOMPARE(ProjectDB->DeviceCount, 32);
}

// Changes values in memory, closes, and reads the registry file through a fresh store, so only
// what reached the disk counts. The workspace is not marked as modified, hence no question is
// expected.
void TestMainForm::closingWritesTheSettingsBack()
{
    TAppFixture app;
    ProjectDB->AddToProjectHistory(QStringLiteral("/w/one.qws"));
    // A negative value shows that the sign of this 16-bit number survives being written and read
    // back.
    ProjectDB->NodeAddressHighLimit = -25536;
    CommunicationProperties->ComPort = 7;
    CommunicationProperties->TimeoutMs = 1000;
    QVERIFY(QuillonMainForm->close());

    platform::TRegistryStore registry(app.Folder.RegistryPath);
    QVERIFY(registry.Load());
    QCOMPARE(registry.ReadString("Client", "ProjectHistory0"), QStringLiteral("/w/one.qws"));
    QCOMPARE(registry.ReadInteger("Client", "NodeAddressHighLimit"), -25536);
    QCOMPARE(registry.ReadInteger("Client", "Timeout"), 1000);
    // The port is kept as a number in memory but stored as text with its prefix: 7 becomes COM7.
    QCOMPARE(registry.ReadString("Server", "Port"), QStringLiteral("COM7"));
    QVERIFY(app.Responder->Boxes.isEmpty());
}

// Closing and saving are separate outcomes: "no" closes without saving, and a failed save keeps
// the window open as "cancel" does, so the user does not lose the work.
void TestMainForm::closingAModifiedWorkspace_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes") << int(platform::mrYes) << true << true << true;
    QTest::newRow("no") << int(platform::mrNo) << true << true << false;
    QTest::newRow("cancel") << int(platform::mrCancel) << true << false << false;
    QTest::newRow("yes, but the file cannot be written") << int(platform::mrYes) << false << false << false;
}

void TestMainForm::closingAModifiedWorkspace()
{
    QFETCH(int, answer);
    QFETCH(bool, writable);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    TAppFixture app;
    app.AddDrive(QStringLiteral("Drive1"), 1);
    const QString file = writable ? app.Folder.Path(QStringLiteral("Workspace/W.qws"))
                                  : app.Folder.Path(QStringLiteral("Workspace"));   // a folder: no file can go there
    ProjectDB->SetWorkspaceFileName(file);
    ProjectDB->Modified = true;
    ProjectDB->AdvancedParameterStore = true;   // so that a write-back shows in the file
    // Taken before closing and compared byte for byte afterwards. The changed option above is
    // needed because a write-back of unchanged settings could leave the same bytes.
    const QByteArray registryBefore = [&] {
        QFile f(app.Folder.RegistryPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    app.Responder->AnswerBox(answer);
    // Answers are used in order: the first goes to the save question, the second to the error box
    // that follows a failed save.
    if (!writable)
        app.Responder->AnswerBox(platform::mrOk);
    QCOMPARE(QuillonMainForm->close(), closes);
    QCOMPARE(app.Responder->Boxes[0].Text, QStringLiteral("Do you want to save the current Workspace before closing?"));
    QCOMPARE(app.Responder->Boxes[0].Caption, QStringLiteral("Save Workspace"));
    QCOMPARE(app.Responder->Boxes[0].Buttons, platform::mbYesNoCancel);
    if (!writable)
        QCOMPARE(app.Responder->Boxes[1].Text, QStringLiteral("Error Saving Workspace"));
    // In the row that cannot be written the path does exist, but as a folder, so isFile is the
    // right test and not mere existence.
    QCOMPARE(QFileInfo(file).isFile(), saved);
    // Only a successful save clears the flag. After "no" it is still set although the window has
    // closed.
    QCOMPARE(ProjectDB->Modified, !saved);
    if (saved)
        QCOMPARE(ProjectDB->ProjectHistory[0], file);
    QFile registry(app.Folder.RegistryPath);
    QVERIFY(registry.open(QIODevice::ReadOnly));
    // The settings are written back only when the window closes.
    QCOMPARE(registry.readAll() == registryBefore, !closes);
}

void TestMainForm::closingWithTheParameterViewOpen_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("offline, yes: the set is stored, then the program ends") << false << int(platform::mrYes) << true;
    QTest::newRow("offline, no: the program ends") << false << int(platform::mrNo) << false;
    QTest::newRow("offline, cancel: the program goes on") << false << int(platform::mrCancel) << false;
    // No answer is queued in this row; mrNone only fills the column and, being different from
    // mrCancel, leads to the branch that ends the program.
    QTest::newRow("online: nothing to ask") << true << int(platform::mrNone) << false;
}

// The parameter view open offline when the program ends: its question comes
// while the main window is still there, as part of its closing, and nothing
// asks once the main window has gone. The program ends as it does for a
// user: the main window closes, the event loop ends, the windows are freed.
void TestMainForm::closingWithTheParameterViewOpen()
{
    QFETCH(bool, online);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    TAppFixture app;
    TQuillonDeviceForm* drive = app.AddDrive(QStringLiteral("Drive1"), 1);
    ProjectDB->Modified = false;   // no workspace question
    // Set before the view is shown, as the question about offline data depends on it.
    ProjectDB->Online = online;
    QList<TQuillonDeviceForm*> stored;
    // Takes the place of the real storing, so the test sees which drive would be stored and how
    // often without a file being written.
    ParameterConfigForm->SaveOfflineData = [&stored](TQuillonDeviceForm* form) { stored.append(form); };
    ParameterConfigForm->ShowFor(drive, false);
    QVERIFY(ParameterConfigForm->isVisible());
    bool mainVisibleAtTheQuestion = false;
    if (!online)
        app.Responder->AnswerBox(answer, [&] { mainVisibleAtTheQuestion = QuillonMainForm->isVisible(); });

    // After Cancel the program goes on, so a plain close is enough and both windows must still be
    // visible. The other rows run the whole ending, after which the checks use only the responder
    // and local values.
    if (answer == platform::mrCancel) {
        QVERIFY(!QuillonMainForm->close());
        QVERIFY(QuillonMainForm->isVisible());
        QVERIFY(ParameterConfigForm->isVisible());
    } else {
        QVERIFY(app.EndProgram([] { QuillonMainForm->close(); }));
    }
    const auto& boxes = app.Responder->Boxes;
    if (online) {
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Text, QStringLiteral("Do you want to save Offline Data to a file?"));
        QCOMPARE(boxes[0].Caption, QStringLiteral("Warning"));
        QCOMPARE(boxes[0].Buttons, platform::mbYesNoCancel);
        QVERIFY(mainVisibleAtTheQuestion);
    }
    // Exactly one call is expected after "yes"; a second would mean that the view had stored its
    // data again while being freed.
    QCOMPARE(stored.size(), saved ? 1 : 0);
    if (saved)
        QCOMPARE(stored[0], drive);
}

// A modal dialog of the program takes Escape as Cancel, unlike the running
// tool windows.
void TestMainForm::aboutBoxTakesEscapeAsCancel()
{
    TAppFixture app;
    // ShowModal does not return until the dialog closes, so the key press has to be queued before
    // the call.
    app.Responder->AnswerDialog([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QCOMPARE(QuillonAboutBox->ShowModal(), int(platform::mrCancel));
    QVERIFY(!QuillonAboutBox->isVisible());
}

// Supplies main with an application object and runs the private slots in the order of their
// declaration. The moc file is included below because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
