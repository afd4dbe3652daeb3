#pragma once
// The two logging categories of the line, off by default; switch them on with
// QT_LOGGING_RULES="quillon.comm*=true" to chase a line problem.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcComm)    // quillon.comm: opens, probes, retries, errors
Q_DECLARE_LOGGING_CATEGORY(lcFrames)  // quillon.comm.frames: every frame in hex
