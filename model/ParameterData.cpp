#include "ParameterData.h"

#include "Parameter.h"

double TPARAMETER_DATA::GetScaledValue() const
{
    if (!Parameter)
        return 0.0;
    int type = Parameter->Type;
    if (type <= 2 || type == ptHexMask || type > 99)
        return 0.0;
    if (type == ptFaultCode)
        type = 42;
    // The register holds a signed number only for a parameter that may go
    // below zero: a maximum frequency of 400.00 Hz is raw 40000, not -255.36.
    const bool isSigned = static_cast<qint16>(Parameter->Minimum) < 0;
    // Repeated multiplication, not a division, so that a bar's value and its scale
    // are scaled in the same steps and the last digit never differs between them.
    double result = isSigned ? double(static_cast<qint16>(Value)) : double(Value);
    for (int decimals = type % 10; decimals > 0; --decimals)
        result *= 0.1;
    return result;
}
