#pragma once
// The drive window a tool works for, watched: when the window closes or is
// about to replace its buffer, the tool is told, so it lets go of the
// window's cells before they go. Reads like a pointer to the window.
#include <QMetaObject>
#include <QPointer>
#include <functional>

class QObject;
class TQuillonDeviceForm;

class TDriveWatch {
public:
    using TLetGo = std::function<void(TQuillonDeviceForm*)>;

    // Owner: the tool, the receiver of the window's signals. OnClose is
    // called when the watched window is about to close, OnBufferReplaced
    // when it is about to replace its buffer (OnClose too when not given).
    TDriveWatch(QObject* Owner, TLetGo OnClose, TLetGo OnBufferReplaced = {});
    ~TDriveWatch();
    TDriveWatch(const TDriveWatch&) = delete;
    TDriveWatch& operator=(const TDriveWatch&) = delete;

    // Watches Form (none when null) in place of the window watched so far;
    // the same window stays watched as it is.
    void Watch(TQuillonDeviceForm* Form);

    // The watched window; null once it is gone.
    TQuillonDeviceForm* data() const;
    bool isNull() const { return !data(); }
    operator TQuillonDeviceForm*() const { return data(); }
    TQuillonDeviceForm* operator->() const { return data(); }
    TQuillonDeviceForm& operator*() const { return *data(); }

private:
    void Disconnect();

    QObject* Owner;
    TLetGo OnClose;
    TLetGo OnBufferReplaced;
    QPointer<TQuillonDeviceForm> Form;
    QMetaObject::Connection Closing;
    QMetaObject::Connection Replacing;
};
