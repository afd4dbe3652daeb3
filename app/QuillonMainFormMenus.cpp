// The main window's menus and tool-bar commands, its caption and status bar,
// and the workspace file commands (new, open, save, exit, the close query).
#include "QuillonMainForm.h"

#include "CommunicationInterface.h"
#include "DPFRegistryForm.h"
#include "Dialogs.h"
#include "Hint.h"
#include "MainWindowToolHost.h"
#include "Paths.h"
#include "ProjectDatabase.h"
#include "Startup.h"
#include "TextConstants.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QToolButton>

namespace {

// Dynamic property that carries the help number of an action. AddMenu and AddItem set it,
// HelpContext() reads it back, and the F1 handling in TMenuEventFilter depends on it.
const char* const HelpContextProperty = "HelpContext";
// Marks the actions that FillWindowList added to the Window menu. Only marked actions are deleted
// when the list is rebuilt, so a fixed item must not carry this property.
const char* const WindowListProperty = "WindowListEntry";

// Asked by FormCloseQuery only; New and Open pass txt::SaveWorkspaceQuestion to
// SaveModifiedWorkspace instead.
const QString SaveBeforeClosing = QStringLiteral("Do you want to save the current Workspace before closing?");
const QString OnlinePanelText = QStringLiteral("Online ");
const QString OfflinePanelText = QStringLiteral("Offline ");

using platform::SetHint;

// Adds a menu to a menu bar, or a submenu to a menu. parentMenu has to be one of these two:
// whatever is not a QMenuBar is cast to QMenu without a check.
QMenu* AddMenu(QWidget* parentMenu, const char* name, const QString& caption, int helpContext)
{
    // addMenu() does not take ownership of the menu, so the parent given here is what deletes it
    // later. CreateMenus also relies on this parentage when it collects the menus with
    // findChildren.
    auto* menu = new QMenu(caption, parentMenu);
    menu->setObjectName(QString::fromLatin1(name));
    // The menu and the action that stands for it get different names, for example "FileMenuItem"
    // and "FileMenuItemAction", so that a search by object name can tell them apart.
    menu->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    // The number goes on the menu's action, not on the menu: while a submenu title is highlighted,
    // activeAction() of the parent menu returns this action, and F1 finds the number there.
    menu->menuAction()->setProperty(HelpContextProperty, helpContext);
    if (auto* bar = qobject_cast<QMenuBar*>(parentMenu))
        bar->addMenu(menu);
    else
        static_cast<QMenu*>(parentMenu)->addMenu(menu);
    return menu;
}

// Adds one command to a menu, which owns the returned action. A helpContext of 0 means that F1 has
// no help for the item. The hints passed in have the form "short text|long text". An empty
// shortcut or hint is left unset.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, int helpContext,
                 const QKeySequence& shortcut = {}, const QString& hint = {})
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setProperty(HelpContextProperty, helpContext);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    if (!hint.isEmpty())
        SetHint(item, hint);
    return item;
}

// Shows the long hint texts in status panel 0 (the frame would otherwise
// cover every panel with them), and opens the help of a menu item on F1.
class TMenuEventFilter : public QObject {
public:
    // The form is both the QObject parent, which deletes the filter, and the target of the status
    // texts.
    explicit TMenuEventFilter(TQuillonMainForm* form) : QObject(form), Form(form) {}

    // The same object is installed on the form and on the menus, so each branch checks which of
    // them the event was meant for. Returning true ends the handling of the event; anything else
    // goes on to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Status tips travel up from the menus to the main window, which would show them across
        // the whole status bar. They are taken only at the form, once, and put into panel 0. An
        // empty tip clears the panel.
        if (event->type() == QEvent::StatusTip && watched == Form) {
            Form->SetStatusText(0, static_cast<QStatusTipEvent*>(event)->tip());
            return true;
        }
        // An open menu receives the key itself, so F1 is caught at the menu. With nothing
        // highlighted activeAction() is null and the context is 0; the key then takes its normal
        // way.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            if (const auto* menu = qobject_cast<QMenu*>(watched)) {
                const int context = TQuillonMainForm::HelpContext(menu->activeAction());
                if (context != 0) {
                    platform::ShowHelp(ApplicationHelpFile, context);
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TQuillonMainForm* Form;
};

} // namespace

// Returns 0 both for a null item and for an item without the property, since an invalid QVariant
// converts to 0. Callers can therefore treat 0 as "no help" without further checks.
int TQuillonMainForm::HelpContext(const QAction* item)
{
    return item ? item->property(HelpContextProperty).toInt() : 0;
}

