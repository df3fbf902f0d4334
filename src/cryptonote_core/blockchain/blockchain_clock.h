// The one "now" of the chain core and the pool: the system clock.
#pragma once

#include <ctime>

namespace cryptonote
{
// Seconds since the epoch.
std::time_t chain_core_now();
} // namespace cryptonote
