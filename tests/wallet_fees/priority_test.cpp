// Whether a default-priority payment may pay the lowest fee, and the pool
// backlog estimate it rests on.
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "cryptonote_core/node/cryptonote_core.h"
#include "fees_fixture.h"
#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "log_capture.h"
#include "rpc/core_rpc_json_commands.h"
#include "wallet/wallet_errors.h"

namespace
{
using namespace fees_test;
// Runs the wallet's adjust_priority and estimate_backlog against a test node and checks the value
// returned, the log lines and the routes the node was asked. A case builds a judged, shapes its
// node (backlog, weight limit, forks, a reply hook) and only then makes the call. The checks show
// the order inside adjust_priority: the pool backlog comes first, and the last 10 headers are
// asked only if the backlog did not decide. It returns 1 for a quiet network, 2 for a backlog or
// full blocks, and the given 0 when it cannot tell.
constexpr const char *fee_cat = "wallet.wallet2";
constexpr std::uint64_t level = 100;
constexpr std::uint64_t node_zone = 300000; // half the test node's block weight limit

std::uint64_t chain_top() { return shared_chain().height(); }

// Half the weight limit the core reports.
std::uint64_t core_zone()
{
  return shared_core_chain().core().get_blockchain_storage().get_current_cumulative_block_weight_limit() / 2;
}

std::uint64_t recent_weight()
{
  std::uint64_t sum = 0;
  // The newest block is chain_top() - 1. With fewer than 10 blocks the unsigned subtraction would
  // wrap, the loop would not run and the sum would stay 0, which RecentBlocksFullness asserts
  // against.
  for (std::uint64_t h = chain_top() - 10; h < chain_top(); ++h)
    sum += shared_chain().block_at(h).weight;
  return sum;
}

// A node past fork 15 whose lowest fee level is `level`, and a wallet at its
// top: over the core's chain, or at fork 15 of the test node's table for a
// case that sets forks or a weight limit of its own.
struct judged
{
  explicit judged(const testnode::chain_view &chain = shared_core_chain()) : judged(chain, chain.height()) {}
  judged(const testnode::chain_view &chain, std::uint64_t wallet_height) : box(chain)
  {
    // Chains are told apart by address, so a copy of shared_chain() would get no table. A case may
    // still replace the table after construction, as the per-kB one does.
    if (&chain == &shared_chain())
      box.node.set_fork_table(forks_up_to(15));
    box.node.set_fee_levels({level, 4 * level});
    w.set_height(wallet_height, chain);
  }
  unsigned requests(const std::string &route) const { return box.node.count(route); }
  // Declared before the wallet because w's initializer reads the node's port; on destruction the
  // wallet then goes before the node.
  node_box box;
  fee_wallet w{box.node.port()};
};

TEST(Priority, OnlyTheDefaultPriorityWithTheSwitchOnIsJudged)
{
  judged j;
  EXPECT_EQ(j.w.wallet.adjust_priority(3), 3u);
  // With a default of 2 stored, passing 0 gives 0 back, not 2: the stored default only switches
  // the judging off.
  access::default_priority(j.w.wallet) = 2;
  EXPECT_EQ(j.w.wallet.adjust_priority(0), 0u);
  access::default_priority(j.w.wallet) = 0;
  access::auto_low_priority(j.w.wallet) = false;
  EXPECT_EQ(j.w.wallet.adjust_priority(0), 0u);
  EXPECT_TRUE(j.box.node.requests().empty());
}

TEST(Priority, QuietNetworkGivesTheLowPriority)
{
  judged j;
  test::log_capture capture("wallet.wallet2:INFO");
  EXPECT_EQ(j.w.wallet.adjust_priority(0), 1u);
  EXPECT_EQ(capture.count(el::Level::Info, fee_cat, "The last 10 blocks fill roughly 0% of the full reward zone."), 1u);
  EXPECT_EQ(capture.count(el::Level::Info, fee_cat, "We'll use the low priority because probably it's safe to do so."),
            1u);
  EXPECT_EQ(j.requests("json_rpc:get_txpool_backlog"), 1u);
  EXPECT_EQ(j.requests("json_rpc:getblockheadersrange"), 1u);
  // The headers asked are the wallet's last 10.
  for (const testnode::recorded_request &r : j.box.node.requests())
    if (r.route == "json_rpc:getblockheadersrange")
    {
      hoxa::json_rpc::request<cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::request_t> req;
      ASSERT_TRUE(hoxa::serialization::load_t_from_json(req, r.body));
      // Both ends are included: height - 10 to height - 1 is 10 blocks.
      EXPECT_EQ(req.params.start_height, shared_core_chain().height() - 10);
      EXPECT_EQ(req.params.end_height, shared_core_chain().height() - 1);
    }
}

TEST(Priority, PoolBacklog)
{
  const std::uint64_t zone = core_zone();
  struct row
  {
    const char *what;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> backlog; // (weight, fee)
    std::uint32_t priority;
  };
  // A transaction counts when its fee per byte reaches the lowest level, and the counted weight
  // must reach one zone. With level 100, zone * 100 over zone bytes gives 100 and counts; one unit
  // less falls below. The two halves sum to a whole zone only if the zone is even.
  const row rows[] = {
      {"a zone's weight exactly at the level", {{zone, zone * level}}, 2},
      {"a unit below the level", {{zone, zone * level - 1}}, 1},
      {"paying more but lighter than a zone", {{zone - 1, zone * level * 2}}, 1},
      {"two halves at the level", {{zone / 2, zone / 2 * level}, {zone / 2, zone / 2 * level * 3}}, 2},
      {"no weight: ignored", {{0, 1000000}}, 1},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.what);
    judged j;
    j.box.node.set_backlog(r.backlog);
    test::log_capture capture("wallet.wallet2:INFO");
    EXPECT_EQ(j.w.wallet.adjust_priority(0), r.priority);
    if (r.priority == 2)
    {
      EXPECT_EQ(capture.count(el::Level::Info, fee_cat,
                              "We don't use the low priority because there's a backlog in the tx pool."),
                1u);
      EXPECT_EQ(j.requests("json_rpc:getblockheadersrange"), 0u);
    }
  }
}

