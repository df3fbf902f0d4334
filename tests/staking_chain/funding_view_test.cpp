// The staking funding view over a temporary chain store: clock, unlock
// rule, output reader, lifecycle and thread checks.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "chain_fixture.h"
#include "cryptonote_core/staking/twem_staking_chain.h"
#include "support/temp_lmdb_store.h"

namespace
{
using namespace chainfix;
using ts::chain_funding_view;

// Returns the text of a DB_ERROR, or an empty string if nothing was thrown, so a missing failure
// shows up as a mismatch with the expected text. Other exception types pass through and fail the
// test.
std::string failure_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const cryptonote::DB_ERROR &e)
  {
    return e.what();
  }
  return "";
}

TEST(ParentClock, MedianLeadAndNewestCap)
{
  struct
  {
    std::uint64_t lo, hi, newest, clock;
  } cases[] = {
    {1000, 1003, 1500, 1560},   // the newest caps the median's lead
    {1000, 1003, 5000, 2831},   // median 1001 + 1830
    {1000, 1000, 2830, 2830 + 0},
  };
  for (const auto &c : cases)
  {
    // 29 values below lo, lo, hi, 28 values between hi and newest, newest.
    std::vector<std::uint64_t> t(29, 10);
    // hi goes in before lo, so the list is not sorted and the median has to come from ordered
    // values. In order, the 30th and 31st of the 60 are lo and hi, the pair the median is taken
    // from.
    t.push_back(c.hi);
    t.push_back(c.lo);
    t.insert(t.end(), 28, c.hi);
    t.push_back(c.newest);
    std::uint64_t out = 0;
    ASSERT_TRUE(ts::deterministic_parent_time(t, out));
    // The smaller of two limits. For 1000 and 1003 the median is 1000 + 3 / 2 = 1001, rounded
    // down, and 1001 + 1830 = 2831. A newest of 1500 caps that at 1560; a newest of 5000 allows up
    // to 5060, so 2831 stands. In the last row 2830 is below 2890.
    EXPECT_EQ(out, std::min(c.lo + (c.hi - c.lo) / 2 + 1830, c.newest + 60));
    EXPECT_EQ(out, c.clock);
  }
  // Exactly 60 timestamps are required: one fewer or one more is refused, and the output keeps its
  // old value.
  for (std::size_t n : {0, 59, 61})
  {
    std::uint64_t out = 7;
    EXPECT_FALSE(ts::deterministic_parent_time(std::vector<std::uint64_t>(n, 100), out));
    EXPECT_EQ(out, 7u);
  }
  // The bounds: a median of 2^64 - 1 - 1830 and a newest of 2^64 - 1 - 60 still fit.
  const std::uint64_t m = 18446744073709549785ull, n = 18446744073709551555ull;
  // With 31 copies of m, both middle values are m, so the median is m itself. Both m + 1830 and n
  // + 60 come to exactly 2^64 - 1.
  std::vector<std::uint64_t> edge(31, m);
  edge.insert(edge.end(), 29, n);
  std::uint64_t out = 0;
  ASSERT_TRUE(ts::deterministic_parent_time(edge, out));
  EXPECT_EQ(out, UINT64_MAX);
  std::vector<std::uint64_t> over = edge;
  // Raises the median by one, so its sum no longer fits although the newest one's still does. The
  // smaller sum would have been usable, so each sum is checked for overflow on its own.
  std::fill(over.begin(), over.begin() + 31, m + 1);
  out = 7;
  EXPECT_FALSE(ts::deterministic_parent_time(over, out));
  over = edge;
  // The opposite case: the median's sum fits and the newest one's does not.
  over.back() = n + 1;
  EXPECT_FALSE(ts::deterministic_parent_time(over, out));
  EXPECT_EQ(out, 7u);
}

