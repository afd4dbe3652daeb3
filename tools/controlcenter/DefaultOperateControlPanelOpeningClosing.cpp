// The control center's opening and closing chains, the polling between them,
// the drive window going away, the program ending, and the results of
// requester 110, which drive the chains and the commands.
#include "DefaultOperateControlPanel.h"

#include "CommunicationInterface.h"
#include "DPFDefinition.h"
#include "DeviceType.h"
#include "Parameter.h"
#include "ParameterData.h"
#include "QuillonDeviceForm.h"
#include "RequesterCodes.h"
#include "TextConstants.h"

#include <QTimer>

namespace {

const QString InitFailedMessage =
    QStringLiteral("Control Panel was unable to be initialized\nbecause communication conflicts occurred!");

} // namespace

// --- Opening -------------------------------------------------------------------

void TDefaultOperateControlPanel::ShowFor(TQuillonDeviceForm* form)
{
    if (!form)
        return;
    if (Open) {
        // Open on its drive already: it stays there.
        raise();
        activateWindow();
        return;
    }
    DeviceForm.Watch(form);
    show();
    FormShow();
}

void TDefaultOperateControlPanel::FormShow()
{
    RegisterRequester();
    CentreOnScreen();
    UnbindAll();
    ForgetRequests();
    StatusMessageTicks = 0;
    SetStatusText(QString());
    Node = DeviceForm && DeviceForm->Device ? quint16(DeviceForm->Device->NodeAddress) : quint16(0);
    const QString name = DeviceForm && DeviceForm->Device ? DeviceForm->Device->Name : QString();
    setWindowTitle(QStringLiteral("Control Panel - ") + name + QStringLiteral(" (Node ") + QString::number(Node) +
                   QStringLiteral(")"));
    for (const auto& binding : ControlSlots) {
        binding->Control->setVisible(false);
        binding->Control->setEnabled(false);
    }
    ShowNeutral();
    if (DeviceForm && DeviceForm->DPFDefinition && DeviceForm->DPFDefinition->Operate) {
        for (const auto& item : DeviceForm->DPFDefinition->Operate->Controls)
            BindOperateItem(*item);
    }
    PCControlActive = false;
    UpdateControlEnables();
    Open = true;
    SequenceState = cpsReadMaxFreq;
    AdvanceSequence();
}

// --- The chains ------------------------------------------------------------------

void TDefaultOperateControlPanel::ReadRegister(const TOperateBinding& binding)
{
    AwaitedSerial = CommunicationInterface
                        ? CommunicationInterface->ReadHoldingRegisters(Node, binding.Address, 1, ridControlPanel)
                        : 0;
}

void TDefaultOperateControlPanel::WriteRegister(quint16 Address, quint16 Value, quint32& Serial)
{
    // The interface copies the value into the request at once.
    const qint16 value = qint16(Value);
    Serial = CommunicationInterface
                 ? CommunicationInterface->PresetHoldingRegisters(Node, Address, 1, &value, ridControlPanel)
                 : 0;
}

void TDefaultOperateControlPanel::AdvanceSequence()
{
    for (;;) {
        switch (SequenceState) {
        case cpsReadMaxFreq:
            if (MaxFreqBinding) {
                ReadRegister(*MaxFreqBinding);
                return;
            }
            MaxFreq = 60.0;
            SequenceState = cpsReadNomCurrent;
            continue;
        case cpsReadNomCurrent:
            IniWriteIndex = 0;
            if (NomCurrentBinding) {
                ReadRegister(*NomCurrentBinding);
                return;
            }
            NomCurrent = 50.0;
            SequenceState = cpsIniWriteRead;
            continue;
        case cpsIniWriteRead:
            if (IniWriteIndex < IniWriteCount && IniWriteBindings[size_t(IniWriteIndex)]) {
                ReadRegister(*IniWriteBindings[size_t(IniWriteIndex)]);
                return;
            }
            SequenceState = cpsStartPolling;
            continue;
        case cpsIniWriteWrite: {
            const TOperateBinding& binding = *IniWriteBindings[size_t(IniWriteIndex)];
            quint16& value = IniWriteValues[size_t(IniWriteIndex)];
            value = OperateWriteValue(value, binding.Mask, binding.Bits, binding.Invert);
            WriteRegister(binding.Address, value, AwaitedSerial);
            return;
        }
        case cpsStartPolling:
            StartPolling();
            SequenceState = cpsRunning;
            UpdateControlEnables();
            return;
        case cpsRunning:
            return;
        case cpsCloseWriteRead:
            if (CloseWriteIndex < CloseWriteCount && CloseWriteBindings[size_t(CloseWriteIndex)]) {
                ReadRegister(*CloseWriteBindings[size_t(CloseWriteIndex)]);
                return;
            }
            SequenceState = cpsCloseDone;
            CloseWhenAllowed();
            return;
        case cpsCloseWriteWrite: {
            const TOperateBinding& binding = *CloseWriteBindings[size_t(CloseWriteIndex)];
            quint16& value = CloseWriteValues[size_t(CloseWriteIndex)];
            value = OperateWriteValue(value, binding.Mask, binding.Bits, binding.Invert);
            WriteRegister(binding.Address, value, AwaitedSerial);
            return;
        }
        default:
            SequenceState = cpsInitFailed;
            AwaitedSerial = 0;
            platform::MessageBox(InitFailedMessage, txt::Error, platform::TMsgIcon::Error, platform::mbOK);
            CloseWhenAllowed();
            return;
        }
    }
}

