// The main window's commands on drives, settings, the online state and the
// tools, and the factory reset with its reply handlers.
#include "QuillonMainForm.h"

#include "AdvancedOptionsDialog.h"
#include "CommunicationInterface.h"
#include "CommunicationProperties.h"
#include "DPFDefinition.h"
#include "DebugCommunicationForm.h"
#include "DevicePropertiesDialog.h"
#include "DeviceType.h"
#include "Dialogs.h"
#include "MainWindowToolHost.h"
#include "ErrorBoxes.h"
#include "Hint.h"
#include "NetworkCheckIndicatorForm.h"
#include "ParameterConfigForm.h"
#include "Paths.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "TextConstants.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

namespace {

const QString RemoveDriveCaption = QStringLiteral("Remove Drive");
const QString NoConnection = QStringLiteral("Quillon must have a connection to the COM server before going online!");
// Shown while the program is offline. Each of the two hints describes the state that a click on
// the button leads to, not the present one.
const QString GoOnlineHint = QStringLiteral("Online(Connect)|Click to Allow direct programming to drive parameters.");
const QString GoOfflineHint = QStringLiteral("Offline(Disconnect)|Click to Allow programming to a Local Buffer.");
const QString NoFactoryReset = QStringLiteral("The Selected Device does not have Factory Reset Capabilities");
const QString FactoryResetCaption = QStringLiteral("Factory Reset");
const QString FactoryResetQuestion =
    QStringLiteral("Are you sure you want a factory reset performed?\nAll current drive settings will be over-written and lost.");
const QString FactoryResetSucceeded = QStringLiteral("Factory Reset has been commanded successfully on the selected Drive.");
const QString FactoryResetFailure = QStringLiteral("Factory Reset was unsuccessful because of a: ");
const QString CannotOpenBrowser = QStringLiteral("Unable to open Browser.");
const QString NotAReport = QStringLiteral("Only an existing HTML report (*.html, *.htm) can be opened:\n");

// Drives of this product do not answer a factory reset; its failure is no news.
constexpr quint16 SilentFactoryResetProduct = 30;

// An arrangement of the drive windows is a change of the workspace.
void ArrangeDeviceWindows(TQuillonMainForm& form, void (TProjectDatabase::*arrange)())
{
    // With no drive windows there is nothing to arrange, so an empty workspace is not marked as
    // modified.
    if (!ProjectDB || ProjectDB->DeviceCount == 0)
        return;
    (ProjectDB->*arrange)();
    ProjectDB->Modified = true;
    form.UpdateCaption();
}

} // namespace

// The constructor calls this once, after CreateMenus. The lambdas capture this and are kept in
// Commands, a member of the same window, so they do not outlive it. Inside a lambda the plain
// name, such as AddDeviceEvent(), is the member function and not the hook of the same name in
// Commands. Handlers that do not care which item was chosen drop the sender.
void TQuillonMainForm::InstallDriveCommands()
{
    using TSender = QObject*;
    Commands.AddDeviceEvent = [this](TSender) { AddDeviceEvent(); };
    Commands.RemoveDeviceEvent = [this](TSender) { RemoveDeviceEvent(); };
    Commands.DevicePropertiesEvent = [this](TSender) { DevicePropertiesEvent(); };
    Commands.WindowArrangeByNodeItemClick = [this](TSender) { WindowArrangeByNodeItemClick(); };
    Commands.WindowArrangeByTypeItemClick = [this](TSender) { WindowArrangeByTypeItemClick(); };
    Commands.CommunicationServerPropertiesItemClick = [this](TSender) { CommunicationServerPropertiesItemClick(); };
    Commands.EditAdvancedOptionsClick = [this](TSender) { EditAdvancedOptionsClick(); };
    Commands.DebugCommunicationMenuOptionClick = [this](TSender) { DebugCommunicationMenuOptionClick(); };
    Commands.CommunicationConnectItemClick = [this](TSender) { CommunicationConnectItemClick(); };
    Commands.CommunicationDisconnectItemClick = [this](TSender) { CommunicationDisconnectItemClick(); };
    // The sender must be passed on here, because the handler reads the language number from its
    // Tag property.
    Commands.ChangeLanguage = [this](TSender sender) { ChangeLanguage(sender); };
    Commands.Online_OfflineEventClick = [this](TSender) { Online_OfflineEventClick(); };
    Commands.ParameterSetItemClick = [this](TSender sender) { ParameterSetItemClick(sender); };
    Commands.ToolsReportsParameterSetItemClick = [this](TSender sender) { ToolsReportsParameterSetItemClick(sender); };
    Commands.ToolsCompareParameterSetFiletoDriveItemClick = [this](TSender sender) {
        ToolsCompareParameterSetFiletoDriveItemClick(sender);
    };
    Commands.ToolsCompareSavedFiletoPCBufferItemClick = [this](TSender sender) {
        ToolsCompareSavedFiletoPCBufferItemClick(sender);
    };
    Commands.ToolsCompareParametertoFactoryDefaultClick = [this](TSender sender) {
        ToolsCompareParametertoFactoryDefaultClick(sender);
    };
    Commands.ToolsFaultLogItemClick = [this](TSender sender) { ToolsFaultLogItemClick(sender); };
    Commands.ToolsDriveFaultLogItemClick = [this](TSender sender) { ToolsDriveFaultLogItemClick(sender); };
    Commands.ToolsParameterViewEditItemClick = [this](TSender) { ToolsParameterViewEditItemClick(); };
    Commands.ToolsControlPanelItemClick = [this](TSender) { ToolsControlPanelItemClick(); };
    Commands.ToolsParameterMonitorItemClick = [this](TSender) { ToolsParameterMonitorItemClick(); };
    Commands.ToolsOpenReportItemClick = [this](TSender) { ToolsOpenReportItemClick(); };
    Commands.ToolsFactoryResetItemClick = [this](TSender) { ToolsFactoryResetItemClick(); };
}

