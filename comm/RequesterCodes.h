#pragma once
// Every request carries a requester code; it selects the window whose handlers
// receive the result (see TCommunicationInterface::RegisterRequester).
enum TRequesterId : int {
    ridDeviceProperties = 101,
    ridParamSetStoreUpload = 103,
    ridParamSetDownload = 104,
    ridParameterConfig = 105,
    ridParamSetReportUpload = 106,
    ridNetworkCheck = 108,
    ridCustomMonitor = 109,
    ridControlPanel = 110,
    ridMainForm = 111,
    ridFaultLog = 112,
    ridDebugCommunication = 113,
};

// After every result of these requesters the polling cycle goes on.
constexpr bool ContinuesPolling(int requesterId)
{
    return requesterId == ridParameterConfig || requesterId == ridCustomMonitor || requesterId == ridControlPanel;
}
