/*
 * Checks reads of blocks by hash and by height, the per-block record fields, and the range and
 * bulk readers against the copy the fixture keeps in memory. A test writes blocks with add_block
 * or add_blocks, then compares what db() returns with chain[h], where the index is the height;
 * after n blocks the heights are 0 to n - 1, so n itself is the first miss. Failing reads are
 * pinned by exact message through error_of and in places by exception type too. Several tests end
 * by requiring units() to be zero, whether the reads before succeeded or threw.
 */
#include "lmdb_faults.h"
#include "support/reads_store.h"

using namespace readstest;

namespace
{
using BlockReads = chain_fixture;
// All 64 bits set, 18446744073709551615: the top height an empty store reports, and what 0 - 1
// wraps to in this type.
constexpr std::uint64_t max64 = ~std::uint64_t(0);

TEST_F(BlockReads, EmptyStoreAnswers)
{
  EXPECT_EQ(db().height(), 0u);
  // Starts at 7 so that the comparison with max64 proves the call wrote the height even with no
  // block to name.
  std::uint64_t top = 7;
  EXPECT_EQ(hex(db().top_block_hash(&top)), std::string(64, '0'));
  EXPECT_EQ(top, max64);
  EXPECT_EQ(db().get_top_block_timestamp(), 0u);
  // With no blocks the top block comes back default-built instead of as an error, while the read
  // by height just below throws.
  const block b = db().get_top_block();
  EXPECT_EQ(b.major_version, 0);
  EXPECT_TRUE(b.tx_hashes.empty());
  EXPECT_EQ(error_of([&] { db().get_block_blob_from_height(0); }),
            "Attempt to get block from height 0 failed -- block not in db");
  EXPECT_EQ(units(), 0u);
}

TEST_F(BlockReads, LookupsByHashAndHeight)
{
  add_blocks(4);
  ASSERT_EQ(db().height(), 4u);
  for (std::uint64_t h = 0; h < 4; ++h)
  {
    // 99 lies outside heights 0 to 3, so a call that forgot to fill in the height could not pass
    // by luck.
    std::uint64_t got = 99;
    EXPECT_TRUE(db().block_exists(chain[h].hash, &got));
    EXPECT_EQ(got, h);
    // The height pointer is optional: null asks for existence alone.
    EXPECT_TRUE(db().block_exists(chain[h].hash, nullptr));
    EXPECT_EQ(db().get_block_height(chain[h].hash), h);
    EXPECT_EQ(db().get_block_blob_from_height(h), chain[h].blob);
    EXPECT_EQ(db().get_block_blob(chain[h].hash), chain[h].blob);
    EXPECT_EQ(hex(db().get_block_hash_from_height(h)), hex(chain[h].hash));
    const block_header header = db().get_block_header(chain[h].hash);
    EXPECT_EQ(header.timestamp, chain[h].b.timestamp);
    EXPECT_EQ(hex(header.prev_id), hex(chain[h].b.prev_id));
    EXPECT_EQ(header.nonce, chain[h].b.nonce);
  }
  std::uint64_t top = 0;
  EXPECT_EQ(hex(db().top_block_hash(&top)), hex(chain[3].hash));
  EXPECT_EQ(top, 3u);
  EXPECT_EQ(get_block_hash(db().get_top_block()), chain[3].hash);
  EXPECT_EQ(db().get_top_block_timestamp(), chain[3].b.timestamp);
  EXPECT_EQ(units(), 0u);
}

TEST_F(BlockReads, MissesPerOperation)
{
  add_blocks(2);
  const crypto::hash absent = make_hash(12345);
  // A miss has to leave the caller's height as it was, hence a value that no lookup here would
  // produce.
  std::uint64_t untouched = 42;
  EXPECT_FALSE(db().block_exists(absent, &untouched));
  EXPECT_EQ(untouched, 42u);
  // Reading a blob by hash reports a miss with the same text as the hash-to-height lookup, so both
  // share this string.
  const std::string no_height = "Attempted to retrieve non-existent block height";
  EXPECT_EQ(error_of([&] { db().get_block_height(absent); }), no_height);
  EXPECT_EQ(error_of([&] { db().get_block_blob(absent); }), no_height);
  EXPECT_THROW(db().get_block_height(absent), BLOCK_DNE);
  // Two blocks occupy heights 0 and 1, which makes 2 the lowest height that must fail.
  EXPECT_THROW(db().get_block_blob_from_height(2), BLOCK_DNE);
  EXPECT_EQ(error_of([&] { db().get_block_hash_from_height(2); }),
            "Attempt to get hash from height 2 failed -- hash not in db");
  // Pairs a field read with the exact text of its miss. The two difficulty reads share one text,
  // so the message alone does not tell which of them failed.
  struct field_case
  {
    std::function<void()> read;
    std::string message;
  } cases[] = {
      {[&] { db().get_block_timestamp(2); }, "Attempt to get timestamp from height 2 failed -- timestamp not in db"},
      {[&] { db().get_block_weight(2); }, "Attempt to get block size from height 2 failed -- block size not in db"},
      {[&] { db().get_block_cumulative_difficulty(2); },
       "Attempt to get cumulative difficulty from height 2 failed -- difficulty not in db"},
      {[&] { db().get_block_difficulty(2); },
       "Attempt to get cumulative difficulty from height 2 failed -- difficulty not in db"},
      {[&] { db().get_block_already_generated_coins(2); },
       "Attempt to get generated coins from height 2 failed -- block size not in db"},
      {[&] { db().get_block_long_term_weight(2); },
       "Attempt to get block long term weight from height 2 failed -- block info not in db"},
  };
  for (const auto &c : cases)
  {
    // The read runs twice, once for its text and once for its type, so a failed read must also
    // leave the store able to fail the same way again.
    EXPECT_EQ(error_of(c.read), c.message);
    EXPECT_THROW(c.read(), BLOCK_DNE);
  }
  // A missing version surfaces as DB_ERROR with LMDB's own not-found text appended, unlike the
  // field reads above, which raise BLOCK_DNE.
  EXPECT_THROW(db().get_hard_fork_version(2), DB_ERROR);
  EXPECT_EQ(error_of([&] { db().get_hard_fork_version(2); }),
            "Error attempting to retrieve a hard fork version at height 2 from the db: " + lmdb_text(MDB_NOTFOUND));
  EXPECT_EQ(units(), 0u);
}

TEST_F(BlockReads, RecordFields)
{
  add_blocks(5);
  for (std::uint64_t h = 0; h < 5; ++h)
  {
    EXPECT_EQ(db().get_block_timestamp(h), 1000 + h * 120);
    // Weight and long-term weight use different bases, 100 and 200, so reading one field in place
    // of the other shows up: height 3 gives 103 and 203.
    EXPECT_EQ(db().get_block_weight(h), 100 + h);
    EXPECT_EQ(db().get_block_long_term_weight(h), 200 + h);
    EXPECT_EQ(db().get_block_already_generated_coins(h), generated(h));
    EXPECT_TRUE(db().get_block_cumulative_difficulty(h) == cumulative_difficulty(h));
    // Only cumulative values have a formula here, so a block's own difficulty is the step from its
    // predecessor, for height 3 the total at 3 less the total at 2. Height 0 has no predecessor
    // and keeps its whole total; h - 1 would wrap there.
    const difficulty_type expected =
        h == 0 ? cumulative_difficulty(0) : cumulative_difficulty(h) - cumulative_difficulty(h - 1);
    EXPECT_TRUE(db().get_block_difficulty(h) == expected) << h;
    EXPECT_EQ(db().get_hard_fork_version(h), 1);
  }
  // The high half is in use from height 3 on.
  EXPECT_NE(static_cast<std::uint64_t>(db().get_block_cumulative_difficulty(4) >> 64), 0u);
}

TEST_F(BlockReads, ClosedStoreStartsNothing)
{
  store->close();
  // Taken after close(), so the comparison at the end covers the refused reads and not the closing
  // itself.
  const std::uint64_t before = units();
  std::vector<std::uint64_t> distribution;
  std::uint64_t base = 0;
  std::vector<blobdata> blobs;
  const std::string closed = "DB operation attempted on a not-open DB instance";
  // The arguments are throwaway values, such as zero hashes and empty lists. They need not exist,
  // because the open check has to answer before any lookup could report a miss.
  const std::function<void()> reads[] = {
      [&] { db().height(); },
      [&] { db().block_exists(crypto::hash{}); },
      [&] { db().top_block_hash(); },
      [&] { db().get_top_block(); },
      [&] { db().get_block_difficulty(0); },
      [&] { db().get_tx_count(); },
      [&] { db().has_key_image(crypto::key_image{}); },
      [&] { db().get_tx_list({}); },
      [&] { db().get_output_distribution(0, 0, 0, distribution, base); },
      [&] { db().get_block_cumulative_rct_outputs({}); },
      [&] { db().get_pruned_tx_blobs_from(crypto::hash{}, 0, blobs); },
      [&] { db().get_blockchain_pruning_seed(); },
      [&] { db().get_block_twem_policy_counters(0); },
  };
  for (const auto &r : reads)
    EXPECT_EQ(error_of(r), closed);
  EXPECT_EQ(units(), before);
}

using blocks_out_t =
    std::vector<std::pair<std::pair<blobdata, crypto::hash>, std::vector<std::pair<crypto::hash, blobdata>>>>;

// An entry of the output list holds the block blob with the miner transaction's hash, then the
// hash and blob of the block's other transactions.
TEST_F(BlockReads, BlocksFromLimits)
{
  add_blocks(10, 2);
  // `already` is the number of entries in the list before the call and `added` the number the call
  // must append. max_blocks counts both, so 5 entries against a limit of 5 add nothing. Starting
  // at 7 of 10 blocks yields 7, 8 and 9, and starting at 10 still succeeds with none. With max_txs
  // 4, block 0 brings the count to 3 and lets block 1 in; that makes 6 and ends the walk at two
  // blocks.
  struct limit_case
  {
    std::uint64_t start;
    std::size_t min_blocks, max_blocks, max_txs, max_bytes, already;
    std::size_t added;
  } cases[] = {
      {0, 3, 100, 1000, 1, 0, 3},   // bytes beaten by min_blocks
      {0, 3, 100, 0, 1 << 30, 0, 3}, // transactions beaten by min_blocks
      {0, 30, 2, 1000, 1 << 30, 0, 2}, // min_blocks never beats max_blocks
      {0, 1, 5, 1000, 1 << 30, 5, 0}, // entries on entry count
      {0, 1, 0, 1000, 1 << 30, 0, 0},
      {10, 1, 100, 1000, 1 << 30, 0, 0},
      {7, 1, 100, 1000, 1 << 30, 0, 3},
      {0, 1, 100, 4, 1 << 30, 0, 2}, // three transactions a block, counted after each block
  };
  for (const auto &c : cases)
  {
    blocks_out_t out(c.already);
    EXPECT_TRUE(db().get_blocks_from(c.start, c.min_blocks, c.max_blocks, c.max_txs, c.max_bytes, out, false, true,
                                     false));
    EXPECT_EQ(out.size() - c.already, c.added) << c.start << " " << c.min_blocks << " " << c.max_blocks;
  }
  // The byte limit is tested before each block and never splits one.
  const std::size_t first_size = chain[0].blob.size() + chain[0].txs[1].blob.size() + chain[0].txs[2].blob.size();
  // first_size leaves out the miner transaction, which the calls skip. With that limit block 0
  // uses it up exactly and the walk ends at one block; one byte more leaves room, so block 1 is
  // added whole although it overshoots.
  blocks_out_t out;
  db().get_blocks_from(0, 1, 100, 1000, first_size, out, false, true, false);
  EXPECT_EQ(out.size(), 1u);
  out.clear();
  db().get_blocks_from(0, 1, 100, 1000, first_size + 1, out, false, true, false);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(units(), 0u);
}

TEST_F(BlockReads, BlocksFromContent)
{
  // The first argument is the number of transactions besides the miner's. Reading from height 1
  // therefore meets blocks with none, three and one, and the empty one must not shift the lists of
  // those after it.
  add_block(2, 1);
  add_block(0, 2);
  add_block(3, 2);
  add_block(1, 1);
  for (const bool pruned : {false, true})
    for (const bool skip_miner : {false, true})
      for (const bool with_hash : {false, true})
      {
        blocks_out_t out;
        ASSERT_TRUE(db().get_blocks_from(1, 1, 100, 1000, 1 << 30, out, pruned, skip_miner, with_hash));
        ASSERT_EQ(out.size(), 3u);
        for (std::size_t i = 0; i < out.size(); ++i)
        {
          const stored_block &sb = chain[i + 1];
          EXPECT_EQ(out[i].first.first, sb.blob);
          // Without with_hash the miner hash slot stays all zero.
          EXPECT_EQ(hex(out[i].first.second), with_hash ? hex(sb.txs[0].hash) : std::string(64, '0'));
          // txs[0] is the miner transaction and is left out of the list with either value of
          // skip_miner, so the list is one shorter than txs and position t lands at t - 1.
          ASSERT_EQ(out[i].second.size(), sb.txs.size() - 1);
          for (std::size_t t = 1; t < sb.txs.size(); ++t)
          {
            EXPECT_EQ(hex(out[i].second[t - 1].first), hex(sb.txs[t].hash));
            // Pruned reads return the part of the transaction that is kept, other reads the whole
            // blob.
            EXPECT_EQ(out[i].second[t - 1].second, pruned ? sb.txs[t].pruned() : sb.txs[t].blob)
                << pruned << skip_miner;
          }
        }
      }
}

// A pruned store has no prunable rows for old transactions: reading whole
// transactions must fail rather than join the next row to the wrong one.
TEST_F(BlockReads, BlocksFromOnPrunedRows)
{
  // Two transactions and the miner's make three per block. The row removed next belongs to the
  // first ordinary transaction of block 1, so the row following it belongs to a different
  // transaction of the same block.
  add_blocks(3, 2);
  store->write([&] { store->del(store->m_txs_prunable, u64(chain[1].txs[1].id)); });
  blocks_out_t out;
  // Stopping short of the top: the rows after the gap are still there to be
  // stepped onto.
  EXPECT_EQ(error_of([&] { db().get_blocks_from(0, 1, 2, 1000, 1 << 30, out, false, true, false); }),
            "Error attempting to retrieve transaction data from the db: " + lmdb_text(MDB_NOTFOUND));
  // max_blocks includes entries already in the list, so leftovers of the failed call could use up
  // the limit of 2 before the next one starts.
  out.clear();
  // The same gap with the miner transactions read instead of skipped must give the same error.
  EXPECT_EQ(error_of([&] { db().get_blocks_from(0, 1, 2, 1000, 1 << 30, out, false, false, false); }),
            "Error attempting to retrieve transaction data from the db: " + lmdb_text(MDB_NOTFOUND));
  out.clear();
  // The miner transaction's own row is missing.
  store->write([&] { store->del(store->m_txs_prunable, u64(chain[2].txs[0].id)); });
  // skip_miner does not excuse a missing miner row: the read still fails.
  EXPECT_THROW(db().get_blocks_from(2, 1, 100, 1000, 1 << 30, out, false, true, false), DB_ERROR);
  out.clear();
  // Pruned reads do not need the prunable rows, so both gaps go unnoticed and the three blocks
  // come back.
  EXPECT_TRUE(db().get_blocks_from(0, 1, 100, 1000, 1 << 30, out, true, true, false));
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(units(), 0u);
}

TEST_F(BlockReads, RangesAndWalk)
{
  add_blocks(6, 0);
  // A reversed range is empty here, whereas for_blocks_range below visits its start height when
  // the end is lower.
  EXPECT_TRUE(db().get_hashes_range(5, 4).empty());
  EXPECT_TRUE(db().get_blocks_range(5, 4).empty());
  const auto hashes = db().get_hashes_range(1, 3);
  ASSERT_EQ(hashes.size(), 3u);
  EXPECT_EQ(hex(hashes[2]), hex(chain[3].hash));
  const auto blocks = db().get_blocks_range(0, 5);
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_EQ(get_block_hash(blocks[4]), chain[4].hash);
  // Heights end at 5, so one height too many fails the whole call instead of returning the six
  // hashes that exist.
  EXPECT_EQ(error_of([&] { db().get_hashes_range(0, 6); }), "Attempt to get hash from height 6 failed -- hash not in db");

  std::vector<std::uint64_t> seen;
  // Returning true asks for the next block. The heights are collected so that the order of visits
  // is checked along with their number.
  const auto visit = [&](std::uint64_t h, const crypto::hash &hash, const block &) {
    EXPECT_EQ(hex(hash), hex(chain[h].hash));
    seen.push_back(h);
    return true;
  };
  EXPECT_TRUE(db().for_blocks_range(0, 2, visit));
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 1, 2}));
  seen.clear();
  // The end lies before the start: block 4 is visited once and the walk succeeds.
  EXPECT_TRUE(db().for_blocks_range(4, 1, visit));
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{4}));
  seen.clear();
  // A start above the top block visits nothing and still counts as success.
  EXPECT_TRUE(db().for_blocks_range(9, 12, visit));
  EXPECT_TRUE(seen.empty());
  int calls = 0;
  // A false from the visitor ends the walk at once and becomes the result.
  EXPECT_FALSE(db().for_blocks_range(0, 5, [&](std::uint64_t, const crypto::hash &, const block &) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
}

TEST_F(BlockReads, ColumnReaders)
{
  add_blocks(40, 0);
  const std::uint64_t n = 40;
  EXPECT_TRUE(db().get_block_weights(3, 0).empty());
  EXPECT_EQ(error_of([&] { db().get_block_weights(n, 1); }), "Height 40 not in blockchain");
  // A count reaching past the top is cut short: ten asked from height 38 give two, 138 and 139. A
  // start at 40 is an error instead, as the line above shows.
  EXPECT_EQ(db().get_block_weights(n - 2, 10), (std::vector<std::uint64_t>{100 + n - 2, 100 + n - 1}));
  const auto weights = db().get_block_weights(0, 100);
  const auto lt = db().get_long_term_block_weights(5, 30);
  ASSERT_EQ(weights.size(), n);
  ASSERT_EQ(lt.size(), 30u);
  for (std::uint64_t h = 0; h < n; ++h)
    EXPECT_EQ(weights[h], 100 + h);
  for (std::uint64_t i = 0; i < 30; ++i)
    EXPECT_EQ(lt[i], 205 + i);

  // Whatever the writer stored, read one height at a time.
  std::vector<std::uint64_t> rct(n);
  // One-height reads form the reference for the bulk reads, so the test holds whatever counts
  // these blocks carry.
  for (std::uint64_t h = 0; h < n; ++h)
    rct[h] = db().get_block_cumulative_rct_outputs({h})[0];
  EXPECT_TRUE(db().get_block_cumulative_rct_outputs({}).empty());
  // Heights out of order and repeated must come back in the order asked, duplicates included.
  EXPECT_EQ(db().get_block_cumulative_rct_outputs({5, 3, 4, 4}), (std::vector<std::uint64_t>{rct[5], rct[3], rct[4], rct[4]}));
  std::vector<std::uint64_t> all(n);
  for (std::uint64_t h = 0; h < n; ++h)
    all[h] = h;
  EXPECT_EQ(db().get_block_cumulative_rct_outputs(all), rct);
  // A good height before the bad one does not save the call; no partial list is returned.
  EXPECT_EQ(error_of([&] { db().get_block_cumulative_rct_outputs({1, n}); }),
            "Attempt to get rct distribution from height 40 failed -- block size not in db");
}

TEST_F(BlockReads, RctCountsRunAcrossBlocks)
{
  // Two ordinary version 2 transactions and the miner's give three outputs. The first block has
  // major version 1 and the five after it version 4, so the totals cross that change: 3, then 3 +
  // 3 = 6, up to 18 at height 5.
  add_block(2, 2, 1);
  for (int i = 0; i < 5; ++i)
    add_block(2, 2, 4);
  std::vector<std::uint64_t> all;
  for (std::uint64_t h = 0; h < 6; ++h)
    all.push_back(h);
  // Three RingCT outputs a block, counted cumulatively from major version 4 on.
  EXPECT_EQ(db().get_block_cumulative_rct_outputs(all), (std::vector<std::uint64_t>{3, 6, 9, 12, 15, 18}));
  EXPECT_EQ(db().get_block_cumulative_rct_outputs({5, 3, 4, 4}), (std::vector<std::uint64_t>{18, 12, 15, 15}));
}
}  // namespace
