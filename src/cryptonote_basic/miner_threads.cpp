#include <chrono>
#include <mutex>
#include <thread>

#include "common/startup.h"
#include "crypto/pow/rx_slow_hash.h"
#include "crypto/pow/slow_hash.h"
#include "crypto/random.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/miner.h"
#include "cryptonote_basic/miner_internal.h"
#include "cryptonote_basic/miner_platform.h"
#include "cryptonote_basic/verification_context.h"
#include "logging/log.h"
#include "logging/storage.h"

namespace cryptonote
{
namespace
{
constexpr const char *log_cat = "miner";
constexpr const char *global_cat = "global";

std::string decimal(difficulty_type value)
{
  if (value == 0)
    return "0";
  std::string digits;
  while (value != 0)
  {
    digits.insert(digits.begin(), char('0' + unsigned(value % 10)));
    value /= 10;
  }
  return digits;
}
} // namespace

void miner::wake_background_waiters()
{
  boost::lock_guard<boost::mutex> lock(m_background_started_mutex);
  m_background_started_cond.notify_all();
}

bool miner::start(const account_public_address &adr, std::size_t threads_count, bool do_background,
                  bool ignore_battery)
{
  // Checked before anything is replaced: a refused start changes nothing.
  const account_public_address address = adr;
  std::lock_guard<std::recursive_mutex> lock(m_worker_threads_lock);
  if (!m_stop_signal)
  {
    MLOG_ERROR(log_cat, "Starting miner but it's already started");
    return false;
  }
  if (!m_worker_threads.empty())
  {
    MLOG_ERROR(log_cat, "Unable to start miner because there are active mining threads");
    return false;
  }
  if (!m_block_hash_fn)
  {
    MLOG_ERROR(log_cat, "Unable to start miner without a block hash function");
    return false;
  }

  m_template_reward = 0;
  {
    std::lock_guard<std::recursive_mutex> template_lock(m_template_mutex);
    m_mining_address = address;
  }
  m_threads_count = std::uint32_t(threads_count);
  if (threads_count == 0)
  {
    m_autodetect_samples.clear();
    m_autodetect_samples.emplace_back(miner_platform::monotonic_ns(), m_hashes_total.load());
    m_threads_count = 1;
  }
  std::uint32_t nonce = 0;
  crypto::generate_random_bytes_thread_safe(sizeof(nonce), reinterpret_cast<std::uint8_t *>(&nonce));
  m_start_nonce = nonce;

  request_block_template();

  m_stop_signal = false;
  m_next_thread_index = 0;
  m_background_mining_enabled = do_background;
  m_ignore_battery = ignore_battery;

  for (std::uint32_t i = 0; i < m_threads_count; ++i)
    m_worker_threads.emplace_back(m_thread_attributes, [this] { worker_thread(); });

  if (threads_count == 0)
    MLOG_INFO(log_cat, "Mining has started, autodetecting optimal number of threads, good luck!");
  else
    MLOG_INFO(log_cat, "Mining has started with " << threads_count << " threads, good luck!");

  if (m_background_mining_enabled)
  {
    m_background_stop_signal = false;
    m_background_thread = boost::thread(m_thread_attributes, [this] { background_worker_thread(); });
    MLOG_WARNING(log_cat, "Background mining controller thread started");
  }
  if (m_ignore_battery)
    MLOG_INFO(log_cat, "Ignoring battery");
  return true;
}

bool miner::stop()
{
  MLOG_TRACE(log_cat, "Miner has received stop signal");
  std::lock_guard<std::recursive_mutex> lock(m_worker_threads_lock);
  if (m_worker_threads.empty())
  {
    MLOG_TRACE(log_cat, "Not mining - nothing to stop");
    return true;
  }
  m_stop_signal = true;
  m_background_stop_signal = true;
  while (m_active_threads > 0)
  {
    // Threads waiting for background mining to begin see the stop signal.
    wake_background_waiters();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (m_background_thread.joinable())
  {
    m_background_thread.interrupt();
    m_background_thread.join();
  }
  m_background_mining_enabled = false;
  MLOG_INFO(log_cat, "Mining has been stopped, " << m_worker_threads.size() << " finished");
  // Every thread has left its loop; joining also covers one that was created
  // but had not yet counted itself active.
  for (boost::thread &t : m_worker_threads)
    if (t.joinable())
      t.join();
  m_worker_threads.clear();
  m_autodetect_samples.clear();
  return true;
}

bool miner::worker_thread()
{
  const std::uint32_t index = m_next_thread_index++;
  el::base::Storage::getELPP()->setThreadName("[miner " + std::to_string(index) + "]");
  MLOG_INFO(global_cat, "Miner thread was started [" << index << "]");

  std::uint32_t nonce = m_start_nonce + index;
  block b;
  std::uint64_t height = 0;
  difficulty_type difficulty = 0;
  std::uint32_t held_template = 0;
  bool rx_registered = false;
  slow_hash_allocate_state();
  ++m_active_threads;

  while (!m_stop_signal)
  {
    if (m_pause_depth != 0)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (m_background_mining_enabled)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(m_miner_extra_sleep.load()));
      boost::unique_lock<boost::mutex> lock(m_background_started_mutex);
      while (!m_background_mining_started && !m_stop_signal)
      {
        MLOG_INFO(global_cat, "background mining is enabled, but not started, waiting until start triggers");
        m_background_started_cond.wait(lock);
      }
      if (m_stop_signal)
        continue;
    }
    if (held_template != m_template_number)
    {
      std::lock_guard<std::recursive_mutex> lock(m_template_mutex);
      b = m_block_template;
      difficulty = m_template_difficulty;
      height = m_template_height;
      held_template = m_template_number;
      nonce = m_start_nonce + index;
    }
    if (held_template == 0)
    {
      MLOG_DEBUG(log_cat, "Block template not set yet");
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      continue;
    }

    b.nonce = nonce;
    // A cached id belongs to another nonce.
    b.invalidate_hashes();
    if (b.major_version >= 12 && !rx_registered)
    {
      rx_set_miner_thread(index + 1, tools::get_max_concurrency());
      rx_registered = true;
    }
    crypto::hash h{};
    m_block_hash_fn(b, height, nullptr, tools::get_max_concurrency(), h);

    if (check_hash(h, difficulty))
    {
      std::lock_guard<std::mutex> found_lock(m_found_block_lock);
      ++m_config.current_extra_message_index;
      MLOG_COLOR(el::Level::Info, global_cat, el::Color::Green,
                 "Found block " << get_block_hash(b) << " at height " << height
                                << " for difficulty: " << decimal(difficulty));
      block_verification_context bvc;
      if (!m_handler.handle_block_found(b, bvc) || !bvc.m_added_to_main_chain)
      {
        --m_config.current_extra_message_index;
      }
      else if (!m_config_dir.empty())
      {
        miner_detail::store_config(m_config, m_config_dir + "/" + miner_detail::config_file_name);
      }
    }
    nonce += m_threads_count;
    ++m_hashes_since_merge;
    ++m_hashes_total;
  }

  slow_hash_free_state();
  MLOG_INFO(global_cat, "Miner thread stopped [" << index << "]");
  --m_active_threads;
  return true;
}
} // namespace cryptonote
