// The node core's command-line options that its initialisation reads beside
// the command-line handling.
#pragma once

#include <cstdint>
#include <string>

#include "common/command_line.h"
#include "cryptonote_basic/difficulty.h"

namespace cryptonote::core_args
{
extern const command_line::arg_descriptor<bool> arg_regtest_on;
extern const command_line::arg_descriptor<difficulty_type> arg_fixed_difficulty;
extern const command_line::arg_descriptor<std::uint64_t> arg_fast_block_sync;
extern const command_line::arg_descriptor<std::uint64_t> arg_prep_blocks_threads;
extern const command_line::arg_descriptor<std::uint64_t> arg_show_time_stats;
extern const command_line::arg_descriptor<std::size_t> arg_block_sync_size;
extern const command_line::arg_descriptor<std::string> arg_check_updates;
extern const command_line::arg_descriptor<std::size_t> arg_max_txpool_weight;
extern const command_line::arg_descriptor<std::string> arg_block_notify;
extern const command_line::arg_descriptor<bool> arg_prune_blockchain;
extern const command_line::arg_descriptor<std::string> arg_reorg_notify;
extern const command_line::arg_descriptor<std::string> arg_block_rate_notify;
extern const command_line::arg_descriptor<bool> arg_keep_alt_blocks;
} // namespace cryptonote::core_args