// Builds all menus, connects them and the tool buttons, and installs the event filter last. The
// tool buttons and MDIClient have to exist before the call, because they are connected here.
// UpdateMenuState uses the items without null checks, so it may run only after this method. The
// set-up is meant for a single call: a second one would connect the tool buttons twice.
void TQuillonMainForm::CreateMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    // Binds an item or button to one of the command hooks.
    const auto bind = [this](QObject* sender, TCommandHooks::THandler TCommandHooks::*hook) {
        // The hook is kept as a pointer to member and looked up in Commands at each click, not
        // now. Handlers may thus be assigned or replaced after CreateMenus, and a click on a
        // command with an empty hook does nothing. The handler receives the item or button that
        // was clicked, which lets several of them share one hook.
        const auto run = [this, sender, hook] {
            if (const TCommandHooks::THandler& handler = Commands.*hook)
                handler(sender);
        };
        // Actions and tool buttons announce a click with different signals. A sender of any other
        // type would be left unconnected without a message.
        if (auto* item = qobject_cast<QAction*>(sender))
            connect(item, &QAction::triggered, this, run);
        else if (auto* button = qobject_cast<QToolButton*>(sender))
            connect(button, &QToolButton::clicked, this, run);
    };

    FileMenuItem = AddMenu(MainMenu1, "FileMenuItem", QStringLiteral("&File"), 1010);
    FileNewItem = AddItem(FileMenuItem, "FileNewItem", QStringLiteral("&New Workspace"), 1011, QKeySequence(Qt::CTRL | Qt::Key_N),
                          QStringLiteral("New Workspace|Creates a new Workspace"));
    FileOpenItem = AddItem(FileMenuItem, "FileOpenItem", QStringLiteral("&Open Workspace..."), 1012,
                           QKeySequence(Qt::CTRL | Qt::Key_O), QStringLiteral("Open Workspace|Opens an existing Workspace"));
    FileSaveItem = AddItem(FileMenuItem, "FileSaveItem", QStringLiteral("&Save Workspace"), 1013,
                           QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("Save Workspace|Saves the current Workspace"));
    FileSaveAsItem = AddItem(FileMenuItem, "FileSaveAsItem", QStringLiteral("Save Workspace &As..."), 1014, {},
                             QStringLiteral("Save Workspace As|Saves the current Workspace under a new name"));
    FileMenuItem->addSeparator();
    FileExitItem = AddItem(FileMenuItem, "FileExitItem", QStringLiteral("E&xit"), 1015, {},
                           QStringLiteral("Exit|Exits the application"));
    connect(FileNewItem, &QAction::triggered, this, &TQuillonMainForm::NewProjectEvent);
    connect(FileOpenItem, &QAction::triggered, this, &TQuillonMainForm::OpenProjectEvent);
    // The sender is passed on because SaveProjectEvent decides by it: FileSaveAsItem forces the
    // file dialog, while other senders may write straight to the current file.
    connect(FileSaveItem, &QAction::triggered, this, [this] { SaveProjectEvent(FileSaveItem); });
    connect(FileSaveAsItem, &QAction::triggered, this, [this] { SaveProjectEvent(FileSaveAsItem); });

    ProjectMenuItem = AddMenu(MainMenu1, "ProjectMenuItem", QStringLiteral("Work&space"), 1030);
    CommunicationOnlineItem = AddItem(ProjectMenuItem, "CommunicationOnlineItem", QStringLiteral("O&nline (Connect)"), 1031, {},
                                      QStringLiteral("Online (Connect)|Allows all programming to be written to Drive Parameters"));
    CommunicationOfflineItem = AddItem(ProjectMenuItem, "CommunicationOfflineItem", QStringLiteral("O&ffline (Disconnect) "), 1032,
                                       {}, QStringLiteral("Offline (Disconnect)|Allows all programming to be written to a PC buffer"));
    // Qt toggles a checkable item by itself on a click, and these two are in no action group that
    // would keep them exclusive. The marks follow the real state only through UpdateMenuState,
    // which sets both from ProjectDB->Online.
    CommunicationOnlineItem->setCheckable(true);
    CommunicationOfflineItem->setCheckable(true);
    ProjectMenuItem->addSeparator();
    CommunicationServerPropertiesItem =
        AddItem(ProjectMenuItem, "CommunicationServerPropertiesItem", QStringLiteral("&Communication Properties..."), 1033, {},
                QStringLiteral("Communication Properties|Sets the COM port, baud rate, parity, data bits and time-out"));
    ProjectMenuItem->addSeparator();
    EditAddDeviceItem = AddItem(ProjectMenuItem, "EditAddDeviceItem", QStringLiteral("&Add Drive ..."), 1034,
                                QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("Add Drive|Adds a new drive to the current Workspace"));
    EditRemoveDeviceItem = AddItem(ProjectMenuItem, "EditRemoveDeviceItem", QStringLiteral("&Remove Drive"), 1035,
                                   QKeySequence(Qt::CTRL | Qt::Key_R),
                                   QStringLiteral("Remove Drive|Removes the currently selected drive from the Workspace"));
    EditDevicePropItem = AddItem(ProjectMenuItem, "EditDevicePropItem", QStringLiteral("Drive &Properties..."), 1036,
                                 QKeySequence(Qt::CTRL | Qt::Key_P),
                                 QStringLiteral("Drive Properties|Shows properties of the currently selected drive"));
    ProjectMenuItem->addSeparator();
    EditDPFRegistryItem = AddItem(ProjectMenuItem, "EditDPFRegistryItem", QStringLiteral("&Update Registered Drives ..."), 1037, {},
                                  QStringLiteral("Update Registered Drives|Registers and removes drive personality files (DPF)"));
    EditAdvancedOptions = AddItem(ProjectMenuItem, "EditAdvancedOptions", QStringLiteral("Advanced &Options..."), 1038, {},
                                  QStringLiteral("Advanced Options|Sets the advanced options of the program"));
    // Both items and OnlineProgToolButton share one hook, so the handler has to tell the wanted
    // direction from its sender or from the current state.
    bind(CommunicationOnlineItem, &TCommandHooks::Online_OfflineEventClick);
    bind(CommunicationOfflineItem, &TCommandHooks::Online_OfflineEventClick);
    bind(CommunicationServerPropertiesItem, &TCommandHooks::CommunicationServerPropertiesItemClick);
    bind(EditAddDeviceItem, &TCommandHooks::AddDeviceEvent);
    bind(EditRemoveDeviceItem, &TCommandHooks::RemoveDeviceEvent);
    bind(EditDevicePropItem, &TCommandHooks::DevicePropertiesEvent);
    connect(EditDPFRegistryItem, &QAction::triggered, this, &TQuillonMainForm::EditDPFRegistryItemClick);
    bind(EditAdvancedOptions, &TCommandHooks::EditAdvancedOptionsClick);

    ToolsMenuItem = AddMenu(MainMenu1, "ToolsMenuItem", QStringLiteral("&Tools"), 1050);
    SaveParameterSetItem = AddItem(ToolsMenuItem, "SaveParameterSetItem", QStringLiteral("&Save Parameter Set to File..."), 1051, {},
                                   QStringLiteral("Save Parameter Set|Saves the parameters of the selected drive to a file"));
    RestoreParameterSetItem =
        AddItem(ToolsMenuItem, "RestoreParameterSetItem", QStringLiteral("&Recall Parameter Set from File..."), 1052, {},
                QStringLiteral("Recall Parameter Set|Recalls the parameters of the selected drive from a file"));
    ToolsParameterViewEditItem =
        AddItem(ToolsMenuItem, "ToolsParameterViewEditItem", QStringLiteral("Parameter &View/Edit..."), 1053, {},
                QStringLiteral("Parameter View/Edit|Shows and edits the parameters of the selected drive"));
    ToolsParameterMonitorItem =
        AddItem(ToolsMenuItem, "ToolsParameterMonitorItem", QStringLiteral("Parameter &Monitor..."), 1054, {},
                QStringLiteral("Parameter Monitor|Monitors chosen parameters of the drives in the Workspace"));
    // This is a submenu, not an item, so UpdateMenuState enables it through its menuAction(). Two
    // entries inside it need the drives online, while the submenu itself needs only drives.
    ToolsReportsItem = AddMenu(ToolsMenuItem, "ToolsReportsItem", QStringLiteral("&Generate Report"), 1055);
    ToolsReportsParameterSetItem =
        AddItem(ToolsReportsItem, "ToolsReportsParameterSetItem", QStringLiteral("&Saved Parameter Set..."), 1070, {},
                QStringLiteral("Saved Parameter Set|Writes a report of a saved parameter set"));
    ToolsCompareParameterSetFiletoDriveItem =
        AddItem(ToolsReportsItem, "ToolsCompareParameterSetFiletoDriveItem",
                QStringLiteral("Compare Saved Parameter Set to &Drive..."), 1071, {},
                QStringLiteral("Compare to Drive|Compares a saved parameter set with the parameters in the drive"));
    ToolsCompareSavedFiletoPCBufferItem =
        AddItem(ToolsReportsItem, "ToolsCompareSavedFiletoPCBufferItem",
                QStringLiteral("Compare Saved Parameter Set to &PC Buffer..."), 1072, {},
                QStringLiteral("Compare to PC Buffer|Compares a saved parameter set with the PC buffer"));
    ToolsCompareSavedParameterSettoFactoryDefaultsItem =
        AddItem(ToolsReportsItem, "ToolsCompareSavedParameterSettoFactoryDefaultsItem",
                QStringLiteral("Compare Drive to &Factory Defaults..."), 1073, {},
                QStringLiteral("Compare to Factory Defaults|Compares the drive's parameters with their factory defaults"));
    ToolsDriveFaultLogItem = AddItem(ToolsReportsItem, "ToolsDriveFaultLogItem", QStringLiteral("Drive Fault &Log..."), 1074, {},
                                     QStringLiteral("Drive Fault Log|Writes a report of the drive's fault log"));
    ToolsOpenReportItem = AddItem(ToolsMenuItem, "ToolsOpenReportItem", QStringLiteral("&Open Report..."), 1056, {},
                                  QStringLiteral("Open Report|Opens a report in the browser"));
    ToolsMenuItem->addSeparator();
    ToolsControlPanelItem = AddItem(ToolsMenuItem, "ToolsControlPanelItem", QStringLiteral("&Control Center..."), 1057, {},
                                    QStringLiteral("Control Center|Runs the selected drive from the PC"));
    ToolsFactoryResetItem = AddItem(ToolsMenuItem, "ToolsFactoryResetItem", QStringLiteral("Restore Factory Defaults"), 1058, {},
                                    QStringLiteral("Restore Factory Defaults|Resets the selected drive to its factory settings"));
    ToolsFaultLogItem = AddItem(ToolsMenuItem, "ToolsFaultLogItem", QStringLiteral("&Fault Log..."), 1059, {},
                                QStringLiteral("Fault Log|Shows the active faults and the fault history of the selected drive"));
    // Saving and recalling run the same hook; the sender is what distinguishes them.
    bind(SaveParameterSetItem, &TCommandHooks::ParameterSetItemClick);
    bind(RestoreParameterSetItem, &TCommandHooks::ParameterSetItemClick);
    bind(ToolsParameterViewEditItem, &TCommandHooks::ToolsParameterViewEditItemClick);
    bind(ToolsParameterMonitorItem, &TCommandHooks::ToolsParameterMonitorItemClick);
    bind(ToolsReportsParameterSetItem, &TCommandHooks::ToolsReportsParameterSetItemClick);
    bind(ToolsCompareParameterSetFiletoDriveItem, &TCommandHooks::ToolsCompareParameterSetFiletoDriveItemClick);
    bind(ToolsCompareSavedFiletoPCBufferItem, &TCommandHooks::ToolsCompareSavedFiletoPCBufferItemClick);
    bind(ToolsCompareSavedParameterSettoFactoryDefaultsItem, &TCommandHooks::ToolsCompareParametertoFactoryDefaultClick);
    bind(ToolsDriveFaultLogItem, &TCommandHooks::ToolsDriveFaultLogItemClick);
    bind(ToolsOpenReportItem, &TCommandHooks::ToolsOpenReportItemClick);
    bind(ToolsControlPanelItem, &TCommandHooks::ToolsControlPanelItemClick);
    bind(ToolsFactoryResetItem, &TCommandHooks::ToolsFactoryResetItemClick);
    bind(ToolsFaultLogItem, &TCommandHooks::ToolsFaultLogItemClick);

    // Five languages of which only English has texts; the menu stays hidden.
    LanguageMenuItem = AddMenu(MainMenu1, "LanguageMenuItem", QStringLiteral("&Language"), 1090);
    const struct { const char* Name; const char* Caption; } languages[5] = {
        {"EnglishItem", "&English"}, {"ItalianItem", "&Italiano"}, {"GermanItem", "&Deutch"},
        {"SpanishItem", "E&spanol"}, {"FrenchItem", "&Francais"},
    };
    // Help numbers and tags run along with the index: English has i = 0, help 1091 and Tag 1,
    // French has i = 4, help 1095 and Tag 5. Inserting a language in the middle of the table
    // shifts the numbers of those after it.
    for (int i = 0; i < 5; ++i) {
        QAction* item = AddItem(LanguageMenuItem, languages[i].Name, QString::fromLatin1(languages[i].Caption), 1091 + i);
        // All language items share the ChangeLanguage hook, and the Tag on the sender identifies
        // the chosen one, counting from 1.
        item->setProperty("Tag", i + 1);
        item->setCheckable(true);
        item->setChecked(i == 0);
        bind(item, &TCommandHooks::ChangeLanguage);
        LanguageItems[i] = item;
    }

    DebugMenuItem = AddMenu(MainMenu1, "DebugMenuItem", QStringLiteral("&Debug"), 1110);
    CommunicationConnectItem = AddItem(DebugMenuItem, "CommunicationConnectItem", QStringLiteral("&Connect to Server"), 1111, {},
                                       QStringLiteral("Connect to Server|Allows the program to communicate with the drives"));
    CommunicationDisconnectItem =
        AddItem(DebugMenuItem, "CommunicationDisconnectItem", QStringLiteral("&Disconnect Server"), 1112, {},
                QStringLiteral("Disconnect Server|Keeps the program from communicating with the drives"));
    // Has help context 0, so F1 on this item opens no help and is passed on.
    DebugCommunicationMenuOption = AddItem(DebugMenuItem, "DebugCommunicationMenuOption", QStringLiteral("Communication Mode"), 0,
                                           {}, QStringLiteral("Communication Mode|Sends single requests to a drive by hand"));
    bind(CommunicationConnectItem, &TCommandHooks::CommunicationConnectItemClick);
    bind(CommunicationDisconnectItem, &TCommandHooks::CommunicationDisconnectItemClick);
    bind(DebugCommunicationMenuOption, &TCommandHooks::DebugCommunicationMenuOptionClick);

    // These actions belong to the form and sit in no menu themselves. The menu items trigger them,
    // so the menu command and the action take the same path: FileExitItem triggers FileExit1,
    // which runs FileExitExecute.
    FileExit1 = new QAction(QStringLiteral("E&xit"), this);
    FileExit1->setObjectName(QStringLiteral("FileExit1"));
    HelpAbout1 = new QAction(QStringLiteral("&About..."), this);
    HelpAbout1->setObjectName(QStringLiteral("HelpAbout1"));
    WindowCascade1 = new QAction(QStringLiteral("&Cascade"), this);
    WindowCascade1->setObjectName(QStringLiteral("WindowCascade1"));
    connect(FileExit1, &QAction::triggered, this, &TQuillonMainForm::FileExitExecute);
    connect(HelpAbout1, &QAction::triggered, this, &TQuillonMainForm::HelpAboutExecute);
    // Goes straight to the MDI area without a command hook, so cascading works even when no
    // handlers are assigned.
    connect(WindowCascade1, &QAction::triggered, MDIClient, &QMdiArea::cascadeSubWindows);
    connect(FileExitItem, &QAction::triggered, FileExit1, &QAction::trigger);

    WindowMenuItem = AddMenu(MainMenu1, "WindowMenuItem", QStringLiteral("&Window"), 1130);
    WindowCascadeItem = AddItem(WindowMenuItem, "WindowCascadeItem", QStringLiteral("&Cascade"), 1131, {},
                                QStringLiteral("Cascade|Arranges the drive windows so that they overlap"));
    WindowArrangeByNodeItem = AddItem(WindowMenuItem, "WindowArrangeByNodeItem", QStringLiteral("Arrange By &Node Address"), 1132,
                                      {}, QStringLiteral("Arrange By Node Address|Arranges the drive windows by node address"));
    WindowArrangeByTypeItem = AddItem(WindowMenuItem, "WindowArrangeByTypeItem", QStringLiteral("Arrange By Drive &Type"), 1133, {},
                                      QStringLiteral("Arrange By Drive Type|Arranges the drive windows by drive type"));
    connect(WindowCascadeItem, &QAction::triggered, WindowCascade1, &QAction::trigger);
    bind(WindowArrangeByNodeItem, &TCommandHooks::WindowArrangeByNodeItemClick);
    bind(WindowArrangeByTypeItem, &TCommandHooks::WindowArrangeByTypeItemClick);
    // The MDI window list below the fixed items.
    connect(WindowMenuItem, &QMenu::aboutToShow, this, &TQuillonMainForm::FillWindowList);

    HelpMenuItem = AddMenu(MainMenu1, "HelpMenuItem", QStringLiteral("&Help"), 1150);
    HelpAboutItem = AddItem(HelpMenuItem, "HelpAboutItem", QStringLiteral("&About..."), 1154, {},
                            QStringLiteral("About|Shows the program's version and copyright"));
    connect(HelpAboutItem, &QAction::triggered, HelpAbout1, &QAction::trigger);

    // The tool bar.
    SetHint(NewProjToolButton, QStringLiteral("New|Create a new file"));
    SetHint(OpenProjToolButton, QStringLiteral("Open|Open a file"));
    SetHint(SaveProjToolButton, QStringLiteral("Save|Save current file"));
    SetHint(AddDeviceToolButton, QStringLiteral("Add Drive| Adds a new drive to current project"));
    SetHint(RemoveDeviceToolButton, QStringLiteral("Remove Drive|Removes the currently selected drive from the project"));
    SetHint(DevicePropToolButton, QStringLiteral("Drive Properties|Shows properties of currently selected drive"));
    SetHint(OnlineProgToolButton, QStringLiteral("Online (Connect)|Allows all programming to be written to Drive Parameters"));
    connect(NewProjToolButton, &QToolButton::clicked, this, &TQuillonMainForm::NewProjectEvent);
    connect(OpenProjToolButton, &QToolButton::clicked, this, &TQuillonMainForm::OpenProjectEvent);
    // The button passes itself and therefore acts like Save, not Save As: the dialog appears only
    // if the workspace has no existing file.
    connect(SaveProjToolButton, &QToolButton::clicked, this, [this] { SaveProjectEvent(SaveProjToolButton); });
    bind(AddDeviceToolButton, &TCommandHooks::AddDeviceEvent);
    bind(RemoveDeviceToolButton, &TCommandHooks::RemoveDeviceEvent);
    bind(DevicePropToolButton, &TCommandHooks::DevicePropertiesEvent);
    // The button shares its hook with the two menu items, but it is not made checkable here; the
    // marks in the Workspace menu and status panel 1 show the state.
    bind(OnlineProgToolButton, &TCommandHooks::Online_OfflineEventClick);

    // One filter serves the form and all menus. This has to stay after the last AddMenu call,
    // because findChildren returns only the menus that exist now. It searches recursively, so the
    // report submenu inside Tools is included. A menu added later would need the filter installed
    // separately.
    auto* filter = new TMenuEventFilter(this);
    installEventFilter(filter);
    for (QMenu* menu : MainMenu1->findChildren<QMenu*>())
        menu->installEventFilter(filter);
}