// The chain has reached a state in which the window may close: inside a
// close request that request goes on and closes it, otherwise it closes now.
void TDefaultOperateControlPanel::CloseWhenAllowed()
{
    if (!InCloseQuery && isVisible())
        done(platform::mrCancel);
}

void TDefaultOperateControlPanel::SequenceRead(quint16 Value)
{
    switch (SequenceState) {
    case cpsReadMaxFreq:
    case cpsReadNomCurrent: {
        const bool maxFreq = SequenceState == cpsReadMaxFreq;
        const TOperateBinding* binding = maxFreq ? MaxFreqBinding.get() : NomCurrentBinding.get();
        double scaled = maxFreq ? 60.0 : 50.0;
        if (binding && binding->Data) {
            binding->Data->Value = Value;
            scaled = binding->Data->GetScaledValue();
        }
        (maxFreq ? MaxFreq : NomCurrent) = scaled;
        SequenceState = maxFreq ? cpsReadNomCurrent : cpsIniWriteRead;
        break;
    }
    case cpsIniWriteRead:
        if (TPARAMETER_DATA* cell = IniWriteBindings[size_t(IniWriteIndex)]->Data)
            cell->Value = Value;
        IniWriteValues[size_t(IniWriteIndex)] = Value;
        SequenceState = cpsIniWriteWrite;
        break;
    case cpsCloseWriteRead:
        if (TPARAMETER_DATA* cell = CloseWriteBindings[size_t(CloseWriteIndex)]->Data)
            cell->Value = Value;
        CloseWriteValues[size_t(CloseWriteIndex)] = Value;
        SequenceState = cpsCloseWriteWrite;
        break;
    default:
        return;
    }
    AdvanceSequence();
}

void TDefaultOperateControlPanel::SequenceWritten()
{
    if (SequenceState == cpsIniWriteWrite) {
        ++IniWriteIndex;
        SequenceState = cpsIniWriteRead;
    } else if (SequenceState == cpsCloseWriteWrite) {
        ++CloseWriteIndex;
        SequenceState = cpsCloseWriteRead;
    } else {
        return;
    }
    AdvanceSequence();
}

void TDefaultOperateControlPanel::SequenceFailed()
{
    if (SequenceState >= cpsReadMaxFreq && SequenceState <= cpsIniWriteWrite) {
        SequenceState = cpsInitFailed;
    } else if (SequenceState == cpsCloseWriteRead || SequenceState == cpsCloseWriteWrite) {
        // A register that cannot be read or written is skipped.
        ++CloseWriteIndex;
        SequenceState = cpsCloseWriteRead;
    } else {
        return;
    }
    AdvanceSequence();
}

void TDefaultOperateControlPanel::StartPolling()
{
    ScaleBarGraphs(MaxFreq, NomCurrent);
    PollList.emplace();
    if (DeviceForm && DeviceForm->DPFDefinition && DeviceForm->DPFDefinition->Operate) {
        for (const PARAMETER* parameter : DeviceForm->DPFDefinition->Operate->PolledParameters) {
            TPARAMETER_DATA* cell = DeviceForm->Cell(DeviceForm->FindParameterByNumber(parameter->Number));
            if (!cell || !cell->Parameter)
                continue;
            PollList->push_back(cell);
            const quint16 address = cell->Parameter->ModbusAddress;
            if (CommunicationInterface &&
                CommunicationInterface->AddScanItem(qint16(Node), qint16(address), 1000, ridControlPanel))
                ScanEntries.push_back(address);
        }
    }
    ControlPanelTimer->start();
    RefreshValueBoxes = true;
}

void TDefaultOperateControlPanel::RemoveScanEntries()
{
    if (CommunicationInterface) {
        for (const quint16 address : ScanEntries)
            CommunicationInterface->RemoveScanItem(qint16(Node), qint16(address), ridControlPanel);
    }
    ScanEntries.clear();
}

