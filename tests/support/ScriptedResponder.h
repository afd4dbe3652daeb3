#pragma once
// Answers every modal interaction of the program from a script and records it,
// so tests never block on a real window. An interaction nobody scripted fails
// the running test.
#include "Dialogs.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

class TScriptedResponder : public platform::IModalResponder {
public:
    struct TBox {
        QString Text;
        QString Caption;
        platform::TMsgIcon Icon;
        int Buttons;
    };
    using TDialogScript = std::function<void(QDialog*)>;

    TScriptedResponder();   // installs itself
    ~TScriptedResponder() override;

    // The answer (a modal result) to the next message box.
    void AnswerBox(int modalResult) { BoxAnswers.push_back({modalResult, {}}); }
    // The same, with something that happens while the box is open (a window
    // closes, a button of another window is pressed) before it is answered.
    void AnswerBox(int modalResult, std::function<void()> whileShown)
    {
        BoxAnswers.push_back({modalResult, std::move(whileShown)});
    }
    // The script of the next modal dialog; it runs inside the dialog's modal
    // loop and must end the dialog, at once or later from the event loop.
    void AnswerDialog(TDialogScript script) { DialogScripts.push_back(std::move(script)); }
    // The answer of the next file chooser ("" cancels).
    void AnswerFile(const QString& fileName) { FileAnswers.push_back(fileName); }

    // Everything that was asked, in order.
    QList<TBox> Boxes;
    QStringList DialogNames;  // objectName of each modal dialog
    QList<platform::TFileDialogRequest> FileRequests;
    QStringList OpenedDocuments;
    QList<QPair<QString, int>> HelpRequests;
    bool OpenDocumentResult = true;
    bool ShowHelpResult = true;
    // How long a scripted dialog may stay open after its script ran.
    int DialogWatchdogMs = 10000;

    // True when every scripted answer has been used.
    bool AllAnswersUsed() const { return BoxAnswers.empty() && DialogScripts.empty() && FileAnswers.empty(); }

    int MessageBox(const QString& text, const QString& caption, platform::TMsgIcon icon, int buttons) override;
    void RunModal(QDialog* dialog) override;
    QString ChooseFile(const platform::TFileDialogRequest& request) override;
    bool OpenDocument(const QString& path) override;
    bool ShowHelp(const QString& helpFilePath, int context) override;

private:
    void Unexpected(const QString& what);

    struct TBoxAnswer {
        int Result;
        std::function<void()> WhileShown;
    };
    std::deque<TBoxAnswer> BoxAnswers;
    std::deque<TDialogScript> DialogScripts;
    std::deque<QString> FileAnswers;
    platform::IModalResponder* Previous = nullptr;
};
