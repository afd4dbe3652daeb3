#pragma once
// One register of the parameter monitor's selection. The workspace store owns
// the entries; Device and Data point into a drive window, which drops its
// entries before it closes or replaces its buffer.
class TDeviceType;
class TPARAMETER_DATA;

struct TMonitorEntry {
    TDeviceType* Device = nullptr;
    int ParameterNumber = 0;        // the cell's parameter: monitored parameter + register index
    TPARAMETER_DATA* Data = nullptr;
    int Row = 0;                    // 1-based monitor grid row, shared by the registers of one parameter
};
