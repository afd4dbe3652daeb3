#pragma once
// "Configure Communication Properties": the COM-port settings dialog (global
// CommunicationProperties). Its five setting fields are the program's current
// port settings: loaded from and saved to the registry by the workspace store,
// applied to the port by TCommunicationInterface::ApplyPortSettings.
#include "ComPorts.h"
#include "ModalForm.h"
#include "PortSettings.h"

#include <QList>
#include <QString>
#include <functional>

class QListWidget;
class QPushButton;

class TCommunicationProperties : public platform::TModalForm {
    Q_OBJECT
public:
    // Reads and applies to the global CommunicationInterface.
    explicit TCommunicationProperties(QWidget* parent = nullptr);

    void FormShow();
    void CommPropOKButtonClick();
    // 0 absent, 1 present, 2 present and free to open.
    int GetComPortStatus(int n) const;
    // The lowest n in 1-99 with status 2, else 0.
    int FirstAvailableComPort() const;

    // Where the COM ports come from (tests give a fixed map).
    std::function<platform::TComPortMap()> PortMapSource = &platform::TComPortMap::FromSystem;

    QListWidget* BaudRateListBox;
    QListWidget* ParityListBox;
    QListWidget* ComPortListBox;
    QListWidget* DataBitsListBox;
    QListWidget* TimeoutListBox;
    QPushButton* CommPropOKButton;
    QPushButton* ComPropertiesCancelButton;

    int PortCount = 0;
    int CurrentPortRow = 0;
    QList<int> PortNumbers;
    int BaudRate = 0;
    int ComPort = 0;
    QString Parity;
    int DataBits = 0;
    int TimeoutMs = 0;
    // The five fields above as one value.
    TPortSettings Settings() const { return TPortSettings{BaudRate, Parity, DataBits, TimeoutMs, ComPort}; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static int StatusIn(const platform::TComPortMap& ports, const QList<int>& portNumbers, int n);
};

// The COM number of a port text: at most two characters after "COM", trimmed;
// 1 when they are not a number ("COM12 Available" 12, "COM7" 7, "COMX" 1).
int ComNumberFromText(const QString& text);

extern TCommunicationProperties* CommunicationProperties;
