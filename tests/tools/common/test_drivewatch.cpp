// The drive window a tool works for: the tool hears of the window it watches
// closing or replacing its buffer, and of no other window, once per signal,
// and never after it let go or went itself.
#include "DriveWatch.h"
#include "QuillonDeviceForm.h"

#include <QTest>
#include <memory>

namespace {

// A tool's side of the watch: what it was told, in order.
struct TTool {
    QObject Owner;
    QStringList Heard;
    std::unique_ptr<TDriveWatch> Watch;

    explicit TTool(bool ownBufferCallback)
    {
        const auto closing = [this](TQuillonDeviceForm* form) { Heard << "close " + form->objectName(); };
        const auto replacing = [this](TQuillonDeviceForm* form) { Heard << "buffer " + form->objectName(); };
        Watch = ownBufferCallback ? std::make_unique<TDriveWatch>(&Owner, closing, replacing)
                                  : std::make_unique<TDriveWatch>(&Owner, closing);
    }
};

std::unique_ptr<TQuillonDeviceForm> Drive(const char* name)
{
    auto form = std::make_unique<TQuillonDeviceForm>();
    form->setObjectName(QString::fromLatin1(name));
    return form;
}

void Signal(TQuillonDeviceForm* form)
{
    Q_EMIT form->AboutToClose(form);
    Q_EMIT form->BufferAboutToBeReplaced(form);
}

} // namespace

class TestDriveWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyTheWatchedWindowIsHeard_data();
    void onlyTheWatchedWindowIsHeard();
    void nothingAfterTheToolWent();
    void aWindowThatWentIsNull();
};

void TestDriveWatch::onlyTheWatchedWindowIsHeard_data()
{
    QTest::addColumn<bool>("ownBufferCallback");
    QTest::newRow("one callback") << false;
    QTest::newRow("own buffer callback") << true;
}

void TestDriveWatch::onlyTheWatchedWindowIsHeard()
{
    QFETCH(bool, ownBufferCallback);
    const QString buffer = ownBufferCallback ? QStringLiteral("buffer ") : QStringLiteral("close ");
    TTool tool(ownBufferCallback);
    auto first = Drive("First");
    auto second = Drive("Second");
    QVERIFY(tool.Watch->isNull());

    tool.Watch->Watch(first.get());
    // Watching the same window again adds nothing: one call per signal.
    tool.Watch->Watch(first.get());
    QCOMPARE(tool.Watch->data(), first.get());
    QCOMPARE((*tool.Watch)->objectName(), QStringLiteral("First"));
    Signal(second.get());
    Signal(first.get());
    QCOMPARE(tool.Heard, (QStringList{"close First", buffer + "First"}));

    // Another window in its place: the first is heard no more.
    tool.Heard.clear();
    tool.Watch->Watch(second.get());
    Signal(first.get());
    Signal(second.get());
    QCOMPARE(tool.Heard, (QStringList{"close Second", buffer + "Second"}));

    // Let go: nothing is heard.
    tool.Heard.clear();
    tool.Watch->Watch(nullptr);
    QVERIFY(tool.Watch->isNull());
    Signal(first.get());
    Signal(second.get());
    QCOMPARE(tool.Heard, QStringList());
}

// The watch goes with the tool's members, before the tool's QObject part:
// the window's signals reach nothing then.
void TestDriveWatch::nothingAfterTheToolWent()
{
    TTool tool(false);
    auto drive = Drive("Drive");
    tool.Watch->Watch(drive.get());
    tool.Watch.reset();
    Signal(drive.get());
    QCOMPARE(tool.Heard, QStringList());
}

void TestDriveWatch::aWindowThatWentIsNull()
{
    TTool tool(false);
    auto drive = Drive("Drive");
    tool.Watch->Watch(drive.get());
    // A window closes as it goes: that is heard, then the watch is empty.
    drive.reset();
    QCOMPARE(tool.Heard, QStringList{"close Drive"});
    QVERIFY(tool.Watch->isNull());
    tool.Heard.clear();
    QVERIFY(!static_cast<TQuillonDeviceForm*>(*tool.Watch));
    // A new window is watched as usual after the old one went.
    auto next = Drive("Next");
    tool.Watch->Watch(next.get());
    Signal(next.get());
    QCOMPARE(tool.Heard, (QStringList{"close Next", "close Next"}));
}

QTEST_MAIN(TestDriveWatch)
#include "test_drivewatch.moc"
