// Which block major version is in force at each height, from the fork rows and
// the votes that blocks cast in their minor version.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "cryptonote_basic/hardfork_store.h"
#include "hardforks/hardforks.h"

namespace cryptonote
{
struct block;

class HardFork
{
public:
  enum State
  {
    LikelyForked = 0,
    UpdateNeeded = 1,
    Ready = 2,
  };

  HardFork(hard_fork_store &db, std::uint8_t original_version = 1, std::uint64_t original_version_till_height = 0,
           std::int64_t forked_time = 31557600, std::int64_t update_time = 15778800,
           std::uint64_t window_size = 10080, std::uint8_t default_threshold_percent = 80);

  bool add_fork(std::uint8_t version, std::uint64_t height, std::uint8_t threshold, std::int64_t time);
  bool add_fork(std::uint8_t version, std::uint64_t height, std::int64_t time);

  void init();

  bool check(const block &b) const;
  bool check_for_height(const block &b, std::uint64_t height) const;

  bool add(const block &b, std::uint64_t height);
  bool add(std::uint8_t block_version, std::uint8_t voting_version, std::uint64_t height);

  bool reorganize_from_block_height(std::uint64_t height);
  bool reorganize_from_chain_height(std::uint64_t height);
  bool rescan_from_block_height(std::uint64_t height);
  bool rescan_from_chain_height(std::uint64_t height);
  void on_block_popped(std::uint64_t new_chain_height_delta);

  State get_state(std::int64_t t) const;
  State get_state() const;

  std::uint8_t get(std::uint64_t height) const;
  std::uint8_t get_current_version() const;
  std::uint8_t get_ideal_version() const;
  std::uint8_t get_ideal_version(std::uint64_t height) const;
  std::uint8_t get_next_version() const;
  std::uint64_t get_earliest_ideal_height_for_version(std::uint8_t version) const;
  bool get_voting_info(std::uint8_t version, std::uint32_t &window, std::uint32_t &votes, std::uint32_t &threshold,
                       std::uint64_t &earliest_height, std::uint8_t &voting) const;
  std::uint8_t get_block_version(std::uint64_t height) const;
  std::uint32_t get_voted_fork_index(std::uint64_t height) const;

private:
  std::uint8_t version_of(std::uint32_t row) const;
  std::uint8_t effective_vote(const block &b) const;
  void clear_votes();
  void push_vote(std::uint8_t vote);
  void raise_to_voted_row(std::uint64_t height);

  hard_fork_store &db;
  std::int64_t likely_forked_after;
  std::int64_t update_needed_after;
  std::uint64_t window_size;
  std::uint8_t default_threshold_percent;
  std::uint8_t initial_version;
  std::uint64_t initial_version_till_height;
  std::vector<hardfork_t> fork_rows;
  std::deque<std::uint8_t> vote_window;
  std::uint32_t vote_counts[256];
  std::uint32_t current_row;
  mutable std::recursive_mutex lock;
};
}  // namespace cryptonote
