// The chain's acceptance rule for a stake deposit: what it creates (the
// deposit-output rule) and what pays for it, read through a funding ledger.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "cryptonote_core/staking/twem_staking.h"
#include "ringct/rctTypes.h"

namespace cryptonote::twem_staking
{
// One ring member as the chain holds it.
struct funding_output
{
  crypto::public_key key{};
  rct::key commitment{};
  bool unlocked = false;  // spendable in the next block; never for a stake output
  bool staked = false;
};

struct funding_ledger
{
  // False, leaving the record as it was, when no amount-0 output has that index.
  std::function<bool(std::uint64_t index, funding_output &out)> read_output;
  std::function<bool(const crypto::key_image &image)> key_image_spent;
};

// `candidates` is replaced only on ok; `tx` is never changed.
result validate_funded_deposit(const transaction &tx, const context &ctx, std::uint64_t remaining_reserve,
                               const funding_ledger &ledger, std::vector<lock_candidate> &candidates);
}  // namespace cryptonote::twem_staking
