// The control center on a drive at node 5 of simulated drives in memory: the
// opening chain over DPF variants with its exact requests and end states,
// the read-modify-write values, the bar scales, the closing chain in its
// cases, the lamp rules, the commands and frequency chains, and the drive
// window going away while the window runs.
#include "BarGraph.h"
#include "CommunicationInterface.h"
#include "ControlCenterDrive.h"
#include "DefaultOperateControlPanel.h"
#include "DPFDefinition.h"
#include "ParameterData.h"
#include "TextConstants.h"
#include "ToolFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QGroupBox>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

using namespace controlcenter;

namespace {

const QString InitFailed =
    QStringLiteral("Control Panel was unable to be initialized\nbecause communication conflicts occurred!");

QColor Blue() { return QColor(0, 0, 255); }
QColor Lime() { return QColor(0, 255, 0); }
QColor Face() { return TDefaultOperateControlPanel::ButtonFace(); }

} // namespace

Q_DECLARE_METATYPE(controlcenter::TRegisters)

// The tools on simulated drives in memory, whose reply time-outs fire as
// soon as the program waits for nothing else, a drive window at node 5 and
// the control center.
class TPanelFixture : public TToolFixture {
public:
    explicit TPanelFixture(const QString& fixture = QString())
        : TToolFixture(TToolFixture::Drives), Drives(DriveLine->Drives)
    {
        ProjectDB->Online = true;
        Drive = AddDrive(QStringLiteral("Drive1"), fixture);
        Panel = DefaultOperateControlPanel;
    }

    ~TPanelFixture()
    {
        // Gone without its closing chain and its message.
        if (Panel && Panel->isVisible())
            Panel->ProgramEnding();
    }

    // A drive window at node 5 for the sample DPF or a fixture, every
    // register of its buffer on the simulated drive with its default.
    TQuillonDeviceForm* AddDrive(const QString& name, const QString& fixture, int node = Node)
    {
        TQuillonDeviceForm* form = TToolFixture::AddDrive(name, qint16(node), DPFFile(Folder, fixture));
        HoldDefaults(Drives, form, node);
        return form;
    }

    void Set(const TRegisters& registers) { SetRegisters(Drives, registers); }

    TPARAMETER_DATA* Cell(int number) const { return Drive->Cell(Drive->FindParameterByNumber(number)); }

    QStringList ChainFrames(qsizetype from = 0) const { return controlcenter::ChainFrames(Drives, from, false); }
    QStringList CommandFrames(qsizetype from) const { return controlcenter::ChainFrames(Drives, from, true); }
    QStringList BoxTexts() const { return controlcenter::BoxTexts(*Responder); }

    // Opens the control center and waits until it runs.
    void OpenRunning()
    {
        Panel->ShowFor(Drive);
        QTRY_COMPARE_WITH_TIMEOUT(Panel->State(), int(cpsRunning), Patience);
    }

    // Under PC control: the status register says so and a tick has shown it.
    void TakePCControl()
    {
        Cell(50)->Value = 0x0020;
        Cell(50)->Status = 0;
        Panel->ControlPanelTimerTimer();
        QVERIFY(Panel->UnderPCControl());
    }

    // Running under PC control, the command register holding 0x0013.
    void OpenForCommands()
    {
        Set({{RegMaxFreq, 6000}, {RegNomCurrent, 73}, {RegCommand, 0x0013}, {RegStatus, 0x0020}});
        OpenRunning();
        TakePCControl();
        Cell(49)->Value = 0x0013;
    }

    // Running for commands, both frequencies typed, External Freq 1 chosen.
    void OpenForFrequencies()
    {
        OpenForCommands();
        Panel->FREQ1EditBox->setText(QStringLiteral("12.34"));
        Panel->FREQ2EditBox->setText(QStringLiteral("23.45"));
        Panel->FEXT1RadioButton->setChecked(true);
    }

    // The painting timer runs.
    bool Ticking() const { return Panel->findChild<QTimer*>(QStringLiteral("ControlPanelTimer"))->isActive(); }

    // Waits until the command chain and the clicks queued behind it are done.
    void WaitForCommands()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!Panel->CommandInFlight() && Panel->QueuedClickCount() == 0, Patience);
    }

    TSimulatedDrives& Drives;
    TQuillonDeviceForm* Drive = nullptr;
    TDefaultOperateControlPanel* Panel = nullptr;
};

class TestDefaultOperateControlPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openingChain_data();
    void openingChain();
    void readModifyWrite_data();
    void readModifyWrite();
    void barScaling_data();
    void barScaling();
    void closingWhileRunning_data();
    void closingWhileRunning();
    void closingWithoutCloseItemsClosesAtOnce();
    void closingDuringTheOpeningChain();
    void lampTickRules_data();
    void lampTickRules();
    void valueBoxesAndStatusBar();
    void commandsOneAfterAnother();
    void frequencyChains();
    void driveWindowGoesWhileRunning_data();
    void driveWindowGoesWhileRunning();
    void reopeningOnADriveWithoutScaleItems();
    void viewFaultLog();
    void escapeDoesNotClose();
    void everyOpeningStartsNeutral();
    void failedCommandDropsTheClicksBehindIt_data();
    void failedCommandDropsTheClicksBehindIt();
    void frequencyScaleAboveTheSignedRange_data();
    void frequencyScaleAboveTheSignedRange();
    void clicksQueuedBeforeTheClosingAreDropped();
    void closingStopIsTheLastCommand_data();
    void closingStopIsTheLastCommand();
};

