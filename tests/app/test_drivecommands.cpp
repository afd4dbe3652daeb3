// The main window's drive, settings, online and tool commands and the factory
// reset, with the serial port on simulated drives on a line in memory.
#include "CommunicationProperties.h"
#include "CustomMonitorForm.h"
#include "DPFDefinition.h"
#include "DevicePropertiesDialog.h"
#include "NetworkCheckIndicatorForm.h"
#include "ParameterConfigForm.h"
#include "ParameterData.h"
#include "ParameterSetStoreRecallInterface.h"
#include "TextConstants.h"
#include "test_drivecommands_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using platform::TMsgIcon;

namespace {

// Closed windows that were scheduled with deleteLater() go only when their DeferredDelete event is
// delivered, and that normally needs a return to the event loop. The tests check the result
// straight after the command, so this delivers the pending events by hand. The null receiver means
// every object in the thread, not one window.
void FreeClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Walks the polling list and counts the entries addressed to one node. It counts rather than stops
// at the first match, so comparing the result with 1 proves two things: the node is polled, and it
// is not polled twice.
int PollingEntriesOf(int node)
{
    int count = 0;
    for (int i = 0; i < CommunicationInterface->PollingList().Count(); ++i) {
        if (CommunicationInterface->PollingList()[i].Node == node)
            ++count;
    }
    return count;
}

} // namespace

// Every test drives the real main window through its menu items, buttons or event methods, and the
// scripted responder stands in for the user. A modal box or dialog blocks the command that opens
// it, so its answer has to be queued before the command runs. An answer that is never used makes
// the test fail in cleanup(), so a test queues exactly the answers it expects to be asked for.
class TestDriveCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<TDriveLineFixture> F;
    // Borrowed from the global QuillonMainForm, not owned. It is valid from init() until cleanup()
    // resets the fixture.
    TQuillonMainForm* Main = nullptr;

    TScriptedResponder& Responder() { return F->Responder(); }

    QStringList BoxTexts() const { return F->BoxTexts(); }

    // The drive properties dialog, answered by a script that fills it in.
    void AnswerDeviceProperties(std::function<void(TDevicePropertiesDialog*)> fill)
    {
        // The script ignores the dialog it is handed and uses the global DevicePropertiesDialog,
        // which already has the full type. fill is captured by value because it runs after this
        // method has returned. Locals the caller captured by reference are still alive then, as
        // the command that shows the dialog returns only after it closes. A failing QCOMPARE
        // inside a script leaves the script, not the test.
        Responder().AnswerDialog([fill](QDialog*) { fill(DevicePropertiesDialog); });
    }

    // Online_OfflineEventClick() toggles, so this must be called while the program is offline; a
    // second call would go offline again. The QVERIFY on failure returns only from this helper,
    // and the calling test carries on.
    void GoOnline()
    {
        // With the check disabled, going online shows no network check dialog, so callers need not
        // queue an answer for one and the line sees no request from it.
        ProjectDB->DisableNetworkCheck = true;
        Main->Online_OfflineEventClick();
        QVERIFY(ProjectDB->Online);
    }

