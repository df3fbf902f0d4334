// The wallet's view of its node: the connection check, failed-call mapping,
// public peers, sync state and the height of a calendar date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <sstream>

#include "hoxa/net/http_client.h"
#include "refresh_access.h"
#include "rpc/core_rpc_json_commands.h"
#include "support/built_store.h"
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
using refresh_test::wallet_box;
using tools::wallet2;

// A testnet wallet initialised against a node on the loopback.
struct fresh_node_wallet
{
  explicit fresh_node_wallet(std::uint16_t port)
  {
    access::account(wallet).generate();
    wallet.setup_new_blockchain();
    EXPECT_TRUE(wallet.init("127.0.0.1:" + std::to_string(port), std::nullopt, "", 0, true,
                            hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}));
  }
  wallet2 wallet{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
};

// ---------------------------------------------------------------- failed calls

TEST(NodeStatus, FailedCallsMapToTheirErrors)
{
  wallet_box box;
  const std::pair<std::int64_t, const char *> codes[] = {
      {-1, "Invalid parameter"},
      {-2, "Height is too large"},
      {-3, "Reserve size is too large"},
      {-4, "Wrong wallet address"},
      {-5, "Internal error"},
      {-6, "Wrong block blob"},
      {-7, "Block not accepted"},
      {-8, "Unknown error"},
      {-9, "Core is busy"},
      {-10, "Wrong block blob size"},
      {-11, "Unsupported RPC"},
      {-12, "Mining to subaddress is not supported"},
      {-13, "Regtest mode required"},
      {-14, "Payment required"},
      {-15, "Invalid client"},
      {-16, "Payment too low"},
      {-17, "Duplicate payment"},
      {-18, "Stale payment"},
      {-19, "Parameters beyond restricted allowance"},
      {-20, "Command is unsupported in bootstrap mode"},
      {-21, "Payments not enabled"},
      {-22, "Unknown error"},
      {1, "Unknown error"},
  };
  for (const auto &[code, text] : codes)
  {
    hoxa::json_rpc::error e;
    e.code = code;
    // The code wins whatever the call and status say.
    try
    {
      box.wallet.throw_on_rpc_response_error(false, e, "", "get_info");
      ADD_FAILURE() << code;
    }
    catch (const tools::error::wallet_coded_rpc_error &x)
    {
      EXPECT_EQ(x.code(), code);
      EXPECT_EQ(x.request(), "get_info");
      EXPECT_EQ(std::string(x.what()), "error " + std::to_string(code) + " in get_info RPC: " + text);
    }
  }

  enum class outcome
  {
    passes,
    no_connection,
    busy,
    payment
  };
  struct row
  {
    bool r;
    const char *status;
    outcome expected;
  };
  const row rows[] = {
      {false, "OK", outcome::no_connection},     {true, "", outcome::no_connection},
      {true, "BUSY", outcome::busy},             {true, "PAYMENT REQUIRED", outcome::payment},
      {true, "OK", outcome::passes},             {true, "Failed", outcome::passes},
      {true, "busy", outcome::passes},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(std::string(r.status) + (r.r ? " r" : " !r"));
    outcome got = outcome::passes;
    try
    {
      box.wallet.throw_on_rpc_response_error(r.r, {}, r.status, "/getheight");
    }
    catch (const tools::error::no_connection_to_daemon &x)
    {
      got = outcome::no_connection;
      EXPECT_EQ(x.request(), "/getheight");
    }
    catch (const tools::error::daemon_busy &)
    {
      got = outcome::busy;
    }
    catch (const tools::error::payment_required &)
    {
      got = outcome::payment;
    }
    EXPECT_EQ(got, r.expected);
  }
}

// ---------------------------------------------------------------- connection

// Five foreign blocks on a testnet node core, built by the first test
// process to ask.
const built_store &built_five_blocks()
{
  static const built_store b = built_once("wallet-node-status", [](const std::string &dir) {
    core_chain chain(core_chain_options{core_mode::testnet});
    chain.add_blocks(5, throwaway_address());
    chain.copy_store_to(dir);
    return state_writer(chain).str();
  });
  return b;
}

