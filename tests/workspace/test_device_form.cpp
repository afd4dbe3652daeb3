// The drive window: its PC buffer and lookups, its layout, its popup menu and
// the two command dispatchers.
#include "../app/AppFixture.h"
#include "DPFDefinition.h"
#include "FaultLogInterfaceForm.h"
#include "ParameterData.h"
#include "ParameterSetStoreRecallInterface.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTextEdit>

// Exercises a drive window inside a complete application: the cells it builds from a DPF
// definition, the lookups over them, its geometry and the commands of its popup menu. Before each
// test or data row init builds a new application, to which the test adds its drives. Commands end
// in the static hooks of TQuillonDeviceForm::Tools, which the tests fill with lambdas that record
// the calls, while the fixture's responder answers dialogs and message boxes in place of a user.
// Answers have to be queued before the command runs; cleanup checks that none is left over and
// empties the hooks.
class TestDeviceForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void bufferHoldsTheDefaults();
    void groupMembersAreMarked();
    void lookups_data();
    void lookups();
    void definitionWithoutParameters();
    void layoutSplitsTheClientArea();
    void descriptionAndHint();
    void popupMenu_data();
    void popupMenu();
    void storeRecallDispatch_data();
    void storeRecallDispatch();
    void popupItemsOfTheReports_data();
    void popupItemsOfTheReports();
    void faultLog();
    void popupItemsCallTheirTools();

private:
    // Puts a "; test" line in front of the given text and returns the full path in the fixture's
    // DPF folder, ready for AddDrive. A failed write aborts the whole run, since no later check
    // would mean anything.
    QString WriteDPF(const QString& name, const QByteArray& lines) const;

    std::unique_ptr<TAppFixture> App;
};

namespace {
// A DPF file with four parameters whose addresses exercise the lookups, and groups.
const QByteArray LookupDPF = "[Strings]\r\n1, A\r\n2, B\r\n3, C\r\n4, D\r\n[Parameters]\r\n"
                             // register 105535 - 40000 = 65535
                             "1, 1, 50, 0, 100, 0, 0, 105535, 11, , 0, 0, 0\r\n"
                             "2, 2, 50, 0, 100, 0, 0, 40005, 22, , 0, 0, 0\r\n"
                             "3, 3, 50, 0, 100, 0, 0, 40005, 33, , 0, 0, 0\r\n"
                             "7, 4, 50, 0, 100, 0, 0, 72767, 44, , 0, 0, 0\r\n"
                             "[Groups]\r\n1, 1, 0, , 0\r\n2, 2, 0, , 0\r\n"
                             "[Parameter List]\r\n0, 1, 1\r\n0, 2, 1\r\n0, 2, 7\r\n0, 2, 9\r\n";
} // namespace

// Qt Test calls this before every data row too, so no row sees the drives, flags or answers of the
// one before.
void TestDeviceForm::init()
{
    App = std::make_unique<TAppFixture>();
}

void TestDeviceForm::cleanup()
{
    // Tools is static and outlives the fixture. The hooks capture locals of the finished test by
    // reference, so they are dropped before the windows are destroyed, when a late call would
    // reach dead variables.
    TQuillonDeviceForm::Tools = {};
    // An answer still queued means that a dialog or box the test expected was not shown.
    QVERIFY(App->Responder->AllAnswersUsed());
    App.reset();
}

