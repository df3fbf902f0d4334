// Stand-in of the LMDB chain store's interface: the members the native chain
// writer and the claim lookup use. The chain-store core replaces it with the
// store itself; until then test programs put an in-memory store behind it.
#pragma once

#include <lmdb.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "blockchain_db/lmdb/twem_policy.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/difficulty.h"
#include "cryptonote_basic/hardfork.h"

namespace cryptonote
{
// A write transaction of the store; once invalidated, nothing more is written
// into it and its owner can only abort it.
struct mdb_txn_safe
{
  MDB_txn *m_txn = nullptr;
  bool m_invalidated = false;
};

class BlockchainLMDB : public BlockchainDB
{
public:
  // Starts the calling thread's write transaction, or checks the batch it joins.
  virtual void block_wtxn_start() = 0;
  virtual void block_wtxn_stop() = 0;
  virtual void block_wtxn_abort() = 0;

  // Stores one transaction of a block; `native` admits stake inputs and outputs.
  virtual void add_transaction_storage(const crypto::hash &blk_hash, const std::pair<transaction, blobdata> &tx,
                                       const crypto::hash *tx_hash, const crypto::hash *tx_prunable_hash,
                                       bool native) = 0;
  // Writes the block's rows at the current height; without `native` also its snapshot.
  virtual void add_block_metadata(const block &blk, std::uint64_t block_weight, std::uint64_t long_term_block_weight,
                                  const difficulty_type &cumulative_difficulty, std::uint64_t coins_generated,
                                  std::uint64_t num_rct_outs, const crypto::hash &blk_hash, bool native) = 0;

  virtual block get_top_block() const = 0;
  virtual std::uint64_t get_block_already_generated_coins(std::uint64_t height) const = 0;
  virtual twem_policy::counters get_block_twem_policy_counters(std::uint64_t height) const = 0;
  virtual bool tx_exists(const crypto::hash &h, std::uint64_t &tx_id) const = 0;
  // One list of global output indices per transaction, 2^64 - 1 for a stake output.
  virtual std::vector<std::vector<std::uint64_t>> get_tx_amount_output_indices(std::uint64_t tx_id,
                                                                               std::size_t n_txes) const = 0;
  // The committed lock of a stake output, read through the thread's read access.
  virtual bool get_twem_stake_lock(const twem_policy::outpoint_bytes &outpoint,
                                   twem_policy::stored_lock &lock) const = 0;

  twem_policy::policy_store m_twem_policy;
  // Set by the blockchain for the main network and for fake chains that act as one.
  bool m_mainnet_policy = false;
  mdb_txn_safe *m_write_txn = nullptr;
  mdb_txn_safe *m_write_batch_txn = nullptr;
  bool m_batch_active = false;
};
}  // namespace cryptonote
