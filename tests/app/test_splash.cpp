// The three small windows of the frame: the splash screen sized from the main
// window and ending by itself, the about box with the product, the program's
// version and the maker, and the advanced options bound to the store.
#include "AdvancedOptionsDialog.h"
#include "AppFixture.h"
#include "QuillonAboutBox.h"
#include "Registry.h"
#include "SplashScreenForm.h"
#include "TextConstants.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// Shows the frame's small windows through the real modal path and checks their contents, their
// results and what they write back. A test usually builds a program fixture, queues an answer for
// each modal window or message box it expects, and then opens the window; the answer runs while
// the window is up. Values seen there are copied into locals and compared after the window has
// closed. The test of refused addresses is different: it needs no responder to be installed, so it
// builds no fixture.
class TestSplash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splashIsSizedFromTheMainWindow_data();
    void splashIsSizedFromTheMainWindow();
    void splashEndsByItselfAfterItsTime();
    void missingSplashPictureIsReportedBeforeTheTimeStarts();
    void aboutBoxShowsProductVersionAndMaker();
    void emptyVersionGivesAnEmptyLabel();
    void missingLogoKeepsTheEarlierPicture();
    void webAddressOpensInTheBrowser();
    void onlyWebAddressesReachTheShell_data();
    void onlyWebAddressesReachTheShell();
    void advancedOptionsOkWritesBothSwitches_data();
    void advancedOptionsOkWritesBothSwitches();
    void advancedOptionsCancelKeepsBothSwitches();
};

// Top left corner that centres a window of this size on the whole primary screen. Halves truncate:
// on a screen 1024 wide, a width of 399 gives 625 / 2 = 312.
static QPoint ScreenCentre(const QSize& size)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
}

// The width is 4/10 of the main window's and the height 2/3 of the resulting width. For 768 that
// is 307.2, cut to 307, and then 204.67, cut to 204.
void TestSplash::splashIsSizedFromTheMainWindow_data()
{
    QTest::addColumn<int>("mainWidth");
    QTest::addColumn<QSize>("splash");
    QTest::newRow("1000 wide") << 1000 << QSize(400, 266);
    QTest::newRow("768 wide") << 768 << QSize(307, 204);
    // 4/10 of 999 and 2/3 of 399 both truncate.
    QTest::newRow("999 wide") << 999 << QSize(399, 266);
}

void TestSplash::splashIsSizedFromTheMainWindow()
{
    QFETCH(int, mainWidth);
    QFETCH(QSize, splash);
    TAppFixture app;
    // Must come before the showing, where the splash takes its size. The height of 600 plays no
    // part in the expected sizes.
    QuillonMainForm->resize(mainWidth, 600);

    QSize size;
    QPoint position;
    QRect picture;
    bool pictureShown = false;
    bool timerRunning = false;
    int interval = 0;
    // The answer only collects values. A failed QCOMPARE returns from the function it stands in,
    // so inside the lambda it would not end the test itself.
    app.Responder->AnswerDialog([&](QDialog* dialog) {
        auto* form = static_cast<TSplashScreenForm*>(dialog);
        size = form->size();
        position = form->pos();
        picture = form->SplashScreenImage->geometry();
        pictureShown = !form->SplashScreenImage->pixmap().isNull();
        timerRunning = form->SplashScreenTimer->isActive();
        interval = form->SplashScreenTimer->interval();
        // Calls the timer's handler directly, which ends the showing without the two seconds'
        // wait.
        form->SplashScreenTimerTimer();
    });
    // The handler closes the splash with mrOk, so running out of time counts as a normal end and
    // not as a cancel.
    QCOMPARE(SplashScreenForm->ShowModal(), int(platform::mrOk));

    QCOMPARE(app.Responder->DialogNames, QStringList{QStringLiteral("SplashScreenForm")});
    QCOMPARE(size, splash);
    QCOMPARE(position, ScreenCentre(splash));
    QCOMPARE(picture, QRect(QPoint(0, 0), splash));
    QVERIFY(pictureShown);
    QVERIFY(timerRunning);
    QCOMPARE(interval, 2000);
    QVERIFY(SplashScreenForm->SplashScreenTimer->isSingleShot());
    // The handler was called by hand while the timer was still running, so it has to stop the
    // timer itself.
    QVERIFY(!SplashScreenForm->SplashScreenTimer->isActive());
    QVERIFY(!SplashScreenForm->isVisible());
    QVERIFY(app.Responder->Boxes.isEmpty());
}

