#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cryptonote_basic/miner.h"
#include "cryptonote_basic/miner_platform.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr const char *log_cat = "miner";
constexpr const char *global_cat = "global";
constexpr std::uint64_t autodetect_sample_ns = 10000000000ull;

// The first line of a small system file, without its line end; false when
// it cannot be read.
bool read_first_line(const std::filesystem::path &path, std::string &line)
{
  std::ifstream in(path);
  if (!in || !std::getline(in, line))
    return false;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
    line.pop_back();
  return true;
}

std::uint64_t clock_ticks_to_100ns(unsigned __int128 ticks, long ticks_per_second)
{
  return std::uint64_t(ticks * 10000000u / unsigned(ticks_per_second));
}
} // namespace

// Linux: the "cpu" line of /proc/stat in clock ticks; guest time is already
// inside user and nice, so only the first eight fields count. Waiting for I/O
// is idle time.
bool miner::get_system_times(std::uint64_t &total_time, std::uint64_t &idle_time)
{
  std::ifstream in(miner_platform::proc_stat_path());
  std::string line;
  while (in && std::getline(in, line))
  {
    if (line.rfind("cpu ", 0) != 0)
      continue;
    std::istringstream fields(line.substr(4));
    unsigned __int128 values[8] = {};
    std::size_t count = 0;
    std::uint64_t v = 0;
    while (count < 8 && fields >> v)
      values[count++] = v;
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    if (count < 4 || ticks_per_second <= 0)
      return false;
    unsigned __int128 total = 0;
    for (std::size_t i = 0; i < count; ++i)
      total += values[i];
    total_time = clock_ticks_to_100ns(total, ticks_per_second);
    idle_time = clock_ticks_to_100ns(values[3] + values[4], ticks_per_second);
    return true;
  }
  return false;
}

bool miner::get_process_time(std::uint64_t &total_time)
{
  std::uint64_t ns = 0;
  if (!miner_platform::process_cpu_time_ns(ns))
    return false;
  total_time = ns / 100;
  return true;
}

std::uint8_t miner::get_percent_of_total(std::uint64_t other, std::uint64_t total)
{
  if (total == 0)
    return 0;
  return std::uint8_t(std::ceil(double(float(other) / float(total)) * 100.0));
}

// Linux: any supply other than a battery that reports itself online means
// mains; otherwise any supply at all (an offline mains or a battery) means
// battery. No supply folder at all, as on desktops and servers, means mains.
boost::logic::tribool miner::on_battery_power()
{
  namespace fs = std::filesystem;
  const fs::path root = miner_platform::power_supply_root();
  std::error_code ec;
  if (!fs::exists(root, ec) && !ec)
    return false;
  bool unreadable = static_cast<bool>(ec);
  bool any_supply = false;
  if (!unreadable)
  {
    fs::directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec))
    {
      std::string type;
      if (!read_first_line(it->path() / "type", type))
      {
        unreadable = true;
        continue;
      }
      any_supply = true;
      if (type == "Battery")
        continue;
      std::string online;
      if (!read_first_line(it->path() / "online", online))
      {
        unreadable = true;
        continue;
      }
      if (online == "1")
        return false;
    }
    if (ec)
      unreadable = true;
  }
  if (unreadable)
  {
    MLOG_ERROR(log_cat, "couldn't query power status");
    return boost::logic::indeterminate;
  }
  return any_supply;
}

