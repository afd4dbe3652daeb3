#pragma once
// The modal dialog in which the user registers and unregisters DPF files. It
// keeps the registry's DPF key and the workspace store's list in step.
#include "ModalForm.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TProjectDatabase;
struct DPFRegistryType;

class TDPFRegistryForm : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TDPFRegistryForm(QWidget* parent = nullptr);

    // The store whose registered files the dialog changes: ProjectDB unless
    // a test gives its own.
    TProjectDatabase* Database = nullptr;

    QListWidget* DPFRegistryListBox = nullptr;
    QLineEdit* DPFRegistryEditbox = nullptr;
    QPushButton* DPFRegistryBrowseCmd = nullptr;
    QPushButton* RegisterDPFFileCmd = nullptr;
    QPushButton* UnregisterDPFFileCmd = nullptr;
    QLabel* Label1 = nullptr;

    void FormShow();
    void DPFRegistryListBoxClick();
    void DPFRegistryBrowseCmdClick();
    void RegisterDPFFileCmdClick();
    void UnregisterDPFFileCmdClick();

    // The list-box text of a registered file: "name.dpf{Rev x}".
    static QString ItemText(const DPFRegistryType& Record);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillList();
    // Brings a file from another folder into the DPF folder; the new path, or
    // "" when it was refused or failed (the user has been told).
    QString CopyIntoDPFFolder(const QString& Path);
    TProjectDatabase& DB() const;
};

extern TDPFRegistryForm* DPFRegistryForm;