// Leaves the splash alone, so that its real timer has to end the modal loop.
void TestSplash::splashEndsByItselfAfterItsTime()
{
    TAppFixture app;
    // An answer that does nothing: the window stays up after it returns.
    app.Responder->AnswerDialog([](QDialog*) {});
    // Started before the showing, so the measured time includes it. The limit of 1900 is 100 ms
    // under the 2000 ms interval, the 5% that Qt's coarse timers may be off.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SplashScreenForm->ShowModal(), int(platform::mrOk));
    // A loaded machine may be late, never early.
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
}

// A missing picture file gives an error box first and then a splash without a picture, which still
// runs its time and ends with mrOk.
void TestSplash::missingSplashPictureIsReportedBeforeTheTimeStarts()
{
    TAppFixture app;
    const QString path = GraphicsPath + QStringLiteral("QuillonSplash.jpg");
    // Removing the file at this point has an effect because the picture is read at the showing and
    // not when the form is built.
    QVERIFY(QFile::remove(path));
    app.Responder->AnswerBox(platform::mrOk);
    // Both flags start at the opposite of what is expected, so an answer that never ran would fail
    // the test.
    bool timerStartedAfterTheBox = false;
    bool pictureShown = true;
    app.Responder->AnswerDialog([&](QDialog* dialog) {
        auto* form = static_cast<TSplashScreenForm*>(dialog);
        // One box already recorded means the report came first. More than 1500 of the 2000 ms left
        // means the timer was started only shortly before this answer.
        timerStartedAfterTheBox = app.Responder->Boxes.size() == 1 && form->SplashScreenTimer->isActive()
                               && form->SplashScreenTimer->remainingTime() > 1500;
        pictureShown = !form->SplashScreenImage->pixmap().isNull();
        form->SplashScreenTimerTimer();
    });
    QCOMPARE(SplashScreenForm->ShowModal(), int(platform::mrOk));

    QCOMPARE(app.Responder->Boxes.size(), 1);
    QCOMPARE(app.Responder->Boxes[0].Text, QStringLiteral("Cannot Find File\n") + path + QStringLiteral("!"));
    QCOMPARE(app.Responder->Boxes[0].Caption, QStringLiteral("Error"));
    QCOMPARE(app.Responder->Boxes[0].Icon, platform::TMsgIcon::Error);
    QVERIFY(timerStartedAfterTheBox);
    QVERIFY(!pictureShown);
}

// Opens the box through the main window's help command. Position, size and picture are taken while
// it is up; the texts are read afterwards, as the form outlives its showing.
void TestSplash::aboutBoxShowsProductVersionAndMaker()
{
    TAppFixture app;
    QString caption;
    QSize size;
    QPoint position;
    bool logoShown = false;
    QList<QLabel*> labels;
    app.Responder->AnswerDialog([&](QDialog* dialog) {
        auto* box = static_cast<TQuillonAboutBox*>(dialog);
        caption = box->windowTitle();
        size = box->size();
        position = box->pos();
        logoShown = !box->ProgramIcon->pixmap().isNull();
        labels = {box->ProductName, box->Version, box->Copyright, box->ProductURL};
        // Every label has to be centred in the panel, with the same truncating division: a label
        // 100 wide in a panel 321 wide stands at 110.
        for (QLabel* label : labels)
            QCOMPARE(label->x(), (box->AboutPanel->width() - label->width()) / 2);
        // Closes through the real button, which is what puts mrOk into the ModalResult checked
        // below.
        box->OKButton->click();
    });
    QuillonMainForm->HelpAboutExecute();

    QCOMPARE(app.Responder->DialogNames, QStringList{QStringLiteral("QuillonAboutBox")});
    QCOMPARE(QuillonAboutBox->ModalResult(), int(platform::mrOk));
    QCOMPARE(caption, QStringLiteral("About Quillon Pro"));
    QCOMPARE(size, QSize(341, 311));
    QCOMPARE(position, ScreenCentre(size));
    QVERIFY(logoShown);
    QCOMPARE(QuillonAboutBox->ProductName->text(), QStringLiteral("Quillon Pro"));
    // The two literals are joined by the compiler, so QUILLON_VERSION has to be a string literal.
    QCOMPARE(QuillonAboutBox->Version->text(), QStringLiteral("Version " QUILLON_VERSION));
    QVERIFY(QuillonAboutBox->Version->font().bold());
    QCOMPARE(QuillonAboutBox->Copyright->text(), txt::MakerNotice);
    QCOMPARE(QuillonAboutBox->ProductURL->text(), txt::MakerWebAddress);
    QVERIFY(!QuillonAboutBox->ProductURL->wordWrap());
    QVERIFY(app.Responder->Boxes.isEmpty());
}

