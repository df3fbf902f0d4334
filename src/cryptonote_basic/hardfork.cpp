#include "cryptonote_basic/hardfork.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "cryptonote_basic/cryptonote_basic.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
using guard = std::lock_guard<std::recursive_mutex>;

std::uint8_t block_vote(const block &b) { return b.minor_version == 0 ? 1 : b.minor_version; }

// A write batch that is committed by commit() and aborted when an error
// leaves the scope first; a batch someone else started is left alone.
class write_batch
{
public:
  explicit write_batch(hard_fork_store &db) : m_db(db), m_started(db.batch_start(0, 0)) {}
  ~write_batch()
  {
    if (!m_started)
      return;
    try
    {
      m_db.batch_abort();
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR("hardfork", "Failed to abort write batch: " << e.what());
    }
  }
  write_batch(const write_batch &) = delete;
  write_batch &operator=(const write_batch &) = delete;

  void commit()
  {
    if (!m_started)
      return;
    m_started = false;
    m_db.batch_stop();
  }

private:
  hard_fork_store &m_db;
  bool m_started;
};

// A read transaction for the scope; one the caller holds is left to it.
class read_txn
{
public:
  explicit read_txn(const hard_fork_store &db) : m_db(db), m_started(db.block_rtxn_start()) {}
  ~read_txn()
  {
    if (!m_started)
      return;
    try
    {
      m_db.block_rtxn_stop();
    }
    catch (...)
    {
      try
      {
        m_db.block_rtxn_abort();
      }
      catch (...)
      {
      }
    }
  }
  read_txn(const read_txn &) = delete;
  read_txn &operator=(const read_txn &) = delete;

private:
  const hard_fork_store &m_db;
  bool m_started;
};
}  // namespace

HardFork::HardFork(hard_fork_store &db, std::uint8_t original_version, std::uint64_t original_version_till_height,
                   std::int64_t forked_time, std::int64_t update_time, std::uint64_t window_size,
                   std::uint8_t default_threshold_percent)
    : db(db),
      likely_forked_after(forked_time),
      update_needed_after(update_time),
      window_size(window_size),
      default_threshold_percent(default_threshold_percent),
      initial_version(original_version),
      initial_version_till_height(original_version_till_height),
      current_row(0)
{
  if (window_size == 0)
    throw std::invalid_argument("window_size needs to be strictly positive");
  if (default_threshold_percent > 100)
    throw std::invalid_argument("default_threshold_percent needs to be between 0 and 100");
  std::memset(vote_counts, 0, sizeof(vote_counts));
}

bool HardFork::add_fork(std::uint8_t version, std::uint64_t height, std::uint8_t threshold, std::int64_t time)
{
  guard g(lock);
  if (version == 0 || threshold > 100)
    return false;
  if (!fork_rows.empty())
  {
    const hardfork_t &last = fork_rows.back();
    if (version <= last.version || height <= last.height || time <= last.time)
      return false;
  }
  fork_rows.push_back(hardfork_t{version, height, threshold, time});
  return true;
}

bool HardFork::add_fork(std::uint8_t version, std::uint64_t height, std::int64_t time)
{
  return add_fork(version, height, default_threshold_percent, time);
}

// Before init() there may be no rows yet: the initial version stands in.
std::uint8_t HardFork::version_of(std::uint32_t row) const
{
  return fork_rows.empty() ? initial_version : fork_rows[row].version;
}

std::uint8_t HardFork::effective_vote(const block &b) const
{
  const std::uint8_t vote = block_vote(b);
  if (!fork_rows.empty() && vote > fork_rows.back().version)
    return fork_rows.back().version;
  return vote;
}

void HardFork::clear_votes()
{
  vote_window.clear();
  std::memset(vote_counts, 0, sizeof(vote_counts));
}

void HardFork::push_vote(std::uint8_t vote)
{
  vote_window.push_back(vote);
  ++vote_counts[vote];
}

void HardFork::raise_to_voted_row(std::uint64_t height)
{
  const std::uint8_t r = static_cast<std::uint8_t>(get_voted_fork_index(height));
  if (r > current_row)
    current_row = r;
}

