#include "ModalForm.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>

namespace platform {

TModalForm::TModalForm(QWidget* parent) : QDialog(parent) {}

void TModalForm::SetModalResult(int modalResult)
{
    Result = modalResult;
    if (modalResult == mrNone || InButtonClick)
        return;
    // As in the original modal loop: the form closes once the current event
    // has been handled, unless the result is taken back before then.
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
    return Result;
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
