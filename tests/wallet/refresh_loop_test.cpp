// The refresh loop against a node on the loopback: batches, retries, stops,
// splits, and what the wallet ends up owning.
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <sstream>
#include <unordered_set>

#include "clock_seam.h"
#include "hoxa/net/http_client.h"
#include "log_capture.h"
#include "refresh_access.h"
#include "support/built_store.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "net/http.h"

namespace
{
using namespace testnode;
using refresh_test::access;
using tools::wallet2;

// Alice mines and pays Bob at his main address and at a subaddress once her
// coinbases have waited out the core's lock; Bob mines a few blocks of his
// own near the top. The chain is a testnet node core's.
struct pay_chain
{
  // Both accounts are generated before the chain is built on top of them, so a built store's
  // blocks pay keys that exist nowhere but in the state saved with it.
  cryptonote::account_base alice, bob;
  core_chain chain;
  cryptonote::subaddress_index bob_sub{0, 1};
  // Ids in the order the transfers are made: the payment to Bob's main address first, then the one
  // to bob_sub.
  std::vector<crypto::hash> payments;
  // Bob's first mined block, above the payments.
  std::uint64_t bob_height = 0;

  // Heights count the genesis block. Alice mines 1 to 3, throwaway addresses 4 to 81, block 82
  // carries both payments, Bob mines 83 and 84, and four foreign blocks bring the height to 89.
  // The tests below depend on this layout, so a change here moves their expected counts.
  pay_chain() : chain(core_chain_options{core_mode::testnet})
  {
    alice.generate();
    bob.generate();
    const cryptonote::account_keys &a = alice.get_keys();
    const auto sub_addr = bob.get_keys().get_device().get_subaddress(bob.get_keys(), bob_sub);
    chain.add_blocks(3, a.m_account_address);
    // The payments spend the coinbases of blocks 1 and 2 in block 82, so these are 81 and 80
    // blocks old by then.
    chain.add_blocks(78, throwaway_address());
    std::vector<cryptonote::transaction> txs;
    for (std::uint64_t h : {1, 2})
    {
      const std::uint64_t mined = chain.block_at(h).blk.miner_tx.vout[0].amount;
      const std::uint64_t part = mined / 3;
      const auto dest = h == 1 ? to(bob.get_keys().m_account_address, part) : to(sub_addr, part, true);
      // Alice keeps what is left after Bob's third and a hundredth for the fee. With mined = 300,
      // Bob gets 100, the change is 300 - 100 - 3 = 197 and the fee is 3.
      const built_transfer t =
          chain.transfer(a, h, 0, {dest, to(a.m_account_address, mined - part - mined / 100)}, a.m_account_address);
      payments.push_back(cryptonote::get_transaction_hash(t.tx));
      txs.push_back(t.tx);
    }
    chain.add_block(throwaway_address(), std::move(txs));
    // Read after the payment block is added and before Bob mines, so the height, being a count, is
    // also the index of his next block: 83.
    bob_height = chain.height();
    chain.add_blocks(2, bob.get_keys().m_account_address);
    chain.add_blocks(4, throwaway_address());
  }

  // A copy of a built store, with what its builder kept.
  explicit pay_chain(const built_store &built) : chain(copy_of(built))
  {
    // The reads must follow the writes in state() one for one: alice, bob, the payment count, the
    // ids, then bob_height. A field added to one side needs the same place and the same type on
    // the other.
    state_reader r(built);
    alice = r.account();
    bob = r.account();
    for (std::size_t n = r.pod<std::size_t>(); n > 0; --n)
      payments.push_back(r.pod<crypto::hash>());
    bob_height = r.pod<std::uint64_t>();
  }

