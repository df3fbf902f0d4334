#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "blockchain_batches/batches_fixture.h"
#include "cryptonote_basic/hardfork.h"

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer a RandomX machine refused large pages is unmapped in a
// way the tool's runtime trips over when several jobs start at once: this
// program asks for none (unless the caller chose otherwise).
[[maybe_unused]] const bool no_large_pages = ::setenv("OSTREL_RANDOMX_UMASK", "1", 0) == 0;
#endif

namespace
{
using namespace cryptonote;
using batchtest::batch_env;
using batchtest::node;

// One thread adds batches while others read the chain through its getters;
// run under ThreadSanitizer in its own build.
TEST(threads, batch_writer_beside_getter_readers)
{
  node n;
  const batch_env &env = batch_env::get();
  const std::uint64_t from = batch_env::base;
  const std::uint64_t to = batch_env::base + 30;
  std::atomic<bool> writing{true};
  std::atomic<int> bad_reads{0};

  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r)
    readers.emplace_back([&, r] {
      std::uint64_t reads = 0;
      while (writing.load() || reads < 10)
      {
        ++reads;
        std::uint64_t top = 0;
        const crypto::hash tail = n.chain.get_tail_id(top);
        if (top + 1 < from || top >= to || tail != env.builder.block_at(top).id)
          ++bad_reads;
        const std::uint64_t h = n.chain.get_current_blockchain_height();
        if (h < from || h > to)
          ++bad_reads;
        if (n.chain.get_block_id_by_height(from - 1 - r) != env.builder.block_at(from - 1 - r).id)
          ++bad_reads;
        if (!n.chain.have_block(env.builder.block_at(from - 1).id))
          ++bad_reads;
        n.chain.get_difficulty_for_next_block();
        n.chain.get_current_cumulative_block_weight_limit();
        n.chain.get_txpool_tx_count(true);
        std::vector<std::pair<blobdata, block>> blocks;
        n.chain.get_blocks(from - 5, 5, blocks);
        if (blocks.size() != 5)
          ++bad_reads;
      }
    });

  bool all_added = true;
  for (std::uint64_t h = from; h < to; h += 5)
  {
    const node::frame f = n.run(h, h + 5);
    all_added = all_added && f.prepared && f.cleaned && f.bvcs.size() == 5;
    for (const block_verification_context &bvc : f.bvcs)
      all_added = all_added && bvc.m_added_to_main_chain;
  }
  writing = false;
  for (std::thread &t : readers)
    t.join();
  EXPECT_TRUE(all_added);
  EXPECT_EQ(0, bad_reads.load());
  EXPECT_EQ(to, n.chain.get_current_blockchain_height());
}

// Batch frames and the single-block frame race for the same heights from two
// threads while a third admits transactions to the pool and a fourth reads
// the chain: every thread finishes, and the chain ends as the builder's.
TEST(threads, batch_and_single_block_frames_beside_the_pool_and_a_reader)
{
  node n;
  const batch_env &env = batch_env::get();
  const std::uint64_t from = batch_env::base;
  const std::uint64_t to = batch_env::base + 40;
  // More frames than blocks: a frame that finds its blocks added is a turn.
  const int turns = 4 * static_cast<int>(to - from);
  std::atomic<bool> writing{true};
  std::atomic<int> bad_reads{0};

  const auto add_in_batches = [&] {
    std::uint64_t h = n.chain.get_current_blockchain_height();
    for (int t = 0; t < turns && h < to; ++t, h = n.chain.get_current_blockchain_height())
      n.run(h, std::min(h + 5, to));
  };
  const auto add_singly = [&] {
    std::uint64_t h = n.chain.get_current_blockchain_height();
    for (int t = 0; t < turns && h < to; ++t, h = n.chain.get_current_blockchain_height())
    {
      const testnode::chain_block &b = env.builder.block_at(h);
      n.chain.prepare_handle_incoming_block_no_preprocess(b.blob.size());
      block_verification_context bvc{};
      pool_supplement s = batchtest::supplement_of(batchtest::entry_of(b));
      n.chain.add_new_block(b.blk, bvc, s);
      n.chain.cleanup_handle_incoming_blocks();
    }
  };
  const auto admit = [&] {
    // `pooled` until its block is in, `second` once the outputs it spends are.
    while (writing.load())
      for (const transaction *t : {&env.pooled, &env.second})
      {
        transaction tx = *t;
        tx_verification_context tvc{};
        n.pool.add_tx(tx, tvc, relay_method::broadcast, false, n.chain.get_hard_fork()->get_current_version());
        n.pool.get_transactions_count(true);
      }
  };
  const auto read = [&] {
    while (writing.load())
    {
      std::uint64_t top = 0;
      const crypto::hash tail = n.chain.get_tail_id(top);
      if (top + 1 < from || top >= to || tail != env.builder.block_at(top).id)
        ++bad_reads;
      n.chain.get_difficulty_for_next_block();
      n.chain.get_txpool_tx_count(true);
    }
  };

  auto finished = std::async(std::launch::async, [&] {
    std::thread batches(add_in_batches), singles(add_singly), admitter(admit), reader(read);
    batches.join();
    singles.join();
    writing = false;
    admitter.join();
    reader.join();
  });
  if (finished.wait_for(std::chrono::seconds(300)) != std::future_status::ready)
  {
    ADD_FAILURE() << "the frames, the pool and the reader did not all finish: their locks deadlocked";
    // Threads stuck on each other's locks can neither be joined nor left.
    std::_Exit(1);
  }
  EXPECT_EQ(0, bad_reads.load());
  ASSERT_EQ(to, n.chain.get_current_blockchain_height());
  for (std::uint64_t h = from; h < to; ++h)
    EXPECT_EQ(env.builder.block_at(h).id, n.chain.get_block_id_by_height(h)) << h;
}
} // namespace
