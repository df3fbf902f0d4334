// The per-block policy update with its undo journal, and the rollback of the
// tip, on a real LMDB environment.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "hoxa/hex.h"
#include "key_seams.h"
#include "policy_env.h"

namespace
{
using namespace policytest;
using mode = tp::policy_store::update::transaction_mode;

constexpr std::uint64_t mined_cap = 85000000000000000ull;

std::string failure_of(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const tp::storage_error &e)
  {
    return e.what();
  }
  return "";
}

std::string hex(const std::uint8_t *p, std::size_t n) { return hoxa::to_hex::string({p, n}); }

// Blocks at height h carry the hash filled with h + 1.
tp::hash32 block_at(std::uint64_t h) { return hash_of(static_cast<std::uint8_t>(h + 1)); }

// GoogleTest builds a new fixture for each test, so heights can be reused from one test to the
// next. The inner blocks in the tests matter: an update has to be destroyed, and with it a child
// left open, before the outer transaction is used or ended.
class PolicyUpdate : public ::testing::Test
{
protected:
  policy_env env;

  // Commits a block with no lock changes at `height` on top of `parent`.
  void commit_block(std::uint64_t height, const tp::counters &parent, const tp::counters &after, mode m = mode::outer)
  {
    env.begin();
    {
      // The parent's hash is taken from height - 1, so calls for successive heights fit together.
      // If a snapshot is stored there, parent has to equal it; if none is, parent seeds the
      // counters and has to pass as legacy ones, such as a mined amount followed by zeros.
      tp::policy_store::update u(env.store, env.txn, height, block_at(height), block_at(height - 1), parent, m);
      u.counters = after;
      u.commit();
    }
    env.commit();
  }

  // The outer transaction is still usable: no child of it is left open.
  void expect_outer_usable()
  {
    // Found and not found both pass, as LMDB answers with another code when the transaction still
    // has an open child.
    const auto k = tp::height_key(0);
    MDB_val key{k.size(), const_cast<std::uint8_t *>(k.data())}, v;
    const int r = mdb_get(env.txn, env.store.states, &key, &v);
    EXPECT_TRUE(r == 0 || r == MDB_NOTFOUND) << mdb_strerror(r);
  }
};

// Runs the refusals in both modes. Height 10 holds the one stored snapshot, so 11 has a parent to
// match, while 20 and 0 have none and would have to seed.
TEST_F(PolicyUpdate, ConstructionRefusals)
{
  commit_block(10, {1000, 0, 0, 0}, {2000, 0, 0, 0});
  const tp::counters parent{2000, 0, 0, 0};
  tp::policy_store closed;
  struct
  {
    const char *text;
    std::function<void(MDB_txn *, mode)> make;
  } cases[] = {
    {"TWEM policy tables are not open",
     [&](MDB_txn *t, mode m) { tp::policy_store::update u(closed, t, 11, block_at(11), block_at(10), parent, m); }},
    {"Invalid initial policy counters",
     [&](MDB_txn *t, mode m) {
       // These counters also differ from the snapshot at 10, so the text shows that bounds are
       // tested before the parent is compared.
       tp::policy_store::update u(env.store, t, 11, block_at(11), block_at(10), {mined_cap + 1, 0, 0, 0}, m);
     }},
    {"Missing outer chain transaction",
     [&](MDB_txn *, mode m) {
       tp::policy_store::update u(env.store, nullptr, 11, block_at(11), block_at(10), parent, m);
     }},
    {"Duplicate policy block height",
     [&](MDB_txn *t, mode m) {
       tp::policy_store::update u(env.store, t, 10, block_at(10), block_at(9), {1000, 0, 0, 0}, m);
     }},
    {"Policy parent state mismatch",
     [&](MDB_txn *t, mode m) { tp::policy_store::update u(env.store, t, 11, block_at(11), hash_of(0xee), parent, m); }},
    {"Policy parent state mismatch",
     [&](MDB_txn *t, mode m) {
       tp::policy_store::update u(env.store, t, 11, block_at(11), block_at(10), {2001, 0, 0, 0}, m);
     }},
    {"Cannot seed non-legacy policy counters",
     [&](MDB_txn *t, mode m) {
       // There is no snapshot at 19, so the counters would be a seed, and an issued amount of 1
       // rules that out though the bounds allow it.
       tp::policy_store::update u(env.store, t, 20, block_at(20), block_at(19), {5, 1, 0, 0}, m);
     }},
    {"Cannot seed non-legacy policy counters",
     [&](MDB_txn *t, mode m) {
       tp::policy_store::update u(env.store, t, 0, block_at(0), hash_of(0), {0, 0, 0, 1}, m);
     }},
  };
  for (mode m : {mode::child, mode::outer})
    for (const auto &c : cases)
    {
      env.begin();
      EXPECT_EQ(failure_of([&] { c.make(env.txn, m); }), c.text);
      expect_outer_usable();
      env.abort();
    }
  EXPECT_EQ(env.entries(env.store.states), 1u);
}

