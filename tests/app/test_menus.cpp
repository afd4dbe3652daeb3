// The main window's menus and tool bar (captions, enabling rules, hints, the
// commands they start), its caption and status bar, and the workspace file
// commands with their save questions.
#include "AppFixture.h"
#include "CommunicationInterface.h"
#include "DPFRegistryForm.h"
#include "FileBytes.h"
#include "Registry.h"
#include "Startup.h"
#include "TextConstants.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

using platform::mrCancel;
using platform::mrNo;
using platform::mrOk;
using platform::mrYes;

namespace {

// The items the user can choose: enabled and shown, in menus that are shown and enabled.
QStringList UsableItems(const QMenu* menu)
{
    QStringList names;
    // An item's own flags don't change when the menu holding it is hidden or disabled, so the
    // menu's own action is checked first. Without this, the items of the hidden Language menu
    // would count as usable.
    if (!menu->menuAction()->isVisible() || !menu->menuAction()->isEnabled())
        return names;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator() || !item->isVisible() || !item->isEnabled())
            continue;
        // A submenu is not listed itself; its usable items take its place. So
        // ToolsReportsParameterSetItem can turn up in the result, but the entry that opens its
        // submenu can't.
        if (item->menu())
            names << UsableItems(item->menu());
        else
            names << item->objectName();
    }
    return names;
}

// Joins the lists of the bar's top-level menus. A menu that is hidden or disabled adds nothing,
// because the overload above returns an empty list for it.
QStringList UsableItems(const QMenuBar* bar)
{
    QStringList names;
    for (QAction* item : bar->actions())
        if (item->menu())
            names << UsableItems(item->menu());
    // Sorted by object name, so a comparison doesn't depend on where an item stands in the menus.
    // The expected list has to be sorted the same way.
    names.sort();
    return names;
}

} // namespace

// Drives the real main form through its menu items, tool buttons and signals, with scripted
// answers in place of a user. Qt Test calls init() and cleanup() around each test function and
// each data row, so every run starts from a new TAppFixture. Much of the state sits in globals
// such as ProjectDB and CommunicationInterface. A test that sets their fields directly must then
// call the form's Update methods itself before it checks menus, caption or panels. Answers to
// boxes and choosers must be queued before the command that asks for them, and the recorded
// requests are checked afterwards.
class TestMenus : public QObject {
    Q_OBJECT

    std::unique_ptr<TAppFixture> App;
    // Not owned: a copy of the global QuillonMainForm, valid only between init() and cleanup().
    TQuillonMainForm* Form = nullptr;

    TScriptedResponder& Responder() { return *App->Responder; }
    // The name may include a folder. "missing-folder/New.qws" gives a path whose folder was never
    // created, which is how the tests make a write fail.
    QString WorkspaceFile(const QString& name) const { return App->Folder.Path(QStringLiteral("Workspace/") + name); }

