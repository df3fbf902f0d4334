// Native staking applied to the chain store: deposits reserve their rewards
// and open stake locks, claims settle them, all through one block's policy
// update.
#pragma once

#include <cstdint>
#include <functional>

#include "blockchain_db/lmdb/twem_policy.h"
#include "cryptonote_core/twem_staking.h"
#include "cryptonote_core/twem_staking_funding.h"

namespace cryptonote::twem_staking
{
// Checks that a lock agrees with the deposit stored in the chain; throws when not.
using origin_check = std::function<void(const crypto::hash &deposit_txid, std::uint64_t output_index,
                                        const twem_policy::stored_lock &lock)>;

// Reserves the rewards of a deposit and opens its locks. Any result other
// than ok, or an exception, leaves the update rejected.
result validate_and_reserve_deposit(twem_policy::policy_store::update &update, const transaction &tx,
                                    const context &ctx, const funding_ledger &ledger);

// Settles the stakes a claim spends; `totals` is written only on ok. Any
// result other than ok, or an exception, leaves the update rejected.
result validate_and_settle_claim(twem_policy::policy_store::update &update, const transaction &tx,
                                 const context &ctx, claim_totals &totals, const origin_check &origin);
}  // namespace cryptonote::twem_staking
