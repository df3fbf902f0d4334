// The replay of every stored round into a fresh state, the target
// adjustment after full rounds, popping whole rounds and verifying a new one.
#include <algorithm>
#include <array>
#include <numeric>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"

namespace cryptonote
{
namespace vorn_htp
{
namespace
{
template <class T> void push_window(std::vector<T> &window, const T &value, std::size_t size)
{
  window.push_back(value);
  if (window.size() > size)
    window.erase(window.begin(), window.end() - size);
}
}  // namespace

namespace
{
// Reads and decodes the round that starts at `start`, each block's extra
// parsed once into `fields`, then hands the blocks to `use`. The blocks are
// built where they stay for the call, not moved into a list: a replay reads
// every stored block this way.
template <class Use>
bool read_round(BlockchainDB &db, std::uint64_t start, std::uint64_t end, std::vector<extra_fields> &fields,
                Round &round, Use &&use)
{
  if (start < 1 || start >= end)
    return false;
  if (fields.size() < 3)
    fields.resize(3);
  block first = db.get_block_from_height(start);
  Member m;
  if (first.nonce != 0 || first.miner_tx.extra.size() < record_field_size || !parse_extra(first, fields[0]) ||
      !parse_member(first, fields[0], m) || (m.mask & ((1u << m.algorithm) - 1)) != 0)
    return false;
  const unsigned n = mask_bits(m.mask);
  if (end - start < n)
    return false;
  block second = db.get_block_from_height(start + 1);
  if (!parse_extra(second, fields[1]))
    return false;
  block third = n == 3 ? db.get_block_from_height(start + 2) : block();
  if (n == 3 && !parse_extra(third, fields[2]))
    return false;
  block *const blocks[3] = {&first, &second, &third};
  // No need to hash the blocks again: the store took each block only on top
  // of its parent, so a member's stored hash is the next member's parent.
  std::array<Member, 3> members;
  return decode_members(blocks, n, round, members.data(), true, fields.data(), nullptr) && use(blocks, n);
}
}  // namespace

bool load_round_members(BlockchainDB &db, std::uint64_t start, std::uint64_t end, std::vector<block> &blocks,
                        Round &round, std::vector<extra_fields> *fields)
{
  std::vector<extra_fields> local;
  std::vector<extra_fields> &parsed = fields ? *fields : local;
  return read_round(db, start, end, parsed, round, [&](block *const *read, unsigned n) {
    blocks.reserve(blocks.size() + n);
    for (unsigned i = 0; i < n; ++i)
      blocks.push_back(std::move(*read[i]));
    parsed.resize(n);
    return true;
  });
}

bool read_closed_round(BlockchainDB &db, std::uint64_t start_height, std::vector<block> &blocks)
{
  Round round;
  return load_round_members(db, start_height, db.height(), blocks, round);
}

namespace
{
// The factor next / (8 f) a window of intervals moves a target by.
void adjustment(const std::vector<std::uint64_t> &intervals, std::uint64_t &next, std::uint64_t &f)
{
  // At most eight values: insertion sort.
  std::array<std::uint64_t, interval_window> sorted{};
  auto end = sorted.begin();
  for (std::size_t i = 0; i < intervals.size() && i < sorted.size(); ++i)
  {
    auto at = end++;
    for (; at != sorted.begin() && *(at - 1) > intervals[i]; --at)
      *at = *(at - 1);
    *at = intervals[i];
  }
  const bool trim = intervals.size() >= trim_intervals;
  const auto first = sorted.begin() + (trim ? 1 : 0);
  const auto last = end - (trim ? 1 : 0);
  const std::uint64_t s = std::accumulate(first, last, std::uint64_t(0));
  f = static_cast<std::uint64_t>(last - first) * expected_interval;
  const std::uint64_t sv = std::max(f / 2, s);
  next = sv < 2 * f ? 7 * f + sv : 9 * f;
}
}  // namespace

void adjust_targets(State &state)
{
  // The algorithms of a replayed chain hold the same intervals and, started
  // alike and moved alike, the same targets: each answer is worked out once.
  const AlgorithmState *previous = nullptr;
  uint512 previous_from;
  std::uint64_t next = 0, f = 0;
  for (AlgorithmState &a : state.algorithms)
  {
    if (a.last_full_round != 0 && a.last_full_round == state.rounds - 1)
    {
      push_window(a.intervals, state.work_clock - a.clock_at_last_full, interval_window);
      if (a.intervals.size() >= min_intervals)
      {
        const bool same_intervals = previous && previous->intervals == a.intervals;
        if (same_intervals && previous_from == a.target)
          a.target = previous->target;
        else
        {
          if (!same_intervals)
            adjustment(a.intervals, next, f);
          previous_from = a.target;
          a.target = scale_target(a.target, next, 8 * f);
          if (a.target < lowest_target())
            a.target = lowest_target();
          if (a.target > highest_target())
            a.target = highest_target();
          previous = &a;
        }
      }
    }
    else
      a.intervals.clear();
    a.last_full_round = state.rounds;
    a.clock_at_last_full = state.work_clock;
  }
}

namespace
{
// Consecutive rounds mostly share a day: its reduction is looked up once.
class reduction_by_day
{
public:
  std::uint32_t operator()(std::uint64_t time)
  {
    const std::uint64_t day = time / 86400;
    if (day != m_day)
    {
      m_day = day;
      m_reduction = holiday_reduction(time);
    }
    return m_reduction;
  }

private:
  std::uint64_t m_day = ~std::uint64_t(0);
  std::uint32_t m_reduction = 0;
};

// Every round after the latest kept state still on the chain, or after
// genesis without one.
bool replay(BlockchainDB &db, const crypto::hash &parent, State &state, replay_cache::states *kept)
{
  db_rtxn_guard txn(db);
  const std::uint64_t top = db.height();
  if (top < 1 || db.get_block_hash_from_height(top - 1) != parent)
    return false;
  std::uint64_t h = kept && top > 1 ? resume_state(*kept, db, top, parent, state) : 0;
  if (h == top)
    return true;
  if (h == 0)
  {
    state.last_round_time = db.get_block_timestamp(0);
    state.round_times[0] = state.last_round_time;
    if (top == 1)
      return true;
    h = 1;
  }
  const crypto::hash seed = db.get_block_hash_from_height(0);
  std::vector<passed_state> passed;
  std::vector<extra_fields> fields;
  reduction_by_day reduction;
  bool sampled = false;
  uint512 sampled_target, sample;
  while (h < top)
  {
    Round round;
    std::uint64_t t = 0;
    unsigned n = 0;
    const bool recorded = read_round(db, h, top, fields, round, [&](const block *const *blocks, unsigned count) {
      n = count;
      t = blocks[0]->timestamp;
      return t > state.last_round_time && t <= latest_time && check_times(state, round, t) &&
             record_round(state, blocks, count, seed, false, fields.data());
    });
    if (!recorded)
      return false;
    state.last_median_time = median_time(state);
    state.last_mask = round.mask;
    const std::uint32_t r = reduction(state.last_median_time);
    ++state.rounds;
    state.work_clock += (86100 / (100 - r)) * (t - state.last_round_time);
    state.last_round_time = t;
    push_window(state.round_times, t, round_time_window);
    if (round.mask == 7)
      adjust_targets(state);
    if (round.mask == 7 || (round.mask & 4))
    {
      // The sample moves only with the RandomX target.
      if (!sampled || sampled_target != state.algorithms[2].target)
      {
        sampled_target = state.algorithms[2].target;
        sample = difficulty_of(sampled_target);
        sampled = true;
      }
      push_window(state.difficulty_window, sample, difficulty_window_size);
    }
    state.height += mask_bits(round.mask);
    const std::uint64_t next = h + n;
    if (kept && next / kept->spacing != h / kept->spacing)
    {
      // Older states would go at the end anyway: held till then, they grow
      // with the chain.
      if (!passed.empty() && passed.size() >= kept->spaced_kept)
        passed.erase(passed.begin());
      passed.push_back({next, db.get_block_hash_from_height(next - 1), state, true});
    }
    h = next;
  }
  if (kept)
  {
    if (passed.empty() || passed.back().blocks != top)
      passed.push_back({top, parent, state, false});
    keep_states(*kept, passed);
  }
  return true;
}
}  // namespace

bool load_parent(BlockchainDB &db, const crypto::hash &parent, State &state)
{
  const std::shared_ptr<replay_cache::states> kept = attached_states(db);
  return replay(db, parent, state, kept.get());
}

bool full_replay(BlockchainDB &db, const crypto::hash &parent, State &state)
{
  return replay(db, parent, state, nullptr);
}

bool can_pop_blocks(BlockchainDB &db, std::uint64_t count)
{
  db_rtxn_guard txn(db);
  std::uint64_t c = db.height();
  if (count == 0 || c <= 1)
    return count == 0;
  while (true)
  {
    Member m;
    if (!parse_member(db.get_block_from_height(c - 1), m) || (m.mask >> (m.algorithm + 1)) != 0)
      return false;
    const std::uint64_t b = mask_bits(m.mask);
    if (count < b || b >= c)
      return false;
    count -= b;
    c -= b;
    if (count == 0)
      return true;
    if (c == 1)
      return false;
  }
}

void cap_work(std::vector<work_value> &work, std::size_t first)
{
  if (work.size() <= first)
    return;
  auto largest = std::max_element(work.begin() + first, work.end());
  work_value second = 0;
  for (auto it = work.begin() + first; it != work.end(); ++it)
    if (it != largest)
      second = std::max(second, *it);
  if (uint512(second) * 2 < uint512(*largest))
    *largest = second * 2;
}

bool verify_round(const std::vector<block> &blocks, BlockchainDB &db, std::uint64_t now,
                  std::vector<work_value> &work)
{
  const std::size_t n = blocks.size();
  if (n < 2 || n > 3)
    return false;
  const block *in_order[3] = {&blocks[0], &blocks[1], n > 2 ? &blocks[2] : nullptr};
  Round round;
  std::array<Member, 3> members;
  // Each extra parsed once, for the members and for the claims.
  std::array<extra_fields, 3> fields;
  if (!decode_members(in_order, n, round, members.data(), false, nullptr, fields.data()))
    return false;
  const std::uint64_t t = blocks[0].timestamp;
  if (t > now + future_limit)
    return false;
  State state;
  const crypto::hash parent = blocks[0].prev_id;
  crypto::hash seed;
  {
    // The replay and the genesis hash in one read transaction.
    db_rtxn_guard txn(db);
    if (!load_parent(db, parent, state))
      return false;
    seed = db.get_block_hash_from_height(0);
  }
  if (t <= state.last_round_time || t > latest_time || !check_times(state, round, t))
    return false;
  if (!record_round(state, in_order, n, seed, true, fields.data()))
    return false;
  const std::uint32_t r = holiday_reduction(median_time(state));
  const std::size_t first = work.size();
  const uint512 work_mask = (uint512(1) << 128) - 1;
  work.reserve(first + n);
  for (std::size_t i = 0; i < n; ++i)
  {
    const Member &m = members[i];
    const uint512 target = target_for(state, m.algorithm, r);
    crypto::hash commitment;
    if (!mining_commitment(blocks[i], m.offset, m.algorithm, parent, state.height, commitment))
      return false;
    const crypto::hash h = checked_proof_hash(m.algorithm, round.proofs[m.algorithm], target, parent, commitment, seed);
    if (!meets_target(h, target))
      return false;
    const uint512 value = work_of(target) & work_mask;
    work.push_back(static_cast<work_value>(value));
  }
  cap_work(work, first);
  return true;
}
}  // namespace vorn_htp
}  // namespace cryptonote
