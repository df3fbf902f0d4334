/*
 * Checks how a wallet works out from a node's get_info reply whether staking is active, and which
 * message it fails with when it cannot tell. The tests shape the test node's answers with a
 * status, a hook or an injected fault, call twem_staking_active, and compare the flag or the text
 * that failure returns. The first group runs on the test network and covers the two request routes
 * and the checks on the reply. The second gives a main-network wallet a made-up chain, which has
 * to be grown before a height is reported, because the reported tip is taken from that chain.
 */
#include <algorithm>
#include <cctype>

#include "staking_fixture.h"

namespace
{
using namespace stakingtest;

const std::string unread = "Could not read staking activation from the node.";
const std::string wait = "Wait for wallet and node to synchronize on the same block.";

std::string upper(std::string s)
{
  // The parameter is unsigned char because toupper is undefined for negative values other than
  // EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::toupper(ch); });
  return s;
}

TEST_F(staking_wallet, active_on_the_test_network_through_json_rpc)
{
  const std::size_t before = node.requests().size();
  EXPECT_TRUE(w().twem_staking_active());
  const auto reqs = node.requests();
  ASSERT_EQ(before + 1, reqs.size());
  const testnode::recorded_request &r = reqs.back();
  EXPECT_EQ("json_rpc:get_info", r.route);
  // The match includes the space after the colon, so a change in how the request is laid out fails
  // here even if the JSON means the same.
  EXPECT_NE(std::string::npos, r.body.find("\"id\": \"0\"")) << r.body;
  EXPECT_NE(std::string::npos, r.body.find("\"client\": \"\"")) << r.body;
  const auto ct = std::find_if(r.headers.begin(), r.headers.end(),
                               [](const auto &h) { return h.first == "Content-Type"; });
  ASSERT_NE(r.headers.end(), ct);
  EXPECT_EQ("application/json; charset=utf-8", ct->second);
  node.set_staking({1, false});
  EXPECT_FALSE(w().twem_staking_active());
}

TEST_F(staking_wallet, an_error_object_falls_back_to_the_plain_route)
{
  node.inject("json_rpc:get_info", {testnode::fault_kind::rpc_error, 1, "", {}, -32601, "Method not found"});
  EXPECT_TRUE(w().twem_staking_active());
  EXPECT_EQ(1u, node.count("/get_info"));
}

TEST_F(staking_wallet, busy_twice_is_unreadable)
{
  node.inject("json_rpc:get_info", {testnode::fault_kind::status, 1, "BUSY"});
  node.inject("/get_info", {testnode::fault_kind::status, 1, "BUSY"});
  // Each route is tried once: after the second BUSY the wallet gives up instead of asking again.
  EXPECT_EQ(unread, failure([&] { w().twem_staking_active(); }));
  EXPECT_EQ(1u, node.count("/get_info"));
}

TEST_F(staking_wallet, nothing_of_the_first_reply_survives_the_fallback)
{
  node.inject("json_rpc:get_info", {testnode::fault_kind::status, 1, "BUSY"});
  // The plain reply leaves the flag out: inactive, though the first said active.
  node.set_reply_hook([](const std::string &route, std::string &body) {
    if (route != "/get_info")
      return;
    // Only the key's last letter is dropped, so the body stays valid JSON and merely lacks the
    // flag.
    const std::string key = "\"twem_staking_active\"";
    const auto at = body.find(key);
    if (at != std::string::npos)
      body.replace(at, key.size(), "\"twem_staking_activ\"");
  });
  EXPECT_FALSE(w().twem_staking_active());
}

TEST_F(staking_wallet, offline_sends_nothing)
{
  const std::size_t before = node.requests().size();
  w().set_offline(true);
  // Being offline gives the same message as an unreadable reply, so the request count is what
  // shows that nothing was sent.
  EXPECT_EQ(unread, failure([&] { w().twem_staking_active(); }));
  EXPECT_EQ(before, node.requests().size());
}

TEST_F(staking_wallet, refusals_in_order)
{
  // Each row spoils one thing. An inactive node with another tip still gives the wait message, so
  // the tip is compared before the flag is believed; the upper-case row shows that it is compared
  // as text. "no failure" is what failure returns when nothing is thrown.
  const struct
  {
    const char *name;
    testnode::test_node::staking_status status;
    testnode::test_node::info_hook hook;
    std::string expected;
  } cases[] = {
      {"no accounting", {0, true}, nullptr, "This node does not report TWEM v1.2 staking rules."},
      {"capitalised network", {1, true, 0, 0, "Testnet"}, nullptr, "The wallet and node use different networks."},
      {"abbreviated network", {1, true, 0, 0, "test"}, nullptr, "The wallet and node use different networks."},
      {"busy", {1, true, 0, 0, "", true}, nullptr, wait},
      {"height 0", {1, true}, [](auto &r) { r.height = 0; }, wait},
      {"wallet a block behind", {1, true}, [](auto &r) { ++r.height; }, wait},
      {"upper-case tip", {1, true}, [](auto &r) { r.top_block_hash = upper(r.top_block_hash); }, wait},
      {"inactive, other tip", {1, false}, [](auto &r) { r.top_block_hash[0] ^= 1; }, wait},
      // Schedules and rules are the main network's business only.
      {"test network schedules", {1, true, 1234, 9}, nullptr, "no failure"},
  };
  for (const auto &c : cases)
  {
    node.set_staking(c.status);
    // Set for every row, null included, so that one row's hook does not reach the next.
    node.set_info_hook(c.hook);
    EXPECT_EQ(c.expected, failure([&] { w().twem_staking_active(); })) << c.name;
  }
}

TEST_F(staking_wallet, missing_fields)
{
  // Hides a field by putting an x before its name, in the JSON-RPC reply alone. The 2 added to the
  // length covers the quotes.
  const auto drop = [this](const std::string &key) {
    node.set_reply_hook([key](const std::string &route, std::string &body) {
      if (route != "json_rpc:get_info")
        return;
      const auto at = body.find("\"" + key + "\"");
      if (at != std::string::npos)
        body.replace(at, key.size() + 2, "\"x" + key + "\"");
    });
  };
  drop("twem_staking_active");
  EXPECT_FALSE(w().twem_staking_active());
  drop("twem_policy_accounting_version");
  // A missing version is refused just like a reported version 0, while a missing flag simply means
  // inactive.
  EXPECT_EQ("This node does not report TWEM v1.2 staking rules.", failure([&] { w().twem_staking_active(); }));
}

// A main-network wallet whose chain is made up to the node's reported height.
class mainnet_activation : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(node.start());
    a = std::make_unique<node_wallet>(c.alice, node.port(), cryptonote::MAINNET);
  }
  // Only ever appends, so a test has to go through its heights in rising order. A chain of size n
  // holds blocks 0 to n - 1, which matches a node at height n.
  void grow(std::uint64_t size)
  {
    tools::hashchain &chain = access::chain(a->wallet);
    while (chain.size() < size)
      chain.push_back(crypto::rand<crypto::hash>());
  }
  // The node reports `height` with the wallet's own hash at height - 1.
  void report(std::uint64_t height, bool active, std::uint64_t activation = 10000, std::uint32_t rules = 1)
  {
    node.set_staking({1, active, activation, rules, "mainnet"});
    // With 10000 hashes and height 10000 the tip is entry 9999. A wallet shorter than the height
    // has no such entry, so the node reports zeros.
    const std::string tip = access::chain(a->wallet).size() >= height
                                ? hex_of(access::chain(a->wallet)[height - 1])
                                : std::string(64, '0');
    // Captured by value, as the hook runs after report has returned.
    node.set_info_hook([height, tip](auto &r) {
      r.height = height;
      r.top_block_hash = tip;
    });
  }
  // result changes only when the call returns; after a failure it keeps its old value, so the text
  // has to be checked first.
  std::string run()
  {
    return failure([this] { result = a->wallet.twem_staking_active(); });
  }

  staking_chain &c = shared_chain();
  testnode::test_node node{c.chain};
  // Declared after node, so the wallet is destroyed before the node it talks to.
  std::unique_ptr<node_wallet> a;
  bool result = false;
};

