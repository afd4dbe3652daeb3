#pragma once
// The parameter-set dialog: one modal dialog for the ten parameter-set jobs on
// one drive window. Every use is a setup for a mode, then a modal showing.
#include "ModalForm.h"
#include "StoreRecallMode.h"

class TQuillonDeviceForm;

class TParameterSetStoreRecallInterface : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TParameterSetStoreRecallInterface(QWidget* parent = nullptr);

    int StoreRecallMode = 0;
    TQuillonDeviceForm* DeviceForm = nullptr;   // the drive window the dialog works for, not owned
    bool Cancelled = false;                     // the user pressed Cancel during this showing
};

extern TParameterSetStoreRecallInterface* ParameterSetStoreRecallInterface;
