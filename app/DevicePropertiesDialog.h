#pragma once
// "Drive Properties": a drive's name, node address, DPF file and description,
// for a new drive or the drive of TargetWindow. Its DPF scan identifies the
// drive at the entered node over the line (requester code 101) and picks the
// first registered DPF file with the drive's three identification codes.
#include "ModalForm.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct TRequestIdentity;

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TQuillonDeviceForm;

class TDevicePropertiesDialog : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TDevicePropertiesDialog(QWidget* parent = nullptr);
    ~TDevicePropertiesDialog() override;

    QString DriveName;
    qint16 NodeAddress = 0;
    QString DPFFileName;
    qint16 EditMode = 0;   // 0 new drive, 1 the drive of TargetWindow
    qint16 ScannedProductIDCode = 0;
    qint16 ScannedApplIDCode = 0;
    qint16 ScannedRevisionCode = 0;
    // Guarded: a drive window that closes while the dialog is prepared or
    // shown leaves no dangling target.
    QPointer<TQuillonDeviceForm> TargetWindow;

    // The dialog for a new drive: "Configure New Drive Properties", the name
    // "Drive" + the smallest free n, the given node text, no DPF file and no
    // description.
    void PrepareNewDrive(const QString& NodeText);
    // The dialog for the drive of a window ("Configure Drive Properties").
    void PrepareEditDrive(TQuillonDeviceForm* Form);
    // The description memo's lines.
    QStringList DescriptionLines() const;

    bool ValidateDriveName(const QString& Text, int SkipIndex);
    bool ValidateNodeAddress(const QString& Text, int SkipIndex);
    bool ValidateDPFFile(const QString& Path);
    // The description lines must fit the workspace file's format.
    bool ValidateDescription(const QStringList& Lines);

    void DevicePropOKBtnClick();
    void DevicePropBrowseButtonClick();
    void DevicePropScanButtonClick();
    void OnScanReadReply(const TRequestIdentity& Request, const qint16* Values);
    void OnScanError(const TRequestIdentity& Request, int ErrorCode, const QString& ErrorText);

    // A scan waits for its reply.
    bool ScanActive() const { return Scanning; }

    // The identification registers: revision (996), application (997) and
    // product code (998), read in one request at a short reply time-out.
    static constexpr quint16 IdentificationAddress = 996;
    static constexpr quint16 IdentificationCount = 3;
    static constexpr int ScanTimeoutMs = 100;

    QLabel* DeviceNameLabel = nullptr;
    QLabel* NodeAddressLabel = nullptr;
    QLabel* DPFFileNameLabel = nullptr;
    QLabel* DescriptionLabel = nullptr;
    QFrame* DevicePropFrame = nullptr;
    QLineEdit* txtDevicePropDeviceName = nullptr;
    QLineEdit* txtDevicePropNodeAddress = nullptr;
    QLineEdit* txtDevicePropDPFFileName = nullptr;
    QTextEdit* DevicePropMemo = nullptr;
    QPushButton* DevicePropOKBtn = nullptr;
    QPushButton* DevicePropCancelBtn = nullptr;
    QPushButton* DevicePropBrowseButton = nullptr;
    QPushButton* DevicePropScanButton = nullptr;

protected:
    void FormClose() override;

private:
    int SkipIndex() const;
    void ShowDPFFile(const QString& Path);
    void SetDescription(const QStringList& Lines);
    // Ends the running scan: the user's time-out again, the button back.
    void EndScan();
    // A result came: true when it answers the running scan's read, which ends
    // with it; false for the answer of an abandoned scan or of no scan.
    bool TakeScanResult(const TRequestIdentity& Request);
    void UpdateScanButton();

    bool Scanning = false;
    // The serial of the scan read whose result has not come yet (0: none). A
    // new scan starts only when there is none, so the time-out saved is
    // always the user's.
    quint32 ScanSerial = 0;
};

extern TDevicePropertiesDialog* DevicePropertiesDialog;