TEST(Priority, PerKilobyteBaseFeeTakenPerByte)
{
  // Before fork 8 the level is the per-kB fee x 12 / 13 / 1024: here 12.
  for (const auto &[fee, priority] :
       {std::pair<std::uint64_t, std::uint32_t>{node_zone * 12, 2}, {node_zone * 12 - 1, 1}})
  {
    judged j(shared_chain());
    // The constructor has already set forks up to 15 and its own fee levels; these calls must come
    // after it to replace both.
    j.box.node.set_fork_table(forks_up_to(7));
    // 13 * 1024 * 12 / 13 / 1024 is 12, so a full zone has to pay 300000 * 12 = 3600000; 3599999
    // is just short and leaves the low priority.
    j.box.node.set_fee_levels({13 * 1024});
    j.box.node.set_backlog({{node_zone, fee}});
    EXPECT_EQ(j.w.wallet.adjust_priority(0), priority) << fee;
  }
}

TEST(Priority, RecentBlocksFullness)
{
  // The full-reward zone that makes the last 10 blocks fill p percent.
  const std::uint64_t sum = recent_weight();
  ASSERT_GT(sum, 0u);
  // Finds the smallest zone whose rounded-down percentage is p. With sum 1000, 80 gives zone 124
  // (100000 / 1240 = 80) and 81 gives 122 (100000 / 1220 = 81). At z = sum * 10 the percentage is
  // down to 1, so the search need not go further.
  const auto zone_for = [sum](std::uint64_t p) {
    for (std::uint64_t z = 1; z <= sum * 10; ++z)
      if (100 * sum / (10 * z) == p)
        return z;
    ADD_FAILURE() << "no zone gives " << p;
    return std::uint64_t{0};
  };
  for (const auto &[percent, priority] : {std::pair<std::uint64_t, std::uint32_t>{80, 1}, {81, 2}})
  {
    SCOPED_TRACE(percent);
    judged j(shared_chain());
    // Doubled because the zone is half the block weight limit.
    j.box.node.set_block_weight_limit(2 * zone_for(percent));
    test::log_capture capture("wallet.wallet2:INFO");
    EXPECT_EQ(j.w.wallet.adjust_priority(0), priority);
    EXPECT_EQ(capture.count(el::Level::Info, fee_cat,
                            "The last 10 blocks fill roughly " + std::to_string(percent) +
                                "% of the full reward zone."),
              1u);
    if (priority == 2)
    {
      EXPECT_EQ(capture.count(el::Level::Info, fee_cat,
                              "We don't use the low priority because recent blocks are quite full."),
                1u);
    }
  }
}

TEST(Priority, CannotJudgeGivesTheGivenPriority)
{
  {
    SCOPED_TRACE("9 blocks");
    // The wallet stands at height 9 while the node has the whole chain: one block short of the 10
    // needed, so it gives up before asking for headers.
    judged j(shared_core_chain(), 9);
    test::log_capture capture("wallet.wallet2:INFO");
    EXPECT_EQ(j.w.wallet.adjust_priority(0), 0u);
    EXPECT_EQ(capture.count(el::Level::Error, fee_cat, "The blockchain is too short"), 1u);
    EXPECT_EQ(j.requests("json_rpc:getblockheadersrange"), 0u);
  }
  {
    SCOPED_TRACE("9 headers");
    judged j;
    // Rewrites the node's true reply with its last header removed, so the wallet gets a
    // well-formed answer of 9 headers where it asked for 10.
    j.box.node.set_reply_hook([](const std::string &route, std::string &body) {
      if (route != "json_rpc:getblockheadersrange")
        return;
      using headers = cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::response_t;
      hoxa::json_rpc::response<headers, hoxa::json_rpc::error> read;
      ASSERT_TRUE(hoxa::serialization::load_t_from_json(read, body));
      hoxa::json_rpc::success_response<headers> resp;
      resp.jsonrpc = read.jsonrpc;
      resp.id = read.id;
      resp.result = read.result;
      resp.result.headers.pop_back();
      hoxa::json_rpc::write_json(resp, body);
    });
    test::log_capture capture("wallet.wallet2:INFO");
    EXPECT_EQ(j.w.wallet.adjust_priority(0), 0u);
    EXPECT_EQ(capture.count(el::Level::Error, fee_cat, "Bad blockheaders size"), 1u);
  }
  {
    SCOPED_TRACE("headers refused");
    judged j;
    j.box.node.inject("json_rpc:getblockheadersrange", node_fault(testnode::fault_kind::status, 1, "Failed"));
    EXPECT_EQ(j.w.wallet.adjust_priority(0), 0u);
  }
  {
    SCOPED_TRACE("node down");
    judged j;
    j.box.node.stop();
    test::log_capture capture("wallet.wallet2:INFO");
    EXPECT_EQ(j.w.wallet.adjust_priority(0), 0u);
    std::size_t errors = 0;
    for (const test::log_record &r : capture.records())
      errors += r.level == el::Level::Error && r.text == "Failed to get height";
    EXPECT_EQ(errors, 1u);
  }
}