// Rebuilds the window list each time the Window menu is about to open, so nothing has to be
// updated when a drive window is opened, closed or renamed.
void TQuillonMainForm::FillWindowList()
{
    // actions() returns a copy of the list, so deleting during the loop is harmless to the
    // iteration, and a deleted QAction removes itself from the menu.
    for (QAction* item : WindowMenuItem->actions())
        if (item->property(WindowListProperty).toBool())
            delete item;
    // Without an argument the windows come in order of creation, so a window's number does not
    // change when another one is activated.
    const QList<QMdiSubWindow*> windows = MDIClient->subWindowList();
    // Leaves before the separator is added, so that the menu does not end in a line with nothing
    // below it.
    if (windows.isEmpty())
        return;
    // The separator is marked as well; otherwise one more would remain in the menu after each
    // opening.
    WindowMenuItem->addSeparator()->setProperty(WindowListProperty, true);
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        // A drive name is shown as it is: its "&" marks no shortcut.
        QString title = window->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The second window with the title "A&B" becomes "&2 A&&B", shown as "2 A&B" with the key
        // 2. The title is filled in last, so a "%" inside it is not taken for a placeholder. From
        // the tenth window on the key is the first digit, so 10 shares the key 1 with the first
        // window.
        QAction* item = WindowMenuItem->addAction(QStringLiteral("&%1 %2").arg(number).arg(title));
        item->setProperty(WindowListProperty, true);
        item->setCheckable(true);
        item->setChecked(window == MDIClient->activeSubWindow());
        // The window is the context object of the connection, so Qt drops the connection when the
        // window is destroyed and the lambda never runs with a dangling pointer.
        connect(item, &QAction::triggered, window, [this, window] { MDIClient->setActiveSubWindow(window); });
    }
}