// --- Closing -----------------------------------------------------------------------

bool TDefaultOperateControlPanel::FormCloseQuery()
{
    if (SequenceState == cpsInitFailed || SequenceState == cpsCloseDone)
        return true;
    // Clicks still queued behind a command were given before the closing:
    // sent when that command is acknowledged, they could follow the chain's
    // stop write and run the drive again. From now on no click is taken.
    QueuedClicks.clear();
    // The closing chain runs first; the window closes when it ends, at once
    // when there is nothing to write.
    CloseWriteIndex = 0;
    SequenceState = cpsCloseWriteRead;
    ShowCommandState();
    UpdateControlEnables();
    AwaitedSerial = 0;
    InCloseQuery = true;
    AdvanceSequence();
    InCloseQuery = false;
    return SequenceState == cpsCloseDone;
}

void TDefaultOperateControlPanel::FormClose()
{
    ControlPanelTimer->stop();
    RemoveScanEntries();
    PollList.reset();
    UnbindAll();
    ForgetRequests();
    if (!Open)
        return;
    Open = false;
    platform::MessageBox(txt::ControlCenterStopNotice, txt::Information, platform::TMsgIcon::Information,
                         platform::mbOK);
}

// The results of the requests still out no longer drive anything, and the
// clicks that waited are not sent.
void TDefaultOperateControlPanel::ForgetRequests()
{
    CommandSlot = -1;
    CommandSerial = 0;
    AwaitedSerial = 0;
    QueuedClicks.clear();
    ShowCommandState();
}

// The drive window closes or frees its buffer: the window lets go of its
// cells and polling entries, then still runs its closing chain from the
// registers it copied, and closes.
void TDefaultOperateControlPanel::DriveWindowLetGo(TQuillonDeviceForm* form)
{
    if (form != DeviceForm)
        return;
    ControlPanelTimer->stop();
    RemoveScanEntries();
    if (PollList)
        PollList->clear();
    for (TOperateBinding* binding : AllBindings())
        binding->Unbind();
    DeviceForm.Watch(nullptr);
    QueuedClicks.clear();
    ShowCommandState();
    if (!Open || SequenceState == cpsCloseWriteRead || SequenceState == cpsCloseWriteWrite)
        return;
    done(platform::mrCancel);
}

void TDefaultOperateControlPanel::ProgramEnding()
{
    ControlPanelTimer->stop();
    RemoveScanEntries();
    DeviceForm.Watch(nullptr);
    ForgetRequests();
    Open = false;
    // A close request that still comes (the event loop closes every window
    // as it ends) is allowed at once and writes nothing.
    SequenceState = cpsCloseDone;
    hide();
}

// --- Results of requester 110 ------------------------------------------------------

void TDefaultOperateControlPanel::OnReadReply(const TRequestIdentity& Request, const qint16* Values)
{
    if (AwaitedSerial != 0 && Request.Serial == AwaitedSerial) {
        AwaitedSerial = 0;
        SequenceRead(quint16(Values[0]));
        return;
    }
    // Any other read is a polling read: it only stores; the timer paints.
    if (!PollList || Request.Node != Node)
        return;
    for (int k = 0; k < Request.Count; ++k) {
        const quint16 address = quint16(Request.Address + k);
        for (TPARAMETER_DATA* cell : *PollList) {
            if (cell->Parameter->ModbusAddress != address)
                continue;
            cell->Value = quint16(Values[k]);
            cell->PreviousStatus = cell->Status;
            cell->Status = 0;
        }
    }
}

void TDefaultOperateControlPanel::OnWriteReply(const TRequestIdentity& Request)
{
    if (AwaitedSerial != 0 && Request.Serial == AwaitedSerial) {
        AwaitedSerial = 0;
        SequenceWritten();
        return;
    }
    if (CommandSerial != 0 && Request.Serial == CommandSerial) {
        CommandSerial = 0;
        CommandAcknowledged();
    }
}

void TDefaultOperateControlPanel::OnError(const TRequestIdentity& Request, int ErrorCode, const QString&)
{
    if (AwaitedSerial != 0 && Request.Serial == AwaitedSerial) {
        AwaitedSerial = 0;
        SequenceFailed();
        return;
    }
    if (CommandSerial != 0 && Request.Serial == CommandSerial) {
        CommandSerial = 0;
        ShowCommError(Request.Address, ErrorCode);
        // The clicks behind it were meant for the state the user saw then;
        // sent now, seconds later, the drive would act on them unasked.
        QueuedClicks.clear();
        EndCommandChain();
        return;
    }
    if (PollList && Request.Node == Node)
        ShowCommError(Request.Address, ErrorCode);
}
