// Background mining and the thread-count search over fixture files in place
// of /proc/stat and the power supplies, with the controller's sleeps and the
// clocks in the test's hands.
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "dns/log_capture.h"
#include "miner/miner_fixture.h"
#include "miner/platform_seams.h"

namespace
{
using minertest::fake_handler;
using minertest::hash_probe;
using minertest::scratch;
using minertest::wait_until;
using namespace std::chrono_literals;

crypto::hash filled(std::uint8_t byte)
{
  crypto::hash h;
  std::memset(&h, byte, sizeof(h));
  return h;
}

std::uint64_t ticks_to_ns(std::uint64_t ticks)
{
  return ticks * 1000000000ull / std::uint64_t(sysconf(_SC_CLK_TCK));
}

// Points the miner at fixture files and holds the controller's sleeps; puts
// everything back afterwards.
class background : public ::testing::Test
{
protected:
  void SetUp() override
  {
    minertest::set_proc_stat_path(dir.path("stat"));
    minertest::set_power_supply_root(dir.path("power"));
    minertest::set_process_time_ns(0);
    minertest::reset_sleeps();
    minertest::hold_controller_sleeps(true);
    probe.set_result(filled(0xff));
    miner = std::make_unique<cryptonote::miner>(handler, probe.fn());
    probe.watch(*miner);
  }
  void TearDown() override
  {
    miner.reset();
    minertest::hold_controller_sleeps(false);
    minertest::set_proc_stat_path("");
    minertest::set_power_supply_root("");
    minertest::use_real_process_time();
    minertest::use_real_monotonic();
  }

  // System times in clock ticks: the idle part is split between idle and
  // waiting for I/O, both of which count as idle; per-processor lines follow.
  void write_stat(std::uint64_t total, std::uint64_t idle)
  {
    const std::uint64_t iowait = idle / 4;
    dir.write("stat", "cpu  " + std::to_string(total - idle) + " 0 0 " + std::to_string(idle - iowait) + " " +
                          std::to_string(iowait) + " 0 0 0 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 5\n");
  }
  // Advances the fixture by 1000 ticks of which idle_per_mille are idle and
  // the miner's process used miner_per_mille.
  void advance(std::uint64_t idle_per_mille, std::uint64_t miner_per_mille)
  {
    total += 1000;
    idle += idle_per_mille;
    process_ns += ticks_to_ns(miner_per_mille);
    write_stat(total, idle);
    minertest::set_process_time_ns(process_ns);
  }
  void mains(bool online)
  {
    dir.write("power/AC/type", "Mains\n");
    dir.write("power/AC/online", online ? "1\n" : "0\n");
    dir.write("power/BAT0/type", "Battery\n");
  }
  // Lets the controller finish its pass and waits for its next sleep.
  void pass()
  {
    const std::size_t next = minertest::sleep_durations().size() + 1;
    minertest::release_sleep();
    ASSERT_TRUE(minertest::wait_for_sleeps(next));
  }

