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
    // Repeated multiplication, not a division, so that a bar's value and its scale
    // are scaled in the same steps and the last digit never differs between them.
    double result = static_cast<qint16>(Value);
    for (int decimals = type % 10; decimals > 0; --decimals)
        result *= 0.1;
    return result;
}
