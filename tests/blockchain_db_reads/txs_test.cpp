/*
 * Checks the store's read side for transactions and key images on small chains built through the
 * fixture. A test adds blocks with add_block, then compares what db() returns with the fixture's
 * own record in chain, where each block's txs begins with the miner transaction and ids run on
 * from block to block. Some tests delete single rows through store->write, or make cursor reads
 * fail, to tell an ordinary miss from damage. A miss gives false or a typed exception, while
 * damage met during a walk must surface as an error and not as a shorter result.
 */
#include <cerrno>

#include "lmdb_faults.h"
#include "support/reads_store.h"

using namespace readstest;

namespace
{
using TxReads = chain_fixture;

TEST_F(TxReads, EmptyStore)
{
  const crypto::hash h = make_hash(9);
  EXPECT_EQ(db().get_tx_count(), 0u);
  EXPECT_FALSE(db().tx_exists(h));
  // A value no lookup would write here, so the check below shows that a miss leaves the caller's
  // id alone.
  std::uint64_t id = 17;
  EXPECT_FALSE(db().tx_exists(h, id));
  EXPECT_EQ(id, 17u);
  EXPECT_EQ(error_of([&] { db().get_tx_block_height(h); }), "tx_data_t with hash " + hex(h) + " not found in db");
  EXPECT_EQ(error_of([&] { db().get_tx_unlock_time(h); }),
            "tx data with hash " + hex(h) + " not found in db: " + lmdb_text(MDB_NOTFOUND));
  EXPECT_THROW(db().get_tx_unlock_time(h), TX_DNE);
  EXPECT_TRUE(db().get_tx_list({}).empty());
  // The visitor would stop at once, yet the walk returns true: with no rows it is not called, and
  // false is kept for a walk the visitor stopped.
  EXPECT_TRUE(db().for_all_transactions([](const crypto::hash &, const transaction &) { return false; }, true));
  EXPECT_TRUE(db().for_all_key_images([](const crypto::key_image &) { return false; }));
  EXPECT_TRUE(db().get_tx_amount_output_indices(0, 0).empty());
}

TEST_F(TxReads, LookupsAndBlobs)
{
  add_block(2, 1);
  add_block(1, 2);
  add_block(2, 1);
  std::uint64_t count = 0;
  for (const auto &sb : chain)
    for (const auto &t : sb.txs)
    {
      ++count;
      std::uint64_t id = 999;
      EXPECT_TRUE(db().tx_exists(t.hash));
      EXPECT_TRUE(db().tx_exists(t.hash, id));
      EXPECT_EQ(id, t.id);
      EXPECT_EQ(db().get_tx_block_height(t.hash), t.height);
      EXPECT_EQ(db().get_tx_unlock_time(t.hash), t.tx.unlock_time);
      // Filled beforehand so that a getter which appended to its argument, or left it unset, would
      // fail the comparisons below.
      blobdata whole = "old", pruned = "old", prunable = "old";
      EXPECT_TRUE(db().get_tx_blob(t.hash, whole));
      EXPECT_TRUE(db().get_pruned_tx_blob(t.hash, pruned));
      EXPECT_TRUE(db().get_prunable_tx_blob(t.hash, prunable));
      EXPECT_EQ(whole, t.blob);
      EXPECT_EQ(pruned + prunable, t.blob);
      EXPECT_EQ(pruned, t.pruned());
      crypto::hash ph{};
      // Version 1 transactions have no stored prunable hash, so false is the right answer for them
      // and not a sign of a lost row.
      EXPECT_EQ(db().get_prunable_tx_hash(t.hash, ph), t.tx.version >= 2);
      if (t.tx.version >= 2)
      {
        EXPECT_EQ(hex(ph), hex(t.prunable_hash));
      }
    }
  EXPECT_EQ(db().get_tx_count(), count);

  // A miss must leave the output arguments as they were; the same blob goes through three getters
  // and is compared once at the end.
  const crypto::hash absent = make_hash(777);
  blobdata kept = "kept";
  EXPECT_FALSE(db().get_tx_blob(absent, kept));
  EXPECT_FALSE(db().get_pruned_tx_blob(absent, kept));
  EXPECT_FALSE(db().get_prunable_tx_blob(absent, kept));
  crypto::hash ph = make_hash(5);
  EXPECT_FALSE(db().get_prunable_tx_hash(absent, ph));
  EXPECT_EQ(kept, "kept");
  EXPECT_EQ(hex(ph), hex(make_hash(5)));

  // Results follow the order of the request, not of the chain, and a repeated hash is answered
  // twice: three hashes in, three transactions out.
  const auto list = db().get_tx_list({chain[1].txs[1].hash, chain[0].txs[2].hash, chain[1].txs[1].hash});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(get_transaction_hash(list[0]), chain[1].txs[1].hash);
  EXPECT_EQ(get_transaction_hash(list[1]), chain[0].txs[2].hash);
  // One unknown hash fails the whole request, even after a known one, and the message names the
  // hash that was not found.
  EXPECT_EQ(error_of([&] { db().get_tx_list({chain[0].txs[0].hash, absent}); }),
            "tx with hash " + hex(absent) + " not found in db");
  EXPECT_THROW(db().get_tx_list({absent}), TX_DNE);
  EXPECT_EQ(units(), 0u);
}

TEST_F(TxReads, PrunedTransaction)
{
  add_block(2, 1);
  const stored_tx &t = chain[0].txs[1];
  ASSERT_FALSE(t.prunable().empty());
  // Removes only the prunable half. The hash index and the pruned half stay, so the transaction
  // still exists and the count below is still 3.
  store->write([&] { store->del(store->m_txs_prunable, u64(t.id)); });
  blobdata kept = "kept";
  EXPECT_FALSE(db().get_tx_blob(t.hash, kept));
  EXPECT_FALSE(db().get_prunable_tx_blob(t.hash, kept));
  EXPECT_EQ(kept, "kept");
  EXPECT_TRUE(db().get_pruned_tx_blob(t.hash, kept));
  EXPECT_EQ(kept, t.pruned());
  EXPECT_EQ(db().get_tx_count(), 3u);
  // A whole walk needs every prunable row; a pruned walk does not.
  EXPECT_EQ(error_of([&] {
              db().for_all_transactions([](const crypto::hash &, const transaction &) { return true; }, false);
            }),
            "Failed to get prunable tx data the db: " + lmdb_text(MDB_NOTFOUND));
  std::size_t visited = 0;
  EXPECT_TRUE(db().for_all_transactions(
      [&](const crypto::hash &, const transaction &tx) {
        EXPECT_TRUE(tx.pruned);
        ++visited;
        return true;
      },
      true));
  EXPECT_EQ(visited, 3u);
}

// The pruned half is required even by a pruned walk. A hash that is indexed but has no pruned row
// must raise an error, because skipping it would pass off a damaged store as a complete one.
TEST_F(TxReads, WalkMissingPrunedRowIsDamage)
{
  add_block(2, 1);
  store->write([&] { store->del(store->m_txs_pruned, u64(chain[0].txs[1].id)); });
  EXPECT_EQ(error_of([&] {
              db().for_all_transactions([](const crypto::hash &, const transaction &) { return true; }, true);
            }),
            "Failed to enumerate transactions: " + lmdb_text(MDB_NOTFOUND));
  EXPECT_EQ(units(), 0u);
}

TEST_F(TxReads, WalkTransactions)
{
  add_block(2, 1);
  add_block(2, 2);
  std::map<std::string, std::string> seen;
  EXPECT_TRUE(db().for_all_transactions(
      [&](const crypto::hash &h, const transaction &tx) {
        // Keyed by hash, so the test depends on no walk order. A transaction the walk missed would
        // yield an empty string below and fail the comparison.
        seen[hex(h)] = hex(tx_to_blob(tx));
        return true;
      },
      false));
  // Two blocks, each with one miner transaction and two others: 2 * 3 = 6.
  ASSERT_EQ(seen.size(), 6u);
  for (const auto &sb : chain)
    for (const auto &t : sb.txs)
      EXPECT_EQ(seen[hex(t.hash)], hex(t.blob));
  int calls = 0;
  EXPECT_FALSE(db().for_all_transactions(
      [&](const crypto::hash &, const transaction &) {
        ++calls;
        return false;
      },
      true));
  EXPECT_EQ(calls, 1);
}

TEST_F(TxReads, PrunedBlobsFrom)
{
  add_block(2, 1);
  add_block(1, 1);
  std::vector<const stored_tx *> all;
  for (const auto &sb : chain)
    for (const auto &t : sb.txs)
      all.push_back(&t);
  // The leftover entry shows that neither call clears or extends the vector. Asking for 0 blobs
  // succeeds for the same hash that fails when 2 are wanted.
  std::vector<blobdata> out{"x"};
  EXPECT_TRUE(db().get_pruned_tx_blobs_from(make_hash(1), 0, out));
  EXPECT_FALSE(db().get_pruned_tx_blobs_from(make_hash(1), 2, out));
  EXPECT_EQ(out.size(), 1u);
  // A block's last transaction, then the next block's miner transaction.
  out.clear();
  EXPECT_TRUE(db().get_pruned_tx_blobs_from(chain[0].txs[2].hash, 2, out));
  EXPECT_EQ(out, (std::vector<blobdata>{chain[0].txs[2].pruned(), chain[1].txs[0].pruned()}));
  out.clear();
  // The chain holds 3 + 2 = 5 transactions and the start is the fourth, so only two of the three
  // wanted exist. The call returns false but leaves those two in the vector, so a caller must look
  // at the result and not just at the size.
  EXPECT_FALSE(db().get_pruned_tx_blobs_from(all[all.size() - 2]->hash, 3, out));
  EXPECT_EQ(out.size(), 2u);
}

TEST_F(TxReads, AmountOutputIndices)
{
  add_block(2, 1);
  add_block(0, 2);
  // Position i in the result belongs to transaction id 0 + i. The first block takes ids 0 to 2, so
  // entry 3 is the second block's miner transaction.
  const auto lists = db().get_tx_amount_output_indices(0, 4);
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists[0], chain[0].txs[0].amount_indices);
  EXPECT_EQ(lists[2], chain[0].txs[2].amount_indices);
  EXPECT_EQ(lists[3], chain[1].txs[0].amount_indices);
  // Past the last transaction each entry is empty, and there are still n.
  const auto past = db().get_tx_amount_output_indices(3, 3);
  ASSERT_EQ(past.size(), 3u);
  EXPECT_EQ(past[0], chain[1].txs[0].amount_indices);
  EXPECT_TRUE(past[1].empty());
  EXPECT_TRUE(past[2].empty());
  // A gap gives its own empty entry; the next transaction keeps its own list.
  store->write([&] { store->del(store->m_tx_outputs, u64(1)); });
  // With the row of id 1 gone, id 2 must stay at position 2. Moving it up would give a transaction
  // the output indices of another.
  const auto gap = db().get_tx_amount_output_indices(0, 3);
  ASSERT_EQ(gap.size(), 3u);
  EXPECT_EQ(gap[0], chain[0].txs[0].amount_indices);
  EXPECT_TRUE(gap[1].empty());
  EXPECT_EQ(gap[2], chain[0].txs[2].amount_indices);
}

