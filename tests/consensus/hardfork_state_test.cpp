/*
 * Runs the hard-fork state against a temporary block store and checks which version it demands as
 * the chain grows, votes, rescans, reorganises and loses blocks. The helpers layer up: next_block
 * builds on the store's top, append has the state check that block, and store_block writes the
 * rows and records the vote in one write transaction. State and store advance together, so a test
 * that changes the store directly must then tell the state, by reorganising or by reporting popped
 * blocks. The store is declared before the state that works on it and so outlives it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "dns/log_capture.h"
#include "hardforks/hardforks.h"
#include "support/temp_lmdb_store.h"

using chaintest::temp_lmdb_store;
using cryptonote::HardFork;

namespace
{
// Seconds in 365.25 days: 365.25 * 86400 = 31557600, and half of that below.
constexpr std::int64_t year = 31557600;
constexpr std::int64_t half_year = 15778800;

cryptonote::block make_block(std::uint8_t major, std::uint8_t minor)
{
  cryptonote::block b;
  b.major_version = major;
  b.minor_version = minor;
  b.miner_tx.version = 1;
  // next_block overwrites vin[0] in place, so this one input has to exist.
  b.miner_tx.vin.push_back(cryptonote::txin_gen{0});
  return b;
}

// The next block on the store's chain: its parent the top block, its own
// height in the miner input and the timestamp, so that no two are alike.
cryptonote::block next_block(const temp_lmdb_store &store, std::uint8_t major, std::uint8_t minor)
{
  cryptonote::block b = make_block(major, minor);
  // The number of stored blocks is also the height of the block about to be built.
  const std::uint64_t height = store.height();
  // An empty store has no top block to ask for, so the first block keeps its default parent hash.
  if (height > 0)
    b.prev_id = store.top_block_hash();
  b.timestamp = height;
  b.miner_tx.vin[0] = cryptonote::txin_gen{height};
  return b;
}

// Writes the block's rows at the top; `hf`, when given, records it in the
// same write transaction, and a block it refuses is not stored.
bool store_block(temp_lmdb_store &store, const cryptonote::block &b, HardFork *hf)
{
  // A private exception type is the way out of the write callback. Catching just this type turns a
  // refusal into false, while real store errors still reach the test.
  struct refused
  {
  };
  const std::uint64_t height = store.height();
  try
  {
    store.write([&] {
      store.add_block_metadata(b, 1, 1, height + 1, cryptonote::genesis_amount, 0, cryptonote::get_block_hash(b),
                               false);
      // The rows are already written at this point, so a refusal has to leave by exception for the
      // transaction to drop them. A plain return would let them be kept.
      if (hf && !hf->add(b, height))
        throw refused{};
    });
  }
  catch (const refused &)
  {
    return false;
  }
  return true;
}

// Loads the built-in mainnet rows in table order, then calls init(), which has to see the full
// list. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<HardFork> mainnet_state(temp_lmdb_store &store)
{
  auto hf = std::make_unique<HardFork>(store, 1, mainnet_hard_fork_version_1_till, year, half_year, 10080, 80);
  for (std::size_t i = 0; i < num_mainnet_hard_forks; ++i)
  {
    const hardfork_t &r = mainnet_hard_forks[i];
    EXPECT_TRUE(hf->add_fork(r.version, r.height, r.threshold, r.time));
  }
  hf->init();
  return hf;
}

// Two versions, the second needing half of a four-block window from height 10.
std::unique_ptr<HardFork> voting_state(temp_lmdb_store &store)
{
  // Version 2 asks for 50 percent of a window of four, which is two votes. Both rows give their
  // own threshold, so the default of 80 plays no part.
  auto hf = std::make_unique<HardFork>(store, 1, 0, 1000, 500, 4, 80);
  EXPECT_TRUE(hf->add_fork(1, 0, 0, 100));
  EXPECT_TRUE(hf->add_fork(2, 10, 50, 200));
  hf->init();
  return hf;
}

// Stores a block the way the chain does: checked, then its rows and state.
bool append(temp_lmdb_store &store, HardFork &hf, std::uint8_t major, std::uint8_t minor)
{
  const auto b = next_block(store, major, minor);
  // A block of the wrong version stops here with nothing written. The result is false too when the
  // state refuses the block while it is being stored.
  if (!hf.check(b))
    return false;
  return store_block(store, b, &hf);
}

// Grows the chain in one batch, as a sync does.
void grow_mainnet(temp_lmdb_store &store, HardFork &hf, std::uint64_t to_height)
{
  ASSERT_TRUE(store.batch_start(0, 0));
  while (store.height() < to_height)
  {
    // Read again for every block, because the required version moves during the loop: 1 at height
    // 0, 16 from height 1, 17 from height 10000. Using it as the minor version as well meets the
    // rule that a vote may not be below the version.
    const std::uint8_t v = hf.get_current_version();
    ASSERT_TRUE(append(store, hf, v, v)) << store.height();
  }
  store.batch_stop();
}

// Eight blocks without a vote, two voting blocks that switch the version
// from height 10, and three blocks of the new version.
void grow_voted_chain(temp_lmdb_store &store, HardFork &hf)
{
  // Heights 0 to 7. The votes at heights 8 and 9 then make the last four blocks (6 to 9) hold two
  // votes of four, so the block at height 10 must already be version 2. The chain ends with 13
  // blocks, top height 12.
  for (int h = 0; h < 8; ++h)
    ASSERT_TRUE(append(store, hf, 1, 1));
  for (int h = 0; h < 2; ++h)
    ASSERT_TRUE(append(store, hf, 1, 2));
  for (int h = 0; h < 3; ++h)
    ASSERT_TRUE(append(store, hf, 2, 2));
  ASSERT_EQ(hf.get_current_version(), 2);
}

// Gives back the message of the exception the constructor throws, for comparison as a whole. A
// constructor that succeeds reaches the final return instead.
std::string thrown_text(std::uint64_t window, std::uint8_t percent)
{
  temp_lmdb_store store;
  try
  {
    HardFork hf(store, 1, 0, 0, 0, window, percent);
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "";
}
}  // namespace

TEST(HardForkState, ConstructorRefusals)
{
  EXPECT_EQ(thrown_text(0, 80), "window_size needs to be strictly positive");
  // Both arguments are bad here, and the window message shows that the window is tested first.
  EXPECT_EQ(thrown_text(0, 101), "window_size needs to be strictly positive");
  EXPECT_EQ(thrown_text(1, 101), "default_threshold_percent needs to be between 0 and 100");
  EXPECT_EQ(thrown_text(1, 100), "");
}

// Rows must rise strictly in version, height and time, and a threshold may not exceed 100.
TEST(HardForkState, AddForkOrder)
{
  temp_lmdb_store store;
  HardFork hf(store, 1, 0, year, half_year, 10, 80);
  EXPECT_FALSE(hf.add_fork(0, 0, 0, 1));
  EXPECT_TRUE(hf.add_fork(5, 100, 0, 10));
  // Measured against the accepted row {5, 100, 0, 10}, these repeat its version, height or time,
  // ask for 101 percent, or go back to version 4. Apart from that one field, each row would be
  // acceptable.
  const struct
  {
    std::uint8_t version;
    std::uint64_t height;
    std::uint8_t threshold;
    std::int64_t time;
  } refused[] = {{5, 101, 0, 11}, {6, 100, 0, 11}, {6, 101, 0, 10}, {6, 101, 101, 11}, {4, 101, 0, 11}};
  for (const auto &r : refused)
    EXPECT_FALSE(hf.add_fork(r.version, r.height, r.threshold, r.time)) << int(r.version) << " " << r.height;
  // The overload without a threshold. Height 101 and time 11 are one above the last accepted row,
  // so this passes only if the refused rows left nothing behind.
  EXPECT_TRUE(hf.add_fork(6, 101, 11));
  hf.init();
  std::uint32_t window, votes, threshold;
  std::uint64_t earliest;
  std::uint8_t voting;
  hf.get_voting_info(6, window, votes, threshold, earliest, voting);
  EXPECT_EQ(earliest, 101u);
  EXPECT_EQ(voting, 6);
}

TEST(HardForkState, MainnetScheduleFromAnEmptyStore)
{
  temp_lmdb_store store;
  auto hf = mainnet_state(store);
  EXPECT_EQ(hf->get_current_version(), 1);
  EXPECT_EQ(hf->get(0), 1);
  // 255 marks a height beyond the next block. With an empty store the next block is 0, so 1 is
  // already too far; after 10000 blocks, 10000 has an answer and 10001 does not.
  EXPECT_EQ(hf->get(1), 255);
  EXPECT_EQ(hf->get_next_version(), 16);

  // Minor version 0 votes for 1; a vote below the version is refused.
  EXPECT_TRUE(hf->check(make_block(1, 0)));
  // Version 16 starts at height 1, so it is still too early for the first block.
  EXPECT_FALSE(hf->check(make_block(16, 16)));
  ASSERT_TRUE(append(store, *hf, 1, 0));
  EXPECT_EQ(hf->get_current_version(), 16);
  EXPECT_FALSE(hf->check(make_block(16, 15)));
  EXPECT_FALSE(hf->add(16, 15, 1));
  EXPECT_TRUE(hf->check(make_block(16, 16)));
  // Judges the block for the height given, not for the top of the chain, so version 17 can be
  // tested here with one block stored.
  EXPECT_TRUE(hf->check_for_height(make_block(17, 17), 10000));
  EXPECT_FALSE(hf->check_for_height(make_block(17, 17), 9999));

  // Leaves heights 0 to 9999 stored. The current version is the one for the next block, 10000,
  // which is why it reads 17 while the top block is recorded as 16.
  grow_mainnet(store, *hf, 10000);
  EXPECT_EQ(hf->get_current_version(), 17);
  EXPECT_EQ(hf->get(0), 1);
  EXPECT_EQ(hf->get(9999), 16);
  EXPECT_EQ(hf->get(10000), 17);
  EXPECT_EQ(hf->get(10001), 255);
  EXPECT_EQ(store.get_hard_fork_version(9999), 16);
  EXPECT_EQ(hf->get_block_version(0), 1);
  EXPECT_EQ(hf->get_block_version(5), 16);
}

TEST(HardForkState, MainnetQueries)
{
  temp_lmdb_store store;
  auto hf = mainnet_state(store);
  // A version without a row has no earliest height, which is reported as the largest value.
  EXPECT_EQ(hf->get_earliest_ideal_height_for_version(18), UINT64_MAX);
  EXPECT_EQ(hf->get_earliest_ideal_height_for_version(17), 10000u);
  EXPECT_EQ(hf->get_earliest_ideal_height_for_version(16), 1u);
  EXPECT_EQ(hf->get_earliest_ideal_height_for_version(1), 0u);
  EXPECT_EQ(hf->get_ideal_version(), 17);
  const struct
  {
    std::uint64_t height;
    std::uint8_t version;
  } ideal[] = {{0, 1}, {1, 16}, {9999, 16}, {10000, 17}};
  for (const auto &c : ideal)
    EXPECT_EQ(hf->get_ideal_version(c.height), c.version) << c.height;

  // Time of the last mainnet row. The state changes exactly half a year and a year after it:
  // 1794931200 + 15778800 = 1810710000 and 1794931200 + 31557600 = 1826488800. The cases one
  // second earlier pin both edges.
  const std::int64_t last = 1794931200;
  const struct
  {
    std::int64_t time;
    HardFork::State state;
  } states[] = {{0, HardFork::Ready},
                {last + half_year - 1, HardFork::Ready},
                {1810710000, HardFork::UpdateNeeded},  // 2027-05-19 07:00:00 UTC
                {last + year - 1, HardFork::UpdateNeeded},
                {1826488800, HardFork::LikelyForked}};  // 2027-11-17 22:00:00 UTC
  for (const auto &c : states)
    EXPECT_EQ(hf->get_state(c.time), c.state) << c.time;

  temp_lmdb_store other;
  // No rows are added, so the constructor's version 1 is all there is, and no clock time, however
  // late, asks for an update.
  HardFork single(other, 1, 0, 1, 1, 10, 80);
  single.init();
  EXPECT_EQ(single.get_state(INT64_MAX), HardFork::Ready);
  EXPECT_EQ(single.get_ideal_version(5), 1);
}

TEST(HardForkState, VotesSwitchVersionAndSlide)
{
  temp_lmdb_store store;
  auto hf = voting_state(store);
  for (int h = 0; h < 9; ++h)
    ASSERT_TRUE(append(store, *hf, 1, 1));
  // Votes above the last row count for it; one vote is not enough.
  ASSERT_TRUE(append(store, *hf, 1, 9));
  EXPECT_EQ(hf->get_current_version(), 1);
  std::uint32_t window, votes, threshold;
  std::uint64_t earliest;
  std::uint8_t voting;
  EXPECT_FALSE(hf->get_voting_info(2, window, votes, threshold, earliest, voting));
  EXPECT_EQ(window, 4u);
  EXPECT_EQ(votes, 1u);
  // The threshold agrees with the row of the version in force: 0 percent while version 1 holds,
  // then 50 percent of four, so 2, after the switch.
  EXPECT_EQ(threshold, 0u);
  EXPECT_EQ(earliest, 10u);
  EXPECT_EQ(voting, 2);
  // The block that voted 9 was counted for version 2, the last row, so version 9 itself has no
  // votes.
  hf->get_voting_info(9, window, votes, threshold, earliest, voting);
  EXPECT_EQ(votes, 0u);
  EXPECT_EQ(earliest, UINT64_MAX);

  ASSERT_TRUE(append(store, *hf, 1, 2));  // height 10: two of four now
  EXPECT_EQ(hf->get_current_version(), 2);
  EXPECT_TRUE(hf->get_voting_info(2, window, votes, threshold, earliest, voting));
  EXPECT_EQ(votes, 2u);
  EXPECT_EQ(threshold, 2u);
  // The vote at height 10 takes effect from height 11, so another version 1 block is refused
  // there. The recorded versions below show the same edge.
  EXPECT_FALSE(append(store, *hf, 1, 2));
  ASSERT_TRUE(append(store, *hf, 2, 2));
  EXPECT_EQ(store.get_hard_fork_version(10), 1);
  EXPECT_EQ(store.get_hard_fork_version(11), 2);

  // The window never holds more than four votes.
  for (int h = 0; h < 6; ++h)
    ASSERT_TRUE(append(store, *hf, 2, 2));
  // Votes count for the version asked about and those above it, so four votes for 2 are also four
  // for 1.
  hf->get_voting_info(1, window, votes, threshold, earliest, voting);
  EXPECT_EQ(window, 4u);
  EXPECT_EQ(votes, 4u);
}

TEST(HardForkState, VotesBeforeTheForkHeightDoNotSwitch)
{
  temp_lmdb_store store;
  auto hf = voting_state(store);
  // The window is full of votes for 2, yet row 2 starts at height 10. The same votes give row 0 at
  // height 9 and row 1 at height 10.
  for (int h = 0; h < 5; ++h)
    ASSERT_TRUE(append(store, *hf, 1, 2));
  EXPECT_EQ(hf->get_current_version(), 1);
  EXPECT_EQ(hf->get_voted_fork_index(9), 0u);
  EXPECT_EQ(hf->get_voted_fork_index(10), 1u);
}

TEST(HardForkState, RescanRestoresTheState)
{
  temp_lmdb_store store;
  auto hf = voting_state(store);
  grow_voted_chain(store, *hf);

  // A fresh object over the same store comes to the same answers.
  auto again = voting_state(store);
  EXPECT_EQ(again->get_current_version(), 2);
  std::uint32_t window, votes, threshold;
  std::uint64_t earliest;
  std::uint8_t voting;
  again->get_voting_info(2, window, votes, threshold, earliest, voting);
  EXPECT_EQ(window, 4u);
  EXPECT_EQ(votes, 4u);
  // The scan opened a read transaction of its own, as the counter shows, and closed it again.
  EXPECT_FALSE(store.reading());
  EXPECT_GT(store.rtxn_opened, 0u);

  // A read transaction the caller holds is left open.
  ASSERT_TRUE(store.block_rtxn_start());
  EXPECT_TRUE(again->rescan_from_chain_height(store.height()));
  EXPECT_TRUE(store.reading());
  store.block_rtxn_stop();

  // A chain height counts blocks, so 0 names no top block. Block heights end one below
  // store.height(), so that value is refused as well.
  EXPECT_FALSE(again->rescan_from_chain_height(0));
  EXPECT_FALSE(again->rescan_from_block_height(store.height()));
  EXPECT_FALSE(store.reading());
}

TEST(HardForkState, ReorganisationRewritesVersions)
{
  temp_lmdb_store store;
  auto hf = voting_state(store);
  grow_voted_chain(store, *hf);

  // Another branch from height 8 on whose blocks never vote.
  store.drop_blocks_from(8);
  // Stored without the state, so its votes still describe the old branch until the reorganise call
  // below. Chain height 8 there means that block 7 is the last one shared.
  for (int h = 0; h < 5; ++h)
    ASSERT_TRUE(store_block(store, next_block(store, 1, 1), nullptr));
  EXPECT_TRUE(hf->reorganize_from_chain_height(8));
  EXPECT_EQ(hf->get_current_version(), 1);
  for (std::uint64_t h = 8; h < 13; ++h)
    EXPECT_EQ(store.get_hard_fork_version(h), 1) << h;
  // The call opened one batch of its own and committed it.
  EXPECT_EQ(store.batches_committed, 1u);
  EXPECT_FALSE(store.m_batch_in_progress);

  EXPECT_FALSE(hf->reorganize_from_chain_height(0));
  EXPECT_FALSE(hf->reorganize_from_block_height(store.height()));

  // A batch someone else started is neither stopped nor aborted.
  ASSERT_TRUE(store.batch_start(0, 0));
  EXPECT_TRUE(hf->reorganize_from_block_height(10));
  EXPECT_TRUE(store.m_batch_in_progress);
  EXPECT_EQ(store.batches_committed, 1u);
  EXPECT_EQ(store.batches_aborted, 0u);
  store.batch_stop();
}

TEST(HardForkState, ReorganisationStoreErrorLeavesNoBatchOpen)
{
  temp_lmdb_store store;
  auto hf = voting_state(store);
  grow_voted_chain(store, *hf);
  // Height 9 lies between the start at 5 and the top at 12, so the read fails once the batch is
  // open. The batch must be aborted and the exception passed on.
  store.fail_block_read_at = 9;
  EXPECT_THROW(hf->reorganize_from_block_height(5), std::runtime_error);
  EXPECT_FALSE(store.m_batch_in_progress);
  EXPECT_EQ(store.batches_aborted, 1u);
  EXPECT_EQ(store.batches_committed, 0u);
}

TEST(HardForkState, PoppedBlocks)
{
  temp_lmdb_store store;
  auto hf = mainnet_state(store);
  grow_mainnet(store, *hf, 10001);
  ASSERT_EQ(hf->get_current_version(), 17);

  {
    // The capture lives in this inner block, since the refusal must be logged as well as thrown.
    dnstest::log_capture log;
    try
    {
      hf->on_block_popped(0);
      ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_STREQ(e.what(), "nblocks must be greater than 0");
    }
    EXPECT_NE(log.text().find("nblocks must be greater than 0"), std::string::npos);
  }

  // Blocks leave the store first, then the state is told how many went. With 10000 blocks left the
  // next height is 10000, still version 17; with 9998 left it is back to 16.
  store.drop_blocks_from(10000);
  hf->on_block_popped(1);
  EXPECT_EQ(hf->get_current_version(), 17);
  store.drop_blocks_from(9998);
  hf->on_block_popped(2);
  EXPECT_EQ(hf->get_current_version(), 16);
  // Heights 9998 and 9999, which bring the chain up to the switch once more.
  EXPECT_TRUE(append(store, *hf, 16, 16));
  EXPECT_TRUE(append(store, *hf, 16, 16));
  EXPECT_EQ(hf->get_current_version(), 17);
}