// --- Caption and status bar -----------------------------------------------------

void TQuillonMainForm::UpdateCaption()
{
    // Composed anew from ProjectDB on each call: main caption, a space, the workspace file name as
    // stored, and "*" while there are unsaved changes. It has to be called again after Modified or
    // the name changes. Without a ProjectDB only the main caption and the space remain.
    QString caption = txt::MainCaption + QLatin1Char(' ') + (ProjectDB ? ProjectDB->WorkspaceFileName : QString());
    if (ProjectDB && ProjectDB->Modified)
        caption += QLatin1Char('*');
    setWindowTitle(caption);
}

// Derives the state of the menu items and buttons from ProjectDB and keeps nothing of its own, so
// it can be called at any time and as often as needed. It has to be called after a change to
// DebugLevel, Connected, DeviceCount or Online for the change to show.
void TQuillonMainForm::UpdateMenuState()
{
    // Without a ProjectDB all four flags are false, which leaves the window in its "no drives,
    // offline" state. The Debug menu appears for level 1 exactly, not for higher levels.
    const bool debug = ProjectDB && ProjectDB->DebugLevel == 1;
    const bool connected = ProjectDB && ProjectDB->Connected;
    const bool drives = ProjectDB && ProjectDB->DeviceCount > 0;
    const bool online = ProjectDB && ProjectDB->Online;

    // 1. The Debug menu.
    DebugMenuItem->menuAction()->setVisible(debug);
    DebugMenuItem->menuAction()->setEnabled(debug);
    CommunicationConnectItem->setVisible(debug);
    CommunicationDisconnectItem->setVisible(debug);
    // Connect and Disconnect exclude each other: with debugging on, exactly one of them is
    // enabled.
    CommunicationConnectItem->setEnabled(debug && !connected);
    CommunicationDisconnectItem->setEnabled(debug && connected);
    DebugCommunicationMenuOption->setVisible(debug);
    DebugCommunicationMenuOption->setEnabled(debug);

    // 2. and 3. The items that need drives, and those that need drives online.
    QAction* const driveItems[] = {
        FileSaveItem, FileSaveAsItem, EditDevicePropItem, SaveParameterSetItem, RestoreParameterSetItem,
        ToolsParameterViewEditItem, ToolsReportsItem->menuAction(), ToolsReportsParameterSetItem,
        ToolsCompareSavedFiletoPCBufferItem, ToolsCompareSavedParameterSettoFactoryDefaultsItem,
    };
    // These need drives and an online connection. A new command belongs in one of the two lists if
    // it depends on either; ToolsOpenReportItem, for example, is in neither and is not changed
    // here.
    QAction* const onlineItems[] = {
        ToolsParameterMonitorItem, ToolsCompareParameterSetFiletoDriveItem, ToolsDriveFaultLogItem,
        ToolsControlPanelItem, ToolsFactoryResetItem, ToolsFaultLogItem,
    };
    SaveProjToolButton->setEnabled(drives);
    DevicePropToolButton->setEnabled(drives);
    OnlineProgToolButton->setEnabled(drives);
    for (QAction* item : driveItems)
        item->setEnabled(drives);
    for (QAction* item : onlineItems)
        item->setEnabled(drives && online);
    // With drives exactly one of the two marks is set. Without drives both are cleared and
    // disabled, even if Online is true, and panel 1 shows the offline text.
    CommunicationOnlineItem->setChecked(drives && online);
    CommunicationOfflineItem->setChecked(drives && !online);
    CommunicationOnlineItem->setEnabled(drives);
    CommunicationOfflineItem->setEnabled(drives);
    SetStatusText(1, drives && online ? OnlinePanelText : OfflinePanelText);

    // 4. The Language menu is never shown.
    LanguageMenuItem->menuAction()->setVisible(false);
    for (QAction* item : LanguageItems)
        item->setVisible(false);

    // 5. Adding a drive is always possible.
    AddDeviceToolButton->setVisible(true);
    AddDeviceToolButton->setEnabled(true);
    EditAddDeviceItem->setEnabled(true);

    // 6. Removing and the Window menu need drives.
    RemoveDeviceToolButton->setVisible(true);
    RemoveDeviceToolButton->setEnabled(drives);
    EditRemoveDeviceItem->setEnabled(drives);
    // Hides the whole Window menu, not just its items, since without drives there is nothing to
    // arrange or list.
    WindowMenuItem->menuAction()->setVisible(drives);
    WindowCascadeItem->setEnabled(drives);
    WindowArrangeByNodeItem->setEnabled(drives);
    WindowArrangeByTypeItem->setEnabled(drives);

    // Comes last, so that tools which react to the notice find menus, buttons and status panel
    // already up to date. ToolHost is used without a check and has to exist before the first call.
    ToolHost->NotifyStateChanged();
}

