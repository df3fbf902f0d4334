// The forks the wallet accepts on each network, and the per-block check of a
// downloaded block's version against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "cryptonote_basic/cryptonote_config.h"
#include "hardforks/hardforks.h"

namespace tools
{
// Rows and their count; built once per process, read-only afterwards.
std::pair<const hardfork_t *, std::size_t> wallet_validation_forks(cryptonote::network_type nettype);

// Sets the flag of whichever side is behind; the block download refuses the
// block when either is set.
void check_block_hard_fork_version(cryptonote::network_type nettype, std::uint8_t hf_version, std::uint64_t height,
                                   bool &wallet_is_outdated, bool &daemon_is_outdated);
} // namespace tools
