// The in-memory chain store behind the LMDB store's interface: chain data in
// memory (undone when its write transaction or batch aborts), the policy
// tables in a temporary LMDB environment, and switches that make its writers
// fail. The chain-store core replaces it with a temporary LMDB chain store.
#pragma once

#include <optional>
#include <thread>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_core/twem_staking.h"
#include "policy_env.h"
#include "support/chain_builder.h"
#include "support/absent_store_members.h"
#include "support/memory_store.h"

namespace chainfix
{
namespace tp = cryptonote::twem_policy;

// Most reads go to `chain`. Writes need an open block write transaction or batch, which begin()
// opens and finish() closes. The LMDB transaction in `holder` covers the policy tables and the
// copy in `saved` covers the memory state, so an abort must undo both halves together.
class memory_chain_store : public chaintest::absent_writers<cryptonote::BlockchainLMDB>
{
public:
  chaintest::memory_store chain;
  // Running total of generated coins with one entry per block, so index h is the total after block
  // h.
  std::vector<std::uint64_t> generated;
  // A transaction's position here is the id that tx_exists() reports and
  // get_tx_amount_output_indices() takes.
  std::vector<crypto::hash> tx_ids;
  policytest::policy_env env;
  bool fail_transaction_storage = false;
  bool fail_block_metadata = false;

  // The table handles must belong to `env`, because get_twem_stake_lock() uses them inside
  // transactions opened on env.env.
  memory_chain_store() { m_twem_policy = env.store; }
  ~memory_chain_store() override
  {
    if (holder.m_txn)
      mdb_txn_abort(holder.m_txn);
    // The holder is ours: the store's destructor must find no batch to end.
    m_batch_in_progress = false;
    m_batch_txn = nullptr;
    m_write_txn = nullptr;
  }

  // Stores the builder's blocks from `from` on through the ordinary path.
  void load(const testnode::chain_builder &b, std::uint64_t from = 0)
  {
    // One write transaction covers the whole range. Inside an open batch this call joins the batch
    // instead, and the blocks last only if the batch is committed.
    block_wtxn_start();
    for (std::uint64_t h = from; h < b.height(); ++h)
    {
      const testnode::chain_block &cb = b.block_at(h);
      // Each block adds to the last stored total, so `from` must be the store's current height.
      // The genesis block starts from zero.
      const std::uint64_t before = h == 0 ? 0 : generated.back();
      // Transactions go in before the block's metadata: they are filed under chain.height(), which
      // must still be this block's own height.
      add_transaction_storage(cb.id, {cb.blk.miner_tx, cryptonote::tx_to_blob(cb.blk.miner_tx)}, nullptr, nullptr,
                              false);
      std::uint64_t rct = 0;
      for (const auto &tx : cb.txs)
      {
        // A transaction with native features takes the native path, since the ordinary path throws
        // on stake outputs.
        add_transaction_storage(cb.id, {tx, cryptonote::tx_to_blob(tx)}, nullptr, nullptr,
                                cryptonote::twem_staking::has_native_features(tx));
        rct += tx.vout.size();
      }
      // The override here uses just the block, the coin total, the hash and the native flag; the
      // weights, the difficulty h + 1 and the output count have no effect on what is stored.
      add_block_metadata(cb.blk, cb.weight, cb.weight, h + 1,
                         before + cryptonote::get_outs_money_amount(cb.blk.miner_tx), rct, cb.id, false);
      chain.set_hard_fork_version(h, cb.blk.major_version);
    }
    block_wtxn_stop();
  }

