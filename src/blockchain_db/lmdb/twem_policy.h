// The staking policy tables of the chain store: one emission snapshot per
// height, one lock per stake output, and the undo journal of the locks each
// block changed. Every integer in a key or value is big-endian, so LMDB's
// byte order of keys is the numeric order of heights.
#pragma once

#include <lmdb.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cryptonote_basic/block_reward.h"

namespace cryptonote::twem_policy
{
using hash32 = std::array<std::uint8_t, 32>;
using outpoint_bytes = std::array<std::uint8_t, 40>;

constexpr char states_table[] = "twem_policy_states_v1";
constexpr char locks_table[] = "twem_policy_locks_v1";
constexpr char undo_table[] = "twem_policy_undo_v1";

constexpr std::size_t snapshot_size = 97;
constexpr std::size_t lock_size = 82;
constexpr std::size_t undo_key_size = 48;

struct snapshot
{
  hash32 block_hash{};
  hash32 parent_hash{};
  cryptonote::twem_policy::counters counters;
};

struct stored_lock
{
  std::uint64_t principal = 0;
  std::uint64_t reward = 0;
  std::uint64_t opened_height = 0;
  std::uint64_t opened_at = 0;
  std::uint64_t unlock_at = 0;
  std::uint32_t term_days = 0;
  hash32 owner{};
  bool settled = false;
};

bool operator==(const stored_lock &a, const stored_lock &b);

class storage_error : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// Throws with the operation text, ": " and LMDB's own text unless `result` is 0.
void db_check(int result, const char *operation);

std::vector<std::uint8_t> encode(const stored_lock &lock);
std::vector<std::uint8_t> encode(const snapshot &snap);
snapshot decode_snapshot(const MDB_val &value);
stored_lock decode_lock(const MDB_val &value);

std::array<std::uint8_t, 8> height_key(std::uint64_t height);

struct policy_store
{
  MDB_dbi states = 0;
  MDB_dbi locks = 0;
  MDB_dbi undo = 0;
  bool tables_open = false;

  // The changes one block makes, journalled so that the block can be undone.
  class update
  {
  public:
    enum class transaction_mode : std::uint8_t
    {
      child = 0,  // a child of the outer transaction, merged at commit
      outer = 1,  // the outer transaction itself, never ended here
    };

    update(const policy_store &policy, MDB_txn *outer, std::uint64_t height, const hash32 &block_hash,
           const hash32 &parent_hash, const cryptonote::twem_policy::counters &parent_counters, transaction_mode mode);
    ~update();
    update(const update &) = delete;
    update &operator=(const update &) = delete;

    // Journals a lock's state before the block first touches it.
    void remember(const outpoint_bytes &outpoint);
    void commit();

    bool usable() const { return txn != nullptr && !rejected; }
    // Throws unless usable.
    void require_usable() const;
    void reject() { rejected = true; }

    const policy_store &policy;
    MDB_txn *txn = nullptr;
    std::uint64_t height;
    hash32 block_hash;
    hash32 parent_hash;
    cryptonote::twem_policy::counters counters;
    bool rejected = false;
    bool owns_child;
  };

  // Undoes the tip block inside the caller's write transaction.
  void rollback_in_transaction(MDB_txn *txn, std::uint64_t height, const hash32 &block_hash) const;
};
}  // namespace cryptonote::twem_policy
