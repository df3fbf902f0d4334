/*
 * Checks reads of stored properties, stake locks and per-height emission counters. The tests put
 * rows straight into the LMDB tables inside store->write and read them back through db(). Counters
 * have two sources: a snapshot row whose block hash matches the block at that height, or a figure
 * worked out from the generated total in the block's info row. The tests move between the two by
 * changing the snapshot's hash, the block's major version, tables_open and the mainnet switch.
 * Damaged rows and injected LMDB errors pin the failure messages.
 */
#include <cerrno>

#include "lmdb_faults.h"
#include "support/reads_store.h"

using namespace readstest;
namespace tp = cryptonote::twem_policy;

namespace
{
class PolicyReads : public chain_fixture
{
protected:
  // A block row written raw, with no snapshot: any major version, any total.
  crypto::hash raw_block(std::uint8_t major, std::uint64_t coins)
  {
    const std::uint64_t h = store->height();
    block b;
    b.major_version = major;
    // Timestamp and nonce follow the height, so blocks with equal version and total still differ
    // in hash, which the snapshot match depends on.
    b.timestamp = h;
    b.nonce = static_cast<std::uint32_t>(h);
    b.miner_tx = make_tx(1, h, 0, true);
    const crypto::hash hash = get_block_hash(b);
    // MDB_APPEND needs rising keys. height() counts rows put earlier in the same write, so several
    // calls in one write take successive heights.
    store->put(store->m_blocks, u64(h), block_to_blob(b), MDB_APPEND);
    // The 96-byte row gets the height at offset 0, the generated total at 16 and the block hash at
    // 48; the other bytes stay zero.
    std::string info(96, '\0');
    std::memcpy(&info[0], &h, 8);
    std::memcpy(&info[16], &coins, 8);
    std::memcpy(&info[48], hash.data, 32);
    store->put(store->m_block_info, u64(0), info, MDB_APPENDDUP);
    store->put(store->m_block_heights, u64(0), bytes_of(hash) + u64(h));
    return hash;
  }
  // The hash is passed apart from the height so that a test can store a snapshot that does not
  // belong to the block there.
  void put_snapshot(std::uint64_t h, const crypto::hash &block_hash, const tp::counters &c)
  {
    tp::snapshot snap;
    std::memcpy(snap.block_hash.data(), block_hash.data, 32);
    snap.counters = c;
    const auto bytes = tp::encode(snap);
    const auto key = tp::height_key(h);
    store->put(store->m_twem_policy.states, std::string(key.begin(), key.end()), std::string(bytes.begin(), bytes.end()));
  }
  bool has_property(const char *name)
  {
    mdb_read_scope scope(*store);
    // Keys are stored with their terminating zero, hence the + 1; the 13 and 15 byte keys in the
    // Properties test include it too.
    MDB_val k{std::strlen(name) + 1, const_cast<char *>(name)}, v;
    return mdb_get(scope.txn(), store->m_properties, &k, &v) == 0;
  }
};

TEST_F(PolicyReads, Properties)
{
  EXPECT_EQ(db().get_blockchain_pruning_seed(), 0u);
  EXPECT_EQ(db().get_max_block_size(), ~std::uint64_t(0));
  // Reading a default must not leave a row behind, even though the error texts speak of creating
  // one.
  EXPECT_FALSE(has_property("pruning_seed"));
  EXPECT_FALSE(has_property("max_block_size"));
  store->write([&] {
    store->add_max_block_size(5000);
    // The four bytes are little-endian: 83 01 00 00 reads as 0x183.
    store->put(store->m_properties, std::string("pruning_seed", 13), std::string("\x83\x01\0\0", 4));
  });
  EXPECT_EQ(db().get_max_block_size(), 5000u);
  EXPECT_EQ(db().get_blockchain_pruning_seed(), 0x183u);
  store->write([&] {
    // Sizes that differ from the good rows: a seed of 8 bytes instead of 4, and a maximum cut to 4
    // bytes. Both must be refused, not truncated or padded.
    store->put(store->m_properties, std::string("pruning_seed", 13), std::string(8, '\1'));
    store->put(store->m_properties, std::string("max_block_size", 15), std::string(4, '\1'));
  });
  EXPECT_EQ(error_of([&] { db().get_blockchain_pruning_seed(); }),
            "Failed to retrieve or create pruning seed: unexpected value size");
  EXPECT_EQ(error_of([&] { db().get_max_block_size(); }),
            "Failed to retrieve or create max block size: unexpected value size");
  {
    fault_guard f(cursor_get_fault, store->m_properties, EIO);
    EXPECT_EQ(error_of([&] { db().get_blockchain_pruning_seed(); }), "Failed to retrieve pruning seed: " + lmdb_text(EIO));
  }
  EXPECT_EQ(units(), 0u);
}

TEST_F(PolicyReads, StakeLocks)
{
  tp::outpoint_bytes outpoint{};
  outpoint[0] = 7;
  tp::stored_lock lock;
  lock.principal = 1000000000000;
  lock.term_days = 30;
  ASSERT_TRUE(tp::lock_reward(lock.principal, lock.term_days, lock.reward));
  lock.opened_height = 12;
  lock.opened_at = 1700000000;
  lock.unlock_at = lock.opened_at + 30 * 86400;
  lock.owner[5] = 9;
  lock.settled = true;
  // Stays at its defaults, as the yardstick for an output that a miss or an error must not touch.
  const tp::stored_lock untouched;
  tp::stored_lock out;
  EXPECT_FALSE(db().get_twem_stake_lock(outpoint, out));
  EXPECT_TRUE(out == untouched);
  const auto bytes = tp::encode(lock);
  store->write([&] {
    store->put(store->m_twem_policy.locks, std::string(outpoint.begin(), outpoint.end()),
               std::string(bytes.begin(), bytes.end()));
  });
  EXPECT_TRUE(db().get_twem_stake_lock(outpoint, out));
  EXPECT_TRUE(out == lock);
  {
    fault_guard f(get_fault, store->m_twem_policy.locks, EIO);
    tp::stored_lock kept;
    try
    {
      db().get_twem_stake_lock(outpoint, kept);
      ADD_FAILURE() << "no error";
    }
    catch (const tp::storage_error &e)
    {
      EXPECT_EQ(std::string(e.what()), "Read TWEM staking lock: " + lmdb_text(EIO));
    }
    EXPECT_TRUE(kept == untouched);
  }
  store->write([&] {
    // Keeps only the first 81 bytes of the encoded lock, so decoding has to fail instead of
    // filling part of the output.
    store->put(store->m_twem_policy.locks, std::string(outpoint.begin(), outpoint.end()),
               std::string(bytes.begin(), bytes.begin() + 81));
  });
  EXPECT_THROW(db().get_twem_stake_lock(outpoint, out), tp::storage_error);
  store->m_twem_policy.tables_open = false;
  // The cut row is still stored and threw just above, so a plain false shows that closed tables
  // are not read.
  EXPECT_FALSE(db().get_twem_stake_lock(outpoint, out));
  store->m_twem_policy.tables_open = true;
  EXPECT_EQ(units(), 0u);
}

TEST_F(PolicyReads, SnapshotCurrentOrStale)
{
  add_blocks(3, 0);
  // The writer's own snapshots: the mined part of the generated total.
  EXPECT_TRUE(db().get_block_twem_policy_counters(2) == (tp::counters{3000, 0, 0, 0}));
  // The hash matches block 1, so these made-up counters win over the 2000 that its total would
  // give.
  store->write([&] { put_snapshot(1, chain[1].hash, tp::counters{5, 7, 1, 0}); });
  EXPECT_TRUE(db().get_block_twem_policy_counters(1) == (tp::counters{5, 7, 1, 0}));
  // Stale: the legacy total of a pre-fork block.
  store->write([&] { put_snapshot(1, make_hash(1), tp::counters{5, 7, 1, 0}); });
  EXPECT_TRUE(db().get_block_twem_policy_counters(1) == (tp::counters{2000, 0, 0, 0}));
  // Tables closed: no snapshot is read.
  store->write([&] { put_snapshot(2, chain[2].hash, tp::counters{1, 1, 1, 1}); });
  store->m_twem_policy.tables_open = false;
  // Block totals grow by 1000 here, so height 2 gives 3 * 1000 in place of the 1, 1, 1, 1 just
  // stored.
  EXPECT_TRUE(db().get_block_twem_policy_counters(2) == (tp::counters{3000, 0, 0, 0}));
  store->m_twem_policy.tables_open = true;
  EXPECT_THROW(db().get_block_twem_policy_counters(3), BLOCK_DNE);
  {
    // Needs the tables open again, or the snapshot lookup would not happen. A failed lookup is an
    // error and does not fall back to the block total.
    fault_guard f(get_fault, store->m_twem_policy.states, EIO);
    EXPECT_EQ(error_of([&] { db().get_block_twem_policy_counters(2); }),
              "Read TWEM emission snapshot: " + lmdb_text(EIO));
  }
  store->write([&] {
    const auto key = tp::height_key(2);
    store->put(store->m_twem_policy.states, std::string(key.begin(), key.end()), std::string(96, '\1'));
  });
  EXPECT_EQ(error_of([&] { db().get_block_twem_policy_counters(2); }), "Invalid emission snapshot size");
  EXPECT_EQ(units(), 0u);
}

TEST_F(PolicyReads, PostForkNeedsCurrentSnapshot)
{
  crypto::hash post;
  store->write([&] {
    // Takes height 0, so the version 17 block lands on height 1. Version 17 has no fallback: a
    // missing snapshot and one with a foreign hash both throw.
    raw_block(16, genesis_amount);
    post = raw_block(17, genesis_amount + 10);
  });
  EXPECT_EQ(error_of([&] { db().get_block_twem_policy_counters(1); }), "Missing or stale post-fork TWEM policy snapshot");
  store->write([&] { put_snapshot(1, make_hash(4), tp::counters{1, 2, 3, 4}); });
  EXPECT_THROW(db().get_block_twem_policy_counters(1), DB_ERROR);
  store->write([&] { put_snapshot(1, post, tp::counters{1, 2, 3, 4}); });
  EXPECT_TRUE(db().get_block_twem_policy_counters(1) == (tp::counters{1, 2, 3, 4}));
}

TEST_F(PolicyReads, LegacyTotals)
{
  const std::uint64_t g = genesis_amount;
  // Pins the constant that the literals below are built on: a result is the stored total less this
  // amount, for example 15000000000000005 gives 5. A total of 10^17 is the last one accepted, and
  // one below the genesis amount is refused instead of wrapping.
  ASSERT_EQ(g, 15000000000000000ull);
  struct total_case
  {
    std::uint64_t coins;
    std::string result;
  } cases[] = {
      {15000000000000005ull, "5"},
      {15000000000000000ull, "0"},
      {100000000000000000ull, "85000000000000000"},
      {100000000000000001ull, "Invalid legacy emission total"},
      {14999999999999999ull, "Invalid legacy emission total"},
  };
  store->write([&] {
    for (const auto &c : cases)
      raw_block(16, c.coins);
  });
  // The store starts empty, so the height of a block equals its index in cases.
  for (std::uint64_t h = 0; h < 5; ++h)
  {
    std::string got;
    try
    {
      const tp::counters c = db().get_block_twem_policy_counters(h);
      EXPECT_EQ(c.staking_issued + c.staking_reserved + c.safety_issued, 0u);
      got = std::to_string(c.original_mined);
    }
    catch (const DB_ERROR &e)
    {
      got = e.what();
    }
    EXPECT_EQ(got, cases[h].result) << h;
  }
}

TEST_F(PolicyReads, MainnetLegacySchedule)
{
  // Height h is given genesis plus h * 20000000000, so height 9999 holds 199980000000000 above
  // genesis.
  const std::uint64_t sum9999 = 9999ull * 20000000000ull;
  crypto::hash h9999, h10000;
  store->write([&] {
    // Height 5 holds less than the schedule has paid by then.
    for (std::uint64_t h = 0; h < 9999; ++h)
      raw_block(1, genesis_amount + (h == 5 ? 0 : h * 20000000000ull));
    h9999 = raw_block(1, genesis_amount + sum9999);
    h10000 = raw_block(17, genesis_amount + sum9999 + 20000000000ull);
    put_snapshot(9999, h9999, tp::counters{1, 0, 0, 0});
    put_snapshot(10000, h10000, tp::counters{2, 0, 0, 0});
  });
  store->set_mainnet_policy(true);
  // With the mainnet policy on, the matching snapshot of 1 at height 9999 is passed over for the
  // block total, while height 10000 still uses its snapshot. Switching the policy off below brings
  // the snapshot of 1 back.
  EXPECT_TRUE(db().get_block_twem_policy_counters(9999) == (tp::counters{sum9999, 0, 0, 0}));
  EXPECT_TRUE(db().get_block_twem_policy_counters(10000) == (tp::counters{2, 0, 0, 0}));
  EXPECT_TRUE(db().get_block_twem_policy_counters(0) == (tp::counters{0, 0, 0, 0}));
  EXPECT_EQ(error_of([&] { db().get_block_twem_policy_counters(5); }), "Invalid VORN emission total at height 5");
  store->set_mainnet_policy(false);
  EXPECT_TRUE(db().get_block_twem_policy_counters(9999) == (tp::counters{1, 0, 0, 0}));
}
}  // namespace
