// The replay of every stored round into a fresh state, the target
// adjustment after full rounds, popping whole rounds and verifying a new one.
#include <algorithm>
#include <array>
#include <numeric>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_core/vorn_htp_internal.h"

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
    window.erase(window.begin());
}
}  // namespace

// Appends the blocks of the round starting at start to the list and decodes them. The first
// block's mask tells how many members follow. On false, some blocks may already have been
// appended.
bool load_round_members(BlockchainDB &db, std::uint64_t start, std::uint64_t end, std::vector<block> &blocks,
                        Round &round, std::vector<extra_fields> *fields)
{
  if (start < 1 || start >= end)
    return false;
  const std::size_t at = blocks.size();
  blocks.reserve(at + 3);
  blocks.push_back(db.get_block_from_height(start));
  // Each block's extra is parsed once, for the round and for its claims,
  // into the caller's lists when given (a replay reuses them round after
  // round).
  std::vector<extra_fields> local;
  std::vector<extra_fields> &parsed = fields ? *fields : local;
  // The member count is unknown until the first block is parsed, so one slot is enough here; the
  // list is sized to the round afterwards.
  if (parsed.empty())
    parsed.resize(1);
  Member first;
  // The last condition demands that the round opens with the lowest algorithm in its mask. Mask 6
  // may start with algorithm 1, since 6 & 1 is 0, but not with 2, since 6 & 3 is not.
  if (blocks[at].nonce != 0 || blocks[at].miner_tx.extra.size() < record_field_size ||
      !parse_extra(blocks[at], parsed[0]) || !parse_member(blocks[at], parsed[0], first) ||
      (first.mask & ((1u << first.algorithm) - 1)) != 0)
    return false;
  const unsigned n = mask_bits(first.mask);
  if (end - start < n)
    return false;
  parsed.resize(n);
  for (unsigned i = 1; i < n; ++i)
  {
    blocks.push_back(db.get_block_from_height(start + i));
    if (!parse_extra(blocks.back(), parsed[i]))
      return false;
  }
  // No need to hash the blocks again: the store took each block only on top
  // of its parent, so a member's stored hash is the next member's parent.
  // The last member's hash links to nothing in the round.
  std::vector<crypto::hash> hashes;
  hashes.reserve(n - 1);
  for (std::size_t i = at + 1; i < blocks.size(); ++i)
    hashes.push_back(blocks[i].prev_id);
  std::vector<Member> members;
  members.reserve(n);
  // The decoder takes a vector holding just this round, so the tail is copied out only when
  // earlier blocks precede it.
  if (at == 0)
    return decode_round(blocks, round, members, &hashes, &parsed);
  return decode_round(std::vector<block>(blocks.begin() + at, blocks.end()), round, members, &hashes, &parsed);
}

bool read_closed_round(BlockchainDB &db, std::uint64_t start_height, std::vector<block> &blocks)
{
  Round round;
  return load_round_members(db, start_height, db.height(), blocks, round);
}

