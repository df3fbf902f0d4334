// The rules of the kept replay states: which one a replay resumes from,
// what drops them, how many are held, who they are lent to, and readers on
// several threads.
#include <atomic>
#include <memory>
#include <new>
#include <thread>

#include "htp_replay/heap_seams.h"
#include "htp_replay/replay_answers.h"

using namespace replaytest;

namespace
{
// 100 full rounds three minutes apart, 301 blocks.
struct cached_chain : ::testing::Test
{
  void SetUp() override
  {
    chain.append_full(100, 180);
    reference = replayed_fully(chain.store, chain.tip());
  }

  // Whether a replay to the tip reads the block at `height`: the store
  // throws when it does.
  bool reads_block(std::uint64_t height)
  {
    chain.store.fail_block_read_at = height;
    bool read = false;
    try
    {
      State s;
      EXPECT_TRUE(load_parent(chain.store, chain.tip(), s));
      EXPECT_EQ(describe(s), replayed_fully_unfailing());
    }
    catch (const std::runtime_error &)
    {
      read = true;
    }
    chain.store.fail_block_read_at.reset();
    return read;
  }

  std::string replayed_fully_unfailing()
  {
    const auto failing = chain.store.fail_block_read_at;
    chain.store.fail_block_read_at.reset();
    const std::string text = replayed_fully(chain.store, chain.tip());
    chain.store.fail_block_read_at = failing;
    return text;
  }