TQuillonDeviceForm* TQuillonMainForm::ActiveDeviceForm() const
{
    // The current child stays current while a modal window or another
    // application has the focus, unlike the active one.
    const QMdiSubWindow* frame = MDIClient ? MDIClient->currentSubWindow() : nullptr;
    // Null when there is no current child or when it holds some other kind of widget, so callers
    // must test the result before they use it.
    return frame ? qobject_cast<TQuillonDeviceForm*>(frame->widget()) : nullptr;
}

// --- Drives ------------------------------------------------------------------------

void TQuillonMainForm::AddDeviceEvent()
{
    if (!ProjectDB || !DevicePropertiesDialog)
        return;
    // The limit is tested before the dialog opens, so that nobody fills in a drive that cannot be
    // added. The count is of the open child windows, not of the used slots in the store.
    if (MDIClient->subWindowList().size() >= TProjectDatabase::MaxDevices) {
        ShowErrorBox(txt::MaxDrivesExceeded);
        return;
    }
    DevicePropertiesDialog->PrepareNewDrive(QString());
    if (DevicePropertiesDialog->ShowModalUntilOkOrCancel() == platform::mrOk)
        AddConfiguredDrive();
}

// Takes its input from the public entries of the drive properties dialog, so the dialog must have
// been prepared and accepted first. The store and the dialog must both exist; AddDeviceEvent
// checks them before it calls. The caller needs no message of its own when the result is false.
bool TQuillonMainForm::AddConfiguredDrive()
{
    const TDevicePropertiesDialog& dialog = *DevicePropertiesDialog;
    TQuillonDeviceForm* form = nullptr;
    {
        // A temporary description: CreateDeviceWindow sets the values in the new window's own
        // Device, so this object may go at the end of the block.
        TDeviceType drive;
        drive.Set(dialog.DriveName, dialog.NodeAddress, dialog.DPFFileName, dialog.DescriptionLines());
        try {
            form = CreateDeviceWindow(drive);
        } catch (const std::exception& error) {
            // A DPF file that cannot be read: no window, nothing changed.
            ShowErrorBox(QString::fromLocal8Bit(error.what()));
            return false;
        }
    }
    // The slot number is more than a success flag, since it also decides the grid cell of the
    // window below.
    const int slot = ProjectDB->AddDeviceForm(form);
    if (slot < 0) {
        // No slot left (the store said so): the window goes again.
        form->CloseWindow();
        return false;
    }
    ProjectDB->Modified = true;
    UpdateCaption();
    UpdateMenuState();
    // Must follow AddDeviceForm, because PositionDeviceWindow ignores a slot that DeviceCount does
    // not yet cover. Slot 4, for example, goes to column 4 % 3 = 1 and row 4 / 3 = 1, which is the
    // middle cell of the second row.
    PositionDeviceWindow(slot);
    return true;
}

