// The seed's checks and refusals, the passes on a store that is not pruned or
// too short to prune, and the deletion of one amount's outputs.
#include <lmdb.h>

#include <set>

#include "prune_fixture.h"

namespace prunetest
{
namespace
{
// Drives the pruning entry points into their refusals and their cases with nothing to delete, then
// tests the removal of all outputs of one amount. Most tests share a three-block chain, too short
// for any transaction to fall outside the recent window. Stored seeds are written straight into
// the properties table to reach states that prune_blockchain would not create itself. Results are
// judged by error text, by log lines and by the outside model's view of the same directory, or by
// raw cursor reads for outputs.
const std::string seed_key("pruning_seed", 13);

std::string u32(std::uint32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); }

class PruneRules : public readstest::chain_fixture
{
protected:
  void SetUp() override
  {
    chain_fixture::SetUp();
    // The first argument counts the transactions besides the miner's, the second is their version.
    // That makes 2 + 2 + 3 = 7 transactions, two of version 1 and five of version 2.
    add_block(1, 1);
    add_block(1, 2);
    add_block(2, 2);
  }
  // Transaction ids 0 to 6 in three blocks, all inside the recent window.
  static constexpr const char *all_txs = "0-6";

  // Puts raw bytes under the seed's key, so a value of the wrong length can be stored too. The key
  // is 13 bytes long because it includes the terminating zero after the 12 letters.
  void store_seed(const std::string &value)
  {
    store->write([&] { store->put(store->m_properties, seed_key, value); });
  }
};

TEST_F(PruneRules, SeedOutOfRangeFailsFirstEvenOnAClosedStore)
{
  // Log2 of the stripes 2, stripe 9 with and without log2 3, stripe 128.
  for (const std::uint32_t seed : {0x100u, 0x8u, 0x188u, 0x7fu})
  {
    EXPECT_EQ("Pruning seed not in range", readstest::error_of([&] { store->prune_blockchain(seed); })) << seed;
  }
  // On a closed store the bad seed still gives the range error, and only a valid one gets as far
  // as the open check. Swapping the two checks would change the first message.
  store->close();
  EXPECT_EQ("Pruning seed not in range", readstest::error_of([&] { store->prune_blockchain(0x100); }));
  EXPECT_EQ("DB operation attempted on a not-open DB instance",
            readstest::error_of([&] { store->prune_blockchain(tools::make_pruning_seed(1, 3)); }));
  EXPECT_EQ("DB operation attempted on a not-open DB instance", readstest::error_of([&] { store->update_pruning(); }));
  EXPECT_EQ(0u, readstest::units());
}

TEST_F(PruneRules, UpdateAndCheckOfAnUnprunedStoreDoNothing)
{
  const auto before = ref("model", dir.path());
  test::log_capture log("blockchain.db.lmdb:DEBUG");
  EXPECT_TRUE(store->update_pruning());
  EXPECT_TRUE(store->check_pruning());
  // One line from each of the two calls. Both return true, so having no seed counts as success.
  EXPECT_EQ(2u, log.count(el::Level::Debug, "blockchain.db.lmdb", "Pruning not enabled, nothing to do"));
  EXPECT_EQ("", summary(log));
  EXPECT_EQ(before, ref("model", dir.path()));
  // The model prints "-" for a seed that is absent; neither call may create one.
  EXPECT_EQ("-", before.at("seed"));
  EXPECT_EQ(0u, readstest::units());
}

TEST_F(PruneRules, ARandomStripeThenOnlyThatStripe)
{
  test::log_capture log("blockchain.db.lmdb:INFO");
  EXPECT_TRUE(store->prune_blockchain(0));
  const std::uint32_t seed = store->get_blockchain_pruning_seed();
  // Seed 0 leaves the choice of stripe to the store, so the test can only bound it to 1 to 8 and
  // then check that the seed is built from that stripe with log2 3.
  const std::uint32_t stripe = tools::get_pruning_stripe(seed);
  ASSERT_GE(stripe, 1u);
  ASSERT_LE(stripe, 8u);
  EXPECT_EQ(tools::make_pruning_seed(stripe, 3), seed);

  // A short chain lies wholly in the recent window: nothing goes, and every
  // transaction enters the tip table.
  auto m = ref("model", dir.path());
  EXPECT_EQ(all_txs, m.at("table"));
  EXPECT_EQ(all_txs, m.at("model"));
  EXPECT_EQ(all_txs, m.at("tip"));
  // The duration varies between runs, so it is blanked before the text is compared.
  const std::string s = untimed(summary(log));
  EXPECT_EQ(0u, s.rfind("Pruned blockchain in T ms: 0 MB (0 MB) pruned in 0 records (0/", 0)) << s;
  EXPECT_NE(std::string::npos, s.find("), 0/7 pruned records")) << s;

  // The stored stripe, given whole, by its stripe bits alone, or not at all.
  for (const std::uint32_t again : {0u, seed, stripe - 1})
    EXPECT_TRUE(store->prune_blockchain(again)) << again;
  // Picks the next stripe, wrapping at the end: 3 gives 4, and 8 gives 8 % 8 + 1 = 1, so the
  // result is valid and never the stored stripe.
  const std::uint32_t other = tools::make_pruning_seed(stripe % 8 + 1, 3);
  EXPECT_EQ("Blockchain already pruned with different seed",
            readstest::error_of([&] { store->prune_blockchain(other); }));
  EXPECT_EQ(seed, store->get_blockchain_pruning_seed());
  EXPECT_EQ(all_txs, ref("model", dir.path()).at("table"));
  EXPECT_EQ(0u, readstest::units());
}

TEST_F(PruneRules, StoredSeedRefusals)
{
  // The stripe is compared before the base. Stored stripe 2 of log2 2 against a request for stripe
  // 2 of log2 3 agrees on the stripe and fails on the base, while a stored 0 against that same
  // request already fails on the stripe. The length must be exactly four bytes: the five-byte
  // value is refused although its first four equal the requested seed.
  const struct
  {
    std::string stored;
    std::uint32_t requested;
    const char *error;
  } cases[] = {
      {u32(0), 0, "Blockchain already pruned with different base"},
      {u32(0), tools::make_pruning_seed(2, 3), "Blockchain already pruned with different seed"},
      {u32(0x181).substr(0, 3), 0, "Failed to retrieve or create pruning seed: unexpected value size"},
      {u32(0x181) + '\0', 0x181, "Failed to retrieve or create pruning seed: unexpected value size"},
      {u32(tools::make_pruning_seed(1, 2)), 0, "Blockchain already pruned with different base"},
      {u32(tools::make_pruning_seed(2, 2)), tools::make_pruning_seed(2, 3),
       "Blockchain already pruned with different base"},
      {u32(tools::make_pruning_seed(2, 3)), tools::make_pruning_seed(3, 3),
       "Blockchain already pruned with different seed"},
      {u32(tools::make_pruning_seed(2, 3)), 2, "Blockchain already pruned with different seed"},
  };
  for (const auto &c : cases)
  {
    // All cases run on one store, each seed replacing the one before, so a refusal must leave the
    // store usable for the next.
    store_seed(c.stored);
    EXPECT_EQ(c.error, readstest::error_of([&] { store->prune_blockchain(c.requested); }))
        << readstest::hex(c.stored) << " " << c.requested;
    EXPECT_EQ(0u, readstest::units());
  }
  // Nothing of a refused pass stays.
  EXPECT_EQ("-", ref("model", dir.path()).at("tip"));
}

TEST_F(PruneRules, RefusedInsideTheThreadsOwnWriteTransaction)
{
  // Both ways of holding a write transaction are tried, a block transaction with prune_blockchain
  // and a batch with update_pruning.
  store->block_wtxn_start();
  EXPECT_EQ("Pruning attempted inside this thread's write transaction",
            readstest::error_of([&] { store->prune_blockchain(0); }));
  store->block_wtxn_abort();
  ASSERT_TRUE(store->batch_start());
  EXPECT_EQ("Pruning attempted inside this thread's write transaction",
            readstest::error_of([&] { store->update_pruning(); }));
  store->batch_abort();
  EXPECT_EQ(0u, readstest::units());
  // Once both transactions are aborted the same call succeeds, so the refusal depends on the open
  // transaction and leaves no lasting state.
  EXPECT_TRUE(store->prune_blockchain(0));
}

// The global ids of the outputs stored under each amount, read raw.
std::map<std::uint64_t, std::set<std::uint64_t>> outputs_by_amount(BlockchainLMDB &db)
{
  mdb_read_scope scope(db);
  std::map<std::uint64_t, std::set<std::uint64_t>> out;
  MDB_cursor *c = scope.cursor(mdb_table::output_amounts);
  MDB_val k, v;
  // MDB_NEXT steps through every duplicate of a key before moving to the next key, so all outputs
  // of an amount are visited. The global id is the second 64-bit word of the value, hence the + 1.
  for (int r = mdb_cursor_get(c, &k, &v, MDB_FIRST); r == 0; r = mdb_cursor_get(c, &k, &v, MDB_NEXT))
    out[*static_cast<const std::uint64_t *>(k.mv_data)].insert(*(static_cast<const std::uint64_t *>(v.mv_data) + 1));
  return out;
}

// Collects the first 64-bit word of each output_txs value, which is the output's global id, so the
// set can be compared directly with the ids gathered by amount.
std::set<std::uint64_t> output_tx_ids(BlockchainLMDB &db)
{
  mdb_read_scope scope(db);
  std::set<std::uint64_t> out;
  MDB_cursor *c = scope.cursor(mdb_table::output_txs);
  MDB_val k, v;
  for (int r = mdb_cursor_get(c, &k, &v, MDB_FIRST); r == 0; r = mdb_cursor_get(c, &k, &v, MDB_NEXT))
    out.insert(*static_cast<const std::uint64_t *>(v.mv_data));
  return out;
}

TEST_F(PruneRules, PruneOutputsDeletesOneAmountWhole)
{
  const auto before = outputs_by_amount(*store);
  // The two version 1 transactions account for amount 1000 and the five RingCT ones for amount 0.
  ASSERT_EQ(2u, before.at(1000).size());
  ASSERT_EQ(5u, before.at(0).size());
  // The caller has to provide the write transaction; without one the call throws and deletes
  // nothing.
  EXPECT_THROW(store->prune_outputs(1000), DB_ERROR_TXN_START);

  test::log_capture log("blockchain.db.lmdb:DEBUG");
  store->write([&] { store->prune_outputs(777); });
  // An amount without outputs is no error: the pass is logged and every row stays.
  EXPECT_EQ(before, outputs_by_amount(*store));
  EXPECT_EQ(1u, log.count(el::Level::Info, "blockchain.db.lmdb", "Pruning outputs for amount 777"));

  store->write([&] { store->prune_outputs(1000); });
  EXPECT_EQ(1u, log.count(el::Level::Info, "blockchain.db.lmdb", "2 outputs found"));
  for (const std::uint64_t id : before.at(1000))
    EXPECT_EQ(1u, log.count(el::Level::Debug, "blockchain.db.lmdb", "output id " + std::to_string(id)));
  auto after = outputs_by_amount(*store);
  EXPECT_EQ(0u, after.count(1000));
  EXPECT_EQ(before.at(0), after.at(0));
  // An output has a row in two tables. Checking output_txs as well shows that the rows of amount
  // 1000 went from both and that those of amount 0 remain in both.
  EXPECT_EQ(before.at(0), output_tx_ids(*store));
  EXPECT_EQ(0u, store->get_num_outputs(1000));
  EXPECT_EQ(0u, readstest::units());
}
}  // namespace
}  // namespace prunetest
