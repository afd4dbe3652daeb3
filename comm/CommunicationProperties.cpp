/*
 * Fills the settings dialog's five lists, turns the chosen rows into port settings and applies
 * them to the communication interface. Each showing rebuilds the lists and preselects what the
 * port uses now; OK reads the rows back into the setting fields and then hands these over as one
 * value. Port rows come from the port map combined with the interface's own open port, so a port
 * held by this program still counts as available. Both globals may be null: without an interface
 * the dialog stores the choices but opens nothing.
 */
#include "CommunicationProperties.h"

#include "CommunicationInterface.h"
#include "Dialogs.h"
#include "SerialPort.h"
#include "TextConstants.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Null until assigned; ApplyPortSettings returns without touching the port while it is.
TCommunicationProperties* CommunicationProperties = nullptr;

namespace {

// Two digits at most, which is all ComNumberFromText reads back from a row.
constexpr int MaxComNumber = 99;

QListWidget* MakeList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The list lengths are those of the text-constant table.
template <size_t N>
void Fill(QListWidget* list, const QString (&texts)[N])
{
    // FormShow runs again at a later showing; without clearing, the rows would be added twice.
    list->clear();
    for (const QString& text : texts)
        list->addItem(text);
}

// The row of text, else fallback.
void Preselect(QListWidget* list, const QString& text, int fallback)
{
    // The whole text must match, so "100" does not find "1000".
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    list->setCurrentRow(found.isEmpty() ? fallback : list->row(found.constFirst()));
}

int SelectedRow(const QListWidget* list)
{
    // Reads the selection, not the current row, which can exist without being selected; -1 lets
    // the OK handler refuse.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.constFirst());
}

} // namespace

int ComNumberFromText(const QString& text)
{
    bool ok = false;
    // "COM7 Available" yields "7 " here, trimmed to 7. Zero is accepted as a number; only a
    // negative or unreadable text falls back to 1.
    const int n = text.mid(3, 2).trimmed().toInt(&ok);
    return ok && n >= 0 ? n : 1;
}

