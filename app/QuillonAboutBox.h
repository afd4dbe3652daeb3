#pragma once
// The about box: the maker's logo, the product name, the program's version
// and the maker's rights notice and web address.
#include "ModalForm.h"

class QFrame;
class QLabel;
class QPushButton;

class TQuillonAboutBox : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TQuillonAboutBox(QWidget* parent = nullptr);

    void FormShow();
    void ProductURLClick();

    // "Version " + the version, or "" for an empty version.
    static QString VersionText(const QString& fileVersion);

    // The version the build gave the program; reread at each showing.
    QString FileVersion;

    QFrame* AboutPanel = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* ProductURL = nullptr;
    QPushButton* OKButton = nullptr;

    static constexpr int DesignClientWidth = 341;
    static constexpr int DesignClientHeight = 311;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CentreInPanel(QLabel* label, int top);
};

extern TQuillonAboutBox* QuillonAboutBox;
