#pragma once
// The manual request window of the Debug menu: one read or one write of a
// single holding register at a typed node and address, with the result shown
// when it arrives (requester code 113).
#include "ModalForm.h"

#include <QtGlobal>

class QComboBox;
class QLineEdit;
class QPushButton;

class TDebugCommunicationForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TDebugCommunicationForm(QWidget* parent = nullptr);

    void FormShow();
    void SendButtonClick();
    void OnReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values);
    void OnError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString& ErrorText);
    void OnWriteReply();

    QLineEdit* NodeAddressEditBox = nullptr;
    QComboBox* FunctionComboBox = nullptr;
    QLineEdit* ModbusAddressEditBox = nullptr;
    QLineEdit* WriteValueEditBox = nullptr;
    QLineEdit* ResultsEditBox = nullptr;
    QPushButton* SendButton = nullptr;

    // The value of the last write.
    qint16 WriteValue = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refuse(const QString& text);
};

extern TDebugCommunicationForm* DebugCommunicationForm;