// Writes port, baud rate, parity and time-out to panel 2, separated by colons, for example
// "COM3:19200:", the parity name, then ":500". Without a CommunicationInterface the panel keeps
// its last text.
void TQuillonMainForm::UpdateCommStatus()
{
    if (!CommunicationInterface)
        return;
    const int parity = CommunicationInterface->GetParity();
    // Only 0 to 2 are used as an index into ParityNames. Any other value leaves the field empty,
    // as in "COM3:19200::500", instead of reading past the names.
    const QString parityName = parity >= 0 && parity < 3 ? txt::ParityNames[parity] : QString();
    SetStatusText(2, QStringLiteral("COM") + QString::number(CommunicationInterface->GetComPort()) + QLatin1Char(':')
                         + QString::number(CommunicationInterface->GetBaudRate()) + QLatin1Char(':') + parityName
                         + QLatin1Char(':') + QString::number(CommunicationInterface->UserTimeoutMs())
                         + (CommPortLost ? QStringLiteral(" (port lost)") : QString()));
    // Paints at once rather than on the next pass of the event loop, so the new text is visible
    // even if the caller goes on with long work.
    repaint();
}

// The flag is stored, not just shown, so the "(port lost)" mark survives later calls of
// UpdateCommStatus until this method is called with false.
void TQuillonMainForm::ShowCommPortLost(bool Lost)
{
    CommPortLost = Lost;
    UpdateCommStatus();
}

