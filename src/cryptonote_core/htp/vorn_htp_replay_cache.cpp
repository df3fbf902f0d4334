// The replay states a chain object keeps for its store, and the table that
// lends them to every replay over that store.
#include <algorithm>
#include <mutex>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"

namespace cryptonote
{
namespace vorn_htp
{
namespace
{
// Lets a replay find the states kept for its store by the store's address, and resume from them
// instead of from genesis. A replay_cache puts its shared states in one process-wide table; a
// replay takes a shared pointer from there, so the states outlive a detach made meanwhile. It
// resumes from the highest entry whose last block still matches the store, and hands back new
// states when it succeeds. One lock guards the table and another each set of entries; no function
// here holds both at once.
struct attachments
{
  std::shared_mutex lock;
  std::map<const BlockchainDB *, std::shared_ptr<replay_cache::states>> by_store;
};

attachments &lent()
{
  static attachments table;
  return table;
}

using entries_t = std::map<std::uint64_t, replay_cache::states::entry>;

std::size_t count_kind(const entries_t &entries, bool spaced)
{
  std::size_t n = 0;
  for (const auto &e : entries)
    n += e.second.spaced == spaced;
  return n;
}

// The spaced states nearest the tip serve the deepest pops worth serving.
void drop_lowest_spaced(entries_t &entries, std::size_t limit)
{
  std::size_t over = count_kind(entries, true);
  for (auto it = entries.begin(); over > limit && it != entries.end();)
  {
    if (it->second.spaced)
    {
      it = entries.erase(it);
      --over;
    }
    else
      ++it;
  }
}

void drop_oldest_tips(entries_t &entries, std::size_t limit)
{
  // While n exceeds the limit at least one tip is left, so `oldest` is a real entry when it is
  // erased.
  for (std::size_t n = count_kind(entries, false); n > limit; --n)
  {
    auto oldest = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (!it->second.spaced && (oldest == entries.end() || it->second.stamp < oldest->second.stamp))
        oldest = it;
    entries.erase(oldest);
  }
}
}  // namespace

replay_cache::replay_cache(std::uint64_t spacing, std::size_t spaced_kept, std::size_t tips_kept)
  : m_states(std::make_shared<states>())
{
  // A replay divides heights by the spacing, so zero must not get through.
  m_states->spacing = std::max<std::uint64_t>(spacing, 1);
  m_states->spaced_kept = spaced_kept;
  m_states->tips_kept = tips_kept;
}

replay_cache::~replay_cache() { detach(); }

void replay_cache::attach(const BlockchainDB &db)
{
  // After a detach m_store is null, so attaching even the same store again starts empty.
  if (m_store != &db)
    clear();
  // Must come before the guard below: detach takes the same lock, which is not recursive.
  detach();
  attachments &table = lent();
  const std::unique_lock<std::shared_mutex> guard(table.lock);
  table.by_store[&db] = m_states;
  m_store = &db;
}

void replay_cache::detach()
{
  if (!m_store)
    return;
  attachments &table = lent();
  const std::unique_lock<std::shared_mutex> guard(table.lock);
  const auto it = table.by_store.find(m_store);
  // Another cache may have attached to this store since and replaced the entry; that one stays.
  if (it != table.by_store.end() && it->second == m_states)
    table.by_store.erase(it);
  m_store = nullptr;
}

void replay_cache::invalidate_from(std::uint64_t height)
{
  const std::unique_lock<std::shared_mutex> guard(m_states->lock);
  // A key counts the blocks covered: for height 1200, key 1200 ends at block 1199 and stays, while
  // 1201 goes.
  m_states->entries.erase(m_states->entries.upper_bound(height), m_states->entries.end());
}

void replay_cache::clear()
{
  const std::unique_lock<std::shared_mutex> guard(m_states->lock);
  m_states->entries.clear();
}

std::size_t replay_cache::size() const
{
  const std::shared_lock<std::shared_mutex> guard(m_states->lock);
  return m_states->entries.size();
}

std::shared_ptr<replay_cache::states> attached_states(const BlockchainDB &db)
{
  attachments &table = lent();
  const std::shared_lock<std::shared_mutex> guard(table.lock);
  const auto it = table.by_store.find(&db);
  return it == table.by_store.end() ? nullptr : it->second;
}

std::uint64_t resume_state(const replay_cache::states &kept, const BlockchainDB &db, std::uint64_t top,
                           const crypto::hash &tip, State &state)
{
  const std::shared_lock<std::shared_mutex> guard(kept.lock);
  // Hashes chain each block to the one before it: a state whose last block
  // is still stored at its height covers exactly the stored blocks below.
  for (auto it = kept.entries.upper_bound(top); it != kept.entries.begin();)
  {
    --it;
    // The tip's hash is already known to the caller, which saves a read. With keys 2000 and 2003
    // and a top of 2001, the search starts at 2000 and compares block 1999.
    const crypto::hash stored = it->first == top ? tip : db.get_block_hash_from_height(it->first - 1);
    if (stored == it->second.hash)
    {
      state = it->second.state;
      return it->first;
    }
  }
  return 0;
}

void keep_states(replay_cache::states &kept, std::vector<passed_state> &passed)
{
  const std::unique_lock<std::shared_mutex> guard(kept.lock);
  for (passed_state &p : passed)
  {
    replay_cache::states::entry &e = kept.entries[p.blocks];
    // Worked out before the hash is overwritten: a spaced entry stays spaced only if it still ends
    // at the same block.
    e.spaced = p.spaced || (e.spaced && e.hash == p.hash);
    e.hash = p.hash;
    e.state = std::move(p.state);
    e.stamp = kept.next_stamp++;
  }
  drop_lowest_spaced(kept.entries, kept.spaced_kept);
  drop_oldest_tips(kept.entries, kept.tips_kept);
}
}  // namespace vorn_htp
}  // namespace cryptonote
