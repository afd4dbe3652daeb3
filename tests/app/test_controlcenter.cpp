// The control center with the application around it, on the real serial
// component against a simulated drive line: the main window's Tools >
// Control Center command opens it on the active drive window, and the
// program ends while it runs without its closing chain.
#include "../tools/controlcenter/ControlCenterDrive.h"
#include "AppFixture.h"
#include "ComPortRegistry.h"
#include "CommunicationInterface.h"
#include "DefaultOperateControlPanel.h"
#include "ProgramInterface.h"
#include "QuillonMainForm.h"
#include "SimulatedDriveLine.h"
#include "TextConstants.h"

#include <QTest>
#include <memory>

using namespace controlcenter;

// The program's windows with a communication interface of their own on a
// simulated line, a drive window at node 5 and the control center. The
// interface outlives the windows, so that a test can see what still reaches
// the line after the program's end.
class TAppPanelFixture {
public:
    explicit TAppPanelFixture(const QString& fixture)
    {
        AppendComPort(App.Folder.RegistryPath, 1, Sim.SlavePath());
        Comm = std::make_unique<TCommunicationInterface>(std::make_unique<platform::TSerialPort>());
        Comm->SetComPort(1);
        Comm->SetTimeoutMs(100);
        CommunicationInterface = Comm.get();
        Comm->OpenPort();
        ProjectDB->Online = true;
        Drive = AddDrive(QStringLiteral("Drive1"), fixture);
        Panel = DefaultOperateControlPanel;
    }

    ~TAppPanelFixture()
    {
        // Gone without its closing chain and its message.
        if (Panel && Panel->isVisible())
            Panel->ProgramEnding();
    }

    // A drive window for the sample DPF or a fixture, every register of its
    // buffer on the simulated drive with its default.
    TQuillonDeviceForm* AddDrive(const QString& name, const QString& fixture, int node = Node)
    {
        TQuillonDeviceForm* form = App.AddDrive(name, qint16(node), DPFFile(App.Folder, fixture));
        HoldDefaults(Sim, form, node);
        return form;
    }

    TAppFixture App;
    TSimulatedDriveLine Sim;
    std::unique_ptr<TCommunicationInterface> Comm;
    TProgramInterface AppInterface;
    TQuillonDeviceForm* Drive = nullptr;
    TDefaultOperateControlPanel* Panel = nullptr;
};

class TestControlCenterInTheProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void openedFromTheToolsMenuStaysOnItsDrive();
    void programEndsWithTheWindowOpen_data();
    void programEndsWithTheWindowOpen();
};

void TestControlCenterInTheProgram::initTestCase()
{
    QVERIFY(TSimulatedDriveLine().IsValid());
}

void TestControlCenterInTheProgram::openedFromTheToolsMenuStaysOnItsDrive()
{
    TAppPanelFixture f(QStringLiteral("operate_no_scales.dpf"));
    f.App.Responder->AnswerBox(platform::mrYes);
    QuillonMainForm->ToolsControlPanelItemClick();
    QCOMPARE(f.App.Responder->Boxes.size(), 1);
    QCOMPARE(f.App.Responder->Boxes[0].Text, txt::ControlCenterWarning);
    QVERIFY(f.Panel->isVisible());
    QCOMPARE(f.Panel->DriveWindow(), f.Drive);
    QCOMPARE(f.Panel->State(), int(cpsRunning));

    TQuillonDeviceForm* other = f.AddDrive(QStringLiteral("Drive2"), QString(), 6);
    f.Panel->ShowFor(other);
    QCOMPARE(f.Panel->DriveWindow(), f.Drive);
    QCOMPARE(f.Panel->windowTitle(), QStringLiteral("Control Panel - Drive1 (Node 5)"));
    QCOMPARE(f.Panel->State(), int(cpsRunning));
}

void TestControlCenterInTheProgram::programEndsWithTheWindowOpen_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("fileExit");
    QTest::newRow("File > Exit, CL_WRITE items") << QString() << true;
    QTest::newRow("File > Exit, no CL_WRITE items") << QStringLiteral("operate_no_scales.dpf") << true;
    QTest::newRow("main window closed, CL_WRITE items") << QString() << false;
    QTest::newRow("main window closed, no CL_WRITE items") << QStringLiteral("operate_no_scales.dpf") << false;
}

// The program ends as it does for a user: the main window closes, the event
// loop is asked to end, then the windows are freed. The control center goes
// without its closing chain: no register read or written, no message, and
// after File > Exit the port stays closed.
void TestControlCenterInTheProgram::programEndsWithTheWindowOpen()
{
    QFETCH(QString, fixture);
    QFETCH(bool, fileExit);
    TAppPanelFixture f(fixture);
    SetRegisters(f.Sim, {{RegMaxFreq, 6000}, {RegNomCurrent, 73}, {RegCommand, 0x0013}});
    f.Panel->ShowFor(f.Drive);
    QTRY_COMPARE_WITH_TIMEOUT(f.Panel->State(), int(cpsRunning), Patience);
    f.App.Responder->Boxes.clear();

    qsizetype from = 0;
    QVERIFY(f.App.EndProgram([&f, &from, fileExit] {
        from = f.Sim.Requests.size();
        if (fileExit)
            QuillonMainForm->FileExitItem->trigger();
        else
            QuillonMainForm->close();
    }));
    f.Panel = nullptr;
    // Whatever was still on its way has reached the drive.
    QTRY_VERIFY_WITH_TIMEOUT(f.Comm->IsLineFree(), Patience);

    QCOMPARE(ChainFrames(f.Sim, from, false), QStringList{});
    QCOMPARE(BoxTexts(*f.App.Responder), QStringList{});
    QCOMPARE(f.Sim.Register(Node, RegCommand), quint16(0x0013));
    if (fileExit)
        QVERIFY(!f.Comm->IsPortOpen());
}

QTEST_MAIN(TestControlCenterInTheProgram)
#include "test_controlcenter.moc"