TEST_F(mainnet_activation, heights_around_activation)
{
  // The wallet is 20 blocks short and the tip does not match, yet there is no wait message: this
  // far below activation at 10000 the answer is simply inactive.
  grow(4980);
  report(5000, false);
  EXPECT_EQ("no failure", run());
  EXPECT_FALSE(result);

  grow(10000);
  // At height 10000 the top block is 9999, so staking is not active yet even though the node says
  // so. Height 10001, with block 10000 on top, is the first that counts.
  report(10000, true);
  EXPECT_EQ("no failure", run());
  EXPECT_FALSE(result);

  grow(10001);
  report(10001, true);
  EXPECT_EQ("no failure", run());
  EXPECT_TRUE(result);
  // Past the activation height the node's own flag still decides.
  report(10001, false);
  EXPECT_EQ("no failure", run());
  EXPECT_FALSE(result);
}

TEST_F(mainnet_activation, a_block_behind_schedules_and_rules)
{
  grow(10000);
  report(10001, true);
  EXPECT_EQ(wait, run());
  // Catches up first, since the wait message would otherwise hide the schedule and rules refusals.
  grow(10001);
  report(10001, true, 9999);
  EXPECT_EQ("The wallet and node have different VORN staking schedules.", run());
  report(10001, true, 10000, 2);
  EXPECT_EQ("The wallet and node have different VORN consensus rules.", run());
  for (const char *name : {"testnet", "Mainnet", "main"})
  {
    // The last report's hook stays in place, so height and tip still agree and only the name is
    // wrong.
    node.set_staking({1, true, 10000, 1, name});
    EXPECT_EQ("The wallet and node use different networks.", run()) << name;
  }
}
} // namespace