  // BlockchainDB
  std::uint64_t height() const override { return chain.height(); }
  cryptonote::block get_block_from_height(const std::uint64_t &h) const override { return chain.get_block_from_height(h); }
  crypto::hash get_block_hash_from_height(const std::uint64_t &h) const override { return chain.get_block_hash_from_height(h); }
  std::uint64_t get_block_timestamp(const std::uint64_t &h) const override { return chain.get_block_timestamp(h); }
  std::uint8_t get_hard_fork_version(std::uint64_t h) const override { return chain.get_hard_fork_version(h); }
  void set_hard_fork_version(std::uint64_t h, std::uint8_t v) override { chain.set_hard_fork_version(h, v); }
  crypto::hash top_block_hash(std::uint64_t *h) const override { return chain.top_block_hash(h); }
  std::uint64_t get_num_outputs(const std::uint64_t &a) const override { return chain.get_num_outputs(a); }
  cryptonote::output_data_t get_output_key(const std::uint64_t &a, const std::uint64_t &i, bool c) const override
  {
    return chain.get_output_key(a, i, c);
  }
  cryptonote::tx_out_index get_output_tx_and_index(const std::uint64_t &a, const std::uint64_t &i) const override
  {
    return chain.get_output_tx_and_index(a, i);
  }
  cryptonote::transaction get_pruned_tx(const crypto::hash &h) const override { return chain.get_pruned_tx(h); }
  std::uint64_t get_tx_block_height(const crypto::hash &h) const override { return chain.get_tx_block_height(h); }
  bool has_key_image(const crypto::key_image &k) const override { return chain.has_key_image(k); }

  bool block_rtxn_start() const override
  {
    // The writing thread already reads through its own open transaction. False reports that no
    // read transaction was started.
    if (m_write_txn && writer == std::this_thread::get_id())
      return false;
    return chain.block_rtxn_start();
  }
  void block_rtxn_stop() const override { chain.block_rtxn_stop(); }

  bool batch_start(std::uint64_t, std::uint64_t) override
  {
    if (m_batch_in_progress)
      return false;
    begin();
    m_batch_in_progress = true;
    // Both pointers name the same transaction, so block writes made during the batch land in it.
    m_batch_txn = m_write_txn;
    return true;
  }
  void batch_stop() override
  {
    // The batch marks are cleared before finish(), so a commit that throws does not leave the
    // store reporting an open batch.
    m_batch_in_progress = false;
    m_batch_txn = nullptr;
    finish(true);
  }
  void batch_abort() override
  {
    m_batch_in_progress = false;
    m_batch_txn = nullptr;
    finish(false);
  }

  // BlockchainLMDB
  void block_wtxn_start() override
  {
    // Inside a batch this opens nothing and just checks that writing is possible. The matching
    // stop and abort then do nothing, so the end of the batch decides whether the blocks stay.
    if (m_batch_in_progress)
    {
      if (writer != std::this_thread::get_id())
        throw cryptonote::DB_ERROR("Attempted to start new write txn when batch txn already exists in block_wtxn_start");
      // Once invalidated, the batch takes no more blocks and has to be aborted.
      if (!m_write_txn || m_write_txn->m_invalidated)
        throw cryptonote::DB_ERROR("Attempted to write in an unavailable or invalidated LMDB batch");
      return;
    }
    if (m_write_txn)
      throw cryptonote::DB_ERROR("Attempted to start new write txn when write txn already exists in block_wtxn_start");
    begin();
  }
  void block_wtxn_stop() override
  {
    if (m_batch_in_progress)
      return;
    if (!m_write_txn)
      throw cryptonote::DB_ERROR("Attempted to stop write txn when no such txn exists in block_wtxn_stop");
    finish(true);
  }
  void block_wtxn_abort() override
  {
    // A block aborted inside a batch is not undone by itself; what it wrote stays until
    // batch_abort() restores everything since batch_start().
    if (m_batch_in_progress)
      return;
    if (!m_write_txn)
      throw cryptonote::DB_ERROR("Attempted to abort write txn when no such txn exists in block_wtxn_abort");
    finish(false);
  }