void TQuillonMainForm::RemoveDeviceEvent()
{
    TQuillonDeviceForm* active = ActiveDeviceForm();
    if (!active || !active->Device || !ProjectDB)
        return;
    // The guarded pointer turns null if the window is deleted while the question is open; the
    // plain pointer would be left dangling.
    const QPointer<TQuillonDeviceForm> form(active);
    const int answer = platform::MessageBox(QStringLiteral("Are you sure you want to remove ") + active->Device->Name
                                                + QStringLiteral(" from the current Workspace?"),
                                            RemoveDriveCaption, platform::TMsgIcon::Question, platform::mbYesNo);
    // The question's event loop may have closed the window already.
    if (answer != platform::mrYes || !form)
        return;
    // The window closes before the menu state is worked out, because that state depends on the
    // number of drives left.
    form->CloseWindow();
    ProjectDB->Modified = true;
    UpdateCaption();
    UpdateMenuState();
}

void TQuillonMainForm::DevicePropertiesEvent()
{
    if (!DevicePropertiesDialog)
        return;
    // The target travels through the dialog's field. With no current drive window it is null, and
    // EditDeviceProperties then returns without showing the dialog.
    DevicePropertiesDialog->TargetWindow = ActiveDeviceForm();
    EditDeviceProperties();
}

// Applies an accepted dialog to a drive in a fixed order: read a new DPF file, tell the tools to
// let go, change name, node and description, then switch the definition or announce the buffer
// again. The window is tested anew after steps that can run other code, since it may be gone by
// then.
void TQuillonMainForm::EditDeviceProperties()
{
    TDevicePropertiesDialog* dialog = DevicePropertiesDialog;
    if (!dialog || !ProjectDB)
        return;
    const QPointer<TQuillonDeviceForm> form = dialog->TargetWindow;
    if (!form || !form->Device)
        return;
    dialog->PrepareEditDrive(form);
    if (dialog->ShowModalUntilOkOrCancel() != platform::mrOk || !form || !form->Device)
        return;

    // Bound only now, after the modal dialog has returned and the window has been tested again.
    // The reference belongs to the window's Device, so the later checks of the form also guard its
    // use.
    TDeviceType& drive = *form->Device;
    const QString newPath = dialog->DPFFileName;
    // The paths are compared as plain text, so a different spelling or letter case of the same
    // path counts as a change of file.
    const bool dpfChanges = newPath != drive.DPFFileName;
    if (dpfChanges) {
        // The new definition is read before anything changes: a file that
        // cannot be read leaves the drive as it was.
        try {
            ProjectDB->EnsureDPFLoaded(newPath);
        } catch (const std::exception& error) {
            ShowErrorBox(QString::fromLocal8Bit(error.what()));
            return;
        }
        if (!form || !form->Device)
            return;
    }
    // Every tool that polls the drive's node or points into its buffer lets go
    // while node and buffer are still the old ones.
    const bool lettingGo = dpfChanges || dialog->NodeAddress != drive.NodeAddress;
    if (lettingGo) {
        Q_EMIT form->BufferAboutToBeReplaced(form);
        // Slots connected directly run inside the emit and may close the window, so it is tested
        // once more before drive is written to.
        if (!form || !form->Device)
            return;
    }

    if (dialog->DriveName != drive.Name || dialog->NodeAddress != drive.NodeAddress) {
        drive.Name = dialog->DriveName;
        drive.NodeAddress = dialog->NodeAddress;
        form->UpdateCaption();
    }
    const QStringList description = dialog->DescriptionLines();
    if (description != drive.Description) {
        drive.SetDescription(description);
        form->UpdateDescription();
    }
    // Tools that let go above wait for one signal that the buffer can be used again. When file and
    // node both change, only the first branch runs, so the signal is not sent a second time from
    // here.
    if (dpfChanges)
        ChangeDeviceDPF(form, newPath);   // the new buffer announces itself
    else if (lettingGo)
        Q_EMIT form->BufferReady(form);
    // Reached after every accepted dialog that raised no error, even when no entry differs from
    // before.
    ProjectDB->Modified = true;
    UpdateCaption();
}