TEST_F(PolicyUpdate, SeedsFromLegacyCountersWithoutAParentSnapshot)
{
  for (std::uint64_t mined : {std::uint64_t(0), std::uint64_t(1), mined_cap})
  {
    env.begin();
    {
      tp::policy_store::update u(env.store, env.txn, 77, block_at(77), block_at(76), {mined, 0, 0, 0}, mode::child);
      EXPECT_TRUE(u.usable());
    }
    env.abort();
  }
}

TEST_F(PolicyUpdate, FirstJournalEntryOfABlockWins)
{
  const auto o = outpoint_of(0xab, 3);
  const tp::stored_lock before = lock_of(500000, 90, 1000);
  env.begin();
  env.put_lock(o, before);
  env.commit();
  commit_block(4, {0, 0, 0, 0}, {0, 0, before.reward, 0});

  env.begin();
  {
    tp::policy_store::update u(env.store, env.txn, 5, block_at(5), block_at(4), {0, 0, before.reward, 0}, mode::child);
    u.remember(o);
    tp::stored_lock settled = before;
    settled.settled = true;
    // Goes through u.txn because the child is open. The stored lock now differs from the
    // journalled one, so a second entry that replaced the first would show the settled form.
    env.put_lock(o, settled, u.txn);
    u.remember(o);
    u.commit();
  }
  env.commit();
  EXPECT_EQ(env.entries(env.store.undo), 1u);
  // The journal key is 8 bytes of height and then the 40-byte outpoint, so the entries of one
  // block lie together in key order.
  std::array<std::uint8_t, 48> key;
  const auto h = tp::height_key(5);
  std::copy(h.begin(), h.end(), key.begin());
  std::copy(o.begin(), o.end(), key.begin() + 8);
  const auto journal = env.get(env.store.undo, key.data(), key.size());
  ASSERT_TRUE(journal);
  // The 1 marks a lock that already existed and is followed by its 82 earlier bytes. A lock that
  // did not exist is journalled as a single byte, with nothing to restore.
  std::vector<std::uint8_t> want{1};
  const auto lock_bytes = tp::encode(before);
  want.insert(want.end(), lock_bytes.begin(), lock_bytes.end());
  EXPECT_EQ(*journal, want);
}

TEST_F(PolicyUpdate, RollbackUndoesCreatedAndSettledLocks)
{
  const auto existing = outpoint_of(0x01, 0);
  const auto created = outpoint_of(0x02, 1);
  const tp::stored_lock old_lock = lock_of(1000000, 30, 500, 2);
  const tp::stored_lock new_lock = lock_of(2000000, 10, 900, 3);
  env.begin();
  env.put_lock(existing, old_lock);
  env.commit();
  commit_block(2, {0, 0, 0, 0}, {10, 0, old_lock.reward, 0});

  // Block 3 opens a lock and settles it again, and settles the older one.
  env.begin();
  {
    tp::policy_store::update u(env.store, env.txn, 3, block_at(3), block_at(2), {10, 0, old_lock.reward, 0},
                                mode::outer);
    // Has to come before the first put: nothing is stored yet, and that absence is what makes the
    // rollback delete the lock.
    u.remember(created);
    env.put_lock(created, new_lock);
    tp::stored_lock s = new_lock;
    s.settled = true;
    // The lock exists by now, but the block's first entry stands. Were it replaced, the rollback
    // would restore the open lock instead of removing it.
    u.remember(created);
    env.put_lock(created, s);
    u.remember(existing);
    s = old_lock;
    s.settled = true;
    env.put_lock(existing, s);
    u.counters = {20, old_lock.reward, 0, 0};
    u.commit();
  }
  env.commit();
  EXPECT_TRUE(env.lock_at(existing)->settled);
  EXPECT_EQ(env.entries(env.store.undo), 2u);

  // Height and hash both have to match the last snapshot. A refusal leaves the journal as it was,
  // so the same transaction can go on to the matching rollback.
  env.begin();
  EXPECT_EQ(failure_of([&] { env.store.rollback_in_transaction(env.txn, 2, block_at(2)); }),
            "TWEM rollback is not the current policy tip");
  EXPECT_EQ(failure_of([&] { env.store.rollback_in_transaction(env.txn, 3, hash_of(0x99)); }),
            "TWEM rollback is not the current policy tip");
  EXPECT_EQ(env.entries(env.store.undo), 2u);
  // The journal's keys are LMDB's data: the writes get copies of them.
  policytest::keys_in_map = 0;
  // Switched on for the rollback alone, so other writes don't count. A pointer LMDB returned stays
  // valid only until the transaction's next write, so a journal key handed straight to a write
  // could change under it.
  policytest::watch_keys = true;
  env.store.rollback_in_transaction(env.txn, 3, block_at(3));
  policytest::watch_keys = false;
  EXPECT_EQ(policytest::keys_in_map.load(), 0);
  env.commit();

  EXPECT_FALSE(env.lock_at(created));
  EXPECT_EQ(*env.lock_at(existing), old_lock);
  EXPECT_EQ(env.entries(env.store.undo), 0u);
  EXPECT_FALSE(env.snapshot_at(3));
  EXPECT_EQ(env.snapshot_at(2)->counters, (tp::counters{10, 0, old_lock.reward, 0}));
}

