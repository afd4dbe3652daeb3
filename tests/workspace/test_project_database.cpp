// The workspace store: recent workspaces, arrangement of the slots, and the
// cache of DPF definitions with the status shown while a file loads.
#include "../app/AppFixture.h"
#include "DPFDefinition.h"

#include <QGuiApplication>
#include <QLabel>

// Checks the rules by which the workspace store orders and shares what it holds. The history test
// uses a bare store without windows; the others build an application fixture of their own and work
// through the global ProjectDB that comes with it. Arranging reorders the device slots and then
// moves the windows onto a grid that follows the slot order. DPF definitions are cached under
// their path, and a paint watcher records what the user sees while one is loaded.
class TestProjectDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrangeByNodeAddress();
    void arrangeByType_data();
    void arrangeByType();
    void definitionsAreSharedByExactPath();
    void loadingShowsStatusAndHourglass();
    // Last: LeakSanitizer (clang 14) trips over its own thread scan at exit
    // when a test without windows runs before the first window is made.
    void history_data();
    void history();
};

// Each list has six entries, padded with empty strings, because the test fills every slot of the
// store from it.
void TestProjectDatabase::history_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("after");
    // C leaves position 2 and goes to the front; A and B move down by one, and the entries behind
    // the old position stay.
    QTest::newRow("known path moves to the top") << QStringList{"A", "B", "C", "", "", ""} << "C"
                                                 << QStringList{"C", "A", "B", "", "", ""};
    // An unknown path shifts all entries, and the sixth, P6, falls off the end.
    QTest::newRow("new path pushes the oldest out") << QStringList{"P1", "P2", "P3", "P4", "P5", "P6"} << "N"
                                                    << QStringList{"N", "P1", "P2", "P3", "P4", "P5"};
    QTest::newRow("top path stays") << QStringList{"A", "B", "", "", "", ""} << "A"
                                    << QStringList{"A", "B", "", "", "", ""};
    QTest::newRow("oldest path comes back to the top") << QStringList{"P1", "P2", "P3", "P4", "P5", "P6"} << "P6"
                                                       << QStringList{"P6", "P1", "P2", "P3", "P4", "P5"};
    // Paths that differ in case alone count as two entries.
    QTest::newRow("comparison is exact") << QStringList{"/w/a.qws", "", "", "", "", ""} << "/w/A.qws"
                                         << QStringList{"/w/A.qws", "/w/a.qws", "", "", "", ""};
}

void TestProjectDatabase::history()
{
    QFETCH(QStringList, before);
    QFETCH(QString, path);
    TProjectDatabase store;
    // Written straight into the array, so that the call below is the one step that
    // AddToProjectHistory performs.
    for (int i = 0; i < TProjectDatabase::HistorySize; ++i)
        store.ProjectHistory[size_t(i)] = before[i];
    store.AddToProjectHistory(path);
    QStringList after;
    for (const QString& entry : store.ProjectHistory)
        after << entry;
    QTEST(after, "after");
}

void TestProjectDatabase::arrangeByNodeAddress()
{
    TAppFixture app;
    // Added out of order, with two drives on node 3 to show that equal addresses keep the order in
    // which they were added.
    app.AddDrive(QStringLiteral("five"), 5);
    app.AddDrive(QStringLiteral("three a"), 3);
    app.AddDrive(QStringLiteral("three b"), 3);
    app.AddDrive(QStringLiteral("one"), 1);
    ProjectDB->ArrangeByNodeAddress();
    QStringList order;
    for (int slot = 0; slot < ProjectDB->DeviceCount; ++slot) {
        const TQuillonDeviceForm* form = ProjectDB->DeviceForms[size_t(slot)];
        order << form->Device->Name;
        // Three windows to a row: slot 3 has column 3 % 3 = 0 and row 3 / 3 = 1, so it starts the
        // second row.
        QCOMPARE(QPoint(form->Left(), form->Top()), QPoint(slot % 3 * QuillonMainForm->DeviceWindowWidth,
                                                           slot / 3 * QuillonMainForm->DeviceWindowHeight));
    }
    QCOMPARE(order, (QStringList{"one", "three a", "three b", "five"}));
}

// Two neighbours change places when the first is greater in product, application and revision code
// together. One equal or smaller code is enough to keep them as they are, so this is no ordinary
// sort by one key after another.
void TestProjectDatabase::arrangeByType_data()
{
    QTest::addColumn<QList<int>>("first");    // product, application, revision
    QTest::addColumn<QList<int>>("second");
    QTest::addColumn<bool>("swapped");
    QTest::newRow("greater in one code only") << QList<int>{2, 1, 1} << QList<int>{1, 2, 1} << false;
    QTest::newRow("greater in all three") << QList<int>{2, 2, 2} << QList<int>{1, 1, 1} << true;
    QTest::newRow("equal in one") << QList<int>{2, 2, 1} << QList<int>{1, 1, 1} << false;
    // Codes compare as signed 16-bit numbers: 40000 is below 1.
    QTest::newRow("signed codes") << QList<int>{40000, 40000, 40000} << QList<int>{1, 1, 1} << false;
    // As a signed 16-bit number 40000 is 40000 - 65536 = -25536, so 1 is greater in all three
    // codes and the pair is swapped.
    QTest::newRow("signed codes the other way") << QList<int>{1, 1, 1} << QList<int>{40000, 40000, 40000} << true;
}

