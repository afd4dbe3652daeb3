/*
 * Drives modal forms, message boxes, file choosers and the application's exception guard without a
 * person at the screen. Where a test uses a TScriptedResponder, it queues the answers first and
 * then makes the call that would wait for a user, because that call returns only once it is
 * answered. The responder also records what it was asked, and the tests compare those records
 * afterwards. TProbeForm counts clicks and closings, so a test can tell a refused attempt from a
 * completed one. The guard test relies on the application object that main creates.
 */
#include "GuardedApplication.h"
#include "ModalForm.h"
#include "ScriptedResponder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace platform;

namespace {

// A form with an OK button whose handler may refuse, and a Cancel button.
class TProbeForm : public TModalForm {
public:
    TProbeForm()
    {
        // The responder records dialogs under this object name, which waysOfClosing compares.
        setObjectName(QStringLiteral("ProbeForm"));
        // Both buttons are children of the form, which deletes them; the pointers kept below do
        // not own them.
        OkButton = new QPushButton(QStringLiteral("OK"), this);
        OkButton->setObjectName(QStringLiteral("OKButton"));
        CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
        CancelButton->setObjectName(QStringLiteral("CancelButton"));
        // The handler runs after the button's result has been set, so it can read mrOk and take it
        // back. Setting mrNone cancels the closing and the form stays up.
        BindButton(OkButton, mrOk, [this] {
            ++OkClicks;
            ResultSeenInHandler = ModalResult();
            if (RefuseOk)
                SetModalResult(mrNone);
        });
        BindButton(CancelButton, mrCancel);
    }
    QPushButton* OkButton;
    QPushButton* CancelButton;
    bool RefuseOk = false;
    bool RefuseClose = false;
    int OkClicks = 0;
    // No click leaves -1 here, so a handler that never ran cannot be mistaken for one that saw a
    // result.
    int ResultSeenInHandler = -1;
    int CloseCount = 0;

protected:
    // Asked before the form closes; false keeps it open, and FormClose is then not run.
    bool FormCloseQuery() override { return !RefuseClose; }
    void FormClose() override { ++CloseCount; }
};

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A modal dialog comes above a window that keeps above the others, for as
    // long as it is up; with no such window it stays an ordinary window.
    void modalDialogComesAboveAWindowThatStaysOnTop()
    {
        TScriptedResponder responder;
        QWidget onTop(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        TProbeForm form;
        // Shows the form once and reports whether it was lifted. The flag has to be read inside
        // the answer, while the dialog is up, because it is gone again after ShowModal returns.
        const auto onTopWhileUp = [&responder, &form] {
            bool lifted = false;
            responder.AnswerDialog([&lifted](QDialog* dialog) {
                lifted = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                dialog->done(mrCancel);
            });
            form.ShowModal();
            return lifted;
        };
        // onTop exists but has not been shown yet, so a hidden window must not cause the lift.
        QVERIFY(!onTopWhileUp());
        onTop.show();
        QVERIFY(onTopWhileUp());
        QVERIFY2(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), "an ordinary window again");
        // Both queued answers must be used up, which shows that both dialogs really reached the
        // responder.
        QVERIFY(responder.AllAnswersUsed());
    }