void TestDefaultOperateControlPanel::openingChain_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<TRegisters>("registers");
    QTest::addColumn<int>("missingRegister");     // the drive answers it with exception 2
    QTest::addColumn<QString>("silentFrom");      // the drive falls silent at this request
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("state");
    QTest::addColumn<TRegisters>("after");        // registers of the drive afterwards
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("iniCell");             // the first INI_WRITE cell afterwards, -1 unchecked

    const TRegisters sample = {{RegMaxFreq, 6000}, {RegNomCurrent, 73}, {RegIni1, 0x0100}, {RegIni2, 0}};
    const QStringList failed = {InitFailed, txt::ControlCenterStopNotice};

    QTest::newRow("no scale or write items: running without a request")
        << QStringLiteral("operate_no_scales.dpf") << TRegisters{} << 0 << QString() << QStringList{}
        << int(cpsRunning) << TRegisters{} << QStringList{} << -1;
    QTest::newRow("sample: both scales read, two INI_WRITE items read and written")
        << QString() << sample << 0 << QString()
        << QStringList{Read(RegMaxFreq), Read(RegNomCurrent), Read(RegIni1), Write(RegIni1, 0x14), Read(RegIni2),
                       Write(RegIni2, 1)}
        << int(cpsRunning) << TRegisters{{RegIni1, 0x14}, {RegIni2, 1}} << QStringList{} << 0x0100;
    QTest::newRow("four INI_WRITE_1 lines: the first three")
        << QStringLiteral("operate_four_ini.dpf")
        << TRegisters{{RegMaxFreq, 12001}, {RegNomCurrent, 0}, {RegIni1, 0x1234}, {RegIni2, 0xF0},
                      {RegFreq1, 3000}, {RegFreq2, 777}}
        << 0 << QString()
        << QStringList{Read(RegMaxFreq), Read(RegNomCurrent), Read(RegIni1), Write(RegIni1, 0xEDFA), Read(RegIni2),
                       Write(RegIni2, 1), Read(RegFreq1), Write(RegFreq1, 3000)}
        << int(cpsRunning) << TRegisters{{RegIni1, 0xEDFA}, {RegIni2, 1}, {RegFreq1, 3000}, {RegFreq2, 777}}
        << QStringList{} << 0x1234;
    QTest::newRow("the first INI read fails")
        << QString() << sample << RegIni1 << QString()
        << QStringList{Read(RegMaxFreq), Read(RegNomCurrent), Read(RegIni1)} << int(cpsInitFailed)
        << TRegisters{{RegIni2, 0}} << failed << -1;
    QTest::newRow("the second INI read times out")
        << QString() << sample << 0 << Read(RegIni2)
        << QStringList{Read(RegMaxFreq), Read(RegNomCurrent), Read(RegIni1), Write(RegIni1, 0x14), Read(RegIni2)}
        << int(cpsInitFailed) << TRegisters{{RegIni1, 0x14}} << failed << 0x0100;
    QTest::newRow("the MAXFREQ read times out")
        << QString() << sample << 0 << Read(RegMaxFreq) << QStringList{Read(RegMaxFreq)} << int(cpsInitFailed)
        << TRegisters{{RegIni1, 0x0100}} << failed << -1;
}

void TestDefaultOperateControlPanel::openingChain()
{
    QFETCH(QString, fixture);
    QFETCH(TRegisters, registers);
    QFETCH(int, missingRegister);
    QFETCH(QString, silentFrom);
    QFETCH(QStringList, frames);
    QFETCH(int, state);
    QFETCH(TRegisters, after);
    QFETCH(QStringList, boxes);
    QFETCH(int, iniCell);

    TPanelFixture f(fixture);
    f.Set(registers);
    if (missingRegister)
        f.Drives.Drive(Node).Registers.erase(missingRegister);
    if (!silentFrom.isEmpty()) {
        QObject::connect(&f.Drives, &TSimulatedDrives::RequestReceived, &f.Drives, [&f, silentFrom](const QByteArray& frame) {
            if (QString::fromLatin1(frame.chopped(2).toHex()) == silentFrom)
                f.Drives.Drive(Node).Silent = true;
        });
    }
    for (int k = 0; k < boxes.size(); ++k)
        f.Responder->AnswerBox(platform::mrOk);

    f.Panel->ShowFor(f.Drive);
    QVERIFY(!f.Panel->PCControlCmdButton->isEnabled() || f.Panel->State() == cpsRunning);
    QTRY_COMPARE_WITH_TIMEOUT(f.Panel->State(), state, Patience);
    if (state == cpsInitFailed)
        QTRY_VERIFY_WITH_TIMEOUT(!f.Panel->isVisible(), Patience);
    QCOMPARE(f.ChainFrames(), frames);
    for (const auto& [address, value] : after)
        QCOMPARE(f.Drives.Register(Node, address), quint16(value));
    QCOMPARE(f.BoxTexts(), boxes);
    // The cell of an INI_WRITE item keeps the value read, not the one written.
    if (iniCell >= 0)
        QCOMPARE(f.Cell(53)->Value, quint16(iniCell));

    if (state == cpsRunning) {
        QVERIFY(f.Panel->isVisible());
        QCOMPARE(f.Panel->windowTitle(), QStringLiteral("Control Panel - Drive1 (Node 5)"));
        QVERIFY(f.Ticking());
        QVERIFY(f.Panel->Polling());
        QCOMPARE(f.Panel->PolledCount(), f.Drive->DPFDefinition->Operate->PolledCount);
        QCOMPARE(f.Comm->PollingList().Count(), f.Drive->DPFDefinition->Operate->PolledCount);
        QVERIFY(f.Panel->PCControlCmdButton->isEnabled());
        QVERIFY(f.Panel->DriveControlCmdButton->isEnabled());
    } else {
        QVERIFY(!f.Panel->Polling());
        QCOMPARE(f.Comm->PollingList().Count(), 0);
        QVERIFY(!f.Ticking());
    }
}

void TestDefaultOperateControlPanel::readModifyWrite_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<int>("written");
    QTest::newRow("mask, bits and invert") << 0x1234 << 0xFF00 << 0x0005 << true << 0xEDFA;
    QTest::newRow("stop") << 0x0012 << 0xFFF0 << 0x0001 << false << 0x0011;
    QTest::newRow("stop inverted") << 0x0012 << 0xFFF0 << 0x0001 << true << 0xFFEE;
    QTest::newRow("mask 0: the bits alone") << 0xFFFF << 0x0000 << 0x0014 << false << 0x0014;
    QTest::newRow("mask all, no bits: unchanged") << 0x0BB8 << 0xFFFF << 0x0000 << false << 0x0BB8;
    QTest::newRow("source bits replace the source field") << 0x0523 << 0xF0FF << 0x0300 << false << 0x0323;
}

void TestDefaultOperateControlPanel::readModifyWrite()
{
    QFETCH(int, value);
    QFETCH(int, mask);
    QFETCH(int, bits);
    QFETCH(bool, invert);
    QFETCH(int, written);
    QCOMPARE(OperateWriteValue(quint16(value), quint16(mask), quint16(bits), invert), quint16(written));
}

