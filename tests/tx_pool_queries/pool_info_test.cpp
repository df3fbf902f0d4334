/*
 * Checks what the pool answers when asked for changes since a given time: either the whole pool,
 * or only what was added and removed since then. The cases set the fake clock, change the pool,
 * and read the answer through one helper that gathers the outputs in a struct. The clock has to be
 * moved before each change, because the times of the changes are what `since` is compared with.
 * Rows written straight to the store enter the pool's index through init, so that call comes after
 * them.
 */
#include <algorithm>

#include "tx_pool_queries/queries_fixture.h"

namespace
{
using namespace cryptonote;
using querytest::queries_env;

constexpr std::time_t t0 = 1700000000;

class pool_info : public querytest::pool_queries
{
protected:
  struct result
  {
    std::vector<std::pair<crypto::hash, tx_memory_pool::tx_details>> added;
    std::vector<crypto::hash> ids_only;
    std::vector<crypto::hash> removed;
    // False when the answer is the whole pool, true when it holds only the changes since the given
    // time.
    bool incremental = false;
  };
  result info(std::time_t since, bool sensitive, std::size_t max_full)
  {
    result r;
    // Stale output is cleared first.
    r.ids_only.push_back(crypto::null_hash);
    // With a null hash in both id lists beforehand, an expected empty list also proves that the
    // call cleared them.
    r.removed.push_back(crypto::null_hash);
    EXPECT_TRUE(pool().get_pool_info(since, sensitive, max_full, r.added, r.ids_only, r.removed, r.incremental));
    return r;
  }
  // Removes transfer i from the pool; the outputs are dropped, since only the recorded removal
  // matters. A failed assertion here leaves this helper, not the calling test.
  void take(std::size_t i)
  {
    transaction tx;
    blobdata blob;
    std::size_t weight = 0;
    std::uint64_t fee = 0;
    bool relayed = false, do_not_relay = false, double_spend_seen = false, pruned = false;
    ASSERT_TRUE(pool().take_tx(queries_env::get().ids[i], tx, blob, weight, fee, relayed, do_not_relay,
                               double_spend_seen, pruned));
  }
  static std::vector<crypto::hash> sorted(std::vector<crypto::hash> ids)
  {
    std::sort(ids.begin(), ids.end(),
              [](const crypto::hash &a, const crypto::hash &b) { return std::memcmp(&a, &b, sizeof(a)) < 0; });
    return ids;
  }
  // Keeps the order of `added`, so a comparison with the store's order stays meaningful.
  static std::vector<crypto::hash> ids_of(const result &r)
  {
    std::vector<crypto::hash> out;
    for (const auto &a : r.added)
      out.push_back(a.first);
    return out;
  }
};

// The whole pool: full details for the first `max_full` visible ids in the
// store's order, only the ids of the rest.
TEST_F(pool_info, whole_pool_split_at_max_full)
{
  chaintest::test_now = t0;
  fill_all_methods();
  for (const bool sensitive : {false, true})
  {
    SCOPED_TRACE(sensitive);
    std::vector<crypto::hash> all;
    // Serves as the reference for both which ids are visible and their order.
    pool().get_transaction_hashes(all, sensitive);
    ASSERT_EQ(sensitive ? 6u : 2u, all.size());
    for (const std::size_t max_full : {std::size_t(0), std::size_t(1), std::size_t(100)})
    {
      SCOPED_TRACE(max_full);
      const result r = info(0, sensitive, max_full);
      EXPECT_FALSE(r.incremental);
      // With six visible ids, a limit of 1 gives one full entry and five bare ids; a limit of 100
      // is cut to 6 and leaves no bare ids.
      const std::size_t full = std::min(max_full, all.size());
      EXPECT_EQ(std::vector<crypto::hash>(all.begin(), all.begin() + full), ids_of(r));
      EXPECT_EQ(std::vector<crypto::hash>(all.begin() + full, all.end()), r.ids_only);
      EXPECT_TRUE(r.removed.empty());
      for (const auto &a : r.added)
        EXPECT_EQ(queries_env::get().blobs.at(index_of(a.first)), a.second.blob);
    }
  }
}

// Incremental only after both trackings started and strictly after the later
// start; removals since then, private ones only with sensitive data.
TEST_F(pool_info, incremental_removals)
{
  chaintest::test_now = t0;
  fill_all_methods();
  // Added at t0, nothing removed yet.
  EXPECT_FALSE(info(t0 + 1, true, 100).incremental);

  // The first removal starts the second tracking, at t0 + 10; the additions have been tracked
  // since t0, so this is the later start.
  chaintest::test_now = t0 + 10;
  take(4);
  chaintest::test_now = t0 + 20;
  take(3);
  take(5);
  chaintest::test_now = t0 + 30;

  // Asking from exactly t0 + 10 is not strictly after that start, so the three remaining transfers
  // come back as a whole pool.
  const result at_start = info(t0 + 10, true, 100);
  EXPECT_FALSE(at_start.incremental);
  EXPECT_EQ(3u, at_start.added.size() + at_start.ids_only.size());
  EXPECT_TRUE(at_start.removed.empty());

  const std::vector<crypto::hash> &ids = queries_env::get().ids;
  struct incremental_case
  {
    std::time_t since;
    bool sensitive;
    std::vector<crypto::hash> removed;
  };
  // Transfer 4 left at t0 + 10 and is too early for all four cases. Transfers 3 and 5 left at t0 +
  // 20, which `since` = t0 + 20 still includes and t0 + 21 does not. Transfer 3 is private, so the
  // first case lacks it.
  const incremental_case cases[] = {
      {t0 + 11, false, {ids[5]}},
      {t0 + 11, true, {ids[3], ids[5]}},
      {t0 + 20, true, {ids[3], ids[5]}},
      {t0 + 21, true, {}},
  };
  for (const incremental_case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.since - t0) + (c.sensitive ? " sensitive" : ""));
    const result r = info(c.since, c.sensitive, 100);
    EXPECT_TRUE(r.incremental);
    EXPECT_TRUE(r.added.empty());
    EXPECT_TRUE(r.ids_only.empty());
    EXPECT_EQ(c.removed, r.removed);
  }
}
// Additions since a time: a transaction that became public, in full up to
// `max_full`; one admitted privately only with sensitive data.
TEST_F(pool_info, incremental_additions)
{
  const std::vector<crypto::hash> &ids = queries_env::get().ids;
  chaintest::test_now = t0;
  put_transfer(3, relay_method::embargo);
  put_transfer(4, relay_method::broadcast);
  put_transfer(5, relay_method::local);
  ASSERT_TRUE(pool().init(0, false));
  chaintest::test_now = t0 + 10;
  // Without a removal the answer could not be incremental. This one lies before the t0 + 15 asked
  // for below, so `removed` stays empty.
  take(4);
  chaintest::test_now = t0 + 20;
  std::vector<bool> became_public;
  pool().set_relayed({&ids[3], 1}, relay_method::broadcast, became_public);
  ASSERT_EQ(std::vector<bool>{true}, became_public);
  chaintest::test_now = t0 + 25;
  transaction admitted = queries_env::get().txs[6];
  tx_verification_context tvc{};
  ASSERT_TRUE(pool().add_tx(admitted, tvc, relay_method::local, false, 16));
  ASSERT_TRUE(tvc.m_added_to_pool);

  // The added map has no order of its own: which ones come in full is not
  // fixed, only how many.
  struct added_case
  {
    bool sensitive;
    std::size_t max_full;
    // Ids expected in the answer, whether in full or as a bare id.
    std::vector<crypto::hash> added;
  };
  const added_case cases[] = {
      {false, 100, {ids[3]}},
      {false, 0, {ids[3]}},
      {true, 100, {ids[3], ids[6]}},
      {true, 1, {ids[3], ids[6]}},
  };
  for (const added_case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.sensitive) + " " + std::to_string(c.max_full));
    // Transfer 5 was indexed at t0, before this time, so it is absent even with sensitive data.
    const result r = info(t0 + 15, c.sensitive, c.max_full);
    ASSERT_TRUE(r.incremental);
    EXPECT_TRUE(r.removed.empty());
    // With a limit of 1 and two additions, one comes in full and the other must be among the bare
    // ids.
    EXPECT_EQ(std::min(c.max_full, c.added.size()), r.added.size());
    std::vector<crypto::hash> all = ids_of(r);
    all.insert(all.end(), r.ids_only.begin(), r.ids_only.end());
    EXPECT_EQ(sorted(c.added), sorted(all));
  }
}
} // namespace