  void add_transaction_storage(const crypto::hash &, const std::pair<cryptonote::transaction, cryptonote::blobdata_ref> &tx,
                               const crypto::hash *, const crypto::hash *, bool native) override
  {
    // Checked before the failure switch, so a write without a transaction reports that error even
    // when the switch is on.
    writable();
    if (fail_transaction_storage)
      throw cryptonote::DB_ERROR("Failed to add tx data to db transaction: MDB_MAP_FULL");
    const cryptonote::transaction &t = tx.first;
    // Both checks run before anything is recorded, so a refused transaction leaves `tx_ids` and
    // `chain` as they were.
    if (!native)
    {
      for (const auto &o : t.vout)
        if (std::holds_alternative<cryptonote::txout_to_stake>(o.target))
          throw cryptonote::DB_ERROR("Stake output on ordinary transaction storage path");
      for (const auto &in : t.vin)
        if (!std::holds_alternative<cryptonote::txin_gen>(in) && !std::holds_alternative<cryptonote::txin_to_key>(in))
          throw std::runtime_error("Unexpected input type, aborting");
    }
    tx_ids.push_back(cryptonote::get_transaction_hash(t));
    chain.store_transaction(t, chain.height());
  }

  void add_block_metadata(const cryptonote::block &blk, std::uint64_t, std::uint64_t, const cryptonote::difficulty_type &,
                          std::uint64_t coins, std::uint64_t, const crypto::hash &blk_hash, bool native) override
  {
    writable();
    if (fail_block_metadata)
      throw cryptonote::DB_ERROR("Failed to add block info to db transaction: MDB_MAP_FULL");
    // The duplicate check comes before the parent check: adding the tip again would fail both, and
    // this order reports it as already stored.
    for (const auto &b : chain.blocks)
      if (cryptonote::get_block_hash(b) == blk_hash)
        throw cryptonote::DB_ERROR("Attempting to add block that's already in the db");
    // An empty chain accepts any parent hash, which is how the genesis block gets in.
    if (!chain.blocks.empty() && blk.prev_id != chain.top_block_hash(nullptr))
      throw cryptonote::DB_ERROR("Top block is not new block's parent");
    if (!native)
    {
      tp::snapshot s;
      std::memcpy(s.block_hash.data(), blk_hash.data, 32);
      std::memcpy(s.parent_hash.data(), blk.prev_id.data, 32);
      // An ordinary block counts everything beyond the genesis amount as mined, so a genesis block
      // with exactly that amount gets 0. `coins` must not be less, or the unsigned subtraction
      // wraps.
      s.counters.original_mined = coins - cryptonote::genesis_amount;
      const auto key = tp::height_key(chain.height());
      // Written before add_block(), while chain.height() is still the new block's height. A native
      // block gets no snapshot here.
      env.put(env.store.states, key.data(), key.size(), tp::encode(s), m_write_txn->m_txn);
    }
    chain.add_block(blk);
    generated.push_back(coins);
  }