void TestDefaultOperateControlPanel::barScaling_data()
{
    QTest::addColumn<double>("maxFreq");
    QTest::addColumn<double>("nomCurrent");
    QTest::addColumn<double>("freqTick");
    QTest::addColumn<double>("currentScale");
    QTest::addColumn<double>("currentTick");
    // The colour at the foot of each bar showing 42.5: none (invalid) where
    // the scale cannot show it; red where the current is above nominal.
    QTest::addColumn<QColor>("freqBar");
    QTest::addColumn<QColor>("currentBar");
    const QColor green(Qt::darkGreen), red(Qt::red), none;
    QTest::newRow("defaults 60 Hz, 50 A") << 60.0 << 50.0 << 10.0 << 100.0 << 25.0 << green << green;
    QTest::newRow("120.00 Hz, 7.3 A") << 120.0 << 7.3 << 10.0 << 14.6 << 3.6 << green << red;
    QTest::newRow("120.01 Hz") << 120.01 << 7.3 << 15.0 << 14.6 << 3.6 << green << red;
    QTest::newRow("180.00 Hz") << 180.0 << 7.3 << 15.0 << 14.6 << 3.6 << green << red;
    QTest::newRow("180.01 Hz") << 180.01 << 7.3 << 20.0 << 14.6 << 3.6 << green << red;
    QTest::newRow("scale 0") << 0.0 << 0.0 << 10.0 << 0.0 << 0.0 << none << none;
    QTest::newRow("negative scales") << -60.0 << -7.3 << 10.0 << -14.6 << -3.7 << none << none;
}

void TestDefaultOperateControlPanel::barScaling()
{
    QFETCH(double, maxFreq);
    QFETCH(double, nomCurrent);
    QFETCH(double, freqTick);
    QFETCH(double, currentScale);
    QFETCH(double, currentTick);
    QFETCH(QColor, freqBar);
    QFETCH(QColor, currentBar);

    TPanelFixture f;
    TDefaultOperateControlPanel* panel = f.Panel;
    panel->ScaleBarGraphs(maxFreq, nomCurrent);
    for (TBarGraph* bar : {panel->OutputFreqBarGraph, panel->CommandFreqBarGraph}) {
        QCOMPARE(bar->BarScaleMax, maxFreq);
        QCOMPARE(bar->BarTickSpace(), freqTick);
    }
    TBarGraph* current = panel->OutputCurrentBarGraph;
    QVERIFY(qFuzzyCompare(1.0 + current->BarScaleMax, 1.0 + currentScale));
    QVERIFY(qFuzzyCompare(1.0 + current->BarTickSpace(), 1.0 + currentTick));
    QCOMPARE(current->BarHighAlarmValue, nomCurrent);
    QCOMPARE(current->BarLowAlarmValue, 0.0);
    QCOMPARE(current->BarSetpointValue, 0.0);
    QVERIFY(current->BarAlarmMarksEnable);
    // Every scale paints its bar: the foot of the bar in the value's colour,
    // or empty (the bar area's own colour) where the scale cannot show it.
    for (TBarGraph* bar : {panel->OutputFreqBarGraph, panel->CommandFreqBarGraph, current}) {
        bar->resize(100, 160);
        const double value = 42.5;
        bar->UpdateDynData(&value);
        const QImage image = bar->grab().toImage();
        QStringList tickLabels;
        for (const double tick : TBarGraph::TickValues(bar->BarScaleMax, bar->BarTickSpace()))
            tickLabels << QString::number(tick);
        const QRect area =
            TBarGraph::LayoutFor(image.size(), QFontMetrics(bar->font()), bar->BarAlarmMarksEnable, tickLabels).BarArea;
        const QColor expected = bar == current ? currentBar : freqBar;
        const QColor foot = image.pixelColor(area.center().x(), area.bottom() - 2);
        QCOMPARE(foot, expected.isValid() ? expected : bar->palette().color(QPalette::Active, QPalette::Base));
    }
}

void TestDefaultOperateControlPanel::closingWhileRunning_data()
{
    QTest::addColumn<int>("missingRegister");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("commandRegister");
    // CL_WRITE_1: register 601, mask 0xFFE8, bits 4; CL_WRITE_2: 606, mask 0, bits 0.
    QTest::newRow("both CL_WRITE registers")
        << 0 << QStringList{Read(RegCommand), Write(RegCommand, 0x0004), Read(RegIni2), Write(RegIni2, 0)} << 0x0004;
    QTest::newRow("a CL_WRITE register the drive lacks is skipped")
        << RegIni2 << QStringList{Read(RegCommand), Write(RegCommand, 0x0004), Read(RegIni2)} << 0x0004;
}

void TestDefaultOperateControlPanel::closingWhileRunning()
{
    QFETCH(int, missingRegister);
    QFETCH(QStringList, frames);
    QFETCH(int, commandRegister);

    TPanelFixture f;
    f.Set({{RegMaxFreq, 6000}, {RegNomCurrent, 73}, {RegCommand, 0x0013}});
    f.OpenRunning();
    if (missingRegister)
        f.Drives.Drive(Node).Registers.erase(missingRegister);
    const qsizetype from = f.Drives.Requests.size();
    f.Responder->AnswerBox(platform::mrOk);

    f.Panel->close();
    // Refused: the closing chain runs first.
    QVERIFY(f.Panel->isVisible());
    QCOMPARE(f.Panel->State(), int(cpsCloseWriteRead));
    QVERIFY(f.Responder->Boxes.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!f.Panel->isVisible(), Patience);

    QCOMPARE(f.Panel->State(), int(cpsCloseDone));
    QCOMPARE(f.ChainFrames(from), frames);
    QCOMPARE(f.Drives.Register(Node, RegCommand), quint16(commandRegister));
    QCOMPARE(f.BoxTexts(), QStringList{txt::ControlCenterStopNotice});
    QCOMPARE(f.Responder->Boxes[0].Caption, txt::Information);
    QCOMPARE(f.Responder->Boxes[0].Icon, platform::TMsgIcon::Information);
    QCOMPARE(f.Comm->PollingList().Count(), 0);
    QVERIFY(!f.Panel->Polling());
    QVERIFY(!f.Ticking());
    QCOMPARE(f.Panel->PendingCommandSlot(), -1);
    QCOMPARE(f.Panel->ChainItemCount(), 0);
    QVERIFY(!f.Panel->HoldsDriveData());
}

void TestDefaultOperateControlPanel::closingWithoutCloseItemsClosesAtOnce()
{
    TPanelFixture f(QStringLiteral("operate_no_scales.dpf"));
    f.OpenRunning();
    f.Responder->AnswerBox(platform::mrOk);
    f.Panel->close();
    QVERIFY(!f.Panel->isVisible());
    QCOMPARE(f.BoxTexts(), QStringList{txt::ControlCenterStopNotice});
    QCOMPARE(f.Comm->PollingList().Count(), 0);
    QCOMPARE(f.ChainFrames(), QStringList{});
}

