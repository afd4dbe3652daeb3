// Request frames of the drive line as they go on the wire, for tests that
// compare what the program sent.
#pragma once

#include "SimulatedDriveLine.h"

#include <QByteArray>

// The identification read of a node: three registers from 996.
inline QByteArray IdentificationFrame(int node)
{
    QByteArray frame;
    frame.append(char(node));
    frame.append(QByteArray::fromHex("0303E30003"));
    return TSimulatedDriveLine::WithCrc(frame);
}
