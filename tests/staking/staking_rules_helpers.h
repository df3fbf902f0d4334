// Transactions shaped for the staking rules: deposits and claims built from
// fresh keys, with the stake records a lookup answers for them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cryptonote_core/staking/twem_staking.h"

namespace stakingtest
{
namespace ts = cryptonote::twem_staking;

struct keypair
{
  crypto::public_key pub{};
  crypto::secret_key sec;
};
keypair fresh_keys();

// A test-network context with a fixed non-zero genesis.
ts::context test_context(std::uint64_t chain_time = 1000000, std::uint8_t hf_version = 17);
int code(ts::result r);

// A version-2 deposit with one ring input: one stake output per (principal,
// term), then `changes` change outputs; every commitment as the rules want.
cryptonote::transaction deposit_tx(const std::vector<std::pair<std::uint64_t, std::uint16_t>> &stakes,
                                   std::size_t changes = 1);

// One claimable stake: its owner's keys and the record the chain keeps.
struct stake
{
  crypto::hash txid{};
  std::uint64_t index = 0;
  keypair owner;
  ts::stake_record record;
};
stake make_stake(std::uint64_t principal, std::uint32_t term_days, std::uint64_t opened_at);

// A version-3 claim of the given stakes paying `amounts` to fresh keys,
// signed by every owner.
cryptonote::transaction claim_tx(const std::vector<stake> &stakes, const std::vector<std::uint64_t> &amounts,
                                 std::uint64_t fee, const ts::context &ctx);
// Answers for the given stakes only and counts its calls.
struct lookup_table
{
  std::map<ts::outpoint_key, ts::stake_record> records;
  int calls = 0;
  explicit lookup_table(const std::vector<stake> &stakes);
  ts::stake_lookup fn();
};
std::string prefix_blob(const cryptonote::transaction &tx);
} // namespace stakingtest
