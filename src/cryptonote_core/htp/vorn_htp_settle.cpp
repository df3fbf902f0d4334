// Mana anchors, the gate, claim settlement and the payout outputs of a
// round's first member.
#include <algorithm>
#include <cstring>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"
#include "hoxa/memwipe.h"

namespace cryptonote
{
namespace vorn_htp
{
namespace
{
// Keeps the mana accounts of a State and turns accepted claims into outputs of a round's first
// member. For each round past the gate height, record_round enters the parent as an anchor, which
// rolls the month and cycle counters, then collects the claims, settles them into payouts per
// payee and checks the block's outputs against those. Building a round takes the same steps, but
// apply_outputs then adds the outputs instead of comparing them. Settling changes the State claim
// by claim, so a State must be dropped after a failure.
constexpr char payout_key_domain[] = "VORN-MANA-PAY/2";

std::int32_t cycle_of(const State &state, const ManaAnchor &anchor)
{
  return (anchor.month - state.first_month) / cycle_months;
}

uint512 lower_median(const std::vector<uint512> &window)
{
  if (window.empty())
    return 4;
  std::vector<const uint512 *> order;
  order.reserve(window.size());
  for (const uint512 &v : window)
    order.push_back(&v);
  // With an even count this picks the lower of the two middle values: index 1 of 4.
  const auto middle = order.begin() + (order.size() - 1) / 2;
  std::nth_element(order.begin(), middle, order.end(), [](const uint512 *a, const uint512 *b) { return *a < *b; });
  return **middle;
}

// Whether the lower median reaches `floor`: at most (n - 1) / 2 values lie
// below it. Every round asks; counting spares the selection.
bool lower_median_reaches(const std::vector<uint512> &window, std::uint64_t floor)
{
  if (window.empty())
    return 4 >= floor;
  // For values 3, 5, 7, 9 a floor of 5 has one value below it and passes, as (4 - 1) / 2 is 1; a
  // floor of 6 has two and fails.
  const std::size_t below = std::count_if(window.begin(), window.end(), [&](const uint512 &v) { return v < floor; });
  return below <= (window.size() - 1) / 2;
}
}  // namespace

bool gate_open(const State &state)
{
  // A window that is not yet full keeps the gate shut, however high its samples are.
  return state.height > gate_height && state.difficulty_window.size() == difficulty_window_size &&
         lower_median_reaches(state.difficulty_window, gate_difficulty);
}

mana_gate describe_gate(const State &state)
{
  mana_gate g;
  g.median_difficulty = lower_median(state.difficulty_window).str();
  g.samples = static_cast<std::uint32_t>(state.difficulty_window.size());
  g.open = gate_open(state);
  g.last_median_time = state.last_median_time;
  g.last_mask = state.last_mask;
  g.last_reduction = holiday_reduction(state.last_median_time);
  // The median the next round is judged by; last_median_time above is the one the last round was
  // judged by.
  g.median_time = median_time(state);
  g.reduction = holiday_reduction(g.median_time);
  return g;
}

void enter_mana_anchor(State &state, const crypto::hash &anchor)
{
  const civil_date date = utc_date(median_time(state));
  // Months are numbered without a break across years: March 2025 gives 2025 * 12 + 3 - 1 = 24302.
  const std::int32_t b = static_cast<std::int32_t>(date.year * 12 + date.month - 1);
  std::int32_t d = 0;
  if (state.first_month < 0)
    state.first_month = b;
  else
    d = b - state.first_month;
  const std::int32_t c = d / cycle_months;
  if (state.month != b)
  {
    state.month = b;
    state.month_issued = 0;
  }
  if (state.cycle != c)
  {
    state.cycle = c;
    state.cycle_issued = 0;
    // Unpaid remainders do not pass from one cycle into the next.
    state.carry.clear();
  }
  state.cycle_month = static_cast<std::uint32_t>(d % cycle_months + 1);
  // The cap grows by an equal share each month, up to rounding, and reaches the whole allowance in
  // the cycle's last month.
  state.cycle_cap = state.cycle_month * cycle_allowance / cycle_months;
  // Dropping an anchor also drops its set of claimed ids; no claim can be paid twice through this,
  // since inspect_claim no longer finds the anchor.
  if (state.anchors.size() == max_anchors)
    state.anchors.pop_front();
  ManaAnchor a;
  a.hash = anchor;
  a.height = state.height;
  a.time = state.last_round_time;
  a.month = b;
  a.gate_open = gate_open(state);
  state.anchors.push_back(std::move(a));
}

bool inspect_claim(State &state, const Claim &claim, const crypto::hash &seed, std::uint64_t time_limit, bool full,
                   CheckedClaim &checked)
{
  auto it = std::find_if(state.anchors.begin(), state.anchors.end(),
                         [&](const ManaAnchor &a) { return a.hash == claim.anchor; });
  if (it == state.anchors.end())
    return false;
  const std::uint64_t limit = std::min(time_limit, latest_time);
  if (claim.time <= it->time || claim.time > limit)
    return false;
  // A claim must name the newest anchor of its time. With anchors at times 100 and 160, the first
  // takes claims from 101 to 160 and the second those from 161 on.
  const auto newer = std::next(it);
  if (newer != state.anchors.end() && newer->time < claim.time)
    return false;
  checked.anchor = &*it;
  checked.id = hash_bytes(crypto::cn_fast_hash(claim.record.data(), claim.record.size()));
  checked.difficulty = get_le(claim.job, 68, 8);
  // Replays of stored rounds pass `full` as false and skip the costly proof. A claimed id returns
  // true here as well, leaving the caller to refuse it or report it.
  if (!full || it->claimed.count(checked.id))
    return true;
  block portable;
  if (!portable_template(it->hash, it->height, claim.time, claim.job, portable))
    return false;
  // A difficulty of 4 gives 2^254 - 1, which a quarter of all 256-bit hashes meet. The wide type
  // is needed because 2^256 itself does not fit in 256 bits.
  const uint512 target = (uint512(1) << 256) / checked.difficulty - 1;
  const Proof proof{claim.time, claim.nonce, 0};
  const crypto::hash commitment = block_commitment(portable, portable.miner_tx.extra.size());
  return meets_target(checked_proof_hash(2, proof, target, it->hash, commitment, seed), target);
}

bool settle_claims(State &state, const std::vector<std::string> &claims, const crypto::hash &seed,
                   std::uint64_t time_limit, bool full, payouts_t &payouts)
{
  for (const std::string &text : claims)
  {
    Claim claim;
    CheckedClaim checked;
    if (!read_claim(text, claim) || !inspect_claim(state, claim, seed, time_limit, full, checked))
      return false;
    ManaAnchor &anchor = *checked.anchor;
    if (!state.anchors.back().gate_open || !anchor.gate_open)
      return false;
    if (cycle_of(state, anchor) != state.cycle)
      return false;
    // Catches a receipt settled in an earlier round as well as one listed twice in this round.
    if (!anchor.claimed.insert(checked.id).second)
      return false;
    // Does not wrap as long as cycle_issued stays within cycle_cap, which is why each payment is
    // limited to `remaining`.
    const std::uint64_t remaining = state.cycle_cap - state.cycle_issued;
    if (remaining == 0)
      return false;
    const std::string key = claim.job.substr(4, 64);
    const auto carried = state.carry.find(key);
    const std::uint64_t v = checked.difficulty + (carried == state.carry.end() ? 0 : carried->second);
    const std::uint64_t q = v / difficulty_per_unit;
    const std::uint64_t r = v % difficulty_per_unit;
    // A carry of 0.6 units and a claim worth 0.7 pay 1 and carry 0.3. Once the cap is reached
    // nothing is carried: 7.5 units with 5 remaining pay 5 and the rest lapses.
    if (q < remaining && r != 0)
      state.carry[key] = r;
    else
      state.carry.erase(key);
    const std::uint64_t pay = std::min(q, remaining);
    if (pay > 0)
      payouts[key] += pay;
    state.month_issued += pay;
    state.cycle_issued += pay;
  }
  return true;
}

bool apply_outputs(block &b, const payouts_t &payouts, const crypto::hash &parent, bool build)
{
  transaction &tx = b.miner_tx;
  // Output 0 is there before any payout; a builder must start with just that one, a checked block
  // must hold one more per payout.
  if (tx.vout.size() != (build ? 1 : payouts.size() + 1))
    return false;
  if (payouts.empty())
    return true;
  const crypto::public_key r = get_tx_pub_key_from_extra(tx.extra);
  if (!crypto::check_key(r))
    return false;
  std::uint64_t height = 0;
  coinbase_height(b, height);
  std::vector<crypto::public_key> keys{r};
  for (const auto &[payee, amount] : payouts)
  {
    std::string material(payout_key_domain, sizeof(payout_key_domain) - 1);
    material += hash_bytes(parent);
    material += payee;
    material.append(r.data, 32);
    put_le(material, height, 8);
    account_public_address address;
    crypto::public_key key;
    tx_out out;
    // `keys` starts with the transaction key, so its size is also the index of the next output,
    // and the first payout lands at 1.
    const std::uint64_t index = keys.size();
    const bool derived = read_address(payee, 0, address) && derive_out(material, address, index, amount, key, out);
    // Wiped before the result is tested, so the failure path clears the material too.
    memwipe(&material[0], material.size());
    if (!derived)
      return false;
    keys.push_back(key);
    if (build)
    {
      tx.vout.push_back(out);
      continue;
    }
    const tx_out &have = tx.vout[index];
    const auto *target = std::get_if<txout_to_tagged_key>(&have.target);
    const auto &want = std::get<txout_to_tagged_key>(out.target);
    if (!target || have.amount != amount || target->key != want.key || target->view_tag.data != want.view_tag.data)
      return false;
  }
  if (build)
  {
    if (!get_additional_tx_pub_keys_from_extra(tx.extra).empty() || !add_additional_tx_pub_keys_to_extra(tx.extra, keys))
      return false;
    tx.invalidate_hashes();
    b.invalidate_hashes();
    return true;
  }
  // The extra must list the transaction key first and then one key per payout, in payout order.
  return get_additional_tx_pub_keys_from_extra(tx.extra) == keys;
}

bool record_round(State &state, const block *const *blocks, std::size_t count, const crypto::hash &seed, bool full,
                  const extra_fields *fields)
{
  if (state.height <= gate_height)
    return true;
  // Done even for a round without claims, since later receipts may name this parent as their
  // anchor.
  enter_mana_anchor(state, blocks[0]->prev_id);
  std::vector<std::string> first;
  for (std::size_t i = 0; i < count; ++i)
  {
    std::vector<std::string> claims;
    const bool read = fields ? collect_claims(fields[i], claims) : collect_claims(*blocks[i], claims);
    // Only the first member may carry claims; one in a later member fails the round.
    if (!read || (i > 0 && !claims.empty()))
      return false;
    if (i == 0)
      first = std::move(claims);
  }
  if (first.empty())
    return true;
  payouts_t payouts;
  if (!settle_claims(state, first, seed, blocks[0]->timestamp, full, payouts))
    return false;
  // apply_outputs takes a block it may change, so the check runs on a copy, made only when there
  // are claims.
  block copy = *blocks[0];
  return apply_outputs(copy, payouts, blocks[0]->prev_id, false);
}

bool record_round(State &state, const std::vector<block> &blocks, const crypto::hash &seed, bool full,
                  const std::vector<extra_fields> *fields)
{
  std::vector<const block *> in_order;
  for (const block &b : blocks)
    in_order.push_back(&b);
  return record_round(state, in_order.data(), in_order.size(), seed, full, fields ? fields->data() : nullptr);
}
}  // namespace vorn_htp
}  // namespace cryptonote