private Q_SLOTS:
    // Runs before each test function and again before each data row, so rows do not share drives,
    // boxes or line state.
    void init()
    {
        F = std::make_unique<TDriveLineFixture>();
        // Taken after the fixture has been constructed, since the windows are made anew for each
        // test and an earlier pointer would refer to a window that is gone.
        Main = QuillonMainForm;
    }

    void cleanup()
    {
        // The fixture goes first, whatever the check says: the next test
        // makes the program's windows anew.
        const bool allAnswersUsed = Responder().AllAnswersUsed();
        // Tools is static and outlives the windows. The hooks that tests put there capture their
        // local lists by reference, so a hook left in place would write to a list that no longer
        // exists.
        TQuillonDeviceForm::Tools.SetupStoreRecall = nullptr;
        TQuillonDeviceForm::Tools.PrepareFaultLog = nullptr;
        F.reset();
        // A failing QVERIFY returns at once, so it stands last, after the hooks are cleared and
        // the fixture is gone.
        QVERIFY(allAnswersUsed);
    }

    // --- Drives ----------------------------------------------------------------

    void addDrive()
    {
        F->App->AddDrive(QStringLiteral("Drive1"), 1);
        // Cleared after the preparation so that a set flag further down can only come from the
        // command under test. The other tests that check Modified do the same.
        ProjectDB->Modified = false;
        QString caption;
        QString nodeText;
        // Values are read out of the dialog into locals and compared after the command, because a
        // comparison that fails inside the script would return before OK is clicked.
        AnswerDeviceProperties([&](TDevicePropertiesDialog* dialog) {
            caption = dialog->windowTitle();
            nodeText = dialog->txtDevicePropNodeAddress->text();
            // With Drive1 already in the workspace, the dialog proposes the next name, Drive2.
            QCOMPARE(dialog->txtDevicePropDeviceName->text(), QStringLiteral("Drive2"));
            dialog->txtDevicePropNodeAddress->setText(QStringLiteral("12"));
            dialog->DPFFileName = F->App->Folder.SampleDPF();
            dialog->DevicePropMemo->setPlainText(QStringLiteral("Conveyor\nHall 2"));
            dialog->DevicePropOKBtn->click();
        });
        Main->EditAddDeviceItem->trigger();

        QCOMPARE(caption, QStringLiteral("Configure New Drive Properties"));
        QCOMPARE(nodeText, QString());   // left empty, unlike the first drive at start-up
        QCOMPARE(ProjectDB->DeviceCount, 2);
        TQuillonDeviceForm* form = ProjectDB->DeviceForms[1];
        QCOMPARE(form->Device->Name, QStringLiteral("Drive2"));
        QCOMPARE(form->Device->NodeAddress, qint16(12));
        // The memo's text is split at line breaks: "Conveyor\nHall 2" becomes a list of two
        // strings.
        QCOMPARE(form->Device->Description, (QStringList{"Conveyor", "Hall 2"}));
        QCOMPARE(form->Device->ProductIDCode, quint16(200));
        QCOMPARE(form->windowTitle(), QStringLiteral("Drive2 (NODE 12)"));
        // The second window is placed one window width to the right of the first, in the same top
        // row.
        QCOMPARE(form->Left(), Main->DeviceWindowWidth);
        QCOMPARE(form->Top(), 0);
        QVERIFY(ProjectDB->Modified);
        QVERIFY(Main->windowTitle().endsWith(QLatin1Char('*')));
        QVERIFY(Main->EditRemoveDeviceItem->isEnabled());

        // Cancel adds nothing.
        ProjectDB->Modified = false;
        Responder().AnswerDialog([](QDialog* dialog) { static_cast<TDevicePropertiesDialog*>(dialog)->DevicePropCancelBtn->click(); });
        Main->AddDeviceToolButton->click();
        QCOMPARE(ProjectDB->DeviceCount, 2);
        QVERIFY(!ProjectDB->Modified);
    }

    // The drive is identified on the line while the dialog is open.
    void addDriveByScan()
    {
        // Two registered files compete here, so the scan has to choose by the codes it reads: the
        // sample has product 200, application 1, revision 3, and this one has 300, 4, 5.
        const QString other = F->WriteDPF(QStringLiteral("HX300.dpf"), 300, 4, 5);
        ProjectDB->AppendRegisteredDPF({F->App->Folder.SampleDPF(), 200, 1, 3, QStringLiteral("1.02")});
        ProjectDB->AppendRegisteredDPF({other, 300, 4, 5, QStringLiteral("1")});
        // The identification registers run in the opposite order to the registration: 996 holds
        // revision 5, 997 application 4 and 998 product 300. Swapped values would match neither
        // registered file.
        F->Line->SetRegisters(5, 996, {5, 4, 300});
        AnswerDeviceProperties([](TDevicePropertiesDialog* dialog) {
            dialog->txtDevicePropNodeAddress->setText(QStringLiteral("5"));
            dialog->DevicePropScanButton->click();
            // The simulated drive answers from the event loop, which qWaitFor keeps running for up
            // to 5000 ms. Clicking OK before the scan has ended would accept the dialog without
            // the file it finds.
            QVERIFY(QTest::qWaitFor([dialog] { return !dialog->ScanActive(); }, 5000));
            QCOMPARE(dialog->txtDevicePropDPFFileName->text(), QStringLiteral("HX300.dpf"));
            dialog->DevicePropOKBtn->click();
        });
        Main->AddDeviceEvent();
        QCOMPARE(ProjectDB->DeviceCount, 1);
        const TDeviceType& drive = *ProjectDB->DeviceForms[0]->Device;
        QCOMPARE(drive.Name, QStringLiteral("Drive1"));
        QCOMPARE(drive.NodeAddress, qint16(5));
        // The dialog's field shows just the file name, HX300.dpf, while the drive stores the whole
        // path.
        QCOMPARE(drive.DPFFileName, other);
        QCOMPARE(drive.ProductIDCode, quint16(300));
        // The user's time-out must be in force once the scan and the dialog are over, as ordinary
        // traffic uses the same interface.
        QCOMPARE(CommunicationInterface->GetTimeoutMs(), TDriveLineFixture::UserTimeoutMs);
    }

    // The limit is 32 drives, and the request for a 33rd is refused before the properties dialog
    // opens. That is why only a box answer is queued and the list of dialog names must stay empty.
    void addDriveRefusedAtThirtyTwo()
    {
        for (int i = 1; i <= 32; ++i)
            F->App->AddDrive(QStringLiteral("D%1").arg(i), qint16(i));
        Responder().AnswerBox(platform::mrOk);
        Main->AddDeviceEvent();
        QCOMPARE(BoxTexts(), QStringList{"The maximum number of drives in a Workspace has been exceeded"});
        QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Error"));
        QCOMPARE(Responder().Boxes[0].Icon, TMsgIcon::Error);
        QVERIFY(Responder().DialogNames.isEmpty());
        QCOMPARE(ProjectDB->DeviceCount, 32);
    }

    // The file is read only after OK has been clicked, so the failure comes when the dialog has
    // been filled in. The error box must then be the sole effect: no drive counted, no window left
    // in the MDI area and the workspace not marked as modified.
    void addDriveWithAnUnreadableDPF()
    {
        const QString bad = F->WriteBadDPF();
        AnswerDeviceProperties([&](TDevicePropertiesDialog* dialog) {
            dialog->txtDevicePropNodeAddress->setText(QStringLiteral("4"));
            dialog->DPFFileName = bad;
            dialog->DevicePropOKBtn->click();
        });
        Responder().AnswerBox(platform::mrOk);
        Main->AddDeviceEvent();
        QCOMPARE(Responder().Boxes.size(), 1);
        QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Error"));
        QCOMPARE(ProjectDB->DeviceCount, 0);
        QVERIFY(Main->MDIClient->subWindowList().isEmpty());
        QVERIFY(!ProjectDB->Modified);
    }

    void removeDrive_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(platform::mrYes);
        QTest::newRow("no") << int(platform::mrNo);
    }

    void removeDrive()
    {
        QFETCH(int, answer);
        TQuillonDeviceForm* first = F->App->AddDrive(QStringLiteral("Drive1"), 1);
        TQuillonDeviceForm* second = F->AddActiveDrive(QStringLiteral("Pump"), 2);
        TQuillonDeviceForm* third = F->App->AddDrive(QStringLiteral("Fan"), 3);
        // Removal acts on the current drive window. Fan was added after Pump, so Pump is activated
        // again; taking the middle one of three also shows that the list closes up.
        F->Activate(second);
        const QPoint thirdPosition(third->Left(), third->Top());
        // Pump's entry comes first on purpose. When its drive is removed, the entry of Drive1 has
        // to move from index 1 to index 0, which a removal of the wrong entry or a gap in the list
        // would not give.
        ProjectDB->LoadMonitorEntries({QStringLiteral("@@|Pump|2|205|16|\n"), QStringLiteral("@@|Drive1|1|205|16|\n")});
        ProjectDB->Modified = false;

        Responder().AnswerBox(answer);
        Main->EditRemoveDeviceItem->trigger();
        // Nothing returns to the event loop between the command and the checks, so the deferred
        // deletions are carried out here.
        FreeClosedWindows();

        QCOMPARE(BoxTexts(), QStringList{"Are you sure you want to remove Pump from the current Workspace?"});
        QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Remove Drive"));
        QCOMPARE(Responder().Boxes[0].Icon, TMsgIcon::Question);
        QCOMPARE(Responder().Boxes[0].Buttons, int(platform::mbYesNo));
        if (answer == platform::mrNo) {
            QCOMPARE(ProjectDB->DeviceCount, 3);
            QVERIFY(!ProjectDB->Modified);
            return;
        }
        QCOMPARE(ProjectDB->DeviceCount, 2);
        QCOMPARE(ProjectDB->DeviceForms[0], first);
        // Fan moves from index 2 to index 1 in the list, although its window keeps its place on
        // the screen.
        QCOMPARE(ProjectDB->DeviceForms[1], third);
        QCOMPARE(QPoint(third->Left(), third->Top()), thirdPosition);   // the others stay where they are
        QCOMPARE(ProjectDB->MonitorEntryCount, 1);
        QCOMPARE(ProjectDB->MonitorEntries[0]->Device, first->Device.get());
        QVERIFY(ProjectDB->Modified);
        QVERIFY(Main->windowTitle().endsWith(QLatin1Char('*')));
    }

    // With no drive window open, both commands must return before they ask anything. No answer is
    // queued, and the empty lists show that neither a box nor a dialog came up.
    void removeWithoutDrivesDoesNothing()
    {
        Main->RemoveDeviceEvent();
        Main->DevicePropertiesEvent();
        QVERIFY(Responder().Boxes.isEmpty());
        QVERIFY(Responder().DialogNames.isEmpty());
    }

    void propertiesCancelledChangeNothing()
    {
        TQuillonDeviceForm* form = F->AddActiveDrive(QStringLiteral("Drive1"), 1);
        ProjectDB->Modified = false;
        Responder().AnswerDialog([](QDialog* dialog) {
            auto* d = static_cast<TDevicePropertiesDialog*>(dialog);
            // The edit is made in the dialog before Cancel, so the test shows that the dialog
            // works on its own copy of the name and not on the drive itself.
            d->txtDevicePropDeviceName->setText(QStringLiteral("Other"));
            d->DevicePropCancelBtn->click();
        });
        Main->EditDevicePropItem->trigger();
        QCOMPARE(form->Device->Name, QStringLiteral("Drive1"));
        QVERIFY(!ProjectDB->Modified);
    }

    // OK without a change still marks the workspace modified.
    void propertiesUnchangedStillModify()
    {
        TQuillonDeviceForm* form = F->AddActiveDrive(QStringLiteral("Drive1"), 1);
        // The description goes into the dialog's memo and comes back with OK, so an unchanged
        // round trip must give the same list again.
        form->Device->SetDescription({QStringLiteral("kept")});
        ProjectDB->Modified = false;
        int replaced = 0;
        connect(form, &TQuillonDeviceForm::BufferAboutToBeReplaced, this, [&] { ++replaced; });
        QString caption;
        AnswerDeviceProperties([&](TDevicePropertiesDialog* dialog) {
            caption = dialog->windowTitle();
            dialog->DevicePropOKBtn->click();
        });
        Main->DevicePropToolButton->click();
        QCOMPARE(caption, QStringLiteral("Configure Drive Properties"));
        QVERIFY(ProjectDB->Modified);
        QVERIFY(Main->windowTitle().endsWith(QLatin1Char('*')));
        // With the same node and the same file there is no reason to replace the buffer, so the
        // signal must not be emitted and values already read from the drive are kept.
        QCOMPARE(replaced, 0);
        QCOMPARE(form->Device->Description, QStringList{"kept"});
    }

    void propertiesRenameAndDescription()
    {
        TQuillonDeviceForm* form = F->AddActiveDrive(QStringLiteral("Drive1"), 1);
        AnswerDeviceProperties([](TDevicePropertiesDialog* dialog) {
            dialog->txtDevicePropDeviceName->setText(QStringLiteral("Mixer"));
            dialog->DevicePropMemo->setPlainText(QStringLiteral("new\nlines"));
            dialog->DevicePropOKBtn->click();
        });
        Main->DevicePropertiesEvent();
        QCOMPARE(form->Device->Name, QStringLiteral("Mixer"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Mixer (NODE 1)"));
        QCOMPARE(form->Device->Description, (QStringList{"new", "lines"}));
        // The description is shown a second time in the drive window's own memo, which has to
        // follow the change.
        QCOMPARE(form->DeviceFormMemo->toPlainText(), QStringLiteral("new\nlines"));
    }

    // The drive window's popup edits that window, whichever is current.
    void propertiesFromThePopup()
    {
        TQuillonDeviceForm* form = F->App->AddDrive(QStringLiteral("Drive1"), 1);
        // Pump is made the current window, so a popup handler that used the current window instead
        // of its own would show Pump in the dialog and fail the name check in the script.
        F->AddActiveDrive(QStringLiteral("Pump"), 2);
        AnswerDeviceProperties([](TDevicePropertiesDialog* dialog) {
            QCOMPARE(dialog->txtDevicePropDeviceName->text(), QStringLiteral("Drive1"));
            dialog->txtDevicePropNodeAddress->setText(QStringLiteral("7"));
            dialog->DevicePropOKBtn->click();
        });
        form->DrivePropertiesPopupItem->trigger();
        QCOMPARE(form->Device->NodeAddress, qint16(7));
        QCOMPARE(form->windowTitle(), QStringLiteral("Drive1 (NODE 7)"));
    }

    // A new DPF file (or node) for a drive: every user of the old node and
    // buffer lets go while they are still the old ones, then the drive takes
    // the new file's definition, codes, label, picture and a buffer of defaults.
    void propertiesChangeTheDPFFile_data()
    {
        QTest::addColumn<bool>("newFile");
        QTest::addColumn<int>("newNode");
        // Node 1 is the node the drive already has, so this row changes the file alone. Node 9 is
        // used where the node changes too.
        QTest::newRow("another product's file") << true << 1;
        QTest::newRow("another node") << false << 9;
        QTest::newRow("both") << true << 9;
    }

    void propertiesChangeTheDPFFile()
    {
        QFETCH(bool, newFile);
        QFETCH(int, newNode);
        const QString other = F->WriteDPF(QStringLiteral("HX300.dpf"), 300, 4, 5);
        TQuillonDeviceForm* form = F->AddActiveDrive(QStringLiteral("Drive1"), 1);
        TQuillonDeviceForm* pump = F->App->AddDrive(QStringLiteral("Pump"), 2);
        F->Activate(form);
        // 1234 marks the old buffer. After a change of node alone it must still be there; after a
        // change of file it must have given way to the parameter's default.
        form->Cell(16)->Value = 1234;   // a value read before
        // The monitor watches both drives; the view/edit window shows Drive1.
        ProjectDB->LoadMonitorEntries({QStringLiteral("@@|Drive1|1|205|16|\n"), QStringLiteral("@@|Pump|2|205|16|\n")});
        CustomMonitorForm->ShowMonitor();
        CustomMonitorForm->CustomMonitorUpdateClick();
        // Timer1 is stopped so that nothing it drives comes between the steps, and the polling
        // list is seen as the commands leave it.
        CommunicationInterface->Timer1->stop();
        Main->ToolsParameterViewEditItemClick();
        QVERIFY(ParameterConfigForm->isVisible());
        QCOMPARE(ParameterConfigForm->DeviceForm.data(), form);

        int replaced = 0;
        connect(form, &TQuillonDeviceForm::BufferAboutToBeReplaced, this, [&](TQuillonDeviceForm* f) {
            // Only the first signal is held to the old state, as the drive may already have its
            // new node or file when a later one is emitted. The check after the command therefore
            // asks for at least one signal, not for exactly one.
            if (replaced++ == 0) {
                QCOMPARE(f->Device->NodeAddress, qint16(1));
                QCOMPARE(f->Device->DPFFileName, F->App->Folder.SampleDPF());
                QCOMPARE(f->Cell(16)->Value, quint16(1234));
            }
        });
        AnswerDeviceProperties([&](TDevicePropertiesDialog* dialog) {
            if (newFile)
                dialog->DPFFileName = other;
            dialog->txtDevicePropNodeAddress->setText(QString::number(newNode));
            dialog->DevicePropOKBtn->click();
        });
        Main->DevicePropertiesEvent();

        QVERIFY(replaced >= 1);
        // The monitor finds the parameter again in the drive's buffer and
        // polls it at the node the drive has now.
        QCOMPARE(ProjectDB->MonitorEntryCount, 2);
        QCOMPARE(ProjectDB->MonitorEntries[0]->Device, form->Device.get());
        // The entry holds a pointer to a cell of the drive's buffer. When the buffer is replaced,
        // that pointer has to be looked up again, or the monitor would go on using a cell that no
        // longer belongs to the drive.
        QCOMPARE(ProjectDB->MonitorEntries[0]->Data, form->Cell(16));
        QCOMPARE(ProjectDB->MonitorEntries[1]->Device, pump->Device.get());
        QCOMPARE(PollingEntriesOf(newNode), 1);
        QCOMPARE(PollingEntriesOf(2), 1);
        // The total completes the two counts above. With the new node 9 there is one entry at 9
        // and one at 2, so a total of 2 leaves none behind at the old node 1.
        QCOMPARE(CommunicationInterface->PollingList().Count(), 2);
        CustomMonitorForm->close();
        QCOMPARE(CommunicationInterface->PollingList().Count(), 0);
        // The view/edit window does not follow the drive to its new node or buffer as the monitor
        // does: it closes and lets go of the drive window, even when only the node changed.
        QVERIFY(!ParameterConfigForm->isVisible());
        QVERIFY(!ParameterConfigForm->DeviceForm);
        QCOMPARE(form->Device->NodeAddress, qint16(newNode));
        QVERIFY(ProjectDB->Modified);
        if (!newFile) {
            QCOMPARE(form->Cell(16)->Value, quint16(1234));
            return;
        }
        QCOMPARE(form->Device->DPFFileName, other);
        QCOMPARE(form->DPFDefinition, ProjectDB->DPFDefinitionOf(other));
        QCOMPARE(form->Device->ProductIDCode, quint16(300));
        QCOMPARE(form->Device->ApplIDCode, quint16(4));
        QCOMPARE(form->Device->RevisionCode, quint16(5));
        QCOMPARE(form->lblDeviceFormDPFFileName->text(), QStringLiteral("HX300.dpf"));
        QVERIFY(form->Cell(16)->Value == form->Cell(16)->Parameter->Default);
        // Each cell points to a parameter owned by the definition, so cells and definition must be
        // exchanged together and the definition has to outlive the cells.
        QCOMPARE(form->Cell(16)->Parameter, form->DPFDefinition->Parameters[16].get());
        QVERIFY(Responder().Boxes.isEmpty());
    }

    // A DPF file that raises while it is read leaves the drive as it was.
    void propertiesWithAnUnreadableDPF()
    {
        TQuillonDeviceForm* form = F->AddActiveDrive(QStringLiteral("Drive1"), 1);
        const QString bad = F->WriteBadDPF();
        ProjectDB->Modified = false;
        AnswerDeviceProperties([&](TDevicePropertiesDialog* dialog) {
            dialog->DPFFileName = bad;
            // The name is changed along with the file to show that the edit is taken as a whole or
            // not at all: since the file cannot be read, the valid new name is dropped too.
            dialog->txtDevicePropDeviceName->setText(QStringLiteral("Renamed"));
            dialog->DevicePropOKBtn->click();
        });
        Responder().AnswerBox(platform::mrOk);
        Main->DevicePropertiesEvent();
        QCOMPARE(Responder().Boxes.size(), 1);
        QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Error"));
        QCOMPARE(form->Device->DPFFileName, F->App->Folder.SampleDPF());
        QCOMPARE(form->Device->Name, QStringLiteral("Drive1"));
        QCOMPARE(form->ParameterCount, 70);
        QVERIFY(!ProjectDB->Modified);
    }

    void arrangeByNode()
    {
        TQuillonDeviceForm* high = F->App->AddDrive(QStringLiteral("High"), 9);
        TQuillonDeviceForm* low = F->App->AddDrive(QStringLiteral("Low"), 2);
        // The drives were added directly and not through a menu command, so the menu state is
        // refreshed by hand. trigger() on a disabled action does nothing, and the arrangement
        // would silently not take place.
        Main->UpdateMenuState();
        ProjectDB->Modified = false;
        Main->WindowArrangeByNodeItem->trigger();
        // The drives were added as node 9, then node 2. Arranging sorts them in ascending order,
        // so node 2 takes index 0 and the left edge.
        QCOMPARE(ProjectDB->DeviceForms[0], low);
        QCOMPARE(ProjectDB->DeviceForms[1], high);
        QCOMPARE(low->Left(), 0);
        QVERIFY(ProjectDB->Modified);
        QVERIFY(Main->windowTitle().endsWith(QLatin1Char('*')));
    }

    // --- Online and offline --------------------------------------------------------

    void onlineSwitch_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("checkDisabled");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("checkShown");
        // The columns give the two conditions first and then the outcome: whether the program ends
        // up online and whether the check dialog appears. Without a connection there is no dialog
        // even though the check is enabled.
        QTest::newRow("connected, with the check") << true << false << true << true;
        QTest::newRow("connected, check disabled") << true << true << true << false;
        QTest::newRow("not connected") << false << false << false << false;
    }

    void onlineSwitch()
    {
        QFETCH(bool, connected);
        QFETCH(bool, checkDisabled);
        QFETCH(bool, online);
        QFETCH(bool, checkShown);
        // These are the codes of the sample file, revision 3, application 1 and product 200, so
        // the check finds at node 1 just the drive that is configured there.
        F->Line->SetRegisters(1, 996, {3, 1, 200});
        F->AddActiveDrive(QStringLiteral("Drive1"), 1);
        ProjectDB->Connected = connected;
        ProjectDB->DisableNetworkCheck = checkDisabled;
        int modeShown = 0;
        if (checkShown) {
            Responder().AnswerDialog([&modeShown](QDialog*) {
                // The mode is read while the dialog is showing. The script then waits until the
                // button reads OK, because clicking it earlier would press it in its other role
                // and not accept a finished check.
                modeShown = NetworkCheckIndicatorForm->Mode;
                QVERIFY(QTest::qWaitFor([] {
                    return NetworkCheckIndicatorForm->NetworkCheckOKCancelButton->text() == QLatin1String("OK");
                }, 10000));
                NetworkCheckIndicatorForm->NetworkCheckOKCancelButton->click();
            });
        }
        // The error box is answered only in the row that expects it; a spare answer in the other
        // rows would fail cleanup().
        if (!connected)
            Responder().AnswerBox(platform::mrOk);
        Main->CommunicationOnlineItem->trigger();

        QCOMPARE(ProjectDB->Online, online);
        QCOMPARE(Responder().DialogNames, checkShown ? QStringList{"NetworkCheckIndicatorForm"} : QStringList());
        if (checkShown) {
            QCOMPARE(modeShown, int(ncmDriveCommunicationCheck));
            QCOMPARE(NetworkCheckIndicatorForm->Cell(1, 1), QStringLiteral("Valid Configured Node"));
        }
        if (!connected) {
            QCOMPARE(BoxTexts(), QStringList{"Quillon must have a connection to the COM server before going online!"});
            QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Error"));
            QCOMPARE(Responder().Boxes[0].Icon, TMsgIcon::Error);
        } else {
            QVERIFY(Responder().Boxes.isEmpty());
        }
        QCOMPARE(Main->StatusText(1), online ? QStringLiteral("Online ") : QStringLiteral("Offline "));
        QCOMPARE(Main->CommunicationOnlineItem->isChecked(), online);
        QCOMPARE(Main->CommunicationOfflineItem->isChecked(), !online);
        QCOMPARE(Main->ToolsFactoryResetItem->isEnabled(), online);
        QCOMPARE(TQuillonMainForm::ImageIndex(Main->OnlineProgToolButton),
                 online ? Main->OnlineImageIndex : Main->OfflineImageIndex);
        // The button's icon shows the present state, but its tool tip names what a click will do.
        // Online, it therefore offers Offline(Disconnect), and the status tip follows the same
        // rule.
        QCOMPARE(Main->OnlineProgToolButton->toolTip(),
                 online ? QStringLiteral("Offline(Disconnect)") : QStringLiteral("Online(Connect)"));
        QCOMPARE(Main->OnlineProgToolButton->statusTip(),
                 online ? QStringLiteral("Click to Allow programming to a Local Buffer.")
                        : QStringLiteral("Click to Allow direct programming to drive parameters."));

        // Every way of choosing toggles: the Online item while online goes offline.
        if (online) {
            Main->CommunicationOnlineItem->trigger();
            QVERIFY(!ProjectDB->Online);
            QCOMPARE(Main->StatusText(1), QStringLiteral("Offline "));
            QCOMPARE(TQuillonMainForm::ImageIndex(Main->OnlineProgToolButton), Main->OfflineImageIndex);
            QCOMPARE(Main->OnlineProgToolButton->toolTip(), QStringLiteral("Online(Connect)"));
        }
    }

    // Disconnect has to come first: it enables the Connect item, and a disabled action would
    // ignore the trigger() that follows. The two items exclude each other, so at each step just
    // one of them is enabled.
    void debugConnectItems()
    {
        ProjectDB->DebugLevel = 1;
        Main->CommunicationDisconnectItemClick();
        QVERIFY(!ProjectDB->Connected);
        QVERIFY(Main->CommunicationConnectItem->isEnabled());
        QVERIFY(!Main->CommunicationDisconnectItem->isEnabled());
        Main->CommunicationConnectItem->trigger();
        QVERIFY(ProjectDB->Connected);
        QVERIFY(!Main->CommunicationConnectItem->isEnabled());
        QVERIFY(!ProjectDB->Online);   // neither touches the online state
    }

    void changeLanguage()
    {
        Main->LanguageItems[2]->trigger();
        // The menu items count from 0 and ActiveLanguage from 1, so item 2 gives language 3. The
        // loop then makes sure that the check mark has left the other four items.
        QCOMPARE(Main->ActiveLanguage, 3);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(Main->LanguageItems[i]->isChecked(), i == 2);
    }

    void communicationProperties_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << int(platform::mrOk);
        QTest::newRow("cancel") << int(platform::mrCancel);
    }

    // The port stays open while the dialog shows (Cancel leaves a working
    // line); OK brings the status bar up to date.
    void communicationProperties()
    {
        QFETCH(int, result);
        QVERIFY(CommunicationInterface->IsPortOpen());
        // The parity is changed behind the status bar's back and the bar gets a placeholder. After
        // OK the text must be rebuilt from the interface and show Even; after Cancel the
        // placeholder must still stand, which proves that nothing was refreshed.
        CommunicationInterface->SetParity(QStringLiteral("Even"));
        Main->SetStatusText(2, QStringLiteral("before"));
        bool portOpenInDialog = false;
        Responder().AnswerDialog([&portOpenInDialog, result](QDialog* dialog) {
            portOpenInDialog = CommunicationInterface->IsPortOpen();
            // done() closes the dialog with the given result without touching its fields, so one
            // script serves both rows.
            dialog->done(result);
        });
        Main->CommunicationServerPropertiesItem->trigger();
        QVERIFY(portOpenInDialog);
        QVERIFY(CommunicationInterface->IsPortOpen());
        QCOMPARE(Responder().DialogNames, QStringList{"CommunicationProperties"});
        QCOMPARE(Main->StatusText(2), result == platform::mrOk ? QStringLiteral("COM3:9600:Even:250")
                                                              : QStringLiteral("before"));
    }

    // --- Tools ------------------------------------------------------------------------

    void toolCommandsGoToTheCurrentDriveWindow()
    {
        // Records which window and which mode the hook is called with, in order. Two drives are
        // open later on, so a command that took the first drive instead of the current one would
        // show up here.
        QList<QPair<TQuillonDeviceForm*, TStoreRecallMode>> runs;
        TQuillonDeviceForm::Tools.SetupStoreRecall = [&runs](TQuillonDeviceForm* form, TStoreRecallMode mode) {
            runs.append({form, mode});
        };
        // Without a drive window nothing happens.
        Main->ParameterSetItemClick(Main->SaveParameterSetItem);
        QVERIFY(runs.isEmpty());

        F->App->AddDrive(QStringLiteral("Drive1"), 1);
        TQuillonDeviceForm* form = F->AddActiveDrive(QStringLiteral("Pump"), 2);
        Main->UpdateMenuState();
        // Each of these commands opens one dialog after calling the hook, so one Cancel is queued
        // per command, directly before it.
        const auto answerDialog = [this] {
            Responder().AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrCancel); });
        };
        answerDialog();
        Main->SaveParameterSetItem->trigger();
        answerDialog();
        Main->RestoreParameterSetItem->trigger();
        answerDialog();
        Main->ToolsReportsParameterSetItem->trigger();
        answerDialog();
        Main->ToolsCompareSavedParameterSettoFactoryDefaultsItem->trigger();
        QCOMPARE(runs, (QList<QPair<TQuillonDeviceForm*, TStoreRecallMode>>{
                           {form, smStore}, {form, smRecall}, {form, smParameterSetReport},
                           {form, smCompareDriveToDefaultsReport}}));
        // The comparison with the drive needs the drive online.
        Responder().AnswerBox(platform::mrOk);
        // Offline, this command stops at a box and opens no dialog, so no dialog answer is queued
        // for it.
        Main->ToolsCompareParameterSetFiletoDriveItemClick(Main->ToolsCompareParameterSetFiletoDriveItem);
        QCOMPARE(BoxTexts(), QStringList{"Drive is Offline, Please Connect to Drive"});

        QList<bool> reportModes;
        TQuillonDeviceForm::Tools.PrepareFaultLog = [&reportModes](TQuillonDeviceForm* f) {
            // Both fault log commands use the same window and differ only in this flag. It is read
            // inside the hook because it has to be set by the time the log is prepared: false for
            // the first command, true for the second.
            reportModes.append(f->FaultLogReportMode);
        };
        answerDialog();
        Main->ToolsFaultLogItemClick(Main->ToolsFaultLogItem);
        answerDialog();
        Main->ToolsDriveFaultLogItemClick(Main->ToolsDriveFaultLogItem);
        QCOMPARE(reportModes, (QList<bool>{false, true}));
    }

    void toolWindows()
    {
        TQuillonDeviceForm* form = F->AddActiveDrive(QStringLiteral("Drive1"), 1);
        QList<TQuillonDeviceForm*> controlCenters;
        int monitors = 0;
        // These hooks take the place of the real windows and only note the calls, so the test sees
        // whether the commands get as far as opening something.
        Main->ToolWindows.ShowControlCenter = [&controlCenters](TQuillonDeviceForm* f) { controlCenters.append(f); };
        Main->ToolWindows.ShowParameterMonitor = [&monitors] { ++monitors; };

        // Offline neither the control center nor the monitor opens.
        Main->ToolsControlPanelItemClick();
        Main->ToolsParameterMonitorItemClick();
        QVERIFY(Responder().Boxes.isEmpty());
        QVERIFY(controlCenters.isEmpty());
        QCOMPARE(monitors, 0);

        GoOnline();
        // The control center opens only after the user has accepted the warning. No comes first to
        // show that refusing stops the command; the popup item of the drive window then goes
        // through the same question with Yes.
        Responder().AnswerBox(platform::mrNo);
        Main->ToolsControlPanelItem->trigger();
        QVERIFY(controlCenters.isEmpty());
        Responder().AnswerBox(platform::mrYes);
        form->ControlCenterPopupItem->trigger();
        QCOMPARE(controlCenters, QList<TQuillonDeviceForm*>{form});
        QCOMPARE(Responder().Boxes.size(), 2);
        QCOMPARE(Responder().Boxes[0].Text, txt::ControlCenterWarning);
        QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Danger"));
        QCOMPARE(Responder().Boxes[0].Icon, TMsgIcon::Warning);
        QCOMPARE(Responder().Boxes[0].Buttons, int(platform::mbYesNo));
        Main->ToolsParameterMonitorItem->trigger();
        QCOMPARE(monitors, 1);

        // The view/edit window is modeless and takes the current drive window.
        Main->ToolsParameterViewEditItem->trigger();
        QVERIFY(ParameterConfigForm->isVisible());
        QVERIFY(!ParameterConfigForm->isModal());
        QCOMPARE(ParameterConfigForm->DeviceForm.data(), form);
        // The window is modeless, so the command has already returned and no script is involved;
        // the test closes the window itself.
        ParameterConfigForm->done(platform::mrCancel);
    }

    void openReport_data()
    {
        QTest::addColumn<QString>("file");   // created in HTMLReports/ unless it begins with "missing"
        QTest::addColumn<bool>("opened");
        QTest::newRow("html") << "report.html" << true;
        // The chooser's filter lists only *.html, but a user can pick or type other names, so the
        // command checks the extension itself. It accepts .htm as well and ignores upper and lower
        // case.
        QTest::newRow("htm") << "report.htm" << true;
        QTest::newRow("upper case") << "REPORT.HTML" << true;
        QTest::newRow("script") << "report.sh" << false;
        QTest::newRow("program") << "report" << false;
        QTest::newRow("html name, missing") << "missing.html" << false;
    }

    // Only an existing report is handed to the shell, and as a document.
    void openReport()
    {
        QFETCH(QString, file);
        QFETCH(bool, opened);
        const QString path = F->App->Folder.Path(QStringLiteral("HTMLReports/") + file);
        if (!file.startsWith(QLatin1String("missing"))) {
            // The file object lives only in this block. Its destructor closes the file, so the
            // text is on disk before the command looks for it.
            QFile report(path);
            QVERIFY(report.open(QIODevice::WriteOnly));
            report.write("<html></html>");
        }
        Responder().AnswerFile(path);
        if (!opened)
            Responder().AnswerBox(platform::mrOk);
        Main->ToolsOpenReportItem->trigger();

        // value(0) gives a default request when the list is empty, so a chooser that never opened
        // shows up as a failed comparison and not as an access beyond the end. The const reference
        // keeps that temporary alive.
        const platform::TFileDialogRequest& request = Responder().FileRequests.value(0);
        QCOMPARE(request.Title, QStringLiteral("Browse for Report Files"));
        QCOMPARE(request.Filter, QStringLiteral("HTML Files (*.html)|*.html"));
        QCOMPARE(request.DefaultExt, QStringLiteral("html"));
        QCOMPARE(request.InitialDir, HTMLReportsPath);
        QCOMPARE(request.FileName, QString());
        QCOMPARE(Responder().OpenedDocuments, opened ? QStringList{path} : QStringList());
        QCOMPARE(Responder().Boxes.size(), opened ? 0 : 1);
        if (!opened)
            QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Error"));
    }

    void openReportShellFails()
    {
        // The report exists and has an accepted extension, so the only thing left to fail is the
        // shell call, which the responder is told to refuse.
        const QString path = F->App->Folder.Path(QStringLiteral("HTMLReports/r.html"));
        QFile report(path);
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.close();
        Responder().OpenDocumentResult = false;
        Responder().AnswerFile(path);
        Responder().AnswerBox(platform::mrOk);
        Main->ToolsOpenReportItemClick();
        QCOMPARE(BoxTexts(), QStringList{"Unable to open Browser."});
        QCOMPARE(Responder().Boxes[0].Icon, TMsgIcon::Error);

        // Cancelling the chooser opens nothing.
        Responder().AnswerFile(QString());
        Main->ToolsOpenReportItemClick();
        QCOMPARE(Responder().Boxes.size(), 1);
    }

    // --- Factory reset -------------------------------------------------------------------

    void factoryResetFrames_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QByteArray>("frame");
        // Both frames write 1 to register 999 of node 5. Register numbers start at 1 and addresses
        // on the line at 0, so the address is 998, or 03E6. Function 16 adds the register count
        // 0001 and the byte count 02 before the value; the last two bytes are the CRC.
        QTest::newRow("function 6") << false << QByteArray::fromHex("050603E60001A83D");
        QTest::newRow("function 16") << true << QByteArray::fromHex("051003E600010200017056");
    }

    void factoryResetFrames()
    {
        QFETCH(bool, multiple);
        QFETCH(QByteArray, frame);
        // 40999 is the reset entry written into the file. The leading 4 marks a holding register,
        // so the command has to write register 999.
        const QString dpf = F->WriteDPF(QStringLiteral("HX200R.dpf"), 200, 1, 3, 40999);
        // The register starts at 0, so finding 1 there afterwards proves that the write reached
        // the drive.
        F->Line->SetRegisters(5, 999, {0});
        F->AddActiveDrive(QStringLiteral("Drive5"), 5, dpf);
        GoOnline();
        CommunicationInterface->UsePresetMultiple = multiple;
        Responder().AnswerBox(platform::mrYes);
        Main->ToolsFactoryResetItem->trigger();
        QCOMPARE(Responder().Boxes.size(), 1);
        QCOMPARE(Responder().Boxes[0].Text, QStringLiteral("Are you sure you want a factory reset performed?\n"
                                                           "All current drive settings will be over-written and lost."));
        QCOMPARE(Responder().Boxes[0].Caption, QStringLiteral("Factory Reset: Drive5 (Node 5)"));
        QCOMPARE(Responder().Boxes[0].Icon, TMsgIcon::Question);
        // Enter answers No: a reset needs the Yes button.
        QCOMPARE(Responder().Boxes[0].Buttons, int(platform::mbYesNo | platform::mbDefaultNo));

        // The command has returned with only the confirmation shown. The second box is raised from
        // the event loop when the drive has answered, so its answer can still be queued here,
        // before the wait lets events run.
        Responder().AnswerBox(platform::mrOk);
        QVERIFY(QTest::qWaitFor([this] { return Responder().Boxes.size() == 2; }, 5000));
        // Going online without the check sent nothing, so the reset must be the only request; a
        // second one would mean a repeated write.
        QCOMPARE(F->Line->Requests.size(), 1);
        QCOMPARE(F->Line->Requests[0].Frame, frame);
        QCOMPARE(F->Line->Register(5, 999), quint16(1));
        QCOMPARE(Responder().Boxes[1].Text,
                 QStringLiteral("Factory Reset has been commanded successfully on the selected Drive."));
        QCOMPARE(Responder().Boxes[1].Caption, QStringLiteral("Information"));
        QCOMPARE(Responder().Boxes[1].Icon, TMsgIcon::Information);
        // The list of pending resets must be empty once the answer has been handled, or a later
        // answer could be matched with a reset that is already finished.
        QVERIFY(Main->PendingFactoryResets.empty());
    }

    void factoryResetRefusals()
    {
        TQuillonDeviceForm* form = F->AddActiveDrive(QStringLiteral("Drive1"), 1);
        // Offline: nothing at all.
        Main->ToolsFactoryResetItemClick();
        QVERIFY(Responder().Boxes.isEmpty());

        GoOnline();
        // The user says No: nothing is sent.
        Responder().AnswerBox(platform::mrNo);
        Main->ToolsFactoryResetItemClick();
        QVERIFY2(CommunicationInterface->IsLineFree(), "a request would hold the line at once");
        QVERIFY(F->Line->Requests.isEmpty());

        // A drive without a factory-reset entry.
        const QString none = F->WriteDPF(QStringLiteral("HX201.dpf"), 201);
        {
            QFile file(none);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray text = file.readAll();
            file.close();
            text.truncate(text.indexOf("[FACTORYRESET]"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
        // Drive1 is closed and freed first, so that the drive without a reset entry is the only
        // one the command can pick.
        form->CloseWindow();
        FreeClosedWindows();
        F->AddActiveDrive(QStringLiteral("Plain"), 2, none);
        Responder().AnswerBox(platform::mrOk);
        Main->ToolsFactoryResetItemClick();
        QCOMPARE(Responder().Boxes.size(), 2);
        // Box 0 is the confirmation refused earlier, so this warning is the first thing the second
        // command shows: a drive that cannot be reset is never asked about.
        QCOMPARE(Responder().Boxes[1].Text, QStringLiteral("The Selected Device does not have Factory Reset Capabilities"));
        QCOMPARE(Responder().Boxes[1].Caption, QStringLiteral("Warning"));
        QCOMPARE(Responder().Boxes[1].Icon, TMsgIcon::Warning);
        QVERIFY(F->Line->Requests.isEmpty());
    }

    // Whether a failure is reported depends on the drive the reset went to
    // (product code 30 answers none), not on the window current when it fails.
    void factoryResetFailure_data()
    {
        QTest::addColumn<int>("targetProduct");
        QTest::addColumn<int>("currentProduct");   // the drive window current when the answer comes
        QTest::addColumn<bool>("reported");
        QTest::newRow("product 30, another drive current") << 30 << 200 << false;
        QTest::newRow("another drive, product 30 current") << 200 << 30 << true;
        QTest::newRow("product 30 current throughout") << 30 << 30 << false;
    }

    void factoryResetFailure()
    {
        QFETCH(int, targetProduct);
        QFETCH(int, currentProduct);
        QFETCH(bool, reported);
        const QString target = F->WriteDPF(QStringLiteral("Target.dpf"), quint16(targetProduct), 1, 3, 40999);
        // When both products are equal the two drives share one file. Otherwise the second file
        // differs in its product code, so that code alone can explain a different outcome.
        const QString current = currentProduct == targetProduct
                                    ? target
                                    : F->WriteDPF(QStringLiteral("Current.dpf"), quint16(currentProduct), 1, 3, 40999);
        F->Line->SetRegisters(5, 999, {0});
        // Makes the drive at node 5 answer the write with exception 3, whose text is expected in
        // the message further down.
        F->Line->Drive(5).ExceptionCode = 3;
        // Answered from the event loop: after the other window is active.
        TQuillonDeviceForm* other = F->App->AddDrive(QStringLiteral("Other"), 6, current);
        F->AddActiveDrive(QStringLiteral("Target"), 5, target);
        GoOnline();
        Responder().AnswerBox(platform::mrYes);
        Main->ToolsFactoryResetItemClick();
        // The command has only sent the request so far. Switching windows before the event loop
        // runs means the answer arrives with the other drive current, which separates the drive
        // that was reset from the drive on show.
        F->Activate(other);
        if (reported)
            Responder().AnswerBox(platform::mrOk);
        // The silent rows have no box to wait for, so the end of the exchange is taken from the
        // line becoming free.
        QVERIFY(QTest::qWaitFor([] { return CommunicationInterface->IsLineFree(); }, 5000));
        QCOMPARE(F->Line->Requests.size(), 1);
        QVERIFY(Main->PendingFactoryResets.empty());
        if (!reported) {
            // The single box is the confirmation before the reset; the failure itself added none.
            QCOMPARE(Responder().Boxes.size(), 1);
            return;
        }
        QCOMPARE(Responder().Boxes.size(), 2);
        QCOMPARE(Responder().Boxes[1].Text, QStringLiteral("Factory Reset was unsuccessful because of a: ")
                                                + TCommunicationInterface::GetErrorText(3));
        QCOMPARE(Responder().Boxes[1].Caption, QStringLiteral("Information"));
        QCOMPARE(Responder().Boxes[1].Icon, TMsgIcon::Information);
    }
};

// Supplies main() with the application object the windows need. The class with Q_OBJECT is
// declared in a source file and not in a header, so the moc output has to be included below it for
// the build to link.
QTEST_MAIN(TestDriveCommands)
#include "test_drivecommands.moc"
