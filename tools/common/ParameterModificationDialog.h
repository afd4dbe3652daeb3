#pragma once
// The value editor: the modal dialog in which the user enters a new value for
// one parameter. The editor is chosen by the parameter's display Type; OK
// turns the entry into raw register values and checks them, and a bad entry
// keeps the dialog open.
#include "BlockPlanning.h"
#include "ModalForm.h"
#include "ToolHost.h"

#include <QPointer>

#include <QString>
#include <QtGlobal>
#include <array>

class PARAMETER;
class TPARAMETER_DATA;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TParameterModificationDialog : public platform::TModalForm {
    Q_OBJECT
public:
    explicit TParameterModificationDialog(QWidget* parent = nullptr);

    // Set by the caller before each showing.
    // The main window's services; set by the application, not owned.
    QPointer<TToolHost> Host;
    TPARAMETER_DATA* EditedData = nullptr;   // the cell being edited, not owned
    QString CurrentText;                      // the current value as the caller shows it
    // The caller found only the first register of a multi-register parameter
    // (the others missing or of another Type): the value is edited as the one
    // register the caller shows, a plain number.
    bool EditAsOneRegister = false;

    // Results of OK.
    quint16 Value = 0;                   // one-register parameters
    std::array<quint16, 6> Values{};     // multi-register parameters, index 0 at the parameter's own address
    QString NewText;                     // the entry as typed (texts, dates, times)
    // The register values a write of Count registers carries: Values for
    // more than one, Value alone for one.
    std::array<qint16, MaxBlockRegisters> WrittenValues(int Count) const;

    // Fixed-point text to a raw value, checked against the parameter's range;
    // shows "Please enter a valid number between the minimum and maximum"
    // and leaves Out unchanged when the entry is refused.
    static bool ParseNumeric(const QString& Entry, const PARAMETER& Parameter, quint16* Out);

    // The Type whose editor edits the cell: a multi-register Type edited as one
    // register is edited as a plain number.
    int EditedType() const;

    // Components, named so that tests and screen readers find them by name.
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QFrame* Bevel1 = nullptr;
    QListWidget* ParameterModListBox = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Parameter_Mod_CurrentValueLabel = nullptr;
    QLabel* Parameter_Mod_MinimumLabel = nullptr;
    QLabel* Parameter_Mod_MaximumLabel = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* lblDesiredValue = nullptr;
    QLineEdit* ParameterModEditBox = nullptr;
    QListWidget* ParameterModCheckListBox = nullptr;
    QLineEdit* ParamModDesired = nullptr;

    void FormShow();
    void OKBtnClick();
    bool ParseEnumerated();
    bool ParseBitMask16();
    bool ParseBitField11();
    bool ParseDate();
    bool ParseWeekdayTime();
    bool ParseText();
    void ParameterModCheckListBoxClick();
    void ParamModDesiredChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int LanguageSlot() const;
    const PARAMETER& EditedParameter() const;
    // Bit i of the result is the check mark of item i, for the first `bits` items.
    quint16 CheckMarks(int bits) const;
    // Items of the bit-mask editor: 16, or the enumeration's item count (at most 16).
    int BitMaskItemCount() const;
    bool CheckMaskRange(quint16 mask);
    bool CheckTypedMask(quint16 marks);
    void SetDesiredText(const QString& text);
    void FillCheckList(int items);

    // Check marks set by the program are not clicks.
    bool SettingMarks = false;
    // ParamModDesired holds text the user typed since the showing or the
    // last click on a mark.
    bool DesiredTyped = false;
};

extern TParameterModificationDialog* ParameterModificationDialog;
