// One native staking fake chain for the pool's staking cases, written once
// per program into a temporary LMDB store that tests copy: blocks before the
// staking fork through the store's own writer, then native blocks through the
// native chain writer. Three deposits of Alice's are mined and have matured
// (the clock jumps past their ten-day term); the third is already claimed
// on the chain. Claims and further deposits are built but left out of it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "blockchain/chain_fixture.h"
#include "cryptonote_basic/account.h"

namespace stakingenv
{
constexpr std::uint8_t native_version = 17;
constexpr std::uint64_t fork_height = 61;
// Each mined deposit stakes this for ten days: a reward of 330000.
constexpr std::uint64_t mined_principal = 100000000;
constexpr std::uint64_t mined_reward = 330000;

class staking_env
{
public:
  static const staking_env &get();

  cryptonote::account_base alice;
  std::uint64_t step = 120;
  std::uint64_t next_time = 1700000000;
  testnode::chain_builder builder{cryptonote::FAKECHAIN, [this] { return next_time += step; }};

  // Mined at one height.
  cryptonote::transaction deposit_a, deposit_b, deposit_c;
  // Claims of the matured stakes: A with its reward (passes), B without it
  // (the early form, which no longer balances), C again (C is settled on
  // the chain by another claim).
  cryptonote::transaction claim_a, claim_b_early, claim_c_again;
  // Not in the chain, ready on its tip: 365-day stakes of 10000 (reward
  // 1000 each) and a 10-day stake of 100000 (reward 330).
  cryptonote::transaction pool_1000_first, pool_1000_second, pool_330;

  chaintest::temp_dir dir;

  void copy_to(const std::string &to) const;
  // Where a mined deposit's stake output is.
  testnode::output_ref stake_of(const cryptonote::transaction &deposit) const;
  // The init options of a chain object over a copy.
  static const cryptonote::test_options &options();

private:
  staking_env();
  void store_native(cryptonote::BlockchainLMDB &store, const testnode::chain_block &b);
};

// The staking reserve of the tip of a closed copy, set to `reserve` by
// moving the difference into the reserved counter.
void set_tip_reserve(const std::string &dir, std::uint64_t reserve);
} // namespace stakingenv