TEST(UnlockRule, AgeHeightsAndTimes)
{
  // An output needs 10 blocks of age: at height 100, one from block 90 passes and one from block
  // 91 does not. A block of 101 lies above the chain height, and must not pass through an unsigned
  // 100 - 101 wrapping to a huge age.
  const std::uint64_t H = 100, T = 1000000000;
  // Unlock values below 500000000 are block heights, and pass up to 100 here. From 500000000 on
  // they are times, and pass up to 60 seconds beyond the chain time. So 499999999 is a height far
  // ahead, while 500000000 is a moment long past.
  struct
  {
    std::uint64_t height, unlock;
    bool unlocked;
  } cases[] = {
    {90, 0, true},          {91, 0, false},         {100, 0, false},         {101, 0, false},
    {50, 100, true},        {50, 101, false},       {50, 499999999, false},  {50, 500000000, true},
    {50, T + 60, true},     {50, T + 61, false},    {50, T - 1, true},       {50, UINT64_MAX, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ts::canonical_funding_unlocked(c.height, c.unlock, H, T), c.unlocked) << c.height << " " << c.unlock;
}

// 59 blocks with Alice's coins in blocks 1 to 4, and a store holding them:
// built once, copied by each test.
struct base_chain
{
  cryptonote::account_base alice;
  testnode::chain_builder chain{cryptonote::FAKECHAIN};
  chaintest::temp_lmdb_store store;

  base_chain()
  {
    alice.generate();
    // Genesis, these 4 and the next 54 make 59 blocks, one short of the 60 the clock needs, so a
    // test can stand on either side of that limit.
    chain.add_blocks(4, alice.get_keys().m_account_address);
    chain.add_blocks(54, testnode::throwaway_address());
    store.load(chain);
  }
};

const base_chain &base()
{
  static const base_chain b;
  return b;
}

// A chain of `blocks` blocks grown from the base; load() stores what the
// store does not hold yet.
struct stored_chain
{
  // Alice is shared with the base because her keys own the outputs of blocks 1 to 4. The chain and
  // the store are this test's own, so growing or altering them does not reach other tests.
  const cryptonote::account_base &alice = base().alice;
  testnode::chain_builder chain = base().chain;
  chaintest::temp_lmdb_store store{&base().store};

  // The block count must be at least the base's 59: the subtraction is unsigned, and a smaller
  // number would wrap around. Exactly 59 adds nothing.
  explicit stored_chain(std::size_t blocks) { chain.add_blocks(blocks - chain.height(), testnode::throwaway_address()); }
  // Starts at the store's height, so it can be called again after more blocks. Until then the
  // store, and a view over it, does not know the new blocks.
  void load() { store.load(chain, store.height()); }
};

TEST(FundingView, NeedsSixtyBlocks)
{
  stored_chain c(59);
  c.load();
  EXPECT_EQ(failure_of([&] { chain_funding_view v(c.store); }),
            "Insufficient parent history for native staking clock");
  // A constructor that throws gets no destructor call, so the view has to end its read transaction
  // itself before the error leaves it.
  EXPECT_FALSE(c.store.reading());  // nothing left open
  c.chain.add_block(testnode::throwaway_address());
  c.load();
  chain_funding_view v(c.store);
  EXPECT_EQ(v.height(), 60u);
  EXPECT_EQ(v.genesis(), c.chain.block_at(0).id);
  EXPECT_EQ(v.tip(), c.chain.block_at(59).id);
  std::vector<std::uint64_t> stamps;
  // The chain is exactly 60 blocks long, so the clock's window is all of it, genesis included.
  for (std::uint64_t h = 0; h < 60; ++h)
    stamps.push_back(c.chain.block_at(h).blk.timestamp);
  std::uint64_t clock = 0;
  ASSERT_TRUE(ts::deterministic_parent_time(stamps, clock));
  EXPECT_EQ(v.chain_time(), clock);
}

TEST(FundingView, ReadsOutputsAndChecksTheirOrigin)
{
  stored_chain c(70);
  // A deposit in block 70: a stake and a confidential change output.
  const cryptonote::transaction deposit =
      c.chain.stake(c.alice.get_keys(), {1, 0, 0}, 100000000, 30, 100000000).tx;
  c.chain.add_block(testnode::throwaway_address(), {deposit});
  c.load();
  chain_funding_view v(c.store);
  const ts::funding_ledger l = v.ledger();
  const std::uint64_t count = c.store.get_num_outputs(0);

  ts::funding_output out;
  // Set beforehand to show that a missing index, here the first one past the end, returns false
  // and leaves the output alone.
  out.unlocked = true;
  EXPECT_FALSE(l.read_output(count, out));
  EXPECT_TRUE(out.unlocked);

  // Outputs of the miner transactions of blocks 1 and 61: transparent.
  ASSERT_TRUE(l.read_output(0, out));
  EXPECT_EQ(out.key, c.chain.output(0, 0)->key);
  EXPECT_TRUE(out.unlocked);  // block 1, unlocks at 61 <= 71
  EXPECT_FALSE(out.staked);
  const std::uint64_t recent = c.store.output_indices_of(c.chain.block_at(61).blk.miner_tx)[0];
  ASSERT_TRUE(l.read_output(recent, out));
  EXPECT_FALSE(out.unlocked);  // 10 blocks old, but unlocks at 121

  // The deposit's change: confidential; the stake itself has no global index.
  const std::vector<std::uint64_t> indices = c.store.output_indices_of(deposit);
  std::uint64_t change = 0;
  int stakes = 0;
  // UINT64_MAX marks an output without a global index. One stake and one change output are
  // expected, so the remaining index is the change's.
  for (std::size_t i = 0; i < indices.size(); ++i)
    if (indices[i] == UINT64_MAX)
      ++stakes;
    else
      change = indices[i];
  EXPECT_EQ(stakes, 1);
  ASSERT_TRUE(l.read_output(change, out));
  EXPECT_FALSE(out.unlocked);  // in the top block

  // The store contradicting itself.
  struct
  {
    const char *text;
    std::uint64_t index;
    std::function<void(cryptonote::output_data_t &, cryptonote::tx_out_index &)> change;
  } cases[] = {
    {"Inconsistent native funding output origin", 0, [](auto &, auto &w) { w.index = 5; }},
    {"Inconsistent native funding output origin", 0, [](auto &d, auto &) { ++d.height; }},
    {"Inconsistent native funding output origin", 0, [](auto &d, auto &) { ++d.unlock_time; }},
    {"Inconsistent native funding output key", 0, [](auto &d, auto &) { d.pubkey.data[0] ^= 1; }},
    {"Inconsistent transparent native funding commitment", 0, [](auto &d, auto &) { d.commitment.bytes[0] ^= 1; }},
    {"Inconsistent confidential native funding commitment", change,
     [](auto &d, auto &) { d.commitment.bytes[0] ^= 1; }},
  };
  for (const auto &k : cases)
  {
    c.store.tamper_output = [&](std::uint64_t i, cryptonote::output_data_t *d, cryptonote::tx_out_index *w) {
      cryptonote::output_data_t unused_d;
      cryptonote::tx_out_index unused_w;
      if (i == k.index)
        k.change(d ? *d : unused_d, w ? *w : unused_w);
    };
    EXPECT_EQ(failure_of([&] { l.read_output(k.index, out); }), k.text);
  }
  // The stake output, were it indexed (here in the change's place), is
  // reported staked and locked.
  std::size_t stake_at = 0;
  for (std::size_t i = 0; i < deposit.vout.size(); ++i)
    if (std::holds_alternative<cryptonote::txout_to_stake>(deposit.vout[i].target))
      stake_at = i;
  // Points the change's global index at the stake's position in the same transaction. Key and
  // commitment must be replaced as well, or the consistency checks above would throw before the
  // output could be reported as staked.
  c.store.tamper_output = [&](std::uint64_t i, cryptonote::output_data_t *d, cryptonote::tx_out_index *w) {
    if (i != change)
      return;
    if (w)
      w->index = stake_at;
    if (d)
    {
      cryptonote::get_output_public_key(deposit.vout[stake_at], d->pubkey);
      d->commitment = deposit.rct_signatures.outPk[stake_at].mask;
    }
  };
  ASSERT_TRUE(l.read_output(change, out));
  EXPECT_TRUE(out.staked);
  EXPECT_FALSE(out.unlocked);
  // Removes the hook, which refers to locals of this test, before the key images are checked.
  c.store.tamper_output = nullptr;
  EXPECT_FALSE(l.key_image_spent(crypto::key_image{}));
  // The deposit was stored in block 70, which made its key image a spent one.
  EXPECT_TRUE(l.key_image_spent(std::get<cryptonote::txin_to_key>(deposit.vin[0]).k_image));
}

TEST(FundingView, CloseStaleAndForeignThreads)
{
  stored_chain c(61);
  c.load();
  {
    chain_funding_view v(c.store);
    EXPECT_TRUE(c.store.reading());
    // Taken before the close, to show that a ledger does not keep its view alive: its functions
    // fail afterwards, with a text different from the view's own methods.
    const ts::funding_ledger l = v.ledger();
    v.close();
    EXPECT_FALSE(c.store.reading());
    EXPECT_EQ(failure_of([&] { v.height(); }), "Closed chain view");
    ts::funding_output out;
    EXPECT_EQ(failure_of([&] { l.read_output(0, out); }), "Expired native staking chain view");
    EXPECT_EQ(failure_of([&] { l.key_image_spent(crypto::key_image{}); }), "Expired native staking chain view");
    // Closing twice does nothing more, and the destructor runs after this on a view already
    // closed.
    v.close();
  }
  {
    // A read transaction the caller holds stays the caller's.
    ASSERT_TRUE(c.store.block_rtxn_start());
    { chain_funding_view v(c.store); }
    EXPECT_TRUE(c.store.reading());
    c.store.block_rtxn_stop();
  }
  {
    chain_funding_view v(c.store);
    std::string foreign;
    // The exception has to be caught inside the thread, since one that leaves a std::thread ends
    // the program. join() makes the text complete before it is compared.
    std::thread([&] { foreign = failure_of([&] { v.tip(); }); }).join();
    EXPECT_EQ(foreign, "Cross-thread native staking chain view");
    const ts::funding_ledger l = v.ledger();
    std::thread([&] { foreign = failure_of([&] { l.key_image_spent(crypto::key_image{}); }); }).join();
    EXPECT_EQ(foreign, "Cross-thread native staking chain view");

    // The view was opened on a tip at height 60. Storing block 61 moves the tip, and both the view
    // and the ledger taken from it refuse from then on.
    c.chain.add_block(testnode::throwaway_address());
    c.load();
    const char *stale = "Native staking parent changed inside validation view";
    EXPECT_EQ(failure_of([&] { v.chain_time(); }), stale);
    ts::funding_output out;
    EXPECT_EQ(failure_of([&] { l.read_output(0, out); }), stale);
    // With block 61 gone the tip is the old one again and the view answers. The parent is compared
    // at each call, and an earlier refusal is not remembered.
    c.store.drop_blocks_from(61);
    EXPECT_NO_THROW(v.chain_time());
  }
}

TEST(FundingView, CandidateContextNeedsTheNetworksGenesis)
{
  stored_chain c(60);
  c.load();
  chain_funding_view v(c.store);
  const ts::context ctx = v.candidate_context(cryptonote::FAKECHAIN, 17);
  EXPECT_EQ(ctx.genesis, c.chain.block_at(0).id);
  EXPECT_EQ(ctx.chain_time, v.chain_time());
  EXPECT_EQ(ctx.hf_version, 17);
  // The main network's constants serve a fake chain.
  EXPECT_NO_THROW(v.candidate_context(cryptonote::MAINNET, 17));
  for (auto net : {cryptonote::TESTNET, cryptonote::STAGENET})
    EXPECT_EQ(failure_of([&] { v.candidate_context(net, 17); }), "Native funding view network/genesis mismatch");
  // 4 is none of the networks used above. This failure is a std::runtime_error, so it is checked
  // by type here and not through failure_of, which catches DB_ERROR.
  EXPECT_THROW(v.candidate_context(static_cast<cryptonote::network_type>(4), 17), std::runtime_error);
}

TEST(FundingView, ADepositPassesOverTheViewsLedger)
{
  stored_chain c(80);
  // The deposit is signed but not put in a block, so its key image stays unspent in the store.
  const cryptonote::transaction deposit =
      c.chain.stake(c.alice.get_keys(), {2, 0, 0}, 100000000, 30, 100000000).tx;
  // Let every ring member mature.
  c.chain.add_blocks(70, testnode::throwaway_address());
  // Miner outputs unlock 60 blocks after their own. The youngest possible ring member is from
  // block 79 and unlocks at 139, below the new height of 150.
  c.load();
  chain_funding_view v(c.store);
  std::vector<ts::lock_candidate> out;
  const ts::context ctx = v.candidate_context(cryptonote::FAKECHAIN, 17);
  ASSERT_EQ(0, static_cast<int>(ts::validate_funded_deposit(deposit, ctx, full_reserve, v.ledger(), out)));
  EXPECT_EQ(out.size(), 1u);

  // A closed view's ledger refuses; so does a spent key image.
  const ts::funding_ledger l = v.ledger();
  // The ledger now throws on its first call, and the rule turns that into invalid_terms instead of
  // letting the exception out.
  v.close();
  EXPECT_EQ(static_cast<int>(ts::result::invalid_terms),
            static_cast<int>(ts::validate_funded_deposit(deposit, ctx, full_reserve, l, out)));
  // Marks the image as spent directly in the store. The new view is opened after that, so its
  // ledger sees the change, and the deposit that passed before is refused.
  c.store.spend(std::get<cryptonote::txin_to_key>(deposit.vin[0]).k_image);
  chain_funding_view again(c.store);
  EXPECT_EQ(static_cast<int>(ts::result::double_spend),
            static_cast<int>(ts::validate_funded_deposit(deposit, ctx, full_reserve, again.ledger(), out)));
}
}  // namespace
