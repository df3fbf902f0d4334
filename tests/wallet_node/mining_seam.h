// Link-time seam over credit mining's process services: its own nonce
// counter and thread count, and a hash that can be made to fail.
#pragma once

#include <atomic>
#include <cstdint>

namespace mining_seam
{
extern std::atomic<std::uint32_t> counter;
extern unsigned hardware;
extern std::atomic<bool> fail_jobs;
} // namespace mining_seam