TEST(NodeStatus, ConnectionCheckAsksForTheVersionOncePerConnection)
{
  core_chain chain(copy_of(built_five_blocks()));
  test_node node(chain);
  ASSERT_TRUE(node.start());

  {
    wallet2 uninitialised{cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()};
    EXPECT_THROW(uninitialised.check_connection(), tools::error::wallet_not_initialized);
  }

  fresh_node_wallet w(node.port());
  std::uint32_t version = 1;
  bool ssl = true, wallet_outdated = false, daemon_outdated = false;
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_TRUE(w.wallet.check_connection(&version, &ssl, 1000, &wallet_outdated, &daemon_outdated));
    EXPECT_EQ(version, (3u << 16) | 5u);
    EXPECT_FALSE(ssl);
  }
  EXPECT_EQ(w.wallet.get_rpc_version(), (3u << 16) | 5u);
  EXPECT_EQ(node.count("json_rpc:get_version"), 1u);
  EXPECT_FALSE(wallet_outdated);
  EXPECT_FALSE(daemon_outdated);
  EXPECT_TRUE(w.wallet.check_connection());

  // Offline: no node asked, the version forgotten; back online, asked again.
  w.wallet.set_offline(true);
  version = 1;
  ssl = true;
  EXPECT_FALSE(w.wallet.check_connection(&version, &ssl));
  EXPECT_EQ(version, 0u);
  EXPECT_FALSE(ssl);
  EXPECT_EQ(w.wallet.get_rpc_version(), 0u);
  w.wallet.set_offline(false);
  EXPECT_TRUE(w.wallet.check_connection(&version));
  EXPECT_EQ(node.count("json_rpc:get_version"), 2u);

  // A light wallet answers from its login alone.
  access::light_wallet(w.wallet) = true;
  for (const bool connected : {false, true})
  {
    access::light_wallet_connected(w.wallet) = connected;
    version = 1;
    ssl = !connected;
    EXPECT_EQ(w.wallet.check_connection(&version, &ssl), connected);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(ssl, connected);
    EXPECT_EQ(w.wallet.get_rpc_version(), 0u);
  }
  EXPECT_EQ(node.count("json_rpc:get_version"), 2u);
}

TEST(NodeStatus, ConnectionCheckRefusesANodeOnOtherForks)
{
  core_chain chain(copy_of(built_five_blocks()));
  test_node node(chain);
  ASSERT_TRUE(node.start());
  // The node knows a fork at its top block that the wallet does not.
  node.set_reported_version(17);
  fresh_node_wallet w(node.port());
  std::uint32_t version = 7;
  bool wallet_outdated = false, daemon_outdated = true;
  EXPECT_FALSE(w.wallet.check_connection(&version, nullptr, 1000, &wallet_outdated, &daemon_outdated));
  EXPECT_TRUE(wallet_outdated);
  EXPECT_FALSE(daemon_outdated);
  EXPECT_EQ(version, 7u);  // untouched: the step failed after the node answered
  EXPECT_EQ(w.wallet.get_rpc_version(), 0u);
  // Not accepted, so the next check runs the step again (on the proxy's
  // cached answer).
  EXPECT_FALSE(w.wallet.check_connection(&version));
  EXPECT_EQ(version, 7u);

  node.stop();
  fresh_node_wallet down(node.port());
  version = 7;
  EXPECT_FALSE(down.wallet.check_connection(&version));
  EXPECT_EQ(version, 7u);  // no connection: no version step either
}

// ---------------------------------------------------------------- node state

TEST(NodeStatus, SyncStateAndEarliestForkHeight)
{
  core_chain chain(core_chain_options{core_mode::testnet});
  chain.add_blocks(4, throwaway_address());
  test_node node(chain);
  ASSERT_TRUE(node.start());
  fresh_node_wallet w(node.port());
  EXPECT_FALSE(w.wallet.is_synced());
  std::uint64_t fetched = 0;
  bool received = false;
  w.wallet.refresh(true, 0, fetched, received);
  EXPECT_TRUE(w.wallet.is_synced());

  // A light wallet goes by the server's height once it has one.
  access::light_wallet_height(w.wallet) = 2;
  EXPECT_FALSE(w.wallet.is_synced());
  access::light_wallet_height(w.wallet) = 5;
  EXPECT_TRUE(w.wallet.is_synced());

  std::uint64_t earliest = 77;
  w.wallet.get_hard_fork_info(16, earliest);
  EXPECT_EQ(earliest, 1u);

  // No answer: the output and the sync state say nothing new.
  node.stop();
  fresh_node_wallet down(node.port());
  earliest = 77;
  down.wallet.get_hard_fork_info(16, earliest);
  EXPECT_EQ(earliest, 77u);
  EXPECT_FALSE(down.wallet.is_synced());
}

