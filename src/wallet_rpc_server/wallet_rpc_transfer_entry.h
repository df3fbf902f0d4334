// The pieces of a history entry that need no wallet, shared by the history
// handlers and their tests.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/hash.h"
#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// 64 lower-case digits, or the first 16 when the rest are all zero.
std::string payment_id_text(const crypto::hash &payment_id);

// Confirmations so far and how many a client should wait for: the amount in
// block rewards, at least as many blocks as the lock still runs (60 s a block
// for time locks). `now` is Unix seconds.
void set_confirmations(transfer_entry &entry, std::uint64_t chain_height, std::uint64_t block_reward,
                       std::uint64_t unlock_time, std::uint64_t now);
}  // namespace tools::wallet_rpc
