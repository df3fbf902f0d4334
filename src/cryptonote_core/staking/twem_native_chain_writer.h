// Native staking applied to the chain store: deposits reserve their rewards
// and open stake locks, claims settle them, all through one block's policy
// update.
#pragma once

#include <cstdint>
#include <functional>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "blockchain_db/lmdb/twem_policy.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "cryptonote_core/staking/twem_staking_funding.h"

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

// A stored stake lock as the claim rules read it.
stake_record record_of(const twem_policy::stored_lock &lock);

// Writes post-fork blocks to the chain store with native staking applied.
namespace native_chain_writer
{
// Throws the chain store's DB_ERROR with `message` unless `condition` holds.
void require(bool condition, const char *message);

// The committed lock of a deposit output, checked against the stored deposit.
bool lookup_claim(const BlockchainLMDB &db, const crypto::hash &deposit_txid, std::uint64_t output_index,
                  stake_record &record);

// Inside a write transaction the caller owns; throws on any failure and
// leaves the abort or invalidation to the caller.
void write_block(BlockchainLMDB &db, network_type nettype, const block &blk, const std::vector<transaction> &txs,
                 std::uint64_t block_weight, std::uint64_t median_weight, std::uint64_t long_term_block_weight,
                 const difficulty_type &cumulative_difficulty, HardFork *hard_fork, std::uint64_t mana);

// Fake chains only: one block in a write transaction of its own.
void store(BlockchainLMDB &db, network_type nettype, const block &blk, const std::vector<transaction> &txs,
           std::uint64_t block_weight, std::uint64_t median_weight, std::uint64_t long_term_block_weight,
           const difficulty_type &cumulative_difficulty);
// A validated block inside the caller's batch; a failure invalidates the batch.
void store_validated_in_batch(BlockchainLMDB &db, network_type nettype, const block &blk,
                              const std::vector<transaction> &txs, std::uint64_t block_weight,
                              std::uint64_t median_weight, std::uint64_t long_term_block_weight,
                              const difficulty_type &cumulative_difficulty, HardFork *hard_fork, std::uint64_t mana);
// Fake chains only: the batch road without hard-fork state or mana.
void store_in_batch(BlockchainLMDB &db, network_type nettype, const block &blk, const std::vector<transaction> &txs,
                    std::uint64_t block_weight, std::uint64_t median_weight, std::uint64_t long_term_block_weight,
                    const difficulty_type &cumulative_difficulty);
}  // namespace native_chain_writer
}  // namespace cryptonote::twem_staking