TEST_F(TxReads, KeyImages)
{
  add_block(2, 1);
  add_block(1, 2);
  std::vector<std::string> stored;
  for (const auto &sb : chain)
    for (const auto &t : sb.txs)
      for (const auto &in : t.tx.vin)
        if (const auto *k = std::get_if<txin_to_key>(&in))
        {
          EXPECT_TRUE(db().has_key_image(k->k_image));
          stored.push_back(hoxa::to_hex::string(hoxa::as_byte_span(k->k_image)));
        }
  crypto::key_image absent;
  std::memset(&absent, 0x3c, sizeof(absent));
  EXPECT_FALSE(db().has_key_image(absent));
  std::vector<std::string> walked;
  crypto::key_image first{};
  EXPECT_TRUE(db().for_all_key_images([&](const crypto::key_image &k) {
    if (walked.empty())
      first = k;
    walked.push_back(hoxa::to_hex::string(hoxa::as_byte_span(k)));
    return true;
  }));
  // Both sides are sorted because the walk's order is not part of the check. Comparing vectors
  // rather than sets also catches an image visited twice.
  std::sort(stored.begin(), stored.end());
  std::vector<std::string> sorted = walked;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, stored);
  // Removes an image exactly as the walk delivered it, which shows that the visitor gets the real
  // stored key.
  store->write([&] { store->remove_spent_key(first); });
  EXPECT_FALSE(db().has_key_image(first));
}