// Without a version the label stays empty instead of showing a bare "Version ". The text function
// is tried alone first, without any form, and then through the box.
void TestSplash::emptyVersionGivesAnEmptyLabel()
{
    QCOMPARE(TQuillonAboutBox::VersionText(QString()), QString());
    QCOMPARE(TQuillonAboutBox::VersionText(QStringLiteral("2.3.1")), QStringLiteral("Version 2.3.1"));

    TAppFixture app;
    // Cleared before the showing, because the label is filled from this field when the box opens.
    QuillonAboutBox->FileVersion.clear();
    app.Responder->AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrOk); });
    QuillonMainForm->HelpAboutExecute();
    QCOMPARE(QuillonAboutBox->Version->text(), QString());
}

// Shows the box twice and removes the logo file in between. The second showing reports the missing
// file but keeps the picture loaded by the first.
void TestSplash::missingLogoKeepsTheEarlierPicture()
{
    TAppFixture app;
    app.Responder->AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrOk); });
    QuillonMainForm->HelpAboutExecute();
    // The key identifies the pixmap's contents. An equal key later means that the same picture was
    // kept, not that a similar one was loaded.
    const qint64 shown = QuillonAboutBox->ProgramIcon->pixmap().cacheKey();

    const QString path = GraphicsPath + QStringLiteral("HelmarkLogo.jpg");
    QVERIFY(QFile::remove(path));
    // The second showing needs two answers, one for the error box and one for the about box
    // itself.
    app.Responder->AnswerBox(platform::mrOk);
    app.Responder->AnswerDialog([](QDialog* dialog) { dialog->done(platform::mrOk); });
    QuillonMainForm->HelpAboutExecute();

    QCOMPARE(app.Responder->Boxes.size(), 1);
    QCOMPARE(app.Responder->Boxes[0].Text, QStringLiteral("Cannot Find File\n") + path + QStringLiteral("!"));
    QCOMPARE(app.Responder->Boxes[0].Icon, platform::TMsgIcon::Error);
    QCOMPARE(QuillonAboutBox->ProgramIcon->pixmap().cacheKey(), shown);
    QCOMPARE(app.Responder->DialogNames.size(), 2);   // the box is still shown
}

// Clicks the address in two rounds, first with a shell that opens it and then with one that
// reports failure. Only the second may bring up a message.
void TestSplash::webAddressOpensInTheBrowser()
{
    TAppFixture app;
    for (const bool opens : {true, false}) {
        app.Responder->OpenDocumentResult = opens;
        // No box is expected when the address opens, so that round gets no answer for one.
        if (!opens)
            app.Responder->AnswerBox(platform::mrOk);
        app.Responder->AnswerDialog([](QDialog* dialog) {
            auto* box = static_cast<TQuillonAboutBox*>(dialog);
            // Sends a real mouse click to the label, so the label's own click handling is tested
            // too.
            QTest::mouseClick(box->ProductURL, Qt::LeftButton);
            dialog->done(platform::mrOk);
        });
        QuillonMainForm->HelpAboutExecute();
    }
    // The list constructor makes two copies: the address was asked for in both rounds, unchanged.
    QCOMPARE(app.Responder->OpenedDocuments, QStringList(2, txt::MakerWebAddress));
    QCOMPARE(app.Responder->Boxes.size(), 1);
    QCOMPARE(app.Responder->Boxes[0].Text, QStringLiteral("Unable to open web browser."));
    QCOMPARE(app.Responder->Boxes[0].Caption, QStringLiteral("Error"));
    QCOMPARE(app.Responder->Boxes[0].Icon, platform::TMsgIcon::Error);
}

// Addresses that must be refused: a file address, a plain path, another scheme and an empty text.
void TestSplash::onlyWebAddressesReachTheShell_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("a file") << QStringLiteral("file:///etc/passwd");
    QTest::newRow("a program") << QStringLiteral("/usr/bin/xterm");
    QTest::newRow("a script address") << QStringLiteral("javascript:alert(1)");
    QTest::newRow("empty") << QString();
}

void TestSplash::onlyWebAddressesReachTheShell()
{
    // No responder: the real shell would be asked, and must not be.
    QFETCH(QString, address);
    // A precondition of the next check: with a responder installed, the answer could come from it
    // instead of from the address test.
    QVERIFY(!platform::ModalResponder());
    QVERIFY(!platform::OpenWebAddress(address));
}

