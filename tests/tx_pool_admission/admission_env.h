// One testnet chain for the admission tests and benchmark: blocks mined to
// a known account, the first of them spent on the chain, and transfers of
// the others built before 61 more blocks, so that every ring member they
// name is unlocked on the tip the pool checks against.
#pragma once

#include <string>

#include "blockchain/chain_fixture.h"
#include "cryptonote_basic/account.h"

namespace admittest
{
class admission_env
{
public:
  static const admission_env &get();

  std::uint64_t next_time = 1600000000;
  testnode::chain_builder builder{cryptonote::TESTNET, [this] { return next_time += 120; }};
  cryptonote::account_base alice;
  // a and b spend the same output; c another; stake deposits a third on a
  // network without staking; in_chain is the chain's own spend.
  cryptonote::transaction a, b, c, stake, in_chain;
  chaintest::temp_dir dir;

  void copy_to(const std::string &to) const;

private:
  admission_env();
};
} // namespace admittest
