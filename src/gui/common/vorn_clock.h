// Seconds of a monotonic clock: the relay spacing and retry times compare
// against it, so a wall clock set back cannot stall a recovery.
#pragma once

#include <QtGlobal>

namespace vorn_clock
{
qint64 seconds();
// Milliseconds of the same clock: how long a control has stood still.
qint64 milliseconds();
// Seconds since the epoch on the wall clock: the time a payment was sent,
// which the history shows the user.
qint64 wallSeconds();
}
