// Network auto-detection and the drive communication check, against simulated
// drives on a line in memory: the identification frames on the wire, the
// grid rows and their colours, the summaries, and the drives added.
#include "CommunicationInterface.h"
#include "DriveFrames.h"
#include "GridAccess.h"
#include "NetworkCheckIndicatorForm.h"
#include "Registry.h"
#include "SerialPort.h"
#include "test_drivecommands_fixture.h"

#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Snapshot of the window that Run copies out while the window is still open, so tests can compare
// plain values after ShowModal has returned. Labels, Statuses and Colors have one entry per data
// row and share an index: entry 0 belongs to grid row 1.
struct TRun {
    QStringList Labels;     // column 0 of rows 1..
    QStringList Statuses;   // column 1 of rows 1..
    QList<QColor> Colors;   // column 1 of rows 1..
    QString Caption;
    QString Button;
    QString Status;
    // Counts the header row too, so a run over four nodes gives 5 and a run over nothing gives 1.
    int Rows = 0;
    bool StatusCutOff = false;   // a status text wider than its column
};

} // namespace

// Drives the real window against simulated drives. A test gives nodes an identification, sets the
// address limits or adds drives, queues answers for the boxes it expects, and calls Run. It then
// checks three sides: the requests recorded by the line, the picture of the grid, and the
// workspace. Answers must be queued before Run, because Run blocks until the window closes.
class TestNetworkCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<TDriveLineFixture> F;
    // App and Line point into the fixture held by F and own nothing. They are valid between init
    // and cleanup.
    TAppFixture* App = nullptr;
    TSimulatedDrives* Line = nullptr;
    QString HX400;

    TScriptedResponder& Responder() { return *App->Responder; }

    // Makes a node identifiable by filling three registers from 996 on, in the order revision,
    // application, product, which is the reverse of the parameter order. A node that is never set
    // up here or through Drive() stays silent, and the tests use that for missing drives.
    void SetIdentification(int node, quint16 product, quint16 application, quint16 revision)
    {
        Line->SetRegisters(node, 996, {revision, application, product});
    }

    // Runs the window modally in a mode and takes a picture of it once the run
    // has ended (or, with waitForEnd false, at once), then presses its button.
    // ScriptInside answers the dialogs that come up while the window runs.
    TRun Run(int mode, bool waitForEnd = true, const std::function<void()>& ScriptInside = {})
    {
        // The dialog callback below writes into this local by reference. That works because
        // ShowModal runs the callback and returns before Run does.
        TRun run;
        TNetworkCheckIndicatorForm* form = NetworkCheckIndicatorForm;
        Responder().AnswerDialog([&run, form, waitForEnd](QDialog*) {
            if (waitForEnd) {
                // The button text is the sign that a run has ended: it changes to OK at that
                // point. The limit of 20 seconds turns a run that hangs into a test failure.
                if (!QTest::qWaitFor([form] { return form->NetworkCheckOKCancelButton->text() == QLatin1String("OK"); },
                                     20000))
                    QTest::qFail("the run did not end", __FILE__, __LINE__);
            }
            QTableWidget* grid = form->NetworkCheckStringGrid;
            run.Rows = grid->rowCount();
            // Starts at 1 to skip the header row.
            for (int row = 1; row < grid->rowCount(); ++row) {
                run.Labels << form->Cell(0, row);
                run.Statuses << form->Cell(1, row);
                run.Colors << form->CellColor(1, row);
                run.StatusCutOff = run.StatusCutOff || platform::TGridAccess::TextCutOff(grid, row, 1);
            }
            run.Caption = form->windowTitle();
            run.Button = form->NetworkCheckOKCancelButton->text();
            run.Status = form->StatusText();
            // Needed on the failure path as well: qFail records the failure without leaving the
            // callback, so the click still closes the window and ShowModal can return.
            form->NetworkCheckOKCancelButton->click();
        });
        // Queued after the window's own answer because the window is the first dialog to open;
        // dialogs raised by the run come later.
        if (ScriptInside)
            ScriptInside();
        // Has to be set before ShowModal, which does not return until the window has closed.
        form->Mode = mode;
        const int result = form->ShowModal();
        // The result says nothing about how the run went: a run with errors, one that was stopped
        // and one closed by a Cancel button are all expected to end with mrOk. The outcome is read
        // from the picture instead.
        if (result != platform::mrOk)
            QTest::qFail("the window did not end with OK", __FILE__, __LINE__);
        return run;
    }

    // The nodes probed, in order; the resends to a silent node are counted once.
    QList<int> ProbedNodes() const
    {
        QList<int> nodes;
        for (const TSimulatedDrives::TRequest& request : Line->Requests) {
            // The first byte of a frame is the node address. The cast keeps addresses above 127
            // positive where char is signed: 246 would otherwise read as -10.
            const int node = quint8(request.Frame[0]);
            // The expected frame is built from the node found in the request itself, so this
            // checks the rest of the frame. The order of the nodes is left to the caller.
            if (request.Frame != IdentificationFrame(node))
                QTest::qFail(qPrintable("not an identification read: " + request.Frame.toHex(' ')), __FILE__, __LINE__);
            // Folds neighbouring repeats only. Requests to 1, 2, 2, 2, 3 give 1, 2, 3, while a
            // node probed again after another one would show up twice and fail the comparison.
            if (nodes.isEmpty() || nodes.last() != node)
                nodes << node;
        }
        return nodes;
    }

    // How often a node was asked: three times when it stays silent.
    int Transmissions(int node) const
    {
        // Counts over the whole recording, so unlike ProbedNodes it shows the resends.
        return int(std::count_if(Line->Requests.begin(), Line->Requests.end(),
                                 [node](const TSimulatedDrives::TRequest& r) { return quint8(r.Frame[0]) == node; }));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so each starts with a new
    // fixture, an empty recording and the same two registered files.
    void init()
    {
        // COM3 is the simulated line; the user's time-out is 250 ms.
        F = std::make_unique<TDriveLineFixture>();
        App = F->App.get();
        Line = F->Line;

        // Two registered files: the sample drive, and one whose product code
        // is above 32767 (stored as a negative number).
        HX400 = App->Folder.Path(QStringLiteral("DPF/HX400.dpf"));
        QFile sample(App->Folder.SampleDPF());
        QVERIFY(sample.open(QIODevice::ReadOnly));
        QByteArray text = sample.readAll();
        // The copy differs from the sample in its product code alone. 40000 does not fit a signed
        // 16-bit number and is stored as 40000 - 65536 = -25536.
        text.replace("Product,\t200,", "Product,\t40000,");
        QFile copy(HX400);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(text) == text.size());
        // Closing writes out what is still buffered, so the file is complete before it is
        // registered and read.
        copy.close();
        // The values 200, 1, 3 are the ones a simulated drive must report to match this file, as
        // in SetIdentification(1, 200, 1, 3).
        ProjectDB->AppendRegisteredDPF({App->Folder.SampleDPF(), 200, 1, 3, QStringLiteral("1.02")});
        ProjectDB->AppendRegisteredDPF({HX400, 40000, 1, 3, QStringLiteral("1.02")});
    }

    void cleanup()
    {
        // Destroys the application and the line together, which leaves App and Line dangling until
        // they are cleared below.
        F.reset();
        App = nullptr;
        Line = nullptr;
    }

    // One run over four nodes with different outcomes: 1 is added, 2 is silent, 3 answers with an
    // unknown product, and 4 is added through a product code above 32767.
    void autoDetectAddsIdentifiedDrives()
    {
        SetIdentification(1, 200, 1, 3);
        SetIdentification(3, 77, 1, 3);      // no registered file has product 77
        SetIdentification(4, 40000, 1, 3);   // matches the file registered as -25536
        // Both limits are inclusive: 1 to 4 probes four nodes.
        ProjectDB->NodeAddressLowLimit = 1;
        ProjectDB->NodeAddressHighLimit = 4;
        // While node 1 is probed the window uses the short time-out.
        int timeoutWhileProbing = 0;
        // Keeps the time-out seen at the first request; 0 means that none has been seen yet. It
        // must be read during the run because the window puts the user's value back at the end.
        connect(Line, &TSimulatedDrives::RequestReceived, this, [&](const QByteArray&) {
            if (!timeoutWhileProbing)
                timeoutWhileProbing = CommunicationInterface->GetTimeoutMs();
        });
        Responder().AnswerBox(platform::mrOk);

        const TRun run = Run(ncmAutoDetect);

        // The exact bytes pin the read: node 01, function 03, start 03E3, count 0003, then the
        // checksum. 03E3 is 995, one less than register 996, because addresses on the wire count
        // from zero.
        QCOMPARE(Line->Requests.first().Frame, QByteArray::fromHex("010303E30003F479"));
        QCOMPARE(ProbedNodes(), (QList<int>{1, 2, 3, 4}));
        // One first transmission and two resends.
        QCOMPARE(Transmissions(2), 3);
        // Each transmission to node 2 waited out the short time-out (two ticks).
        QCOMPARE(F->Fake->Timeouts, (QList<TFakeDriveLine::TTimeout>{{1, 2}, {2, 2}, {3, 2}}));
        // 100 ms while scanning, against the 250 ms the fixture sets for the user.
        QCOMPARE(timeoutWhileProbing, 100);
        QCOMPARE(run.Caption, QStringLiteral("Network Auto-Detection Mode"));
        QCOMPARE(run.Rows, 5);
        QCOMPARE(run.Labels, (QStringList{"Address 1", "Address 2", "Address 3", "Address 4"}));
        QCOMPARE(run.Statuses, (QStringList{"Drive Detected and Added to Workspace", "No Device Detected",
                                            "Drive Detected but Not Identifiable",
                                            "Drive Detected and Added to Workspace"}));
        // Red marks a drive that answered but was not added. A silent node stays white, since an
        // unused address is normal in a scan.
        QCOMPARE(run.Colors, (QList<QColor>{Qt::white, Qt::white, Qt::red, Qt::white}));
        QVERIFY(!run.StatusCutOff);
        QCOMPARE(run.Button, QStringLiteral("OK"));
        QCOMPARE(run.Status, QString());

        QCOMPARE(Responder().Boxes.size(), 1);
        // Nodes 1, 3 and 4 answered, so 3 are detected, and node 3 is counted in both numbers. The
        // text ends without a full stop because the last node, 4, gave a reply.
        QCOMPARE(Responder().Boxes[0].Text,
                 QStringLiteral("Auto-Setup Complete: 3 Drive(s) Detected, 1 Drive(s) are not Identifiable.\n"
                                "Drives that are not Identifiable must be added to the Workspace manually"));
        QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Information"));
        QCOMPARE(Responder().Boxes[0].Icon, platform::TMsgIcon::Information);

        QCOMPARE(ProjectDB->DeviceCount, 2);
        const TDeviceType& first = *ProjectDB->DeviceForms[0]->Device;
        const TDeviceType& second = *ProjectDB->DeviceForms[1]->Device;
        QCOMPARE(first.Name, QStringLiteral("Drive1"));
        QCOMPARE(first.NodeAddress, qint16(1));
        QCOMPARE(first.DPFFileName, App->Folder.SampleDPF());
        QCOMPARE(first.Description, QStringList{QString()});
        // Names follow the number of drives in the workspace and not the node: the drive at node 4
        // is the second one added, hence Drive2.
        QCOMPARE(second.Name, QStringLiteral("Drive2"));
        QCOMPARE(second.NodeAddress, qint16(4));
        QCOMPARE(second.DPFFileName, HX400);
        QCOMPARE(second.ProductIDCode, quint16(40000));
        QCOMPARE(NetworkCheckIndicatorForm->CurrentRow, 1);
        // Adding drives has to leave the project unsaved, which shows in the flag, the asterisk in
        // the title and the enabled Save item.
        QVERIFY(ProjectDB->Modified);
        QVERIFY(QuillonMainForm->windowTitle().endsWith(QLatin1Char('*')));
        QVERIFY(QuillonMainForm->FileSaveItem->isEnabled());
        // The user's time-out is back.
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), 250);
    }

    // Rows are numbered from the first probed node, and a run that ends with
    // an error ends its last line with a full stop.
    void autoDetectFromNodeFiveEndingInSilence()
    {
        SetIdentification(5, 200, 1, 3);
        // Node 5 answers and node 6, the last one, stays silent, so the run ends through the error
        // path.
        ProjectDB->NodeAddressLowLimit = 5;
        ProjectDB->NodeAddressHighLimit = 6;
        QString statusWhileProbingFive;
        connect(Line, &TSimulatedDrives::RequestReceived, this, [&](const QByteArray& frame) {
            if (quint8(frame[0]) == 5)
                statusWhileProbingFive = NetworkCheckIndicatorForm->StatusText();
        });
        Responder().AnswerBox(platform::mrOk);

        const TRun run = Run(ncmAutoDetect);

        QCOMPARE(ProbedNodes(), (QList<int>{5, 6}));
        QCOMPARE(Transmissions(6), 3);
        // The status text counts positions in the scan: node 5 is the first one probed and is
        // shown as 1.
        QCOMPARE(statusWhileProbingFive, QStringLiteral(" Scanning Node 1"));
        // The labels count the same way, so Address 1 stands for node 5 and Address 2 for node 6.
        QCOMPARE(run.Labels, (QStringList{"Address 1", "Address 2"}));
        QCOMPARE(run.Statuses, (QStringList{"Drive Detected and Added to Workspace", "No Device Detected"}));
        QCOMPARE(Responder().Boxes.size(), 1);
        QCOMPARE(Responder().Boxes[0].Text,
                 QStringLiteral("Auto-Setup Complete: 1 Drive(s) Detected, 0 Drive(s) are not Identifiable.\n"
                                "Drives that are not Identifiable must be added to the Workspace manually."));
        QCOMPARE(ProjectDB->DeviceCount, 1);
        // The numbering affects the display alone; the drive that was added keeps its real
        // address.
        QCOMPARE(ProjectDB->DeviceForms[0]->Device->NodeAddress, qint16(5));
    }

    // The rows column includes the header: 246 to 300 is cut to the two nodes 246 and 247, which
    // makes 3 rows.
    void autoDetectOverAnEmptyOrClippedRange_data()
    {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<QList<int>>("probed");
        QTest::addColumn<int>("rows");
        QTest::newRow("low above high probes nothing") << 10 << 9 << QList<int>{} << 1;
        QTest::newRow("limits beyond 247 stop at 247") << 246 << 300 << QList<int>{246, 247} << 3;
        QTest::newRow("limit 0 starts at node 1") << 0 << 1 << QList<int>{1} << 2;
    }
    void autoDetectOverAnEmptyOrClippedRange()
    {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(QList<int>, probed);
        QFETCH(int, rows);
        ProjectDB->NodeAddressLowLimit = qint16(low);
        ProjectDB->NodeAddressHighLimit = qint16(high);
        // With nothing to probe no summary box appears. An answer queued in that case would be
        // left over and fail the AllAnswersUsed check below.
        if (!probed.isEmpty())
            Responder().AnswerBox(platform::mrOk);

        const TRun run = Run(ncmAutoDetect);

        QCOMPARE(ProbedNodes(), probed);
        for (int node : probed)
            QCOMPARE(Transmissions(node), 3);   // every node is silent here
        QCOMPARE(run.Rows, rows);
        QCOMPARE(run.Button, QStringLiteral("OK"));
        QCOMPARE(ProjectDB->DeviceCount, 0);
        QVERIFY(Responder().AllAnswersUsed());
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), 250);
    }

    // In both cases the drive at node 1 matches a registered file, so the refusal comes from the
    // workspace and not from the identification.
    void autoDetectDoesNotAddWhatTheWorkspaceRefuses_data()
    {
        QTest::addColumn<int>("drivesBefore");
        QTest::addColumn<QString>("status");
        // The workspace has one drive, named as the new drive would be.
        QTest::newRow("generated name already taken") << 1 << "Drive Detected but Not Identifiable";
        QTest::newRow("workspace full") << 32 << "Drive Detected but Not Added: Workspace Full";
    }
    void autoDetectDoesNotAddWhatTheWorkspaceRefuses()
    {
        QFETCH(int, drivesBefore);
        QFETCH(QString, status);
        // Names start at Drive2 and addresses at 100, clear of node 1. With one drive present the
        // next generated name is Drive2, which is taken. With 32 present the names run to Drive33,
        // so the next name is taken as well, and the full workspace is what must be reported.
        for (int i = 0; i < drivesBefore; ++i)
            App->AddDrive(QStringLiteral("Drive%1").arg(i + 2), qint16(100 + i));
        QCOMPARE(ProjectDB->DeviceCount, drivesBefore);
        // Taken before the run, to show that a refused drive leaves no child window behind.
        const int windowsBefore = QuillonMainForm->MDIClient->subWindowList().size();
        SetIdentification(1, 200, 1, 3);
        ProjectDB->NodeAddressLowLimit = 1;
        ProjectDB->NodeAddressHighLimit = 1;
        Responder().AnswerBox(platform::mrOk);

        const TRun run = Run(ncmAutoDetect);

        QCOMPARE(run.Statuses, QStringList{status});
        QCOMPARE(run.Colors, QList<QColor>{Qt::red});
        QCOMPARE(Responder().Boxes.size(), 1);   // the summary only
        // A refused drive counts as detected and as not identifiable, even when the real reason is
        // the full workspace.
        QVERIFY(Responder().Boxes[0].Text.startsWith(
            QStringLiteral("Auto-Setup Complete: 1 Drive(s) Detected, 1 Drive(s) are not Identifiable.\n")));
        QCOMPARE(ProjectDB->DeviceCount, drivesBefore);
        QCOMPARE(QuillonMainForm->MDIClient->subWindowList().size(), windowsBefore);
    }

    // Does not use Run, which waits for the OK text before it clicks; here the click has to come
    // while a read is still outstanding.
    void stopScanningMidRun()
    {
        SetIdentification(1, 200, 1, 3);
        SetIdentification(2, 200, 1, 3);
        // Node 1 does not answer its first read before the user stops.
        Line->Drive(1).Silent = true;
        // Time-outs no longer fire by themselves, so the read of node 1 stays pending until the
        // test calls FireTimer.
        F->Fake->AutoFire = false;
        ProjectDB->NodeAddressLowLimit = 1;
        ProjectDB->NodeAddressHighLimit = 2;

        TNetworkCheckIndicatorForm* form = NetworkCheckIndicatorForm;
        QString button;
        bool buttonTextWhole = false;
        Responder().AnswerDialog([&](QDialog*) {
            // Waits for the first request to reach the line, so the stop falls in the middle of a
            // read and not before it.
            QVERIFY(QTest::qWaitFor([&] { return !Line->Requests.isEmpty(); }, 5000));
            QPushButton* stop = form->NetworkCheckOKCancelButton;
            button = stop->text();
            // A button narrower than its size hint would cut off the longer text it shows during a
            // scan.
            buttonTextWhole = stop->width() >= stop->sizeHint().width();
            stop->click();
        });
        form->Mode = ncmAutoDetect;
        QCOMPARE(form->ShowModal(), int(platform::mrOk));
        QCOMPARE(button, QStringLiteral("Stop Scanning"));
        QVERIFY(buttonTextWhole);
        QVERIFY(!form->Active);
        // The user's time-out is restored as soon as the window closes, although the read has not
        // finished yet.
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), 250);

        // The read of node 1 ends (a resend, then the late answer) after the
        // window closed: no drive, node 2 is never probed, no box.
        QVERIFY(!CommunicationInterface->IsLineFree());
        // Must come before FireTimer: the time-out triggers the resend, and the drive has to be
        // able to answer it.
        Line->Drive(1).Silent = false;
        QVERIFY(F->Fake->FireTimer());
        QVERIFY(QTest::qWaitFor([] { return CommunicationInterface->IsLineFree(); }, 5000));
        // The first transmission and one resend, both to node 1.
        QCOMPARE(Line->Requests.size(), 2);
        QCOMPARE(ProbedNodes(), QList<int>{1});
        QCOMPARE(ProjectDB->DeviceCount, 0);
        // The late answer must not be written into the grid of a run that was stopped.
        QCOMPARE(form->Cell(1, 1), QString());
        QVERIFY(Responder().Boxes.isEmpty());
    }

    void checkReportsEveryDrive()
    {
        // Four drives for the four results of the check: valid, wrong configuration, present but
        // refusing, and missing. Node 5 gets no registers and so stays silent.
        App->AddDrive(QStringLiteral("Good"), 1);
        App->AddDrive(QStringLiteral("Changed"), 3);
        App->AddDrive(QStringLiteral("Refusing"), 4);
        App->AddDrive(QStringLiteral("Missing"), 5);
        SetIdentification(1, 200, 1, 3);
        SetIdentification(3, 200, 2, 3);     // another application than its DPF file
        Line->Drive(4).ExceptionCode = 2;    // answers, but not the identification

        const TRun run = Run(ncmDriveCommunicationCheck);

        // The check probes the nodes of the workspace drives and skips the gap at node 2. The
        // address limits are not set in this test.
        QCOMPARE(ProbedNodes(), (QList<int>{1, 3, 4, 5}));
        QCOMPARE(Transmissions(5), 3);
        QCOMPARE(run.Caption, QStringLiteral("Drive Communication Check"));
        // Labels carry the real node address here, unlike the position numbers of auto-detection.
        QCOMPARE(run.Labels, (QStringList{"Node 1", "Node 3", "Node 4", "Node 5"}));
        // Node 3 is the one error; nodes 4 and 5 are the two warnings counted in the summary
        // below.
        QCOMPARE(run.Statuses, (QStringList{"Valid Configured Node", "Error: Drive does not match DPF Configuration",
                                            "Warning: Drive is present but not able to be identified",
                                            "Warning: Cannot Detect a Drive"}));
        QCOMPARE(run.Colors, (QList<QColor>{Qt::white, Qt::red, Qt::yellow, Qt::yellow}));
        // Ended by an error handler: its prefix.
        QCOMPARE(run.Status, QStringLiteral("Drive Communication Check Complete with 1 Errors and 2 Warnings"));
        // This mode reports its result in the status text and not in a box.
        QVERIFY(Responder().Boxes.isEmpty());
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), 250);
    }

    // The opening words of the summary depend on how the last node ended: a reply gives the short
    // form, an error the long one. Node 7 is the last node, so lastSilent chooses between them.
    void checkSummaries_data()
    {
        QTest::addColumn<bool>("lastSilent");
        QTest::addColumn<bool>("firstWrong");
        QTest::addColumn<QString>("summary");
        QTest::newRow("all valid, last by a reply") << false << false << "Network Check Complete with no Errors";
        QTest::newRow("one error, last by a reply") << false << true << "Network Check Complete with 1 Errors";
        QTest::newRow("one warning, last by an error")
            << true << false << "Drive Communication Check Complete with 1 Warnings";
    }
    void checkSummaries()
    {
        QFETCH(bool, lastSilent);
        QFETCH(bool, firstWrong);
        QFETCH(QString, summary);
        // A drive of the file registered with a product code above 32767.
        App->AddDrive(QStringLiteral("Big"), 2, HX400);
        App->AddDrive(QStringLiteral("Small"), 7);
        // 40001 misses the registered code by one. The other value, 40000, shows that a code
        // stored as -25536 still matches what the drive reports.
        SetIdentification(2, firstWrong ? 40001 : 40000, 1, 3);
        if (!lastSilent)
            SetIdentification(7, 200, 1, 3);

        const TRun run = Run(ncmDriveCommunicationCheck);

        QCOMPARE(run.Status, summary);
        QCOMPARE(run.Statuses.first(), firstWrong ? QStringLiteral("Error: Drive does not match DPF Configuration")
                                                  : QStringLiteral("Valid Configured Node"));
    }

    // A port that cannot be used fails every node the same way: the run stops
    // at the first failure with one message naming the port and its device,
    // and no drive is counted.
    void portFailureStopsTheRun_data()
    {
        // In the statuses column only the first row has a text. The empty entries for nodes 2 and
        // 3 show that the run did not go on to them.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("stopped");
        QTest::newRow("auto-detection")
            << int(ncmAutoDetect) << QStringList{"Error Communicating to Drive", "", ""} << ""
            << "Auto-detection stopped; no drive was detected at node 1 or after it.";
        QTest::newRow("communication check")
            << int(ncmDriveCommunicationCheck)
            << QStringList{"Error: Problem communicating from COM Port", "", ""}
            << "Drive Communication Check Complete with 1 Errors"
            << "The drive communication check stopped; the drives from node 1 on were not checked.";
    }

    void portFailureStopsTheRun()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, statuses);
        QFETCH(QString, status);
        QFETCH(QString, stopped);
        // Node 1 would answer correctly, so the failure can come from the port alone.
        SetIdentification(1, 200, 1, 3);
        ProjectDB->NodeAddressLowLimit = 1;
        ProjectDB->NodeAddressHighLimit = 3;
        // The check takes its nodes from the workspace, so it needs three drives to have the same
        // three rows that the limits give auto-detection.
        if (mode == ncmDriveCommunicationCheck) {
            App->AddDrive(QStringLiteral("A"), 1);
            App->AddDrive(QStringLiteral("B"), 2);
            App->AddDrive(QStringLiteral("C"), 3);
        }
        // 3 for the check and 0 for auto-detection; the failed run must leave the number as it is.
        const int drives = ProjectDB->DeviceCount;
        // The configured port names a device that is not there.
        platform::TRegistryStore registry(App->Folder.RegistryPath);
        QVERIFY(registry.Load());
        registry.WriteString(QStringLiteral("ComPorts"), QStringLiteral("COM40"), QStringLiteral("/nonexistent/ttyQ0"));
        QVERIFY(registry.Save());
        // The line opened by the fixture is closed first, so that the run has to open COM40 and
        // meets the failure.
        CommunicationInterface->ClosePort();
        CommunicationInterface->SetComPort(40);
        // Far more failures than the run can use up, so no attempt to open the port succeeds.
        F->Fake->OpenFailures = 1000;
        // The port's own settings dialog comes up once (left with Cancel), its
        // second failure is shown, and the run says that it stopped.
        Responder().AnswerBox(platform::mrOk);
        Responder().AnswerBox(platform::mrOk);

        // The settings dialog opens while the window is up, so its answer is passed as
        // ScriptInside and queued behind the window's own.
        const TRun run = Run(mode, true, [this] {
            Responder().AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrCancel); });
        });

        QCOMPARE(run.Statuses, statuses);
        QCOMPARE(run.Button, QStringLiteral("OK"));
        QCOMPARE(run.Status, status);
        QCOMPARE(Responder().DialogNames.count(QStringLiteral("CommunicationProperties")), 1);
        QCOMPARE(Responder().Boxes.size(), 2);
        // Looks for the stop message by its opening words, so the test does not depend on which of
        // the two boxes came first.
        const auto stop = std::find_if(Responder().Boxes.cbegin(), Responder().Boxes.cend(), [](const auto& box) {
            return box.Text.startsWith(QStringLiteral("The COM port COM40"));
        });
        // Checked before the iterator is used: QVERIFY leaves the test when no box matched.
        QVERIFY(stop != Responder().Boxes.cend());
        QCOMPARE(stop->Text, QStringLiteral("The COM port COM40 (/nonexistent/ttyQ0) could not be opened.\n") + stopped);
        QCOMPARE(stop->Caption, QStringLiteral("Error"));
        QCOMPARE(stop->Icon, platform::TMsgIcon::Error);
        QCOMPARE(NetworkCheckIndicatorForm->DetectedCount, 0);
        QCOMPARE(NetworkCheckIndicatorForm->UnidentifiedCount, 0);
        QCOMPARE(ProjectDB->DeviceCount, drives);
        // No frame reached the line, because the port was never opened.
        QVERIFY(Line->Requests.isEmpty());
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), 250);
    }

    void checkWithoutDrives()
    {
        // Does not wait for the end: without drives the button keeps its Cancel text, and waiting
        // for OK would run into the time limit.
        const TRun run = Run(ncmDriveCommunicationCheck, false);
        // Just the header row, whose two titles are checked below.
        QCOMPARE(run.Rows, 1);
        QCOMPARE(run.Button, QStringLiteral("Cancel"));
        QCOMPARE(run.Status, QString());
        QCOMPARE(NetworkCheckIndicatorForm->Cell(0, 0), QStringLiteral("Node"));
        QCOMPARE(NetworkCheckIndicatorForm->Cell(1, 0), QStringLiteral("Status"));
        QVERIFY2(CommunicationInterface->IsLineFree(), "a probe would hold the line at once");
        QVERIFY(Line->Requests.isEmpty());
    }
};

// Supplies main with an application object and runs the slots. The moc file included below is
// needed because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestNetworkCheck)
#include "test_networkcheck.moc"