// A failed lookup must not read as "not spent", and a failed step must not
// hand the visitor an unset image.
TEST_F(TxReads, KeyImageFaultsThrow)
{
  add_block(2, 1);
  crypto::key_image image;
  std::memcpy(&image, make_hash(0 * 16 + 1, 0x77).data, 32);
  // Without this check the throws below could come from a wrong test image instead of the injected
  // fault.
  ASSERT_TRUE(db().has_key_image(image));
  // MDB_NOTFOUND is left out because it is the normal answer for an unspent image. These codes,
  // two from LMDB and one from the system, mean that the read itself failed.
  for (const int code : {MDB_PAGE_NOTFOUND, MDB_CORRUPTED, EIO})
  {
    {
      fault_guard f(cursor_get_fault, store->m_spent_keys, code);
      EXPECT_THROW(db().has_key_image(image), DB_ERROR) << code;
    }
    {
      // The last argument lets one cursor read through before the fault: the first image reaches
      // the visitor, the second step fails, and calls must stay at 1. The inner scopes end each
      // fault before the next is set.
      fault_guard f(cursor_get_fault, store->m_spent_keys, code, 1);
      int calls = 0;
      EXPECT_EQ(error_of([&] {
                  db().for_all_key_images([&](const crypto::key_image &) {
                    ++calls;
                    return true;
                  });
                }),
                "Failed to enumerate key images")
          << code;
      EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(units(), 0u);
  }
}
}  // namespace