    void responderRecordsEveryBox()
    {
        TScriptedResponder responder;
        // Answers are used in the order they are queued: mrYes goes to the first box and mrOk to
        // the second.
        responder.AnswerBox(mrYes);
        responder.AnswerBox(mrOk);
        QCOMPARE(MessageBox(QStringLiteral("Save?"), QStringLiteral("Warning"), TMsgIcon::Question, mbYesNoCancel), int(mrYes));
        QCOMPARE(MessageBox(QStringLiteral("<b>x</b>"), QStringLiteral("Error"), TMsgIcon::Error), int(mrOk));
        QCOMPARE(responder.Boxes.size(), 2);
        QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Warning"));
        QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::Question);
        QCOMPARE(responder.Boxes[0].Text, QStringLiteral("Save?"));
        QCOMPARE(responder.Boxes[0].Buttons, mbYesNoCancel);
        // The second call names no buttons, so this checks the default, a lone OK.
        QCOMPARE(responder.Boxes[1].Buttons, int(mbOK));
        QVERIFY(responder.AllAnswersUsed());
    }

    void responderAnswersFilesDocumentsAndHelp()
    {
        TScriptedResponder responder;
        responder.AnswerFile(QStringLiteral("/tmp/a.qws"));
        TFileDialogRequest request;
        request.Title = QStringLiteral(" Open Quillon Workspace");
        request.Filter = QStringLiteral("Quillon Workspace Files (*.qws)|*.qws");
        QCOMPARE(ChooseFile(request), QStringLiteral("/tmp/a.qws"));
        QCOMPARE(responder.FileRequests.at(0).Title, request.Title);
        // The responder returns this value from OpenDocument, and the request is recorded even
        // when the result is failure.
        responder.OpenDocumentResult = false;
        QVERIFY(!OpenDocument(QStringLiteral("/tmp/r.html")));
        QCOMPARE(responder.OpenedDocuments, QStringList{QStringLiteral("/tmp/r.html")});
        QVERIFY(ShowHelp(QStringLiteral("/h/x.hlp"), 12));
        QCOMPARE(responder.HelpRequests.at(0).second, 12);
    }

    void qtFilter()
    {
        QCOMPARE(QtFilter(QStringLiteral("DPF Files (*.dpf)|*.dpf")), QStringLiteral("DPF Files (*.dpf)"));
        // Label and pattern alternate between the bars, and the pairs are joined with ";;". A
        // label that already contains its pattern stays as it is, while "All" gets " (*.*)" added.
        QCOMPARE(QtFilter(QStringLiteral("Helmark Parameter Set(*.qps)|*.qps|All|*.*")),
                 QStringLiteral("Helmark Parameter Set(*.qps);;All (*.*)"));
    }

    // Each way of closing gives its modal result and runs the close logic once.
    void waysOfClosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("OK button") << "ok" << int(mrOk);
        QTest::newRow("Cancel button") << "cancel" << int(mrCancel);
        QTest::newRow("Escape key") << "escape" << int(mrCancel);
        QTest::newRow("close box") << "close" << int(mrCancel);
        QTest::newRow("done()") << "done" << int(mrYes);
        QTest::newRow("result set from a timer") << "set" << int(mrOk);
    }
    void waysOfClosing()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        TScriptedResponder responder;
        TProbeForm form;
        // Runs while ShowModal is waiting. The last branch sets the result 10 ms later from a
        // timer, after this function has returned, so the form must also notice a result that no
        // button has set.
        responder.AnswerDialog([&](QDialog*) {
            if (how == QLatin1String("ok"))
                form.OkButton->click();
            else if (how == QLatin1String("cancel"))
                form.CancelButton->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(&form, Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                form.close();
            else if (how == QLatin1String("done"))
                form.done(mrYes);
            else
                QTimer::singleShot(10, &form, [&] { form.SetModalResult(mrOk); });
        });
        QCOMPARE(form.ShowModal(), result);
        QCOMPARE(form.CloseCount, 1);
        QVERIFY(!form.isVisible());
        QCOMPARE(responder.DialogNames, QStringList{QStringLiteral("ProbeForm")});
    }

    void handlerSeesResultAndCanKeepTheFormOpen()
    {
        TScriptedResponder responder;
        TProbeForm form;
        form.RefuseOk = true;
        responder.AnswerDialog([&](QDialog*) {
            form.OkButton->click();
            QVERIFY(form.isVisible());
            QCOMPARE(form.ModalResult(), int(mrNone));
            // The refusal has to be lifted before the second click, or the form would stay open
            // and ShowModal would not return.
            form.RefuseOk = false;
            form.OkButton->click();
        });
        QCOMPARE(form.ShowModal(), int(mrOk));
        QCOMPARE(form.OkClicks, 2);
        QCOMPARE(form.ResultSeenInHandler, int(mrOk));
        // Two clicks but one closing: the refused click must not run FormClose.
        QCOMPARE(form.CloseCount, 1);
    }

    void closeQueryCanRefuse()
    {
        TScriptedResponder responder;
        TProbeForm form;
        form.RefuseClose = true;
        responder.AnswerDialog([&](QDialog*) {
            // Escape and the close box both have to ask FormCloseQuery; with RefuseClose set,
            // neither may hide the form or count as a closing.
            QTest::keyClick(&form, Qt::Key_Escape);
            form.close();
            QVERIFY(form.isVisible());
            QCOMPARE(form.CloseCount, 0);
            form.RefuseClose = false;
            form.CancelButton->click();
        });
        QCOMPARE(form.ShowModal(), int(mrCancel));
        QCOMPARE(form.CloseCount, 1);
    }

    // The result of the first run must not carry over: a leftover mrCancel would end or falsify
    // the second ShowModal. CloseCount adds up over both runs.
    void formIsReusable()
    {
        TScriptedResponder responder;
        TProbeForm form;
        responder.AnswerDialog([&](QDialog*) { form.CancelButton->click(); });
        responder.AnswerDialog([&](QDialog*) { form.OkButton->click(); });
        QCOMPARE(form.ShowModal(), int(mrCancel));
        QCOMPARE(form.ShowModal(), int(mrOk));
        QCOMPARE(form.CloseCount, 2);
    }

    // The real box (no responder): Enter presses the default button.
    void enterAnswersTheDefaultButton_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer");
        QTest::newRow("No is the default") << int(mbYesNo | mbDefaultNo) << int(mrNo);
        QTest::newRow("plain Yes/No answers Yes") << int(mbYesNo) << int(mrYes);
    }

    void enterAnswersTheDefaultButton()
    {
        QFETCH(int, buttons);
        QFETCH(int, answer);
        QObject target;
        QTimer poll;
        // MessageBox blocks, but its own event loop keeps the timer running. Each tick looks for
        // an active modal widget and presses Enter once the box is there; earlier ticks find none
        // and do nothing.
        connect(&poll, &QTimer::timeout, &target, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(20);
        QCOMPARE(MessageBox(QStringLiteral("Reset?"), QStringLiteral("Factory Reset"), TMsgIcon::Question, buttons),
                 answer);
    }

    void guardShowsExceptionAndGoesOn()
    {
        TScriptedResponder responder;
        responder.AnswerBox(mrOk);
        QObject target;
        bool after = false;
        // The exception leaves a handler called from the event loop, not from the test function,
        // so only the application object can catch it and turn it into an error box.
        QTimer::singleShot(0, &target, [] { throw std::runtime_error("'x' is not a valid integer value"); });
        // This later timer can only fire if the event loop survived the exception.
        QTimer::singleShot(20, &target, [&] { after = true; });
        QTRY_VERIFY(after);
        QCOMPARE(responder.Boxes.size(), 1);
        QCOMPARE(responder.Boxes[0].Caption, QStringLiteral("Error"));
        QCOMPARE(responder.Boxes[0].Icon, TMsgIcon::Error);
        QCOMPARE(responder.Boxes[0].Text, QStringLiteral("'x' is not a valid integer value"));
    }
};

// A written-out main is needed because the usual QTest macro would create a plain QApplication,
// without the guard that guardShowsExceptionAndGoesOn tests.
int main(int argc, char** argv)
{
    TGuardedApplication app(argc, argv);
    TestDialogs test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_dialogs.moc"
