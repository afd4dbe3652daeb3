#pragma once
// The tools without the application: a program folder, the workspace store,
// the communication interface on a line of the test's choice, a host in the
// main window's place that counts the commands the tools give it, a desktop
// that makes the drive windows, and the tool windows, hooked to the drive
// windows as the program hooks them. Every modal interaction is answered by a
// scripted responder.
#include "ComPortRegistry.h"
#include "CommunicationInterface.h"
#include "CustomMonitorForm.h"
#include "DefaultOperateControlPanel.h"
#include "DeviceType.h"
#include "EventWait.h"
#include "FakeDriveLine.h"
#include "FakeSerialLine.h"
#include "FaultLogInterfaceForm.h"
#include "NetworkParameterSelectionDialog.h"
#include "ParameterConfigForm.h"
#include "ParameterModificationDialog.h"
#include "ParameterSetStoreRecallInterface.h"
#include "ProgramFolder.h"
#include "ProgramInterface.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "ScriptedResponder.h"
#include "SerialPort.h"
#include "SimulatedDriveLine.h"
#include "TextConstants.h"
#include "ToolHost.h"
#include "ToolWiring.h"
#include "ValueEntry.h"
#include "WorkspaceSetupState.h"
#include "WorkspaceWindows.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QList>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

// A frame from its hex text, with its CRC.
inline QByteArray Frame(const char* hex)
{
    return TSimulatedDriveLine::WithCrc(QByteArray::fromHex(hex));
}

// The main window as the tools see it: its online state and language are the
// workspace store's, as the main window's are; the commands a tool gives it
// are counted, and a test may make the online switch do something.
class TFakeToolHost : public TToolHost {
public:
    bool IsOnline() const override { return ProjectDB && ProjectDB->Online; }
    int LanguageIndex() const override { return ProjectDB ? ProjectDB->LanguageIndex : 0; }
    void SwitchOnlineOffline(QObject* Sender) override
    {
        SwitchSenders.append(Sender);
        if (OnSwitch)
            OnSwitch(Sender);
    }
    // Runs the drive window's own Save Parameter Set command, as the main
    // window's does.
    void SaveParameterSet(TQuillonDeviceForm* Form) override
    {
        SavedSets.append(Form);
        if (Form)
            Form->StoreRecallPopupItemEvent(Form->SaveParameterSetPopupItem);
    }
    QIcon OnlineImage() const override { return OnlineIcon; }
    QIcon OfflineImage() const override { return OfflineIcon; }
    TFrameMetrics FrameMetrics() const override { return Metrics; }

    // The state changes as after a command of the main window, which tells the tools.
    void SetOnline(bool online)
    {
        ProjectDB->Online = online;
        Q_EMIT OnlineChanged(online);
    }
    void SetLanguage(int index)
    {
        ProjectDB->LanguageIndex = index;
        Q_EMIT LanguageChanged(index);
    }

    QList<QObject*> SwitchSenders;
    QList<TQuillonDeviceForm*> SavedSets;
    std::function<void(QObject*)> OnSwitch;
    QIcon OnlineIcon, OfflineIcon;
    // A main window of three quarters of a 1024 x 768 screen.
    TFrameMetrics Metrics{QSize(768, 652), 50, 22};
};

// The window that hosts the drive windows, as the workspace store sees it:
// it makes them as the main window does, on a client area of its own, and
// remembers what the store asked of it besides.
class TToolDesktop : public IWorkspaceWindows {
public:
    TToolDesktop()
    {
        Area = new QMdiArea(&Window);
        Window.setCentralWidget(Area);
        Window.resize(768, 652);
    }

