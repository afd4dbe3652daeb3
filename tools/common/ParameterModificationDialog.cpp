/*
 * Edits one parameter value in a modal dialog whose controls change with the parameter's Type.
 * When the program shows it, FormShow reads EditedData, and CurrentText for texts and times, and
 * shows a list, an edit box or a check list. OK hands the entry to the matching parse method,
 * which leaves its result in Value or Values. So EditedData must be set before the showing, and
 * the results count only after an accepted OK. For bit types the check marks and the typed text
 * follow each other, and SettingMarks keeps one update from setting off the other.
 */
#include "ParameterModificationDialog.h"

#include "Codec.h"
#include "DPFRecords.h"
#include "ErrorBoxes.h"
#include "Parameter.h"
#include "ParameterData.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TParameterModificationDialog* ParameterModificationDialog = nullptr;

namespace {

// Numeric entries use this text and masks the next one; the two differ in one capital letter only.
const QString NumberOutOfRange = QStringLiteral("Please enter a valid number between the minimum and maximum");
const QString MaskOutOfRange = QStringLiteral("Please Enter a valid number between the minimum and maximum");
const QString SelectAValue = QStringLiteral("Please Select a Value");
const QString MaskTextInvalid = QStringLiteral("Please enter a valid number between 0x0000 and 0xFFFF");
const QString DesiredValueCaption = QStringLiteral("Desired Value:");

constexpr int BitField11Items = 11;
// One item for each bit of a 16-bit value.
constexpr int MaxMaskItems = 16;

// A decimal integer: an optional sign, then at least one digit. False when the
// text is anything else or does not fit in 64 bits.
bool ParseDecimal(QStringView text, qint64* out)
{
    if (text.isEmpty())
        return false;
    const bool negative = text.front() == u'-';
    if (text.front() == u'-' || text.front() == u'+')
        text = text.mid(1);
    // A sign alone ends here as an empty text; a second sign fails in the loop because it is no
    // digit.
    if (text.isEmpty())
        return false;
    // Collected in a local, so out keeps its old value when the text is refused.
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        // The builtins report an overflow instead of wrapping, so a very long row of digits is
        // refused and not turned into some smaller number.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c.unicode() - u'0', &value))
            return false;
    }
    *out = negative ? -value : value;
    return true;
}

// An empty text passes, which suits a value without decimals.
bool AllDigits(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The decimals FormatValue shows for a Type: 17 shows as 42, and a Type that
// falls back to a plain integer (decimals above width, or width 0) has none.
int DisplayedDecimals(int type)
{
    if (type == ptFaultCode)
        type = 42;
    // The last digit of Type is the decimals, the tens digit the width: 42 has 2 decimals in a
    // width of 4. 142 gives the same, as the hundreds drop out. 13 would need 3 decimals in a
    // width of 1 and gets none.
    const int decimals = type % 10;
    const int width = (type / 10) % 10;
    if (decimals > width || width == 0)
        return 0;
    return decimals;
}

// What a bit-mask text says while it is typed: a number of 0x0000-0xFFFF
// (decimal, or hexadecimal after "0x"), the start of one ("" or "0x", which
// only waits for more), or text that no further typing can make a number.
enum class TMaskText { Number, Partial, Invalid };

// The value of one digit in a base of at most 16, -1 for anything else
// (a sign, a blank, a letter beyond the base).
int DigitValue(QChar c, int base)
{
    const char16_t u = c.toLower().unicode();
    const int digit = (u >= u'0' && u <= u'9') ? u - u'0' : (u >= u'a' && u <= u'f') ? u - u'a' + 10 : -1;
    // In base 10 the letters a to f are 10 or more and fall out here; the -1 of an unknown
    // character passes through unchanged.
    return digit < base ? digit : -1;
}

// Sets out for Number only, so a caller must look at the result before using it. The text "0x1F"
// gives 1, then 1 * 16 + 15 = 31.
TMaskText ReadMaskText(const QString& text, quint16* out)
{
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const int base = hex ? 16 : 10;
    const QStringView digits = hex ? QStringView(text).mid(2) : QStringView(text);
    if (digits.isEmpty())
        return TMaskText::Partial;
    // More digits never make the number smaller: once above 0xFFFF it stays so.
    quint32 value = 0;
    for (const QChar c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return TMaskText::Invalid;
        // The value is at most 0xFFFF before this step, so the product and sum still fit in 32
        // bits.
        value = value * quint32(base) + quint32(digit);
        if (value > 0xFFFF)
            return TMaskText::Invalid;
    }
    *out = quint16(value);
    return TMaskText::Number;
}

QString HexMaskText(quint16 value)
{
    // Only the digits are put in capitals, so the prefix keeps its small x: 171 gives "0x00AB".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 4, 16, QChar(u'0')).toUpper();
}

bool InRange(qint64 value, qint64 low, qint64 high)
{
    return low <= value && value <= high;
}

} // namespace

