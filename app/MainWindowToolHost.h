#pragma once
// The main window's services as the tool windows see them (TToolHost).
#include "ToolHost.h"

class TQuillonMainForm;

class TMainWindowToolHost : public TToolHost {
    Q_OBJECT
public:
    explicit TMainWindowToolHost(TQuillonMainForm& MainForm);

    bool IsOnline() const override;
    int LanguageIndex() const override;
    void SwitchOnlineOffline(QObject* Sender) override;
    void SaveParameterSet(TQuillonDeviceForm* Form) override;
    QIcon OnlineImage() const override;
    QIcon OfflineImage() const override;
    TFrameMetrics FrameMetrics() const override;

    // The main window's state may have changed: tells the tools what did.
    void NotifyStateChanged();

private:
    QIcon Image(int index) const;

    TQuillonMainForm& Form;
    bool LastOnline = false;
    int LastLanguage = 0;
};
