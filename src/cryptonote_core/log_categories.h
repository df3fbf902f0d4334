// The chain core's log categories, defined once for all its files so that
// files which log alike can still share a compiler run.
#pragma once

namespace cryptonote
{
inline constexpr char blockchain_log[] = "blockchain";
inline constexpr char txpool_log[] = "txpool";
inline constexpr char verify_log[] = "verify";
inline constexpr char serialization_log[] = "serialization";
inline constexpr char perf_blockchain_log[] = "perf.blockchain";
inline constexpr char p2p_log[] = "net.p2p";
inline constexpr char global_log[] = "global";
} // namespace cryptonote
