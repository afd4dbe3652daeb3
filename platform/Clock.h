#pragma once
// The wall clock, as a seam: reports and files stamp the time they were made,
// and tests fix that time so the bytes can be compared.
#include <QDateTime>

namespace platform {

// The local date and time now, or the fixed time a test set.
QDateTime CurrentDateTime();

// Fixes the time CurrentDateTime() gives; an invalid time gives the real
// clock back.
void SetFixedDateTime(const QDateTime& Fixed);

} // namespace platform
