#include "ModalForm.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace platform {

TModalForm::TModalForm(QWidget* parent) : QDialog(parent) {}

void TModalForm::SetModalResult(int modalResult)
{
    Result = modalResult;
    if (modalResult == mrNone || InButtonClick)
        return;
    // The form closes once the current event has been handled, so a handler that
    // sets a result can still take it back before then.
    const unsigned generation = ++CloseGeneration;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == CloseGeneration && Result != mrNone && isVisible())
            CloseWithResult();
    });
}

void TModalForm::BindButton(QAbstractButton* button, int modalResult, std::function<void()> onClick)
{
    connect(button, &QAbstractButton::clicked, this, [this, modalResult, onClick = std::move(onClick)] {
        QPointer<TModalForm> self(this);
        Result = modalResult;
        InButtonClick = true;
        if (onClick)
            onClick();
        if (!self)
            return;
        InButtonClick = false;
        if (Result != mrNone && isVisible())
            CloseWithResult();
    });
}

int TModalForm::ShowModal()
{
    Result = mrNone;
    Closing = false;
    ++CloseGeneration;
    RunModal(this);
    // Once the application is asked to end, every modal loop returns at once
    // and the form has not closed: it ends as cancelled, so that no caller
    // shows it again while the program is ending.
    if (Result == mrNone) {
        Result = mrCancel;
        hide();
    }
    return Result;
}

int TModalForm::ShowModalUntilOkOrCancel()
{
    int result = mrNone;
    do
        result = ShowModal();
    while (result != mrOk && result != mrCancel);
    return result;
}

void TModalForm::CentreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize area = screen->size();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
}

bool TModalForm::ShownByProgram(const QShowEvent* event)
{
    return !event->spontaneous();
}

void TModalForm::CloseWithResult()
{
    if (Closing)
        return;
    if (!FormCloseQuery()) {
        Result = mrNone;
        return;
    }
    Closing = true;
    FormClose();
    QDialog::done(Result);
    Closing = false;
}

void TModalForm::done(int r)
{
    Result = r == mrNone ? mrCancel : r;
    CloseWithResult();
}

void TModalForm::reject()
{
    done(mrCancel);
}

void TModalForm::keyPressEvent(QKeyEvent* event)
{
    if (!EscapeCloses && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TModalForm::closeEvent(QCloseEvent* event)
{
    if (!isVisible() || Closing) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    done(mrCancel);
}

} // namespace platform
