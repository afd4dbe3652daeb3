/*
 * Builds the program's single-instance windows, puts each into its global pointer and joins them
 * with signals and callback hooks. Create does the common part: it makes the object, sets the
 * global and appends an entry to Windows, whose order later decides the order of destruction. The
 * order of creation matters, because a constructor may use a global set by an earlier step, as the
 * debug window does with CommunicationInterface. The hooks run long after construction, so they
 * test their pointers again at each call.
 */
#include "ApplicationWindows.h"

#include "AdvancedOptionsDialog.h"
#include "CommunicationInterface.h"
#include "CommunicationProperties.h"
#include "CustomMonitorForm.h"
#include "DPFRegistryForm.h"
#include "DebugCommunicationForm.h"
#include "DefaultOperateControlPanel.h"
#include "DevicePropertiesDialog.h"
#include "Dialogs.h"
#include "ErrorBoxes.h"
#include "MainWindowToolHost.h"
#include "FaultLogInterfaceForm.h"
#include "NetworkCheckIndicatorForm.h"
#include "NetworkParameterSelectionDialog.h"
#include "ParameterConfigForm.h"
#include "ParameterModificationDialog.h"
#include "ParameterSetStoreRecallInterface.h"
#include "ProjectSelectionForm.h"
#include "QuillonAboutBox.h"
#include "QuillonDeviceForm.h"
#include "QuillonMainForm.h"
#include "SerialPort.h"
#include "SplashScreenForm.h"
#include "TextConstants.h"
#include "ToolWiring.h"

#include <QPointer>

// The global is captured by reference and must therefore be a variable that outlives this object,
// never a local one. It is set after T's constructor has returned, so that constructor cannot
// reach its own window through it.
template <typename T, typename... Args> T* TApplicationWindows::Create(T*& global, Args&&... args)
{
    auto window = std::make_unique<T>(std::forward<Args>(args)...);
    T* created = window.get();
    global = created;
    // The comparison leaves a global alone that has been pointed at another object in the
    // meantime.
    Windows.push_back({std::move(window), [&global, created] {
                           if (global == created)
                               global = nullptr;
                       }});
    return created;
}

// The communication interface shows no window itself: its signals become
// the boxes and dialogs here.
static void ConnectCommunicationBoxes(TCommunicationInterface* communication, TQuillonMainForm* main)
{
    // The main window is the context object of these connections, so Qt drops them when it is
    // destroyed and no lambda runs with a dangling pointer to it.
    QObject::connect(communication, &TCommunicationInterface::QueueOverflowed, main, [] {
        platform::MessageBox(QStringLiteral("Message Queue Overflow"), txt::Error, platform::TMsgIcon::None,
                             platform::mbOK);
    });
    // A port that a request could not open: OpenPort asks for the settings
    // (below) and makes one more attempt, whose failure is shown; not over the
    // settings dialog the user has open.
    QObject::connect(communication, &TCommunicationInterface::PortOpenFailed, main, [communication] {
        if (CommunicationProperties && CommunicationProperties->isVisible())
            return;
        // The exception has to be caught here, because Qt does not allow one to leave a slot it
        // has called.
        try {
            communication->OpenPort();
        } catch (const platform::ESerialPortError& error) {
            ShowErrorBox(QString::fromStdString(error.what()));
        }
    });
    // An opening that failed: the settings dialog until OK or Cancel; the
    // second attempt uses what OK chose. The dialog's own OK, when it is
    // showing already, handles the failure itself.
    QObject::connect(communication, &TCommunicationInterface::PortSettingsNeeded, main, [communication, main] {
        TCommunicationProperties* dialog = CommunicationProperties;
        if (!dialog || dialog->isVisible())
            return;
        if (dialog->ShowModalUntilOkOrCancel() != platform::mrOk)
            return;
        // The settings must be in place before this handler returns, since OpenPort then makes its
        // second attempt with them. After Cancel they stay as they were.
        communication->SetPortSettings(dialog->Settings());
        main->UpdateCommStatus();
    });
    QObject::connect(communication, &TCommunicationInterface::PortLost, main, [main] { main->ShowCommPortLost(true); });
    QObject::connect(communication, &TCommunicationInterface::PortOpened, main,
                     [main] { main->ShowCommPortLost(false); });
}

