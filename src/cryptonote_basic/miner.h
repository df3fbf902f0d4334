// The built-in CPU miner: options and configuration, the block template,
// hashing threads, hash-rate accounting, background mining on an idle
// computer and the search for the best thread count.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/logic/tribool.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "crypto/hash.h"
#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_basic/difficulty.h"

namespace boost::program_options
{
class options_description;
class variables_map;
} // namespace boost::program_options

namespace cryptonote
{
struct block_verification_context;

// What the miner needs from the node: templates to hash and a place to hand
// found blocks. Implemented by the node core, never owned by the miner.
class i_miner_handler
{
public:
  virtual bool handle_block_found(block &b, block_verification_context &bvc) = 0;
  virtual bool get_block_template(block &b, const account_public_address &adr, difficulty_type &diffic,
                                  std::uint64_t &height, std::uint64_t &expected_reward, const blobdata &ex_nonce,
                                  std::uint64_t &seed_height, crypto::hash &seed_hash) = 0;
  virtual bool get_block_template(block &b, const crypto::hash *prev_block, const account_public_address &adr,
                                  difficulty_type &diffic, std::uint64_t &height, std::uint64_t &expected_reward,
                                  const blobdata &ex_nonce, std::uint64_t &seed_height, crypto::hash &seed_hash) = 0;

protected:
  ~i_miner_handler() = default;
};

class miner
{
public:
  // (block, height, seed hash or null, threads, out hash); the result is ignored.
  using get_block_hash_t =
      std::function<bool(const block &, std::uint64_t, const crypto::hash *, unsigned, crypto::hash &)>;

  // The miner's persistent state, kept in "miner_conf.json" beside the
  // extra-messages file.
  struct miner_config
  {
    // Any hashing thread may move it, so it only changes atomically.
    std::atomic<std::uint64_t> current_extra_message_index{0};
  };

  miner(i_miner_handler &handler, const get_block_hash_t &block_hash_fn);
  ~miner();
  miner(const miner &) = delete;
  miner &operator=(const miner &) = delete;

  static void init_options(boost::program_options::options_description &desc);
  bool init(const boost::program_options::variables_map &vm, network_type nettype);

  bool on_block_chain_update();
  bool start(const account_public_address &adr, std::size_t threads_count, bool do_background = false,
             bool ignore_battery = false);
  bool stop();
  bool on_idle();
  void on_synchronized();
  void pause();
  void resume();
  void do_print_hashrate(bool do_hr);
  bool is_mining() const;
  const account_public_address &get_mining_address() const;
  std::uint32_t get_threads_count() const;
  std::uint64_t get_speed() const;
  void send_stop_signal();
  bool set_block_template(const block &bl, const difficulty_type &diffic, std::uint64_t height,
                          std::uint64_t block_reward);

  bool get_is_background_mining_enabled() const;
  bool set_is_background_mining_enabled(bool is_background_mining_enabled);
  bool get_ignore_battery() const;
  void set_ignore_battery(bool ignore_battery);
  std::uint64_t get_min_idle_seconds() const;
  bool set_min_idle_seconds(std::uint64_t min_idle_seconds);
  std::uint8_t get_idle_threshold() const;
  bool set_idle_threshold(std::uint8_t idle_threshold);
  std::uint8_t get_mining_target() const;
  bool set_mining_target(std::uint8_t mining_target);

  // One step of the thread-count search; the idle tick calls it once a second.
  void update_autodetection();

  // Processor time of the whole system and of this process, in 100-ns ticks;
  // false, outputs untouched, when the system cannot tell.
  static bool get_system_times(std::uint64_t &total_time, std::uint64_t &idle_time);
  static bool get_process_time(std::uint64_t &total_time);
  static std::uint8_t get_percent_of_total(std::uint64_t other, std::uint64_t total);
  // True on battery, false on mains, indeterminate when unknown.
  static boost::logic::tribool on_battery_power();

  // Raises bl.nonce until its hash meets the difficulty; false when the
  // nonce reaches 4294967295, which is never tried.
  static bool find_nonce_for_given_block(const get_block_hash_t &gbh, block &bl, const difficulty_type &diffic,
                                         std::uint64_t height, const crypto::hash *seed_hash = nullptr);

private:
  // A task run when more than its interval (µs of wall-clock time) has
  // passed since its last run; the first tick always runs it.
  struct interval_timer
  {
    std::uint64_t last_run_us = 0;
    std::uint64_t interval_us;
    std::uint64_t fixed_interval_us;

    explicit interval_timer(std::uint64_t interval) : interval_us(interval), fixed_interval_us(interval) {}
    template <class F>
    void do_call(F &&task);
  };

  bool worker_thread();
  bool request_block_template();
  void merge_hashrate();
  bool background_worker_thread();
  void wake_background_waiters();

  std::atomic<bool> m_stop_signal{true};
  std::recursive_mutex m_template_mutex;
  block m_block_template;
  std::atomic<std::uint32_t> m_template_number{0};
  std::atomic<std::uint32_t> m_start_nonce{0};
  difficulty_type m_template_difficulty = 0;
  std::uint64_t m_template_height = 0;
  std::atomic<std::uint32_t> m_next_thread_index{0};
  // Read by every hashing thread on each pass as its nonce step.
  std::atomic<std::uint32_t> m_threads_count{0};
  std::atomic<std::uint32_t> m_active_threads{0};
  std::atomic<std::int32_t> m_pause_depth{0};
  std::recursive_mutex m_pause_lock;
  std::list<boost::thread> m_worker_threads;
  std::recursive_mutex m_worker_threads_lock;
  i_miner_handler &m_handler;
  get_block_hash_t m_block_hash_fn;
  account_public_address m_mining_address{};
  interval_timer m_template_refresh_timer{5000000};
  interval_timer m_hashrate_merge_timer{2000000};
  interval_timer m_autodetect_timer{1000000};
  std::vector<blobdata> m_extra_messages;
  miner_config m_config;
  std::string m_config_dir;
  std::atomic<std::uint64_t> m_last_merge_ms{0};
  std::atomic<std::uint64_t> m_hashes_since_merge{0};
  std::atomic<std::uint64_t> m_hashes_total{0};
  std::atomic<std::uint64_t> m_speed{0};
  std::recursive_mutex m_hashrate_history_lock;
  std::list<std::uint64_t> m_hashrate_history;
  std::atomic<bool> m_print_hashrate{false};
  bool m_mine_on_sync = false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> m_autodetect_samples;
  boost::thread::attributes m_thread_attributes;
  // Settings the background controller reads while the node may set them.
  std::atomic<bool> m_background_mining_enabled{false};
  std::atomic<bool> m_ignore_battery{false};
  std::atomic<bool> m_background_mining_started{false};
  boost::mutex m_background_started_mutex;
  boost::condition_variable m_background_started_cond;
  boost::thread m_background_thread;
  std::atomic<std::uint64_t> m_min_idle_seconds{10};
  std::atomic<std::uint8_t> m_idle_threshold{90};
  std::atomic<std::uint8_t> m_mining_target{40};
  std::atomic<std::uint64_t> m_miner_extra_sleep{400};
  std::atomic<std::uint64_t> m_template_reward{0};
  // One found block at a time: the index moves tentatively before the handler
  // answers, and "miner_conf.json" must not record another thread's guess.
  std::mutex m_found_block_lock;
  // The background controller's own end signal: a restart of the hashing
  // threads raises m_stop_signal for a moment and must not end it.
  std::atomic<bool> m_background_stop_signal{true};
};
} // namespace cryptonote
