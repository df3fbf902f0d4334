// Removal of single blocks and transactions: the cursor the block deletion
// uses, the write transaction it needs, the staking policy undo, the amount
// outputs are indexed under, and the damaged rows each step reports.
#include <gtest/gtest.h>

#include <functional>

#include "remove_chain.h"

using namespace removetest;

namespace
{
// Returns the message of a thrown std::exception, or "none" if nothing was thrown, so a call that
// wrongly succeeds fails the text comparison. Other exception types pass through.
std::string error_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "none";
}

// Packs the values as raw 8-byte integers in host order, the form in which the tests write an
// output index row: two values give 16 bytes.
std::string u64s(const std::vector<std::uint64_t> &v)
{
  return std::string(reinterpret_cast<const char *>(v.data()), v.size() * 8);
}

// Needs an open write transaction, since it uses the store's own. The ASSERT leaves only this
// helper, so after a failed delete the calling test is marked failed but runs on.
void del(storetest::test_store &s, MDB_dbi table, std::uint64_t key)
{
  MDB_val k{8, &key};
  ASSERT_EQ(mdb_del(s.m_write_txn->m_txn, table, &k, nullptr), 0);
}

// Counts a table's data items straight from LMDB, past the store's own height and count methods.
// EXPECT is used because gtest's ASSERT macros cannot return from a function that yields a value.
std::size_t entries(const storetest::test_store &s, MDB_dbi table)
{
  cryptonote::mdb_read_scope scope(s);
  MDB_stat st;
  EXPECT_EQ(mdb_stat(scope.txn(), table, &st), 0);
  return st.ms_entries;
}

// Returns 0 for an unknown transaction, which is also a valid id; the recorded failure is what
// tells the two apart.
std::uint64_t tx_id(const storetest::test_store &s, const transaction &tx)
{
  std::uint64_t id = 0;
  EXPECT_TRUE(s.tx_exists(get_transaction_hash(tx), id));
  return id;
}

// Reads the block at height 0 after the top block, as a caching or checking
// reader could, which leaves the writer's blocks cursor on height 0.
class wandering_store : public storetest::test_store
{
public:
  block get_top_block() const override
  {
    const block top = test_store::get_top_block();
    // The blob is dropped, as only the cursor movement matters. It has to follow the base call, or
    // the cursor would end on the top block and the test would prove nothing.
    get_block_blob_from_height(0);
    return top;
  }
};
}  // namespace

TEST(RemoveBlock, OnlyBlockThenEmptyChain)
{
  chain_store c;
  c.add(miner_tx(1, 0, {1000}));
  c.pop();
  for (MDB_dbi t : {c.store->m_blocks, c.store->m_block_heights, c.store->m_block_info})
    EXPECT_EQ(entries(*c.store, t), 0u);
  // The write transaction must be open, otherwise the call would be refused for lacking one before
  // the empty chain is noticed. The removal runs twice: once for the message, once for the
  // exception type.
  c.store->block_wtxn_start();
  EXPECT_EQ(error_of([&] { c.store->remove_block(); }), "Attempting to remove block from an empty blockchain");
  EXPECT_THROW(c.store->remove_block(), BLOCK_DNE);
  c.store->block_wtxn_abort();
}

TEST(RemoveBlock, DeletesTheTopBlockWhereverAReadLeftTheCursor)
{
  std::vector<std::string> blobs;
  chain_store c;
  for (std::uint64_t h = 0; h < 3; ++h)
    blobs.push_back(block_to_blob(c.add(miner_tx(1, h, {1000}))));
  // The second store opens the same directory, so the first is closed before that. The object c
  // stays in scope because it owns the scratch directory.
  c.store->close();

  wandering_store w;
  w.open(c.dir.path(), db_open_fast);
  w.block_wtxn_start();
  w.remove_block();
  w.block_wtxn_stop();
  EXPECT_EQ(w.height(), 2u);
  // Height alone does not say which row went. If the deletion trusted the cursor, block 0 would be
  // lost and block 2 would remain, so each blob is compared.
  EXPECT_EQ(w.raw_block(0), blobs[0]);
  EXPECT_EQ(w.raw_block(1), blobs[1]);
  EXPECT_EQ(w.raw_block(2), "");
}

TEST(RemoveBlock, WritersRefuseWithoutAWriteTransaction)
{
  chain_store c;
  const block b = c.add(miner_tx(1, 0, {1000}));
  EXPECT_THROW(c.store->remove_block(), DB_ERROR_TXN_START);
  EXPECT_THROW(c.store->remove_transaction_data(get_transaction_hash(b.miner_tx), b.miner_tx), DB_ERROR_TXN_START);
  EXPECT_EQ(storetest::units(), 0u);
  // The refusal must come before anything is deleted: block and transaction are both still there.
  EXPECT_EQ(c.store->height(), 1u);
  EXPECT_TRUE(c.store->tx_exists(get_transaction_hash(b.miner_tx)));
}

