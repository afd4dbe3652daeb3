/*
 * Lets the user pick a drive and one of its parameters from two editable combo boxes and, on OK,
 * resolves the two texts to a drive window and a buffer cell. Showing the dialog fills the drive
 * list from ProjectDB; the parameter list is filled only when it is about to open, from the drive
 * that the first box names at that moment. A change of the drive text clears the parameter box, so
 * a parameter chosen for one drive is not carried over to another. The texts alone link the lists
 * to the data, so they are built and taken apart by matching picker functions.
 */
#include "NetworkParameterSelectionDialog.h"

#include "DeviceType.h"
#include "MonitorEntry.h"
#include "Parameter.h"
#include "ParameterData.h"
#include "ParameterPickerText.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TNetworkParameterSelectionDialog* NetworkParameterSelectionDialog = nullptr;

void TDropDownComboBox::showPopup()
{
    // Emitted before the base class opens the list, so a directly connected slot can still replace
    // the items about to be shown.
    Q_EMIT DropDown();
    QComboBox::showPopup();
}

namespace {

// An editable combo box whose list shows its items sorted.
template <typename Combo> Combo* MakeCombo(QWidget* parent, const char* name)
{
    auto* combo = new Combo(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    // Pressing Enter on a typed text does not add it to the list; items come only from
    // SetSortedItems.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setAccessibleName(QLatin1String(name));
    return combo;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

void SetSortedItems(QComboBox* combo, QStringList items)
{
    items.sort(Qt::CaseInsensitive);
    // clear() empties the edit text and adding items to an empty box selects the first one, so the
    // text is saved here and put back last. On the drive box these text changes also run
    // DeviceSelectionComboBoxChange.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

} // namespace

TNetworkParameterSelectionDialog::TNetworkParameterSelectionDialog(QWidget* parent)
    : platform::TModalForm(parent), Selection(std::make_unique<TMonitorEntry>())
{
    setObjectName(QStringLiteral("NetworkParameterSelectionDialog"));
    setFixedSize(313, 214);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 297, 161);

    DeviceSelectionComboBox = MakeCombo<QComboBox>(this, "DeviceSelectionComboBox");
    Label1 = MakeLabel(this, "Label1", QStringLiteral("Select Device in the Project:"), DeviceSelectionComboBox);
    ParameterSelectionComboBox = MakeCombo<TDropDownComboBox>(this, "ParameterSelectionComboBox");
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Select Parameter of Selected Device:"),
                       ParameterSelectionComboBox);
    // Replaces the object name that MakeCombo gave as accessible name, so that a screen reader
    // speaks the label text.
    DeviceSelectionComboBox->setAccessibleName(Label1->text());
    ParameterSelectionComboBox->setAccessibleName(Label2->text());
    Label1->setGeometry(24, 24, 265, 17);
    DeviceSelectionComboBox->setGeometry(24, 44, 265, 24);
    Label2->setGeometry(24, 92, 265, 17);
    ParameterSelectionComboBox->setGeometry(24, 112, 265, 24);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setGeometry(79, 180, 75, 25);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(159, 180, 75, 25);

    // OKBtnClick may set mrNotFound as the outcome. Cancel has no handler, so LastDeviceText and
    // Selection stay as they were.
    BindButton(OKBtn, platform::mrOk, [this] { OKBtnClick(); });
    BindButton(CancelBtn, platform::mrCancel);
    // editTextChanged reports typed and picked texts alike, so either way of changing the drive
    // clears the parameter box.
    connect(DeviceSelectionComboBox, &QComboBox::editTextChanged, this,
            &TNetworkParameterSelectionDialog::DeviceSelectionComboBoxChange);
    connect(ParameterSelectionComboBox, &TDropDownComboBox::DropDown, this,
            &TNetworkParameterSelectionDialog::ParameterSelectionComboBoxDropDown);
}

TNetworkParameterSelectionDialog::~TNetworkParameterSelectionDialog() = default;

int TNetworkParameterSelectionDialog::LanguageSlot() const
{
    return Host ? Host->LanguageIndex() : 0;
}

void TNetworkParameterSelectionDialog::showEvent(QShowEvent* event)
{
    platform::TModalForm::showEvent(event);
    if (ShownByProgram(event))
        FormShow();
}

void TNetworkParameterSelectionDialog::FormShow()
{
    CentreOnScreen();
    setWindowTitle(QStringLiteral("Network Parameter Selection"));
    QStringList drives;
    // Without a ProjectDB the list is empty. A slot may hold no window, or a window without a
    // device, so both are tested.
    for (int slot = 0; ProjectDB && slot < ProjectDB->DeviceCount; ++slot) {
        const TQuillonDeviceForm* form = ProjectDB->DeviceForms[size_t(slot)];
        if (form && form->Device)
            drives << PickerDriveText(form->Device->Name, form->Device->NodeAddress);
    }
    SetSortedItems(DeviceSelectionComboBox, drives);
    // Setting the drive text empties the parameter text (and, by the change
    // handler, its list).
    DeviceSelectionComboBox->setEditText(LastDeviceText);
    ParameterSelectionComboBox->setEditText(QString());
}

void TNetworkParameterSelectionDialog::DeviceSelectionComboBoxChange()
{
    ParameterSelectionComboBox->clear();
    ParameterSelectionComboBox->setEditText(QString());
}

void TNetworkParameterSelectionDialog::ParameterSelectionComboBoxDropDown()
{
    // Saved because clear() drops the edit text; it is put back at the end, so opening the list
    // does not lose what the user typed.
    const QString typed = ParameterSelectionComboBox->currentText();
    ParameterSelectionComboBox->clear();
    const TQuillonDeviceForm* form = FindDrive(DeviceSelectionComboBox->currentText());
    QStringList parameters;
    // Cells count from 1 up to and including ParameterCount. When the drive text matches no
    // window, the loop does not run and the list opens empty.
    for (int i = 1; form && i <= form->ParameterCount; ++i) {
        // Cells that no group lists, the further registers of a value among
        // them, are not offered.
        const TPARAMETER_DATA* cell = form->Cell(i);
        if (cell && cell->Parameter && cell->InGroup)
            parameters << PickerParameterText(LangText(cell->Parameter->Name, LanguageSlot()),
                                              cell->Parameter->ModbusAddress);
    }
    SetSortedItems(ParameterSelectionComboBox, parameters);
    ParameterSelectionComboBox->setEditText(typed);
}

TQuillonDeviceForm* TNetworkParameterSelectionDialog::FindDrive(const QString& driveText)
{
    // Only the name takes part in the match: "Drive1(Node 3)" finds a drive named "Drive1"
    // whatever its node address is. The comparison respects letter case, and an empty name matches
    // nothing.
    const QString name = PickerDriveName(driveText);
    for (int slot = 0; ProjectDB && slot < ProjectDB->DeviceCount && !name.isEmpty(); ++slot) {
        TQuillonDeviceForm* form = ProjectDB->DeviceForms[size_t(slot)];
        if (form && form->Device && form->Device->Name == name)
            return form;
    }
    return nullptr;
}

TPARAMETER_DATA* TNetworkParameterSelectionDialog::FindCell(const TQuillonDeviceForm* form,
                                                            const QString& parameterText)
{
    // The name in front of the parenthesis is ignored: "Speed(007)" looks up register 7 even if
    // that register is called something else.
    const std::optional<quint16> address = PickerRegisterAddress(parameterText);
    // The buffer's addresses are compared as signed 16-bit numbers: one above
    // 32767 names no register.
    if (!form || !address || *address > 0x7FFF)
        return nullptr;
    return form->Cell(form->FindParameterByModbusAddress(qint16(*address)));
}

void TNetworkParameterSelectionDialog::OKBtnClick()
{
    // Stored before the lookup, so the text is offered again at the next opening even when it
    // matched no drive.
    LastDeviceText = DeviceSelectionComboBox->currentText();
    TQuillonDeviceForm* form = FindDrive(LastDeviceText);
    SelectedDeviceForm = form;
    TPARAMETER_DATA* cell = FindCell(form, ParameterSelectionComboBox->currentText());
    // FindCell gives null for a null form, so testing the cell first keeps form->Device from being
    // read through a null pointer. On this path Selection keeps its earlier content and must not
    // be taken as the new choice.
    if (!cell || !cell->Parameter || !form->Device) {
        SetModalResult(mrNotFound);
        return;
    }
    // A plain pointer: the drive window keeps owning the device, so this entry must not be used
    // after the window has let it go.
    Selection->Device = form->Device.get();
    Selection->ParameterNumber = cell->Parameter->Number;
    Selection->Data = cell;
}
