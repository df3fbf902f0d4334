// A chain store on a temporary directory, opened as the node opens one, with
// switches that make its reads and writes fail, counters of its batches and
// read transactions, and raw row writers for what its own writers cannot do
// yet. A store can start as a copy of another, so that a program builds its
// chain once.
#pragma once

#include <lmdb.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/scratch_dir.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/difficulty.h"

namespace chaintest
{
class temp_lmdb_store : public cryptonote::BlockchainLMDB
{
public:
  // The write state the store keeps to itself, for tests to look at.
  using cryptonote::BlockchainLMDB::m_write_txn;
  using cryptonote::BlockchainLMDB::m_batch_in_progress;

  // Failure switches.
  std::optional<std::uint64_t> fail_block_read_at;
  bool fail_block_metadata = false;
  // Changes what the output readers return for one amount index, as a store
  // contradicting itself would.
  std::function<void(std::uint64_t index, cryptonote::output_data_t *, cryptonote::tx_out_index *)> tamper_output;

  // What the callers did.
  unsigned batches_committed = 0;
  unsigned batches_aborted = 0;
  mutable unsigned rtxn_opened = 0;

  // A fresh store, or a copy of `source`'s committed rows.
  explicit temp_lmdb_store(const temp_lmdb_store *source = nullptr)
  {
    if (source)
    {
      const int r = mdb_env_copy(source->environment(), dir.path().c_str());
      if (r)
        throw std::runtime_error(std::string("copying the chain store failed: ") + mdb_strerror(r));
      m_mainnet_policy = source->m_mainnet_policy;
    }
    open(dir.path(), cryptonote::db_open_fast);
  }
  // Closed before its directory goes; a batch or write transaction left
  // open ends unwritten.
  ~temp_lmdb_store() override { close(); }

  // Stores the builder's blocks from `from` on in one write transaction:
  // transactions, block rows with the ordinary path's snapshot, and each
  // block's version as its hard-fork version.
  template <class Builder>
  void load(const Builder &b, std::uint64_t from = 0)
  {
    write([&] {
      for (std::uint64_t h = from; h < b.height(); ++h)
      {
        const auto &cb = b.block_at(h);
        const std::uint64_t before = h == 0 ? 0 : get_block_already_generated_coins(h - 1);
        add_transaction_storage(cb.id, {cb.blk.miner_tx, cryptonote::tx_to_blob(cb.blk.miner_tx)}, nullptr, nullptr,
                                false);
        std::uint64_t rct = cb.blk.miner_tx.version == 2 ? cb.blk.miner_tx.vout.size() : 0;
        for (const auto &tx : cb.txs)
        {
          add_transaction_storage(cb.id, {tx, cryptonote::tx_to_blob(tx)}, nullptr, nullptr,
                                  cryptonote::twem_staking::has_native_features(tx));
          for (const auto &o : tx.vout)
            rct += o.amount == 0;
        }
        add_block_metadata(cb.blk, cb.weight, cb.weight, h + 1,
                           before + cryptonote::get_outs_money_amount(cb.blk.miner_tx), rct, cb.id, false);
        set_hard_fork_version(h, cb.blk.major_version);
      }
    });
  }

  // Runs `f` in a write transaction of its own, aborted when `f` throws.
  template <class F>
  void write(F &&f)
  {
    block_wtxn_start();
    try
    {
      f();
    }
    catch (...)
    {
      block_wtxn_abort();
      throw;
    }
    block_wtxn_stop();
  }

  // Marks a key image spent.
  void spend(const crypto::key_image &k)
  {
    write([&] { add_spent_key(k); });
  }

  // Drops the block rows from `h` up, leaving their transactions and
  // hard-fork versions: these fixtures write block rows without their
  // transactions, which the store's own removal pops too.
  void drop_blocks_from(std::uint64_t h)
  {
    write([&] {
      MDB_txn *t = m_write_txn->m_txn;
      for (std::uint64_t x = height(); x-- > h;)
      {
        const crypto::hash id = get_block_hash_from_height(x);
        MDB_val k{sizeof(x), &x};
        check(mdb_del(t, m_blocks, &k, nullptr));
        del_dup(t, m_block_info, MDB_val{sizeof(x), &x});
        del_dup(t, m_block_heights, MDB_val{32, const_cast<char *>(id.data)});
      }
    });
  }