TEST(Priority, WeightLimitGoneToZeroBetweenItsTwoReadings)
{
  // The proxy asks the node again on each reading; the limit turns 0 right
  // after the backlog estimate has used it.
  judged j(shared_chain());
  // -1 until the backlog is answered, then the number of get_info replies since.
  std::atomic<int> after_backlog{-1};
  testnode::test_node &node = j.box.node;
  node.set_reply_hook([&](const std::string &route, std::string &) {
    // The hook is handed a finished reply body, so the first get_info after the backlog still
    // carries the old limit and the next one carries 0. Replies before the backlog are not
    // counted, as the test for >= 0 stops the increment.
    if (route == "json_rpc:get_txpool_backlog")
      after_backlog = 0;
    else if (route == "json_rpc:get_info" && after_backlog >= 0 && after_backlog++ == 0)
      node.set_block_weight_limit(0);
  });
  set_fast_clock(true);
  const std::uint32_t priority = j.w.wallet.adjust_priority(0);
  set_fast_clock(false);
  // A zone of 0 would be the divisor of the fullness percentage; the call returns the given 0
  // instead.
  EXPECT_EQ(priority, 0u);
  EXPECT_EQ(after_backlog.load(), 2);
  EXPECT_EQ(j.requests("json_rpc:getblockheadersrange"), 0u);
}

TEST(Priority, BacklogEstimate)
{
  const std::uint64_t zone = core_zone();
  judged j;
  auto &wallet = j.w.wallet;
  const auto refused = [&](auto &&call, const char *text) {
    try
    {
      call();
      ADD_FAILURE() << "nothing thrown";
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      EXPECT_STREQ(e.what(), text);
    }
  };
  // Each pair is (lower fee, higher fee) per byte, and one bad pair refuses the whole list.
  refused([&] { wallet.estimate_backlog({{10, 5}}); }, "Minimum fee cannot be less than maximum fee");
  refused([&] { wallet.estimate_backlog({{5, 10}, {0, 5}}); }, "Invalid 0 fee");
  refused([&] { wallet.estimate_backlog({{5, 0}}); }, "Invalid 0 fee");
  refused([&] { wallet.estimate_backlog(0, 10, {5}); }, "Invalid 0 fee");
  refused([&] { wallet.estimate_backlog(10, 0, {5}); }, "Invalid 0 fee");
  refused([&] { wallet.estimate_backlog(10, 20, {5, 0}); }, "Invalid 0 fee");
  // The lighter transaction given as the heavier: its level is upside down.
  refused([&] { wallet.estimate_backlog(2000, 1000, {4000}); }, "Minimum fee cannot be less than maximum fee");
  EXPECT_TRUE(j.box.node.requests().empty());

  using waits = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  EXPECT_EQ(wallet.estimate_backlog(std::vector<std::pair<double, double>>{}), waits{});
  EXPECT_EQ(j.requests("json_rpc:get_txpool_backlog"), 1u);

  // Per byte 3 and 1: two zones pay at least 2 (the lower fee), one at least 4.
  j.box.node.set_backlog({{zone, zone * 3}, {zone, zone * 5}, {zone / 2, zone / 2}});
  // Each answer is (zones at the higher fee, zones at the lower). For (2, 4) only the 5 reaches 4,
  // while 3 and 5 both reach 2. For (1, 1) all 2.5 zones count, rounded down to 2. Nothing reaches
  // 6.
  EXPECT_EQ(wallet.estimate_backlog({{2, 4}, {1, 1}, {6, 6}}), (waits{{1, 2}, {2, 2}, {0, 0}}));
  // The weights form: fee 4000 at 2000 and 1000 bytes is the level (2, 4).
  EXPECT_EQ(wallet.estimate_backlog(1000, 2000, {4000}), (waits{{1, 2}}));
  // Equal weights give equal ends: 4000 / 1000 is (4, 4) with one zone, 1000 / 1000 is (1, 1) with
  // two.
  EXPECT_EQ(wallet.estimate_backlog(1000, 1000, {4000, 1000}), (waits{{1, 1}, {2, 2}}));
}
} // namespace