TEST(NodeStatus, PublicNodesWhiteFirstThenGray)
{
  wallet_box box;
  std::string status = "OK";
  box.client->handler = [&status](const std::string &uri, const std::string &body) -> std::pair<int, std::string> {
    if (uri != "/get_public_nodes")
      return {404, ""};
    cryptonote::COMMAND_RPC_GET_PUBLIC_NODES::request req;
    EXPECT_TRUE(hoxa::serialization::load_t_from_json(req, body));
    EXPECT_TRUE(req.white);
    EXPECT_FALSE(req.include_blocked);
    std::string gray;
    if (req.gray)
      gray = R"({"host":"10.0.0.3","last_seen":3,"rpc_port":18081,"rpc_credits_per_hash":5},{"host":"10.0.0.4"})";
    return {200, R"({"status":")" + status + R"(","untrusted":false,"white":[{"host":"10.0.0.1","rpc_port":1},)" +
                     R"({"host":"10.0.0.2","last_seen":9,"rpc_port":2}],"gray":[)" + gray + "]}"};
  };
  const auto hosts = [](const std::vector<cryptonote::public_node> &nodes) {
    std::vector<std::string> out;
    for (const auto &n : nodes)
      out.push_back(n.host + ":" + std::to_string(n.rpc_port) + "@" + std::to_string(n.last_seen) + "/" +
                    std::to_string(n.rpc_credits_per_hash));
    return out;
  };
  using v = std::vector<std::string>;
  EXPECT_EQ(hosts(box.wallet.get_public_nodes(true)), (v{"10.0.0.1:1@0/0", "10.0.0.2:2@9/0"}));
  EXPECT_EQ(hosts(box.wallet.get_public_nodes(false)),
            (v{"10.0.0.1:1@0/0", "10.0.0.2:2@9/0", "10.0.0.3:18081@3/5", "10.0.0.4:0@0/0"}));

  status = "BUSY";
  EXPECT_THROW(box.wallet.get_public_nodes(false), tools::error::daemon_busy);
  status = "Failed";
  try
  {
    box.wallet.get_public_nodes(false);
    FAIL();
  }
  catch (const tools::error::wallet_generic_rpc_error &e)
  {
    EXPECT_STREQ(e.what(), "error in /get_public_nodes RPC: Failed");
  }
  box.client->handler = nullptr;
  EXPECT_THROW(box.wallet.get_public_nodes(true), tools::error::no_connection_to_daemon);
}

// ---------------------------------------------------------------- height by date

