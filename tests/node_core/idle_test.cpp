// The idle tick on the program's clock: the banner, the order in which the
// periodic tasks fall due, the free-space warning (and the query itself
// against Python's os.statvfs), a failing query, and the block-rate windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/log_capture.h"
#include "cryptonote_core/node/cryptonote_core_idle.h"
#include "node_core/node_env.h"

namespace
{
using namespace cryptonote;

constexpr std::uint64_t T0 = 1700000000ull * 1000000ull;
constexpr std::uint64_t second = 1000000;

struct clocked_node
{
  clocked_node()
  {
    nodetest::clock_us = T0;
    n = std::make_unique<nodetest::node>();
  }
  ~clocked_node()
  {
    n.reset();
    nodetest::clock_us = 0;
    nodetest::set_free_space(std::nullopt);
  }
  std::unique_ptr<nodetest::node> n;
};

std::size_t count_prefix(const test::log_capture &log, const std::string &prefix)
{
  std::size_t c = 0;
  for (const auto &r : log.records())
    c += r.text.rfind(prefix, 0) == 0;
  return c;
}

TEST(idle, banner_once_and_tasks_fall_due_in_order)
{
  clocked_node cn;
  // Without a fixed difficulty, so that the recalculation has work to log.
  cn.n->copy_chain();
  ASSERT_TRUE(cn.n->start({"--testnet", "--check-updates", "disabled"}));
  core &c = *cn.n->core;
  nodetest::set_free_space(std::uint64_t(1) << 40);
  test::log_capture log("global:INFO,cn:DEBUG");
  nodetest::free_space_queries = 0;

  const std::string banner_line = "The daemon is running offline and will not attempt to sync to the Ostrel network.";
  const auto step = [&](std::uint64_t at) {
    nodetest::clock_us = T0 + at;
    EXPECT_TRUE(c.on_idle());
  };
  const auto rate_checks = [&] { return log.count(el::Level::Debug, "cn", "Not checking block rate, offline or syncing"); };
  const auto recalcs = [&] { return count_prefix(log, "Recalculating difficulties"); };

  step(1);
  EXPECT_EQ(1, nodetest::free_space_queries.load());
  EXPECT_EQ(0u, rate_checks());
  EXPECT_EQ(0u, recalcs());
  step(2);
  EXPECT_EQ(1, nodetest::free_space_queries.load());
  // Exactly 90 s after construction is not yet past the interval.
  step(90 * second);
  EXPECT_EQ(0u, rate_checks());
  step(90 * second + 1);
  EXPECT_EQ(1u, rate_checks());
  step(180 * second + 1);
  EXPECT_EQ(1u, rate_checks());
  step(180 * second + 2);
  EXPECT_EQ(2u, rate_checks());
  EXPECT_EQ(1, nodetest::free_space_queries.load());
  step(600 * second + 2);
  EXPECT_EQ(2, nodetest::free_space_queries.load());
  EXPECT_EQ(0u, recalcs());
  step(604800 * second + 1);
  EXPECT_EQ(1u, recalcs());
  step(604800 * second + 2);
  EXPECT_EQ(1u, recalcs());

  std::size_t banners = 0;
  for (const auto &r : log.records())
    banners += r.text.find(banner_line) != std::string::npos;
  EXPECT_EQ(1u, banners);
}

TEST(idle, free_space_warning_below_one_gib)
{
  clocked_node cn;
  ASSERT_TRUE(cn.n->start_testnet());
  core &c = *cn.n->core;
  test::log_capture log("global:WARNING");
  const std::string warning = "Free space is below 1 GB on " + c.get_config_folder();
  nodetest::set_free_space(1073741824);
  EXPECT_TRUE(c.check_disk_space());
  EXPECT_EQ(0u, log.count(el::Level::Warning, "global", warning));
  nodetest::set_free_space(1073741823);
  EXPECT_TRUE(c.check_disk_space());
  EXPECT_EQ(1u, log.count(el::Level::Warning, "global", warning));
}

TEST(idle, free_space_query_against_python_statvfs)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet());
  const std::string folder = n.core->get_config_folder();
  const std::uint64_t ours = n.core->get_free_space();
  const auto theirs =
      nodetest::python("import os\ns = os.statvfs('" + folder + "')\nprint(s.f_bavail * s.f_frsize)\n");
  ASSERT_TRUE(theirs.has_value());
  const std::uint64_t ref = std::stoull(*theirs);
  // Other programs write to the same file system meanwhile.
  const std::uint64_t slack = 256ull << 20;
  EXPECT_LE(ours, ref + slack);
  EXPECT_GE(ours + slack, ref);
}

// A free-space query that fails threw out of the idle tick.
TEST(idle, survives_a_failing_free_space_query)
{
  clocked_node cn;
  ASSERT_TRUE(cn.n->start_testnet());
  core &c = *cn.n->core;
  const std::filesystem::path folder = c.get_config_folder();
  const std::filesystem::path moved = folder.string() + ".moved";
  std::filesystem::rename(folder, moved);
  test::log_capture log("global:ERROR");
  nodetest::clock_us = T0 + 1;
  bool survived = false;
  try
  {
    survived = c.on_idle();
  }
  catch (...)
  {
  }
  EXPECT_THROW(c.get_free_space(), std::system_error);
  std::filesystem::rename(moved, folder);
  EXPECT_TRUE(survived);
  EXPECT_EQ(1u, count_prefix(log, "Failed to query free space on " + folder.string()));
}

