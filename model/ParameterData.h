#pragma once
// One cell of a drive's PC buffer.
#include <QtGlobal>

class PARAMETER;

class TPARAMETER_DATA {
public:
    PARAMETER* Parameter = nullptr;   // the definition's parameter, not owned
    quint16 Value = 0;                // raw register value
    bool InGroup = false;             // listed in at least one DPF group
    int Status = 0;                   // error code of the last reply, 0 when answered
    int PreviousStatus = 0;           // Status before the last reply

    // The value as a number with the Type's decimals, read as signed when
    // the parameter's minimum is negative; 0 for Types without a number.
    double GetScaledValue() const;
};
