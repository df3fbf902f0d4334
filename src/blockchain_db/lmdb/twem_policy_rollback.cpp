// The staking policy store's LMDB check and its rollback of the tip block:
// undo entries restore the locks the block changed, then its snapshot goes.
#include <array>
#include <cstring>
#include <string>

#include "blockchain_db/lmdb/twem_policy.h"

namespace cryptonote::twem_policy
{
// Turns a nonzero LMDB result into a storage_error naming the operation. MDB_NOTFOUND throws too,
// so callers that accept a missing key test for it first.
void db_check(int result, const char *operation)
{
  if (result != 0)
    throw storage_error(std::string(operation) + ": " + mdb_strerror(result));
}

namespace
{
// Closes a cursor on every way out.
class cursor
{
public:
  // When opening fails, the constructor throws and the destructor does not run, so
  // mdb_cursor_close gets no cursor that was not opened.
  cursor(MDB_txn *txn, MDB_dbi table, const char *operation) { db_check(mdb_cursor_open(txn, table, &c), operation); }
  ~cursor() { mdb_cursor_close(c); }
  // A copy would close the same cursor twice.
  cursor(const cursor &) = delete;
  cursor &operator=(const cursor &) = delete;
  MDB_cursor *get() const { return c; }

private:
  MDB_cursor *c = nullptr;
};
}  // namespace

// Works inside the caller's transaction and neither commits nor aborts it. A throw part way leaves
// the earlier writes pending there, so the caller must abort to drop them.
void policy_store::rollback_in_transaction(MDB_txn *txn, std::uint64_t height, const hash32 &block_hash) const
{
  if (!tables_open)
    throw storage_error("TWEM policy tables are not open");
  const auto key = height_key(height);

  cursor states_cursor(txn, states, "Open snapshot cursor");
  MDB_val k, v;
  // An empty table gives MDB_NOTFOUND, which throws here: there is no block to roll back.
  db_check(mdb_cursor_get(states_cursor.get(), &k, &v, MDB_LAST), "Find last snapshot");
  // Both the height and the block hash must match the last snapshot, so blocks come off one at a
  // time from the tip. The size is tested first to keep memcmp inside the stored key.
  if (k.mv_size != key.size() || std::memcmp(k.mv_data, key.data(), key.size()) != 0 ||
      decode_snapshot(v).block_hash != block_hash)
    throw storage_error("TWEM rollback is not the current policy tip");

  {
    cursor undo_cursor(txn, undo, "Open undo cursor");
    MDB_val uk{key.size(), const_cast<std::uint8_t *>(key.data())};
    MDB_val uv;
    // Undo keys are the height key followed by an outpoint, so this lands on the block's first
    // entry and its others follow directly. The loop ends at the first key with another prefix.
    int r = mdb_cursor_get(undo_cursor.get(), &uk, &uv, MDB_SET_RANGE);
    while (r == 0 && uk.mv_size >= key.size() && std::memcmp(uk.mv_data, key.data(), key.size()) == 0)
    {
      if (uk.mv_size != undo_key_size || uv.mv_size < 1)
        throw storage_error("Invalid TWEM undo entry");
      // The cursor's key lives in an LMDB page, valid only until the next
      // write: the writes below get their own copy of the outpoint.
      std::array<std::uint8_t, 40> outpoint;
      std::memcpy(outpoint.data(), static_cast<const std::uint8_t *>(uk.mv_data) + key.size(), outpoint.size());
      MDB_val lk{outpoint.size(), outpoint.data()};
      const auto *value = static_cast<const std::uint8_t *>(uv.mv_data);
      // A lone zero byte means that no lock existed before the block, so undoing it is a delete. A
      // lock already gone is in the wanted state, hence MDB_NOTFOUND passes.
      if (uv.mv_size == 1 && value[0] == 0)
      {
        const int d = mdb_del(txn, locks, &lk, nullptr);
        if (d != MDB_NOTFOUND)
          db_check(d, "Undo new TWEM lock");
      }
      else
      {
        if (uv.mv_size != 1 + lock_size || value[0] != 1)
          throw storage_error("Invalid TWEM undo value");
        const auto before = encode(decode_lock(MDB_val{lock_size, const_cast<std::uint8_t *>(value + 1)}));
        MDB_val bv{before.size(), const_cast<std::uint8_t *>(before.data())};
        db_check(mdb_put(txn, locks, &lk, &bv, 0), "Restore TWEM lock");
      }
      // After a cursor delete LMDB leaves the cursor at the following entry, and MDB_NEXT then
      // returns that entry without skipping one.
      db_check(mdb_cursor_del(undo_cursor.get(), 0), "Remove TWEM undo entry");
      r = mdb_cursor_get(undo_cursor.get(), &uk, &uv, MDB_NEXT);
    }
    if (r != 0 && r != MDB_NOTFOUND)
      db_check(r, "Read TWEM undo entries");
  }

  MDB_val sk{key.size(), const_cast<std::uint8_t *>(key.data())};
  const int d = mdb_del(txn, states, &sk, nullptr);
  if (d != MDB_NOTFOUND)
    db_check(d, "Remove TWEM emission snapshot");
}
}  // namespace cryptonote::twem_policy