QString TestDeviceForm::WriteDPF(const QString& name, const QByteArray& lines) const
{
    const QString path = App->Folder.Path(QStringLiteral("DPF/") + name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("; test\r\n" + lines) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestDeviceForm::bufferHoldsTheDefaults()
{
    TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("Drive1"), 1);
    QCOMPARE(form->ParameterCount, 70);
    // Cells are numbered from 1, like the definition's parameters. Slot 0 exists but stays null,
    // hence 71 slots for 70 parameters.
    QCOMPARE(form->ParameterData.size(), size_t(71));
    QVERIFY(!form->ParameterData[0]);
    const TPARAMETER_DATA* maxFrequency = form->Cell(34);
    QCOMPARE(maxFrequency->Parameter, form->DPFDefinition->Parameters[34].get());
    QCOMPARE(maxFrequency->Value, quint16(6000));
    QCOMPARE(maxFrequency->Status, 0);
    QCOMPARE(maxFrequency->PreviousStatus, 0);
    QVERIFY(maxFrequency->InGroup);
    // The further registers of a text parameter belong to no group.
    QVERIFY(!form->Cell(2)->InGroup);
    // Cell accepts an index outside 1 to ParameterCount and returns null for it, so callers can
    // test the result instead of the range.
    QVERIFY(!form->Cell(0));
    QVERIFY(!form->Cell(71));

    // A second drive of the same file shares the definition, not the buffer.
    TQuillonDeviceForm* second = App->AddDrive(QStringLiteral("Drive2"), 2);
    QCOMPARE(second->DPFDefinition, form->DPFDefinition);
    QCOMPARE(ProjectDB->DPFDefinitionCount, 1);
    // Writing through one window and reading through the other shows that the values are separate
    // even though both point to the same definition.
    second->Cell(34)->Value = 1;
    QCOMPARE(form->Cell(34)->Value, quint16(6000));
}

void TestDeviceForm::groupMembersAreMarked()
{
    TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("D"), 1, WriteDPF(QStringLiteral("L.dpf"), LookupDPF));
    QCOMPARE(form->ParameterCount, 4);
    // The list entries name parameter numbers, not cell indexes: 1 appears under groups 1 and 2,
    // and 7 is the number held by cell 4. The last entry names number 9, which no parameter has,
    // and it must not disturb the marking of the others.
    QVERIFY(form->Cell(1)->InGroup);    // in two groups
    QVERIFY(!form->Cell(2)->InGroup);   // in none
    QVERIFY(!form->Cell(3)->InGroup);
    QVERIFY(form->Cell(4)->InGroup);    // parameter 7
}

void TestDeviceForm::lookups_data()
{
    QTest::addColumn<bool>("byAddress");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("index");
    // The address is the register column minus 40000. Cells 2 and 3 both hold 40005, that is
    // address 5, and the search returns the lower index, 2.
    QTest::newRow("address: two cells, the lower wins") << true << 5 << 2;
    // 72767 - 40000 = 32767, the largest address a signed 16-bit key can express.
    QTest::newRow("address 32767") << true << 32767 << 4;
    // Register 65535 has the same 16 bits as -1, so a comparison of bare 16-bit patterns would
    // return cell 1 here. The lookup has to report -1, not found.
    QTest::newRow("address -1 even with a register 65535") << true << -1 << -1;
    QTest::newRow("address nobody has") << true << 6 << -1;
    // Numbers and indexes part ways in this file: number 7 sits in cell 4, while the row below
    // asks for number 4 and finds nothing although a cell 4 exists.
    QTest::newRow("number 7") << false << 7 << 4;
    QTest::newRow("number nobody has") << false << 4 << -1;
}

void TestDeviceForm::lookups()
{
    QFETCH(bool, byAddress);
    QFETCH(int, key);
    const TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("D"), 1, WriteDPF(QStringLiteral("L.dpf"), LookupDPF));
    // The address key is narrowed to the signed 16-bit type in which the form takes it; the number
    // key stays an int.
    const int found = byAddress ? form->FindParameterByModbusAddress(qint16(key)) : form->FindParameterByNumber(key);
    QTEST(found, "index");
}

void TestDeviceForm::definitionWithoutParameters()
{
    TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("D"), 1, WriteDPF(QStringLiteral("E.dpf"), "[Strings]\r\n1, A\r\n"));
    QCOMPARE(form->ParameterCount, 0);
    // Even an empty definition yields the null slot 0. Both lookups must pass over it, also for
    // address 0, and return -1.
    QCOMPARE(form->ParameterData.size(), size_t(1));
    QCOMPARE(form->FindParameterByNumber(1), -1);
    QCOMPARE(form->FindParameterByModbusAddress(0), -1);
}

void TestDeviceForm::layoutSplitsTheClientArea()
{
    const TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("D"), 1);
    const int w = form->width();
    const int h = form->height();
    // Guards the arithmetic below: in a tiny or unsized window the divisions would collapse to
    // zero and the comparisons would prove little.
    QVERIFY(w > 100 && h > 100);
    // The panel takes the bottom quarter and the image the rest, each rounded down by itself. For
    // h = 401 the panel starts at 301 with height 100, and the image is 300 high, so one row lies
    // between them.
    QCOMPARE(form->DeviceFormPanel->geometry(), QRect(0, h - h / 4, w, h / 4));
    QCOMPARE(form->DeviceFormImage->geometry(), QRect(0, 0, w, h * 3 / 4));
    // The memo is 97 percent of the width and centred; its left margin is used as its top margin
    // too. For w = 400 it is 388 wide and starts at (6, 6).
    const int memoWidth = w * 97 / 100;
    const int memoLeft = (w - memoWidth) / 2;
    QCOMPARE(form->DeviceFormMemo->geometry(), QRect(memoLeft, memoLeft, memoWidth, h / 4 * 6 / 10));
    const QLabel* label = form->lblDeviceFormDPFFileName;
    QCOMPARE(label->x(), (w - label->width()) / 2);
    // The label is centred in what the memo's height leaves of the panel. With a panel of 100 the
    // memo takes 60, and a label 16 high lands at 60 + (40 - 16) / 2 = 72.
    QCOMPARE(label->y(), h / 4 * 6 / 10 + (h / 4 - h / 4 * 6 / 10 - label->height()) / 2);
}