TCommunicationProperties::TCommunicationProperties(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("CommunicationProperties"));
    setWindowTitle(QStringLiteral("Configure Communication Properties"));

    BaudRateListBox = MakeList(this, "BaudRateListBox");
    ComPortListBox = MakeList(this, "ComPortListBox");
    ParityListBox = MakeList(this, "ParityListBox");
    DataBitsListBox = MakeList(this, "DataBitsListBox");
    TimeoutListBox = MakeList(this, "TimeoutListBox");

    auto* grid = new QGridLayout;
    const struct { const char* Name; const char* Text; QListWidget* List; } columns[] = {
        {"BaudRateLabel", "Baud Rate:", BaudRateListBox}, {"ComPortLabel", "COM Port:", ComPortListBox},
        {"ParityLabel", "Parity:", ParityListBox},        {"DataBitsLabel", "Data Bits:", DataBitsListBox},
        {"TimeoutLabel", "Timeout (ms):", TimeoutListBox},
    };
    int column = 0;
    for (const auto& c : columns) {
        auto* label = new QLabel(QLatin1String(c.Text), this);
        label->setObjectName(QLatin1String(c.Name));
        label->setBuddy(c.List);
        // A list is not named by its label's text for a screen reader.
        c.List->setAccessibleName(QString::fromLatin1(c.Text).chopped(1));
        grid->addWidget(label, 0, column);
        grid->addWidget(c.List, 1, column);
        ++column;
    }

    CommPropOKButton = new QPushButton(QStringLiteral("OK"), this);
    CommPropOKButton->setObjectName(QStringLiteral("CommPropOKButton"));
    CommPropOKButton->setDefault(true);
    ComPropertiesCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    ComPropertiesCancelButton->setObjectName(QStringLiteral("ComPropertiesCancelButton"));
    BindButton(CommPropOKButton, platform::mrOk, [this] { CommPropOKButtonClick(); });
    BindButton(ComPropertiesCancelButton, platform::mrCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CommPropOKButton);
    buttons->addWidget(ComPropertiesCancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TCommunicationProperties::showEvent(QShowEvent* event)
{
    // The lists are filled before the base class handles the event.
    FormShow();
    platform::TModalForm::showEvent(event);
}

// The port this program holds open cannot be opened a second time, yet it is
// free for the program itself: available.
int TCommunicationProperties::StatusIn(const platform::TComPortMap& ports, const QList<int>& portNumbers, int n)
{
    if (const TCommunicationInterface* comm = CommunicationInterface;
        comm && comm->IsPortOpen() && comm->GetComPort() == n)
        return 2;
    const int status = ports.Status(n);
    // A port in the given list counts as present even when the map reports 0. Through
    // GetComPortStatus that list dates from the last FormShow, while the map is fresh.
    if (status == 0 && portNumbers.contains(n))
        return 1;
    return status;
}

int TCommunicationProperties::GetComPortStatus(int n) const
{
    // PortNumbers is empty until the first FormShow, so before that the map and the open port
    // alone decide.
    return StatusIn(PortMapSource(), PortNumbers, n);
}

int TCommunicationProperties::FirstAvailableComPort() const
{
    const platform::TComPortMap ports = PortMapSource();
    // The empty list is enough because it can only raise a status to 1, and only 2 is accepted
    // here. The first hit in the order of Listed() wins.
    for (int n : ports.Listed())
        if (StatusIn(ports, {}, n) == 2)
            return n;
    return 0;
}

void TCommunicationProperties::FormShow()
{
    TCommunicationInterface* comm = CommunicationInterface;
    Fill(BaudRateListBox, txt::BaudRates);

    ComPortListBox->clear();
    const int currentPort = comm ? comm->GetComPort() : 0;
    // PortCount is also the row the next port gets. With COM3 and COM7 present and COM7 in use,
    // COM3 takes row 0 and COM7 row 1, so CurrentPortRow ends as 1. It stays 0, the first row,
    // when the current port has no row.
    PortCount = 0;
    CurrentPortRow = 0;
    const platform::TComPortMap ports = PortMapSource();
    // Must be set before the loop, which passes it to StatusIn; one map serves all rows, so they
    // describe the same moment.
    PortNumbers = ports.Listed();
    for (int n = 1; n <= MaxComNumber; ++n) {
        const int status = StatusIn(ports, PortNumbers, n);
        if (status == 0)
            continue;
        ComPortListBox->addItem(status == 2 ? QStringLiteral("COM%1 Available").arg(n) : QStringLiteral("COM%1").arg(n));
        if (n == currentPort)
            CurrentPortRow = PortCount;
        ++PortCount;
    }

    Fill(ParityListBox, txt::ParityNames);
    Fill(DataBitsListBox, txt::DataBitsTexts);
    Fill(TimeoutListBox, txt::TimeoutTexts);

    // From the port's configuration in force, not from the setting fields.
    if (!comm)
        return;
    // The last argument is a row index, not a value: a rate missing from the list selects the
    // fourth row.
    Preselect(BaudRateListBox, QString::number(comm->GetBaudRate()), 3);
    // Chosen by row, since the port texts may carry "Available" and would not match a bare number.
    ComPortListBox->setCurrentRow(CurrentPortRow);
    // GetParity gives an index; PortSettings() turns it into the text the list shows.
    Preselect(ParityListBox, comm->PortSettings().Parity, 1);
    Preselect(DataBitsListBox, QString::number(comm->GetDataBits()), 1);
    Preselect(TimeoutListBox, QString::number(comm->GetTimeoutMs()), 1);
}

// All five selections are checked before any field is written, so a refused OK leaves the previous
// settings intact.
void TCommunicationProperties::CommPropOKButtonClick()
{
    const auto refuse = [this](const char* text) {
        platform::MessageBox(QLatin1String(text), txt::Error, platform::TMsgIcon::Error);
        // Replaces the button's mrOk, so an incomplete choice does not count as accepted.
        SetModalResult(platform::mrNone);
    };
    const int baudRow = SelectedRow(BaudRateListBox);
    if (baudRow < 0)
        return refuse("Please Select a BaudRate option!");
    const int parityRow = SelectedRow(ParityListBox);
    if (parityRow < 0)
        return refuse("Please Select a Parity option!");
    const int dataBitsRow = SelectedRow(DataBitsListBox);
    if (dataBitsRow < 0)
        return refuse("Please Select a DataBits option!");
    const int timeoutRow = SelectedRow(TimeoutListBox);
    if (timeoutRow < 0)
        return refuse("Please Select a Timeout option!");
    const int portRow = SelectedRow(ComPortListBox);
    if (portRow < 0)
        return refuse("Please Select an available Com Port option!");

    BaudRate = BaudRateListBox->item(baudRow)->text().toInt();
    Parity = ParityListBox->item(parityRow)->text();
    DataBits = DataBitsListBox->item(dataBitsRow)->text().toInt();
    TimeoutMs = TimeoutListBox->item(timeoutRow)->text().toInt();
    ComPort = ComNumberFromText(ComPortListBox->item(portRow)->text());

    TCommunicationInterface* comm = CommunicationInterface;
    if (!comm)
        return;
    // OpenPort holds this state while it emits PortSettingsNeeded; when the signal returns, it
    // opens the line with whatever settings the port then has.
    if (comm->IsAwaitingPortSettings()) {
        // The opening that failed asked for these settings and makes its
        // second attempt itself.
        comm->SetPortSettings(Settings());
        return;
    }
    // If the open port's line changes, ChangePortSettings closes and reopens it, and the OpenPort
    // call after it returns at once. Closing ends waiting requests in port failures. An exception
    // arrives here only after OpenPort's second attempt has failed too.
    try {
        comm->ChangePortSettings(Settings());
        // So is a port that is not open at all (never opened, or lost).
        comm->OpenPort();
    } catch (const platform::ESerialPortError& error) {
        platform::MessageBox(QString::fromStdString(error.what()), txt::Error, platform::TMsgIcon::Error);
        // The fields and the port keep the new settings, but the result is withdrawn so that
        // another choice can be made.
        SetModalResult(platform::mrNone);
    }
}