TParameterModificationDialog::TParameterModificationDialog(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("ParameterModificationDialog"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::StyledPanel);
    ParameterModListBox = new QListWidget(Bevel1);
    ParameterModListBox->setObjectName(QStringLiteral("ParameterModListBox"));

    auto makeLabel = [this](const char* name, const QString& text, Qt::Alignment alignment) {
        auto* label = new QLabel(text, Bevel1);
        label->setObjectName(QString::fromLatin1(name));
        // Plain text keeps QLabel from reading a value that looks like markup as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignment | Qt::AlignVCenter);
        return label;
    };
    Label1 = makeLabel("Label1", QStringLiteral("Current Value:"), Qt::AlignLeft);
    Label2 = makeLabel("Label2", QStringLiteral("Minimum:"), Qt::AlignLeft);
    Label3 = makeLabel("Label3", QStringLiteral("Maximum:"), Qt::AlignLeft);
    Parameter_Mod_CurrentValueLabel = makeLabel("Parameter_Mod_CurrentValueLabel", {}, Qt::AlignRight);
    Parameter_Mod_MinimumLabel = makeLabel("Parameter_Mod_MinimumLabel", {}, Qt::AlignRight);
    Parameter_Mod_MaximumLabel = makeLabel("Parameter_Mod_MaximumLabel", {}, Qt::AlignRight);

    Bevel2 = new QFrame(Bevel1);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);

    lblDesiredValue = makeLabel("lblDesiredValue", DesiredValueCaption, Qt::AlignLeft);
    ParameterModEditBox = new QLineEdit(Bevel1);
    ParameterModEditBox->setObjectName(QStringLiteral("ParameterModEditBox"));
    ParameterModCheckListBox = new QListWidget(Bevel1);
    ParameterModCheckListBox->setObjectName(QStringLiteral("ParameterModCheckListBox"));
    ParamModDesired = new QLineEdit(Bevel1);
    ParamModDesired->setObjectName(QStringLiteral("ParamModDesired"));
    ParamModDesired->setMaximumWidth(90);
    lblDesiredValue->setBuddy(ParameterModEditBox);

    auto* values = new QGridLayout(Bevel1);
    values->addWidget(Label1, 0, 0);
    values->addWidget(Parameter_Mod_CurrentValueLabel, 0, 1);
    values->addWidget(Label2, 1, 0);
    values->addWidget(Parameter_Mod_MinimumLabel, 1, 1);
    values->addWidget(Label3, 2, 0);
    values->addWidget(Parameter_Mod_MaximumLabel, 2, 1);
    values->addWidget(Bevel2, 3, 0, 1, 2);
    values->addWidget(lblDesiredValue, 4, 0);
    // Both edit boxes share one grid cell, as FormShow shows at most one of them at a time.
    auto* entry = new QHBoxLayout;
    entry->addWidget(ParameterModEditBox);
    entry->addWidget(ParamModDesired);
    values->addLayout(entry, 4, 1);
    // Each list has a row of its own; a hidden widget takes no room in a Qt layout, so the other
    // can use the space.
    values->addWidget(ParameterModListBox, 5, 0, 1, 2);
    values->addWidget(ParameterModCheckListBox, 6, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
    resize(360, 380);

    // OK needs a handler because the entry decides the result; Cancel takes nothing over and has
    // none.
    BindButton(OKBtn, platform::mrOk, [this] { OKBtnClick(); });
    BindButton(CancelBtn, platform::mrCancel);
    // Both signals also fire when the code itself changes a mark or the text, which is why such
    // changes are made with SettingMarks raised.
    connect(ParameterModCheckListBox, &QListWidget::itemChanged, this,
            &TParameterModificationDialog::ParameterModCheckListBoxClick);
    connect(ParamModDesired, &QLineEdit::textChanged, this, &TParameterModificationDialog::ParamModDesiredChange);
}