  // The chain must hold at least one block, since back() on an empty vector is undefined.
  cryptonote::block get_top_block() const override { return chain.blocks.back(); }
  std::uint64_t get_block_already_generated_coins(const std::uint64_t &h) const override { return generated.at(h); }
  // A pre-fork block's counters: on the mana network the height's schedule,
  // whatever mana its blocks paid besides; elsewhere the legacy split.
  tp::counters get_block_twem_policy_counters(const std::uint64_t &h) const override
  {
    if (m_mainnet_policy && h < 10000)
      return cryptonote::vorn_block_counters(h, generated.at(h));
    // The same split that add_block_metadata() puts into the snapshot, so the two agree.
    return {generated.at(h) - cryptonote::genesis_amount, 0, 0, 0};
  }
  bool tx_exists(const crypto::hash &h, std::uint64_t &tx_id) const override
  {
    for (std::size_t i = 0; i < tx_ids.size(); ++i)
      if (tx_ids[i] == h)
      {
        tx_id = i;
        return true;
      }
    return false;
  }
  std::vector<std::vector<std::uint64_t>> get_tx_amount_output_indices(std::uint64_t tx_id, std::size_t n) const override
  {
    std::vector<std::vector<std::uint64_t>> out;
    // Stops at the last stored transaction, so the result can be shorter than n, or empty when
    // tx_id lies past the end.
    for (std::size_t i = 0; i < n && tx_id + i < tx_ids.size(); ++i)
      out.push_back(chain.txs.at(tx_ids[tx_id + i]).indices);
    return out;
  }
  bool get_twem_stake_lock(const tp::outpoint_bytes &o, tp::stored_lock &lock) const override
  {
    if (!m_twem_policy.tables_open)
      return false;
    // The writing thread looks through its own transaction and so sees locks it has not committed
    // yet. Other callers get a short read transaction over the committed state.
    MDB_txn *t = m_write_txn && writer == std::this_thread::get_id() ? m_write_txn->m_txn : nullptr;
    const bool own = t == nullptr;
    if (own)
      tp::db_check(mdb_txn_begin(env.env, nullptr, MDB_RDONLY, &t), "Read TWEM staking lock");
    MDB_val k{o.size(), const_cast<std::uint8_t *>(o.data())}, v;
    const int r = mdb_get(t, m_twem_policy.locks, &k, &v);
    try
    {
      // A missing lock is an ordinary answer: the function returns false and leaves `lock`
      // untouched. Other errors throw.
      if (r != MDB_NOTFOUND)
      {
        tp::db_check(r, "Read TWEM staking lock");
        // Decoded before the transaction ends, because `v` points into LMDB's map and is valid
        // only until then.
        lock = tp::decode_lock(v);
      }
    }
    catch (...)
    {
      // A transaction opened here must be closed on a throw as well, while a borrowed write
      // transaction stays open for its owner.
      if (own)
        mdb_txn_abort(t);
      throw;
    }
    if (own)
      mdb_txn_abort(t);
    return r == 0;
  }

  // The policy environment's write transaction, for tests that read it.
  MDB_txn *write_txn() const { return m_write_txn ? m_write_txn->m_txn : nullptr; }

private:
  // Everything in memory that the writers change. A new piece of such state must be added here, in
  // begin() and in finish(), or it survives an abort.
  struct saved_state
  {
    std::vector<cryptonote::block> blocks;
    std::map<std::uint64_t, std::uint8_t> versions;
    decltype(chaintest::memory_store::outputs) outputs;
    decltype(chaintest::memory_store::txs) txs;
    decltype(chaintest::memory_store::key_images) key_images;
    std::vector<std::uint64_t> generated;
    std::vector<crypto::hash> tx_ids;
  };

  void writable() const
  {
    if (!m_write_txn || m_write_txn->m_invalidated)
      throw cryptonote::DB_ERROR("Attempted to write in an unavailable or invalidated LMDB batch");
  }
  void begin()
  {
    // Opened first, so that a failure here leaves m_write_txn and `writer` unset.
    tp::db_check(mdb_txn_begin(env.env, nullptr, 0, &holder.m_txn), "Failed to create a transaction for the db");
    holder.m_invalidated = false;
    m_write_txn = &holder;
    writer = std::this_thread::get_id();
    // The values fill saved_state by position and must follow the order of its fields.
    saved = saved_state{chain.blocks, chain.versions, chain.outputs, chain.txs, chain.key_images, generated, tx_ids};
  }
  void finish(bool commit)
  {
    MDB_txn *t = holder.m_txn;
    // Cleared before the commit because LMDB frees the transaction even when the commit fails, and
    // the destructor would otherwise abort it a second time.
    holder.m_txn = nullptr;
    m_write_txn = nullptr;
    writer = std::thread::id();
    if (commit)
    {
      tp::db_check(mdb_txn_commit(t), "Failed to commit a transaction to the db");
      return;
    }
    mdb_txn_abort(t);
    chain.blocks = std::move(saved.blocks);
    chain.versions = std::move(saved.versions);
    chain.outputs = std::move(saved.outputs);
    chain.txs = std::move(saved.txs);
    chain.key_images = std::move(saved.key_images);
    generated = std::move(saved.generated);
    tx_ids = std::move(saved.tx_ids);
  }

  cryptonote::mdb_txn_safe holder{false};
  // A default id matches no running thread, so with no writer the ownership comparisons fail.
  std::thread::id writer;
  saved_state saved;
};
}  // namespace chainfix