void TestDeviceForm::descriptionAndHint()
{
    TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("D"), 1);
    QCOMPARE(form->DeviceFormMemo->toPlainText(), QString());
    QCOMPARE(form->DeviceFormMemo->toolTip(), QString());

    form->Device->SetDescription({QStringLiteral("<b>Line 1</b>"), QStringLiteral("Line 2")});
    // SetDescription changes the device only; the window shows the new text after this call.
    form->UpdateDescription();
    QCOMPARE(form->DeviceFormMemo->toPlainText(), QStringLiteral("<b>Line 1</b>\nLine 2"));
    // Shown as the text it is, never as markup.
    QVERIFY(form->DeviceFormMemo->toolTip().contains(QStringLiteral("&lt;b&gt;Line 1&lt;/b&gt;\nLine 2")));
}

void TestDeviceForm::popupMenu_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("button");
    QTest::newRow("right click offline") << false << int(Qt::RightButton);
    QTest::newRow("right click online") << true << int(Qt::RightButton);
    QTest::newRow("left click") << true << int(Qt::LeftButton);
    QTest::newRow("middle click") << false << int(Qt::MiddleButton);
}

void TestDeviceForm::popupMenu()
{
    QFETCH(bool, online);
    QFETCH(int, button);
    TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("D"), 1);
    // Set before the click, because the enabled states are checked as they stand once the menu has
    // opened.
    ProjectDB->Online = online;
    QTest::mousePress(form->DeviceFormImage, Qt::MouseButton(button), {}, QPoint(10, 10));
    const bool right = button == Qt::RightButton;
    // The press returns with the menu still open, so opening it must not block. The other buttons
    // leave it closed.
    QCOMPARE(form->DevicePopupMenu->isVisible(), right);
    if (right) {
        QCOMPARE(form->ControlCenterPopupItem->isEnabled(), online);
        QCOMPARE(form->CompareSavedParameterSettoDrivePopupItem->isEnabled(), online);
        QCOMPARE(form->DriveFaultLogPopupItem->isEnabled(), online);
        // These seven items work on the PC buffer, files or settings and stay usable without a
        // connection, unlike the three above, which follow Online.
        for (QAction* item : {form->SaveParameterSetPopupItem, form->RestoreParameterSetPopupItem,
                              form->ParameterConfigurationPopupItem, form->ReportParameterSetPopupItem,
                              form->CompareSavedParameterSettoPCBufferPopupItem,
                              form->CompareSavedParameterSettoFactoryDefaultsPopupItem, form->DrivePropertiesPopupItem})
            QVERIFY(item->isEnabled());
        form->DevicePopupMenu->hide();
    }
}