TEST_F(PolicyUpdate, RollbackWithoutJournalTouchesOnlyItsSnapshot)
{
  commit_block(7, {0, 0, 0, 0}, {1, 0, 0, 0});
  // A stray journal entry of another height stays.
  const auto o = outpoint_of(0x33, 9);
  env.begin();
  {
    tp::policy_store::update u(env.store, env.txn, 8, block_at(8), block_at(7), {1, 0, 0, 0}, mode::child);
    u.remember(o);
    u.commit();
  }
  env.commit();
  env.begin();
  // The order matters: 7 becomes the tip once the snapshot of 8 is gone.
  env.store.rollback_in_transaction(env.txn, 8, block_at(8));
  env.store.rollback_in_transaction(env.txn, 7, block_at(7));
  env.commit();
  EXPECT_EQ(env.entries(env.store.states), 0u);
  EXPECT_EQ(env.entries(env.store.undo), 0u);

  commit_block(7, {0, 0, 0, 0}, {1, 0, 0, 0});
  env.begin();
  {
    // With no snapshot at 8, height 9 seeds from zero counters. In outer mode remember writes
    // straight into the caller's transaction, so dropping the update does not undo it.
    tp::policy_store::update u(env.store, env.txn, 9, block_at(9), block_at(8), {0, 0, 0, 0}, mode::outer);
    u.remember(o);
    // Not committed: the snapshot of 9 is never written, the journal entry is.
  }
  // 7 is still the tip, since the tip is found from the snapshots and not from the journal. The
  // rollback takes entries of its own height, which leaves the one under 9.
  env.store.rollback_in_transaction(env.txn, 7, block_at(7));
  env.commit();
  EXPECT_EQ(env.entries(env.store.undo), 1u);
  EXPECT_EQ(env.entries(env.store.states), 0u);

  env.begin();
  EXPECT_EQ(failure_of([&] { env.store.rollback_in_transaction(env.txn, 7, block_at(7)); }),
            std::string("Find last snapshot: ") + mdb_strerror(MDB_NOTFOUND));
  env.abort();
}

TEST_F(PolicyUpdate, ModesAndCompletion)
{
  // A child never committed leaves nothing behind, the outer transaction goes on.
  env.begin();
  {
    tp::policy_store::update u(env.store, env.txn, 0, block_at(0), hash_of(0), {}, mode::child);
    u.remember(outpoint_of(1, 1));
  }
  expect_outer_usable();
  EXPECT_EQ(env.entries(env.store.undo), 0u);
  // Outer mode never ends the caller's transaction: the commit below is ours.
  {
    tp::policy_store::update u(env.store, env.txn, 0, block_at(0), hash_of(0), {}, mode::outer);
    u.commit();
    EXPECT_FALSE(u.usable());
    EXPECT_EQ(failure_of([&] { u.commit(); }), "Cannot use completed or rejected TWEM policy block");
  }
  env.commit();
  EXPECT_TRUE(env.snapshot_at(0));

  env.begin();
  {
    tp::policy_store::update u(env.store, env.txn, 1, block_at(1), block_at(0), {}, mode::child);
    u.reject();
    EXPECT_EQ(failure_of([&] { u.commit(); }), "Cannot use completed or rejected TWEM policy block");
    // Clears the mark by hand so that commit gets as far as the counters: the issued amount fills
    // the whole budget, and 1 reserved goes over it.
    u.rejected = false;
    u.counters.staking_reserved = 1;
    u.counters.staking_issued = 200000000000000000ull;
    EXPECT_EQ(failure_of([&] { u.commit(); }), "Invalid emission counters");
  }
  expect_outer_usable();
  env.commit();
  EXPECT_FALSE(env.snapshot_at(1));
}

