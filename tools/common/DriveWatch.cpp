/*
 * Ties a tool to one drive window through two signal connections and a QPointer that turns null
 * when the window is destroyed. Watch drops the old connections before it makes new ones, so at
 * most one window calls the tool back.
 */
#include "DriveWatch.h"

#include "QuillonDeviceForm.h"

#include <utility>

TDriveWatch::TDriveWatch(QObject* Owner_, TLetGo OnClose_, TLetGo OnBufferReplaced_)
    : Owner(Owner_), OnClose(std::move(OnClose_)), OnBufferReplaced(std::move(OnBufferReplaced_))
{
    if (!OnBufferReplaced)
        OnBufferReplaced = OnClose;
}

// A tool's members go before the tool's QObject part: no signal may reach
// a tool half gone.
TDriveWatch::~TDriveWatch()
{
    Disconnect();
}

TQuillonDeviceForm* TDriveWatch::data() const
{
    return Form.data();
}

void TDriveWatch::Disconnect()
{
    QObject::disconnect(Closing);
    QObject::disconnect(Replacing);
    Closing = {};
    Replacing = {};
}

void TDriveWatch::Watch(TQuillonDeviceForm* NewForm)
{
    if (NewForm && NewForm == Form)
        return;
    Disconnect();
    Form = NewForm;
    if (!NewForm)
        return;
    // The lambdas capture this, so the connections must not outlive this object; the destructor
    // ends them.
    Closing = QObject::connect(NewForm, &TQuillonDeviceForm::AboutToClose, Owner,
                               [this](TQuillonDeviceForm* form) { OnClose(form); });
    Replacing = QObject::connect(NewForm, &TQuillonDeviceForm::BufferAboutToBeReplaced, Owner,
                                 [this](TQuillonDeviceForm* form) { OnBufferReplaced(form); });
}
