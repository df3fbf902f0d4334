/*
 * Checks output reads: by amount and index, by global index, in bulk, and through the histogram,
 * the distribution and the walks over outputs. Blocks supply ordinary outputs, and
 * add_loose_output places single outputs at chosen heights, so a test alternates it with grow_to
 * to lay out a timeline and then compares results worked out by hand. The final test writes
 * malformed rows directly and requires errors from the readers.
 */
#include "lmdb_faults.h"
#include "support/reads_store.h"

using namespace readstest;

namespace
{
class OutputReads : public chain_fixture
{
protected:
  // One output of `amount` in a transaction indexed at the current height.
  crypto::hash add_loose_output(std::uint64_t amount, std::uint64_t seed)
  {
    // The seed sets hash, key and commitment, so different seeds give distinct outputs and a test
    // can rebuild the hash from the seed alone.
    const crypto::hash h = make_hash(seed, 0x99);
    store->write([&] {
      const std::uint64_t height = store->height();
      // The id starts at a million, well clear of those of the hundred or fewer blocks these tests
      // add.
      store->put(store->m_tx_indices, u64(0), bytes_of(h) + u64(1000000 + seed) + u64(0) + u64(height));
      tx_out out;
      out.amount = amount;
      txout_to_key to;
      std::memcpy(&to.key, make_hash(seed, 0x98).data, 32);
      out.target = to;
      const rct::key c = commitment_for(seed);
      // Only amount 0 is stored with a commitment of its own; other amounts pass null.
      store->add_output(h, out, 0, 0, amount == 0 ? &c : nullptr);
    });
    return h;
  }