    // A modified workspace of one drive under a name.
    void ModifiedWorkspace(const QString& fileName)
    {
        // The drive is more than content for the file: SaveProjToolButton is enabled only when
        // there are drives, and click() on a disabled button does nothing. The name "Drive1" and
        // the number 1 are what later tests look for in the saved file as "Drive1|1|".
        App->AddDrive(QStringLiteral("Drive1"), 1);
        ProjectDB->SetWorkspaceFileName(fileName);
        ProjectDB->Modified = true;
        // The fields above were set directly, so the caption and the menus are brought up to date
        // here by hand.
        Form->UpdateCaption();
        Form->UpdateMenuState();
    }

private Q_SLOTS:
    // The exit tests close the main window. With Qt's default setting, closing the last window
    // asks the application to quit, while other tests still need its event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        App = std::make_unique<TAppFixture>();
        // Read after the fixture has been built, as each fixture comes with its own form; a
        // pointer kept from an earlier test would be stale.
        Form = QuillonMainForm;
    }

    void cleanup()
    {
        // Also runs after a failed check, so a test that stops halfway leaves nothing behind for
        // the next one. Form is cleared because it must not outlive the fixture.
        App.reset();
        Form = nullptr;
    }

    void menuTree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<int>("help");
        // The shortcut comes last so that it can be left out. The default is an empty
        // QKeySequence, which equals the shortcut() of an item that has none, so these rows also
        // check that no shortcut was added.
        const auto row = [](const char* name, const char* caption, int help, QKeySequence shortcut = {}) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption) << shortcut << help;
        };
        row("FileMenuItemAction", "&File", 1010);
        row("FileNewItem", "&New Workspace", 1011, QKeySequence(QStringLiteral("Ctrl+N")));
        row("FileOpenItem", "&Open Workspace...", 1012, QKeySequence(QStringLiteral("Ctrl+O")));
        row("FileSaveItem", "&Save Workspace", 1013, QKeySequence(QStringLiteral("Ctrl+S")));
        row("FileSaveAsItem", "Save Workspace &As...", 1014);
        row("FileExitItem", "E&xit", 1015);
        row("ProjectMenuItemAction", "Work&space", 1030);
        row("CommunicationOnlineItem", "O&nline (Connect)", 1031);
        // Captions are compared character by character, so the trailing space belongs to the
        // expected text.
        row("CommunicationOfflineItem", "O&ffline (Disconnect) ", 1032);
        row("CommunicationServerPropertiesItem", "&Communication Properties...", 1033);
        row("EditAddDeviceItem", "&Add Drive ...", 1034, QKeySequence(QStringLiteral("Ctrl+A")));
        row("EditRemoveDeviceItem", "&Remove Drive", 1035, QKeySequence(QStringLiteral("Ctrl+R")));
        row("EditDevicePropItem", "Drive &Properties...", 1036, QKeySequence(QStringLiteral("Ctrl+P")));
        row("EditDPFRegistryItem", "&Update Registered Drives ...", 1037);
        row("EditAdvancedOptions", "Advanced &Options...", 1038);
        row("ToolsMenuItemAction", "&Tools", 1050);
        row("SaveParameterSetItem", "&Save Parameter Set to File...", 1051);
        row("RestoreParameterSetItem", "&Recall Parameter Set from File...", 1052);
        row("ToolsParameterViewEditItem", "Parameter &View/Edit...", 1053);
        row("ToolsParameterMonitorItem", "Parameter &Monitor...", 1054);
        row("ToolsReportsItemAction", "&Generate Report", 1055);
        row("ToolsReportsParameterSetItem", "&Saved Parameter Set...", 1070);
        row("ToolsCompareParameterSetFiletoDriveItem", "Compare Saved Parameter Set to &Drive...", 1071);
        row("ToolsCompareSavedFiletoPCBufferItem", "Compare Saved Parameter Set to &PC Buffer...", 1072);
        row("ToolsCompareSavedParameterSettoFactoryDefaultsItem", "Compare Drive to &Factory Defaults...", 1073);
        row("ToolsDriveFaultLogItem", "Drive Fault &Log...", 1074);
        row("ToolsOpenReportItem", "&Open Report...", 1056);
        row("ToolsControlPanelItem", "&Control Center...", 1057);
        row("ToolsFactoryResetItem", "Restore Factory Defaults", 1058);
        row("ToolsFaultLogItem", "&Fault Log...", 1059);
        row("LanguageMenuItemAction", "&Language", 1090);
        row("EnglishItem", "&English", 1091);
        row("GermanItem", "&Deutch", 1093);
        row("SpanishItem", "E&spanol", 1094);
        row("DebugMenuItemAction", "&Debug", 1110);
        row("CommunicationConnectItem", "&Connect to Server", 1111);
        row("CommunicationDisconnectItem", "&Disconnect Server", 1112);
        row("DebugCommunicationMenuOption", "Communication Mode", 0);
        row("WindowMenuItemAction", "&Window", 1130);
        row("WindowCascadeItem", "&Cascade", 1131);
        row("WindowArrangeByNodeItem", "Arrange By &Node Address", 1132);
        row("WindowArrangeByTypeItem", "Arrange By Drive &Type", 1133);
        row("HelpMenuItemAction", "&Help", 1150);
        row("HelpAboutItem", "&About...", 1154);
    }
    void menuTree()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(int, help);
        // The search goes by object name through all descendants of the menu bar and ignores
        // visibility. That way it also reaches items in submenus and in the Language and Debug
        // menus, which are hidden at this point. An item has to stay a descendant of MainMenu1 to
        // be found.
        const auto* item = Form->MainMenu1->findChild<QAction*>(name);
        // Stops the row here if the name is unknown; the next lines dereference the pointer.
        QVERIFY(item);
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->shortcut(), shortcut);
        QCOMPARE(TQuillonMainForm::HelpContext(item), help);
    }

    void menuAndToolBarState_data()
    {
        QTest::addColumn<int>("drives");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("debug");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("extra");   // usable beyond the items always usable
        QTest::addColumn<QString>("panel");

        // What becomes usable as soon as there is a drive, online or not. The order in this list
        // is irrelevant because the test sorts before it compares.
        const QStringList withDrives{
            "CommunicationOfflineItem", "CommunicationOnlineItem", "EditDevicePropItem", "EditRemoveDeviceItem",
            "FileSaveAsItem", "FileSaveItem", "RestoreParameterSetItem", "SaveParameterSetItem",
            "ToolsCompareSavedFiletoPCBufferItem", "ToolsCompareSavedParameterSettoFactoryDefaultsItem",
            "ToolsParameterViewEditItem", "ToolsReportsParameterSetItem", "WindowArrangeByNodeItem",
            "WindowArrangeByTypeItem", "WindowCascadeItem"};
        // Needed on top of withDrives, and only when there are drives and the program is online.
        // The "drives, online" row therefore expects the sum of both lists.
        const QStringList online{"ToolsCompareParameterSetFiletoDriveItem", "ToolsControlPanelItem",
                                 "ToolsDriveFaultLogItem", "ToolsFactoryResetItem", "ToolsFaultLogItem",
                                 "ToolsParameterMonitorItem"};
        QTest::newRow("no drives") << 0 << false << 0 << true << QStringList{} << "Offline ";
        // Online without drives still reads as offline and offers nothing more.
        QTest::newRow("no drives, online") << 0 << true << 0 << true << QStringList{} << "Offline ";
        QTest::newRow("drives, offline") << 2 << false << 0 << true << withDrives << "Offline ";
        QTest::newRow("drives, online") << 2 << true << 0 << true << withDrives + online << "Online ";
        // At debug level 1 the connection decides which of the two items is offered: Disconnect
        // while connected, Connect while not. The communication mode item is there in both cases,
        // and no drives are needed.
        QTest::newRow("Debug, connected") << 0 << false << 1 << true
                                          << QStringList{"CommunicationDisconnectItem", "DebugCommunicationMenuOption"}
                                          << "Offline ";
        QTest::newRow("Debug, not connected") << 0 << false << 1 << false
                                              << QStringList{"CommunicationConnectItem", "DebugCommunicationMenuOption"}
                                              << "Offline ";
        QTest::newRow("Debug 2 is no Debug") << 0 << false << 2 << true << QStringList{} << "Offline ";
    }
    void menuAndToolBarState()
    {
        QFETCH(int, drives);
        QFETCH(bool, online);
        QFETCH(int, debug);
        QFETCH(bool, connected);
        QFETCH(QStringList, extra);
        QFETCH(QString, panel);
        // With 2 drives this adds Drive1 with number 1 and Drive2 with number 2, so names and
        // numbers are all different.
        for (int i = 0; i < drives; ++i)
            App->AddDrive(QStringLiteral("Drive%1").arg(i + 1), qint16(i + 1));
        ProjectDB->Online = online;
        ProjectDB->DebugLevel = debug;
        ProjectDB->Connected = connected;
        // Setting the ProjectDB fields does not by itself bring the form up to date; everything
        // checked below depends on this call.
        Form->UpdateMenuState();

        // Usable in every row, whatever the drives, the online flag or the debug level. A new item
        // that is always usable belongs here, otherwise all rows fail.
        QStringList expected{"FileNewItem", "FileOpenItem", "FileExitItem", "CommunicationServerPropertiesItem",
                             "EditAddDeviceItem", "EditDPFRegistryItem", "EditAdvancedOptions", "ToolsOpenReportItem",
                             "HelpAboutItem"};
        expected += extra;
        // UsableItems() returns the bar's items sorted, so the expected names need the same order.
        expected.sort();
        QCOMPARE(UsableItems(Form->MainMenu1), expected);

        // Without drives neither item is checked, even when Online is set. With drives exactly one
        // of them is: 2 drives and Online true check the Online item and leave the Offline item
        // unchecked.
        QCOMPARE(Form->CommunicationOnlineItem->isChecked(), drives > 0 && online);
        QCOMPARE(Form->CommunicationOfflineItem->isChecked(), drives > 0 && !online);
        QCOMPARE(Form->WindowMenuItem->menuAction()->isVisible(), drives > 0);
        // Only level 1 shows the menu. A test for "not zero" would break the row with level 2.
        QCOMPARE(Form->DebugMenuItem->menuAction()->isVisible(), debug == 1);
        // Hidden in every row, which is why EnglishItem, GermanItem and SpanishItem appear in none
        // of the expected lists.
        QVERIFY(!Form->LanguageMenuItem->menuAction()->isVisible());
        QCOMPARE(Form->StatusText(1), panel);

        // These four follow the drives alone; OnlineProgToolButton stays enabled whether the
        // program is online or offline.
        for (QToolButton* button : {Form->SaveProjToolButton, Form->DevicePropToolButton, Form->OnlineProgToolButton,
                                    Form->RemoveDeviceToolButton})
            QCOMPARE(button->isEnabled(), drives > 0);
        // Without drives the button is greyed out but keeps its place in the tool bar. isHidden()
        // asks whether the button itself was hidden, regardless of the state of its parents.
        QVERIFY(!Form->RemoveDeviceToolButton->isHidden());
        QVERIFY(Form->AddDeviceToolButton->isEnabled() && !Form->AddDeviceToolButton->isHidden());
        QVERIFY(Form->NewProjToolButton->isEnabled() && Form->OpenProjToolButton->isEnabled());
    }

    void hintsAndStatusPanels()
    {
        QCOMPARE(Form->OnlineProgToolButton->toolTip(), QStringLiteral("Online (Connect)"));
        QCOMPARE(Form->AddDeviceToolButton->statusTip(), QStringLiteral(" Adds a new drive to current project"));
        QCOMPARE(Form->SaveProjToolButton->toolTip(), QStringLiteral("Save"));
        QCOMPARE(Form->CommunicationOfflineItem->statusTip(),
                 QStringLiteral("Allows all programming to be written to a PC buffer"));

        // The long hint goes to panel 0; the other panels stay as they are.
        Form->UpdateMenuState();
        // Sends the form the same status tip event that Qt sends when the mouse moves over the
        // item, so the form's own handling of hints is tested without a mouse.
        Form->CommunicationOnlineItem->showStatusText(Form);
        QCOMPARE(Form->StatusText(0), QStringLiteral("Allows all programming to be written to Drive Parameters"));
        QCOMPARE(Form->StatusText(1), QStringLiteral("Offline "));
        QVERIFY(!Form->StatusPanels[1]->isHidden());

        Form->ShowAddingDriveStatus(QStringLiteral("A.dpf"));
        QCOMPARE(Form->StatusText(0), QStringLiteral("Adding A.dpf to the Workspace"));
        // Clearing empties panel 0 and does not bring back the hint that was shown before the
        // adding message.
        Form->ClearStatusMessage();
        QCOMPARE(Form->StatusText(0), QString());
    }

    void captionShowsTheFileAndTheModifiedMark()
    {
        // The caption is the program name, a space, the file name with its full path, and a star
        // if the workspace is modified. An empty file name leaves the space in place, which gives
        // "Quillon Pro *".
        ProjectDB->SetWorkspaceFileName(QStringLiteral("C:\\W\\Workspace1.qws"));
        ProjectDB->Modified = false;
        Form->UpdateCaption();
        QCOMPARE(Form->windowTitle(), QStringLiteral("Quillon Pro C:\\W\\Workspace1.qws"));
        ProjectDB->Modified = true;
        Form->UpdateCaption();
        QCOMPARE(Form->windowTitle(), QStringLiteral("Quillon Pro C:\\W\\Workspace1.qws*"));
        ProjectDB->SetWorkspaceFileName(QString());
        Form->UpdateCaption();
        QCOMPARE(Form->windowTitle(), QStringLiteral("Quillon Pro *"));
    }

    void commStatusShowsThePortSettings_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QString>("panel");
        // The panel joins port, baud rate, parity and time-out in milliseconds with colons: port
        // 1, 9600, Even and 250 become "COM1:9600:Even:250".
        QTest::newRow("COM1") << 1 << 9600 << "Even" << 250 << "COM1:9600:Even:250";
        QTest::newRow("COM12") << 12 << 57600 << "None" << 1000 << "COM12:57600:None:1000";
        QTest::newRow("odd parity") << 3 << 1200 << "Odd" << 5000 << "COM3:1200:Odd:5000";
    }
    void commStatusShowsThePortSettings()
    {
        QFETCH(int, port);
        QFETCH(int, baud);
        QFETCH(QString, parity);
        QFETCH(int, timeout);
        QFETCH(QString, panel);
        CommunicationInterface->SetComPort(quint16(port));
        CommunicationInterface->SetBaudRate(baud);
        CommunicationInterface->SetParity(parity);
        CommunicationInterface->SetTimeoutMs(timeout);
        // The setters are followed by an explicit refresh here. commStatusShowsALostPort() covers
        // the other way, where a signal of the interface updates the panel.
        Form->UpdateCommStatus();
        QCOMPARE(Form->StatusText(2), panel);
        // The whole text is visible: the last panel reaches the right edge.
        auto* label = Form->findChild<QLabel*>(QStringLiteral("StatusPanel2"));
        QVERIFY(label);
        // The label gets its final width when the layout runs in the event loop, so the check is
        // repeated until it holds or times out. A plain QVERIFY could see the old width.
        QTRY_VERIFY(label->width() >= label->fontMetrics().horizontalAdvance(panel));
    }

    void commStatusShowsALostPort()
    {
        CommunicationInterface->SetComPort(7);
        CommunicationInterface->SetBaudRate(19200);
        CommunicationInterface->SetParity(QStringLiteral("Odd"));
        CommunicationInterface->SetTimeoutMs(500);
        // The signals are emitted by hand, so no real port is needed. UpdateCommStatus() is not
        // called in this test; the panel can only change through the form's connections to the
        // interface.
        Q_EMIT CommunicationInterface->PortLost();
        QCOMPARE(Form->StatusText(2), QStringLiteral("COM7:19200:Odd:500 (port lost)"));
        Q_EMIT CommunicationInterface->PortOpened();
        QCOMPARE(Form->StatusText(2), QStringLiteral("COM7:19200:Odd:500"));

        // The port lost and opened again while a network check or a DPF scan
        // reads with its short time-out: the panel keeps the user's, which
        // comes back when the window ends.
        CommunicationInterface->UseIdentificationTimeout(100);
        // The time-out in use is now the short 100, but the panel must still read 500. Taking the
        // current time-out for the text would show "COM7:19200:Odd:100" here.
        Q_EMIT CommunicationInterface->PortLost();
        Q_EMIT CommunicationInterface->PortOpened();
        QCOMPARE(Form->StatusText(2), QStringLiteral("COM7:19200:Odd:500"));
        CommunicationInterface->RestoreUserTimeout();
        // Checks the interface itself and not just the panel: the 500 set at the start is back in
        // force, not the 100.
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), 500);
    }

    void queueOverflowShowsItsBox()
    {
        // Queued before the signal, because the box is opened and answered while the emit is still
        // running.
        Responder().AnswerBox(mrOk);
        Q_EMIT CommunicationInterface->QueueOverflowed();
        QCOMPARE(Responder().Boxes.size(), 1);
        QCOMPARE(Responder().Boxes[0].Text, QStringLiteral("Message Queue Overflow"));
        QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Error"));
        QCOMPARE(Responder().Boxes[0].Icon, platform::TMsgIcon::None);
        QCOMPARE(Responder().Boxes[0].Buttons, int(platform::mbOK));
    }

    void windowListShowsAnAmpersandLiterally()
    {
        App->AddDrive(QStringLiteral("Pump & Fan"), 1);
        // Emitted by hand because the menu is never opened here; the form refreshes its window
        // list on this signal.
        Q_EMIT Form->WindowMenuItem->aboutToShow();
        QStringList texts;
        for (QAction* item : Form->WindowMenuItem->actions())
            texts << item->text();
        // In a Qt menu text a single ampersand marks the shortcut letter and a double one shows as
        // one character. So "&1" is the shortcut for the first window, while the ampersand in the
        // drive's name has to be doubled or it would vanish and underline what follows.
        QVERIFY2(texts.contains(QStringLiteral("&1 Pump && Fan (NODE 1)")), qPrintable(texts.join(QLatin1Char('|'))));
    }

    void itemsStartTheirCommands()
    {
        QList<QPair<QString, QObject*>> calls;
        // Builds a hook that notes its name and the sender. The list is captured by reference so
        // that all hooks write to the same one, in the order of the calls.
        const auto record = [&calls](const char* name) {
            return [&calls, name](QObject* sender) { calls.append({QString::fromLatin1(name), sender}); };
        };
        TQuillonMainForm::TCommandHooks& c = Form->Commands;
        // Empties all hooks first, so that only the five set below can run. EditRemoveDeviceItem
        // is left without one on purpose, to show that an empty hook is tolerated.
        c = {};
        c.AddDeviceEvent = record("AddDeviceEvent");
        c.ParameterSetItemClick = record("ParameterSetItemClick");
        c.Online_OfflineEventClick = record("Online_OfflineEventClick");
        c.ToolsCompareParametertoFactoryDefaultClick = record("ToolsCompareParametertoFactoryDefaultClick");
        c.WindowArrangeByTypeItemClick = record("WindowArrangeByTypeItemClick");
        App->AddDrive(QStringLiteral("Drive1"), 1);
        // Set before the refresh so that the items that need drives or the online state are
        // enabled when they are triggered.
        ProjectDB->Online = true;
        Form->UpdateMenuState();

        // A tool button and its menu item share one hook, and the sender is what tells them apart:
        // the button passes itself, the menu item passes the action.
        Form->AddDeviceToolButton->click();
        Form->EditAddDeviceItem->trigger();
        Form->SaveParameterSetItem->trigger();
        Form->RestoreParameterSetItem->trigger();
        Form->OnlineProgToolButton->click();
        Form->CommunicationOfflineItem->trigger();
        Form->ToolsCompareSavedParameterSettoFactoryDefaultsItem->trigger();
        Form->WindowArrangeByTypeItem->trigger();
        Form->EditRemoveDeviceItem->trigger();   // no hook: nothing happens

        const QList<QPair<QString, QObject*>> expected{
            {"AddDeviceEvent", Form->AddDeviceToolButton},
            {"AddDeviceEvent", Form->EditAddDeviceItem},
            {"ParameterSetItemClick", Form->SaveParameterSetItem},
            {"ParameterSetItemClick", Form->RestoreParameterSetItem},
            {"Online_OfflineEventClick", Form->OnlineProgToolButton},
            {"Online_OfflineEventClick", Form->CommunicationOfflineItem},
            {"ToolsCompareParametertoFactoryDefaultClick", Form->ToolsCompareSavedParameterSettoFactoryDefaultsItem},
            {"WindowArrangeByTypeItemClick", Form->WindowArrangeByTypeItem},
        };
        // Compares names, senders and order in one go, so an extra, missing or swapped call fails
        // too.
        QCOMPARE(calls, expected);

        // The registration dialog is the menu's own.
        Responder().AnswerDialog([](QDialog* dialog) { dialog->done(mrCancel); });
        // The dialog opens although the hooks were emptied above, so this item does not depend on
        // one. The queued handler ends the dialog with mrCancel.
        Form->EditDPFRegistryItem->trigger();
        QCOMPARE(Responder().DialogNames, QStringList{"DPFRegistryForm"});
    }

    void f1OpensTheHelpOfTheItem()
    {
        // Makes Open the current item without showing the menu. The key event then goes straight
        // to the menu, which has to work out the help topic from its current item.
        Form->FileMenuItem->setActiveAction(Form->FileOpenItem);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(Form->FileMenuItem, &f1);
        QCOMPARE(Responder().HelpRequests.size(), 1);
        // 1012 is the help number that menuTree_data() lists for FileOpenItem; the number of the
        // File menu itself, 1010, would be wrong here.
        QCOMPARE(Responder().HelpRequests[0], qMakePair(ApplicationHelpFile, 1012));
    }

    void firstActivationReadsTheRegisteredFiles()
    {
        platform::TRegistryStore registry(App->Folder.RegistryPath);
        QVERIFY(registry.Load());
        // The count and the numbered keys belong together: a count of 1 means a single entry,
        // whose keys end in _0.
        registry.WriteInteger("DPF", "NumberOfRegisteredFiles", 1);
        registry.WriteString("DPF", "DPFFile_0", App->Folder.SampleDPF());
        registry.WriteInteger("DPF", "ProductIDCode_0", 200);
        registry.WriteInteger("DPF", "ApplIDCode_0", 1);
        registry.WriteInteger("DPF", "RevisionCode_0", 3);
        // Must be on disk before the step runs, since this store is an object of the test's own.
        QVERIFY(registry.Save());
        QVERIFY(Form->ReadDPFRegistryStep);
        Form->ReadDPFRegistryStep();
        QCOMPARE(ProjectDB->RegisteredDPFCount, 1);
        // The codes 200, 1 and 3 lead back to entry 0, the one written above with the suffix _0.
        QCOMPARE(ProjectDB->FindRegisteredDPF(200, 1, 3), 0);
    }

    // --- Saving ---------------------------------------------------------------

    void saveWritesAnExistingFileWithoutAsking()
    {
        const QString path = WorkspaceFile("Mine.qws");
        // Creates an empty file; the temporary QFile closes it again at the end of the statement.
        // The file has to exist, because Save asks for a name when it doesn't.
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        ModifiedWorkspace(path);
        Form->FileSaveItem->trigger();
        QVERIFY(Responder().FileRequests.isEmpty());
        QVERIFY(FileBytes(path).contains("Drive1|1|"));
        QVERIFY(!ProjectDB->Modified);
        QCOMPARE(ProjectDB->ProjectHistory[0], path);
        // The star is gone without a call to UpdateCaption() from the test, so the save command
        // refreshes the caption itself.
        QCOMPARE(Form->windowTitle(), "Quillon Pro " + path);
    }

    void saveOfANewWorkspaceAsksForAName_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<bool>("fileExists");
        // A workspace can have a name before it has a file. Save then acts like Save As, with that
        // name as the suggestion.
        QTest::newRow("Save of a workspace whose file does not exist yet") << false << false;
        QTest::newRow("Save As of a workspace whose file exists") << true << true;
    }
    void saveOfANewWorkspaceAsksForAName()
    {
        QFETCH(bool, saveAs);
        QFETCH(bool, fileExists);
        const QString current = WorkspaceFile("Workspace3.qws");
        if (fileExists)
            QVERIFY(QFile(current).open(QIODevice::WriteOnly));
        ModifiedWorkspace(current);
        const QString chosen = WorkspaceFile("Chosen.qws");
        Responder().AnswerFile(chosen);
        // The rows also differ in the control they use: one goes through the menu item, the other
        // through the tool button.
        if (saveAs)
            Form->FileSaveAsItem->trigger();
        else
            Form->SaveProjToolButton->click();

        QCOMPARE(Responder().FileRequests.size(), 1);
        const platform::TFileDialogRequest& request = Responder().FileRequests[0];
        QCOMPARE(request.Kind, platform::TFileDialogRequest::Save);
        // Title and suggestion show only the file name, though the workspace holds the full path;
        // the folder is passed separately as InitialDir.
        QCOMPARE(request.Title, QStringLiteral("Save Workspace3.qws As"));
        QCOMPARE(request.FileName, QStringLiteral("Workspace3.qws"));
        QCOMPARE(request.DefaultExt, QStringLiteral("qws"));
        QCOMPARE(request.Filter, QStringLiteral("Quillon Workspace Files (*.qws)|*.qws"));
        QCOMPARE(request.InitialDir, WorkspacePath);
        QVERIFY(FileBytes(chosen).contains("Drive1|1|"));
        // From now on the workspace goes by the chosen name, so the next Save would write there
        // and not to the old file.
        QCOMPARE(ProjectDB->WorkspaceFileName, chosen);
        QVERIFY(!ProjectDB->Modified);
        QCOMPARE(ProjectDB->ProjectHistory[0], chosen);
        QCOMPARE(Form->windowTitle(), "Quillon Pro " + chosen);
    }

    void saveThatDoesNotHappenChangesNothing_data()
    {
        QTest::addColumn<QStringList>("files");      // the chooser's answers
        QTest::addColumn<QList<int>>("boxes");       // the answers to message boxes
        QTest::addColumn<QString>("lastBox");
        QTest::newRow("chooser cancelled") << QStringList{""} << QList<int>{} << QString();
        // Declining the replacement leads back to the chooser, hence two file answers and one box
        // answer: Other.qws, then No, then an empty answer that cancels.
        QTest::newRow("replacing another file declined, then cancelled")
            << QStringList{"Other.qws", ""} << QList<int>{mrNo} << "Other.qws already exists.\nDo you want to replace it?";
        // The folder does not exist, so the file can't be created. The OK answers the error box,
        // not a question.
        QTest::newRow("write failed") << QStringList{"missing-folder/New.qws"} << QList<int>{mrOk}
                                      << "Error Saving Workspace";
    }
    void saveThatDoesNotHappenChangesNothing()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<int>, boxes);
        QFETCH(QString, lastBox);
        QVERIFY(QFile(WorkspaceFile("Other.qws")).open(QIODevice::WriteOnly));
        const QString current = WorkspaceFile("Workspace3.qws");
        ModifiedWorkspace(current);
        for (const QString& file : files)
            Responder().AnswerFile(file.isEmpty() ? QString() : WorkspaceFile(file));
        for (int answer : boxes)
            Responder().AnswerBox(answer);

        // Called directly rather than through the menu item, because only the return value tells a
        // caller such as New or Close that the save did not happen.
        QVERIFY(!Form->SaveProjectEvent(Form->FileSaveAsItem));

        // Leftover answers would mean that an expected question was never asked, for example that
        // the chooser did not come back after No.
        QVERIFY(Responder().AllAnswersUsed());
        if (!lastBox.isEmpty())
            QCOMPARE(Responder().Boxes.last().Text, lastBox);
        QVERIFY(ProjectDB->Modified);
        QCOMPARE(ProjectDB->WorkspaceFileName, current);
        QCOMPARE(ProjectDB->ProjectHistory[0], QString());
        // The file was created empty, so any content would show that it was overwritten despite
        // the No.
        QCOMPARE(FileBytes(WorkspaceFile("Other.qws")), QByteArray());
        QVERIFY(Form->windowTitle().endsWith(QLatin1Char('*')));
    }

    // --- The save question before New, Open and closing -------------------------

    void saveQuestion_data()
    {
        QTest::addColumn<QString>("command");     // New, Open or Close
        QTest::addColumn<QString>("name");        // the workspace's file name ("" none)
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAsFile");  // the Save As chooser's answer, when asked
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QString>("written");     // the file that holds the drives afterwards

        // Six cases for each of the three commands make 18 rows. The question and its outcomes are
        // the same for all; only what follows differs.
        for (const char* command : {"New", "Open", "Close"}) {
            // Starts a row with the command already filled in and returns it by reference, so that
            // each line below can stream in the other five columns.
            const auto row = [command](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(command), QLatin1String(what))))
                       << QString::fromLatin1(command);
            };
            row("Cancel") << "Named.qws" << int(mrCancel) << QString() << false << QString();
            // No goes on without writing, so no file is expected and the workspace still counts as
            // modified afterwards.
            row("No") << "Named.qws" << int(mrNo) << QString() << true << QString();
            row("Yes writes the named file") << "Named.qws" << int(mrYes) << QString() << true << "Named.qws";
            row("Yes without a name asks for one") << "" << int(mrYes) << "Picked.qws" << true << "Picked.qws";
            // A cancelled Save As must stop the whole command. Going on would throw away the
            // drives the user had just asked to save.
            row("Yes without a name, Save As cancelled") << "" << int(mrYes) << "" << false << QString();
            row("Yes, write failed") << "missing-folder/Named.qws" << int(mrYes) << QString() << false << QString();
        }
    }
    void saveQuestion()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(QString, saveAsFile);
        QFETCH(bool, goesOn);
        QFETCH(QString, written);
        const QString current = name.isEmpty() ? QString() : WorkspaceFile(name);
        ModifiedWorkspace(current);
        // A setting that differs from the registry's, so that writing the
        // settings back shows in the file.
        ProjectDB->AutoConnect = !ProjectDB->AutoConnect;
        // Taken after the flip, so a later difference can only come from the command under test.
        const QByteArray registryBefore = FileBytes(App->Folder.RegistryPath);

        QList<int> setupStates;
        QStringList opened;
        // Both hooks only record their argument, so New and Open change nothing in ProjectDB and
        // its state can still be checked at the end.
        Form->Commands.RunWorkspaceSetup = [&setupStates](int state) { setupStates << state; };
        Form->Commands.OpenWorkspace = [&opened](const QString& path) { opened << path; };
        Responder().AnswerBox(answer);
        // Only Yes on a workspace without a name leads to the Save As chooser. An answer queued in
        // any other case would be left over and fail AllAnswersUsed().
        const bool saveAsAsked = answer == mrYes && name.isEmpty();
        if (saveAsAsked)
            Responder().AnswerFile(saveAsFile.isEmpty() ? QString() : WorkspaceFile(saveAsFile));
        if (answer == mrYes && name.startsWith(QLatin1String("missing")))
            Responder().AnswerBox(mrOk);   // the writer's "Error Saving Workspace"
        const QString toOpen = WorkspaceFile("ToOpen.qws");
        // Queued after the Save As answer because the choosers come in that order. For "Open: Yes
        // without a name asks for one" the answers are Picked.qws, then ToOpen.qws. If the command
        // stops early, this chooser is never reached.
        if (command == "Open" && goesOn)
            Responder().AnswerFile(toOpen);

        bool closes = false;
        if (command == "New")
            Form->FileNewItem->trigger();
        else if (command == "Open")
            Form->OpenProjToolButton->click();
        else
            closes = Form->FormCloseQuery();

        QVERIFY(Responder().AllAnswersUsed());
        // The first box is the question; in the "write failed" rows the error box comes after it.
        const TScriptedResponder::TBox& question = Responder().Boxes.first();
        QCOMPARE(question.Text, command == "Close" ? QStringLiteral("Do you want to save the current Workspace before closing?")
                                                   : QStringLiteral("Do you want to save the current Workspace?"));
        QCOMPARE(question.Caption, QStringLiteral("Save Workspace"));
        QCOMPARE(question.Icon, platform::TMsgIcon::Question);
        QCOMPARE(question.Buttons, int(platform::mbYesNoCancel));

        // The setup hook has to run exactly once, with 5, or not at all if the command was
        // stopped.
        if (command == "New")
            QCOMPARE(setupStates, goesOn ? QList<int>{5} : QList<int>{});
        if (command == "Open") {
            QCOMPARE(opened, goesOn ? QStringList{toOpen} : QStringList{});
            if (goesOn) {
                // The last request, because a Save As chooser may have come before it.
                const platform::TFileDialogRequest& request = Responder().FileRequests.last();
                QCOMPARE(request.Kind, platform::TFileDialogRequest::Open);
                QCOMPARE(request.Title, QStringLiteral(" Open Quillon Workspace"));
                QCOMPARE(request.FileName, QString());
                QCOMPARE(request.DefaultExt, QStringLiteral("qws"));
                QCOMPARE(request.InitialDir, WorkspacePath);
            }
        }
        if (command == "Close") {
            QCOMPARE(closes, goesOn);
            // Settings are written back only when the program ends.
            QCOMPARE(FileBytes(App->Folder.RegistryPath) != registryBefore, goesOn);
        }
        if (!written.isEmpty()) {
            QVERIFY(FileBytes(WorkspaceFile(written)).contains("Drive1|1|"));
            QVERIFY(!ProjectDB->Modified);
        } else {
            // Holds for No as well, where the command goes on: declining to save does not clear
            // the mark.
            QCOMPARE(ProjectDB->Modified, true);
        }
        // The drives are still there whenever the command did not go on.
        if (!goesOn)
            QCOMPARE(ProjectDB->DeviceCount, 1);
    }

    void openChooserCancelledOpensNothing()
    {
        QStringList opened;
        Form->Commands.OpenWorkspace = [&opened](const QString& path) { opened << path; };
        // The cancelled chooser must end the command before the hook runs; an empty path must not
        // reach OpenWorkspace.
        Responder().AnswerFile(QString());
        Form->FileOpenItem->trigger();
        QVERIFY(Responder().Boxes.isEmpty());   // not modified: no question
        QVERIFY(opened.isEmpty());
    }

    void exitClosesThePortAndTheWindow()
    {
        // The workspace is not modified, so no save question comes up and no answer is queued.
        Form->FileExitItem->trigger();
        QVERIFY(!CommunicationInterface->IsPortOpen());
        QVERIFY(!Form->isVisible());
    }

    void exitCancelledKeepsTheWindowOpen()
    {
        ModifiedWorkspace(WorkspaceFile("Named.qws"));
        Responder().AnswerBox(mrCancel);
        Form->FileExitItem->trigger();
        QVERIFY(Form->isVisible());
        // The port is expected to be closed here too, although the window stays open and the drive
        // is kept.
        QVERIFY(!CommunicationInterface->IsPortOpen());
        QCOMPARE(ProjectDB->DeviceCount, 1);
    }
};

// Supplies main() with the application object that the form's widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMenus)
#include "test_menus.moc"