// A chain whose top block is native: a version-3 transaction with a stake
// output, journalling one new lock and one changed lock.
struct native_chain : chain_store
{
  // Builds heights 0 to 2. The old lock under outpoint 2 must be stored before the native block,
  // so that the journal has an earlier value to remember. Outpoint 1 has none, so its undo means
  // deletion.
  native_chain()
  {
    add(miner_tx(1, 0, {1000}));
    add(miner_tx(2, 1, {2000}), {spend_tx(1, 21, {1000})});
    store->block_wtxn_start();
    put_lock(outpoint(2), old_lock());
    store->block_wtxn_stop();
    native = spend_tx(3, 22, {9});
    // Puts the stake output at position 0 and the ordinary one at position 1. The damaged index
    // tests change entries 0 and 1 on the strength of this order.
    native.vout.insert(native.vout.begin(), stake_output(900, 22));
    top = add_native(miner_tx(2, 2, {3000}), {native}, outpoint(1), outpoint(2));
  }
  // Its principal, 500000, differs from the 777000 + 2 = 777002 that the native block writes, so a
  // restored lock cannot be confused with the changed one.
  static twem_policy::stored_lock old_lock() { return make_lock(500000, 1); }
  bool lock_of(std::uint64_t seed, twem_policy::stored_lock &lock) const
  {
    return store->get_twem_stake_lock(outpoint(seed), lock);
  }
  transaction native;
  block top;
};

TEST(RemoveBlock, NativeBlockUndoesItsPolicyAndVersionRecord)
{
  native_chain c;
  twem_policy::stored_lock lock;
  ASSERT_TRUE(c.lock_of(1, lock));
  c.pop();
  EXPECT_EQ(c.store->height(), 2u);
  EXPECT_FALSE(c.lock_of(1, lock));
  ASSERT_TRUE(c.lock_of(2, lock));
  EXPECT_TRUE(lock == native_chain::old_lock());
  // The journal is used up, while the snapshots and version records of heights 0 and 1 stay: three
  // of each before the pop, two after.
  EXPECT_EQ(entries(*c.store, c.store->m_twem_policy.undo), 0u);
  EXPECT_EQ(entries(*c.store, c.store->m_twem_policy.states), 2u);
  EXPECT_EQ(entries(*c.store, c.store->m_hf_versions), 2u);
  EXPECT_EQ(c.store->get_hard_fork_version(1), 16);
}

