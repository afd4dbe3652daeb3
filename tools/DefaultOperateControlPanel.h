#pragma once
// The control center: runs one drive from the PC.
#include "ModalForm.h"

class TDefaultOperateControlPanel : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TDefaultOperateControlPanel(QWidget* parent = nullptr);
};

extern TDefaultOperateControlPanel* DefaultOperateControlPanel;