// Over the rows each switch is written both on and off. The two mixed rows would fail if the
// switches were exchanged.
void TestSplash::advancedOptionsOkWritesBothSwitches_data()
{
    QTest::addColumn<bool>("advancedStore");
    QTest::addColumn<bool>("disableCheck");
    QTest::newRow("both on") << true << true;
    QTest::newRow("store only") << true << false;
    QTest::newRow("check only") << false << true;
}

void TestSplash::advancedOptionsOkWritesBothSwitches()
{
    QFETCH(bool, advancedStore);
    QFETCH(bool, disableCheck);
    TAppFixture app;
    // The store starts with the opposite of both wanted values, so the dialog has to show the old
    // ones and OK has to change both.
    ProjectDB->AdvancedParameterStore = !advancedStore;
    ProjectDB->DisableNetworkCheck = !disableCheck;
    // Start at the values that would be wrong, so that the comparison fails if the answer never
    // runs.
    bool shownStore = advancedStore;
    bool shownCheck = disableCheck;
    app.Responder->AnswerDialog([&](QDialog* dialog) {
        auto* options = static_cast<TAdvancedOptionsDialog*>(dialog);
        shownStore = options->EnableAdvancedParameterSetStoreCheckbox->isChecked();
        shownCheck = options->DisableNetworkCheckCheckbox->isChecked();
        options->EnableAdvancedParameterSetStoreCheckbox->setChecked(advancedStore);
        options->DisableNetworkCheckCheckbox->setChecked(disableCheck);
        options->AdvancedOptionsOKBtn->click();
    });
    QCOMPARE(AdvancedOptionsDialog->ShowModal(), int(platform::mrOk));

    QCOMPARE(AdvancedOptionsDialog->windowTitle(), QStringLiteral("Advanced Options"));
    QCOMPARE(shownStore, !advancedStore);
    QCOMPARE(shownCheck, !disableCheck);
    QCOMPARE(ProjectDB->AdvancedParameterStore, advancedStore);
    QCOMPARE(ProjectDB->DisableNetworkCheck, disableCheck);

    // The settings written at exit carry them.
    ProjectDB->SaveSettings();
    // A second store object reads the file again, so the check covers what was written and not
    // what the program still holds in memory.
    platform::TRegistryStore registry(app.Folder.RegistryPath);
    QVERIFY(registry.Load());
    QCOMPARE(registry.ReadBool(QStringLiteral("Client"), QStringLiteral("AdvancedParameterStore")), advancedStore);
    QCOMPARE(registry.ReadBool(QStringLiteral("Client"), QStringLiteral("DisableNetworkCheck")), disableCheck);
}

// Changes both boxes and cancels: neither value may reach the store, nor may the changed boxes
// survive to the next showing.
void TestSplash::advancedOptionsCancelKeepsBothSwitches()
{
    TAppFixture app;
    // Different values for the two switches, so that an exchange would be noticed as well.
    ProjectDB->AdvancedParameterStore = true;
    ProjectDB->DisableNetworkCheck = false;
    app.Responder->AnswerDialog([](QDialog* dialog) {
        auto* options = static_cast<TAdvancedOptionsDialog*>(dialog);
        options->EnableAdvancedParameterSetStoreCheckbox->setChecked(false);
        options->DisableNetworkCheckCheckbox->setChecked(true);
        options->AdvancedOptionsCancelBtn->click();
    });
    QCOMPARE(AdvancedOptionsDialog->ShowModal(), int(platform::mrCancel));
    QVERIFY(ProjectDB->AdvancedParameterStore);
    QVERIFY(!ProjectDB->DisableNetworkCheck);

    // The next showing starts again from the store.
    bool shownStore = false;
    bool shownCheck = true;
    app.Responder->AnswerDialog([&](QDialog* dialog) {
        auto* options = static_cast<TAdvancedOptionsDialog*>(dialog);
        shownStore = options->EnableAdvancedParameterSetStoreCheckbox->isChecked();
        shownCheck = options->DisableNetworkCheckCheckbox->isChecked();
        // Escape is the other way to cancel and has to give mrCancel like the button.
        QTest::keyClick(options, Qt::Key_Escape);
    });
    QCOMPARE(AdvancedOptionsDialog->ShowModal(), int(platform::mrCancel));
    QVERIFY(shownStore);
    QVERIFY(!shownCheck);
}

QTEST_MAIN(TestSplash)
#include "test_splash.moc"
