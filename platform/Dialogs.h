#pragma once
// Every message box, modal dialog, file chooser, document opening and help
// request of the program goes through these functions, so tests can answer
// them from a script (SetModalResponder) and never block on a real window.
#include <QString>

class QDialog;

namespace platform {

enum class TMsgIcon { None, Error, Warning, Information, Question };

// Buttons of a message box, as flags.
enum TMsgButton : int {
    mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64,
};
constexpr int mbOKCancel = mbOK | mbCancel;
constexpr int mbYesNo = mbYes | mbNo;
constexpr int mbYesNoCancel = mbYes | mbNo | mbCancel;
// Not a button: No is the default button, so Enter does not answer Yes to a
// destructive question.
constexpr int mbDefaultNo = 1 << 8;

// Modal results, numbered so that stored results, scripted answers in tests and
// the buttons' own results agree.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
};

// Shows a message box; returns the modal result of the button pressed
// (mrCancel, or mrNo / mrOk when there is no Cancel button, when it is closed otherwise).
int MessageBox(const QString& text, const QString& caption, TMsgIcon icon = TMsgIcon::None, int buttons = mbOK);

// Shows the dialog modally and returns its modal result.
int RunModal(QDialog* dialog);

struct TFileDialogRequest {
    enum TKind { Open, Save };
    TKind Kind = Open;
    QString Title;
    QString InitialDir;
    QString Filter;      // "Description (*.ext)|*.ext" pairs separated by "|"
    QString DefaultExt;  // without the dot
    QString FileName;
};

// A file name chosen by the user, or "" when the chooser was cancelled.
QString ChooseFile(const TFileDialogRequest& request);

// The shell's "open" on a file (a file URL, never a command line).
bool OpenDocument(const QString& path);

// The shell's "open" on a web address; only http and https addresses are
// opened (scripted responders receive it as a document).
bool OpenWebAddress(const QString& address);

// The help system: a help file and a context number.
bool ShowHelp(const QString& helpFilePath, int context);

// The scripted stand-in for every modal interaction (tests).
class IModalResponder {
public:
    virtual ~IModalResponder() = default;
    virtual int MessageBox(const QString& text, const QString& caption, TMsgIcon icon, int buttons) = 0;
    // Called inside the dialog's own modal loop, once it is shown; the
    // responder must see that the dialog ends (it may do so later, from the loop).
    virtual void RunModal(QDialog* dialog) = 0;
    virtual QString ChooseFile(const TFileDialogRequest& request) = 0;
    virtual bool OpenDocument(const QString& path) = 0;
    virtual bool ShowHelp(const QString& helpFilePath, int context) = 0;
};

// nullptr restores the real windows.
void SetModalResponder(IModalResponder* responder);
IModalResponder* ModalResponder();

// The file-dialog filter of the text table ("Desc (*.x)|*.x") in Qt's form.
QString QtFilter(const QString& filter);

} // namespace platform