// Moves each target towards the expected spacing of full rounds. The caller must already have
// advanced the round count and the work clock, since both are read here.
void adjust_targets(State &state)
{
  for (AlgorithmState &a : state.algorithms)
  {
    // An interval counts only when the round just before was full too; a partial round in between
    // empties the window through the else branch.
    if (a.last_full_round != 0 && a.last_full_round == state.rounds - 1)
    {
      push_window(a.intervals, state.work_clock - a.clock_at_last_full, interval_window);
      if (a.intervals.size() >= min_intervals)
      {
        std::array<std::uint64_t, interval_window> sorted{};
        const auto end = std::copy(a.intervals.begin(), a.intervals.end(), sorted.begin());
        std::sort(sorted.begin(), end);
        // With enough samples the smallest and the largest are left out, so one extreme interval
        // cannot steer the result.
        const bool trim = a.intervals.size() >= trim_intervals;
        const auto first = sorted.begin() + (trim ? 1 : 0);
        const auto last = end - (trim ? 1 : 0);
        const std::uint64_t s = std::accumulate(first, last, std::uint64_t(0));
        const std::uint64_t f = static_cast<std::uint64_t>(last - first) * expected_interval;
        const std::uint64_t sv = std::max(f / 2, s);
        // The sum s is held between f / 2 and 2f, and the target is scaled by (7f + s) / 8f. With
        // f = 1000, a sum of 1200 gives 8200 / 8000, or 2.5% easier; the extremes are 7500 / 8000
        // and 9000 / 8000.
        const std::uint64_t next = sv < 2 * f ? 7 * f + sv : 9 * f;
        a.target = a.target * next / (8 * f);
        if (a.target < lowest_target())
          a.target = lowest_target();
        if (a.target > highest_target())
          a.target = highest_target();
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
// Every round after the latest kept state still on the chain, or after
// genesis without one.
bool replay(BlockchainDB &db, const crypto::hash &parent, State &state, replay_cache::states *kept)
{
  db_rtxn_guard txn(db);
  const std::uint64_t top = db.height();
  // A state can only be built for the current tip, so another parent is refused.
  if (top < 1 || db.get_block_hash_from_height(top - 1) != parent)
    return false;
  std::uint64_t h = kept && top > 1 ? resume_state(*kept, db, top, state) : 0;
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
  std::vector<block> blocks;
  std::vector<extra_fields> fields;
  while (h < top)
  {
    blocks.clear();
    Round round;
    if (!load_round_members(db, h, top, blocks, round, &fields))
      return false;
    const std::uint64_t t = blocks[0].timestamp;
    if (t <= state.last_round_time || t > latest_time || !check_times(state, round, t))
      return false;
    if (!record_round(state, blocks, seed, false, &fields))
      return false;
    // The median is taken before this round's time enters the window. verify_round does the same
    // for a new round, so both arrive at the same reduction.
    state.last_median_time = median_time(state);
    state.last_mask = round.mask;
    const std::uint32_t r = holiday_reduction(state.last_median_time);
    ++state.rounds;
    // Elapsed time is weighted by the reduction in whole units: 861 per second at 0, and 1076 at
    // 20. It needs the previous round's time, so it comes before that is overwritten.
    state.work_clock += (86100 / (100 - r)) * (t - state.last_round_time);
    state.last_round_time = t;
    push_window(state.round_times, t, round_time_window);
    if (round.mask == 7)
      adjust_targets(state);
    // Runs after the adjustment, so the difficulty recorded for algorithm 2 comes from its new
    // target.
    if (round.mask == 7 || (round.mask & 4))
      push_window(state.difficulty_window, (uint512(1) << 256) / state.algorithms[2].target, difficulty_window_size);
    state.height += mask_bits(round.mask);
    const std::uint64_t next = h + blocks.size();
    // A round may step over a multiple of the spacing, so quotients are compared: with a spacing
    // of 100, going from 99 to 101 changes 0 to 1 and keeps a state.
    if (kept && next / kept->spacing != h / kept->spacing)
      passed.push_back({next, db.get_block_hash_from_height(next - 1), state, true});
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

// Holding the shared pointer keeps the cached states alive for the whole replay.
bool load_parent(BlockchainDB &db, const crypto::hash &parent, State &state)
{
  const std::shared_ptr<replay_cache::states> kept = attached_states(db);
  return replay(db, parent, state, kept.get());
}

bool full_replay(BlockchainDB &db, const crypto::hash &parent, State &state)
{
  return replay(db, parent, state, nullptr);
}

// Walks back from the tip round by round and accepts only a count that ends on a round boundary
// and spares genesis. With genesis, a round of three and a round of two, counts 0, 2 and 5 pass
// while 1, 3 and 4 fail.
bool can_pop_blocks(BlockchainDB &db, std::uint64_t count)
{
  db_rtxn_guard txn(db);
  std::uint64_t c = db.height();
  if (count == 0 || c <= 1)
    return count == 0;
  while (true)
  {
    Member m;
    // The tip must be the last member of its round, so no higher algorithm may be left in the
    // mask.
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

// Limits the largest value from first onwards to twice the second largest: 10, 3, 4 becomes 8, 3,
// 4.
void cap_work(std::vector<work_value> &work, std::size_t first)
{
  if (work.size() <= first)
    return;
  auto largest = std::max_element(work.begin() + first, work.end());
  work_value second = 0;
  for (auto it = work.begin() + first; it != work.end(); ++it)
    if (it != largest)
      second = std::max(second, *it);
  // The comparison is widened so that doubling cannot overflow; inside the branch the double is
  // below the largest value and therefore fits.
  if (uint512(second) * 2 < uint512(*largest))
    *largest = second * 2;
}

// Checks a new round against the state replayed up to its parent and appends one work value per
// member. A failure inside the loop leaves the values already appended in work.
bool verify_round(const std::vector<block> &blocks, BlockchainDB &db, std::uint64_t now,
                  std::vector<work_value> &work)
{
  Round round;
  std::vector<Member> members;
  if (!decode_round(blocks, round, members))
    return false;
  const std::uint64_t t = blocks[0].timestamp;
  // This check needs no chain state, so it comes before the costly replay.
  if (t > now + future_limit)
    return false;
  State state;
  const crypto::hash parent = blocks[0].prev_id;
  if (!load_parent(db, parent, state))
    return false;
  if (t <= state.last_round_time || t > latest_time || !check_times(state, round, t))
    return false;
  const crypto::hash seed = db.get_block_hash_from_height(0);
  if (!record_round(state, blocks, seed, true))
    return false;
  const std::uint32_t r = holiday_reduction(median_time(state));
  const std::size_t first = work.size();
  const uint512 work_mask = (uint512(1) << 128) - 1;
  for (std::size_t i = 0; i < members.size(); ++i)
  {
    const Member &m = members[i];
    const uint512 target = target_for(state, m.algorithm, r);
    crypto::hash commitment;
    if (!mining_commitment(blocks[i], m.offset, m.algorithm, parent, state.height, commitment))
      return false;
    if (!meets_target(proof_hash(m.algorithm, round.proofs[m.algorithm], target, parent, commitment, seed), target))
      return false;
    // Work is inversely proportional to the target: a target of 2^254 - 1 gives 2^32. Adding one
    // also rules out a division by zero.
    const uint512 value = ((uint512(1) << 286) / (target + 1)) & work_mask;
    work.push_back(static_cast<work_value>(value));
  }
  // The caller's earlier entries lie before first and are not touched.
  cap_work(work, first);
  return true;
}
}  // namespace vorn_htp
}  // namespace cryptonote