void TQuillonMainForm::ShowAddingDriveStatus(const QString& fileName)
{
    SetStatusText(0, QStringLiteral("Adding ") + fileName + QStringLiteral(" to the Workspace"));
    // Painted immediately, because a caller that is busy adding a drive may not return to the
    // event loop until it has finished. ClearStatusMessage removes the text in the same way.
    StatusPanels[0]->repaint();
}

void TQuillonMainForm::ClearStatusMessage()
{
    SetStatusText(0, QString());
    StatusPanels[0]->repaint();
}

// --- Workspace file commands ----------------------------------------------------

bool TQuillonMainForm::SaveModifiedWorkspace(const QString& Question)
{
    // The result tells the caller whether it may go on and replace or close the workspace: true if
    // nothing was modified, if the user declined to save, or if the save succeeded; false on
    // Cancel or when the save did not happen.
    if (!ProjectDB || !ProjectDB->Modified)
        return true;
    const int answer = platform::MessageBox(Question, txt::SaveWorkspaceCaption, platform::TMsgIcon::Question,
                                            platform::mbYesNoCancel);
    if (answer == platform::mrCancel)
        return false;
    // An answer other than Yes or Cancel counts as No: the changes are not written, but Modified
    // stays set, because the caller may still break off and leave the workspace open.
    if (answer != platform::mrYes)
        return true;
    // A workspace that never had a name gets one first. Either way the drives
    // are only given up once they are in a file: a cancelled save or a failed
    // write keeps everything as it is.
    if (ProjectDB->WorkspaceFileName.isEmpty())
        return SaveProjectEvent(FileSaveAsItem);
    // Writes to the stored name directly, without the test for an existing file that
    // SaveProjectEvent makes, so no dialog appears on this path.
    if (!ProjectDB->SaveWorkspace(ProjectDB->WorkspaceFileName))
        return false;
    UpdateCaption();
    return true;
}

