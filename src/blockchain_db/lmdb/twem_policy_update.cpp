/*
 * Records one block's policy state on top of its parent's, in a child transaction or directly in
 * the caller's, as the mode says. The constructor first checks that the height is free and that
 * the parent's hash and counters agree with the stored snapshot. While the block is applied,
 * remember journals the earlier value of a lock, which must happen before that lock is written.
 * Finally commit stores the snapshot that the next block will be checked against.
 */
#include "blockchain_db/lmdb/twem_policy.h"

#include <cstring>

namespace cryptonote::twem_policy
{
namespace
{
// MDB_val has no const pointer, hence the cast. The bytes are not copied, so they must outlive the
// LMDB call.
MDB_val as_val(const void *data, std::size_t size) { return MDB_val{size, const_cast<void *>(data)}; }
}  // namespace

policy_store::update::update(const policy_store &policy, MDB_txn *outer, std::uint64_t height,
                             const hash32 &block_hash, const hash32 &parent_hash,
                             const cryptonote::twem_policy::counters &parent_counters, transaction_mode mode)
  : policy(policy), height(height), block_hash(block_hash), parent_hash(parent_hash), counters(parent_counters),
    owns_child(mode == transaction_mode::child)
{
  if (!policy.tables_open)
    throw storage_error("TWEM policy tables are not open");
  if (!counters_within_bounds(parent_counters))
    throw storage_error("Invalid initial policy counters");
  if (outer == nullptr)
    throw storage_error("Missing outer chain transaction");
  MDB_txn *working = outer;
  // A child lets this block's writes be dropped without losing the outer transaction's earlier
  // ones. LMDB forbids using the outer transaction while the child is open.
  if (owns_child)
    db_check(mdb_txn_begin(mdb_txn_env(outer), outer, 0, &working), "Begin TWEM policy child transaction");
  // The destructor does not run when a constructor throws, so the child has to be aborted here.
  try
  {
    const auto key = height_key(height);
    MDB_val k = as_val(key.data(), key.size());
    MDB_val v;
    int r = mdb_get(working, policy.states, &k, &v);
    if (r == 0)
    {
      decode_snapshot(v);
      throw storage_error("Duplicate policy block height");
    }
    if (r != MDB_NOTFOUND)
      db_check(r, "Read TWEM emission snapshot");

    // Seeded means that no parent snapshot exists, at height 0 or where the store starts later.
    // With nothing to compare against, the three counters tested below must be zero.
    bool seeded = height == 0;
    if (height > 0)
    {
      const auto parent_key = height_key(height - 1);
      MDB_val pk = as_val(parent_key.data(), parent_key.size());
      r = mdb_get(working, policy.states, &pk, &v);
      if (r != 0 && r != MDB_NOTFOUND)
        db_check(r, "Read TWEM emission snapshot");
      if (r == 0)
      {
        const snapshot parent = decode_snapshot(v);
        if (parent.block_hash != parent_hash || parent.counters != parent_counters)
          throw storage_error("Policy parent state mismatch");
      }
      else
      {
        seeded = true;
      }
    }
    if (seeded && (parent_counters.staking_issued != 0 || parent_counters.staking_reserved != 0 ||
                   parent_counters.safety_issued != 0))
      throw storage_error("Cannot seed non-legacy policy counters");
  }
  catch (...)
  {
    if (owns_child)
      mdb_txn_abort(working);
    throw;
  }
  txn = working;
}

policy_store::update::~update()
{
  // Drops a child that was not committed. Without a child nothing is undone here: the writes stay
  // in the outer transaction, whose owner decides their fate.
  if (owns_child && txn != nullptr)
    mdb_txn_abort(txn);
}

void policy_store::update::require_usable() const
{
  if (!usable())
    throw storage_error("Cannot use completed or rejected TWEM policy block");
}

// Saves what rollback needs for one lock: a single 0 if it did not exist, or a 1 followed by its
// encoded old value.
void policy_store::update::remember(const outpoint_bytes &outpoint)
{
  std::array<std::uint8_t, undo_key_size> key;
  const auto h = height_key(height);
  std::memcpy(key.data(), h.data(), h.size());
  std::memcpy(key.data() + h.size(), outpoint.data(), outpoint.size());

  MDB_val lk = as_val(outpoint.data(), outpoint.size());
  MDB_val current;
  std::vector<std::uint8_t> value;
  const int r = mdb_get(txn, policy.locks, &lk, &current);
  if (r == MDB_NOTFOUND)
  {
    value.assign(1, 0);
  }
  else
  {
    db_check(r, "Read TWEM staking lock");
    const auto before = encode(decode_lock(current));
    value.reserve(1 + before.size());
    value.push_back(1);
    value.insert(value.end(), before.begin(), before.end());
  }

  MDB_val uk = as_val(key.data(), key.size());
  MDB_val uv = as_val(value.data(), value.size());
  // The first entry wins. If a block changes a lock from A to B and then to C, the second call
  // finds B, but the journal must keep A, the value before the block.
  const int w = mdb_put(txn, policy.undo, &uk, &uv, MDB_NOOVERWRITE);
  if (w != MDB_KEYEXIST)
    db_check(w, "Journal TWEM lock");
}

void policy_store::update::commit()
{
  require_usable();
  if (!policy.tables_open)
    throw storage_error("TWEM policy tables are not open");
  const auto value = encode(snapshot{block_hash, parent_hash, counters});
  const auto key = height_key(height);
  MDB_val k = as_val(key.data(), key.size());
  MDB_val v = as_val(value.data(), value.size());
  db_check(mdb_put(txn, policy.states, &k, &v, 0), "Write TWEM emission snapshot");
  MDB_txn *done = txn;
  // Cleared before the commit because LMDB frees the transaction even when committing fails, and
  // the destructor must not abort a freed handle.
  txn = nullptr;
  // Merging makes the writes part of the outer transaction; they reach the disk when that one
  // commits.
  if (owns_child)
    db_check(mdb_txn_commit(done), "Merge TWEM policy child transaction");
}
}  // namespace cryptonote::twem_policy
