#include "Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace platform {
namespace {

IModalResponder*& Responder()
{
    static IModalResponder* responder = nullptr;
    return responder;
}

QMessageBox::Icon QtIcon(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Question: return QMessageBox::Question;
    case TMsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonMap { int Flag; QMessageBox::StandardButton Button; int Result; };
constexpr ButtonMap Buttons[] = {
    {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};

// What closing a box without pressing a button answers.
int EscapeResult(int buttons)
{
    if (buttons & mbCancel) return mrCancel;
    if (buttons & mbNo) return mrNo;
    if (buttons & mbOK) return mrOk;
    return mrCancel;
}

// A window that keeps above the others (the parameter-set dialog) would hide
// a modal window raised over it: such a window keeps above the others too
// while it is up.
bool AnotherWindowStaysOnTop(const QWidget* window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [window](const QWidget* w) {
        return w != window && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

// Lifts the window for as long as the object lives.
class TAboveOtherWindows {
public:
    explicit TAboveOtherWindows(QWidget* window)
        : Window(window),
          Lifted(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && AnotherWindowStaysOnTop(window))
    {
        if (Lifted)
            Window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    ~TAboveOtherWindows()
    {
        // Changing the flags of a shown window hides it: one still up keeps them.
        if (Lifted && Window && !Window->isVisible())
            Window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    }
    TAboveOtherWindows(const TAboveOtherWindows&) = delete;
    TAboveOtherWindows& operator=(const TAboveOtherWindows&) = delete;

private:
    QPointer<QWidget> Window;
    bool Lifted;
};

} // namespace

void SetModalResponder(IModalResponder* responder)
{
    Responder() = responder;
}

IModalResponder* ModalResponder()
{
    return Responder();
}

int MessageBox(const QString& text, const QString& caption, TMsgIcon icon, int buttons)
{
    if (buttons == 0)
        buttons = mbOK;
    if (IModalResponder* r = Responder())
        return r->MessageBox(text, caption, icon, buttons);

    QMessageBox box(QtIcon(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    for (const ButtonMap& b : Buttons)
        if (buttons & b.Flag)
            box.addButton(b.Button);
    if ((buttons & mbDefaultNo) && (buttons & mbNo))
        box.setDefaultButton(QMessageBox::No);
    const TAboveOtherWindows above(&box);
    const int pressed = box.exec();
    for (const ButtonMap& b : Buttons)
        if (pressed == b.Button)
            return b.Result;
    return EscapeResult(buttons);
}

int RunModal(QDialog* dialog)
{
    if (IModalResponder* r = Responder()) {
        QPointer<QDialog> guard(dialog);
        // A loop that returned at once (the application is ending) leaves the
        // dialog hidden: nothing is left to answer.
        QTimer::singleShot(0, dialog, [r, guard] {
            if (guard && guard->isVisible())
                r->RunModal(guard);
        });
    }
    const TAboveOtherWindows above(dialog);
    return dialog->exec();
}

QString QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(patterns);
        entries << description;
    }
    return entries.join(QStringLiteral(";;"));
}

QString ChooseFile(const TFileDialogRequest& request)
{
    if (IModalResponder* r = Responder())
        return r->ChooseFile(request);

    QFileDialog dialog(QApplication::activeWindow(), request.Title, request.InitialDir, QtFilter(request.Filter));
    dialog.setAcceptMode(request.Kind == TFileDialogRequest::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Kind == TFileDialogRequest::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The program asks its own overwrite questions where it wants them.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(request.DefaultExt);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    const TAboveOtherWindows above(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool OpenDocument(const QString& path)
{
    if (IModalResponder* r = Responder())
        return r->OpenDocument(path);
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool OpenWebAddress(const QString& address)
{
    if (IModalResponder* r = Responder())
        return r->OpenDocument(address);
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool ShowHelp(const QString& helpFilePath, int context)
{
    if (IModalResponder* r = Responder())
        return r->ShowHelp(helpFilePath, context);
    // No viewer here takes a topic's context number; the desktop opens the
    // help file itself with whatever viewer it knows for that kind of file.
    return OpenDocument(helpFilePath);
}

} // namespace platform
