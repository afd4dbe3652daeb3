#pragma once
// The error codes of a transaction, as the error handlers receive them and the
// windows keep them per buffer cell, and their one text.
#include <QString>

enum TCommErrorCode : int {
    ceNone = 0,
    // The drive's Modbus exception codes.
    ceParameterLocked = 1,
    ceParameterDoesNotExist = 2,
    ceDataOutOfRange = 3,
    ceDriveCommunicationFailure = 4,
    ceSlaveDriveAcknowledge = 5,
    ceDriveBusy = 6,
    ceNegativeAcknowledge = 7,
    ceParityError = 8,
    // The reply check.
    ceChecksum = 16,
    ceInvalidResponse = 17,
    // The serial port and the reply time-out.
    ceComPortFailure = 65536,
    ceTimeout = 65537,
    // A request the interface refuses before it reaches the line: a node
    // outside 1-247 or a register count outside 1-8.
    ceInvalidRequest = 65538,
    // A request that did not fit into the full request queue.
    ceQueueOverflow = 65539,
};

// An exception reply of the drive: the line carried a whole frame.
constexpr bool IsDriveException(int code)
{
    return code >= ceParameterLocked && code <= ceParityError;
}

// An exception reply by which the drive refused the request for a reason of
// its own (locked, no such register, out of range, acknowledged for later,
// not acknowledged). Exceptions 4 (communication failure), 6 (busy) and 8
// (parity error) are passing troubles: the request was not taken, and a
// write answered so is as unconfirmed as one that got no answer.
constexpr bool IsDriveRefusal(int code)
{
    return IsDriveException(code) && code != ceDriveCommunicationFailure && code != ceDriveBusy
           && code != ceParityError;
}

// "" for 0, "Unknown Error" for a code without a text.
QString GetErrorText(int code);