// The drive windows' hooks: the tools' own are wired by WireToolWindows; the
// drive properties and the control center are the main window's commands.
static void WireTools(TQuillonMainForm* main, TDevicePropertiesDialog* properties, TParameterConfigForm* parameterView,
                      TParameterSetStoreRecallInterface* storeRecall, TFaultLogInterfaceForm* faultLog)
{
    // Tools is static and can outlive the windows. The hooks hold QPointers, which turn null when
    // their window is destroyed.
    auto& tools = TQuillonDeviceForm::Tools;
    const QPointer<TQuillonMainForm> mainWindow = main;
    const QPointer<TDevicePropertiesDialog> propertiesDialog = properties;
    tools.EditDeviceProperties = [mainWindow, propertiesDialog](TQuillonDeviceForm* form) {
        if (!mainWindow || !propertiesDialog)
            return;
        // Set first, so that it already names the asking form while the command runs.
        propertiesDialog->TargetWindow = form;
        mainWindow->EditDeviceProperties();
    };
    tools.ControlCenterCommand = [mainWindow](QObject*) {
        if (mainWindow)
            mainWindow->ToolsControlPanelItemClick();
    };
    WireToolWindows(parameterView, storeRecall, faultLog);
}

TApplicationWindows::TApplicationWindows(std::optional<QSize> screenSize,
                                         std::unique_ptr<platform::TSerialLine> port)
{
    // The main window first: its creation sets the folder paths and the
    // workspace store, which the others may use.
    TQuillonMainForm* main = Create(QuillonMainForm, nullptr, screenSize);
    Create(ProjectSelectionForm, main);
    Create(QuillonAboutBox, main);
    TDevicePropertiesDialog* properties = Create(DevicePropertiesDialog, main);
    // Created after the drive properties dialog and so destroyed before it; that dialog has to
    // test the global before it restores a time-out.
    TCommunicationInterface* communication = Create(CommunicationInterface, std::move(port));
    ConnectCommunicationBoxes(communication, main);
    Create(CommunicationProperties, main);
    TParameterSetStoreRecallInterface* storeRecall = Create(ParameterSetStoreRecallInterface, main);
    // ToolHost is handed over once, here and for the other tools below, so the main window must
    // have it ready when its constructor ends.
    storeRecall->Host = main->ToolHost;
    Create(AdvancedOptionsDialog, main);
    TParameterConfigForm* parameterView = Create(ParameterConfigForm, main);
    parameterView->Host = main->ToolHost;
    Create(ParameterModificationDialog, main)->Host = main->ToolHost;
    Create(DPFRegistryForm, main);
    Create(NetworkCheckIndicatorForm, main);
    Create(SplashScreenForm, main);
    Create(DefaultOperateControlPanel, main)->Host = main->ToolHost;
    // The main window keeps these hooks and is destroyed last. They go through the globals, so a
    // tool that is already gone is skipped.
    main->ToolWindows.ShowControlCenter = [](TQuillonDeviceForm* form) {
        if (DefaultOperateControlPanel)
            DefaultOperateControlPanel->ShowFor(form);
    };
    main->ToolWindows.ProgramClosingQuery = [] {
        // Without the parameter form there is nobody to ask, and the answer is true.
        return !ParameterConfigForm || ParameterConfigForm->ProgramClosingQuery();
    };
    main->ToolWindows.ProgramEnding = [] {
        if (DefaultOperateControlPanel)
            DefaultOperateControlPanel->ProgramEnding();
        if (ParameterConfigForm)
            ParameterConfigForm->ProgramEnding();
    };
    Create(CustomMonitorForm, main)->Host = main->ToolHost;
    main->ToolWindows.ConnectionEnding = [] {
        if (ParameterConfigForm)
            ParameterConfigForm->ConnectionEnding();
        if (CustomMonitorForm)
            CustomMonitorForm->ConnectionEnding();
    };
    main->ToolWindows.ShowParameterMonitor = [] {
        if (CustomMonitorForm)
            CustomMonitorForm->ShowMonitor();
    };
    Create(NetworkParameterSelectionDialog, main)->Host = main->ToolHost;
    TFaultLogInterfaceForm* faultLog = Create(FaultLogInterfaceForm, main);
    faultLog->Host = main->ToolHost;
    Create(DebugCommunicationForm, main);
    WireTools(main, properties, parameterView, storeRecall, faultLog);
}

TApplicationWindows::~TApplicationWindows()
{
    // Works from the back: of A, B and C, created in that order, C goes first. A window is
    // destroyed before its global is cleared, so its destructor can still use that global, while
    // those of later windows are null by then. Windows parented to the main window are gone before
    // it, so Qt does not delete them a second time as its children.
    while (!Windows.empty()) {
        TWindow window = std::move(Windows.back());
        Windows.pop_back();
        window.Window.reset();
        window.ClearGlobal();
    }
}

QStringList TApplicationWindows::CreationOrder() const
{
    QStringList names;
    // metaObject is virtual, so this gives the name of the real class although the entry holds a
    // plain QObject.
    for (const TWindow& window : Windows)
        names.append(QString::fromLatin1(window.Window->metaObject()->className()));
    return names;
}