void TQuillonMainForm::NewProjectEvent()
{
    // The question comes first, so that after a Cancel or a failed save the setup does not start
    // and the current workspace is left alone.
    if (!SaveModifiedWorkspace(txt::SaveWorkspaceQuestion))
        return;
    if (Commands.RunWorkspaceSetup)
        Commands.RunWorkspaceSetup(5);
}

void TQuillonMainForm::OpenProjectEvent()
{
    // Unsaved changes are settled before the file dialog opens. If the user then cancels the
    // dialog, the current workspace stays open, saved or still modified depending on the answer.
    if (!SaveModifiedWorkspace(txt::SaveWorkspaceQuestion))
        return;
    platform::TFileDialogRequest request;
    request.Kind = platform::TFileDialogRequest::Open;
    request.DefaultExt = txt::WorkspaceExt;
    request.Filter = txt::WorkspaceFilter;
    request.InitialDir = WorkspacePath;
    request.Title = txt::OpenWorkspaceTitle;
    const QString path = platform::ChooseFile(request);
    // An empty path means that no file was chosen; then nothing is opened.
    if (!path.isEmpty() && Commands.OpenWorkspace)
        Commands.OpenWorkspace(path);
}

// Serves Save, Save As and the tool button. Returns true only if the workspace was written, and
// SaveModifiedWorkspace relies on this to decide whether the drives may be given up. A cancelled
// dialog returns false and changes nothing.
bool TQuillonMainForm::SaveProjectEvent(QObject* Sender)
{
    if (!ProjectDB)
        return false;
    const QString current = ProjectDB->WorkspaceFileName;
    QString path;
    // Writes without asking only if the command is not Save As, the workspace has a name and that
    // file is still there. If the file has been deleted or moved since, even a plain Save opens
    // the dialog.
    if (Sender != FileSaveAsItem && !current.isEmpty() && QFileInfo(current).isFile()) {
        path = current;
    } else {
        platform::TFileDialogRequest request;
        request.Kind = platform::TFileDialogRequest::Save;
        request.DefaultExt = txt::WorkspaceExt;
        request.Filter = txt::WorkspaceFilter;
        request.InitialDir = WorkspacePath;
        request.Title = QStringLiteral("Save ") + platform::BareFileName(current) + QStringLiteral(" As");
        request.FileName = platform::BareFileName(current);
        // Repeats until there is a usable path: a cancelled dialog leaves the method, a new name
        // or a Yes to replacing ends the loop, and a No shows the dialog again. Choosing the
        // current file under Save As also brings up the question.
        for (;;) {
            path = platform::ChooseFile(request);
            if (path.isEmpty())
                return false;
            if (!QFileInfo::exists(path))
                break;
            // The save dialog asks before it replaces a file.
            const int answer = platform::MessageBox(platform::BareFileName(path)
                                                        + QStringLiteral(" already exists.\nDo you want to replace it?"),
                                                    request.Title, platform::TMsgIcon::Warning, platform::mbYesNo);
            if (answer == platform::mrYes)
                break;
        }
    }
    // Only a workspace that is in its file is no longer modified and takes
    // the file's name; after a failed write (already reported) it stays as it was.
    const bool saved = ProjectDB->SaveWorkspace(path);
    // Refreshed after a failed write too, so the window shows what ProjectDB holds in either case;
    // the caller learns the outcome from the return value.
    UpdateCaption();
    UpdateMenuState();
    return saved;
}

