#pragma once
// The parameter picker of the parameter monitor: one drive of the workspace
// and one of its parameters, chosen as texts and turned back into a drive
// window and a PC-buffer cell on OK. It sends nothing to the drives.
#include "ModalForm.h"
#include "ToolHost.h"

#include <QComboBox>
#include <QPointer>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class TPARAMETER_DATA;
class TQuillonDeviceForm;
struct TMonitorEntry;

// A combo box that tells before its list opens.
class TDropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

Q_SIGNALS:
    void DropDown();
};

class TNetworkParameterSelectionDialog : public platform::TModalForm {
    Q_OBJECT
public:
    // The outcome when the chosen texts lead to no drive or no parameter.
    static constexpr int mrNotFound = 100;

    explicit TNetworkParameterSelectionDialog(QWidget* parent = nullptr);
    ~TNetworkParameterSelectionDialog() override;

    // The main window's services; set by the application, not owned.
    QPointer<TToolHost> Host;
    // The drive text of the last OK, shown again at the next opening.
    QString LastDeviceText;
    // Owned. On OK: Device, ParameterNumber and Data of the chosen cell.
    std::unique_ptr<TMonitorEntry> Selection;
    // The drive window of the last OK; null when its text matched no drive.
    QPointer<TQuillonDeviceForm> SelectedDeviceForm;

    // The first drive window (slot order) named as the drive text says, or null.
    static TQuillonDeviceForm* FindDrive(const QString& driveText);
    // The cell a parameter text names in a drive window, or null.
    static TPARAMETER_DATA* FindCell(const TQuillonDeviceForm* form, const QString& parameterText);

    void FormShow();
    void DeviceSelectionComboBoxChange();
    void ParameterSelectionComboBoxDropDown();
    void OKBtnClick();

    // Components, named so that tests and screen readers find them by name.
    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* DeviceSelectionComboBox = nullptr;
    QLabel* Label2 = nullptr;
    TDropDownComboBox* ParameterSelectionComboBox = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int LanguageSlot() const;
};

extern TNetworkParameterSelectionDialog* NetworkParameterSelectionDialog;