void TParameterModificationDialog::showEvent(QShowEvent* event)
{
    platform::TModalForm::showEvent(event);
    // The desktop showing the editor again keeps what the user typed.
    if (ShownByProgram(event))
        FormShow();
}

// Tests nothing: EditedData and its Parameter must not be null, so a new caller has to check both
// first.
const PARAMETER& TParameterModificationDialog::EditedParameter() const
{
    return *EditedData->Parameter;
}

int TParameterModificationDialog::EditedType() const
{
    if (!EditedData || !EditedData->Parameter)
        return ptInteger;
    const int type = EditedData->Parameter->Type;
    // With EditAsOneRegister, a Type of several registers is edited as one plain integer. FormShow
    // and OKBtnClick both ask this method, so controls and parser agree on it.
    if (EditAsOneRegister && PARAMETER::RegisterCount(type) > 1)
        return ptInteger;
    return type;
}

// Without an enumeration all 16 bits are offered. A Count of 5 gives bits 0 to 4, and a Count of
// 20 is cut to 16.
int TParameterModificationDialog::BitMaskItemCount() const
{
    const TENUMERATED* enumeration = EditedParameter().Enumeration;
    return enumeration ? std::min(enumeration->Count, MaxMaskItems) : MaxMaskItems;
}

void TParameterModificationDialog::FillCheckList(int items)
{
    const TENUMERATED* enumeration = EditedParameter().Enumeration;
    const quint16 value = EditedData->Value;
    // Setting up an item raises itemChanged; without the flag the click handler would run on a
    // half-filled list and rewrite the desired value from it.
    SettingMarks = true;
    ParameterModCheckListBox->clear();
    for (int i = 0; i < items; ++i) {
        QString text = QStringLiteral("Bit ") + QString::number(i) + u':';
        // An item can be missing even below Count, so its pointer is tested too; such a row shows
        // the bit number alone.
        if (enumeration && i < enumeration->Count && enumeration->Items[size_t(i)])
            text += LangText(enumeration->Items[size_t(i)]->Text, LanguageSlot());
        auto* item = new QListWidgetItem(text, ParameterModCheckListBox);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Row i stands for bit i: a value of 5 checks rows 0 and 2.
        item->setCheckState((value >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    }
    SettingMarks = false;
}

int TParameterModificationDialog::LanguageSlot() const
{
    // Without a Host the texts come from language slot 0.
    return Host ? Host->LanguageIndex() : 0;
}

void TParameterModificationDialog::FormShow()
{
    // Forgets typing from an earlier showing, which would otherwise be compared with the marks of
    // the new value.
    DesiredTyped = false;
    // Without a parameter the controls stay as they are, and OKBtnClick accepts nothing.
    if (!EditedData || !EditedData->Parameter)
        return;
    const PARAMETER& parameter = EditedParameter();
    const int slot = LanguageSlot();
    const QString name = LangText(parameter.Name, slot);

    QString minimumText;
    QString maximumText;
    // EditMode 3 hides the captions and makes the bare name the title. A numeric entry is still
    // held to the parameter's limits on OK.
    const bool reduced = parameter.EditMode == 3;
    if (reduced) {
        setWindowTitle(name);
    } else {
        setWindowTitle(QStringLiteral("Edit ") + name + QStringLiteral(" Value"));
        minimumText = parameter.FormatValue(parameter.Minimum, slot);
        maximumText = parameter.FormatValue(parameter.Maximum, slot);
    }
    for (QLabel* label : {Label1, Label2, Label3, lblDesiredValue})
        label->setVisible(!reduced);

    QString currentText = parameter.FormatValue(EditedData->Value, slot);
    // A read-only parameter can be looked at here but not confirmed.
    OKBtn->setEnabled(parameter.Access != paReadOnly);

    // All entry controls are hidden first, so each branch below only has to show its own and
    // nothing is left over from the showing before.
    ParameterModListBox->hide();
    ParameterModEditBox->hide();
    ParameterModCheckListBox->hide();
    ParamModDesired->hide();
    lblDesiredValue->setBuddy(ParameterModEditBox);

    const int type = EditedType();
    QWidget* focus = nullptr;
    // OKBtnClick sorts the Types into the same groups. The two must change together, or OK would
    // read a control that was never shown.
    if (PARAMETER::IsTextType(type)) {
        // A text fills several registers, while EditedData holds a single Value, so the text to
        // edit comes from CurrentText.
        ParameterModEditBox->setText(CurrentText);
        currentText = CurrentText;
        minimumText.clear();
        maximumText.clear();
        focus = ParameterModEditBox;
    } else if (type <= 9) {
        ParameterModListBox->clear();
        // The limits are read as signed: 0xFFFF to 1 lists -1, 0 and 1. Counting in int lets the
        // loop end at a maximum of 32767. If low is above high the list stays empty, and OK then
        // asks for a selection.
        const int low = qint16(parameter.Minimum);
        const int high = qint16(parameter.Maximum);
        const int current = qint16(EditedData->Value);
        for (int v = low; v <= high; ++v) {
            auto* item = new QListWidgetItem(parameter.FormatValue(quint16(v), slot), ParameterModListBox);
            item->setData(Qt::UserRole, v);
            // A current value outside the limits leaves the list without a preselected row.
            if (v == current)
                ParameterModListBox->setCurrentItem(item);
        }
        ParameterModListBox->show();
        focus = ParameterModListBox;
    } else if (type == ptHexMask) {
        FillCheckList(BitMaskItemCount());
        SetDesiredText(HexMaskText(EditedData->Value));
        ParamModDesired->show();
        ParameterModCheckListBox->show();
        lblDesiredValue->setBuddy(ParamModDesired);
        focus = ParameterModCheckListBox;
    } else if (type == ptBitField11) {
        // Offers all 11 bits whatever the enumeration holds; bits it does not name show their
        // number alone.
        FillCheckList(BitField11Items);
        ParamModDesired->show();
        ParameterModCheckListBox->show();
        lblDesiredValue->setBuddy(ParamModDesired);
        focus = ParameterModCheckListBox;
    } else {
        if (PARAMETER::IsTimeType(type)) {
            ParameterModEditBox->setText(CurrentText);
            currentText = CurrentText;
            // Indexed by the distance from ptWeekdayTime, so the rows must keep the order of the
            // three time Types. A Type outside them would read past the table.
            static const char* const limits[3][2] = {
                {"Sunday:00:00:00", "Saturday:23:59:59"}, {"00:00", "23:59"}, {"Sunday:00:00", "Saturday:23:59"}};
            minimumText = QString::fromLatin1(limits[type - ptWeekdayTime][0]);
            maximumText = QString::fromLatin1(limits[type - ptWeekdayTime][1]);
        } else {
            ParameterModEditBox->setText(parameter.FormatValue(EditedData->Value, slot));
        }
        // With everything selected, the first key typed replaces the old value.
        ParameterModEditBox->selectAll();
        focus = ParameterModEditBox;
    }
    ParameterModEditBox->setVisible(focus == ParameterModEditBox);

    Parameter_Mod_CurrentValueLabel->setText(currentText);
    Parameter_Mod_MinimumLabel->setText(minimumText);
    Parameter_Mod_MaximumLabel->setText(maximumText);
    // Takes away the row of bits that a click on a bit field adds to this caption.
    lblDesiredValue->setText(DesiredValueCaption);
    if (focus)
        focus->setFocus();
}

void TParameterModificationDialog::OKBtnClick()
{
    // Stays false without a parameter, so that case ends in mrNone just like a refused entry.
    bool accepted = false;
    if (EditedData && EditedData->Parameter) {
        const int type = EditedType();
        if (PARAMETER::IsTextType(type))
            accepted = ParseText();
        else if (type <= 9)
            accepted = ParseEnumerated();
        else if (type == ptHexMask)
            accepted = ParseBitMask16();
        else if (type == ptBitField11)
            accepted = ParseBitField11();
        else if (type == ptDate)
            accepted = ParseDate();
        else if (PARAMETER::IsTimeType(type))
            accepted = ParseWeekdayTime();
        else
            accepted = ParseNumeric(ParameterModEditBox->text(), EditedParameter(), &Value);
    }
    SetModalResult(accepted ? platform::mrOk : platform::mrNone);
}

bool TParameterModificationDialog::ParseEnumerated()
{
    const QList<QListWidgetItem*> selected = ParameterModListBox->selectedItems();
    // Nothing selected is refused here, so Value keeps what it held before.
    if (selected.isEmpty()) {
        ShowErrorBox(SelectAValue);
        return false;
    }
    // The row's own value: two values may share a text.
    Value = quint16(selected.front()->data(Qt::UserRole).toInt());
    return true;
}

// Works in whole numbers, so nothing is lost to rounding. With 2 decimals "-1.5" splits into -1
// and "50"; -1 * 100 - 50 gives -150, which goes out as 0xFF6A. It reads no control: entry,
// parameter and target all come in as arguments.
bool TParameterModificationDialog::ParseNumeric(const QString& Entry, const PARAMETER& Parameter, quint16* Out)
{
    const int decimals = DisplayedDecimals(Parameter.Type);
    // The sign is kept apart because the whole part of "-0.5" is 0 and cannot carry it.
    const bool negative = Entry.startsWith(u'-');

    QString integerPart = Entry;
    QString fraction;
    const qsizetype dot = Entry.lastIndexOf(u'.');
    if (dot >= 0) {
        // Surplus decimals are cut, not rounded, and missing ones filled up with zeros: with 2
        // decimals "1.239" gives "23" and "1.2" gives "20".
        fraction = Entry.mid(dot + 1).left(decimals);
        fraction += QString(decimals - fraction.size(), u'0');
        // For ".5" and "-.5" nothing but perhaps the sign stands before the point, and
        // ParseDecimal would refuse that.
        if (dot == 0 || (dot == 1 && negative))
            integerPart = QStringLiteral("0");
        else
            integerPart = Entry.left(dot);
    } else {
        fraction = QString(decimals, u'0');
    }

    qint64 whole = 0;
    qint64 fractionValue = 0;
    // AllDigits keeps out a sign after the point, as in "1.-5", which ParseDecimal would take. An
    // empty fraction skips ParseDecimal, which refuses empty text, and counts as 0.
    if (!ParseDecimal(integerPart, &whole) || !AllDigits(fraction)
        || (!fraction.isEmpty() && !ParseDecimal(fraction, &fractionValue))) {
        ShowErrorBox(NumberOutOfRange);
        return false;
    }

    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    qint64 raw = 0;
    bool overflow = __builtin_mul_overflow(whole, scale, &raw);
    if (!overflow)
        overflow = negative ? __builtin_sub_overflow(raw, fractionValue, &raw)
                            : __builtin_add_overflow(raw, fractionValue, &raw);

    // Both bounds in the Type's own signedness: a range such as 40000-50000
    // of an unsigned Type must not read its minimum as negative.
    const bool isSigned = Parameter.Type > 99;
    // For a Type above 99 a Minimum of 0xFF9C reads as -100, otherwise as 65436.
    const qint64 minimum = isSigned ? qint64(qint16(Parameter.Minimum)) : qint64(Parameter.Minimum);
    const qint64 maximum = isSigned ? qint64(qint16(Parameter.Maximum)) : qint64(Parameter.Maximum);
    if (overflow || !InRange(raw, minimum, maximum)) {
        ShowErrorBox(NumberOutOfRange);
        return false;
    }
    *Out = quint16(raw & 0xFFFF);
    return true;
}

quint16 TParameterModificationDialog::CheckMarks(int bits) const
{
    quint16 value = 0;
    // Goes from the highest row down and shifts once per row, so row 0 ends up in bit 0. Of three
    // rows with 0 and 2 checked, the value runs 1, 2, 5. The smaller of the two counts keeps
    // item() within the list.
    for (int i = std::min(bits, ParameterModCheckListBox->count()) - 1; i >= 0; --i) {
        value = quint16(value << 1);
        if (ParameterModCheckListBox->item(i)->checkState() == Qt::Checked)
            value |= 1;
    }
    return value;
}

bool TParameterModificationDialog::CheckMaskRange(quint16 mask)
{
    const PARAMETER& parameter = EditedParameter();
    // Value is set only after this test, so a refused mask leaves the former one in place.
    if (!InRange(mask, parameter.Minimum, parameter.Maximum)) {
        ShowErrorBox(MaskOutOfRange);
        return false;
    }
    Value = mask;
    return true;
}

// A value typed into ParamModDesired is written only as typed: text that is
// no number, or a number with bits that no item names (which the marks, and
// so the written value, would leave out), is refused.
bool TParameterModificationDialog::CheckTypedMask(quint16 marks)
{
    // Without typing the marks alone are the entry, and there is nothing to compare them with.
    if (!DesiredTyped)
        return true;
    quint16 typed = 0;
    if (ReadMaskText(ParamModDesired->text(), &typed) != TMaskText::Number) {
        ShowErrorBox(MaskTextInvalid);
        return false;
    }
    // With four items a typed 0x1F checks rows 0 to 3, so the marks give 0x0F and the entry is
    // refused.
    if (typed != marks) {
        ShowErrorBox(MaskOutOfRange);
        return false;
    }
    return true;
}

bool TParameterModificationDialog::ParseBitMask16()
{
    const quint16 marks = CheckMarks(BitMaskItemCount());
    // The second check runs only after the first has passed, so a refused entry shows one message
    // and not two.
    return CheckTypedMask(marks) && CheckMaskRange(marks);
}

bool TParameterModificationDialog::ParseBitField11()
{
    const quint16 marks = CheckMarks(BitField11Items);
    return CheckTypedMask(marks) && CheckMaskRange(marks);
}

bool TParameterModificationDialog::ParseDate()
{
    NewText = ParameterModEditBox->text();
    const QStringList parts = NewText.split(u'/');
    if (parts.size() != 3)
        return false;
    qint64 month = 0;
    qint64 day = 0;
    qint64 year = 0;
    if (!ParseDecimal(parts[0], &month) || !ParseDecimal(parts[1], &day) || !ParseDecimal(parts[2], &year))
        return false;
    // These limits also keep each part inside its bits of the packed value: 5 for the day, 4 for
    // the month, 7 for the year.
    if (!InRange(month, 1, 12) || !InRange(day, 1, 31) || !InRange(year, 0, 99))
        return false;
    // The day starts at bit 0, the month at bit 5, the year at bit 9: 12/17/26 gives 17 + 384 +
    // 13312 = 13713.
    Value = quint16(day + month * 32 + year * 512);
    return true;
}

bool TParameterModificationDialog::ParseWeekdayTime()
{
    NewText = ParameterModEditBox->text();
    const int type = EditedType();
    const QStringList parts = NewText.split(u':');
    // Weekday, hours, minutes and seconds make 4 parts, hours and minutes 2, weekday with hours
    // and minutes 3. The fixed number lets the code below index the parts without further tests.
    const qsizetype expected = type == ptWeekdayTime ? 4 : type == ptTime ? 2 : 3;
    if (parts.size() != expected)
        return false;

    qsizetype next = 0;
    qint64 weekday = 1;   // a time alone keeps 1 in the weekday field
    if (type != ptTime) {
        static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                           "Saturday"};
        // 0 means no name has matched. Sunday becomes 1 and Saturday 7; the names must match
        // exactly, in English, whatever the language slot.
        weekday = 0;
        for (int d = 0; d < 7; ++d)
            if (parts[0] == QLatin1String(days[d]))
                weekday = d + 1;
        if (weekday == 0)
            return false;
        // Steps over the weekday, so the same lines below read the hours in all three forms.
        next = 1;
    }
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    if (!ParseDecimal(parts[next], &hours) || !InRange(hours, 0, 23))
        return false;
    if (!ParseDecimal(parts[next + 1], &minutes) || !InRange(minutes, 0, 59))
        return false;
    // The Type is tested first because the other two forms have no part at this index; their
    // seconds stay 0.
    if (type == ptWeekdayTime && (!ParseDecimal(parts[next + 2], &seconds) || !InRange(seconds, 0, 59)))
        return false;

    // The hours need the low 5 bits and the weekday sits above them: Monday at 13 hours gives 2 *
    // 32 + 13 = 77.
    Values[1] = quint16(weekday * 32 + hours);
    // Seconds times ten reach 590 at most and stay below the minutes, which start at 1024: 30
    // minutes 15 seconds give 30720 + 150 = 30870.
    Values[0] = quint16(minutes * 1024 + seconds * 10);
    return true;
}

bool TParameterModificationDialog::ParseText()
{
    NewText = ParameterModEditBox->text();
    const bool text8 = EditedType() == ptText8;
    // The longer text form takes 11 characters but fills 12 bytes, so its first byte is a blank.
    const qsizetype longest = text8 ? 8 : 11;
    const qsizetype padded = text8 ? 8 : 12;
    // Has to come before the padding, whose number of blanks would otherwise turn negative.
    if (NewText.size() > longest)
        return false;
    // The blanks go in front: "PUMP" in 8 places becomes four blanks and then the word.
    const QByteArray bytes = platform::ToAnsi(QString(padded - NewText.size(), u' ') + NewText);
    // The loop below counts on one byte per character; a conversion that gives another length is
    // refused.
    if (bytes.size() != padded)
        return false;
    // Two characters share a register, the first in the high byte: "AB" gives 0x4142.
    for (qsizetype k = 0; k < padded / 2; ++k)
        Values[size_t(k)] = quint16((quint8(bytes[2 * k]) << 8) | quint8(bytes[2 * k + 1]));
    return true;
}

void TParameterModificationDialog::ParameterModCheckListBoxClick()
{
    if (SettingMarks || !EditedData || !EditedData->Parameter)
        return;
    const int type = EditedType();
    // A click is the user's latest word on the value: the marks hold it.
    DesiredTyped = false;
    if (type == ptHexMask) {
        SetDesiredText(HexMaskText(CheckMarks(BitMaskItemCount())));
    } else if (type == ptBitField11) {
        QString marks;
        // Runs from the highest bit down, as a binary number is read: bit 0 alone gives ten zeros,
        // a 1 and the closing b.
        for (int i = std::min(BitField11Items, ParameterModCheckListBox->count()) - 1; i >= 0; --i)
            marks += ParameterModCheckListBox->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
        lblDesiredValue->setText(DesiredValueCaption + QStringLiteral(" \n") + marks + u'b');
    }
}

// For text the code sets itself: with the flag raised, ParamModDesiredChange ignores it and it
// does not count as typed.
void TParameterModificationDialog::SetDesiredText(const QString& text)
{
    SettingMarks = true;
    ParamModDesired->setText(text);
    SettingMarks = false;
}

void TParameterModificationDialog::ParamModDesiredChange()
{
    if (SettingMarks)
        return;
    // Set before the text is read, so half-typed or invalid text counts as typed too and
    // CheckTypedMask refuses it on OK.
    DesiredTyped = true;
    quint16 value = 0;
    switch (ReadMaskText(ParamModDesired->text(), &value)) {
    case TMaskText::Partial:
        return;   // "" or "0x" in the middle of typing: wait for the digits
    case TMaskText::Invalid:
        // The marks stay as they were, so they no longer match the text.
        ShowErrorBox(MaskTextInvalid);
        return;
    case TMaskText::Number:
        break;
    }
    // Only rows that exist, and that an enumeration covers, are changed. A typed bit above them
    // sets no mark, which CheckTypedMask finds on OK.
    int items = std::min(ParameterModCheckListBox->count(), MaxMaskItems);
    if (EditedData && EditedData->Parameter && EditedParameter().Enumeration)
        items = std::min(items, EditedParameter().Enumeration->Count);
    // Without the flag the first changed mark would run the click handler, which would clear
    // DesiredTyped and, for a mask, overwrite the text being typed.
    SettingMarks = true;
    for (int i = 0; i < items; ++i)
        ParameterModCheckListBox->item(i)->setCheckState((value >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    SettingMarks = false;
}

std::array<qint16, MaxBlockRegisters> TParameterModificationDialog::WrittenValues(int Count) const
{
    std::array<qint16, MaxBlockRegisters> values{};
    // One register comes from Value, several from Values, where the text and time parsers leave
    // them. A Count of 0 or less also gives Value.
    if (Count <= 1) {
        values[0] = qint16(Value);
        return values;
    }
    // Stops at the end of Values even if Count is larger; the places not reached stay 0. The cast
    // keeps the bits, so 0xFFFF goes out as -1.
    for (size_t k = 0; k < size_t(Count) && k < Values.size(); ++k)
        values[k] = qint16(Values[k]);
    return values;
}
