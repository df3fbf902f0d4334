// The refresh loop against nodes that misbehave in ways no retry mends: a
// block on a fork the wallet does not accept, and a slow node whose replies
// arrive while the previous batch is still being processed.
#include <gtest/gtest.h>

#include "hoxa/net/http_client.h"
#include "log_capture.h"
#include "refresh_access.h"
#include "support/chain_builder.h"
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

// Points a wallet at a node on the loopback interface. The wallet member is constructed before the
// constructor body runs, so the body can set the account, creation time and lookahead before
// setup_new_blockchain() is called. With creation time 0 no block is older than the account, so
// none is passed over for its age.
struct node_wallet
{
  node_wallet(const cryptonote::account_base &account, std::uint16_t port)
  {
    access::account(wallet) = account;
    access::account(wallet).set_createtime(0);
    access::lookahead_major(wallet) = 2;
    access::lookahead_minor(wallet) = 5;
    wallet.setup_new_blockchain();
    EXPECT_TRUE(wallet.set_daemon("127.0.0.1:" + std::to_string(port), std::nullopt, true,
                                  hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  }
  wallet2 wallet{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};

// The chain as built, except that its top block claims another version:
// a node's reply no core would give.
class reversioned_chain : public chain_view
{
public:
  reversioned_chain(const chain_builder &base, std::uint8_t top_version)
      : m_base(base), m_top(base.block_at(base.height() - 1))
  {
    // The blob and the id are derived from the header, so both are made again after the version
    // changes; otherwise the node would serve the old bytes.
    m_top.blk.major_version = top_version;
    m_top.blob = cryptonote::block_to_blob(m_top.blk);
    m_top.id = cryptonote::get_block_hash(m_top.blk);
  }
  std::uint64_t height() const override { return m_base.height(); }
  const chain_block &block_at(std::uint64_t height) const override
  {
    // With a base height of 7, height 6 is the top and gives the changed block; lower heights come
    // from the base.
    return height + 1 == m_base.height() ? m_top : m_base.block_at(height);
  }
  std::int64_t height_of(const crypto::hash &id) const override
  {
    if (id == m_top.id)
      return static_cast<std::int64_t>(m_base.height() - 1);
    // The base still knows the id of its own top block, which this chain does not serve, so that
    // id is answered with -1. A -1 from the base gives h + 1 = 0, which is not the height, and is
    // passed on.
    const std::int64_t h = m_base.height_of(id);
    return h + 1 == static_cast<std::int64_t>(m_base.height()) ? -1 : h;
  }
  std::uint8_t version_at(std::uint64_t height) const override { return m_base.version_at(height); }
  std::vector<std::pair<std::uint8_t, std::uint64_t>> fork_table() const override { return m_base.fork_table(); }
  const chain_output *output(std::uint64_t amount, std::uint64_t index) const override
  {
    return m_base.output(amount, index);
  }

private:
  // Held by reference, so the builder has to outlive this view.
  const chain_builder &m_base;
  chain_block m_top;
};

TEST(RefreshNodeFaults, ABlockOnAnUnknownForkStopsTheRefreshAtOnce)
{
  cryptonote::account_base bob;
  bob.generate();
  core_chain chain(core_chain_options{core_mode::testnet});
  chain.add_blocks(6, bob.get_keys().m_account_address);
  const std::uint64_t top = chain.height() - 1;
  struct row
  {
    std::uint8_t version;
    const char *advice;
  };
  // A version above the expected one points at an outdated wallet, a lower one at an outdated
  // node.
  const row rows[] = {
      {17, "Make sure your wallet is up to date"},
      {2, "Make sure the node you are connected to is running the latest version"},
      {1, "Make sure the node you are connected to is running the latest version"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(int(r.version));
    reversioned_chain served(chain, r.version);
    test_node node(served);
    ASSERT_TRUE(node.start());
    node_wallet w(bob, node.port());
    // Captured at INFO, so that a count of 0 for the retry message means it was not logged rather
    // than filtered out.
    test::log_capture logs("wallet.wallet2:INFO");
    std::uint64_t fetched = 0;
    bool received = false;
    try
    {
      w.wallet.refresh(true, 0, fetched, received);
      FAIL();
    }
    catch (const tools::error::incorrect_fork_version &e)
    {
      EXPECT_EQ(std::string(e.what()), "Unexpected hard fork version v" + std::to_string(r.version) +
                                           " at height " + std::to_string(top) + ". " + r.advice);
    }
    // No retry: one download, nothing taken from it.
    EXPECT_EQ(node.count("/getblocks.bin"), 1u);
    EXPECT_EQ(logs.count(el::Level::Info, "wallet.wallet2", "Another try pull_blocks (try_count=0)..."), 0u);
    // The one id is the genesis block set up with the wallet.
    EXPECT_EQ(w.wallet.m_blockchain.size(), 1u);
    EXPECT_TRUE(w.wallet.m_transfers.empty());
  }
}

// Built to run under ThreadSanitizer too: many small batches, each reply
// late, so downloads and parses overlap the processing of the batch before.
TEST(RefreshNodeFaults, SlowMultiBatchNodeEndsWithEveryBlock)
{
  cryptonote::account_base bob;
  bob.generate();
  core_chain chain(core_chain_options{core_mode::testnet});
  chain.add_blocks(12, bob.get_keys().m_account_address);
  chain.add_blocks(12, throwaway_address());
  test_node node(chain);
  ASSERT_TRUE(node.start());
  node.set_blocks_budget(600);
  fault slow;
  slow.kind = fault_kind::slow;
  // Large enough that the delay does not run out during this short chain.
  slow.count = 1000;
  slow.delay = std::chrono::milliseconds(15);
  node.inject("/getblocks.bin", slow);

  node_wallet w(bob, node.port());
  std::uint64_t fetched = 0;
  bool received = false;
  w.wallet.refresh(true, 0, fetched, received);
  // The genesis block is already in the wallet and does not count as fetched.
  EXPECT_EQ(fetched, chain.height() - 1);
  EXPECT_TRUE(received);
  EXPECT_GT(node.count("/getblocks.bin"), 5u);
  ASSERT_EQ(w.wallet.m_blockchain.size(), chain.height());
  EXPECT_EQ(w.wallet.m_blockchain[chain.height() - 1], chain.block_at(chain.height() - 1).id);
  // One coinbase record for each of the first 12 blocks; the other 12 pay a foreign address.
  EXPECT_EQ(w.wallet.m_transfers.size(), 12u);
}
} // namespace