// Timestamps one a minute over the last 90 minutes, with the last `window`
// minutes holding `blocks` evenly spread instead.
std::vector<std::uint64_t> layout(std::int64_t now, unsigned window, unsigned blocks)
{
  std::vector<std::uint64_t> ts;
  for (unsigned m = window; m < 90; ++m)
    ts.push_back(static_cast<std::uint64_t>(now - 30 - 60 * static_cast<std::int64_t>(m)));
  for (unsigned i = 0; i < blocks; ++i)
    ts.push_back(static_cast<std::uint64_t>(now - (static_cast<std::int64_t>(window) * 60 * i) / blocks));
  return ts;
}

TEST(block_rate, window_ranges)
{
  struct row
  {
    unsigned window, low, high;
  };
  const std::int64_t now = 1700000000;
  const row rows[] = {{60, 33, 92}, {30, 12, 53}, {20, 5, 39}, {10, 1, 24}};
  for (const row &r : rows)
  {
    for (unsigned b = 0; b <= 3 * r.window + 2; ++b)
    {
      const auto alarm = find_block_rate_alarm(now, layout(now, r.window, b));
      // Far from the range an earlier window trips first; never at its edges.
      if (alarm && alarm->minutes > r.window)
      {
        EXPECT_TRUE(b + 1 < r.low || b > r.high + 1) << r.window << " minutes, " << b << " blocks";
        continue;
      }
      const bool expect = b < r.low || b > r.high;
      ASSERT_EQ(expect, alarm.has_value()) << r.window << " minutes, " << b << " blocks";
      if (alarm)
      {
        EXPECT_EQ(r.window, alarm->minutes);
        EXPECT_EQ(b, alarm->blocks);
        EXPECT_EQ(r.window, alarm->expected);
      }
    }
  }
  // The first window alone: all within the last 90 minutes.
  for (unsigned b = 0; b <= 150; ++b)
  {
    std::vector<std::uint64_t> ts;
    for (unsigned i = 0; i < b; ++i)
      ts.push_back(static_cast<std::uint64_t>(now - 5399 + (5399 * static_cast<std::int64_t>(i)) / 150));
    const auto alarm = find_block_rate_alarm(now, ts);
    const bool first = alarm && alarm->minutes == 90;
    EXPECT_EQ(b < 56 || b > 128, first) << b;
  }
}

TEST(block_rate, warning_text_and_or_more)
{
  test::log_capture log("cn:WARNING");
  const std::int64_t now = 1700000000;
  std::vector<std::uint64_t> ts(150, static_cast<std::uint64_t>(now - 10));
  ASSERT_TRUE(find_block_rate_alarm(now, ts).has_value());
  EXPECT_EQ(1u, log.count(el::Level::Warning, "cn",
                          "There were 150 or more blocks in the last 90 minutes, there might be large hash rate "
                          "changes, or we might be partitioned, cut off from the Ostrel network or under attack, "
                          "or your computer's time is off. Or it could be just sheer bad luck."));
  // No timestamps at all: 0 blocks in 90 minutes, p = exp(-90).
  const auto none = find_block_rate_alarm(now, {});
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(0u, none->blocks);
  EXPECT_EQ(90u, none->minutes);
  // A timestamp in the future counts; one just outside the window does not.
  const auto edge = find_block_rate_alarm(now, std::vector<std::uint64_t>(56, now - 5400));
  EXPECT_FALSE(edge.has_value() && edge->minutes == 90);
  const auto outside = find_block_rate_alarm(now, std::vector<std::uint64_t>(56, now - 5401));
  ASSERT_TRUE(outside.has_value());
  EXPECT_EQ(0u, outside->blocks);
}

TEST(block_rate, probability_against_python)
{
  std::ostringstream script;
  script << "import math\n"
            "def p(b, e):\n"
            "    t = lambda k: math.exp(k * math.log(e) - e - math.lgamma(k + 1))\n"
            "    return sum(t(k) for k in range(0, b + 1)) if b <= e else sum(t(k) for k in range(b, 3 * e + 1))\n";
  std::vector<std::pair<unsigned, unsigned>> cases;
  for (const unsigned e : {90u, 60u, 30u, 20u, 10u})
    for (const unsigned b : {0u, 1u, e / 2, e - 1, e, e + 1, 2 * e, 3 * e, 3 * e + 1, 150u})
      cases.emplace_back(b, e);
  for (const auto &c : cases)
    script << "print(repr(p(" << c.first << ", " << c.second << ")))\n";
  const auto out = nodetest::python(script.str());
  ASSERT_TRUE(out.has_value());
  std::istringstream lines(*out);
  for (const auto &c : cases)
  {
    double ref = 0;
    ASSERT_TRUE(lines >> ref);
    const double ours = block_rate_probability(c.first, c.second);
    EXPECT_NEAR(ref, ours, 1e-12 + 1e-9 * ref) << c.first << " of " << c.second;
  }
  EXPECT_EQ(1.0, factorial(0));
  EXPECT_EQ(1.0, factorial(1));
  EXPECT_EQ(3628800.0, factorial(10));
}
} // namespace
