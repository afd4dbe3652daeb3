#include "ApplicationWindows.h"

#include "AdvancedOptionsDialog.h"
#include "CommunicationInterface.h"
#include "CommunicationProperties.h"
#include "CustomMonitorForm.h"
#include "DPFRegistryForm.h"
#include "DebugCommunicationForm.h"
#include "DefaultOperateControlPanel.h"
#include "DevicePropertiesDialog.h"
#include "MainWindowToolHost.h"
#include "FaultLogInterfaceForm.h"
#include "NetworkCheckIndicatorForm.h"
#include "NetworkParameterSelectionDialog.h"
#include "ParameterConfigForm.h"
#include "ParameterModificationDialog.h"
#include "ParameterSetStoreRecallInterface.h"
#include "ProjectSelectionForm.h"
#include "QuillonAboutBox.h"
#include "QuillonMainForm.h"
#include "SplashScreenForm.h"

template <typename T, typename... Args> T* TApplicationWindows::Create(T*& global, Args&&... args)
{
    auto window = std::make_unique<T>(std::forward<Args>(args)...);
    T* created = window.get();
    global = created;
    Windows.push_back({std::move(window), [&global, created] {
                           if (global == created)
                               global = nullptr;
                       }});
    return created;
}

TApplicationWindows::TApplicationWindows(std::optional<QSize> screenSize)
{
    // The main window first: its creation sets the folder paths and the
    // workspace store, which the others may use.
    TQuillonMainForm* main = Create(QuillonMainForm, nullptr, screenSize);
    Create(ProjectSelectionForm, main);
    Create(QuillonAboutBox, main);
    Create(DevicePropertiesDialog, main);
    TCommunicationInterface* communication = Create(CommunicationInterface);
    // Settings changed in the port dialog that OpenPort shows itself reach
    // the status bar too.
    QObject::connect(communication, &TCommunicationInterface::PortSettingsChanged, main,
                     &TQuillonMainForm::UpdateCommStatus);
    Create(CommunicationProperties, main);
    Create(ParameterSetStoreRecallInterface, main);
    Create(AdvancedOptionsDialog, main);
    Create(ParameterConfigForm, main)->Host = main->ToolHost;
    Create(ParameterModificationDialog, main)->Host = main->ToolHost;
    Create(DPFRegistryForm, main);
    Create(NetworkCheckIndicatorForm, main);
    Create(SplashScreenForm, main);
    Create(DefaultOperateControlPanel, main);
    Create(CustomMonitorForm, main);
    Create(NetworkParameterSelectionDialog, main);
    Create(FaultLogInterfaceForm, main);
    Create(DebugCommunicationForm, main);
}

TApplicationWindows::~TApplicationWindows()
{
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
    for (const TWindow& window : Windows)
        names.append(QString::fromLatin1(window.Window->metaObject()->className()));
    return names;
}
