/*
 * Stands in for the user at modal windows: each call is recorded, then takes the front entry of
 * its queue. Boxes, dialogs and file choosers have separate queues, so order counts only within
 * one kind. A call that finds its queue empty fails the test but still gets an answer, so the
 * program runs on.
 */
#include "ScriptedResponder.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

TScriptedResponder::TScriptedResponder() : Previous(platform::ModalResponder())
{
    platform::SetModalResponder(this);
}

TScriptedResponder::~TScriptedResponder()
{
    // Nested responders must end in reverse order of creation, or an ended one is installed again.
    platform::SetModalResponder(Previous);
}

void TScriptedResponder::Unexpected(const QString& what)
{
    // Marks the test failed without leaving the calling function, so callers must still return an
    // answer.
    QTest::qFail(qPrintable(QStringLiteral("unexpected ") + what), __FILE__, __LINE__);
}

int TScriptedResponder::MessageBox(const QString& text, const QString& caption, platform::TMsgIcon icon, int buttons)
{
    Boxes.append({text, caption, icon, buttons});
    if (BoxAnswers.empty()) {
        Unexpected(QStringLiteral("message box \"%1\": %2").arg(caption, text));
        return (buttons & platform::mbCancel) ? platform::mrCancel
             : (buttons & platform::mbNo)     ? platform::mrNo
                                              : platform::mrOk;
    }
    const TBoxAnswer answer = BoxAnswers.front();
    // Removed before WhileShown runs, so a box opened from there takes the next answer.
    BoxAnswers.pop_front();
    if (answer.WhileShown)
        answer.WhileShown();
    return answer.Result;
}

void TScriptedResponder::RunModal(QDialog* dialog)
{
    DialogNames.append(dialog->objectName());
    // The script may delete the dialog; the guard is then null and no watchdog starts.
    QPointer<QDialog> guard(dialog);
    if (DialogScripts.empty()) {
        Unexpected(QStringLiteral("modal dialog %1").arg(dialog->objectName()));
        dialog->done(platform::mrCancel);
        return;
    }
    TDialogScript script = std::move(DialogScripts.front());
    DialogScripts.pop_front();
    script(dialog);
    if (guard && guard->isVisible()) {
        QTimer::singleShot(DialogWatchdogMs, guard, [this, guard] {
            if (guard && guard->isVisible()) {
                Unexpected(QStringLiteral("dialog %1 still open").arg(guard->objectName()));
                guard->done(platform::mrCancel);
            }
        });
    }
}

QString TScriptedResponder::ChooseFile(const platform::TFileDialogRequest& request)
{
    FileRequests.append(request);
    if (FileAnswers.empty()) {
        Unexpected(QStringLiteral("file chooser \"%1\"").arg(request.Title));
        return {};
    }
    const QString answer = FileAnswers.front();
    FileAnswers.pop_front();
    return answer;
}

bool TScriptedResponder::OpenDocument(const QString& path)
{
    OpenedDocuments.append(path);
    return OpenDocumentResult;
}

bool TScriptedResponder::ShowHelp(const QString& helpFilePath, int context)
{
    HelpRequests.append({helpFilePath, context});
    return ShowHelpResult;
}