// A close request while the MAXFREQ read is still out: its late reply must
// not pass for the CL_WRITE read, and no command goes out before running.
void TestDefaultOperateControlPanel::closingDuringTheOpeningChain()
{
    TPanelFixture f;
    f.Set({{RegMaxFreq, 6000}, {RegCommand, 0x0013}});
    f.Panel->ShowFor(f.Drive);
    QCOMPARE(f.Panel->State(), int(cpsReadMaxFreq));
    // The MAXFREQ read is on the line, its reply not yet back: the drives
    // take a frame from the event loop, which has not run since.
    QCOMPARE(QString::fromLatin1(f.Line->Sent.last().chopped(2).toHex()), Read(RegMaxFreq));
    QVERIFY(!f.ChainFrames().contains(Read(RegMaxFreq)));
    QVERIFY(!f.Panel->PCControlCmdButton->isEnabled());
    QVERIFY(!f.Panel->DriveControlCmdButton->isEnabled());
    f.Panel->GeneralCommandButtonClick(f.Panel->StopCmdButton);
    f.Panel->UpdateFreqCmdClick();
    QCOMPARE(f.Panel->PendingCommandSlot(), -1);

    f.Responder->AnswerBox(platform::mrOk);
    f.Panel->close();
    QVERIFY(f.Panel->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!f.Panel->isVisible(), Patience);

    QCOMPARE(f.ChainFrames(), (QStringList{Read(RegMaxFreq), Read(RegCommand), Write(RegCommand, 0x0004),
                                           Read(RegIni2), Write(RegIni2, 0)}));
    QCOMPARE(f.BoxTexts(), QStringList{txt::ControlCenterStopNotice});
    QCOMPARE(f.Comm->PollingList().Count(), 0);
    QCOMPARE(f.Panel->State(), int(cpsCloseDone));
}

void TestDefaultOperateControlPanel::lampTickRules_data()
{
    QTest::addColumn<int>("status");           // register 50
    QTest::addColumn<bool>("pcControl");
    QTest::addColumn<QColor>("fext1Lamp");
    QTest::addColumn<QColor>("fext2Lamp");
    QTest::addColumn<QColor>("driveLamp");     // DRIVE STATUS: PC bit inverted
    QTest::addColumn<QColor>("forwardLamp");
    // PC STATUS is bit 5; the source field 0x0F00 holds 0x100 for external 2.
    QTest::newRow("PC control, external 2, forward") << 0x0121 << true << Face() << Blue() << Face() << Lime();
    QTest::newRow("drive control: source lamps stay unlit") << 0x0101 << false << Face() << Face() << Blue() << Lime();
    QTest::newRow("PC control, nothing else") << 0x0020 << true << Blue() << Face() << Face() << Face();
}

void TestDefaultOperateControlPanel::lampTickRules()
{
    QFETCH(int, status);
    QFETCH(bool, pcControl);
    QFETCH(QColor, fext1Lamp);
    QFETCH(QColor, fext2Lamp);
    QFETCH(QColor, driveLamp);
    QFETCH(QColor, forwardLamp);

    TPanelFixture f(QStringLiteral("operate_no_scales.dpf"));
    f.OpenRunning();
    TDefaultOperateControlPanel* p = f.Panel;
    TPARAMETER_DATA* cell = f.Cell(50);
    cell->Value = quint16(status);
    cell->Status = 0;
    p->ControlPanelTimerTimer();

    QCOMPARE(p->UnderPCControl(), pcControl);
    QCOMPARE(TDefaultOperateControlPanel::LampColour(p->PCControlStatusIndicator), pcControl ? Blue() : Face());
    QCOMPARE(TDefaultOperateControlPanel::LampColour(p->FEXT2StatusIndicator), fext2Lamp);
    QCOMPARE(TDefaultOperateControlPanel::LampColour(p->DriveControlStatusIndicator), driveLamp);
    QCOMPARE(TDefaultOperateControlPanel::LampColour(p->FWDStatusIndicator), forwardLamp);
    QCOMPARE(TDefaultOperateControlPanel::LampColour(p->FEXT1StatusIndicator), fext1Lamp);
    // Enables follow PC control at the end of the same tick; handing over stays possible.
    for (QWidget* w : std::initializer_list<QWidget*>{p->FrequencyGroupBox, p->FEXT1RadioButton, p->FREQ1EditBox,
                                                      p->UpdateFreqCmd, p->FWDCmdButton, p->StopCmdButton,
                                                      p->REVCmdButton, p->FaultResetCmdButton})
        QCOMPARE(w->isEnabled(), pcControl);
    QVERIFY(p->PCControlCmdButton->isEnabled());
    QVERIFY(p->DriveControlCmdButton->isEnabled());
    QVERIFY(p->ViewFaultLogButton->isEnabled());

    // A cell whose last read failed keeps every lamp as it was.
    cell->Value = quint16(~status);
    cell->Status = 3;
    p->ControlPanelTimerTimer();
    QCOMPARE(TDefaultOperateControlPanel::LampColour(p->DriveControlStatusIndicator), driveLamp);
    QCOMPARE(TDefaultOperateControlPanel::LampColour(p->FWDStatusIndicator), forwardLamp);
    QCOMPARE(p->UnderPCControl(), pcControl);

    // Inverted lamp: DRIVE STATUS lights exactly when the PC bit is clear.
    cell->Status = 0;
    cell->Value = 0x0000;
    p->ControlPanelTimerTimer();
    QCOMPARE(TDefaultOperateControlPanel::LampColour(p->DriveControlStatusIndicator), Blue());
}

