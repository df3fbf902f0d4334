// Seconds of a monotonic clock: the relay spacing and retry times compare
// against it, so a wall clock set back cannot stall a recovery.
#pragma once

#include <QtGlobal>

namespace vorn_clock
{
qint64 seconds();
}
