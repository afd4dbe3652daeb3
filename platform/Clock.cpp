/*
 * Returns one stored date and time while it is valid, otherwise the system's local clock.
 */
#include "Clock.h"

namespace platform {

namespace {
QDateTime FixedDateTime;
}

QDateTime CurrentDateTime()
{
    return FixedDateTime.isValid() ? FixedDateTime : QDateTime::currentDateTime();
}

void SetFixedDateTime(const QDateTime& Fixed)
{
    FixedDateTime = Fixed;
}

} // namespace platform