void TestDefaultOperateControlPanel::valueBoxesAndStatusBar()
{
    TPanelFixture f(QStringLiteral("operate_no_scales.dpf"));
    f.OpenRunning();
    TDefaultOperateControlPanel* p = f.Panel;
    f.Cell(51)->Value = 1234;
    f.Cell(12)->Value = 4250;   // output frequency, 2 decimals
    f.Cell(12)->Status = 0;
    p->ControlPanelTimerTimer();
    QCOMPARE(p->FREQ1EditBox->text(), f.Cell(51)->Parameter->FormatValue(1234, 0));
    QCOMPARE(p->OutputFreqBarGraph->Value(), 42.5);
    QVERIFY(!p->OutputFreqBarGraph->isEnabled());
    // Filled once: the user's typing stays.
    p->FREQ1EditBox->setText(QStringLiteral("7.5"));
    p->ControlPanelTimerTimer();
    QCOMPARE(p->FREQ1EditBox->text(), QStringLiteral("7.5"));

    // An error of a polled register: shown for this tick and two more.
    TRequestIdentity request;
    request.Node = Node;
    request.Address = RegStatus;
    request.Count = 1;
    request.Function = 3;
    request.RequesterId = ridControlPanel;
    request.Serial = 0xFFFFFFF0;
    p->OnError(request, ceTimeout, QString());
    const QString shown = QStringLiteral("Error Reading or Writing ") + LangText(f.Cell(50)->Parameter->Name) +
                          QStringLiteral(": ") + TCommunicationInterface::GetErrorText(ceTimeout);
    QCOMPARE(p->ControlPanelStatusText->text(), shown);
    // A screen reader finds the text among the status bar's parts.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(p->ControlPanelStatusBar);
    QVERIFY(bar);
    QStringList read;
    for (int k = 0; k < bar->childCount(); ++k)
        read << bar->child(k)->text(QAccessible::Name);
    QVERIFY2(read.contains(shown), qPrintable(read.join(u'|')));
    p->ControlPanelTimerTimer();
    p->ControlPanelTimerTimer();
    QCOMPARE(p->ControlPanelStatusText->text(), shown);
    p->ControlPanelTimerTimer();
    QCOMPARE(p->ControlPanelStatusText->text(), QString());
    request.Address = 12345;
    p->OnError(request, ceTimeout, QString());
    QCOMPARE(p->ControlPanelStatusText->text(), QStringLiteral("Error Reading or Writing Parameter"));
}

// Quick clicks go out one after another, each built from the value the one
// before left in the register.
void TestDefaultOperateControlPanel::commandsOneAfterAnother()
{
    TPanelFixture f;
    f.OpenForCommands();
    const qsizetype from = f.Drives.Requests.size();
    QTest::mouseClick(f.Panel->StopCmdButton, Qt::LeftButton);
    QTest::mouseClick(f.Panel->FWDCmdButton, Qt::LeftButton);
    QTest::mouseClick(f.Panel->DriveControlCmdButton, Qt::LeftButton);
    f.WaitForCommands();
    // Stop: (0x13 & 0xFFF8) | 4; Forward: (0x14 & 0xFFF8) | 1; Drive Control: 0x11 & 0xFFEF.
    QCOMPARE(f.CommandFrames(from),
             (QStringList{Write(RegCommand, 0x0014), Write(RegCommand, 0x0011), Write(RegCommand, 0x0001)}));
    QCOMPARE(f.Cell(49)->Value, quint16(0x0001));
    QCOMPARE(f.Panel->PendingCommandSlot(), -1);
}

void TestDefaultOperateControlPanel::frequencyChains()
{
    TPanelFixture f;
    f.OpenForFrequencies();
    TDefaultOperateControlPanel* p = f.Panel;

    // First press: the source alone; second: FREQ1, FREQ2, then the source.
    qsizetype from = f.Drives.Requests.size();
    p->UpdateFreqCmdClick();
    f.WaitForCommands();
    QCOMPARE(f.CommandFrames(from), QStringList{Write(RegCommand, 0x0013)});
    from = f.Drives.Requests.size();
    p->UpdateFreqCmdClick();
    f.WaitForCommands();
    QCOMPARE(f.CommandFrames(from),
             (QStringList{Write(RegFreq1, 1234), Write(RegFreq2, 2345), Write(RegCommand, 0x0013)}));

    // A second text that is no number stops the chain after FREQ1.
    p->FREQ2EditBox->setText(QStringLiteral("abc"));
    f.Responder->AnswerBox(platform::mrOk);
    from = f.Drives.Requests.size();
    p->UpdateFreqCmdClick();
    f.WaitForCommands();
    QCOMPARE(f.CommandFrames(from), QStringList{Write(RegFreq1, 1234)});
    QCOMPARE(f.Responder->Boxes.size(), 1);
    QCOMPARE(p->PendingCommandSlot(), -1);

    // External 2 twice: FREQ2 (now valid), then the source.
    p->FREQ2EditBox->setText(QStringLiteral("5"));
    p->FEXT2RadioButton->setChecked(true);
    from = f.Drives.Requests.size();
    p->UpdateFreqCmdClick();
    p->UpdateFreqCmdClick();
    f.WaitForCommands();
    QCOMPARE(f.CommandFrames(from),
             (QStringList{Write(RegCommand, 0x0113), Write(RegFreq2, 500), Write(RegCommand, 0x0113)}));

    // A preset speed writes its source every time.
    p->PSRadioButtons[2]->setChecked(true);
    from = f.Drives.Requests.size();
    p->UpdateFreqCmdClick();
    p->UpdateFreqCmdClick();
    f.WaitForCommands();
    QCOMPARE(f.CommandFrames(from), (QStringList{Write(RegCommand, 0x0413), Write(RegCommand, 0x0413)}));

    // A hidden frequency box is never parsed: the source alone goes out,
    // also on the second press.
    p->FEXT1RadioButton->setChecked(true);
    p->UpdateFreqCmdClick();
    f.WaitForCommands();
    p->FREQ1EditBox->setVisible(false);
    p->FREQ1EditBox->setText(QStringLiteral("not a number"));
    from = f.Drives.Requests.size();
    p->UpdateFreqCmdClick();
    f.WaitForCommands();
    QCOMPARE(f.CommandFrames(from), QStringList{Write(RegCommand, 0x0013)});
    QCOMPARE(f.Responder->Boxes.size(), 1);
}

void TestDefaultOperateControlPanel::driveWindowGoesWhileRunning_data()
{
    QTest::addColumn<bool>("windowCloses");
    QTest::newRow("the drive window closes") << true;
    QTest::newRow("the drive window replaces its buffer") << false;
}