TEST(RemoveBlock, NativeUndoFailures)
{
  struct row
  {
    const char *what;
    std::function<void(native_chain &)> damage;
    std::string error;
  };
  const std::vector<row> rows = {
      {"recorded version differs", [](native_chain &c) { c.store->set_hard_fork_version(2, 18); },
       "Inconsistent native hard fork metadata during undo"},
      {"version record missing", [](native_chain &c) { del(*c.store, c.store->m_hf_versions, 2); },
       "Error attempting to retrieve a hard fork version at height 2 from the db: MDB_NOTFOUND: No matching "
       "key/data pair found"},
      {"policy tables absent", [](native_chain &c) { c.store->m_twem_policy.tables_open = false; },
       "TWEM policy tables are not open"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    native_chain c;
    c.store->block_wtxn_start();
    r.damage(c);
    // The damage is committed by itself, so the rollback of the failed pop cannot repair it. That
    // is why version 18 is still expected further down.
    c.store->block_wtxn_stop();
    EXPECT_EQ(error_of([&] { c.pop(); }), r.error);
    EXPECT_EQ(c.store->height(), 3u);
    // The version record is left as it was: the write transaction is undone.
    if (std::string(r.what) == "recorded version differs")
    {
      EXPECT_EQ(c.store->get_hard_fork_version(2), 18);
    }
    // This flag is a plain member, not a row, so rolling back a transaction does not reset it and
    // the test has to.
    c.store->m_twem_policy.tables_open = true;
  }
}

// Variant 0 leaves the snapshot in place, 1 deletes its row and 2 marks the policy tables as
// closed.
TEST(RemoveBlock, OrdinaryBlockSnapshot)
{
  // Present, missing, or no policy tables at all: removal goes through.
  for (int variant = 0; variant < 3; ++variant)
  {
    SCOPED_TRACE(variant);
    chain_store c;
    c.add(miner_tx(1, 0, {1000}));
    c.add(miner_tx(1, 1, {1000}));
    const auto key = twem_policy::height_key(1);
    const std::string snapshot_key(reinterpret_cast<const char *>(key.data()), key.size());
    if (variant == 1)
    {
      c.store->block_wtxn_start();
      MDB_val k{snapshot_key.size(), const_cast<char *>(snapshot_key.data())};
      ASSERT_EQ(mdb_del(c.store->m_write_txn->m_txn, c.store->m_twem_policy.states, &k, nullptr), 0);
      c.store->block_wtxn_stop();
    }
    if (variant == 2)
      c.store->m_twem_policy.tables_open = false;
    c.pop();
    EXPECT_EQ(c.store->height(), 1u);
    c.store->m_twem_policy.tables_open = true;
    // Two blocks leave two snapshots. Variant 0 loses one in the pop and variant 1 had already
    // lost it, so both end at 1. In variant 2 the pop leaves the table alone and both remain.
    EXPECT_EQ(entries(*c.store, c.store->m_twem_policy.states), variant == 2 ? 2u : 1u);
  }
}

TEST(RemoveTransaction, OutputsComeOffUnderTheAmountTheyWereIndexedUnder)
{
  struct row
  {
    const char *what;
    transaction miner;
    std::vector<transaction> txs;
    bool native;
  };
  // These outputs show amounts 9 and 700 but are indexed under 0. A removal that went by the
  // visible amount would look in the wrong place.
  transaction v3 = spend_tx(3, 33, {9, 700});
  v3.vout.push_back(stake_output(900, 33));
  const std::vector<row> rows = {
      {"version-1 miner: own amounts", miner_tx(1, 2, {1000, 2000}), {}, false},
      {"version-2 miner: amount 0", miner_tx(2, 2, {1000, 2000}), {}, false},
      {"version-1 spend: own amounts", miner_tx(1, 2, {1000}), {spend_tx(1, 31, {1000, 3000})}, false},
      {"version-2 spend: amount 0", miner_tx(1, 2, {1000}), {spend_tx(2, 32, {1, 2})}, false},
      {"version-3: amount 0", miner_tx(2, 2, {1000}), {v3}, true},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    chain_store c;
    // Gives every visible amount an earlier output, so removal under a wrong amount would hit one
    // of these and change its count. The next block does the same for amount 0.
    c.add(miner_tx(1, 0, {1000, 2000, 3000, 9, 700}));
    c.add(miner_tx(2, 1, {5}), {spend_tx(2, 30, {1})});
    const std::vector<std::uint64_t> amounts = {0, 1000, 2000, 3000, 9, 700};
    std::vector<std::uint64_t> before;
    for (std::uint64_t a : amounts)
      before.push_back(c.store->get_num_outputs(a));
    const std::uint64_t outputs = c.store->num_outputs();
    if (r.native)
      c.add_native(r.miner, r.txs, outpoint(1), outpoint(2));
    else
      c.add(r.miner, r.txs);
    // Makes sure the block really added outputs; otherwise the equal counts after the pop would
    // mean nothing. For the version-1 spend, amount 1000 goes from 1 to 3 and must return to 1.
    EXPECT_GT(c.store->num_outputs(), outputs);
    c.pop();
    for (std::size_t i = 0; i < amounts.size(); ++i)
      EXPECT_EQ(c.store->get_num_outputs(amounts[i]), before[i]) << amounts[i];
    EXPECT_EQ(c.store->num_outputs(), outputs);
  }
}

TEST(RemoveTransaction, DamagedOutputIndices)
{
  struct row
  {
    const char *what;
    std::function<std::vector<std::uint64_t>(const std::vector<std::uint64_t> &)> damage;
    std::string error;
  };
  // The marker stored in place of an index for a stake output, which is not indexed under an
  // amount.
  const std::uint64_t none = UINT64_MAX;
  // Each case changes a copy of the good list, one entry per output. Amount 0 holds three outputs
  // on this chain, the miner outputs of blocks 1 and 2 and the native ordinary one, so an index
  // raised by 7 lies past them all.
  const std::vector<row> rows = {
      {"stake with an ordinary index", [](std::vector<std::uint64_t> v) { v[0] = 5; return v; },
       "Stake anchor unexpectedly has an ordinary output index"},
      {"ordinary output without one", [none](std::vector<std::uint64_t> v) { v[1] = none; return v; },
       "Missing ordinary transaction output index"},
      {"one entry short", [](std::vector<std::uint64_t> v) { v.pop_back(); return v; },
       "Transaction output index count mismatch"},
      {"index past the amount's outputs", [](std::vector<std::uint64_t> v) { v[1] += 7; return v; },
       "Attempting to get an output index by amount and amount index, but amount not found"},
  };
  native_chain c;
  const std::uint64_t id = tx_id(*c.store, c.native);
  const std::vector<std::uint64_t> stored = c.store->get_tx_amount_output_indices(id, 1).front();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], none);
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    c.store->block_wtxn_start();
    // Overwrites the row with damage made from the original list, so the cases do not build on
    // each other. One chain serves them all because each failed pop is rolled back.
    c.store->put(c.store->m_tx_outputs, storetest::test_store::u64(id), u64s(r.damage(stored)));
    c.store->block_wtxn_stop();
    EXPECT_EQ(error_of([&] { c.pop(); }), r.error);
    EXPECT_EQ(c.store->height(), 3u);
  }
  // With the good list back the same block pops, which shows that the earlier failures came from
  // the list alone and left nothing half removed.
  c.store->block_wtxn_start();
  c.store->put(c.store->m_tx_outputs, storetest::test_store::u64(id), u64s(stored));
  c.store->block_wtxn_stop();
  c.pop();
  EXPECT_EQ(c.store->height(), 2u);
  EXPECT_FALSE(c.store->tx_exists(get_transaction_hash(c.native)));
}

