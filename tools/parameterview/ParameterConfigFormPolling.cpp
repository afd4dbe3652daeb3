// The parameter view's polling: the shown registers go on the polling list
// (requester 105), the replies and errors are recorded in the shown cells, and
// the timer repaints the values from them.
#include "ParameterConfigForm.h"

#include "CommunicationInterface.h"
#include "Parameter.h"
#include "ParameterData.h"
#include "ParameterWriter.h"
#include "RequesterCodes.h"

#include <QTableWidget>
#include <QTimer>

void TParameterConfigForm::RegisterRequester()
{
    if (!CommunicationInterface)
        return;
    TRequesterHandlers handlers;
    handlers.IdentifiedReadReply = [this](const TRequestIdentity& request, const qint16* values) {
        OnReadReply(request.Node, request.Address, request.Count, values);
    };
    handlers.IdentifiedError = [this](const TRequestIdentity& request, int code, const QString& text) {
        OnError(request.Node, request.Address, request.Count, code, text);
        Writer->OnError(request);
    };
    handlers.IdentifiedWriteReply = [this](const TRequestIdentity& request) { Writer->OnWriteReply(request); };
    CommunicationInterface->RegisterRequester(ridParameterConfig, this, std::move(handlers));
}

void TParameterConfigForm::StopPolling()
{
    if (CommunicationInterface) {
        for (const auto& [node, address] : PolledEntries)
            CommunicationInterface->RemoveScanItem(node, address, ridParameterConfig);
    }
    PolledEntries.clear();
}

void TParameterConfigForm::ParameterConfigDataUpdateTimerTimer()
{
    ParameterConfigDataUpdateTimer->stop();
    if (DisplayedDataCount == 0)
        return;
    // The program went online or offline behind this window: the polling
    // entries follow.
    if (LoadedOnline != IsOnline() && DeviceForm) {
        LoadGroupIntoGrid();
        if (DisplayedDataCount == 0)
            return;
    }
    for (int r = 1; r <= DisplayedRowCount; ++r) {
        const TPARAMETER_DATA* cell = RowObject(r);
        QString text = RowValueText(r);
        if (cell && cell->Status != 0 && cell->PreviousStatus != 0)
            text = TCommunicationInterface::GetErrorText(cell->Status);
        SetCellText(colValue, r, text);
    }
    ParameterConfigStringGrid->viewport()->update();
    ParameterConfigDataUpdateTimer->setInterval(RepaintIntervalMs);
    ParameterConfigDataUpdateTimer->start();
}

// --- Replies --------------------------------------------------------------------

// Every shown slot of the node whose register is Address + k (k < Count)
// records the result: the value of a read (Values[k]) and its status.
void TParameterConfigForm::RecordResult(quint16 Node, quint16 Address, quint16 Count, const qint16* Values,
                                        int Status)
{
    if (DisplayedDataCount == 0 || Node != quint16(NodeAddress()))
        return;
    for (TPARAMETER_DATA* slot : DisplayedData) {
        if (!slot)
            continue;
        const int k = int(slot->Parameter->ModbusAddress) - int(Address);
        if (k < 0 || k >= Count)
            continue;
        if (Values)
            slot->Value = quint16(Values[k]);
        slot->PreviousStatus = slot->Status;
        slot->Status = Status;
    }
}

void TParameterConfigForm::OnReadReply(quint16 Node, quint16 Address, quint16 Count, const qint16* Values)
{
    RecordResult(Node, Address, Count, Values, 0);
}

void TParameterConfigForm::OnError(quint16 Node, quint16 Address, quint16 Count, int ErrorCode, const QString&)
{
    RecordResult(Node, Address, Count, nullptr, ErrorCode);
}
