/*
 * Maps a transaction's numeric error code to the one fixed text that the Modbus engine writes to
 * its log and passes along with the code when it dispatches an error.
 */
#include "ErrorCodes.h"

QString GetErrorText(int code)
{
    switch (code) {
    case ceNone: return QString();
    case ceParameterLocked: return QStringLiteral("Parameter is Locked");
    case ceParameterDoesNotExist: return QStringLiteral("Parameter Does not Exist");
    case ceDataOutOfRange: return QStringLiteral("Data out of Range");
    case ceDriveCommunicationFailure: return QStringLiteral("Drive Communication Failure");
    case ceSlaveDriveAcknowledge: return QStringLiteral("Slave Drive Acknowledge");
    case ceDriveBusy: return QStringLiteral("Drive is Busy");
    case ceNegativeAcknowledge: return QStringLiteral("Negative Acknowledge");
    case ceParityError: return QStringLiteral("Parity Error");
    case ceChecksum: return QStringLiteral("Checksum");
    case ceInvalidResponse: return QStringLiteral("Invalid response");
    case ceComPortFailure: return QStringLiteral("COM Port Failure");
    case ceTimeout: return QStringLiteral("Timeout");
    case ceInvalidRequest: return QStringLiteral("Invalid Request (node 1-247, 1-8 registers)");
    case ceQueueOverflow: return QStringLiteral("Message Queue Overflow");
    }
    // Drive exception codes above 8 can end here: the reply parser passes on whatever nonzero
    // exception byte the drive sent, so a 9, for example, reads as unknown.
    return QStringLiteral("Unknown Error");
}