// The window lets go of the cells and polling entries at once, still writes
// its CL_WRITE registers from what it copied, then closes.
void TestDefaultOperateControlPanel::driveWindowGoesWhileRunning()
{
    QFETCH(bool, windowCloses);
    TPanelFixture f;
    f.Set({{RegMaxFreq, 6000}, {RegNomCurrent, 73}, {RegCommand, 0x0013}});
    f.OpenRunning();
    const qsizetype from = f.Drives.Requests.size();
    f.Responder->AnswerBox(platform::mrOk);
    if (windowCloses) {
        f.Drive->CloseWindow();
    } else {
        f.Drive->FreeParameterData();
        f.Drive->AllocateParameterData();
    }
    QVERIFY(!f.Panel->DriveWindow());
    QCOMPARE(f.Comm->PollingList().Count(), 0);
    QVERIFY(!f.Ticking());
    QVERIFY(!f.Panel->HoldsDriveData());
    // Commands have no drive any more.
    f.Panel->GeneralCommandButtonClick(f.Panel->StopCmdButton);
    QTRY_VERIFY_WITH_TIMEOUT(!f.Panel->isVisible(), Patience);
    QCOMPARE(f.ChainFrames(from),
             (QStringList{Read(RegCommand), Write(RegCommand, 0x0004), Read(RegIni2), Write(RegIni2, 0)}));
    QCOMPARE(f.BoxTexts(), QStringList{txt::ControlCenterStopNotice});
    QCOMPARE(f.Comm->PollingList().Count(), 0);
}

// Every binding of the first drive is gone before the second is bound: a
// DPF without MAXFREQ and DRVNOMCURR opens on the defaults without a read.
void TestDefaultOperateControlPanel::reopeningOnADriveWithoutScaleItems()
{
    TPanelFixture f;
    f.Set({{RegMaxFreq, 12000}, {RegNomCurrent, 73}});
    f.OpenRunning();
    QCOMPARE(f.Panel->MaxFrequency(), 120.0);
    f.Responder->AnswerBox(platform::mrOk);
    f.Panel->close();
    QTRY_VERIFY_WITH_TIMEOUT(!f.Panel->isVisible(), Patience);

    TQuillonDeviceForm* bare = f.AddDrive(QStringLiteral("Drive2"), QStringLiteral("operate_no_scales.dpf"), 6);
    const qsizetype from = f.Drives.Requests.size();
    f.Panel->ShowFor(bare);
    QCOMPARE(f.Panel->State(), int(cpsRunning));
    QCOMPARE(f.Panel->ChainItemCount(), 0);
    QCOMPARE(f.Panel->OutputFreqBarGraph->BarScaleMax, 60.0);
    QCOMPARE(f.Panel->OutputFreqBarGraph->BarTickSpace(), 10.0);
    QCOMPARE(f.Panel->OutputCurrentBarGraph->BarScaleMax, 100.0);
    QCOMPARE(f.Panel->OutputCurrentBarGraph->BarTickSpace(), 25.0);
    QCOMPARE(f.Panel->OutputCurrentBarGraph->BarHighAlarmValue, 50.0);
    QCOMPARE(f.ChainFrames(from), QStringList{});

    // The first drive window going away does not concern the window.
    f.Drive->CloseWindow();
    QCOMPARE(f.Panel->State(), int(cpsRunning));
    QVERIFY(f.Panel->isVisible());
    f.Panel->ControlPanelTimerTimer();

    f.Responder->AnswerBox(platform::mrOk);
    f.Panel->close();
    QVERIFY(!f.Panel->isVisible());
    QCOMPARE(f.Comm->PollingList().Count(), 0);
}

void TestDefaultOperateControlPanel::viewFaultLog()
{
    TPanelFixture f(QStringLiteral("operate_no_scales.dpf"));
    f.OpenRunning();
    const TQuillonDeviceForm::TToolHooks saved = TQuillonDeviceForm::Tools;
    QList<TQuillonDeviceForm*> prepared;
    int shown = 0;
    TQuillonDeviceForm::Tools.PrepareFaultLog = [&prepared](TQuillonDeviceForm* form) { prepared.append(form); };
    TQuillonDeviceForm::Tools.ShowFaultLog = [&shown] { ++shown; };
    f.Drive->FaultLogReportMode = true;
    QTest::mouseClick(f.Panel->ViewFaultLogButton, Qt::LeftButton);
    TQuillonDeviceForm::Tools = saved;
    QCOMPARE(prepared, QList<TQuillonDeviceForm*>{f.Drive});
    QCOMPARE(shown, 1);
    QVERIFY(!f.Drive->FaultLogReportMode);
    // Polling goes on meanwhile.
    QVERIFY(f.Ticking());
    QVERIFY(f.Comm->PollingList().Count() > 0);
}

// A stray Escape (here in the External Freq 1 box) must not run the closing
// chain, which stops the drive; the close box still does.
void TestDefaultOperateControlPanel::escapeDoesNotClose()
{
    TPanelFixture f;
    f.Set({{RegMaxFreq, 6000}, {RegNomCurrent, 73}, {RegCommand, 0x0013}});
    f.OpenRunning();
    f.TakePCControl();
    QVERIFY(f.Panel->FREQ1EditBox->isEnabled());
    const qsizetype from = f.Drives.Requests.size();
    QTest::keyClick(f.Panel->FREQ1EditBox, Qt::Key_Escape);
    QTest::keyClick(f.Panel, Qt::Key_Escape);
    QVERIFY(f.Panel->isVisible());
    QCOMPARE(f.Panel->State(), int(cpsRunning));
    QCOMPARE(f.ChainFrames(from), QStringList{});

    f.Responder->AnswerBox(platform::mrOk);
    f.Panel->close();
    QTRY_VERIFY_WITH_TIMEOUT(!f.Panel->isVisible(), Patience);
    QCOMPARE(f.ChainFrames(from),
             (QStringList{Read(RegCommand), Write(RegCommand, 0x0004), Read(RegIni2), Write(RegIni2, 0)}));
}

