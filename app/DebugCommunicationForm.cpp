/*
 * Sends one hand-typed read or write request and shows its outcome in the results box. The
 * constructor registers the reply handlers with CommunicationInterface; SendButtonClick checks the
 * fields in turn, sends the request and keeps its serial in AwaitedSerial. The outcome arrives
 * later in one of the handlers, which shows it only when the serial matches. A second request sent
 * before the first is answered therefore silences the first.
 */
#include "DebugCommunicationForm.h"

#include "CommunicationInterface.h"
#include "Dialogs.h"
#include "ProjectDatabase.h"
#include "TextConstants.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDebugCommunicationForm* DebugCommunicationForm = nullptr;

namespace {

const QString NodeAddressInvalid = QStringLiteral("Node Address Invalid.\nPlease Re-Enter.");
const QString ModbusAddressInvalid = QStringLiteral("Modbus Address Invalid.\nPlease Re-Enter.");
const QString WriteValueInvalid = QStringLiteral("Write Value Invalid.\nPlease Re-Enter.");
const QString FunctionInvalid = QStringLiteral("Function Invalid.\nPlease Re-Enter.");
const QString WriteSuccessful = QStringLiteral("Write Successful");

// A typed decimal number, -1 when the text is not one (or does not fit an int).
int NumberOrMinusOne(const QString& text)
{
    // "12a", "0x10" and an empty text give -1, while "-5" stays -5. Both are negative, which
    // IsRegisterNumber refuses, so the callers need no separate error flag.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : -1;
}

// Register addresses and values are 16 bits wide on the line. A typed number
// is taken whole, never cut to its low 16 bits (65536 would go out as 0), so
// only 0-65534 passes; all ones stays refused, and so does every text that is
// not a decimal number.
bool IsRegisterNumber(int value)
{
    return value >= 0 && value < 0xFFFF;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

TDebugCommunicationForm::TDebugCommunicationForm(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("DebugCommunicationForm"));
    setWindowTitle(QStringLiteral("DebugCommunicationForm"));

    NodeAddressEditBox = MakeEdit(this, "NodeAddressEditBox");
    FunctionComboBox = new QComboBox(this);
    FunctionComboBox->setObjectName(QStringLiteral("FunctionComboBox"));
    // The function can also be typed. NoInsert keeps typed text out of the list, and
    // SendButtonClick accepts only the two texts that FormShow adds.
    FunctionComboBox->setEditable(true);
    FunctionComboBox->setInsertPolicy(QComboBox::NoInsert);
    ModbusAddressEditBox = MakeEdit(this, "ModbusAddressEditBox");
    WriteValueEditBox = MakeEdit(this, "WriteValueEditBox");
    ResultsEditBox = MakeEdit(this, "ResultsEditBox");

    auto* grid = new QGridLayout;
    const struct { const char* Name; const char* Text; QWidget* Edit; } rows[] = {
        {"NodeAddressLabel", "Node Address:", NodeAddressEditBox},
        {"FunctionLabel", "Function:", FunctionComboBox},
        {"ModbusAddressLabel", "Modbus Address:", ModbusAddressEditBox},
        {"WriteValueLabel", "Write Value:", WriteValueEditBox},
        {"ReturnResultsLabel", "Return Results:", ResultsEditBox},
    };
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QLatin1String(r.Text), this);
        label->setObjectName(QLatin1String(r.Name));
        label->setBuddy(r.Edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.Edit, row, 1);
        ++row;
    }

    SendButton = new QPushButton(QStringLiteral("Send Modbus Message"), this);
    SendButton->setObjectName(QStringLiteral("SendButton"));
    connect(SendButton, &QPushButton::clicked, this, &TDebugCommunicationForm::SendButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(SendButton);

    // The handlers are registered only here, so CommunicationInterface has to exist before this
    // window is created; otherwise no reply would reach it.
    if (CommunicationInterface)
        CommunicationInterface->RegisterRequester(ridDebugCommunication, this, &TDebugCommunicationForm::OnReadReply,
                                                  &TDebugCommunicationForm::OnError,
                                                  &TDebugCommunicationForm::OnWriteReply);
}

void TDebugCommunicationForm::showEvent(QShowEvent* event)
{
    if (ShownByProgram(event))
        FormShow();
    platform::TModalForm::showEvent(event);
}

void TDebugCommunicationForm::FormShow()
{
    FunctionComboBox->clear();
    FunctionComboBox->addItem(txt::ReadHoldingRegister);
    FunctionComboBox->addItem(txt::PresetHoldingRegister);
    // Qt selects the first item added to an empty combo box. Index -1 undoes that, so the user has
    // to choose a function before anything is sent.
    FunctionComboBox->setCurrentIndex(-1);

    CentreOnScreen();
}

void TDebugCommunicationForm::Refuse(const QString& text)
{
    platform::MessageBox(text, txt::Error, platform::TMsgIcon::Warning);
}

void TDebugCommunicationForm::SendButtonClick()
{
    // Cleared first, so that an old result is not read as the answer to the new request or to one
    // refused below.
    ResultsEditBox->clear();

    // The whole number is range-checked, never a 16-bit remainder of it, so
    // 65537 does not reach node 1.
    const int node = NumberOrMinusOne(NodeAddressEditBox->text());
    // Without a store no node can be checked, and the request is refused.
    if (!ProjectDB || !ProjectDB->IsNodeAddressAccepted(node))
        return Refuse(NodeAddressInvalid);

    const int address = NumberOrMinusOne(ModbusAddressEditBox->text());
    if (!IsRegisterNumber(address))
        return Refuse(ModbusAddressInvalid);

    const QString function = FunctionComboBox->currentText();
    // The write value is looked at only for a write; for a read its field may hold anything.
    if (function == txt::PresetHoldingRegister) {
        const int value = NumberOrMinusOne(WriteValueEditBox->text());
        if (!IsRegisterNumber(value))
            return Refuse(WriteValueInvalid);
        // The 16 bits are kept in a signed type: 40000 becomes -25536, which has the same bits.
        // The value sits in a member because its address is passed on, so it is still valid after
        // this method returns.
        WriteValue = qint16(value);
        if (CommunicationInterface)
            AwaitedSerial = CommunicationInterface->PresetHoldingRegisters(quint16(node), quint16(address), 1,
                                                                           &WriteValue, ridDebugCommunication);
        return;
    }
    if (function == txt::ReadHoldingRegister) {
        if (CommunicationInterface)
            AwaitedSerial = CommunicationInterface->ReadHoldingRegisters(quint16(node), quint16(address), 1,
                                                                         ridDebugCommunication);
        return;
    }
    Refuse(FunctionInvalid);
}

void TDebugCommunicationForm::OnReadReply(const TRequestIdentity& Request, const qint16* Values)
{
    // Count and Values are tested before the first register is read. The cast turns -25536 back
    // into 40000, so a value is shown as it would be typed for a write.
    if (Request.Serial == AwaitedSerial && Request.Count >= 1 && Values)
        ResultsEditBox->setText(QString::number(quint16(Values[0])));
}

void TDebugCommunicationForm::OnError(const TRequestIdentity& Request, int, const QString& ErrorText)
{
    if (Request.Serial == AwaitedSerial)
        ResultsEditBox->setText(ErrorText);
}

void TDebugCommunicationForm::OnWriteReply(const TRequestIdentity& Request)
{
    if (Request.Serial == AwaitedSerial)
        ResultsEditBox->setText(WriteSuccessful);
}
