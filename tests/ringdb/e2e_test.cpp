// A wallet refreshing a chain with its own spends stores their rings; a second
// wallet of the network sees the first one's blackballs.
#include <gtest/gtest.h>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/net/http_client.h"
#include "ringdb_test_util.h"
#include "support/chain_builder.h"
#include "support/test_node.h"
#include "wallet/wallet2.h"

namespace
{
using namespace testnode;

// Reports success only for an empty proxy address, so setting no proxy works and any real proxy is
// refused.
class loopback_client : public hoxa::net_utils::http::http_simple_client
{
public:
  bool set_proxy(const std::string &address) override { return address.empty(); }
};

// Each call hands a new client to the caller, who owns it.
class loopback_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<loopback_client>();
  }
};

// Every call generates fresh keys, so two wallets never share an account. The creation time is set
// to 0 after generate() so that refresh has no reason to skip early blocks.
std::unique_ptr<tools::wallet2> new_wallet()
{
  auto w = std::make_unique<tools::wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<loopback_factory>());
  w->get_account().generate();
  w->get_account().set_createtime(0);
  w->setup_new_blockchain();
  return w;
}
} // namespace

TEST(RingdbEndToEnd, RefreshStoresTheRingsOfOwnSpends)
{
  test::scratch_dir dir;
  std::unique_ptr<tools::wallet2> wallet = new_wallet();
  const cryptonote::account_keys &keys = wallet->get_account().get_keys();
  chain_builder chain(cryptonote::TESTNET);
  // Blocks 1 to 3 pay the wallet. The 20 that follow pay others, which buries those outputs and
  // supplies enough of them for rings of 16.
  chain.add_blocks(3, keys.m_account_address);
  chain.add_blocks(20, throwaway_address());
  std::vector<cryptonote::transaction> txs;
  for (std::uint64_t h : {1, 2})
  {
    const std::uint64_t amount = chain.block_at(h).blk.miner_tx.vout[0].amount;
    std::vector<cryptonote::tx_destination_entry> dests{to(throwaway_address(), amount / 2)};
    txs.push_back(chain.transfer(keys, h, 0, dests, keys.m_account_address).tx);
  }
  chain.add_block(throwaway_address(), txs);
  test_node node(chain);
  ASSERT_TRUE(node.start());

  // The database has to be set before the refresh, because the refresh is what stores the rings of
  // the spends it finds.
  ASSERT_TRUE(wallet->set_ring_database(dir.path()));
  wallet->set_daemon("127.0.0.1:" + std::to_string(node.port()), std::nullopt, true,
                     hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
  std::uint64_t fetched = 0;
  bool received = false;
  wallet->refresh(true, 0, fetched, received);
  // The wallet already holds the genesis block from setup_new_blockchain, so it isn't counted as
  // fetched.
  ASSERT_EQ(fetched, chain.height() - 1);

  std::vector<std::pair<std::uint64_t, std::uint64_t>> members;
  std::size_t inputs = 0;
  for (const cryptonote::transaction &tx : txs)
    for (const cryptonote::txin_v &in : tx.vin)
    {
      const auto &key_in = std::get<cryptonote::txin_to_key>(in);
      // A transaction stores each offset relative to the one before, while the database returns
      // absolute indices: {5, 3, 1} stands for {5, 8, 9}.
      const std::vector<std::uint64_t> expect = cryptonote::relative_output_offsets_to_absolute(key_in.key_offsets);
      std::vector<std::uint64_t> ring;
      EXPECT_TRUE(wallet->get_ring(key_in.k_image, ring));
      EXPECT_EQ(ring, expect);
      EXPECT_EQ(ring.size(), 16u);
      // Blackballed outputs are pairs of amount and index. The first member of each ring is used,
      // with amount 0.
      members.emplace_back(0, expect.front());
      ++inputs;
    }
  EXPECT_EQ(inputs, 2u);

  // The blackballs of one wallet are every wallet's of that network.
  ASSERT_TRUE(wallet->set_blackballed_outputs(members, true));
  wallet.reset(); // one environment handle per process at a time
  std::unique_ptr<tools::wallet2> other = new_wallet();
  ASSERT_TRUE(other->set_ring_database(dir.path()));
  for (const auto &m : members)
    EXPECT_TRUE(other->is_output_blackballed(m));
  // An index far beyond those marked shows that the lookup doesn't simply accept everything.
  EXPECT_FALSE(other->is_output_blackballed({0, members.front().second + 100000}));
  // Its ring key differs: the first wallet's rings are not its own.
  std::vector<std::uint64_t> ring;
  // The record is in the shared database, but the lookup depends on the wallet's own ring key and
  // so finds nothing.
  EXPECT_FALSE(other->get_ring(std::get<cryptonote::txin_to_key>(txs[0].vin[0]).k_image, ring));
}
