#pragma once
// "Advanced Options": two switches of the workspace store, the advanced
// parameter-set store and skipping the communication check when going online.
#include "ModalForm.h"

class QCheckBox;
class QFrame;
class QPushButton;

class TAdvancedOptionsDialog : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TAdvancedOptionsDialog(QWidget* parent = nullptr);

    void FormShow();
    void AdvancedOptionsOKBtnClick();

    QPushButton* AdvancedOptionsOKBtn = nullptr;
    QPushButton* AdvancedOptionsCancelBtn = nullptr;
    QFrame* Bevel1 = nullptr;
    QCheckBox* EnableAdvancedParameterSetStoreCheckbox = nullptr;
    QCheckBox* DisableNetworkCheckCheckbox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TAdvancedOptionsDialog* AdvancedOptionsDialog;