// The sender column holds the object name of a menu item. Popup and main menu items differ in name
// but reach the same dispatcher, and modes lists the dialog modes expected, in order.
void TestDeviceForm::storeRecallDispatch_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<QList<int>>("modes");
    QTest::newRow("recall popup") << "RestoreParameterSetPopupItem" << false << false << false << QList<int>{smRecall};
    QTest::newRow("recall menu") << "RestoreParameterSetItem" << false << false << false << QList<int>{smRecall};
    QTest::newRow("store") << "SaveParameterSetItem" << false << false << false << QList<int>{smStore};
    // The sender only asks for a store; the AdvancedParameterStore setting turns it into the
    // advanced mode.
    QTest::newRow("advanced store") << "SaveParameterSetPopupItem" << false << true << false
                                    << QList<int>{smAdvancedStore};
    QTest::newRow("parameter-set report") << "ToolsReportsParameterSetItem" << false << false << false
                                          << QList<int>{smParameterSetReport};
    // A comparison runs in two showings: the first picks the file, the second reports. Cancelling
    // the first leaves out the second, as the next row shows.
    QTest::newRow("compare with drive, online") << "CompareSavedParameterSettoDrivePopupItem" << true << false << false
                                                << QList<int>{smCompareFileToDrive, smCompareFileToDriveReport};
    QTest::newRow("compare with drive, cancelled")
        << "ToolsCompareParameterSetFiletoDriveItem" << true << false << true << QList<int>{smCompareFileToDrive};
    QTest::newRow("compare with drive, offline")
        << "ToolsCompareParameterSetFiletoDriveItem" << false << false << false << QList<int>{};
    QTest::newRow("compare with buffer") << "ToolsCompareSavedFiletoPCBufferItem" << false << false << false
                                         << QList<int>{smCompareFileToBuffer, smCompareFileToBufferReport};
    QTest::newRow("compare with buffer, cancelled") << "ToolsCompareSavedFiletoPCBufferItem" << false << false << true
                                                    << QList<int>{smCompareFileToBuffer};
    // No saved file takes part in the mode that is run, so a single showing goes straight to the
    // report.
    QTest::newRow("compare with defaults") << "ToolsCompareSavedParameterSettoFactoryDefaultsItem" << false << false
                                           << false << QList<int>{smCompareDriveToDefaultsReport};
    // An unknown name must be ignored without a dialog or a box, even when online.
    QTest::newRow("any other sender") << "FileExitItem" << true << false << false << QList<int>{};
}

void TestDeviceForm::storeRecallDispatch()
{
    QFETCH(QString, sender);
    QFETCH(bool, online);
    QFETCH(bool, advanced);
    QFETCH(bool, cancelFirst);
    QFETCH(QList<int>, modes);
    TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("D"), 1);
    ProjectDB->Online = online;
    ProjectDB->AdvancedParameterStore = advanced;
    QList<int> run;
    // Runs inside the dispatcher call below, so capturing locals by reference holds. It records
    // the mode prepared for each showing.
    TQuillonDeviceForm::Tools.SetupStoreRecall = [&](TQuillonDeviceForm* f, TStoreRecallMode mode) {
        QCOMPARE(f, form);
        run << mode;
    };
    // The first showing ends with Cancel (the dialog's close box) or OK.
    for (qsizetype i = 0; i < modes.size(); ++i) {
        // One answer is queued per expected showing. In the cancelled rows modes has one entry, so
        // its only showing gets Cancel, and a second showing would find no answer.
        const int result = cancelFirst && i == 0 ? platform::mrCancel : platform::mrOk;
        App->Responder->AnswerDialog([result](QDialog* dialog) { dialog->done(result); });
    }
    // Derived from the names: of the senders in the table, those with both "Compare" and "Drive"
    // need the connection. Comparing with the buffer or the defaults works offline.
    const bool offlineRefusal = sender.contains(QStringLiteral("Drive")) && sender.contains(QStringLiteral("Compare")) && !online;
    if (offlineRefusal)
        App->Responder->AnswerBox(platform::mrOk);

    // A bare object with a name is enough, since the dispatcher tells its commands apart by
    // objectName.
    QObject item;
    item.setObjectName(sender);
    form->StoreRecallPopupItemEvent(&item);

    QCOMPARE(run, modes);
    QCOMPARE(App->Responder->DialogNames.size(), modes.size());
    if (offlineRefusal) {
        QCOMPARE(App->Responder->Boxes.size(), 1);
        QCOMPARE(App->Responder->Boxes[0].Text, QStringLiteral("Drive is Offline, Please Connect to Drive"));
        QCOMPARE(App->Responder->Boxes[0].Caption, QStringLiteral("Error"));
        QCOMPARE(App->Responder->Boxes[0].Icon, platform::TMsgIcon::None);
        QCOMPARE(App->Responder->Boxes[0].Buttons, int(platform::mbOK));
    } else {
        QVERIFY(App->Responder->Boxes.isEmpty());
    }
}

void TestDeviceForm::popupItemsOfTheReports_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QList<int>>("modes");
    QTest::newRow("saved parameter set") << "ReportParameterSetPopupItem" << QList<int>{smParameterSetReport};
    QTest::newRow("compare with drive (online)") << "CompareSavedParameterSettoDrivePopupItem"
                                                 << QList<int>{smCompareFileToDrive, smCompareFileToDriveReport};
    QTest::newRow("compare with buffer") << "CompareSavedParameterSettoPCBufferPopupItem"
                                         << QList<int>{smCompareFileToBuffer, smCompareFileToBufferReport};
    QTest::newRow("compare with defaults") << "CompareSavedParameterSettoFactoryDefaultsPopupItem"
                                           << QList<int>{smCompareDriveToDefaultsReport};
}