TEST(PolicyUpdateFaults, MapTooSmallFailsWithTheStepsText)
{
  // A map of a few pages fills within one block of journal entries.
  policy_env env(64 * 1024);
  for (mode m : {mode::child, mode::outer})
  {
    env.begin();
    std::string text;
    {
      tp::policy_store::update u(env.store, env.txn, 1, block_at(1), block_at(0), {}, m);
      // The first throw ends the loop, so 100000 is just a bound the map cannot reach: at 48 key
      // bytes an entry, the keys alone would take 4800000 bytes against 65536.
      text = failure_of([&] {
        for (std::uint64_t i = 0; i < 100000; ++i)
          u.remember(outpoint_of(0x42, i));
      });
    }
    EXPECT_EQ(text, "Journal TWEM lock: MDB_MAP_FULL: Environment mapsize limit reached");
    // In outer mode the failed write belongs to the caller's own transaction, which LMDB then lets
    // do no more than abort, so no read is tried.
    if (m == mode::child)
    {
      // The child went with the update; the outer transaction still reads.
      MDB_val k{8, const_cast<std::uint8_t *>(tp::height_key(0).data())}, v;
      const int r = mdb_get(env.txn, env.store.states, &k, &v);
      EXPECT_EQ(r, MDB_NOTFOUND) << mdb_strerror(r);
    }
    env.abort();
    EXPECT_EQ(env.entries(env.store.undo), 0u);
  }
}

// The two strings are joined into a shell command without quotes, so neither may contain a space.
// The tests also need mdb_dump on the search path.
class PolicyStoredBytes : public PolicyUpdate
{
protected:
  std::string python() const { return VORN_PYTHON; }
  std::string script() const { return VORN_POLICY_RECORDS; }
};

// The arguments are positional, so their order has to match what the script reads: decimal
// numbers, the owner as 64 hex digits, then 1 or 0 for settled.
std::string lock_args(const tp::stored_lock &l)
{
  std::ostringstream s;
  s << l.principal << ' ' << l.reward << ' ' << l.opened_height << ' ' << l.opened_at << ' ' << l.unlock_at << ' '
    << l.term_days << ' ' << hex(l.owner.data(), 32) << ' ' << (l.settled ? 1 : 0);
  return s.str();
}

