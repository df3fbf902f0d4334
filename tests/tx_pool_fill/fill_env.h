// One testnet chain for the filling tests and benchmark: blocks mined to a
// known account, one of its outputs spent on the chain, and transactions
// that spend its other outputs, ready on the chain's tip but not in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "blockchain/chain_fixture.h"
#include "cryptonote_basic/account.h"

namespace filltest
{
class fill_env
{
public:
  // `spends` independent transfers; `fan_out` more blocks each paying the
  // account one transaction of 15 or 16 outputs, for benchmarks that want many.
  static fill_env &get(std::size_t spends = 8, std::size_t fan_out = 0);

  std::uint64_t next_time = 1600000000;
  testnode::chain_builder builder{cryptonote::TESTNET, [this] { return next_time += 120; }};
  cryptonote::account_base alice;
  // Each spends its own output of the account.
  std::vector<cryptonote::transaction> spends;
  // Spends the output the chain's own transfer already spent.
  cryptonote::transaction spent_twin;
  // Spends the output of the first of `spends` again.
  cryptonote::transaction conflicting;
  chaintest::temp_dir dir;

  void copy_to(const std::string &to) const;

private:
  fill_env(std::size_t spends, std::size_t fan_out);
};
} // namespace filltest