// The second opening, on a drive that does not answer, shows nothing of the
// first drive: not before its first tick, nor after its opening failed.
void TestDefaultOperateControlPanel::everyOpeningStartsNeutral()
{
    TPanelFixture f;
    f.Set({{RegMaxFreq, 6000}, {RegNomCurrent, 73}});
    f.OpenRunning();
    TDefaultOperateControlPanel* p = f.Panel;
    f.Cell(50)->Value = 0x0121;   // PC control, external 2, forward
    f.Cell(50)->Status = 0;
    f.Cell(12)->Value = 4250;
    f.Cell(12)->Status = 0;
    p->ControlPanelTimerTimer();
    QCOMPARE(TDefaultOperateControlPanel::LampColour(p->FWDStatusIndicator), Lime());
    QCOMPARE(TDefaultOperateControlPanel::LampColour(p->FEXT2StatusIndicator), Blue());
    QCOMPARE(p->OutputFreqBarGraph->Value(), 42.5);
    QVERIFY(!p->FREQ1EditBox->text().isEmpty());
    f.Responder->AnswerBox(platform::mrOk);
    p->close();
    QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), Patience);

    TQuillonDeviceForm* silent = f.AddDrive(QStringLiteral("Drive2"), QString(), 6);
    f.Drives.Drive(6).Silent = true;
    f.Responder->AnswerBox(platform::mrOk);
    f.Responder->AnswerBox(platform::mrOk);
    const auto neutral = [p] {
        for (QFrame* lamp : {p->FWDStatusIndicator, p->FEXT2StatusIndicator, p->PCControlStatusIndicator,
                             p->DriveControlStatusIndicator, p->StopStatusIndicator, p->FaultStatusIndicator})
            QCOMPARE(TDefaultOperateControlPanel::LampColour(lamp), Face());
        for (TBarGraph* bar : {p->OutputFreqBarGraph, p->CommandFreqBarGraph, p->OutputCurrentBarGraph})
            QCOMPARE(bar->Value(), 0.0);
        QCOMPARE(p->FREQ1EditBox->text(), QString());
        QCOMPARE(p->FREQ2EditBox->text(), QString());
    };
    p->ShowFor(silent);
    QCOMPARE(p->State(), int(cpsReadMaxFreq));
    neutral();
    QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), Patience);
    QCOMPARE(p->State(), int(cpsInitFailed));
    neutral();
    QCOMPARE(f.BoxTexts(), (QStringList{txt::ControlCenterStopNotice, InitFailed, txt::ControlCenterStopNotice}));
}

void TestDefaultOperateControlPanel::failedCommandDropsTheClicksBehindIt_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("errorCode");
    QTest::newRow("the drive falls silent") << true << int(ceTimeout);
    QTest::newRow("the drive refuses the command register") << false << int(ceParameterDoesNotExist);
}

// Three quick clicks while the command write cannot get through: the window
// shows the command pending at once, only the first write goes out, and when
// it fails the two clicks behind it are dropped, not sent seconds later.
void TestDefaultOperateControlPanel::failedCommandDropsTheClicksBehindIt()
{
    QFETCH(bool, silent);
    QFETCH(int, errorCode);
    TPanelFixture f;
    f.OpenForCommands();
    TDefaultOperateControlPanel* p = f.Panel;
    QVERIFY(!p->CommandPendingLabel->isVisibleTo(p));
    if (silent)
        f.Drives.Drive(Node).Silent = true;
    else
        f.Drives.Drive(Node).RegisterExceptions[RegCommand] = 2;
    const qsizetype from = f.Drives.Requests.size();

    QTest::mouseClick(p->StopCmdButton, Qt::LeftButton);
    QVERIFY(p->CommandPendingLabel->isVisibleTo(p));
    QCOMPARE(p->CommandPendingLabel->text(), QStringLiteral("Command pending"));
    QTest::mouseClick(p->FWDCmdButton, Qt::LeftButton);
    QTest::mouseClick(p->REVCmdButton, Qt::LeftButton);
    QCOMPARE(p->QueuedClickCount(), 2);
    QCOMPARE(p->CommandPendingLabel->text(), QStringLiteral("Command pending, 2 more waiting"));
    QCOMPARE(QAccessible::queryAccessibleInterface(p->CommandPendingLabel)->text(QAccessible::Name),
             QStringLiteral("Command pending, 2 more waiting"));

    f.WaitForCommands();
    QVERIFY(!p->CommandPendingLabel->isVisibleTo(p));
    QCOMPARE(f.ChainFrames(from), QStringList{Write(RegCommand, 0x0014)});
    // Shown as any failed command is (a poll may fail alike meanwhile).
    const QString text = p->ControlPanelStatusText->text();
    QVERIFY2(text.startsWith(QStringLiteral("Error Reading or Writing ")) &&
                 text.endsWith(QStringLiteral(": ") + TCommunicationInterface::GetErrorText(errorCode)),
             qPrintable(text));
    QCOMPARE(f.Cell(49)->Value, quint16(0x0013));

    // The drive back: the next click goes out, built from the value it holds.
    f.Drives.Drive(Node).Silent = false;
    f.Drives.Drive(Node).RegisterExceptions.clear();
    const qsizetype again = f.Drives.Requests.size();
    QTest::mouseClick(p->FWDCmdButton, Qt::LeftButton);
    f.WaitForCommands();
    QCOMPARE(f.ChainFrames(again), QStringList{Write(RegCommand, 0x0011)});
}

void TestDefaultOperateControlPanel::frequencyScaleAboveTheSignedRange_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("tick");
    QTest::newRow("60.00 Hz") << 6000 << 60.0 << 10.0;
    QTest::newRow("327.67 Hz, the last signed value") << 32767 << 327.67 << 20.0;
    QTest::newRow("400.00 Hz") << 40000 << 400.0 << 20.0;
}

// The sample drive's maximum frequency (minimum 10.00 Hz) and output
// frequency (minimum 0) are unsigned: 400.00 Hz is raw 40000.
void TestDefaultOperateControlPanel::frequencyScaleAboveTheSignedRange()
{
    QFETCH(int, raw);
    QFETCH(double, scale);
    QFETCH(double, tick);
    TPanelFixture f;
    f.Set({{RegMaxFreq, raw}, {RegNomCurrent, 73}});
    f.OpenRunning();
    TDefaultOperateControlPanel* p = f.Panel;
    QVERIFY(qFuzzyCompare(p->MaxFrequency(), scale));
    for (TBarGraph* bar : {p->OutputFreqBarGraph, p->CommandFreqBarGraph}) {
        QVERIFY(qFuzzyCompare(bar->BarScaleMax, scale));
        QCOMPARE(bar->BarTickSpace(), tick);
        QVERIFY(!TBarGraph::TickValues(bar->BarScaleMax, bar->BarTickSpace()).isEmpty());
    }
    // The drive at its maximum frequency fills the bar.
    f.Cell(12)->Value = quint16(raw);
    f.Cell(12)->Status = 0;
    p->ControlPanelTimerTimer();
    QVERIFY(qFuzzyCompare(p->OutputFreqBarGraph->Value(), scale));
    QCOMPARE(TBarGraph::Fraction(p->OutputFreqBarGraph->Value(), p->OutputFreqBarGraph->BarScaleMax), 1.0);
}