void HardFork::init()
{
  guard g(lock);
  if (fork_rows.empty())
    fork_rows.push_back(hardfork_t{initial_version, 0, 0, 0});
  clear_votes();
  current_row = 0;
  const std::uint64_t chain_height = db.height();
  rescan_from_block_height(chain_height > window_size ? chain_height - window_size : 0);
  MLOG_DEBUG("hardfork", "init done");
}

bool HardFork::check(const block &b) const
{
  guard g(lock);
  const std::uint8_t version = version_of(current_row);
  return b.major_version == version && block_vote(b) >= version;
}

bool HardFork::check_for_height(const block &b, std::uint64_t height) const
{
  guard g(lock);
  const std::uint8_t version = version_of(get_voted_fork_index(height));
  return b.major_version == version && block_vote(b) >= version;
}

bool HardFork::add(const block &b, std::uint64_t height)
{
  return add(b.major_version, block_vote(b), height);
}

bool HardFork::add(std::uint8_t block_version, std::uint8_t voting_version, std::uint64_t height)
{
  guard g(lock);
  const std::uint8_t version = version_of(current_row);
  if (block_version != version || voting_version < version)
    return false;
  db.set_hard_fork_version(height, version);
  if (!fork_rows.empty() && voting_version > fork_rows.back().version)
    voting_version = fork_rows.back().version;
  while (vote_window.size() >= window_size)
  {
    --vote_counts[vote_window.front()];
    vote_window.pop_front();
  }
  push_vote(voting_version);
  raise_to_voted_row(height + 1);
  return true;
}

bool HardFork::reorganize_from_block_height(std::uint64_t height)
{
  const std::uint64_t chain_height = db.height();
  if (height >= chain_height)
    return false;
  // The store's writer before this object's lock: blocks are added, and
  // their votes counted here, under a write transaction.
  write_batch batch(db);
  guard g(lock);
  clear_votes();
  const std::uint64_t start = height >= window_size - 1 ? height - (window_size - 1) : 0;
  const std::uint8_t start_version = height == 0 ? initial_version : db.get_hard_fork_version(height);
  while (current_row > 0 && version_of(current_row) > start_version)
    --current_row;
  for (std::uint64_t h = start; h <= height; ++h)
    push_vote(effective_vote(db.get_block_from_height(h)));
  raise_to_voted_row(height + 1);
  for (std::uint64_t h = height + 1; h < chain_height; ++h)
    add(db.get_block_from_height(h), h);
  batch.commit();
  return true;
}

bool HardFork::reorganize_from_chain_height(std::uint64_t height)
{
  return height == 0 ? false : reorganize_from_block_height(height - 1);
}

bool HardFork::rescan_from_block_height(std::uint64_t height)
{
  guard g(lock);
  read_txn txn(db);
  const std::uint64_t chain_height = db.height();
  if (height >= chain_height)
    return false;
  clear_votes();
  for (std::uint64_t h = height; h < chain_height; ++h)
    push_vote(effective_vote(db.get_block_from_height(h)));
  const std::uint8_t top_version = db.get_hard_fork_version(chain_height - 1);
  current_row = fork_rows.empty() ? 0 : static_cast<std::uint32_t>(fork_rows.size() - 1);
  for (std::size_t i = 0; i < fork_rows.size(); ++i)
    if (fork_rows[i].version == top_version)
    {
      current_row = static_cast<std::uint32_t>(i);
      break;
    }
  raise_to_voted_row(chain_height);
  return true;
}

bool HardFork::rescan_from_chain_height(std::uint64_t height)
{
  return height == 0 ? false : rescan_from_block_height(height - 1);
}

