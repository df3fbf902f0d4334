#include <chrono>
#include <iomanip>
#include <iostream>

#include "crypto/random.h"
#include "cryptonote_basic/miner.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr const char *log_cat = "miner";
constexpr std::size_t hashrate_history_size = 19;
constexpr std::size_t thread_stack_size = 5 * 1024 * 1024;

std::uint64_t wall_clock_us()
{
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::uint64_t steady_ms()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
} // namespace

template <class F>
void miner::interval_timer::do_call(F &&task)
{
  if (wall_clock_us() - last_run_us > interval_us)
  {
    task();
    last_run_us = wall_clock_us();
    interval_us = fixed_interval_us;
  }
}

miner::miner(i_miner_handler &handler, const get_block_hash_t &block_hash_fn) : m_handler(handler)
{
  if (block_hash_fn)
    m_block_hash_fn = block_hash_fn;
  m_thread_attributes.set_stack_size(thread_stack_size);
}

miner::~miner()
{
  try
  {
    stop();
  }
  catch (...)
  {
  }
  if (m_background_thread.joinable())
    m_background_thread.detach();
}

bool miner::request_block_template()
{
  blobdata extra_nonce;
  const std::uint64_t index = m_config.current_extra_message_index;
  if (index < m_extra_messages.size())
    extra_nonce = m_extra_messages[index];

  account_public_address address;
  {
    std::lock_guard<std::recursive_mutex> lock(m_template_mutex);
    address = m_mining_address;
  }
  block bl;
  difficulty_type difficulty = 0;
  std::uint64_t height = 0;
  std::uint64_t expected_reward = 0;
  std::uint64_t seed_height = 0;
  crypto::hash seed_hash{};
  if (!m_handler.get_block_template(bl, address, difficulty, height, expected_reward, extra_nonce, seed_height,
                                    seed_hash))
  {
    MLOG_ERROR(log_cat, "Failed to get a block template from the core, keeping the previous one");
    return false;
  }
  set_block_template(bl, difficulty, height, expected_reward);
  return true;
}

bool miner::set_block_template(const block &bl, const difficulty_type &diffic, std::uint64_t height,
                               std::uint64_t block_reward)
{
  std::lock_guard<std::recursive_mutex> lock(m_template_mutex);
  // The copy carries the cached id only when the source's is valid.
  m_block_template = bl;
  m_template_difficulty = diffic;
  m_template_height = height;
  m_template_reward = block_reward;
  ++m_template_number;
  std::uint32_t nonce = 0;
  crypto::generate_random_bytes_thread_safe(sizeof(nonce), reinterpret_cast<std::uint8_t *>(&nonce));
  m_start_nonce = nonce;
  return true;
}

bool miner::on_block_chain_update()
{
  if (!is_mining())
    return true;
  return request_block_template();
}

void miner::on_synchronized()
{
  if (!m_mine_on_sync)
    return;
  account_public_address address;
  {
    std::lock_guard<std::recursive_mutex> lock(m_template_mutex);
    address = m_mining_address;
  }
  start(address, m_threads_count, m_background_mining_enabled, m_ignore_battery);
}

bool miner::on_idle()
{
  m_template_refresh_timer.do_call([this] {
    if (is_mining())
      request_block_template();
  });
  m_hashrate_merge_timer.do_call([this] { merge_hashrate(); });
  m_autodetect_timer.do_call([this] { update_autodetection(); });
  return true;
}

void miner::merge_hashrate()
{
  if (m_last_merge_ms != 0 && is_mining())
  {
    const std::uint64_t hashes = m_hashes_since_merge;
    const std::uint64_t now = steady_ms();
    m_speed = hashes * 1000 / (now - m_last_merge_ms + 1);
    std::lock_guard<std::recursive_mutex> lock(m_hashrate_history_lock);
    m_hashrate_history.push_back(m_speed);
    if (m_hashrate_history.size() > hashrate_history_size)
      m_hashrate_history.pop_front();
    if (m_print_hashrate)
    {
      std::uint64_t total = 0;
      for (const std::uint64_t rate : m_hashrate_history)
        total += rate;
      const float mean = float(total) / float(m_hashrate_history.size());
      const std::ios_base::fmtflags flags = std::cout.flags();
      const std::streamsize precision = std::cout.precision();
      std::cout << "hashrate: " << std::fixed << std::setprecision(4) << mean << std::endl;
      std::cout.precision(precision);
      std::cout.flags(flags);
    }
  }
  m_last_merge_ms = steady_ms();
  m_hashes_since_merge = 0;
}

void miner::pause()
{
  std::lock_guard<std::recursive_mutex> lock(m_pause_lock);
  MLOG_DEBUG(log_cat, "miner::pause: " << m_pause_depth << " -> " << (m_pause_depth + 1));
  ++m_pause_depth;
  if (m_pause_depth == 1 && is_mining())
    MLOG_DEBUG(log_cat, "MINING PAUSED");
}

void miner::resume()
{
  std::lock_guard<std::recursive_mutex> lock(m_pause_lock);
  MLOG_DEBUG(log_cat, "miner::resume: " << m_pause_depth << " -> " << (m_pause_depth - 1));
  --m_pause_depth;
  if (m_pause_depth < 0)
  {
    m_pause_depth = 0;
    MLOG_ERROR(log_cat, "Unexpected miner::resume() called");
  }
  if (m_pause_depth == 0 && is_mining())
    MLOG_DEBUG(log_cat, "MINING RESUMED");
}

void miner::do_print_hashrate(bool do_hr)
{
  m_print_hashrate = do_hr;
}

bool miner::is_mining() const
{
  return !m_stop_signal;
}

const account_public_address &miner::get_mining_address() const
{
  return m_mining_address;
}

std::uint32_t miner::get_threads_count() const
{
  return m_threads_count;
}

std::uint64_t miner::get_speed() const
{
  return is_mining() ? m_speed.load() : 0;
}

void miner::send_stop_signal()
{
  m_stop_signal = true;
}

bool miner::get_is_background_mining_enabled() const
{
  return m_background_mining_enabled;
}

bool miner::set_is_background_mining_enabled(bool is_background_mining_enabled)
{
  m_background_mining_enabled = is_background_mining_enabled;
  return true;
}

bool miner::get_ignore_battery() const
{
  return m_ignore_battery;
}

void miner::set_ignore_battery(bool ignore_battery)
{
  m_ignore_battery = ignore_battery;
}

std::uint64_t miner::get_min_idle_seconds() const
{
  return m_min_idle_seconds;
}

bool miner::set_min_idle_seconds(std::uint64_t min_idle_seconds)
{
  if (min_idle_seconds < 10 || min_idle_seconds > 3600)
    return false;
  m_min_idle_seconds = min_idle_seconds;
  return true;
}

std::uint8_t miner::get_idle_threshold() const
{
  return m_idle_threshold;
}

bool miner::set_idle_threshold(std::uint8_t idle_threshold)
{
  if (idle_threshold > 99)
    return false;
  m_idle_threshold = idle_threshold;
  return true;
}

std::uint8_t miner::get_mining_target() const
{
  return m_mining_target;
}

bool miner::set_mining_target(std::uint8_t mining_target)
{
  if (mining_target < 1 || mining_target > 100)
    return false;
  m_mining_target = mining_target;
  return true;
}
} // namespace cryptonote