  // Rewrites the generated total stored with the block at `h`.
  void set_generated_coins(std::uint64_t h, std::uint64_t coins)
  {
    write([&] {
      MDB_cursor *c = nullptr;
      check(mdb_cursor_open(m_write_txn->m_txn, m_block_info, &c));
      std::uint64_t zero = 0;
      MDB_val k{sizeof(zero), &zero}, v{sizeof(h), &h};
      int r = mdb_cursor_get(c, &k, &v, MDB_GET_BOTH);
      if (r == 0)
      {
        std::string record(static_cast<const char *>(v.mv_data), v.mv_size);
        std::memcpy(&record[16], &coins, sizeof(coins));
        MDB_val nv{record.size(), &record[0]};
        r = mdb_cursor_put(c, &k, &nv, MDB_CURRENT);
      }
      mdb_cursor_close(c);
      check(r);
    });
  }

  // The amount output indices the store gave a stored transaction's outputs.
  std::vector<std::uint64_t> output_indices_of(const cryptonote::transaction &tx) const
  {
    std::uint64_t id = 0;
    if (!tx_exists(cryptonote::get_transaction_hash(tx), id))
      throw std::runtime_error("transaction not stored");
    return get_tx_amount_output_indices(id, 1).at(0);
  }

  // The write transaction, for tests that read or write raw rows in it.
  MDB_txn *write_txn() const { return m_write_txn ? m_write_txn->m_txn : nullptr; }

  // Whether the calling thread holds a read transaction it began through
  // block_rtxn_start.
  bool reading() const
  {
    std::lock_guard<std::mutex> l(lock);
    return readers.count(std::this_thread::get_id()) != 0;
  }

  cryptonote::block get_block_from_height(const std::uint64_t &height) const override
  {
    if (fail_block_read_at && *fail_block_read_at == height)
      throw std::runtime_error("store read failed");
    return BlockchainLMDB::get_block_from_height(height);
  }

  cryptonote::output_data_t get_output_key(const std::uint64_t &amount, const std::uint64_t &index,
                                           bool include_commitment) const override
  {
    cryptonote::output_data_t d = BlockchainLMDB::get_output_key(amount, index, include_commitment);
    if (tamper_output)
      tamper_output(index, &d, nullptr);
    return d;
  }
  cryptonote::tx_out_index get_output_tx_and_index(const std::uint64_t &amount,
                                                   const std::uint64_t &index) const override
  {
    cryptonote::tx_out_index w = BlockchainLMDB::get_output_tx_and_index(amount, index);
    if (tamper_output)
      tamper_output(index, nullptr, &w);
    return w;
  }

  void add_block_metadata(const cryptonote::block &blk, std::uint64_t block_weight,
                          std::uint64_t long_term_block_weight, const cryptonote::difficulty_type &cumulative_difficulty,
                          std::uint64_t coins_generated, std::uint64_t num_rct_outs, const crypto::hash &blk_hash,
                          bool native) override
  {
    if (fail_block_metadata)
      throw cryptonote::DB_ERROR("Failed to add block info to db transaction: MDB_MAP_FULL");
    BlockchainLMDB::add_block_metadata(blk, block_weight, long_term_block_weight, cumulative_difficulty,
                                       coins_generated, num_rct_outs, blk_hash, native);
  }

  void batch_stop() override
  {
    BlockchainLMDB::batch_stop();
    ++batches_committed;
  }
  void batch_abort() override
  {
    BlockchainLMDB::batch_abort();
    ++batches_aborted;
  }

  bool block_rtxn_start() const override
  {
    const bool started = BlockchainLMDB::block_rtxn_start();
    if (started)
    {
      std::lock_guard<std::mutex> l(lock);
      readers.insert(std::this_thread::get_id());
      ++rtxn_opened;
    }
    return started;
  }
  void block_rtxn_stop() const override
  {
    {
      std::lock_guard<std::mutex> l(lock);
      readers.erase(std::this_thread::get_id());
    }
    BlockchainLMDB::block_rtxn_stop();
  }

private:
  static void check(int r)
  {
    if (r)
      throw std::runtime_error(mdb_strerror(r));
  }
  // Deletes the one duplicate of the zero key that the table's comparator
  // finds equal to `probe`.
  static void del_dup(MDB_txn *t, MDB_dbi table, MDB_val probe)
  {
    MDB_cursor *c = nullptr;
    check(mdb_cursor_open(t, table, &c));
    std::uint64_t zero = 0;
    MDB_val k{sizeof(zero), &zero};
    const int r = mdb_cursor_get(c, &k, &probe, MDB_GET_BOTH);
    const int d = r ? r : mdb_cursor_del(c, 0);
    mdb_cursor_close(c);
    check(d);
  }

  test::scratch_dir dir;
  mutable std::mutex lock;
  mutable std::set<std::thread::id> readers;
};
}  // namespace chaintest