  // What a copy needs beside the store.
  std::string state() const
  {
    state_writer w(chain);
    // The count goes in front of the ids because the reader has no other way to know how many
    // follow.
    w.account(alice).account(bob).pod(payments.size());
    for (const crypto::hash &id : payments)
      w.pod(id);
    return w.pod(bob_height).str();
  }
};

// Built by the first test process; a test that grows or pops the chain
// opens a copy of its own.
const built_store &built_pay_chain()
{
  // A static local, so the built store is looked up once per process and every later caller gets
  // the same object.
  static const built_store b = built_fixture<pay_chain>("wallet-refresh-pay");
  return b;
}

// One opened copy for all the tests that only read the chain. Each of them puts its own test_node
// in front, which keeps budgets, faults and request counts apart. A test that pops or adds blocks
// here would break the heights the others expect.
pay_chain &shared()
{
  static pay_chain c(built_pay_chain());
  return c;
}

// A new wallet for an existing account, pointed at a node on the loopback. The node has to be
// started first, since its port is needed here.
struct node_wallet
{
  explicit node_wallet(const cryptonote::account_base &account, std::uint16_t port)
  {
    access::account(wallet) = account;
    // Creation time 0 is no later than any block's, so no block can count as older than the
    // account.
    access::account(wallet).set_createtime(0);
    // The lookahead is set ahead of setup_new_blockchain, and kept small to make few subaddress
    // keys. Five minors still cover bob_sub, whose minor is 1; below two, the payment to it could
    // be missed.
    access::lookahead_major(wallet) = 2;
    access::lookahead_minor(wallet) = 5;
    wallet.setup_new_blockchain();
    EXPECT_TRUE(wallet.set_daemon("127.0.0.1:" + std::to_string(port), std::nullopt, true,
                                  hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  }
  wallet2 wallet{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};

// What the chain gave the wallet, in a form two wallets compare by.
std::string chain_state(const wallet2 &w)
{
  // Block ids, transfers in their stored order, and the number of payments go into one string, so
  // a failed comparison shows the differing line. Ids start at offset(), so two wallets trimmed at
  // different heights do not compare equal.
  std::ostringstream out;
  out << "chain " << w.m_blockchain.size() << "\n";
  for (std::uint64_t h = w.m_blockchain.offset(); h < w.m_blockchain.size(); ++h)
    out << w.m_blockchain[h] << "\n";
  for (const auto &td : w.m_transfers)
    out << "transfer " << td.m_txid << " " << td.m_internal_output_index << " " << td.amount() << " "
        << td.m_spent << " " << td.m_block_height << " " << td.m_subaddr_index.major << "/"
        << td.m_subaddr_index.minor << "\n";
  out << "payments " << w.m_payments.size() << "\n";
  return out.str();
}

// Refreshes from start height 0 and returns the number of blocks fetched, which the tests use to
// check where a refresh resumed. An exception from refresh passes through, and then received is
// left untouched.
std::uint64_t do_refresh(wallet2 &w, bool *received = nullptr)
{
  std::uint64_t fetched = 0;
  bool received_money = false;
  w.refresh(true, 0, fetched, received_money);
  if (received)
    *received = received_money;
  return fetched;
}

TEST(RefreshLoop, CappedBatchesFindEveryOwnedOutput)
{
  pay_chain &c = shared();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  // A few blocks a reply, so the loop pipelines many batches.
  node.set_blocks_budget(1500);
  node_wallet bob(c.bob, node.port());
  test::log_capture logs("wallet.wallet2:INFO");
  bool received = false;
  // The wallet already holds the genesis block, so a full refresh fetches one block less than the
  // height: 88 of 89.
  EXPECT_EQ(do_refresh(bob.wallet, &received), c.chain.height() - 1);
  EXPECT_TRUE(received);
  EXPECT_GT(node.count("/getblocks.bin"), 4u);
  EXPECT_TRUE(bob.wallet.is_initial_refresh_done());
  ASSERT_EQ(bob.wallet.m_blockchain.size(), c.chain.height());
  EXPECT_EQ(bob.wallet.m_blockchain[c.chain.height() - 1], c.chain.block_at(c.chain.height() - 1).id);

  // Collects what was found by transaction and by subaddress, so that both payments and both
  // receiving addresses are checked without relying on the order of m_transfers.
  std::unordered_set<crypto::hash> paid;
  std::set<std::uint32_t> minors;
  for (const auto &td : bob.wallet.m_transfers)
  {
    paid.insert(td.m_txid);
    minors.insert(td.m_subaddr_index.minor);
  }
  for (const crypto::hash &id : c.payments)
    EXPECT_EQ(paid.count(id), 1u);
  EXPECT_EQ(minors, (std::set<std::uint32_t>{0, 1}));
  // Two payments in block 82 and two coinbases in blocks 83 and 84. Alice's change and the foreign
  // coinbases must not show up.
  EXPECT_EQ(bob.wallet.m_transfers.size(), 4u);
  EXPECT_GT(bob.wallet.balance_all(true), 0u);
  // The logged balances are the non-strict ones, so the expected text is built with false, unlike
  // the strict check above it.
  EXPECT_EQ(logs.count(el::Level::Info, "wallet.wallet2",
                       "Refresh done, blocks received: " + std::to_string(c.chain.height() - 1) +
                           ", balance (all accounts): " + cryptonote::print_money(bob.wallet.balance_all(false)) +
                           ", unlocked: " + cryptonote::print_money(bob.wallet.unlocked_balance_all(false))),
            1u);

  // Nothing new: nothing fetched, nothing received.
  const std::string before = chain_state(bob.wallet);
  // received still holds true from the first refresh, so the false expected next also proves that
  // the flag is written on a refresh that finds nothing.
  EXPECT_EQ(do_refresh(bob.wallet, &received), 0u);
  EXPECT_FALSE(received);
  EXPECT_EQ(chain_state(bob.wallet), before);

  // Offline: no request at all.
  const unsigned requests = node.count("/getblocks.bin");
  bob.wallet.set_offline();
  EXPECT_EQ(do_refresh(bob.wallet, &received), 0u);
  EXPECT_EQ(node.count("/getblocks.bin"), requests);
}

TEST(RefreshLoop, AutomaticLimitStopsBeforeTheNextBatch)
{
  pay_chain &c = shared();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  node.set_blocks_budget(1500);
  node_wallet bob(c.bob, node.port());
  std::uint64_t fetched = 0;
  bool received = false;
  // The last argument is the limit of one block. It is tested between batches and not inside one,
  // so fetched may go past 1 but has to stay short of the whole chain.
  bob.wallet.refresh(true, 0, fetched, received, true, true, 1);
  EXPECT_GE(fetched, 1u);
  EXPECT_LT(fetched, c.chain.height() - 1);
  EXPECT_EQ(bob.wallet.m_blockchain.size(), 1 + fetched);
  // The second refresh has no limit and must fetch exactly the rest, which shows that the first
  // one left the wallet at a clean batch boundary.
  EXPECT_EQ(do_refresh(bob.wallet), c.chain.height() - 1 - fetched);
}

// Asks the wallet to stop at each new block, from inside the refresh that reports it. The wallet
// pointer has to be set before the callback is registered, as it is used without a check.
struct stopping_callback : tools::i_wallet2_callback
{
  wallet2 *wallet = nullptr;
  void on_new_block(std::uint64_t, const cryptonote::block &) override { wallet->stop(); }
};

TEST(RefreshLoop, StopEndsAfterTheBatchBeingProcessed)
{
  pay_chain &c = shared();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  node.set_blocks_budget(1500);
  node_wallet bob(c.bob, node.port());
  stopping_callback cb;
  cb.wallet = &bob.wallet;
  bob.wallet.callback(&cb);
  test::log_capture logs("wallet.wallet2:INFO");
  const std::uint64_t fetched = do_refresh(bob.wallet);
  EXPECT_GE(fetched, 1u);
  EXPECT_LT(fetched, c.chain.height() - 1);
  // A stopped refresh still ends the normal way: it counts as done and logs its summary, with only
  // the blocks it got.
  EXPECT_TRUE(bob.wallet.is_initial_refresh_done());
  EXPECT_EQ(logs.count(el::Level::Info, "wallet.wallet2",
                       "Refresh done, blocks received: " + std::to_string(fetched) +
                           ", balance (all accounts): " + cryptonote::print_money(bob.wallet.balance_all(false)) +
                           ", unlocked: " + cryptonote::print_money(bob.wallet.unlocked_balance_all(false))),
            1u);
  // Taken off for two reasons: the next refresh would be stopped again at its first block, and cb
  // is destroyed before bob, which would be left with a dangling pointer.
  bob.wallet.callback(nullptr);
  EXPECT_EQ(do_refresh(bob.wallet), c.chain.height() - 1 - fetched);
}

// The first attempt and three retries make four requests, so three bad replies are survived and
// four are not. The cases cover a failed request as well as replies that arrive but cannot be
// used.
TEST(RefreshLoop, ThreeFailuresAreRetriedAndAFourthPropagates)
{
  pay_chain &c = shared();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  struct failure_case
  {
    fault_kind kind;
    unsigned count;
    bool completes;
  };
  const failure_case cases[] = {
      {fault_kind::server_error, 3, true},
      {fault_kind::server_error, 4, false},
      {fault_kind::bad_blob, 3, true},
      {fault_kind::unequal_lengths, 4, false},
  };
  for (const failure_case &fc : cases)
  {
    // Packs kind and count into one number for the failure message; the last digit is the count.
    SCOPED_TRACE(static_cast<int>(fc.kind) * 10 + fc.count);
    // Faults belong to the node, which outlives the case, while the wallet and the log capture are
    // new each time. Clearing first keeps one case's faults out of the next.
    node.clear_faults();
    fault f;
    f.kind = fc.kind;
    f.count = fc.count;
    node.inject("/getblocks.bin", f);
    node_wallet bob(c.bob, node.port());
    test::log_capture logs("wallet.wallet2:INFO");
    if (fc.completes)
    {
      EXPECT_EQ(do_refresh(bob.wallet), c.chain.height() - 1);
    }
    else
    {
      EXPECT_ANY_THROW(do_refresh(bob.wallet));
      EXPECT_EQ(logs.count(el::Level::Error, "wallet.wallet2", "pull_blocks failed, try_count=3"), 1u);
      EXPECT_FALSE(bob.wallet.is_initial_refresh_done());
    }
    // Tries 0, 1 and 2 are each logged once in both outcomes; the cases differ only in what the
    // attempt after them meets.
    for (unsigned t = 0; t < 3; ++t)
      EXPECT_EQ(logs.count(el::Level::Info, "wallet.wallet2",
                           "Another try pull_blocks (try_count=" + std::to_string(t) + ")..."),
                1u);
  }
}

TEST(RefreshLoop, SplitAtTheTopGivesWhatAFreshWalletSees)
{
  // A copy of its own, because the test pops blocks that the shared chain's users count on.
  pay_chain base(built_pay_chain());
  test_node node(base.chain);
  ASSERT_TRUE(node.start());
  node.set_blocks_budget(1500);
  node_wallet bob(base.bob, node.port());
  ASSERT_EQ(do_refresh(bob.wallet), base.chain.height() - 1);
  const std::size_t owned = bob.wallet.m_transfers.size();

  // Each round adds two blocks more than it pops, so the new branch is longer. Depth 1 goes from
  // 89 to 88 and up to 91 and replaces a foreign block only. Depth 8 goes from 91 back to 83,
  // which drops Bob's blocks 83 and 84, and up to 93.
  for (std::uint64_t depth : {1, 8})
  {
    SCOPED_TRACE(depth);
    // The other branch: Bob's blocks at the top are replaced by foreign ones.
    base.chain.pop_to(base.chain.height() - depth);
    base.chain.add_blocks(depth + 2, base.alice.get_keys().m_account_address);
    EXPECT_GT(do_refresh(bob.wallet), 0u);

    node_wallet fresh(base.bob, node.port());
    ASSERT_EQ(do_refresh(fresh.wallet), base.chain.height() - 1);
    EXPECT_EQ(chain_state(bob.wallet), chain_state(fresh.wallet));
  }
  // Only the second round takes outputs away: the two coinbases go, and the payments in block 82,
  // below the split, stay.
  EXPECT_LT(bob.wallet.m_transfers.size(), owned);

  // Deeper than the wallet allows: refused, nothing detached.
  access::max_reorg_depth(bob.wallet) = 2;
  const std::string before = chain_state(bob.wallet);
  // Three blocks are replaced against a limit of two. The state must match afterwards because the
  // check comes before any block is detached.
  base.chain.pop_to(base.chain.height() - 3);
  base.chain.add_blocks(5, base.alice.get_keys().m_account_address);
  EXPECT_THROW(do_refresh(bob.wallet), tools::error::reorg_depth_error);
  EXPECT_EQ(chain_state(bob.wallet), before);
}

TEST(RefreshLoop, SplitBelowTheTrimmedIdsResetsTheHashChain)
{
  pay_chain base(built_pay_chain());
  test_node node(base.chain);
  ASSERT_TRUE(node.start());
  node_wallet bob(base.bob, node.port());
  ASSERT_EQ(do_refresh(bob.wallet), base.chain.height() - 1);
  // Drops the ids below 25, so the wallet can no longer name a block under that height when it
  // looks for the split.
  bob.wallet.m_blockchain.trim(25);
  ASSERT_EQ(bob.wallet.m_blockchain.offset(), 25u);

  // The split at 15 lies under the trimmed offset of 25, where the wallet has no id left to
  // compare with the node's.
  base.chain.pop_to(15);
  base.chain.add_blocks(20, base.alice.get_keys().m_account_address);
  test::log_capture logs("wallet.wallet2:INFO");
  do_refresh(bob.wallet);
  EXPECT_EQ(logs.count(el::Level::Info, "wallet.wallet2",
                       "Daemon claims next refresh block is out of hash chain bounds, resetting hash chain"),
            1u);
  // The reset uses up one ordinary try: the first pull ends in it, and the retry succeeds with the
  // rebuilt chain.
  EXPECT_EQ(logs.count(el::Level::Info, "wallet.wallet2", "Another try pull_blocks (try_count=0)..."), 1u);

  // The ids below the old offset come from the node; what was scanned
  // there is not scanned again.
  EXPECT_EQ(bob.wallet.m_blockchain.offset(), 0u);
  ASSERT_EQ(bob.wallet.m_blockchain.size(), base.chain.height());
  for (std::uint64_t h = 0; h < base.chain.height(); ++h)
    EXPECT_EQ(bob.wallet.m_blockchain[h], base.chain.block_at(h).id);
}

TEST(RefreshLoop, FastFillUpToTheRefreshHeight)
{
  pay_chain &c = shared();
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  node_wallet bob(c.bob, node.port());
  // Blocks below 83 are filled in by id alone, and only the six from 83 to 88 count as fetched: 89
  // - 83.
  access::refresh_from(bob.wallet) = c.bob_height;
  EXPECT_EQ(do_refresh(bob.wallet), c.chain.height() - c.bob_height);
  EXPECT_EQ(node.count("/gethashes.bin"), 1u);
  ASSERT_EQ(bob.wallet.m_blockchain.size(), c.chain.height());
  for (std::uint64_t h = bob.wallet.m_blockchain.offset(); h < c.chain.height(); ++h)
    EXPECT_EQ(bob.wallet.m_blockchain[h], c.chain.block_at(h).id);
  // Only what is mined at or above the refresh height is scanned.
  for (const auto &td : bob.wallet.m_transfers)
    EXPECT_GE(td.m_block_height, c.bob_height);
  // Bob's two coinbases. The payments sit in block 82, one below the refresh height, and so are
  // not found.
  EXPECT_EQ(bob.wallet.m_transfers.size(), 2u);
}
} // namespace

namespace
{
using refresh_test::wallet_box;

// A transfer of account 0 with just the fields the balance code is tested on. Spent and frozen
// keep their defaults; a test that needs them, or another account, changes m_transfers.back()
// after the push.
wallet2::transfer_details owned(std::uint32_t minor, std::uint64_t amount, std::uint64_t height,
                                std::uint64_t unlock_time = 0)
{
  wallet2::transfer_details td;
  td.m_subaddr_index = {0, minor};
  td.m_amount = amount;
  td.m_block_height = height;
  td.m_tx.unlock_time = unlock_time;
  return td;
}

// Pads the wallet's chain with made-up ids up to the given height and leaves a longer chain alone.
// The low byte of the index makes the ids distinct for up to 256 blocks, and the second byte keeps
// them from being all zero.
void grow_chain(wallet2 &w, std::uint64_t height)
{
  while (w.m_blockchain.size() < height)
  {
    crypto::hash id{};
    id.data[0] = static_cast<char>(w.m_blockchain.size());
    id.data[1] = 1;
    w.m_blockchain.push_back(id);
  }
}

// Strict counts what the chain confirms; non-strict takes off outputs spent by a pending send and
// adds its change, its payments to own subaddresses and incoming pool payments. The amounts are
// chosen so that a wrongly counted record can be told from the sum.
TEST(Balances, StrictViewsSpentFrozenAndTheUnconfirmedAndPoolParts)
{
  wallet_box box;
  wallet2 &w = box.wallet;
  w.add_subaddress_account("Second");
  grow_chain(w, 100);
  w.m_transfers.push_back(owned(0, 1000, 10));
  w.m_transfers.push_back(owned(1, 200, 10));
  // Spent by a send still in the pool: counts only in the strict view.
  w.m_transfers.push_back(owned(1, 30, 10));
  // m_spent_height is left unset, which is what marks the spend as not yet in a block.
  w.m_transfers.back().m_spent = true;
  // Spent in a block: counts nowhere.
  w.m_transfers.push_back(owned(2, 4, 10));
  w.m_transfers.back().m_spent = true;
  w.m_transfers.back().m_spent_height = 50;
  // Frozen: counts nowhere.
  w.m_transfers.push_back(owned(3, 5, 10));
  w.m_transfers.back().m_frozen = true;
  // Another account.
  w.m_transfers.push_back(owned(0, 7, 10));
  w.m_transfers.back().m_subaddr_index = {1, 0};

  hw::device &dev = access::account(w).get_keys().get_device();
  const auto own_sub = dev.get_subaddress(access::account(w).get_keys(), {0, 4});
  wallet2::unconfirmed_transfer_details sent;
  sent.m_change = 0;
  // Only the 60 to the wallet's own subaddress comes back as balance; the 9 leaves the wallet.
  sent.m_dests = {to(own_sub, 60, true), to(throwaway_address(), 9)};
  w.m_unconfirmed_txs[crypto::hash{{1}}] = sent;
  // The same record reused as a failed send. Its change is far larger than everything else, so it
  // would stand out if it were counted.
  sent.m_state = wallet2::unconfirmed_transfer_details::failed;
  sent.m_change = 1000000;
  w.m_unconfirmed_txs[crypto::hash{{2}}] = sent;
  wallet2::pool_payment_details pool;
  pool.m_pd.m_amount = 8;
  pool.m_pd.m_subaddr_index = {0, 2};
  w.m_unconfirmed_payments.emplace(crypto::null_hash, pool);

  // Subaddress 1 holds 200 + 30, the 30 being the output spent in the pool.
  EXPECT_EQ(w.balance_per_subaddress(0, true), (std::map<std::uint32_t, std::uint64_t>{{0, 1000}, {1, 230}}));
  // Change 0 still makes an entry for subaddress 0.
  EXPECT_EQ(w.balance_per_subaddress(0, false),
            (std::map<std::uint32_t, std::uint64_t>{{0, 1000}, {1, 200}, {2, 8}, {4, 60}}));
  EXPECT_EQ(w.balance(0, true), 1230u);
  // 1000 + 200, plus 8 from the pool and 60 sent to itself.
  EXPECT_EQ(w.balance(0, false), 1268u);
  EXPECT_EQ(w.balance_all(true), 1237u);
  EXPECT_EQ(w.balance_all(false), 1275u);
  EXPECT_EQ(w.unlocked_balance(0, true), 1230u);
  // Change, own payments and pool payments are not spendable yet, so 1268 falls to 1000 + 200.
  EXPECT_EQ(w.unlocked_balance(0, false), 1200u);
  EXPECT_EQ(w.unlocked_balance_all(false), 1207u);
  EXPECT_EQ(w.balance(7, false), 0u);

  wallet_box empty;
  // Started at 5 to show that the call writes zeros and does not just leave the counters alone.
  std::uint64_t blocks = 5, seconds = 5;
  wallet2 &bare = empty.wallet;
  EXPECT_EQ(bare.unlocked_balance_all(true, &blocks, &seconds), 0u);
  EXPECT_EQ(blocks, 0u);
  EXPECT_EQ(seconds, 0u);
}

TEST(Balances, UnlockCountdowns)
{
  struct unlock_case
  {
    const char *name;
    std::uint64_t chain_height, block_height, unlock_time;
    std::uint64_t unlocked, blocks;
    bool time_lock;
  };
  // Taken once, ahead of the loop, so the seconds left shrink a little by each case. The check
  // below therefore accepts a range and not an exact number.
  const std::uint64_t far = static_cast<std::uint64_t>(std::time(nullptr)) + 100000;
  // An output needs an age of 10 blocks and its own unlock time met. At height 59, block 50 has 50
  // + 10 - 59 = 1 block to go; a lock at 70 seen from 60 leaves 10, more than the age asks. A time
  // lock gives seconds, with blocks only for the age still missing: 5 at height 55.
  const unlock_case cases[] = {
      {"age reached", 60, 50, 0, 100, 0, false},
      {"one block short", 59, 50, 0, 0, 1, false},
      {"height lock above the age", 60, 50, 70, 0, 10, false},
      {"height lock met", 70, 50, 70, 100, 0, false},
      {"time lock, age reached", 60, 50, far, 0, 0, true},
      {"time lock, age not reached", 55, 50, far, 0, 5, true},
  };
  for (const unlock_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    wallet_box box;
    grow_chain(box.wallet, c.chain_height);
    box.wallet.m_transfers.push_back(owned(3, 100, c.block_height, c.unlock_time));
    std::uint64_t blocks = 99, seconds = 99;
    EXPECT_EQ(box.wallet.unlocked_balance(0, true, &blocks, &seconds), c.unlocked);
    EXPECT_EQ(blocks, c.blocks);
    if (c.time_lock)
    {
      EXPECT_GT(seconds, 99000u);
      EXPECT_LE(seconds, 100000u);
    }
    else
    {
      EXPECT_EQ(seconds, 0u);
    }
    // A fully locked output still gives its subaddress an entry, so the map has one row in every
    // case.
    const auto per = box.wallet.unlocked_balance_per_subaddress(0, true);
    ASSERT_EQ(per.size(), 1u);
    EXPECT_EQ(per.begin()->first, 3u);
  }
}
// Sends and pool payments count only for their own account: a send of account
// 0 to a subaddress of account 1 adds to neither, and an account the wallet
// does not have is empty. A wallet without accounts sums to 0.
TEST(Balances, OtherAndUnknownAccounts)
{
  wallet_box box;
  wallet2 &w = box.wallet;
  w.add_subaddress_account("Second");
  grow_chain(w, 100);
  w.m_transfers.push_back(owned(0, 1000, 10));
  w.m_transfers.push_back(owned(2, 50, 10));
  w.m_transfers.back().m_subaddr_index = {1, 2};

  hw::device &dev = access::account(w).get_keys().get_device();
  const auto second_sub = dev.get_subaddress(access::account(w).get_keys(), {1, 3});
  wallet2::unconfirmed_transfer_details sent;
  sent.m_subaddr_account = 0;
  sent.m_change = 11;
  sent.m_dests = {to(second_sub, 60, true)};
  w.m_unconfirmed_txs[crypto::hash{{1}}] = sent;
  sent.m_subaddr_account = 1;
  sent.m_change = 22;
  // Assigned whole, so the first send's destination does not carry over into the second.
  sent.m_dests = {to(throwaway_address(), 9)};
  sent.m_state = wallet2::unconfirmed_transfer_details::pending_in_pool;
  w.m_unconfirmed_txs[crypto::hash{{2}}] = sent;
  wallet2::pool_payment_details pool;
  pool.m_pd.m_amount = 8;
  pool.m_pd.m_subaddr_index = {1, 4};
  w.m_unconfirmed_payments.emplace(crypto::null_hash, pool);

  // 1000 + 11 of change. The 60 sent to account 1 is missing here and in the next map, since the
  // send belongs to account 0.
  EXPECT_EQ(w.balance_per_subaddress(0, false), (std::map<std::uint32_t, std::uint64_t>{{0, 1011}}));
  EXPECT_EQ(w.balance_per_subaddress(1, false), (std::map<std::uint32_t, std::uint64_t>{{0, 22}, {2, 50}, {4, 8}}));
  EXPECT_EQ(w.balance_per_subaddress(1, true), (std::map<std::uint32_t, std::uint64_t>{{2, 50}}));
  // 1011 for account 0 and 22 + 50 + 8 = 80 for account 1.
  EXPECT_EQ(w.balance_all(false), 1091u);
  EXPECT_EQ(w.balance_all(true), 1050u);
  EXPECT_EQ(w.unlocked_balance_all(false), 1050u);
  EXPECT_TRUE(w.balance_per_subaddress(9, false).empty());
  EXPECT_TRUE(w.unlocked_balance_per_subaddress(9, false).empty());
  EXPECT_EQ(w.balance(9, false), 0u);

  // Built without setup_new_blockchain, so not even the primary account exists.
  wallet2 none{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
  ASSERT_EQ(0u, none.get_num_subaddress_accounts());
  std::uint64_t blocks = 5, seconds = 5;
  EXPECT_EQ(none.balance_all(false), 0u);
  EXPECT_EQ(none.balance_all(true), 0u);
  EXPECT_EQ(none.unlocked_balance_all(false, &blocks, &seconds), 0u);
  EXPECT_EQ(blocks, 0u);
  EXPECT_EQ(seconds, 0u);
}

// The countdowns read the local clock without leeway; the unlock test asks the
// node's time. Blocks and seconds of one entry may come from different outputs.
TEST(Balances, CountdownsMergePerSubaddressAndFollowTheClocks)
{
  // Built or opened before the clock is fixed: the built store is the same
  // whichever test builds it.
  pay_chain &c = shared();
  const std::int64_t now = 1800000000;
  wallet_test::fixed_clock clock(now);
  test_node node(c.chain);
  ASSERT_TRUE(node.start());
  // The node's time lags the local clock by 1000 s.
  node.set_daemon_time(static_cast<std::uint64_t>(now) - 1000);
  node_wallet box(c.bob, node.port());
  wallet2 &w = box.wallet;
  grow_chain(w, 100);
  // An unlock time given as seconds from the fixed clock; negative values lie in the past.
  const auto u = [&](std::int64_t delta) { return static_cast<std::uint64_t>(now + delta); };
  // Past the local clock but not the node's plus 60 s: locked, yet 0 and 0.
  w.m_transfers.push_back(owned(1, 100, 50, u(-100)));
  // Subaddress 2: seconds from a time lock, blocks from a height lock.
  w.m_transfers.push_back(owned(2, 10, 50, u(500)));
  // At height 100 a lock at 107 has 7 blocks left. The plain output after it passed its age at 60
  // and is the only unlocked amount, 40.
  w.m_transfers.push_back(owned(2, 20, 50, 107));
  w.m_transfers.push_back(owned(2, 40, 50));
  // Subaddress 3: every output locked still makes an entry.
  w.m_transfers.push_back(owned(3, 7, 95));
  // Spent in the pool and locked: counts in the strict view only.
  w.m_transfers.push_back(owned(4, 9, 95));
  w.m_transfers.back().m_spent = true;
  using row = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;
  using table = std::map<std::uint32_t, row>;
  // Rows are unlocked amount, blocks, seconds, each countdown being the largest of its subaddress.
  // The outputs mined at 95 have 95 + 10 - 100 = 5 blocks to go. For subaddress 1 the node's time
  // plus 60 s is now - 940, still before now - 100, while the local countdown has run out.
  EXPECT_EQ(w.unlocked_balance_per_subaddress(0, false),
            (table{{1, row{0, 0, 0}}, {2, row{40, 7, 500}}, {3, row{0, 5, 0}}}));
  EXPECT_EQ(w.unlocked_balance_per_subaddress(0, true),
            (table{{1, row{0, 0, 0}}, {2, row{40, 7, 500}}, {3, row{0, 5, 0}}, {4, row{0, 5, 0}}}));
  std::uint64_t blocks = 99, seconds = 99;
  // Across subaddresses the countdowns are again the largest ones: 7 blocks out of 7 and 5, and
  // 500 seconds.
  EXPECT_EQ(w.unlocked_balance(0, false, &blocks, &seconds), 40u);
  EXPECT_EQ(blocks, 7u);
  EXPECT_EQ(seconds, 500u);
  // An account without records: empty, and the counters zeroed.
  EXPECT_TRUE(w.unlocked_balance_per_subaddress(5, false).empty());
  EXPECT_EQ(w.unlocked_balance(5, false, &blocks, &seconds), 0u);
  EXPECT_EQ(blocks, 0u);
  EXPECT_EQ(seconds, 0u);
  // Either counter may be null when the caller does not want it.
  EXPECT_EQ(w.unlocked_balance_all(false, &blocks, nullptr), 40u);
  EXPECT_EQ(blocks, 7u);
  // A node whose time has caught up unlocks the first output.
  node.set_daemon_time(static_cast<std::uint64_t>(now));
  node_wallet fresh(c.bob, node.port());
  grow_chain(fresh.wallet, 100);
  // The same transfers, so the node's time is what differs between the two wallets.
  fresh.wallet.m_transfers = w.m_transfers;
  // The 100 joins the 40. The output locked until now + 500 stays out, as the node's time plus 60
  // s does not reach it.
  EXPECT_EQ(fresh.wallet.unlocked_balance(0, false), 140u);
}
} // namespace
