// The check each charged node call runs on the wallet's credit record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/log_capture.h"
#include "wallet/node/rpc_payments.h"

namespace
{
constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
const std::string overflow = "Integer overflow in credit discrepancy calculation, setting to max";

TEST(credit_check, ExpectedCredits)
{
  // The cost is cut down to whole credits with a floor of one, so 2.9 gives 2 while zero, negative
  // and NaN costs give 1. The double 18446744073709551616.0 is 2^64, one past the largest count,
  // and must saturate.
  struct
  {
    double cost;
    std::uint64_t credits;
  } cases[] = {
      {0.0, 1},
      {0.4, 1},
      {0.5, 1},
      {1.0, 1},
      {2.9, 2},
      {100.0, 100},
      {-3.0, 1},
      {std::nan(""), 1},
      {-std::numeric_limits<double>::infinity(), 1},
      {std::numeric_limits<double>::infinity(), most},
      {18446744073709551616.0, most},
      {1e30, most},
  };
  for (const auto &c : cases)
    EXPECT_EQ(tools::expected_rpc_credits(c.cost), c.credits) << c.cost;
}

TEST(credit_check, RecordAndLines)
{
  using line = std::pair<el::Level, std::string>;
  const line cost5{el::Level::Debug, "Call get_info cost 5 credits"};
  const line cost2{el::Level::Debug, "Call get_info cost 2 credits"};
  const line under{el::Level::Warning, "Call get_info cost 3 credits, expected 5"};
  const line over{el::Level::Warning, "Call get_info cost 7 credits, expected 5"};
  const line capped{el::Level::Error, overflow};
  // Every case is checked against all five lines, so a line that should be missing is counted as
  // zero and not overlooked.
  const line all[] = {cost5, cost2, under, over, capped};
  // Only an overcharge adds to the discrepancy: 100 to 93 is a charge of 7 against 5 expected, so
  // 7 grows by 2 to 9. Starting from the maximum less one, the same 2 would overflow and is
  // capped. A 2.9 expectation counts as 2, so a charge of 2 matches without a warning.
  struct
  {
    const char *name;
    std::uint64_t before, after;
    double expected;
    std::uint64_t discrepancy_before;
    std::uint64_t discrepancy_after;
    std::vector<line> lines;
  } cases[] = {
      {"nothing charged", 100, 100, 1.0, 7, 7, {}},
      {"balance grew", 90, 100, 1.0, 7, 7, {}},
      {"as expected", 100, 95, 5.0, 7, 7, {cost5}},
      {"undercharged", 100, 97, 5.0, 7, 7, {under}},
      {"overcharged", 100, 93, 5.0, 7, 9, {over}},
      {"truncated expectation", 100, 98, 2.9, 0, 0, {cost2}},
      {"overflow", 100, 93, 5.0, most - 1, most, {over, capped}},
      {"stays at max", 100, 93, 5.0, most, most, {over, capped}},
  };
  for (const char *category : {"default", "serialization"})
    for (const auto &c : cases)
    {
      test::log_capture capture("*:DEBUG");
      tools::rpc_payment_state_t state;
      state.credits = c.before;
      state.expected_total = 10;
      state.discrepancy = c.discrepancy_before;
      // The first round leaves the category out, which pins the default argument.
      if (std::string(category) == "default")
        tools::check_rpc_cost(state, "get_info", c.after, c.before, c.expected);
      else
        tools::check_rpc_cost(state, "get_info", c.after, c.before, c.expected, category);
      EXPECT_EQ(state.credits, c.after) << c.name;
      // The expected total grows even when nothing was charged; it starts at 10 so that
      // overwriting would show.
      EXPECT_EQ(state.expected_total, 10 + tools::expected_rpc_credits(c.expected)) << c.name;
      EXPECT_EQ(state.discrepancy, c.discrepancy_after) << c.name;
      for (const line &l : all)
      {
        const bool wanted = std::find(c.lines.begin(), c.lines.end(), l) != c.lines.end();
        EXPECT_EQ(capture.count(l.first, category, l.second), wanted ? 1u : 0u)
            << c.name << " " << category << " " << l.second;
      }
    }
}

// The charge is measured from the credits held when the call began, and the
// connection stays taken until the call is over.
TEST(credit_check, PaidCallBracket)
{
  // The mutex is recursive, so a try_lock from this thread would succeed even while the call holds
  // it. Both probes therefore run on threads of their own.
  std::recursive_mutex node;
  tools::rpc_payment_state_t state;
  state.credits = 100;
  test::log_capture capture("*:DEBUG");
  {
    tools::paid_node_call paid(node, state, "serialization");
    state.credits = 50; // the record may move while the call runs
    std::thread other([&] { EXPECT_FALSE(node.try_lock()); });
    other.join();
    // The charge is 100 - 95 = 5, as expected. Measured from the moved record of 50, it would look
    // like a growing balance and log nothing.
    paid.check_cost("get_info", 95, 5.0);
  }
  EXPECT_EQ(state.credits, 95u);
  EXPECT_EQ(state.discrepancy, 0u);
  EXPECT_EQ(capture.count(el::Level::Debug, "serialization", "Call get_info cost 5 credits"), 1u);
  std::thread after([&] {
    EXPECT_TRUE(node.try_lock());
    node.unlock();
  });
  after.join();
}

// Unlike the discrepancy, this sum is not capped: the maximum plus 2 wraps to 1.
TEST(credit_check, ExpectedTotalWraps)
{
  tools::rpc_payment_state_t state;
  state.expected_total = most;
  tools::check_rpc_cost(state, "x", 0, 0, 2.0);
  EXPECT_EQ(state.expected_total, 1u);
}
} // namespace