void TQuillonMainForm::ChangeDeviceDPF(TQuillonDeviceForm* Form, const QString& Path)
{
    // A null window is ignored. CreateDeviceWindow and EditDeviceProperties both load the file
    // with EnsureDPFLoaded beforehand, so an unreadable file is found before the window is
    // touched.
    if (Form)
        Form->ChangeDPF(Path);
}

void TQuillonMainForm::WindowArrangeByNodeItemClick()
{
    ArrangeDeviceWindows(*this, &TProjectDatabase::ArrangeByNodeAddress);
}

void TQuillonMainForm::WindowArrangeByTypeItemClick()
{
    ArrangeDeviceWindows(*this, &TProjectDatabase::ArrangeByType);
}

// --- Settings and the Debug menu -------------------------------------------------------

void TQuillonMainForm::CommunicationServerPropertiesItemClick()
{
    if (!CommunicationInterface || !CommunicationProperties)
        return;
    // The dialog's OK reopens the port when its line changes; Cancel leaves
    // a working line as it is.
    if (CommunicationProperties->ShowModalUntilOkOrCancel() == platform::mrOk)
        UpdateCommStatus();
}

void TQuillonMainForm::EditAdvancedOptionsClick()
{
    if (AdvancedOptionsDialog)
        AdvancedOptionsDialog->ShowModal();
}

void TQuillonMainForm::DebugCommunicationMenuOptionClick()
{
    if (DebugCommunicationForm)
        DebugCommunicationForm->ShowModal();
}

void TQuillonMainForm::CommunicationConnectItemClick()
{
    if (!ProjectDB || ProjectDB->Connected)
        return;
    // Only the flag changes here and no port is opened. Online_OfflineEventClick requires it
    // before it lets the program go online, and FormActivate sets it at the first activation.
    ProjectDB->Connected = true;
    UpdateMenuState();
}

void TQuillonMainForm::CommunicationDisconnectItemClick()
{
    if (!ProjectDB || !ProjectDB->Connected)
        return;
    ProjectDB->Connected = false;
    UpdateMenuState();
}

void TQuillonMainForm::ChangeLanguage(QObject* Sender)
{
    // A null sender or an item without a Tag property gives 0, which is outside 1 to 5 and keeps
    // the present language.
    const int tag = Sender ? Sender->property("Tag").toInt() : 0;
    if (tag >= 1 && tag <= 5)
        ActiveLanguage = tag;
    // Tag 3 ticks LanguageItems[2] and clears the other four. The ticks are set even when the
    // language stays the same, because a click on a checkable action toggles its tick by itself.
    for (int i = 0; i < 5; ++i) {
        if (LanguageItems[i])
            LanguageItems[i]->setChecked(i + 1 == ActiveLanguage);
    }
    ToolHost->NotifyStateChanged();
}

// --- Online and offline ------------------------------------------------------------------

void TQuillonMainForm::Online_OfflineEventClick()
{
    if (!ProjectDB)
        return;
    // The network check is only noted here and runs at the end, because its modal window would
    // otherwise hold up the refresh of the button and menus.
    bool checkDue = false;
    if (ProjectDB->Online) {
        // Cleared before the hook runs, so code called from ConnectionEnding already sees the
        // program as offline.
        ProjectDB->Online = false;
        // Offline: an edit still waiting would reach the drive later unasked.
        if (ToolWindows.ConnectionEnding)
            ToolWindows.ConnectionEnding();
    } else if (ProjectDB->Connected) {
        ProjectDB->Online = true;
        checkDue = !ProjectDB->DisableNetworkCheck;
    } else {
        // The refused case does not return early: the lines below set button, hint and menu items
        // back to the unchanged offline state.
        ShowErrorBox(NoConnection);
    }
    // The button offers the other state.
    const bool online = ProjectDB->Online;
    // An index of -1, left when the picture was not loaded, is stored on the button but keeps the
    // icon it had. Without the online picture the button therefore goes on showing the offline
    // one.
    SetImageIndex(OnlineProgToolButton, online ? OnlineImageIndex : OfflineImageIndex);
    platform::SetHint(OnlineProgToolButton, online ? GoOfflineHint : GoOnlineHint);
    UpdateMenuState();
    if (checkDue && NetworkCheckIndicatorForm) {
        NetworkCheckIndicatorForm->Mode = ncmDriveCommunicationCheck;
        NetworkCheckIndicatorForm->ShowModal();
    }
}