void TQuillonMainForm::FileExitExecute()
{
    // Nothing the user edited before Exit goes out once the port is closed,
    // which would open it again.
    if (ToolWindows.ConnectionEnding)
        ToolWindows.ConnectionEnding();
    if (CommunicationInterface)
        CommunicationInterface->ClosePort();
    // close() is only a request: Qt sends a close event, and the window stays open if that is
    // refused.
    close();
}

// Returns true if the window may close. The tool windows are asked first, then the workspace is
// dealt with, and the settings are written last, so a refusal at an earlier step leaves the later
// ones undone.
bool TQuillonMainForm::FormCloseQuery()
{
    // An unset hook counts as consent; only a hook that returns false stops the closing.
    if (ToolWindows.ProgramClosingQuery && !ToolWindows.ProgramClosingQuery())
        return false;
    if (!ProjectDB)
        return true;
    if (!SaveModifiedWorkspace(SaveBeforeClosing))
        return false;
    // Reached also when the user chose not to save the workspace: the settings are kept separately
    // from that answer.
    ProjectDB->SaveSettings();
    return true;
}

// Connected directly instead of through a command hook. While DPFRegistryForm does not exist, the
// menu item does nothing.
void TQuillonMainForm::EditDPFRegistryItemClick()
{
    if (DPFRegistryForm)
        DPFRegistryForm->ShowModal();
}