// Forward and Reverse wait behind Stop when the window is closed, and Stop's
// acknowledgement comes after the closing chain has started: the two are
// dropped, so no command follows the chain's stop write.
void TestDefaultOperateControlPanel::clicksQueuedBeforeTheClosingAreDropped()
{
    TPanelFixture f;
    f.OpenForCommands();
    TDefaultOperateControlPanel* p = f.Panel;
    const qsizetype from = f.Drives.Requests.size();
    f.Responder->AnswerBox(platform::mrOk);   // the stop notice
    QTest::mouseClick(p->StopCmdButton, Qt::LeftButton);
    QTest::mouseClick(p->FWDCmdButton, Qt::LeftButton);
    QTest::mouseClick(p->REVCmdButton, Qt::LeftButton);
    QVERIFY(p->CommandInFlight());
    QCOMPARE(p->QueuedClickCount(), 2);
    p->close();
    QCOMPARE(p->QueuedClickCount(), 0);
    QCOMPARE(p->CommandPendingLabel->text(), QStringLiteral("Command pending"));
    QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), Patience);
    // Stop: (0x13 & 0xFFF8) | 4; the chain's CL_WRITE_1: (0x14 & 0xFFE8) | 4.
    QCOMPARE(f.CommandFrames(from), (QStringList{Write(RegCommand, 0x0014), Read(RegCommand), Write(RegCommand, 0x0004),
                                                 Read(RegIni2), Write(RegIni2, 0)}));
    QCOMPARE(f.Drives.Register(Node, RegCommand), quint16(0x0004));
}

void TestDefaultOperateControlPanel::closingStopIsTheLastCommand_data()
{
    QTest::addColumn<bool>("frequencyOnTheLine");   // the close comes while a frequency chain's FREQ1 is out
    QTest::addColumn<QString>("clickAt");           // the click comes as the drive gets this frame; empty: with the close
    QTest::addColumn<QString>("click");             // the control clicked during the closing; empty: none
    QTest::addColumn<bool>("reopen");               // then opened again, where Forward writes
    QTest::addColumn<QStringList>("frames");        // from the close until the window has gone

    // CL_WRITE_1 over 0x0013: (0x13 & 0xFFE8) | 4.
    const QString stop = Write(RegCommand, 0x0004);
    const QStringList chain = {Read(RegCommand), stop, Read(RegIni2), Write(RegIni2, 0)};
    QTest::newRow("FREQ1 on the line at the close: neither FREQ2 nor the source follows")
        << true << QString() << QString() << false << QStringList{Write(RegFreq1, 1234)} + chain;
    QTest::newRow("Forward while the chain's stop is out")
        << false << stop << QStringLiteral("FWDCmdButton") << false << chain;
    QTest::newRow("Stop with the close request") << false << QString() << QStringLiteral("StopCmdButton") << false
                                                 << chain;
    QTest::newRow("Update Frequency while the chain's stop is out")
        << false << stop << QStringLiteral("UpdateFreqCmd") << false << chain;
    QTest::newRow("Forward during the closing, then opened again")
        << false << stop << QStringLiteral("FWDCmdButton") << true << chain;
}

// From the close request on, the line carries only the closing chain: a
// command on the line ends there, and clicks send nothing and claim nothing.
void TestDefaultOperateControlPanel::closingStopIsTheLastCommand()
{
    QFETCH(bool, frequencyOnTheLine);
    QFETCH(QString, clickAt);
    QFETCH(QString, click);
    QFETCH(bool, reopen);
    QFETCH(QStringList, frames);

    TPanelFixture f;
    f.OpenForFrequencies();
    TDefaultOperateControlPanel* p = f.Panel;
    if (frequencyOnTheLine) {
        p->UpdateFreqCmdClick();   // selects the source; the next press sends the frequencies
        f.WaitForCommands();
    }
    const qsizetype from = f.Drives.Requests.size();
    if (frequencyOnTheLine) {
        p->UpdateFreqCmdClick();
        QVERIFY(p->CommandInFlight());
    }

    // A disabled control takes no click, so the handlers are called as a
    // click that got through would call them.
    QWidget* control = click.isEmpty() ? nullptr : p->findChild<QWidget*>(click);
    QVERIFY(click.isEmpty() || control);
    bool clicked = false, clickable = false, claimed = false;
    const auto clickNow = [&] {
        clicked = true;
        clickable = control->isEnabled();
        if (control == p->UpdateFreqCmd)
            p->UpdateFreqCmdClick();
        else
            p->GeneralCommandButtonClick(control);
        claimed = p->CommandInFlight() || p->QueuedClickCount() > 0 || p->CommandPendingLabel->isVisibleTo(p);
    };
    const QMetaObject::Connection atFrame =
        QObject::connect(&f.Drives, &TSimulatedDrives::RequestReceived, p, [&](const QByteArray& frame) {
            if (control && !clicked && !clickAt.isEmpty() && QString::fromLatin1(frame.chopped(2).toHex()) == clickAt)
                clickNow();
        });

    f.Responder->AnswerBox(platform::mrOk);   // the stop notice
    p->close();
    QVERIFY(p->isVisible());
    if (control && clickAt.isEmpty())
        clickNow();
    QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), Patience);
    QObject::disconnect(atFrame);

    QCOMPARE(f.CommandFrames(from), frames);
    QCOMPARE(f.Drives.Register(Node, RegCommand), quint16(0x0004));
    QCOMPARE(f.BoxTexts(), QStringList{txt::ControlCenterStopNotice});
    QCOMPARE(clicked, control != nullptr);
    QVERIFY(!clickable);
    QVERIFY(!claimed);
    QVERIFY(!p->CommandInFlight());

    if (reopen) {
        f.OpenRunning();
        f.TakePCControl();
        // Polling brings the value the chain left; Forward: (0x0004 & 0xFFF8) | 1.
        QTRY_COMPARE_WITH_TIMEOUT(f.Cell(49)->Value, quint16(0x0004), Patience);
        QVERIFY(p->FWDCmdButton->isEnabled());
        const qsizetype again = f.Drives.Requests.size();
        QTest::mouseClick(p->FWDCmdButton, Qt::LeftButton);
        f.WaitForCommands();
        QCOMPARE(f.CommandFrames(again), QStringList{Write(RegCommand, 0x0001)});
        QCOMPARE(f.Drives.Register(Node, RegCommand), quint16(0x0001));
    }
}

QTEST_MAIN(TestDefaultOperateControlPanel)
#include "test_defaultoperatecontrolpanel.moc"
