// A pool and its chain over a copy of the program's chain store, with
// helpers that store pool rows the way admission does.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "blockchain/chain_env.h"
#include "cryptonote_basic/cryptonote_format_utils.h"

namespace pooltest
{
// Value-initialises the record first, so every field that is not a parameter is zero in the stored
// row. The weight and fee are taken as given and need not match a real transaction, which lets a
// test recognise a row by its numbers.
inline cryptonote::txpool_tx_meta_t meta_of(std::uint64_t weight, std::uint64_t fee, cryptonote::relay_method method,
                                            bool kept_by_block = false, std::uint64_t received = 1000)
{
  cryptonote::txpool_tx_meta_t meta{};
  meta.weight = weight;
  meta.fee = fee;
  meta.received_time = received;
  meta.kept_by_block = kept_by_block;
  meta.set_relay_method(method);
  return meta;
}

// A store whose batch commit fails once.
class failing_commit_store : public chaintest::lmdb_store
{
public:
  bool fail_next = false;
  int aborts = 0;
  // The flag is cleared before the throw, so arming it once fails one commit and the next one goes
  // through. The base commit is not reached on that path, which leaves the batch open for
  // `batch_abort` to end.
  void batch_stop() override
  {
    if (fail_next)
    {
      fail_next = false;
      throw cryptonote::DB_ERROR("map full");
    }
    chaintest::lmdb_store::batch_stop();
  }
  void batch_abort() override
  {
    ++aborts;
    chaintest::lmdb_store::batch_abort();
  }
};

// Transactions the chain does not hold: two spends of the same output of
// block 2 and a stake deposit of it.
struct pool_txs
{
  cryptonote::transaction a, b, stake;

  static const pool_txs &get()
  {
    // Built on the first call and shared by the tests of the process, so its transactions must
    // stay unchanged; a test that needs a variant copies one.
    static const pool_txs txs;
    return txs;
  }

private:
  pool_txs()
  {
    const chaintest::chain_env &env = chaintest::chain_env::get();
    const cryptonote::account_keys &alice = env.alice.get_keys();
    const std::uint64_t mined = env.builder.block_at(2).blk.miner_tx.vout[0].amount;
    // With 1000 mined, a pays 500 away and 490 back, which leaves 10, a hundredth, as the fee.
    a = env.builder
            .transfer(alice, 2, 0,
                      {testnode::to(testnode::throwaway_address(), mined / 2),
                       testnode::to(alice.m_account_address, mined / 2 - mined / 100)},
                      alice.m_account_address)
            .tx;
    // Names the same output as a but splits it 333 and 657 of 1000, so the ids differ while the
    // key image is the same.
    b = env.builder
            .transfer(alice, 2, 0,
                      {testnode::to(testnode::throwaway_address(), mined / 3),
                       testnode::to(alice.m_account_address, mined - mined / 3 - mined / 100)},
                      alice.m_account_address)
            .tx;
    stake = env.builder.stake(alice, {2, 0, 0}, mined / 2, 30, mined / 100).tx;
  }
};

// A pool over a store whose commits can be made to fail, holding one
// transaction as its only row.
struct failing_pool_of_one
{
  // Declared before the node, so it is destroyed after it and the directory outlives the chain
  // that works in it.
  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
  failing_commit_store *store = nullptr;
  std::uint64_t cookie = 0;

  // The assertions inside return from this function only, so call it under
  // `ASSERT_NO_FATAL_FAILURE`.
  void open(const cryptonote::transaction &tx, cryptonote::relay_method method)
  {
    chaintest::chain_env::get().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    // The pointer is kept so that a test can arm `fail_next` after the chain has been given the
    // store.
    store = new failing_commit_store();
    store->open(dir.path(), cryptonote::db_open_fast);
    ASSERT_TRUE(node->chain.init(store, cryptonote::TESTNET));
    {
      cryptonote::LockedTXN txn(*store);
      node->chain.add_txpool_tx(cryptonote::get_transaction_hash(tx), cryptonote::tx_to_blob(tx),
                                meta_of(1500, 30000, method));
      ASSERT_TRUE(txn.commit());
    }
    // Runs after the row is committed, because init builds the pool's indexes and weight from the
    // rows it finds.
    ASSERT_TRUE(node->pool.init(0, false));
    cookie = node->pool.cookie();
  }
};

// Starts a node on its own copy of the chain for each test. Rows go straight into the store
// through the helpers and do not pass admission, so a test calls the pool's `init` afterwards to
// have them indexed.
class pool_test : public ::testing::Test
{
protected:
  void SetUp() override
  {
    chaintest::chain_env::get().copy_to(dir.path());
    node = std::make_unique<chaintest::node>(dir.path());
    ASSERT_TRUE(node->start(cryptonote::TESTNET));
  }

  cryptonote::Blockchain &chain() { return node->chain; }
  cryptonote::tx_memory_pool &pool() { return node->pool; }

  void put_row(const crypto::hash &id, const cryptonote::blobdata &blob, const cryptonote::txpool_tx_meta_t &meta)
  {
    cryptonote::LockedTXN txn(chain().get_db());
    chain().add_txpool_tx(id, blob, meta);
    ASSERT_TRUE(txn.commit());
  }
  void put_tx(const cryptonote::transaction &tx, const cryptonote::txpool_tx_meta_t &meta)
  {
    put_row(cryptonote::get_transaction_hash(tx), cryptonote::tx_to_blob(tx), meta);
  }
  void set_method(const crypto::hash &id, cryptonote::relay_method method)
  {
    // The stored record is read first and written back whole, so that only the relay method
    // changes.
    cryptonote::txpool_tx_meta_t meta;
    ASSERT_TRUE(chain().get_txpool_tx_meta(id, meta));
    meta.set_relay_method(method);
    cryptonote::LockedTXN txn(chain().get_db());
    chain().update_txpool_tx(id, meta);
    ASSERT_TRUE(txn.commit());
  }

  // Must stay ahead of `node`: members are destroyed in reverse order, and the node uses this
  // directory.
  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
};
} // namespace pooltest
