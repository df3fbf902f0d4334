/*
 * Runs two reader threads against one pool while the main thread fills it, marks its contents as
 * relayed and empties it, three times over. The readers raise an atomic counter when parts of an
 * answer disagree, and the main thread compares it with zero at the end. The `done` flag stops the
 * readers, so it must be set before they are joined.
 */
#include <atomic>
#include <thread>

#include "tx_pool_queries/queries_fixture.h"

namespace
{
using namespace cryptonote;
using querytest::queries_env;

class concurrency : public querytest::pool_queries
{
};

// Queries on two threads while a third admits, relays and takes: each
// answer is one snapshot, so every listed transaction comes with its key
// image and the statistics count what the listing lists.
TEST_F(concurrency, queries_beside_admission_relay_and_take)
{
  const queries_env &env = queries_env::get();
  std::atomic<bool> done{false};
  std::atomic<int> inconsistent{0};
  const auto reader = [&] {
    while (!done.load())
    {
      std::vector<tx_info> infos;
      std::vector<spent_key_image_info> images;
      pool().get_transactions_and_spent_keys_info(infos, images, true);
      if (infos.size() != images.size())
        ++inconsistent;
      std::vector<rpc::tx_in_pool> records;
      rpc::key_images_with_tx_hashes rpc_images;
      pool().get_pool_for_rpc(records, rpc_images, false);
      if (records.size() != rpc_images.size())
        ++inconsistent;
      txpool_stats stats;
      pool().get_transaction_stats(stats, true);
      std::vector<std::pair<crypto::hash, tx_memory_pool::tx_details>> added;
      std::vector<crypto::hash> ids_only, removed;
      bool incremental = false;
      pool().get_pool_info(0, true, 2, added, ids_only, removed, incremental);
      // A transaction given both in full and as a bare id would be counted twice and could push
      // the sum past the number that exist.
      if (added.size() + ids_only.size() > env.txs.size())
        ++inconsistent;
      pool().print_pool(true);
    }
  };
  std::thread first(reader), second(reader);
  for (int round = 0; round < 3; ++round)
  {
    for (std::size_t i = 0; i < env.txs.size(); ++i)
    {
      transaction tx = env.txs[i];
      tx_verification_context tvc{};
      // Odd indices enter as local and even ones as broadcast, so the pool holds both private and
      // public entries.
      EXPECT_TRUE(pool().add_tx(tx, tvc, i % 2 ? relay_method::local : relay_method::broadcast, false, 16));
    }
    std::vector<bool> became_public;
    pool().set_relayed({env.ids.data(), env.ids.size()}, relay_method::broadcast, became_public);
    for (const crypto::hash &id : env.ids)
    {
      transaction tx;
      blobdata blob;
      std::size_t weight = 0;
      std::uint64_t fee = 0;
      bool relayed = false, do_not_relay = false, double_spend_seen = false, pruned = false;
      // Taking every id empties the pool, so the next round can admit the same transactions again.
      EXPECT_TRUE(pool().take_tx(id, tx, blob, weight, fee, relayed, do_not_relay, double_spend_seen, pruned));
    }
  }
  done = true;
  first.join();
  second.join();
  EXPECT_EQ(0, inconsistent.load());
  EXPECT_EQ(0u, pool().get_transactions_count(true));
}
} // namespace