  // Adds blocks holding just a miner transaction, and none if the chain is already that long. They
  // also add outputs of amount 1000, which the totals further down include.
  void grow_to(std::uint64_t height)
  {
    while (chain.size() < height)
      add_block(0, 1);
  }
};

TEST_F(OutputReads, EmptyStore)
{
  EXPECT_EQ(store->num_outputs(), 0u);
  EXPECT_EQ(db().get_num_outputs(0), 0u);
  EXPECT_EQ(db().get_num_outputs(1000), 0u);
  std::vector<output_data_t> outs;
  // C++ has no arrays of size zero, so an empty span over one element expresses "no amounts".
  const std::uint64_t none[1] = {0};
  db().get_output_key(hoxa::span<const std::uint64_t>(none, 0), {}, outs);
  EXPECT_TRUE(outs.empty());
  EXPECT_TRUE(db().get_output_histogram({}, false, 0, 0).empty());
  // Filled beforehand to show that a refused distribution empties the list yet leaves the base
  // alone.
  std::vector<std::uint64_t> dist{1, 2};
  std::uint64_t base = 5;
  EXPECT_FALSE(db().get_output_distribution(0, 0, 0, dist, base));
  EXPECT_TRUE(dist.empty());
  EXPECT_EQ(base, 5u);
  // The visitor would stop the walk, so true proves it was not called.
  EXPECT_TRUE(db().for_all_outputs([](std::uint64_t, const crypto::hash &, std::uint64_t, std::size_t) { return false; }));
}

TEST_F(OutputReads, PointLookups)
{
  add_block(2, 1);
  add_block(2, 2);
  // Version 1: amount 1000, three outputs; version 2: amount 0, three outputs.
  EXPECT_EQ(store->num_outputs(), 6u);
  EXPECT_EQ(db().get_num_outputs(1000), 3u);
  EXPECT_EQ(db().get_num_outputs(0), 3u);
  EXPECT_EQ(db().get_num_outputs(7), 0u);
  for (const auto &sb : chain)
    for (const auto &t : sb.txs)
    {
      const std::uint64_t amount = t.tx.vout[0].amount;
      const std::uint64_t index = t.amount_indices[0];
      const output_data_t o = db().get_output_key(amount, index);
      EXPECT_EQ(std::memcmp(&o.pubkey, &std::get<txout_to_key>(t.tx.vout[0].target).key, 32), 0);
      EXPECT_EQ(o.unlock_time, t.tx.unlock_time);
      EXPECT_EQ(o.height, t.height);
      // Outputs with a visible amount have no stored commitment, so the expected one is computed
      // from the amount.
      const rct::key expected = amount == 0 ? commitment_for(t.id * 8) : rct::zeroCommit(amount);
      EXPECT_EQ(std::memcmp(o.commitment.bytes, expected.bytes, 32), 0);
      const tx_out_index place = db().get_output_tx_and_index(amount, index);
      EXPECT_EQ(hex(place.tx_hash), hex(t.hash));
      EXPECT_EQ(place.index, 0u);
    }
  // Block 0 takes global indices 0 to 2 and block 1 takes 3 to 5, so index 4 is the second
  // transaction of block 1.
  const tx_out_index g = db().get_output_tx_and_index_from_global(4);
  EXPECT_EQ(hex(g.tx_hash), hex(chain[1].txs[1].hash));
  EXPECT_EQ(error_of([&] { db().get_output_tx_and_index_from_global(store->num_outputs()); }),
            "output with given index not in db");
  EXPECT_THROW(db().get_output_tx_and_index_from_global(6), OUTPUT_DNE);
  EXPECT_EQ(error_of([&] { db().get_output_key(1000, 3); }),
            "Attempting to get output pubkey by index, but key does not exist: amount 1000, index 3");
  EXPECT_EQ(error_of([&] { db().get_output_tx_and_index(1000, 3); }),
            "Attempting to get output by index, but key does not exist");
  // The leftover entry shows that an empty request clears the list.
  std::vector<tx_out_index> places{tx_out_index{}};
  db().get_output_tx_and_index(1000, std::vector<std::uint64_t>{}, places);
  EXPECT_TRUE(places.empty());
  // Results follow the order asked: places[1] answers index 0, the miner transaction of block 0.
  db().get_output_tx_and_index_from_global(std::vector<std::uint64_t>{5, 0}, places);
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(hex(places[1].tx_hash), hex(chain[0].txs[0].hash));
  EXPECT_EQ(units(), 0u);
}

TEST_F(OutputReads, BulkOutputKeys)
{
  add_block(2, 1);
  add_block(2, 2);
  std::vector<output_data_t> outs;
  const std::uint64_t one[1] = {1000};
  const std::uint64_t two[2] = {1000, 0};
  const std::uint64_t mixed[3] = {1000, 0, 1000};
  // A single amount applies to all three offsets; otherwise there must be one amount per offset,
  // as in the mixed call below.
  db().get_output_key(hoxa::span<const std::uint64_t>(one, 1), {2, 0, 1}, outs);
  ASSERT_EQ(outs.size(), 3u);
  EXPECT_EQ(outs[0].height, 0u);
  EXPECT_EQ(std::memcmp(outs[1].commitment.bytes, rct::zeroCommit(1000).bytes, 32), 0);
  db().get_output_key(hoxa::span<const std::uint64_t>(mixed, 3), {0, 2, 1}, outs);
  ASSERT_EQ(outs.size(), 3u);
  EXPECT_EQ(std::memcmp(outs[1].commitment.bytes, commitment_for(chain[1].txs[2].id * 8).bytes, 32), 0);

  // Sizes are checked before anything else, even on a closed store.
  EXPECT_EQ(error_of([&] { db().get_output_key(hoxa::span<const std::uint64_t>(two, 2), {0, 1, 2}, outs); }),
            "Invalid sizes of amounts and offsets");
  // The last argument permits a short answer, and the list ends at the first missing index: {0, 9,
  // 1} gives one entry although index 1 exists, and {9, 0} gives none.
  db().get_output_key(hoxa::span<const std::uint64_t>(one, 1), {0, 9, 1}, outs, true);
  EXPECT_EQ(outs.size(), 1u);
  db().get_output_key(hoxa::span<const std::uint64_t>(one, 1), {9, 0}, outs, true);
  EXPECT_TRUE(outs.empty());
  EXPECT_EQ(error_of([&] { db().get_output_key(hoxa::span<const std::uint64_t>(one, 1), {0, 9}, outs); }),
            "Attempting to get output pubkey by global index (amount 1000, index 9, count 3), but key does not exist "
            "(current height 2)");
  store->close();
  EXPECT_EQ(error_of([&] { db().get_output_key(hoxa::span<const std::uint64_t>(two, 2), {0, 1, 2}, outs); }),
            "Invalid sizes of amounts and offsets");
}

TEST_F(OutputReads, HistogramMargins)
{
  // Builds up to height 100. Amount 8 lands at heights 80, 85 and 88, amount 5 at 90 and 91,
  // amount 6 twice at 90 and amount 7 twice at 91.
  grow_to(80);
  add_loose_output(8, 1);
  grow_to(85);
  add_loose_output(8, 2);
  grow_to(88);
  add_loose_output(8, 3);
  grow_to(90);
  add_loose_output(5, 4);
  add_loose_output(6, 5);
  add_loose_output(6, 6);
  grow_to(91);
  add_loose_output(5, 7);
  add_loose_output(7, 8);
  add_loose_output(7, 9);
  grow_to(100);
  using entry = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;
  auto h = db().get_output_histogram({5, 6, 7, 8, 4}, true, 0, 0);
  // The entry is total, unlocked, recent. Ten blocks are needed to unlock: 90 + 10 reaches 100 and
  // counts, 91 + 10 does not, so amount 5 has one unlocked of two, 6 has both and 7 has none.
  EXPECT_EQ(h[5], entry(2, 1, 0));
  EXPECT_EQ(h[6], entry(2, 2, 0));
  EXPECT_EQ(h[7], entry(2, 0, 0));
  EXPECT_EQ(h[8], entry(3, 3, 0));
  EXPECT_EQ(h[4], entry(0, 0, 0));
  // An amount asked for by name gets a zero entry when no minimum is set; a minimum of 1 drops it.
  EXPECT_EQ(db().get_output_histogram({4, 5}, true, 0, 1).count(4), 0u);
  // Only the recent cutoff: the unlocked scan still runs.
  h = db().get_output_histogram({8}, false, 1000 + 85 * 120, 0);
  // The cutoff is the timestamp of block 85 and is inclusive, so the outputs at 85 and 88 are
  // recent and the one at 80 is not.
  EXPECT_EQ(h[8], entry(3, 3, 2));
  // An empty list of amounts means those in the store, here with at least two outputs. Neither
  // unlocked nor recent counts are asked for, so both stay 0.
  h = db().get_output_histogram({}, false, 0, 2);
  EXPECT_EQ(h.size(), 5u);  // 1000 (miners), 5, 6, 7, 8
  EXPECT_EQ(h[1000], entry(100, 0, 0));
  EXPECT_EQ(h.count(4), 0u);
  // Three or more outputs leaves amounts 8 and 1000.
  EXPECT_EQ(db().get_output_histogram({}, false, 0, 3).size(), 2u);
}

TEST_F(OutputReads, DistributionEdges)
{
  // Places amount 9 at heights 2, 5, 7 and 12 in a chain of 20 blocks.
  grow_to(2);
  add_loose_output(9, 1);
  grow_to(5);
  add_loose_output(9, 2);
  grow_to(7);
  add_loose_output(9, 3);
  grow_to(12);
  add_loose_output(9, 4);
  grow_to(20);
  std::vector<std::uint64_t> dist;
  std::uint64_t base = 7;
  // Entries run from height 10 to 19. They start at 3 because outputs before the start are
  // included, and rise to 4 at height 12.
  ASSERT_TRUE(db().get_output_distribution(9, 10, 0, dist, base));
  EXPECT_EQ(dist, (std::vector<std::uint64_t>{3, 3, 4, 4, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(base, 0u);
  ASSERT_TRUE(db().get_output_distribution(9, 19, 0, dist, base));
  EXPECT_EQ(dist, (std::vector<std::uint64_t>{4}));
  // The start must be below the chain height; at 20 the call refuses and empties the list.
  EXPECT_FALSE(db().get_output_distribution(9, 20, 0, dist, base));
  EXPECT_TRUE(dist.empty());
  // An amount without outputs is no failure once there are blocks: it gives 20 zeros.
  ASSERT_TRUE(db().get_output_distribution(3, 0, 0, dist, base));
  EXPECT_EQ(dist, std::vector<std::uint64_t>(20, 0));
  // An end height stops the walk after the first output above it.
  ASSERT_TRUE(db().get_output_distribution(9, 0, 5, dist, base));
  // With an end of 5, the output at 7 is still counted before the walk stops and the one at 12 is
  // not, so the total stays at 3 from height 7 on.
  std::vector<std::uint64_t> expected(20, 3);
  expected[0] = expected[1] = 0;
  expected[2] = expected[3] = expected[4] = 1;
  expected[5] = expected[6] = 2;
  EXPECT_EQ(dist, expected);
  ASSERT_TRUE(db().get_output_distribution(9, 19, 5, dist, base));
  EXPECT_EQ(dist, (std::vector<std::uint64_t>{3}));

  std::vector<std::uint64_t> heights;
  EXPECT_TRUE(db().for_all_outputs(9, [&](std::uint64_t h) {
    heights.push_back(h);
    return true;
  }));
  EXPECT_EQ(heights, (std::vector<std::uint64_t>{2, 5, 7, 12}));
  // Amounts ascending: the four of amount 9 come before the miners' 1000.
  std::size_t all = 0;
  EXPECT_TRUE(db().for_all_outputs([&](std::uint64_t amount, const crypto::hash &tx, std::uint64_t h, std::size_t i) {
    EXPECT_EQ(amount, all < 4 ? 9u : 1000u);
    if (all < 4)
    {
      EXPECT_EQ(i, 0u);
      // The loose outputs were seeded 1 to 4 in the order they appear, so position `all` belongs
      // to seed all + 1.
      EXPECT_EQ(hex(tx), hex(make_hash(all + 1, 0x99)));
      EXPECT_EQ(h, heights[all]);
    }
    else
    {
      EXPECT_EQ(hex(tx), hex(chain[h].txs[0].hash));
    }
    ++all;
    return true;
  }));
  // Four loose outputs and one from each of the 20 miner transactions.
  EXPECT_EQ(all, 24u);
  int calls = 0;
  EXPECT_FALSE(db().for_all_outputs([&](std::uint64_t, const crypto::hash &, std::uint64_t, std::size_t) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
}

// Damaged rows, written raw with the comparators in place, fail before they
// are read past their end or written past the caller's list.
TEST_F(OutputReads, DamagedRowsThrow)
{
  grow_to(3);
  add_loose_output(9, 1);
  store->write([&] {
    // Heights run from 0 to 2, so an output at height 3 falls one past the end of a three-entry
    // distribution.
    std::string row = u64(1) + u64(99) + std::string(32, 'k') + u64(0) + u64(3);
    store->put(store->m_output_amounts, u64(9), row);
    // This row is 40 bytes, against 64 for the amount 9 row above it. The amount 0 row is 64 bytes
    // too, but that is too short there, where a 32-byte commitment belongs as well.
    store->put(store->m_output_amounts, u64(11), u64(0) + std::string(32, 's'));
    store->put(store->m_output_amounts, u64(0), u64(0) + std::string(56, 's'));
  });
  std::vector<std::uint64_t> dist;
  std::uint64_t base = 0;
  EXPECT_EQ(error_of([&] { db().get_output_distribution(9, 0, 0, dist, base); }), "Failed to enumerate outputs");
  EXPECT_EQ(error_of([&] { db().get_output_key(11, 0); }), "Stored output amount record has the wrong size");
  EXPECT_THROW(db().get_output_key(0, 0), DB_ERROR);
  // The visitor accepts whatever it gets, so the error can only come from the walk's own check of
  // the row.
  EXPECT_THROW(db().for_all_outputs(11, [](std::uint64_t) { return true; }), DB_ERROR);
  EXPECT_EQ(units(), 0u);
}
}  // namespace