void HardFork::on_block_popped(std::uint64_t nblocks)
{
  if (nblocks == 0)
  {
    MLOG_ERROR("hardfork", "nblocks must be greater than 0");
    throw std::runtime_error("nblocks must be greater than 0");
  }
  guard g(lock);
  const std::uint64_t new_height = db.height();
  for (std::uint64_t h = new_height + nblocks; h-- > new_height;)
  {
    if (!vote_window.empty())
    {
      --vote_counts[vote_window.back()];
      vote_window.pop_back();
    }
    const std::uint8_t v = db.get_hard_fork_version(h);
    vote_window.push_front(v);
    ++vote_counts[v];
  }
  current_row = 0;
  for (std::size_t i = fork_rows.size(); i-- > 1;)
    if (fork_rows[i].height <= new_height)
    {
      current_row = static_cast<std::uint32_t>(i);
      break;
    }
}

HardFork::State HardFork::get_state(std::int64_t t) const
{
  guard g(lock);
  if (fork_rows.size() <= 1)
    return Ready;
  const std::int64_t last = fork_rows.back().time;
  if (t >= last + likely_forked_after)
    return LikelyForked;
  if (t >= last + update_needed_after)
    return UpdateNeeded;
  return Ready;
}

HardFork::State HardFork::get_state() const
{
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return get_state(static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
}

std::uint8_t HardFork::get(std::uint64_t height) const
{
  guard g(lock);
  const std::uint64_t chain_height = db.height();
  if (height > chain_height)
    return 255;
  if (height == chain_height)
    return get_current_version();
  return db.get_hard_fork_version(height);
}

std::uint8_t HardFork::get_current_version() const
{
  guard g(lock);
  return version_of(current_row);
}

std::uint8_t HardFork::get_ideal_version() const
{
  guard g(lock);
  return fork_rows.empty() ? initial_version : fork_rows.back().version;
}

std::uint8_t HardFork::get_ideal_version(std::uint64_t height) const
{
  guard g(lock);
  for (std::size_t i = fork_rows.size(); i-- > 1;)
    if (fork_rows[i].height <= height)
      return fork_rows[i].version;
  return initial_version;
}

std::uint8_t HardFork::get_next_version() const
{
  guard g(lock);
  const std::uint64_t chain_height = db.height();
  for (std::size_t i = fork_rows.size(); i-- > 0;)
    if (fork_rows[i].height <= chain_height)
      return fork_rows[i + 1 < fork_rows.size() ? i + 1 : i].version;
  return initial_version;
}

std::uint64_t HardFork::get_earliest_ideal_height_for_version(std::uint8_t version) const
{
  guard g(lock);
  std::uint64_t height = UINT64_MAX;
  for (std::size_t i = fork_rows.size(); i-- > 0 && fork_rows[i].version >= version;)
    height = fork_rows[i].height;
  return height;
}

bool HardFork::get_voting_info(std::uint8_t version, std::uint32_t &window, std::uint32_t &votes,
                               std::uint32_t &threshold, std::uint64_t &earliest_height, std::uint8_t &voting) const
{
  guard g(lock);
  const std::uint8_t current = version_of(current_row);
  window = static_cast<std::uint32_t>(vote_window.size());
  votes = 0;
  for (unsigned v = version; v < 256; ++v)
    votes += vote_counts[v];
  threshold = (window * (fork_rows.empty() ? 0u : fork_rows[current_row].threshold) + 99) / 100;
  earliest_height = get_earliest_ideal_height_for_version(version);
  voting = get_ideal_version();
  return current >= version;
}

std::uint8_t HardFork::get_block_version(std::uint64_t height) const
{
  guard g(lock);
  if (height <= initial_version_till_height)
    return initial_version;
  return db.get_block_from_height(height).major_version;
}

std::uint32_t HardFork::get_voted_fork_index(std::uint64_t height) const
{
  guard g(lock);
  if (fork_rows.empty())
    return current_row;
  std::uint64_t accumulated = 0;
  for (std::size_t n = fork_rows.size(); n-- > 0;)
  {
    accumulated += vote_counts[fork_rows[n].version];
    const std::uint64_t needed = (window_size * fork_rows[n].threshold + 99) / 100;
    if (accumulated >= needed && height >= fork_rows[n].height)
      return static_cast<std::uint32_t>(n);
  }
  return current_row;
}
}  // namespace cryptonote
