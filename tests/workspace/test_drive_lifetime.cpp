// A drive window's cells must not outlive it: closing the window takes its
// monitor entries away, replacing its buffer finds their parameters again in
// the new one (the monitor window's polling is tested with the window).
// Run under AddressSanitizer, a stale pointer shows as a use after free.
#include "../app/AppFixture.h"
#include "CommunicationInterface.h"
#include "Parameter.h"
#include "ParameterData.h"

#include <QMdiArea>
#include <QTimer>

class TestDriveLifetime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void closingADriveDropsItsMonitorEntries();
    void closingADriveWithoutEntriesKeepsTheOthers();
    void replacingTheBufferFindsItsMonitorEntriesAgain();
    void closingAllDrivesEmptiesTheMonitor();
    void removingASlotKeepsTheOthersInPlace();
    void programEndsWithDrivesAndMonitorEntries();

private:
    // Monitors parameters of drives A (node 1) and B (node 2).
    void Monitor();
    void FreeClosedWindows() const { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<TAppFixture> App;
    TQuillonDeviceForm* A = nullptr;
    TQuillonDeviceForm* B = nullptr;
};

void TestDriveLifetime::init()
{
    App = std::make_unique<TAppFixture>();
    A = App->AddDrive(QStringLiteral("A"), 1);
    B = App->AddDrive(QStringLiteral("B"), 2);
}

void TestDriveLifetime::cleanup()
{
    App.reset();
}

void TestDriveLifetime::Monitor()
{
    // Rows: 1 A's clock (2 registers), 2 B's speed, 3 A's model name (4 registers).
    ProjectDB->LoadMonitorEntries({QStringLiteral("@@|A|1|804|64|\n"), QStringLiteral("@@|B|2|205|16|\n"),
                                   QStringLiteral("@@|A|1|101|1|\n")});
    QCOMPARE(ProjectDB->MonitorEntryCount, 7);
}

void TestDriveLifetime::closingADriveDropsItsMonitorEntries()
{
    Monitor();
    A->CloseWindow();
    FreeClosedWindows();

    QCOMPARE(ProjectDB->DeviceCount, 1);
    QCOMPARE(ProjectDB->DeviceForms[0], B);
    QCOMPARE(ProjectDB->MonitorEntryCount, 1);
    QCOMPARE(ProjectDB->MonitorParameterCount, 1);
    const TMonitorEntry& left = *ProjectDB->MonitorEntries[0];
    QCOMPARE(left.Row, 1);
    QCOMPARE(left.Device, B->Device.get());
    QCOMPARE(left.Data->Value, B->Cell(16)->Value);
    QCOMPARE(QuillonMainForm->MDIClient->subWindowList().size(), 1);

    // The workspace written now names only what is left.
    const QString path = App->Folder.Path(QStringLiteral("Workspace/after.qws"));
    QVERIFY(ProjectDB->WriteWorkspaceFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith("|\r\n@@|B|2|205|16|\r\n"));
}

void TestDriveLifetime::closingADriveWithoutEntriesKeepsTheOthers()
{
    TQuillonDeviceForm* c = App->AddDrive(QStringLiteral("C"), 3);
    Monitor();
    c->CloseWindow();
    FreeClosedWindows();
    QCOMPARE(ProjectDB->MonitorEntryCount, 7);
    QCOMPARE(ProjectDB->MonitorParameterCount, 3);
    for (const auto& entry : ProjectDB->MonitorEntries)
        QVERIFY(entry && entry->Data && entry->Device);
}

void TestDriveLifetime::replacingTheBufferFindsItsMonitorEntriesAgain()
{
    Monitor();
    int replaced = 0;
    connect(B, &TQuillonDeviceForm::BufferAboutToBeReplaced, this, [&](TQuillonDeviceForm* form) {
        QCOMPARE(form, B);
        QVERIFY(form->Cell(16));   // the cells are still there while listeners let go
        // Entries let go of the cells before they are freed.
        for (const auto& entry : ProjectDB->MonitorEntries)
            QVERIFY(entry->Device != B->Device.get() || !entry->Data);
        ++replaced;
    });
    // What a change of the drive's DPF file does.
    B->Cell(16)->Value = 77;
    B->FreeParameterData();
    B->AllocateParameterData();

    QCOMPARE(replaced, 1);
    QCOMPARE(ProjectDB->MonitorEntryCount, 7);
    QCOMPARE(ProjectDB->MonitorParameterCount, 3);
    QCOMPARE(ProjectDB->MonitorEntries[2]->Device, B->Device.get());
    QCOMPARE(ProjectDB->MonitorEntries[2]->Data, B->Cell(16));
    QCOMPARE(ProjectDB->MonitorEntries[2]->Row, 2);
    QCOMPARE(B->Cell(16)->Value, quint16(0));
    QCOMPARE(B->ParameterCount, 70);
}

void TestDriveLifetime::closingAllDrivesEmptiesTheMonitor()
{
    Monitor();
    int closing = 0;
    connect(A, &TQuillonDeviceForm::AboutToClose, this, [&] { ++closing; });
    ProjectDB->CloseAllDeviceForms();
    FreeClosedWindows();
    QCOMPARE(closing, 1);
    QCOMPARE(ProjectDB->DeviceCount, 0);
    QCOMPARE(ProjectDB->MonitorEntryCount, 0);
    QCOMPARE(ProjectDB->MonitorParameterCount, 0);
    QVERIFY(ProjectDB->MonitorEntries.empty());
    QVERIFY(QuillonMainForm->MDIClient->subWindowList().isEmpty());
    // The definitions stay cached for the next workspace.
    QCOMPARE(ProjectDB->DPFDefinitionCount, 1);
}

void TestDriveLifetime::removingASlotKeepsTheOthersInPlace()
{
    TQuillonDeviceForm* c = App->AddDrive(QStringLiteral("C"), 3);
    TQuillonDeviceForm* d = App->AddDrive(QStringLiteral("D"), 4);
    const QPoint cAt(c->Left(), c->Top());
    B->CloseWindow();
    QCOMPARE(ProjectDB->DeviceCount, 3);
    QCOMPARE(ProjectDB->DeviceForms[1], c);
    QCOMPARE(ProjectDB->DeviceForms[2], d);
    QVERIFY(!ProjectDB->DeviceForms[3]);
    QCOMPARE(QPoint(c->Left(), c->Top()), cAt);
    // Slots outside the used ones are ignored.
    ProjectDB->RemoveDeviceSlot(3);
    ProjectDB->RemoveDeviceSlot(-1);
    QCOMPARE(ProjectDB->DeviceCount, 3);
}

void TestDriveLifetime::programEndsWithDrivesAndMonitorEntries()
{
    Monitor();
    // The windows go first, the main window and its store last; nothing in
    // between may reach a freed drive.
    App.reset();
    QVERIFY(!ProjectDB);
    QVERIFY(!CommunicationInterface);
}

QTEST_MAIN(TestDriveLifetime)
#include "test_drive_lifetime.moc"
