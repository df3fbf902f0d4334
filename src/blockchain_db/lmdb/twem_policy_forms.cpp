/*
 * Converts stake locks and emission snapshots to and from fixed-size, versioned byte records, and
 * builds the height keys. Encoding refuses values that break the consistency rules. Decoding
 * checks size and version before it reads the fields, then applies the same rules to the result. A
 * refused value or record throws storage_error.
 */
#include "blockchain_db/lmdb/twem_policy.h"

#include <cstring>

namespace cryptonote::twem_policy
{
namespace
{
constexpr std::uint8_t form_version = 1;
constexpr std::uint64_t max_term_days = 365;

// Writes the lowest byte last and shifts down, so 258 ends in the bytes 1, 2.
void put_be64(std::uint8_t *out, std::uint64_t v)
{
  for (int i = 7; i >= 0; --i)
  {
    out[i] = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
}

std::uint64_t get_be64(const std::uint8_t *in)
{
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i)
    v = (v << 8) | in[i];
  return v;
}

// Recomputes the derived fields from principal, term and opening time. A 30-day term spans
// 2,592,000 s, so a lock opened at 1,000 must unlock at 2,593,000. The range test comes before the
// sum, which could otherwise wrap and match a small unlock time.
bool lock_consistent(const stored_lock &lock)
{
  std::uint64_t reward;
  if (!lock_reward(lock.principal, lock.term_days, reward) || lock.reward != reward)
    return false;
  const std::uint64_t span = std::uint64_t(lock.term_days) * 86400;
  return lock.opened_at <= UINT64_MAX - span && lock.opened_at + span == lock.unlock_at;
}
}  // namespace

bool operator==(const stored_lock &a, const stored_lock &b)
{
  return a.principal == b.principal && a.reward == b.reward && a.opened_height == b.opened_height &&
         a.opened_at == b.opened_at && a.unlock_at == b.unlock_at && a.term_days == b.term_days &&
         a.owner == b.owner && a.settled == b.settled;
}

std::array<std::uint8_t, 8> height_key(std::uint64_t height)
{
  std::array<std::uint8_t, 8> key;
  put_be64(key.data(), height);
  return key;
}

std::vector<std::uint8_t> encode(const stored_lock &lock)
{
  if (!lock_consistent(lock))
    throw storage_error("Invalid stored staking lock");
  std::vector<std::uint8_t> out(lock_size);
  out[0] = form_version;
  put_be64(&out[1], lock.principal);
  put_be64(&out[9], lock.reward);
  put_be64(&out[17], lock.opened_height);
  put_be64(&out[25], lock.opened_at);
  put_be64(&out[33], lock.unlock_at);
  // The 32-bit term is stored in eight bytes like the other integers, which puts the owner at 49
  // and the flag at 81, the last of the 82 bytes.
  put_be64(&out[41], lock.term_days);
  std::memcpy(&out[49], lock.owner.data(), 32);
  out[81] = lock.settled ? 1 : 0;
  return out;
}

std::vector<std::uint8_t> encode(const snapshot &snap)
{
  if (!counters_within_bounds(snap.counters))
    throw storage_error("Invalid emission counters");
  std::vector<std::uint8_t> out(snapshot_size);
  out[0] = form_version;
  std::memcpy(&out[1], snap.block_hash.data(), 32);
  std::memcpy(&out[33], snap.parent_hash.data(), 32);
  put_be64(&out[65], snap.counters.original_mined);
  put_be64(&out[73], snap.counters.staking_issued);
  put_be64(&out[81], snap.counters.staking_reserved);
  put_be64(&out[89], snap.counters.safety_issued);
  return out;
}

snapshot decode_snapshot(const MDB_val &value)
{
  // The exact size is checked first, so the fixed offsets below stay inside the value.
  if (value.mv_size != snapshot_size)
    throw storage_error("Invalid emission snapshot size");
  const auto *in = static_cast<const std::uint8_t *>(value.mv_data);
  if (in[0] != form_version)
    throw storage_error("Unsupported emission snapshot version");
  snapshot snap;
  std::memcpy(snap.block_hash.data(), &in[1], 32);
  std::memcpy(snap.parent_hash.data(), &in[33], 32);
  snap.counters.original_mined = get_be64(&in[65]);
  snap.counters.staking_issued = get_be64(&in[73]);
  snap.counters.staking_reserved = get_be64(&in[81]);
  snap.counters.safety_issued = get_be64(&in[89]);
  if (!counters_within_bounds(snap.counters))
    throw storage_error("Invalid stored emission counters");
  return snap;
}

stored_lock decode_lock(const MDB_val &value)
{
  if (value.mv_size != lock_size)
    throw storage_error("Invalid staking lock size");
  const auto *in = static_cast<const std::uint8_t *>(value.mv_data);
  if (in[0] != form_version)
    throw storage_error("Unsupported staking lock version");
  stored_lock lock;
  lock.principal = get_be64(&in[1]);
  lock.reward = get_be64(&in[9]);
  lock.opened_height = get_be64(&in[17]);
  lock.opened_at = get_be64(&in[25]);
  lock.unlock_at = get_be64(&in[33]);
  const std::uint64_t term = get_be64(&in[41]);
  // Checked before narrowing to 32 bits, where 2^32 + 30 would turn into a valid-looking 30.
  if (term > max_term_days)
    throw storage_error("Invalid staking term");
  lock.term_days = static_cast<std::uint32_t>(term);
  std::memcpy(lock.owner.data(), &in[49], 32);
  // Only 0 and 1 are accepted, so a flag has one stored form for each state.
  if (in[81] > 1)
    throw storage_error("Invalid settlement flag");
  lock.settled = in[81] == 1;
  // Called only for its check: it throws if the reward or unlock time does not follow from the
  // other fields, and the bytes are dropped.
  encode(lock);
  return lock;
}
}  // namespace cryptonote::twem_policy