// Unlike the dispatcher test, this one triggers the real actions, so it also covers their
// connections to the handler.
void TestDeviceForm::popupItemsOfTheReports()
{
    QFETCH(QString, item);
    QFETCH(QList<int>, modes);
    TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("D"), 1);
    // Needed for the row that compares with the drive, which is refused offline.
    ProjectDB->Online = true;
    QList<int> run;
    TQuillonDeviceForm::Tools.SetupStoreRecall = [&](TQuillonDeviceForm*, TStoreRecallMode mode) {
        run << mode;
        ParameterSetStoreRecallInterface->Cancelled = false;
    };
    for (qsizetype i = 0; i < modes.size(); ++i)
        App->Responder->AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrOk); });
    QAction* action = form->findChild<QAction*>(item);
    // Stops a misspelt or renamed action here, before trigger would be called on a null pointer.
    QVERIFY(action);
    action->trigger();
    QCOMPARE(run, modes);
}

void TestDeviceForm::faultLog()
{
    TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("D"), 1);
    QList<TQuillonDeviceForm*> prepared;
    QList<int> modes;
    TQuillonDeviceForm::Tools.PrepareFaultLog = [&](TQuillonDeviceForm* f) { prepared << f; };
    TQuillonDeviceForm::Tools.SetupStoreRecall = [&](TQuillonDeviceForm*, TStoreRecallMode mode) { modes << mode; };

    // The popup's item makes the report: fault log prepared, then the report dialog.
    App->Responder->AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrOk); });
    form->DriveFaultLogPopupItem->trigger();
    // The popup item switches report mode on and it stays on afterwards, which is why the second
    // half has to clear it by hand.
    QVERIFY(form->FaultLogReportMode);
    QCOMPARE(prepared, QList<TQuillonDeviceForm*>{form});
    QCOMPARE(modes, QList<int>{smFaultLogReport});
    QCOMPARE(App->Responder->DialogNames, QStringList{"ParameterSetStoreRecallInterface"});

    // Without report mode the fault log window itself is shown.
    form->FaultLogReportMode = false;
    App->Responder->AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrOk); });
    // A null sender is accepted: what happens depends on FaultLogReportMode, not on who called.
    form->FaultLogPopupItemEvent(nullptr);
    // The log is prepared on both paths, so the count goes from 1 to 2, while the report hook is
    // not called again and modes stays at 1.
    QCOMPARE(prepared.size(), 2);
    QCOMPARE(modes.size(), 1);
    QCOMPARE(App->Responder->DialogNames.last(), QStringLiteral("FaultLogInterfaceForm"));
}

void TestDeviceForm::popupItemsCallTheirTools()
{
    TQuillonDeviceForm* form = App->AddDrive(QStringLiteral("D"), 1);
    // Forms and actions go into one list as QObject pointers, so a single comparison checks the
    // order as well as the arguments. The control center hook receives the triggered action, the
    // other two the form.
    QList<QObject*> calls;
    TQuillonDeviceForm::Tools.ShowParameterConfig = [&](TQuillonDeviceForm* f) { calls << f; };
    TQuillonDeviceForm::Tools.ControlCenterCommand = [&](QObject* sender) { calls << sender; };
    TQuillonDeviceForm::Tools.EditDeviceProperties = [&](TQuillonDeviceForm* f) { calls << f; };
    form->ParameterConfigurationPopupItem->trigger();
    form->ControlCenterPopupItem->trigger();
    form->DrivePropertiesPopupItem->trigger();
    QCOMPARE(calls, (QList<QObject*>{form, form->ControlCenterPopupItem, form}));

    // Without its tool an item does nothing.
    TQuillonDeviceForm::Tools = {};
    form->ParameterConfigurationPopupItem->trigger();
    form->RestoreParameterSetPopupItem->trigger();
    form->DriveFaultLogPopupItem->trigger();
    // Recall and the fault log would otherwise open a dialog, and no answer is queued for one, so
    // the missing hook has to stop them earlier.
    QVERIFY(App->Responder->DialogNames.isEmpty());
}

QTEST_MAIN(TestDeviceForm)
#include "test_device_form.moc"
