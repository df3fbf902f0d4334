/*
 * Checks the pool's locking: two writer threads repeatedly add and take out one transaction each,
 * while a reader queries the same pool. The threads report through the atomic failure counter,
 * which the main thread checks after joining them. The writers are joined before the reader is
 * told to stop, so reads go on until the last removal.
 */
#include <atomic>
#include <thread>

#include "tx_pool_admission/admission_fixture.h"

namespace
{
using namespace cryptonote;
using admittest::admission_env;
using admittest::id_of;

class concurrency : public admittest::admission
{
};

// Two threads admit and take out their own transactions while a third
// reads the pool: every round ends with the pool as it began.
TEST_F(concurrency, admission_and_take_on_threads)
{
  const admission_env &txs = admission_env::get();
  constexpr int rounds = 6;
  std::atomic<int> failures{0};
  std::atomic<bool> done{false};

  const auto cycle = [&](const transaction &source, relay_method method) {
    for (int i = 0; i < rounds; ++i)
    {
      // A fresh copy each round, since the source is shared and const.
      transaction tx = source;
      const crypto::hash id = id_of(tx);
      const blobdata blob = tx_to_blob(tx);
      tx_verification_context tvc{};
      if (!pool().add_tx(tx, id, blob, get_transaction_weight(tx, blob.size()), tvc, method, false, version))
        ++failures;
      transaction out;
      blobdata out_blob;
      std::size_t weight = 0;
      std::uint64_t fee = 0;
      bool relayed, do_not_relay, double_spend_seen, pruned;
      if (!pool().take_tx(id, out, out_blob, weight, fee, relayed, do_not_relay, double_spend_seen, pruned))
        ++failures;
    }
  };
  std::thread reader([&] {
    std::uint64_t last = 0;
    while (!done)
    {
      const std::uint64_t cookie = pool().cookie();
      // Equal values are fine between changes; only a step backwards counts as a failure.
      if (cookie < last)
        ++failures;
      last = cookie;
      pool().get_txpool_weight();
      pool().have_tx(id_of(txs.a), relay_category::all);
      pool().have_tx_keyimges_as_spent(txs.b, id_of(txs.b));
      // Zero means the configured maximum. A transaction pruned between a writer's add and take
      // would make that take fail.
      pool().prune(0);
    }
  });
  std::thread first(cycle, std::cref(txs.a), relay_method::broadcast);
  std::thread second(cycle, std::cref(txs.c), relay_method::embargo);
  first.join();
  second.join();
  done = true;
  reader.join();

  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(0u, pool().get_txpool_weight());
  EXPECT_EQ(0u, chain().get_txpool_tx_count(true));
  EXPECT_FALSE(pool().have_tx_keyimges_as_spent(txs.b, id_of(txs.b)));
}
} // namespace
