// Which block major version is in force at each height, from the fork rows and
// the votes that blocks cast in their minor version.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include <exception>
#include <string>

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "hardforks/hardforks.h"
#include "ringct/rctTypes.h"

namespace cryptonote
{
struct block;
class transaction;

// The chain store's failures: one base, and one class per condition so that
// callers catch either.
class DB_EXCEPTION : public std::exception
{
public:
  explicit DB_EXCEPTION(const char *message) : m(message) {}
  explicit DB_EXCEPTION(std::string message) : m(std::move(message)) {}
  const char *what() const noexcept override { return m.c_str(); }

private:
  std::string m;
};
#define VORN_DB_EXCEPTION(name)                                      \
  class name : public DB_EXCEPTION                                   \
  {                                                                  \
  public:                                                            \
    explicit name(const char *message) : DB_EXCEPTION(message) {}           \
    explicit name(std::string message) : DB_EXCEPTION(std::move(message)) {} \
  };
VORN_DB_EXCEPTION(DB_ERROR)
VORN_DB_EXCEPTION(DB_ERROR_TXN_START)
VORN_DB_EXCEPTION(DB_OPEN_FAILURE)
VORN_DB_EXCEPTION(BLOCK_DNE)
VORN_DB_EXCEPTION(BLOCK_PARENT_DNE)
VORN_DB_EXCEPTION(BLOCK_EXISTS)
VORN_DB_EXCEPTION(TX_DNE)
VORN_DB_EXCEPTION(TX_EXISTS)
VORN_DB_EXCEPTION(OUTPUT_DNE)
VORN_DB_EXCEPTION(KEY_IMAGE_EXISTS)
#undef VORN_DB_EXCEPTION

// One stored output under its amount and index.
struct output_data_t
{
  crypto::public_key pubkey{};
  std::uint64_t unlock_time = 0;
  std::uint64_t height = 0;
  rct::key commitment{};
};

// The transaction holding an output and the output's place in it.
struct tx_out_index
{
  crypto::hash tx_hash{};
  std::uint64_t index = 0;
};

// The chain-store calls the voting state and the round replay make.
class BlockchainDB
{
public:
  virtual ~BlockchainDB() = default;

  virtual std::uint64_t height() const = 0;
  virtual block get_block_from_height(std::uint64_t height) const = 0;
  virtual crypto::hash get_block_hash_from_height(std::uint64_t height) const = 0;
  virtual std::uint64_t get_block_timestamp(std::uint64_t height) const = 0;
  virtual std::uint8_t get_hard_fork_version(std::uint64_t height) const = 0;
  virtual void set_hard_fork_version(std::uint64_t height, std::uint8_t version) = 0;

  // False when a batch is already active; the caller then must not stop it.
  virtual bool batch_start(std::uint64_t batch_num_blocks = 0, std::uint64_t batch_bytes = 0) = 0;
  virtual void batch_stop() = 0;
  virtual void batch_abort() = 0;

  // False when this thread already holds a read transaction.
  virtual bool block_rtxn_start() const = 0;
  virtual void block_rtxn_stop() const = 0;

  // The queries the staking funding view makes.
  virtual crypto::hash top_block_hash(std::uint64_t *block_height = nullptr) const = 0;
  // Amount 0 counts every RingCT output.
  virtual std::uint64_t get_num_outputs(std::uint64_t amount) const = 0;
  virtual output_data_t get_output_key(std::uint64_t amount, std::uint64_t index,
                                       bool include_commitment = true) const = 0;
  virtual tx_out_index get_output_tx_and_index(std::uint64_t amount, std::uint64_t index) const = 0;
  virtual transaction get_pruned_tx(const crypto::hash &h) const = 0;
  virtual std::uint64_t get_tx_block_height(const crypto::hash &h) const = 0;
  virtual bool has_key_image(const crypto::key_image &img) const = 0;
};

// Holds a read transaction for a scope, ending it only when it began it.
class db_rtxn_guard
{
public:
  explicit db_rtxn_guard(const BlockchainDB &db) : db(db), active(db.block_rtxn_start()) {}
  ~db_rtxn_guard()
  {
    if (active)
      db.block_rtxn_stop();
  }
  db_rtxn_guard(const db_rtxn_guard &) = delete;
  db_rtxn_guard &operator=(const db_rtxn_guard &) = delete;

private:
  const BlockchainDB &db;
  bool active;
};

class HardFork
{
public:
  enum State
  {
    LikelyForked = 0,
    UpdateNeeded = 1,
    Ready = 2,
  };

  HardFork(BlockchainDB &db, std::uint8_t original_version = 1, std::uint64_t original_version_till_height = 0,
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

  BlockchainDB &db;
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