  scratch dir;
  fake_handler handler;
  hash_probe probe;
  std::unique_ptr<cryptonote::miner> miner;
  std::uint64_t total = 100000;
  std::uint64_t idle = 50000;
  std::uint64_t process_ns = 1000000000;
};

TEST_F(background, PowerSupplies)
{
  struct power_case
  {
    std::vector<std::pair<std::string, std::string>> files;
    int expected; // 0 mains, 1 battery, 2 unknown
  };
  const power_case cases[] = {
      {{}, 0},
      {{{"AC/type", "Mains\n"}, {"AC/online", "1\n"}, {"BAT0/type", "Battery\n"}}, 0},
      {{{"AC/type", "Mains\n"}, {"AC/online", "0\n"}, {"BAT0/type", "Battery\n"}}, 1},
      {{{"BAT0/type", "Battery\n"}, {"BAT1/type", "Battery\n"}}, 1},
      {{{"AC/type", "Mains\n"}, {"AC/online", "0\n"}}, 1},
      {{{"usb/type", "USB\n"}, {"usb/online", "1\n"}, {"BAT0/type", "Battery\n"}}, 0},
      {{{"AC/type", "Mains\n"}, {"BAT0/type", "Battery\n"}}, 2},
      {{{"AC/online", "1\n"}}, 2},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
  {
    scratch power;
    std::string root = power.path("supplies");
    for (const auto &[name, text] : cases[i].files)
      power.write("supplies/" + name, text);
    if (i == 0)
      root = power.path("none"); // no supply folder at all
    minertest::set_power_supply_root(root);
    dnstest::log_capture log;
    const boost::logic::tribool answer = cryptonote::miner::on_battery_power();
    const std::string text = log.text();
    switch (cases[i].expected)
    {
    case 0:
      EXPECT_TRUE(!answer) << i;
      break;
    case 1:
      EXPECT_TRUE(bool(answer)) << i;
      break;
    default:
      EXPECT_TRUE(boost::logic::indeterminate(answer)) << i;
      EXPECT_NE(text.find("couldn't query power status"), std::string::npos) << i;
    }
  }
  // An empty folder is no supply either.
  scratch empty;
  minertest::set_power_supply_root(empty.dir());
  EXPECT_TRUE(!cryptonote::miner::on_battery_power());
}

TEST_F(background, SystemAndProcessTimes)
{
  dir.write("stat", "cpu  100 20 30 400 50 6 7 8 9 10\ncpu0 1 1 1 1 1 1 1 1 1 1\n");
  std::uint64_t t = 0, i = 0;
  ASSERT_TRUE(cryptonote::miner::get_system_times(t, i));
  // Guest time is already inside user time; waiting for I/O is idle.
  EXPECT_EQ(t, ticks_to_ns(621) / 100);
  EXPECT_EQ(i, ticks_to_ns(450) / 100);

  for (const char *bad : {"", "intr 1 2 3\n", "cpu  1 2\n"})
  {
    dir.write("stat", bad);
    std::uint64_t a = 7, b = 8;
    EXPECT_FALSE(cryptonote::miner::get_system_times(a, b)) << bad;
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, 8u);
  }
  minertest::set_process_time_ns(12345678900);
  std::uint64_t p = 0;
  ASSERT_TRUE(cryptonote::miner::get_process_time(p));
  EXPECT_EQ(p, 123456789u);

  // The real files of this machine.
  minertest::set_proc_stat_path("");
  minertest::use_real_process_time();
  ASSERT_TRUE(cryptonote::miner::get_system_times(t, i));
  EXPECT_GT(t, i);
  ASSERT_TRUE(cryptonote::miner::get_process_time(p));
  EXPECT_GT(p, 0u);
}

TEST_F(background, StartsWhenIdleKeepsAtThresholdStopsBelow)
{
  write_stat(total, idle);
  minertest::set_process_time_ns(process_ns);
  mains(true);
  ASSERT_TRUE(miner->set_min_idle_seconds(20));
  dnstest::log_capture log;
  ASSERT_TRUE(miner->start(cryptonote::account_public_address{}, 1, true, false));
  ASSERT_TRUE(minertest::wait_for_sleeps(1));
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(probe.calls(), 0u) << "hashing before background mining started";

  // 91.5 % idle reads 92: at the threshold of 90 mining starts.
  advance(915, 0);
  pass();
  EXPECT_TRUE(wait_until([&] { return probe.calls() > 0; }));
  pass(); // after the one-second pause the process time is read
  // Kept: idle 54.5 % and miner 34.5 % read 55 + 35, not below 90.
  advance(545, 345);
  pass();
  // Stopped: idle 49.5 % and miner 34.5 % read 50 + 35 = 85.
  advance(495, 345);
  pass();
  std::this_thread::sleep_for(1s);
  const std::uint64_t calls = probe.calls();
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(probe.calls(), calls) << "hashing after background mining stopped";
  EXPECT_TRUE(miner->stop());

  const std::string text = log.text();
  const std::size_t started =
      text.find("cpu is 92% idle, idle threshold is 90%, ac power : 1, background mining started, good luck!");
  ASSERT_NE(started, std::string::npos) << text;
  const std::size_t kept = text.find("idle percentage is 55%, miner percentage is 35%, ac power : 1", started);
  ASSERT_NE(kept, std::string::npos) << text;
  EXPECT_NE(text.find("m_miner_extra_sleep 395", kept), std::string::npos);
  EXPECT_NE(text.find("cpu is 50% idle, idle threshold is 90%, ac power : 1, background mining stopping, thanks for "
                      "your contribution!",
                      kept),
            std::string::npos)
      << text;
  const std::vector<std::chrono::milliseconds> expected{20s, 1s, 10s, 10s, 20s};
  EXPECT_EQ(minertest::sleep_durations(), expected);
}

TEST_F(background, SleepTuningFloorAndBattery)
{
  write_stat(total, idle);
  minertest::set_process_time_ns(process_ns);
  mains(true);
  ASSERT_TRUE(miner->set_mining_target(100));
  dnstest::log_capture log;
  ASSERT_TRUE(miner->start(cryptonote::account_public_address{}, 1, true, false));
  ASSERT_TRUE(minertest::wait_for_sleeps(1));
  advance(990, 0);
  pass(); // started
  pass(); // after the one-second pause
  for (int i = 0; i < 5; ++i)
  {
    advance(990, 0);
    pass();
  }
  // On battery a started miner stops.
  mains(false);
  advance(990, 0);
  pass();
  EXPECT_TRUE(miner->stop());
  const std::string text = log.text();
  std::size_t at = 0;
  for (const char *line : {"m_miner_extra_sleep 300", "m_miner_extra_sleep 200", "m_miner_extra_sleep 100",
                           "m_miner_extra_sleep 5", "m_miner_extra_sleep 5",
                           "cpu is 100% idle, idle threshold is 90%, ac power : 0, background mining stopping"})
  {
    at = text.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << text;
    ++at;
  }
}

TEST_F(background, IgnoringTheBatteryNeverAsksForPower)
{
  write_stat(total, idle);
  // Unreadable supplies: asking would log an error and keep mining off.
  dir.write("power/AC/type", "Mains\n");
  dnstest::log_capture log;
  ASSERT_TRUE(miner->start(cryptonote::account_public_address{}, 1, true, true));
  ASSERT_TRUE(minertest::wait_for_sleeps(1));
  advance(950, 0);
  pass();
  EXPECT_TRUE(wait_until([&] { return probe.calls() > 0; }));
  EXPECT_TRUE(miner->stop());
  const std::string text = log.text();
  EXPECT_NE(text.find("Ignoring battery"), std::string::npos);
  EXPECT_NE(text.find("background mining started, good luck!"), std::string::npos);
  EXPECT_EQ(text.find("couldn't query power status"), std::string::npos);
}

TEST_F(background, UnreadableSystemTimesEndTheController)
{
  dnstest::log_capture log;
  ASSERT_TRUE(miner->start(cryptonote::account_public_address{}, 1, true, false));
  std::this_thread::sleep_for(300ms);
  // The hashing thread keeps waiting; stop still ends it.
  EXPECT_TRUE(miner->stop());
  EXPECT_EQ(probe.calls(), 0u);
  EXPECT_NE(log.text().find("get_system_times call failed, background mining will NOT work!"), std::string::npos);
}

TEST_F(background, ThreadCountSearchSettlesWhereOneMoreThreadGainsUnderTwoPercent)
{
  const std::uint64_t t0 = 1000000000000ull;
  minertest::set_monotonic_ns(t0);
  probe.set_budget(0);
  dnstest::log_capture log;
  ASSERT_TRUE(miner->start(cryptonote::account_public_address{}, 0));
  ASSERT_TRUE(probe.wait_spent(1));

  // 9.9 s after the sample began nothing changes.
  minertest::set_monotonic_ns(t0 + 9900000000ull);
  miner->update_autodetection();
  EXPECT_EQ(miner->get_threads_count(), 1u);

  // Each restart ends the waiting threads after one more hash apiece, which
  // counts towards the next sample.
  const std::uint64_t budgets[] = {1000, 1900 - 1, 1930 - 2};
  for (std::size_t k = 0; k < 3; ++k)
  {
    probe.add_tokens(budgets[k]);
    ASSERT_TRUE(probe.wait_spent(k + 1));
    minertest::set_monotonic_ns(t0 + (k + 1) * 10000000000ull);
    miner->update_autodetection();
    EXPECT_EQ(miner->get_threads_count(), k < 2 ? k + 2 : 2u);
    ASSERT_TRUE(probe.wait_spent(miner->get_threads_count()));
  }
  // Settled: later ticks do nothing.
  minertest::set_monotonic_ns(t0 + 100000000000ull);
  miner->update_autodetection();
  EXPECT_EQ(miner->get_threads_count(), 2u);
  EXPECT_TRUE(miner->stop());

  const std::string text = log.text();
  std::size_t at = 0;
  for (const char *line : {"Mining autodetection: 1 threads: 100 H/s", "Mining autodetection: 2 threads: 190 H/s",
                           "Mining autodetection: 3 threads: 193 H/s", "Optimal number of threads seems to be 2"})
  {
    at = text.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << text;
  }
  EXPECT_EQ(text.find("Mining autodetection: 2 threads", at), std::string::npos);
}

TEST_F(background, SearchRestartWakesThreadsWaitingForBackgroundMining)
{
  write_stat(total, idle);
  dir.write("power/BAT0/type", "Battery\n"); // never starts
  const std::uint64_t t0 = 1000000000000ull;
  minertest::set_monotonic_ns(t0);
  ASSERT_TRUE(miner->start(cryptonote::account_public_address{}, 0, true, false));
  ASSERT_TRUE(minertest::wait_for_sleeps(1));
  // Past the thread's per-pass sleep it waits for the controller.
  std::this_thread::sleep_for(700ms);
  minertest::set_monotonic_ns(t0 + 10000000000ull);
  auto restart = std::async(std::launch::async, [&] { miner->update_autodetection(); });
  const bool ended = restart.wait_for(2s) == std::future_status::ready;
  EXPECT_TRUE(ended) << "the restart waits for threads that nobody wakes";
  if (!ended)
  {
    // Let background mining start so the waiting thread sees the signal.
    mains(true);
    advance(990, 0);
    minertest::release_sleep();
  }
  restart.get();
  EXPECT_EQ(miner->get_threads_count(), 2u);
  // The controller survived the restart: it still starts background mining.
  mains(true);
  advance(990, 0);
  pass();
  EXPECT_TRUE(wait_until([&] { return probe.calls() > 0; }));
  EXPECT_TRUE(miner->stop());
}
TEST_F(background, ControllerOutlivesTheSearchRestart)
{
  write_stat(total, idle);
  minertest::set_process_time_ns(process_ns);
  mains(true);
  const std::uint64_t t0 = 1000000000000ull;
  minertest::set_monotonic_ns(t0);
  probe.set_budget(0);
  ASSERT_TRUE(miner->start(cryptonote::account_public_address{}, 0, true, false));
  ASSERT_TRUE(minertest::wait_for_sleeps(1));
  advance(990, 0);
  pass(); // started
  pass(); // process time read; the controller now sleeps its 10 s
  ASSERT_TRUE(probe.wait_spent(1));

  // Inside the restart, while the hashing threads end, the controller makes a
  // pass and reaches its loop test.
  advance(990, 0);
  probe.on_stopped_waiting([] {
    minertest::release_sleep();
    minertest::wait_for_sleeps(4, 1s);
  });
  minertest::set_monotonic_ns(t0 + 10000000000ull);
  miner->update_autodetection();
  probe.on_stopped_waiting(nullptr);
  EXPECT_EQ(miner->get_threads_count(), 2u);
  EXPECT_EQ(minertest::sleep_durations().size(), 4u) << "the controller ended with the restart";
  EXPECT_TRUE(miner->stop());
}
} // namespace