    TQuillonDeviceForm* CreateDeviceWindow(const TDeviceType& Drive) override
    {
        ProjectDB->EnsureDPFLoaded(Drive.DPFFileName);
        auto* form = new TQuillonDeviceForm;
        Area->addSubWindow(form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                     | Qt::WindowMinimizeButtonHint);
        form->FormCreate(CellSize);
        form->Device->Set(Drive.Name, Drive.NodeAddress, Drive.DPFFileName, Drive.Description);
        form->UpdateCaption();
        form->UpdateDescription();
        form->ChangeDPF(Drive.DPFFileName);
        return form;
    }
    void PositionDeviceWindow(int Slot) override
    {
        if (!ProjectDB || Slot < 0 || Slot >= ProjectDB->DeviceCount)
            return;
        if (TQuillonDeviceForm* form = ProjectDB->DeviceForms[size_t(Slot)])
            form->MoveTo((Slot % 3) * CellSize.width(), (Slot / 3) * CellSize.height());
    }
    void ShowAddingDriveStatus(const QString& FileName) override { Status = FileName; }
    void ClearStatusMessage() override { Status.clear(); }
    void UpdateCaption() override { ++CaptionUpdates; }
    void UpdateMenuState() override { ++MenuStateUpdates; }
    void ShowSplashAndOpenPort() override {}
    int ChooseWorkspace(QString&) override { return wssEnd; }
    void AutoDetectNetwork() override {}
    bool AddFirstDrive() override { return false; }

    // The drive windows go before the store: their closing takes them out of
    // its slots and drops the monitor entries that point into them.
    void CloseDriveWindows()
    {
        const QList<QMdiSubWindow*> windows = Area->subWindowList();
        for (QMdiSubWindow* window : windows)
            delete window;
    }

    QMainWindow Window;
    QMdiArea* Area = nullptr;
    QSize CellSize{250, 270};
    QString Status;
    int CaptionUpdates = 0;
    int MenuStateUpdates = 0;
};

class TToolFixture {
public:
    // InMemory: a line in memory whose timer and replies the test drives.
    // Simulated: the real serial component against a simulated drive line.
    // Drives: the line in memory with simulated drives on it.
    enum TLine { InMemory, Simulated, Drives };

    // SimulatedTimeoutMs: the reply time-out on the simulated line, where a
    // loaded machine may need time to answer.
    explicit TToolFixture(TLine line = InMemory, int SimulatedTimeoutMs = 100)
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        SetFolderPaths(Folder.Dir.path());
        Store = std::make_unique<TProjectDatabase>();
        ProjectDB = Store.get();
        ProjectDB->Windows = &Desktop;
        // What the main window's first activation does before the start-up
        // sequence: the settings, the DPF registry, the line taken as connected.
        ProjectDB->LoadSettings();
        ProjectDB->ReadDPFRegistry();
        ProjectDB->Connected = true;
        Desktop.Window.show();

        if (line == Drives) {
            auto port = std::make_unique<TFakeDriveLine>();
            DriveLine = port.get();
            Line = DriveLine;
            OwnComm = std::make_unique<TCommunicationInterface>(std::move(port));
            OwnComm->SetComPort(1);
        } else if (line == InMemory) {
            auto port = std::make_unique<TFakeSerialLine>();
            Line = port.get();
            OwnComm = std::make_unique<TCommunicationInterface>(std::move(port));
        } else {
            Sim = std::make_unique<TSimulatedDriveLine>();
            AppendComPort(Folder.RegistryPath, 1, Sim->SlavePath());
            OwnComm = std::make_unique<TCommunicationInterface>(std::make_unique<platform::TSerialPort>());
            OwnComm->SetComPort(1);
        }
        Comm = OwnComm.get();
        Comm->SetTimeoutMs(line == Simulated ? SimulatedTimeoutMs : 100);
        CommunicationInterface = Comm;
        Comm->OpenPort();
        if (line != InMemory) {
            // The probes' time-outs fire as soon as the program is idle (or
            // after the real ones on the pseudo-terminal).
            if (!WaitUntil([this] { return !Comm->IsEchoProbeRunning(); }, 10000))
                qFatal("the echo probe did not end");
            if (Line)
                Line->Sent.clear();
        } else {
            for (int probe = 0; probe < TCommunicationInterface::MaxEchoProbes; ++probe)
                Line->FireTimer();
            Line->Sent.clear();
        }