bool miner::background_worker_thread()
{
  m_background_mining_started = false;
  std::uint64_t prev_total = 0, prev_idle = 0, cur_total = 0, cur_idle = 0;
  std::uint64_t prev_process = 0, cur_process = 0;
  if (!get_system_times(prev_total, prev_idle))
  {
    MLOG_ERROR(log_cat, "get_system_times call failed, background mining will NOT work!");
    return false;
  }

  while (!m_background_stop_signal)
  {
    try
    {
      const std::uint64_t seconds = m_background_mining_started ? 10 : m_min_idle_seconds.load();
      miner_platform::controller_sleep(std::chrono::seconds(seconds));
    }
    catch (const boost::thread_interrupted &)
    {
      MLOG_DEBUG(log_cat, "background miner thread interrupted ");
      continue;
    }

    bool on_ac_power = m_ignore_battery;
    if (!on_ac_power)
    {
      const boost::logic::tribool battery = on_battery_power();
      if (!boost::logic::indeterminate(battery))
        on_ac_power = static_cast<bool>(!battery);
    }

    if (m_background_mining_started)
    {
      if (!get_system_times(cur_total, cur_idle))
      {
        MLOG_ERROR(log_cat, "get_system_times call failed");
        continue;
      }
      if (!get_process_time(cur_process))
      {
        MLOG_ERROR(log_cat, "get_process_time call failed!");
        continue;
      }
      const unsigned idle_percent = get_percent_of_total(cur_idle - prev_idle, cur_total - prev_total);
      const unsigned process_percent = get_percent_of_total(cur_process - prev_process, cur_total - prev_total);
      MLOG_DEBUG(log_cat, "idle percentage is " << idle_percent << "%, miner percentage is " << process_percent
                                                << "%, ac power : " << on_ac_power);
      const unsigned threshold = m_idle_threshold;
      if (idle_percent + process_percent < threshold || !on_ac_power)
      {
        MLOG_INFO(log_cat, "cpu is " << idle_percent << "% idle, idle threshold is " << threshold
                                     << "%, ac power : " << on_ac_power
                                     << ", background mining stopping, thanks for your contribution!");
        m_background_mining_started = false;
        prev_process = 0;
        cur_process = 0;
      }
      else
      {
        prev_process = cur_process;
        const std::int64_t adjusted = std::int64_t(m_miner_extra_sleep.load()) +
                                      (std::int64_t(process_percent) - std::int64_t(m_mining_target.load()));
        m_miner_extra_sleep = std::uint64_t(std::max<std::int64_t>(5, adjusted));
        MLOG_DEBUG(log_cat, "m_miner_extra_sleep " << m_miner_extra_sleep.load());
      }
      prev_total = cur_total;
      prev_idle = cur_idle;
    }
    else if (on_ac_power)
    {
      if (!get_system_times(cur_total, cur_idle))
      {
        MLOG_ERROR(log_cat, "get_system_times call failed");
        continue;
      }
      const unsigned idle_percent = get_percent_of_total(cur_idle - prev_idle, cur_total - prev_total);
      MLOG_DEBUG(log_cat, "idle percentage is " << idle_percent);
      const unsigned threshold = m_idle_threshold;
      if (idle_percent >= threshold)
      {
        MLOG_INFO(log_cat, "cpu is " << idle_percent << "% idle, idle threshold is " << threshold
                                     << "%, ac power : " << on_ac_power << ", background mining started, good luck!");
        {
          boost::lock_guard<boost::mutex> lock(m_background_started_mutex);
          m_background_mining_started = true;
        }
        m_background_started_cond.notify_all();
        // Let some mining happen; an interruption here ends the thread.
        miner_platform::controller_sleep(std::chrono::seconds(1));
        if (!get_process_time(prev_process))
        {
          m_background_mining_started = false;
          MLOG_ERROR(log_cat, "get_process_time call failed!");
        }
      }
      prev_total = cur_total;
      prev_idle = cur_idle;
    }
  }
  return true;
}

void miner::update_autodetection()
{
  std::lock_guard<std::recursive_mutex> lock(m_worker_threads_lock);
  // A stopped miner is never brought back by the search.
  if (m_autodetect_samples.empty() || !is_mining())
    return;
  const std::uint64_t now = miner_platform::monotonic_ns();
  const std::uint64_t dt = now - m_autodetect_samples.back().first;
  if (dt < autodetect_sample_ns)
    return;

  auto &sample = m_autodetect_samples.back();
  sample.first = dt;
  sample.second = m_hashes_total - sample.second;
  const float rate = float(sample.second) / (float(dt) / 1e9f);
  MLOG_INFO(global_cat, "Mining autodetection: " << m_autodetect_samples.size() << " threads: " << rate << " H/s");

  bool settled = false;
  if (m_autodetect_samples.size() >= 2)
  {
    const auto &previous = m_autodetect_samples[m_autodetect_samples.size() - 2];
    const float previous_rate = float(previous.second) / (float(previous.first) / 1e9f);
    if (previous_rate > 0 && rate / previous_rate < 1.02f)
    {
      m_threads_count = std::uint32_t(m_autodetect_samples.size() - 1);
      m_autodetect_samples.clear();
      MLOG_INFO(global_cat, "Optimal number of threads seems to be " << m_threads_count.load());
      settled = true;
    }
  }
  if (!settled)
  {
    m_autodetect_samples.emplace_back(now, m_hashes_total.load());
    m_threads_count = std::uint32_t(m_autodetect_samples.size());
  }

  // Restart with the new count. Threads waiting for background mining to
  // begin are woken as stop does; the controller keeps running on its own
  // signal.
  m_stop_signal = true;
  while (m_active_threads > 0)
  {
    wake_background_waiters();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (boost::thread &t : m_worker_threads)
    if (t.joinable())
      t.join();
  m_worker_threads.clear();
  m_stop_signal = false;
  m_next_thread_index = 0;
  for (std::uint32_t i = 0; i < m_threads_count; ++i)
    m_worker_threads.emplace_back(m_thread_attributes, [this] { worker_thread(); });
}
} // namespace cryptonote
