#pragma once
// The parameter picker of the parameter monitor.
#include "ModalForm.h"

class TNetworkParameterSelectionDialog : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TNetworkParameterSelectionDialog(QWidget* parent = nullptr);
};

extern TNetworkParameterSelectionDialog* NetworkParameterSelectionDialog;