// Sets the process's time zone for its lifetime.
class zone_guard
{
public:
  explicit zone_guard(const char *zone)
  {
    if (const char *old = std::getenv("TZ"))
      m_old = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~zone_guard()
  {
    if (m_old)
      setenv("TZ", m_old->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::optional<std::string> m_old;
};

// A chain of the genesis block and two more stamped with the given times.
struct dated_chain
{
  explicit dated_chain(std::uint64_t t1, std::uint64_t t2)
      : times{t1, t2}, chain(cryptonote::TESTNET, [this] {
          const std::uint64_t t = times.front();
          times.pop_front();
          return t;
        })
  {
    chain.add_blocks(2, throwaway_address());
  }
  std::deque<std::uint64_t> times;
  chain_builder chain;
};

// The same three blocks served with other times; set between requests only.
class retimed_chain : public chain_view
{
public:
  explicit retimed_chain(const chain_builder &base) : m_base(base), m_blocks{base.block_at(1), base.block_at(2)} {}
  void set_times(std::uint64_t t1, std::uint64_t t2)
  {
    for (chain_block *b : {&m_blocks[0], &m_blocks[1]})
    {
      b->blk.timestamp = b == &m_blocks[0] ? t1 : t2;
      b->blob = cryptonote::block_to_blob(b->blk);
      b->id = cryptonote::get_block_hash(b->blk);
    }
  }
  std::uint64_t height() const override { return 3; }
  const chain_block &block_at(std::uint64_t height) const override
  {
    return height == 0 ? m_base.block_at(0) : m_blocks.at(height - 1);
  }
  std::int64_t height_of(const crypto::hash &id) const override { return id == m_base.block_at(0).id ? 0 : -1; }
  std::uint8_t version_at(std::uint64_t height) const override { return m_base.version_at(height); }
  std::vector<std::pair<std::uint8_t, std::uint64_t>> fork_table() const override { return m_base.fork_table(); }
  const chain_output *output(std::uint64_t, std::uint64_t) const override { return nullptr; }

private:
  const chain_builder &m_base;
  std::vector<chain_block> m_blocks;
};

TEST(NodeStatus, HeightByDateUsesLocalMidnightLikePython)
{
  struct date
  {
    int year, month, day;
  };
  // Winter, summer (no daylight saving asked for), and both changes.
  const date dates[] = {{2027, 1, 15}, {2027, 7, 15}, {2027, 3, 28}, {2028, 10, 29}};
  std::string input;
  for (const date &d : dates)
    input += std::to_string(d.year) + " " + std::to_string(d.month) + " " + std::to_string(d.day) + "\n";

  dated_chain base(1, 2);
  retimed_chain served(base.chain);
  test_node node(served);
  ASSERT_TRUE(node.start());
  fresh_node_wallet w(node.port());
  for (const char *zone : {"UTC", "Europe/Prague"})
  {
    const std::vector<std::string> midnights =
        refresh_test::run_refresh_ref(std::string("local-midnight ") + zone, input);
    ASSERT_EQ(midnights.size(), std::size(dates));
    zone_guard tz(zone);
    for (std::size_t i = 0; i < std::size(dates); ++i)
    {
      const date &d = dates[i];
      const std::uint64_t midnight = std::stoull(midnights[i]);
      SCOPED_TRACE(std::string(zone) + " " + midnights[i]);
      ASSERT_LT(base.chain.block_at(0).blk.timestamp + 172800, midnight);
      // The middle block is at or after the date exactly when its time is
      // at least that midnight: the search keeps the lower half (0), else
      // the upper one (1).
      served.set_times(midnight, midnight + 864000);
      EXPECT_EQ(w.wallet.get_blockchain_height_by_date(d.year, d.month, d.day), 0u);
      served.set_times(midnight - 1, midnight + 864000);
      EXPECT_EQ(w.wallet.get_blockchain_height_by_date(d.year, d.month, d.day), 1u);
    }
  }
}

TEST(NodeStatus, HeightByDateRefusals)
{
  // Blocks on a testnet node core at 2027-12-28 and 2028-04-22.
  core_chain_options dated{core_mode::testnet};
  dated.first_time = 1830000000;
  core_chain chain(dated);
  chain.add_block(throwaway_address());
  chain.advance(1840000000 - chain.next_time());
  chain.add_block(throwaway_address());
  test_node node(chain);
  ASSERT_TRUE(node.start());
  fresh_node_wallet w(node.port());
  zone_guard tz("UTC");
  const auto message = [&](int year, int month, int day) -> std::string {
    try
    {
      return "height " + std::to_string(w.wallet.get_blockchain_height_by_date(year, month, day));
    }
    catch (const std::runtime_error &e)
    {
      return e.what();
    }
  };
  EXPECT_EQ(message(2027, 1, 0), "month or day out of range");
  EXPECT_EQ(message(2027, 1, 32), "month or day out of range");
  EXPECT_EQ(message(2027, 0, 1), "month or day out of range");
  EXPECT_EQ(message(2027, 13, 1), "month or day out of range");
  EXPECT_EQ(message(2028, 4, 23), "specified date is in the future");

  // Within two days after the genesis block's day: the genesis height.
  const std::time_t genesis = static_cast<std::time_t>(chain.block_at(0).blk.timestamp);
  std::tm g{};
  gmtime_r(&genesis, &g);
  EXPECT_EQ(message(g.tm_year + 1900, g.tm_mon + 1, g.tm_mday + 1), "height 0");

  // A failed fetch names the heights asked for and why.
  fault f;
  f.kind = fault_kind::status;
  f.status = "BUSY";
  node.inject("/getblocks_by_height.bin", f);
  EXPECT_EQ(message(2028, 1, 1), "failed to get blocks by heights: 0 1 2 \nreason: daemon is busy");

  node.stop();
  fresh_node_wallet down(node.port());
  try
  {
    down.wallet.get_blockchain_height_by_date(2028, 1, 1);
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_EQ(std::string(e.what()), "failed to connect to daemon: 127.0.0.1:" + std::to_string(node.port()));
  }
}
TEST(NodeStatus, HeightByDateNeedsBlocksByHeight)
{
  // A node before RPC 1.6 cannot serve blocks by height.
  for (const std::uint32_t version : {0x10005u, 0x10006u})
  {
    wallet_box box;
    access::initialized(box.wallet) = true;
    box.client->handler = [version](const std::string &uri, const std::string &body) -> std::pair<int, std::string> {
      if (uri == "/json_rpc" && body.find("get_version") != std::string::npos)
        return {200, R"({"jsonrpc":"2.0","id":"0","result":{"status":"OK","untrusted":false,"version":)" +
                         std::to_string(version) +
                         R"(,"release":true,"current_height":5,"target_height":5,)"
                         R"("hard_forks":[{"hf_version":1,"height":0},{"hf_version":16,"height":1}]}})"};
      return {0, ""};
    };
    try
    {
      box.wallet.get_blockchain_height_by_date(2028, 1, 1);
      FAIL();
    }
    catch (const std::runtime_error &e)
    {
      // 1.6 gets past the version (the height comes with it) to a node
      // that does not answer.
      EXPECT_EQ(std::string(e.what()),
                version < 0x10006 ? "this function requires RPC version 1.6 or higher"
                                  : "failed to get blocks by heights: 0 2 4 \n"
                                    "reason: possibly lost connection to daemon");
    }
  }
}
} // namespace
