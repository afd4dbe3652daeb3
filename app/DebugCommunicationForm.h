#pragma once
// The manual request window of the Debug menu: one read or one write of a
// single holding register at a typed node and address, with the result shown
// when it arrives (requester code 113).
#include "ModalForm.h"

#include <QtGlobal>

struct TRequestIdentity;
class QComboBox;
class QLineEdit;
class QPushButton;

class TDebugCommunicationForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TDebugCommunicationForm(QWidget* parent = nullptr);

    void FormShow();
    void SendButtonClick();
    // Only the result of the last request sent is shown: an earlier one that
    // comes late would show another register's value.
    void OnReadReply(const TRequestIdentity& Request, const qint16* Values);
    void OnError(const TRequestIdentity& Request, int ErrorCode, const QString& ErrorText);
    void OnWriteReply(const TRequestIdentity& Request);

    QLineEdit* NodeAddressEditBox = nullptr;
    QComboBox* FunctionComboBox = nullptr;
    QLineEdit* ModbusAddressEditBox = nullptr;
    QLineEdit* WriteValueEditBox = nullptr;
    QLineEdit* ResultsEditBox = nullptr;
    QPushButton* SendButton = nullptr;

    // The value of the last write.
    qint16 WriteValue = 0;
    // The serial of the last request sent (0: none).
    quint32 AwaitedSerial = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refuse(const QString& text);
};

extern TDebugCommunicationForm* DebugCommunicationForm;
