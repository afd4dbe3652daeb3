/*
 * Defines both categories with a critical threshold, which hides their info and warning messages
 * by default.
 */
#include "CommLog.h"

Q_LOGGING_CATEGORY(lcComm, "quillon.comm", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcFrames, "quillon.comm.frames", QtCriticalMsg)