  history chain;
  std::string reference;
};

TEST_F(cached_chain, ResumesFromTheLatestStateStillOnTheChain)
{
  replay_cache cache(60, 32, 4);
  cache.attach(chain.store);
  EXPECT_TRUE(reads_block(10));  // nothing kept yet: from genesis
  EXPECT_EQ(replayed(chain.store, chain.tip()), reference);
  // The tip's state answers without a block read.
  EXPECT_FALSE(reads_block(1));
  EXPECT_FALSE(reads_block(300));

  // Two rounds replaced at the store, no one told: the tip's state no longer
  // serves, the one after block 240 does.
  for (int i = 0; i < 6; ++i)
    chain.pop();
  chain.append_full(2, 200);
  EXPECT_TRUE(reads_block(241));
  EXPECT_FALSE(reads_block(239));

  // Cut back below 200 blocks: the state after block 180 serves.
  cache.invalidate_from(200);
  EXPECT_TRUE(reads_block(181));
  EXPECT_FALSE(reads_block(179));

  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_TRUE(reads_block(1));
}

TEST_F(cached_chain, InvalidationDropsTheStatesCoveringTheCut)
{
  replay_cache cache(60, 32, 4);
  cache.attach(chain.store);
  EXPECT_EQ(replayed(chain.store, chain.tip()), reference);
  // After blocks 61, 121, 181, 241 (each the end of a round crossing a
  // multiple of 60) and at the tip, 301.
  EXPECT_EQ(cache.size(), 5u);
  cache.invalidate_from(301);
  EXPECT_EQ(cache.size(), 5u);
  cache.invalidate_from(300);
  EXPECT_EQ(cache.size(), 4u);
  cache.invalidate_from(121);
  EXPECT_EQ(cache.size(), 2u);
  cache.invalidate_from(0);
  EXPECT_EQ(cache.size(), 0u);
}

TEST_F(cached_chain, HoldsTheSpacedStatesNearestTheTipAndTheLatestTips)
{
  replay_cache cache(15, 3, 2);
  cache.attach(chain.store);
  for (int i = 0; i < 40; ++i)
  {
    chain.append(i % 3 ? 7 : 3, chain.last_time() + 180);
    EXPECT_EQ(replayed(chain.store, chain.tip()), replayed_fully(chain.store, chain.tip()));
    EXPECT_LE(cache.size(), 5u);
  }
  // The three spaced states lie within the last 45 blocks or so: a replay
  // after popping five rounds (13 blocks) reads nothing below them.
  for (int i = 0; i < 13; ++i)
    chain.pop();
  chain.store.fail_block_read_at = chain.store.height() - 60;
  State s;
  EXPECT_TRUE(load_parent(chain.store, chain.tip(), s));
  chain.store.fail_block_read_at.reset();
  EXPECT_EQ(describe(s), replayed_fully(chain.store, chain.tip()));
}

// The first replay of a chain holds no more states while it walks than the
// cache keeps: its peak heap is the same for a chain four times as long.
TEST(replay_memory, first_replay_flat_in_the_chain_length)
{
  std::size_t peaks[2] = {};
  for (const unsigned rounds : {100u, 400u})
  {
    SCOPED_TRACE(rounds);
    history chain;
    chain.append_full(rounds, 180);
    replay_cache cache(3, 4, 2);
    cache.attach(chain.store);
    const crypto::hash tip = chain.tip();
    const std::size_t base = reset_heap_peak();
    {
      State s;
      ASSERT_TRUE(load_parent(chain.store, tip, s));
    }
    peaks[rounds == 400u] = heap_peak() - base;
  }
  EXPECT_LT(peaks[1], peaks[0] + peaks[0] / 4) << peaks[0] << " then " << peaks[1];
}

// The libraries' nothrow allocations pass through the measured heap as well.
TEST(replay_memory, nothrow_allocations_are_measured)
{
  const std::size_t base = reset_heap_peak();
  std::unique_ptr<char[]> block(new (std::nothrow) char[1 << 20]);
  ASSERT_NE(nullptr, block);
  EXPECT_GE(heap_peak() - base, std::size_t{1} << 20);
}

TEST_F(cached_chain, FilledOnlyBySuccessfulReplays)
{
  replay_cache cache(60, 32, 4);
  cache.attach(chain.store);
  EXPECT_EQ(replayed(chain.store, chain.genesis()), "false");
  EXPECT_EQ(cache.size(), 0u);
  // A round the replay refuses on top: its time is not above the last one.
  chain.append(7, chain.last_time());
  EXPECT_EQ(replayed(chain.store, chain.tip()), "false");
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(replayed_fully(chain.store, chain.tip()), "false");
  // A store read that fails leaves nothing kept either.
  chain.pop();
  chain.pop();
  chain.pop();
  chain.store.fail_block_read_at = 250;
  State fresh;
  EXPECT_THROW(load_parent(chain.store, chain.tip(), fresh), std::runtime_error);
  chain.store.fail_block_read_at.reset();
  EXPECT_EQ(cache.size(), 0u);
}

TEST_F(cached_chain, LentToOneStoreAtATime)
{
  history other;
  other.append_full(3, 180);
  {
    replay_cache first(60, 32, 4), second(60, 32, 4);
    first.attach(chain.store);
    EXPECT_EQ(replayed(chain.store, chain.tip()), reference);
    EXPECT_EQ(first.size(), 5u);
    // Another cache for the same store takes its place.
    second.attach(chain.store);
    EXPECT_EQ(replayed(chain.store, chain.tip()), reference);
    EXPECT_EQ(second.size(), 5u);
    // Detaching the replaced one leaves the other lent.
    first.detach();
    EXPECT_EQ(replayed(other.store, other.tip()), replayed_fully(other.store, other.tip()));
    first.attach(other.store);
    EXPECT_EQ(replayed(other.store, other.tip()), replayed_fully(other.store, other.tip()));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 5u);
  }
  // Destroyed caches are lent to no one: replays keep nothing and still
  // answer.
  EXPECT_EQ(replayed(chain.store, chain.tip()), reference);
  EXPECT_EQ(replayed(other.store, other.tip()), replayed_fully(other.store, other.tip()));
}

TEST_F(cached_chain, ReadersOnSeveralThreads)
{
  replay_cache cache(20, 4, 2);
  cache.attach(chain.store);
  const crypto::hash tip = chain.tip();
  std::atomic<bool> stop{false};
  std::atomic<unsigned> wrong{0}, done{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r)
    readers.emplace_back([&] {
      for (int i = 0; i < 40; ++i)
        if (replayed(chain.store, tip) != reference)
          ++wrong;
      ++done;
    });
  // Cuts and clears meanwhile: each reader still gets its own answer right.
  std::thread cutter([&] {
    for (std::uint64_t i = 0; !stop; ++i)
    {
      if (i % 3 == 0)
        cache.clear();
      else
        cache.invalidate_from(300 - (i % 200));
      std::this_thread::yield();
    }
  });
  for (std::thread &t : readers)
    t.join();
  stop = true;
  cutter.join();
  EXPECT_EQ(done.load(), 4u);
  EXPECT_EQ(wrong.load(), 0u);
  EXPECT_LE(cache.size(), 6u);
}
}  // namespace