// --- Tools ---------------------------------------------------------------------------------

void TQuillonMainForm::ParameterSetItemClick(QObject* Sender)
{
    // The drive window's dispatcher tells the commands apart by the item.
    if (TQuillonDeviceForm* form = ActiveDeviceForm())
        form->StoreRecallPopupItemEvent(Sender);
}

void TQuillonMainForm::ToolsReportsParameterSetItemClick(QObject* Sender)
{
    // Sender must be handed on unchanged, because it is all that tells this command from the
    // others sharing ParameterSetItemClick. Without a current drive window nothing happens.
    ParameterSetItemClick(Sender);
}

void TQuillonMainForm::ToolsCompareParameterSetFiletoDriveItemClick(QObject* Sender)
{
    ParameterSetItemClick(Sender);
}

void TQuillonMainForm::ToolsCompareSavedFiletoPCBufferItemClick(QObject* Sender)
{
    ParameterSetItemClick(Sender);
}

void TQuillonMainForm::ToolsCompareParametertoFactoryDefaultClick(QObject* Sender)
{
    ParameterSetItemClick(Sender);
}

void TQuillonMainForm::ToolsFaultLogItemClick(QObject* Sender)
{
    if (TQuillonDeviceForm* form = ActiveDeviceForm()) {
        // Set before the event is raised, and by both fault log commands, so that the mode left by
        // an earlier command does not carry over: false here, true in ToolsDriveFaultLogItemClick.
        form->FaultLogReportMode = false;
        form->FaultLogPopupItemEvent(Sender);
    }
}

void TQuillonMainForm::ToolsDriveFaultLogItemClick(QObject* Sender)
{
    if (TQuillonDeviceForm* form = ActiveDeviceForm()) {
        form->FaultLogReportMode = true;
        form->FaultLogPopupItemEvent(Sender);
    }
}

void TQuillonMainForm::ToolsParameterViewEditItemClick()
{
    TQuillonDeviceForm* form = ActiveDeviceForm();
    if (form && ParameterConfigForm)
        ParameterConfigForm->ShowFor(form, false);
}

void TQuillonMainForm::ToolsControlPanelItemClick()
{
    TQuillonDeviceForm* active = ActiveDeviceForm();
    if (!active || !ProjectDB || !ProjectDB->Online)
        return;
    const QPointer<TQuillonDeviceForm> form(active);
    const int answer = platform::MessageBox(txt::ControlCenterWarning, txt::Danger, platform::TMsgIcon::Warning,
                                            platform::mbYesNo);
    // The drive window may have closed while the warning was open, and the hook may be empty; in
    // either case a Yes does nothing.
    if (answer == platform::mrYes && form && ToolWindows.ShowControlCenter)
        ToolWindows.ShowControlCenter(form);
}

void TQuillonMainForm::ToolsParameterMonitorItemClick()
{
    // Unlike the control center, the monitor needs no current drive window, only the online state.
    if (ProjectDB && ProjectDB->Online && ToolWindows.ShowParameterMonitor)
        ToolWindows.ShowParameterMonitor();
}

void TQuillonMainForm::ToolsOpenReportItemClick()
{
    platform::TFileDialogRequest request;
    request.Kind = platform::TFileDialogRequest::Open;
    request.DefaultExt = txt::ReportExt;
    request.Filter = txt::ReportFilter;
    request.InitialDir = HTMLReportsPath;
    request.Title = txt::BrowseReportsTitle;
    const QString path = platform::ChooseFile(request);
    if (path.isEmpty())
        return;
    // The shell opens a document with whatever its type calls for: only a
    // report goes there, never a program or script that was picked or typed.
    const QFileInfo file(path);
    // Only the part after the last dot counts, in lower case: "Drive.v2.HTML" gives "html" and
    // passes, while "report.html.exe" gives "exe" and is refused.
    const QString suffix = file.suffix().toLower();
    if (!file.isFile() || (suffix != QLatin1String("html") && suffix != QLatin1String("htm"))) {
        ShowErrorBox(NotAReport + path);
        return;
    }
    // The absolute path keeps the result independent of the program's current folder.
    if (!platform::OpenDocument(file.absoluteFilePath()))
        ShowErrorBox(CannotOpenBrowser);
}