TEST_F(PolicyStoredBytes, PythonPacksTheSameBytes)
{
  // The index has eight different bytes, so a swapped byte order would show up in the comparison.
  const auto existing = outpoint_of(0xc1, 0x0102030405060708ull);
  const auto created = outpoint_of(0xc2, 2);
  const tp::stored_lock old_lock = lock_of(123456789012ull, 180, 1700000000, 9, 0x7e);
  const tp::stored_lock new_lock = lock_of(5000000000ull, 365, 1700086400, 10, 0x3c);
  env.begin();
  env.put_lock(existing, old_lock);
  env.commit();
  const tp::counters parent{42500000000000000ull, 7, old_lock.reward, 0};
  commit_block(9, {1, 0, 0, 0}, parent);
  env.begin();
  // Settling moves the old reward from reserved to issued, and the new lock's reward takes its
  // place: 5000000000 at 10 percent is 500000000.
  const tp::counters after{42500000020000000ull, 7 + old_lock.reward, new_lock.reward, UINT64_MAX};
  {
    tp::policy_store::update u(env.store, env.txn, 10, block_at(10), block_at(9), parent, mode::child);
    u.remember(existing);
    tp::stored_lock s = old_lock;
    s.settled = true;
    env.put_lock(existing, s, u.txn);
    u.remember(created);
    env.put_lock(created, new_lock, u.txn);
    u.counters = after;
    u.commit();
  }
  // The script is a process of its own and sees committed data, so this has to come before it
  // runs.
  env.commit();

  const std::string base = python() + " " + script() + " " + env.dir + " ";
  std::ostringstream snap;
  snap << "snapshot 10 " << hex(block_at(10).data(), 32) << ' ' << hex(block_at(9).data(), 32) << ' '
       << after.original_mined << ' ' << after.staking_issued << ' ' << after.staking_reserved << ' '
       << after.safety_issued;
  EXPECT_EQ(run(base + snap.str()), "equal 97\n");
  tp::stored_lock settled = old_lock;
  settled.settled = true;
  EXPECT_EQ(run(base + "lock " + hex(existing.data(), 40) + " " + lock_args(settled)), "equal 82\n");
  EXPECT_EQ(run(base + "lock " + hex(created.data(), 40) + " " + lock_args(new_lock)), "equal 82\n");
  // The undo entry holds the lock as it was before settling: the marker and 82 bytes make 83. The
  // created lock's entry is the marker alone.
  EXPECT_EQ(run(base + "undo 10 " + hex(existing.data(), 40) + " " + lock_args(old_lock)), "equal 83\n");
  EXPECT_EQ(run(base + "undo 10 " + hex(created.data(), 40) + " new"), "equal 1\n");

  // mdb_dump prints each key and value as a hex line.
  struct
  {
    const char *table;
    // Pairs of key and value size, in key order. Both journal keys start with height 10, and
    // outpoint 0xc1 sorts before 0xc2, so the 83-byte entry comes first.
    std::vector<std::pair<std::size_t, std::size_t>> sizes;
  } tables[] = {
    {tp::states_table, {{8, 97}, {8, 97}}},
    {tp::locks_table, {{40, 82}, {40, 82}}},
    {tp::undo_table, {{48, 83}, {48, 1}}},
  };
  for (const auto &t : tables)
  {
    std::istringstream dump(run(std::string("mdb_dump -s ") + t.table + " " + env.dir));
    std::string line;
    while (std::getline(dump, line) && line != "HEADER=END")
      ;
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    std::string key, value;
    // Record lines begin with a space, followed by two digits a byte: an 8-byte key is 17
    // characters, and (17 - 1) / 2 = 8.
    while (std::getline(dump, key) && key != "DATA=END" && std::getline(dump, value))
      seen.emplace_back((key.size() - 1) / 2, (value.size() - 1) / 2);
    EXPECT_EQ(seen, t.sizes) << t.table;
  }
}

TEST_F(PolicyStoredBytes, WriteThenRollbackLeavesTheDumpAsItWas)
{
  const auto existing = outpoint_of(0xd1, 4);
  const tp::stored_lock old_lock = lock_of(77777777, 90, 1600000000, 20);
  env.begin();
  env.put_lock(existing, old_lock);
  env.commit();
  commit_block(20, {0, 0, 0, 0}, {100, 0, old_lock.reward, 0});
  // The parent is a native block too: it journalled its own lock.
  const tp::counters parent{200, 0, old_lock.reward, 0};
  env.begin();
  {
    tp::policy_store::update u(env.store, env.txn, 21, block_at(21), block_at(20), {100, 0, old_lock.reward, 0},
                               mode::outer);
    // This entry of block 21 has to survive the rollback of 22; a rollback that cleared the whole
    // journal would fail the last comparison.
    u.remember(outpoint_of(0xd2, 0));
    u.counters = parent;
    u.commit();
  }
  env.commit();
  const std::string before = run("mdb_dump -a " + env.dir);

  env.begin();
  {
    tp::policy_store::update u(env.store, env.txn, 22, block_at(22), block_at(21), parent, mode::outer);
    u.remember(existing);
    tp::stored_lock s = old_lock;
    s.settled = true;
    env.put_lock(existing, s);
    u.remember(outpoint_of(0xd3, 1));
    env.put_lock(outpoint_of(0xd3, 1), lock_of(1000000, 10, 1600100000, 22));
    u.counters = {300, old_lock.reward, 1000000 * 33 / 10000, 0};
    u.commit();
  }
  env.commit();
  // Proves that block 22 changed the stored data; without that, the equality at the end would mean
  // nothing.
  EXPECT_NE(run("mdb_dump -a " + env.dir), before);
  env.begin();
  env.store.rollback_in_transaction(env.txn, 22, block_at(22));
  env.commit();
  EXPECT_EQ(run("mdb_dump -a " + env.dir), before);
}
}  // namespace
