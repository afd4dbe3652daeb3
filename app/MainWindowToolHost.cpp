/*
 * Answers the tool windows' questions about the main window by reading ProjectDB and the form's
 * fields at the time of each call, so just the last announced online state and language are stored
 * here. NotifyStateChanged compares these two with the current values and emits a signal for what
 * differs. Nothing here watches for changes, so code that changes either state has to call it.
 */
#include "MainWindowToolHost.h"

#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "QuillonMainForm.h"

#include <QStatusBar>
#include <QToolBar>

TMainWindowToolHost::TMainWindowToolHost(TQuillonMainForm& MainForm) : TToolHost(&MainForm), Form(MainForm)
{
    setObjectName(QStringLiteral("MainWindowToolHost"));
}

bool TMainWindowToolHost::IsOnline() const
{
    return ProjectDB && ProjectDB->Online;
}

int TMainWindowToolHost::LanguageIndex() const
{
    return ProjectDB ? ProjectDB->LanguageIndex : 0;
}

void TMainWindowToolHost::SwitchOnlineOffline(QObject* Sender)
{
    if (Form.Commands.Online_OfflineEventClick)
        Form.Commands.Online_OfflineEventClick(Sender);
}

void TMainWindowToolHost::SaveParameterSet(TQuillonDeviceForm* DeviceForm)
{
    if (!DeviceForm)
        return;
    // The main window's menu item is passed as the sender when it exists, otherwise the drive
    // window's own popup item.
    QObject* item = Form.SaveParameterSetItem;
    DeviceForm->StoreRecallPopupItemEvent(item ? item : DeviceForm->SaveParameterSetPopupItem);
}

QIcon TMainWindowToolHost::Image(int index) const
{
    if (index < 0 || size_t(index) >= Form.ToolBarImageList.size())
        return {};
    return QIcon(Form.ToolBarImageList[size_t(index)]);
}

QIcon TMainWindowToolHost::OnlineImage() const
{
    return Image(Form.OnlineImageIndex);
}

QIcon TMainWindowToolHost::OfflineImage() const
{
    return Image(Form.OfflineImageIndex);
}

TToolHost::TFrameMetrics TMainWindowToolHost::FrameMetrics() const
{
    TFrameMetrics metrics;
    metrics.Size = Form.size();
    metrics.ToolBarHeight = Form.ToolBar2 ? Form.ToolBar2->height() : 0;
    metrics.StatusBarHeight = Form.StatusBar ? Form.StatusBar->height() : 0;
    return metrics;
}

void TMainWindowToolHost::NotifyStateChanged()
{
    const bool online = IsOnline();
    const int language = LanguageIndex();
    // The stored value is updated before the signal goes out, so a slot that calls back into this
    // method finds no difference and causes no second signal.
    if (online != LastOnline) {
        LastOnline = online;
        Q_EMIT OnlineChanged(online);
    }
    if (language != LastLanguage) {
        LastLanguage = language;
        Q_EMIT LanguageChanged(language);
    }
}