        MakeTools();
    }
    ~TToolFixture()
    {
        TQuillonDeviceForm::Tools = {};
        while (!Tools.empty()) {
            TTool tool = std::move(Tools.back());
            Tools.pop_back();
            tool.Window.reset();
            tool.ClearGlobal();
        }
        // The drive windows close after the interface has gone, as when the
        // program ends.
        CommunicationInterface = nullptr;
        OwnComm.reset();
        Desktop.CloseDriveWindows();
        ProjectDB = nullptr;
        Store.reset();
        SetFolderPaths(QString());
    }
    TToolFixture(const TToolFixture&) = delete;
    TToolFixture& operator=(const TToolFixture&) = delete;

    // A drive window for the sample DPF file, stored and placed as a drive
    // added by hand is.
    TQuillonDeviceForm* AddDrive(const QString& name, qint16 node, const QString& dpf = QString())
    {
        TDeviceType drive;
        drive.Set(name, node, dpf.isEmpty() ? Folder.SampleDPF() : dpf, {});
        TQuillonDeviceForm* form = Desktop.CreateDeviceWindow(drive);
        Desktop.PositionDeviceWindow(ProjectDB->AddDeviceForm(form));
        return form;
    }

private:
    static void SetFolderPaths(const QString& folder)
    {
        auto path = [&folder](const QString& name) {
            return folder.isEmpty() ? QString() : platform::FolderPath(folder, name);
        };
        GraphicsPath = path(txt::GraphicsFolder);
        WorkspacePath = path(txt::WorkspaceFolder);
        DPFPath = path(txt::DPFFolder);
        ParameterSetsPath = path(txt::ParameterSetsFolder);
        HelpFilesPath = path(txt::HelpFilesFolder);
        HTMLReportsPath = path(txt::HTMLReportsFolder);
    }

    template <typename T> T* Make(T*& global)
    {
        auto window = std::make_unique<T>(&Desktop.Window);
        T* made = window.get();
        made->Host = &Host;
        global = made;
        Tools.push_back({std::move(window), [&global, made] {
                             if (global == made)
                                 global = nullptr;
                         }});
        return made;
    }

    // The tool windows in the program's order, and the drive windows' hooks
    // to them.
    void MakeTools()
    {
        TParameterSetStoreRecallInterface* storeRecall = Make(ParameterSetStoreRecallInterface);
        TParameterConfigForm* parameterView = Make(ParameterConfigForm);
        Make(ParameterModificationDialog);
        Make(DefaultOperateControlPanel);
        Make(CustomMonitorForm);
        Make(NetworkParameterSelectionDialog);
        TFaultLogInterfaceForm* faultLog = Make(FaultLogInterfaceForm);

        // As the program wires them; the main window's two commands are only recorded.
        WireToolWindows(parameterView, storeRecall, faultLog);
        auto& tools = TQuillonDeviceForm::Tools;
        tools.ControlCenterCommand = [this](QObject* sender) { ControlCenterCommands.append(sender); };
        tools.EditDeviceProperties = [this](TQuillonDeviceForm* form) { PropertiesEdited.append(form); };
    }

    struct TTool {
        std::unique_ptr<QObject> Window;
        std::function<void()> ClearGlobal;
    };

public:
    TProgramFolder Folder;
    std::unique_ptr<TScriptedResponder> Responder = std::make_unique<TScriptedResponder>();
    TFakeToolHost Host;
    TToolDesktop Desktop;
    std::unique_ptr<TProjectDatabase> Store;
    // The line in memory (InMemory, Drives), the drives on it (Drives) or
    // the simulated line on a pseudo-terminal (Simulated).
    TFakeSerialLine* Line = nullptr;
    TFakeDriveLine* DriveLine = nullptr;
    std::unique_ptr<TSimulatedDriveLine> Sim;
    TCommunicationInterface* Comm = nullptr;
    std::unique_ptr<TCommunicationInterface> OwnComm;
    TProgramInterface AppInterface;
    // The drive windows' commands that go to the main window.
    QList<QObject*> ControlCenterCommands;
    QList<TQuillonDeviceForm*> PropertiesEdited;

private:
    std::vector<TTool> Tools;
};
