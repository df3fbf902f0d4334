/*
 * Drives the traffic meter on a clock that the tests set by hand, so that windows, delays and
 * speeds come out as exact numbers without sleeping. A test sets now, reports traffic or ticks,
 * and then reads the history slots or the computed waits. The history holds one slot per second,
 * newest first, and moves on when the meter is next called, not when now is changed. The last
 * tests cover window sizes, the shared global meters and the statistics file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/log_capture.h"
#include "hoxa/net/network_throttle.h"

using hoxa::net_utils::calculate_times_struct;
using hoxa::net_utils::network_throttle;

namespace
{
// A meter on a clock the test sets.
class clocked_throttle : public network_throttle
{
public:
  explicit clocked_throttle(int window = -1) : network_throttle("t", "test", window) {}
  // Replaces the real clock, so time stands still until a test changes now.
  double get_time_seconds() const override { return now; }
  double now = 0;
};

std::uint64_t history_sum(const network_throttle &t)
{
  std::uint64_t sum = 0;
  for (const auto &slot : t.history())
    sum += slot.m_size;
  return sum;
}
}  // namespace

TEST(network_throttle, fresh_meter)
{
  clocked_throttle t;
  EXPECT_EQ(t.get_target_speed(), 16);
  // Start at 1 so that the zeros below prove that get_stats wrote both values.
  std::uint64_t packets = 1, bytes = 1;
  t.get_stats(packets, bytes);
  EXPECT_EQ(packets, 0u);
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(t.get_sleep_time(1000), 0);
  EXPECT_EQ(t.get_recommended_size_of_planned_transport(), 384u);
  EXPECT_EQ(t.window_size(), 10u);
  EXPECT_EQ(t.history().size(), 10u);
  EXPECT_EQ(history_sum(t), 0u);
}

TEST(network_throttle, tcp_accounting_adds_overhead)
{
  clocked_throttle t;
  t.now = 50.25;
  // The accounted size is the payload plus 128, but at least 256: 10 gives 138, raised to 256; 129
  // gives 257; 1000 gives 1128. The clock does not move, so the front slot gathers the whole
  // total.
  const struct
  {
    std::uint64_t in, accounted;
  } rows[] = {{10, 256}, {0, 256}, {128, 256}, {129, 257}, {1000, 1128}};
  std::uint64_t expected_bytes = 0, expected_packets = 0;
  for (const auto &r : rows)
  {
    t.handle_trafic_tcp(r.in);
    expected_bytes += r.accounted;
    ++expected_packets;
    std::uint64_t packets = 0, bytes = 0;
    t.get_stats(packets, bytes);
    EXPECT_EQ(packets, expected_packets);
    EXPECT_EQ(bytes, expected_bytes) << r.in;
    EXPECT_EQ(t.history().front().m_size, expected_bytes);
  }
}

TEST(network_throttle, target_speed_in_kib)
{
  test::log_capture logs("net.throttle:INFO");
  clocked_throttle t;
  t.set_target_speed(100);
  EXPECT_EQ(t.get_target_speed(), 100);
  EXPECT_EQ(logs.count(el::Level::Info, "net.throttle", "Setting LIMIT: 100 kbps"), 1u);

  // 102400 bytes per second: after one second with 10 slots, W = 1 and an
  // empty history allows R = 102400 bytes.
  t.now = 10.0;
  t.tick();
  t.now = 11.0;
  calculate_times_struct r{};
  t.calculate_times(0, r, false, -1);
  EXPECT_DOUBLE_EQ(r.window, 1.0);
  EXPECT_DOUBLE_EQ(r.recommended_size, 102400.0);
}

TEST(network_throttle, delay_average_and_recommended_size)
{
  clocked_throttle t;
  t.now = 100.0;
  t.tick();
  t.now = 111.5;
  t.handle_trafic_exact(200000);

  calculate_times_struct r{};
  t.calculate_times(0, r, false, -1);
  EXPECT_DOUBLE_EQ(r.window, 9.5);
  // The target of 16 KiB/s allows 16384 * 9.5 = 155648 bytes in this window. The 200000 sent are
  // 44352 too many, which take 2.707 seconds to work off; the recommended size is the same excess
  // with a minus sign.
  EXPECT_NEAR(r.delay, (200000.0 - 155648.0) / 16384.0, 1e-12);
  EXPECT_NEAR(r.delay, 2.707, 0.001);
  EXPECT_NEAR(r.average, 21052.63, 0.01);
  EXPECT_DOUBLE_EQ(r.recommended_size, -44352.0);

  EXPECT_NEAR(t.get_sleep_time(0), 2.707, 0.001);
  // Planning 16384 more bytes adds one second, giving 3.707. The result takes a fifth of that and
  // four fifths of the delay without them: 0.741 + 2.166 = 2.907.
  EXPECT_NEAR(t.get_sleep_time(16384), 0.2 * 3.707 + 0.8 * 2.707, 0.001);
  EXPECT_NEAR(t.get_sleep_time(16384), 2.907, 0.001);
  // R + the add cost is still below zero.
  EXPECT_EQ(t.get_recommended_size_of_planned_transport(), 0u);
}

TEST(network_throttle, empty_history_never_waits)
{
  clocked_throttle t;
  t.now = 5.0;
  t.tick();
  for (double at : {5.0, 5.5, 9.0, 30.0})
  {
    t.now = at;
    // Even a planned size of 2^40 bytes causes no wait while nothing has been sent.
    for (std::uint64_t size : {0ull, 1ull, 1000000ull, 1ull << 40})
      EXPECT_LE(t.get_sleep_time(size), 0) << at << " " << size;
  }
}

TEST(network_throttle, pauses_shift_the_history)
{
  clocked_throttle t;
  t.now = 10.2;
  t.handle_trafic_exact(77);
  EXPECT_EQ(t.history()[0].m_size, 77u);
  t.now = 13.2;
  t.tick();
  // Three seconds passed, so the entry moved from slot 0 to slot 3. Eleven more seconds push it
  // out of the ten slots.
  EXPECT_EQ(t.history()[3].m_size, 77u);
  EXPECT_EQ(t.history()[0].m_size, 0u);
  t.now = 24.2;
  t.tick();
  EXPECT_EQ(history_sum(t), 0u);
}

TEST(network_throttle, current_speed_over_nine_seconds)
{
  clocked_throttle t;
  t.now = 1.0;
  for (int i = 0; i < 9; ++i)
  {
    t.handle_trafic_exact(1000);
    t.now += 1.0;
  }
  // Nine sends, one per second, fill nine slots with 1000 bytes each, and 9000 over nine seconds
  // is 1000.
  EXPECT_EQ(history_sum(t), 9000u);
  EXPECT_DOUBLE_EQ(t.get_current_speed(), 1000.0);
}

TEST(network_throttle, current_speed_sums_beyond_four_gib)
{
  clocked_throttle t;
  t.now = 1.0;
  // The sum is 9 GiB, which a 32-bit total would wrap to 1 GiB.
  t.handle_trafic_exact(5ull << 30);
  t.handle_trafic_exact(4ull << 30);
  EXPECT_DOUBLE_EQ(t.get_current_speed(), double(9ull << 30) / 9.0);
}

TEST(network_throttle, zero_target_means_no_limit)
{
  clocked_throttle t;
  t.set_target_speed(0);
  t.now = 3.0;
  t.handle_trafic_exact(1000000);
  t.now = 3.5;
  const double d = t.get_sleep_time(1000);
  // A target of 0 must not be used as a divisor: there is no wait, and the recommended size is a
  // fixed 1 MiB.
  EXPECT_EQ(d, 0);
  EXPECT_EQ(t.get_recommended_size_of_planned_transport(), 1048576u);
}

TEST(network_throttle, window_sizes)
{
  EXPECT_EQ(clocked_throttle(-1).history().size(), 10u);
  clocked_throttle twenty(20);
  EXPECT_EQ(twenty.history().size(), 20u);
  EXPECT_EQ(history_sum(twenty), 0u);
  try
  {
    clocked_throttle bad(-2);
    // Reached only if the constructor accepts -2; unlike -1, that value does not select the
    // default window.
    FAIL() << "no error";
  }
  catch (const std::length_error &e)
  {
    EXPECT_STREQ(e.what(), "circular_buffer");
  }
}

TEST(network_throttle, bandwidth_set_names_and_globals)
{
  hoxa::net_utils::network_throttle_bw bw("peer");
  EXPECT_EQ(bw.m_in.history().size(), 10u);
  using hoxa::net_utils::network_throttle_manager;
  // The mutex is held around the getters. std::mutex is not recursive, so the getters must not
  // lock it themselves.
  std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_out);
  EXPECT_EQ(&network_throttle_manager::get_global_throttle_out(), &network_throttle_manager::get_global_throttle_out());
  EXPECT_NE(&network_throttle_manager::get_global_throttle_in(), &network_throttle_manager::get_global_throttle_out());
}

TEST(network_throttle, statistics_file)
{
  clocked_throttle t;
  char path[] = "/tmp/throttle_stats_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Just the empty file is needed; the logger opens it by its path.
  close(fd);
  // Both columns drop the fraction: 12.9 becomes 12 and 4096 bytes become 4 KiB, while 1000 bytes
  // become 0. The second call has to append to the first line.
  t.logger_handle_net(path, 12.9, 4096);
  t.logger_handle_net(path, 13.1, 1000);
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "12 4\n13 0\n");
  unlink(path);

  test::log_capture logs("net.throttle:WARNING");
  t.logger_handle_net("/nonexistent-dir/x", 1, 1);
  EXPECT_EQ(logs.count(el::Level::Warning, "net.throttle", "Can't open file /nonexistent-dir/x"), 1u);
}