// --- Factory reset ---------------------------------------------------------------------------

void TQuillonMainForm::ToolsFactoryResetItemClick()
{
    TQuillonDeviceForm* active = ActiveDeviceForm();
    if (!active || !active->Device || !ProjectDB || !ProjectDB->Online)
        return;
    const FACTORY_RESET* reset = active->DPFDefinition ? active->DPFDefinition->FactoryReset.get() : nullptr;
    // A drive whose definition is absent, has no factory reset entry or has an entry without a
    // parameter gets the notice, and nothing is sent.
    if (!reset || !reset->Parameter) {
        platform::MessageBox(NoFactoryReset, txt::Warning, platform::TMsgIcon::Warning);
        return;
    }
    const QPointer<TQuillonDeviceForm> form(active);
    // Node, product code, address and value are copied before the question is asked. Its event
    // loop can close the window, and the request must go to the drive the user was asked about.
    const quint16 node = quint16(active->Device->NodeAddress);
    const quint16 productIDCode = active->Device->ProductIDCode;
    const quint16 address = quint16(reset->Parameter->ModbusAddress);
    const qint16 value = qint16(reset->Value);
    // The caption names the drive, so the user sees which one is reset.
    const QString caption = FactoryResetCaption + QStringLiteral(": ") + active->Device->Name
                            + QStringLiteral(" (Node ") + QString::number(active->Device->NodeAddress) + u')';
    // No is the default button, so pressing Enter by habit does not overwrite the drive's
    // settings.
    const int answer = platform::MessageBox(FactoryResetQuestion, caption, platform::TMsgIcon::Question,
                                            platform::mbYesNo | platform::mbDefaultNo);
    if (answer != platform::mrYes || !form || !CommunicationInterface)
        return;
    // Registered before the write is sent, so that the handlers are in place when its result
    // arrives.
    CommunicationInterface->RegisterRequester(ridMainForm, this, nullptr, &TQuillonMainForm::FactoryResetFailed,
                                              &TQuillonMainForm::FactoryResetDone);
    const quint32 serial = CommunicationInterface->PresetHoldingRegisters(node, address, 1, &value, ridMainForm);
    // The serial is known only when the call has returned. The entry keeps the product code as
    // well, so the reply can be judged even after the drive window has closed.
    PendingFactoryResets.push_back({serial, node, productIDCode});
}

// The pending reset that the result answers, taken off the list; false for
// a result of no reset of this window.
bool TQuillonMainForm::TakeFactoryReset(const TRequestIdentity& Request, TFactoryResetRequest& Reset)
{
    // Matching by serial keeps several resets apart, even to the same node. With 7 and 9 pending,
    // the answer to 9 removes that entry and leaves 7 waiting.
    const auto it = std::find_if(PendingFactoryResets.begin(), PendingFactoryResets.end(),
                                 [&](const TFactoryResetRequest& r) { return r.Serial == Request.Serial; });
    if (it == PendingFactoryResets.end())
        return false;
    // Copied out before the erase, which invalidates the iterator.
    Reset = *it;
    PendingFactoryResets.erase(it);
    return true;
}

void TQuillonMainForm::FactoryResetDone(const TRequestIdentity& Request)
{
    TFactoryResetRequest reset;
    // The call also removes the entry, so a repeated result with the same serial finds nothing and
    // shows no second message.
    if (!TakeFactoryReset(Request, reset))
        return;
    platform::MessageBox(FactoryResetSucceeded, txt::Information, platform::TMsgIcon::Information);
}

void TQuillonMainForm::FactoryResetFailed(const TRequestIdentity& Request, int ErrorCode, const QString&)
{
    // The drive the reset went to decides, not the window active now.
    TFactoryResetRequest reset;
    // The order of the two tests matters: TakeFactoryReset fills in reset and clears the pending
    // entry, and only then can the product code be compared. For product 30 the entry is still
    // removed, but no message appears.
    if (!TakeFactoryReset(Request, reset) || reset.ProductIDCode == SilentFactoryResetProduct)
        return;
    // The wording comes from the error code; the text delivered with the failure is left unused.
    platform::MessageBox(FactoryResetFailure + TCommunicationInterface::GetErrorText(ErrorCode), txt::Information,
                         platform::TMsgIcon::Information);
}