TEST(RemoveTransaction, MissingOptionalRows)
{
  chain_store c;
  c.add(miner_tx(1, 0, {1000}));
  const transaction v2 = spend_tx(2, 41, {1});
  const transaction empty = miner_tx(2, 1, {});
  c.add(empty, {v2});
  c.store->block_wtxn_start();
  // Pruned already, and a transaction without outputs missing its empty list.
  del(*c.store, c.store->m_txs_prunable, tx_id(*c.store, v2));
  del(*c.store, c.store->m_tx_outputs, tx_id(*c.store, empty));
  c.store->block_wtxn_stop();
  c.pop();
  EXPECT_EQ(c.store->height(), 1u);
  // What remains belongs to the miner transaction of height 0. It is version 1 and so has no
  // prunable hash row, which makes that table empty.
  EXPECT_EQ(entries(*c.store, c.store->m_txs_pruned), 1u);
  EXPECT_EQ(entries(*c.store, c.store->m_tx_indices), 1u);
  EXPECT_EQ(entries(*c.store, c.store->m_txs_prunable_hash), 0u);

  // A transaction with outputs whose list is missing cannot be undone.
  const transaction spend = spend_tx(1, 42, {1000});
  c.add(miner_tx(1, 1, {1000}), {spend});
  c.store->block_wtxn_start();
  del(*c.store, c.store->m_tx_outputs, tx_id(*c.store, spend));
  c.store->block_wtxn_stop();
  // A missing list agrees with a transaction without outputs, 0 against 0, but this spend has one
  // output, so the counts differ.
  EXPECT_EQ(error_of([&] { c.pop(); }), "Transaction output index count mismatch");
}

TEST(RemoveTransaction, RequiredRows)
{
  struct row
  {
    const char *what;
    // A pointer to member, because the table handle belongs to a store that is only opened later,
    // inside the loop.
    MDB_dbi storetest::test_store::*table;
    std::string error;
  };
  const std::vector<row> rows = {
      {"pruned half", &storetest::test_store::m_txs_pruned,
       "Failed to locate pruned tx for removal: MDB_NOTFOUND: No matching key/data pair found"},
      {"prunable hash", &storetest::test_store::m_txs_prunable_hash,
       "Failed to locate prunable hash tx for removal: MDB_NOTFOUND: No matching key/data pair found"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    chain_store c;
    c.add(miner_tx(1, 0, {1000}));
    // Version 2 is needed here, as a version 1 transaction has no prunable hash row to delete.
    const transaction v2 = spend_tx(2, 51, {1});
    c.add(miner_tx(2, 1, {5}), {v2});
    c.store->block_wtxn_start();
    del(*c.store, (*c.store).*r.table, tx_id(*c.store, v2));
    // Runs in the same write transaction as the delete and so sees the missing row before any
    // commit. The abort then discards both.
    EXPECT_EQ(error_of([&] { c.store->remove_transaction_data(get_transaction_hash(v2), v2); }), r.error);
    c.store->block_wtxn_abort();
  }
  chain_store c;
  c.add(miner_tx(1, 0, {1000}));
  // Never added to the chain, so its hash has no index entry. The open write transaction lets the
  // call get as far as that lookup.
  const transaction stranger = spend_tx(1, 52, {1000});
  c.store->block_wtxn_start();
  EXPECT_EQ(error_of([&] { c.store->remove_transaction_data(get_transaction_hash(stranger), stranger); }),
            "Attempting to remove transaction that isn't in the db");
  EXPECT_THROW(c.store->remove_transaction_data(get_transaction_hash(stranger), stranger), TX_DNE);
  c.store->block_wtxn_abort();
}
