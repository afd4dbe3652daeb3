#pragma once
#include "Dialogs.h"

#include <QDialog>
#include <functional>

class QAbstractButton;
class QShowEvent;

namespace platform {

// A dialog whose buttons carry modal results, so that a form's close logic runs
// the same way whichever way it is closed:
// - a button bound with BindButton sets the form's ModalResult to its own value,
//   then runs its click handler; if ModalResult is still not mrNone afterwards
//   the form closes (a handler keeps the form open with SetModalResult(mrNone));
// - SetModalResult(x) with x != mrNone outside a button click closes the form
//   once the current event has been handled;
// - Escape, the close box and done() close it too (Escape and the close box
//   with mrCancel); FormCloseQuery may refuse, FormClose runs once per closing.
//   A modeless window whose closing acts on the drive or ends its updating
//   clears EscapeCloses: a stray Escape then does nothing.
class TModalForm : public QDialog {
    Q_OBJECT
public:
    explicit TModalForm(QWidget* parent = nullptr);

    int ModalResult() const { return Result; }
    void SetModalResult(int modalResult);

    void BindButton(QAbstractButton* button, int modalResult, std::function<void()> onClick = {});

    // Shows the form through the RunModal seam and returns its modal result,
    // never mrNone: a modal loop that ends without the form closing (the
    // application was asked to end) returns mrCancel.
    int ShowModal();

    // ShowModal again and again until the form ends with OK or Cancel; that result.
    int ShowModalUntilOkOrCancel();

    // The form in the middle of the primary screen: (screen - size) / 2 each way.
    void CentreOnScreen();

    void done(int r) override;
    void reject() override;

protected:
    // Whether a show event is the program's own showing of the form. When the
    // main window comes back from the task bar the desktop shows its windows
    // again (a spontaneous show event): a form then goes on as it was, and
    // its setup must not run a second time.
    static bool ShownByProgram(const QShowEvent* event);

    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    bool EscapeCloses = true;

private:
    void CloseWithResult();

    int Result = mrNone;
    bool InButtonClick = false;
    bool Closing = false;
    unsigned CloseGeneration = 0;
};

} // namespace platform