void TestProjectDatabase::arrangeByType()
{
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    QFETCH(bool, swapped);
    TAppFixture app;
    TQuillonDeviceForm* a = app.AddDrive(QStringLiteral("a"), 1);
    TQuillonDeviceForm* b = app.AddDrive(QStringLiteral("b"), 2);
    for (auto [form, codes] : {std::pair{a, first}, std::pair{b, second}}) {
        // The codes are stored unsigned; the signed view belongs to the comparison in
        // ArrangeByType.
        form->Device->ProductIDCode = quint16(codes[0]);
        form->Device->ApplIDCode = quint16(codes[1]);
        form->Device->RevisionCode = quint16(codes[2]);
    }
    // Moved off the grid on purpose: where no swap is due, b must still return to slot 1, which
    // shows that placing does not depend on a swap.
    b->MoveTo(500, 500);
    ProjectDB->ArrangeByType();
    QCOMPARE(ProjectDB->DeviceForms[0], swapped ? b : a);
    // Every window is placed anew, swapped or not.
    QCOMPARE(QPoint(ProjectDB->DeviceForms[1]->Left(), ProjectDB->DeviceForms[1]->Top()),
             QPoint(QuillonMainForm->DeviceWindowWidth, 0));
}

void TestProjectDatabase::definitionsAreSharedByExactPath()
{
    TAppFixture app;
    const QString path = app.Folder.SampleDPF();
    ProjectDB->EnsureDPFLoaded(path);
    // The second call finds the path in the cache and adds nothing.
    ProjectDB->EnsureDPFLoaded(path);
    QCOMPARE(ProjectDB->DPFDefinitionCount, 1);
    QCOMPARE(ProjectDB->FindDPFDefinition(path), 0);
    // Another spelling of the same file is another key.
    const QString other = app.Folder.Path(QStringLiteral("DPF/./HX200.dpf"));
    ProjectDB->EnsureDPFLoaded(other);
    QCOMPARE(ProjectDB->DPFDefinitionCount, 2);
    QCOMPARE(ProjectDB->FindDPFDefinition(other), 1);
    // The other spelling is loaded as a full definition of its own, not as a reference to the
    // first.
    QCOMPARE(ProjectDB->DPFDefinitionOf(other)->ParameterCount, 70);
    // A file that cannot be read still gets its (empty) entry.
    ProjectDB->EnsureDPFLoaded(QStringLiteral("/no/such.dpf"));
    QCOMPARE(ProjectDB->DPFDefinitionCount, 3);
    // The entry for an unreadable file has no parameters, and no message box announces it. Callers
    // get a definition to work with and have to look at its count.
    QCOMPARE(ProjectDB->DPFDefinitionOf(QStringLiteral("/no/such.dpf"))->ParameterCount, 0);
    QVERIFY(app.Responder->Boxes.isEmpty());
}

// Records what status panel 0 showed, and the cursor, whenever it was painted.
class TPaintWatcher : public QObject {
public:
    // Returns false so that the label still paints itself; the filter only looks on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // The cast holds because the filter is installed on a status label and nothing else.
            Texts << static_cast<QLabel*>(watched)->text();
            // The pointer is null while no override cursor is set, which is recorded as the plain
            // arrow.
            const QCursor* cursor = QGuiApplication::overrideCursor();
            Cursors << (cursor ? cursor->shape() : Qt::ArrowCursor);
        }
        return false;
    }
    // Both lists grow together, so one index describes one paint.
    QStringList Texts;
    QList<Qt::CursorShape> Cursors;
};

void TestProjectDatabase::loadingShowsStatusAndHourglass()
{
    TAppFixture app;
    TPaintWatcher watcher;
    QuillonMainForm->StatusPanels[0]->installEventFilter(&watcher);
    // The test does not run the event loop itself, so the paints recorded are those that happen
    // inside this call. A status text merely left for a later repaint would be missed.
    ProjectDB->EnsureDPFLoaded(app.Folder.SampleDPF());
    QuillonMainForm->StatusPanels[0]->removeEventFilter(&watcher);

    // The text first, then the hourglass for the load; the text goes before the hourglass does.
    QCOMPARE(watcher.Texts, (QStringList{"Adding HX200.dpf to the Workspace", ""}));
    // Index 1 is the paint with the emptied text, which still has to happen under the hourglass.
    // value() gives the arrow if there was no second paint, so the check fails instead of reading
    // past the end.
    QCOMPARE(watcher.Cursors.value(1), Qt::WaitCursor);
    QCOMPARE(QuillonMainForm->StatusText(0), QString());
    // Every override set for the load must be taken back, or the hourglass would stay on.
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestProjectDatabase)
#include "test_project_database.moc"
