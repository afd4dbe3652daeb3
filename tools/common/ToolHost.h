#pragma once
// What a tool window needs of the main window. The application implements it
// and hands it to each tool window when it creates the window; no tool
// reaches the main window in any other way.
#include <QIcon>
#include <QObject>
#include <QSize>

class TQuillonDeviceForm;

class TToolHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Edits go to the drives (true) or to the PC buffers.
    virtual bool IsOnline() const = 0;
    // The language slot of the DPF texts shown (0 English).
    virtual int LanguageIndex() const = 0;
    // The main window's Online/Offline command, Sender being the tool's button.
    virtual void SwitchOnlineOffline(QObject* Sender) = 0;
    // The main window's Save Parameter Set command for a drive window.
    virtual void SaveParameterSet(TQuillonDeviceForm* Form) = 0;
    // The pictures of the main window's Online/Offline button (null when missing).
    virtual QIcon OnlineImage() const = 0;
    virtual QIcon OfflineImage() const = 0;

    // The main window's size and the heights of its tool bar and status bar,
    // from which a tool sizes itself.
    struct TFrameMetrics {
        QSize Size;
        int ToolBarHeight = 0;
        int StatusBarHeight = 0;
    };
    virtual TFrameMetrics FrameMetrics() const = 0;

Q_SIGNALS:
    void OnlineChanged(bool Online);
    void LanguageChanged(int LanguageIndex);
};
