/*
 * Picks pool transactions for a new block and lists the backlog another template builder can
 * choose from. Filling walks the pool in the order of its fee index and takes a transaction once
 * relay state, weight, coinbase, readiness, key images and stake reserve have passed; block and
 * running totals change only after the last check, so a skipped transaction leaves no trace in
 * them. The backlog query orders by fee per weight when the pool outgrows a limit, and applies
 * only the readiness and key image checks. Both take the pool lock before the chain lock.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/tx_pool/tx_pool_internal.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr std::uint64_t coinbase_reserved_weight = 600;

// Nearest value a 32-bit float holds (24-bit significand, ties to even),
// done in integers so the answer does not hang on the compiler's
// conversion; a value that rounds up to 2^64 saturates.
std::uint64_t round_through_float32(std::uint64_t v)
{
  // Integers below 2^24 fit the significand exactly. Returning here also keeps zero away from
  // __builtin_clzll, which is undefined for it, and keeps `shift` at 1 or more, which `shift - 1`
  // needs.
  if (v < (std::uint64_t(1) << 24))
    return v;
  const int top = 63 - __builtin_clzll(v);
  const int shift = top - 23;
  std::uint64_t significand = v >> shift;
  const std::uint64_t rest = v & ((std::uint64_t(1) << shift) - 1);
  const std::uint64_t half = std::uint64_t(1) << (shift - 1);
  // For 16777217 the shift is 1 and the dropped bit is exactly half; the significand 8388608 is
  // even, so the result is 16777216. For 16777219 the significand 8388609 is odd, so it rounds up
  // and gives 16777220.
  if (rest > half || (rest == half && (significand & 1)))
    ++significand;
  // A carry to 2^24 is normally fine, since shifting it gives the next power of two. With the top
  // bit at 63 the shift is 40, and 2^24 << 40 would wrap to 0.
  if (significand == (std::uint64_t(1) << 24) && top == 63)
    return std::numeric_limits<std::uint64_t>::max();
  return significand << shift;
}

// The reward a deposit's stake outputs promise, taken from `reserve`; false
// when an output's term is not offered or the reserve cannot pay.
bool take_stake_rewards(const transaction &tx, std::uint64_t &reserve)
{
  // Works on a copy so that a failure part way leaves `reserve` as it was: with 100 in reserve and
  // rewards of 60 and 50, the second finds 40 left and the caller still has 100.
  std::uint64_t left = reserve;
  for (const tx_out &out : tx.vout)
  {
    const txout_to_stake *stake = std::get_if<txout_to_stake>(&out.target);
    if (!stake)
      continue;
    std::uint64_t reward = 0;
    // The comparison must come before the subtraction below, which would wrap on a reward larger
    // than what is left.
    if (!twem_policy::lock_reward(stake->principal, stake->term_days, reward) || left < reward)
      return false;
    left -= reward;
  }
  reserve = left;
  return true;
}

// Shared by all calls in the process; exchange() returns the old value, so just one caller sees
// false and logs.
std::atomic<bool> missing_meta_reported{false};
} // namespace

bool tx_memory_pool::fill_block_template(block &bl, std::size_t median_weight, std::uint64_t already_generated_coins,
                                         std::size_t &total_weight, std::uint64_t &fee,
                                         std::uint64_t &expected_reward, std::uint8_t version,
                                         const twem_policy::counters *policy_counters, std::uint64_t fixed_reward)
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);

  // Without a staking pool in this version the reserve is 0, so a deposit that promises a reward
  // above 0 is not taken.
  std::uint64_t reserve = m_blockchain.allows_twem_staking_pool(version) ? m_blockchain.twem_staking_reserve() : 0;
  total_weight = 0;
  fee = 0;
  std::uint64_t best_coinbase = 0;
  // The reward of an empty block is the first coinbase that candidates are measured against. On
  // failure `expected_reward` is left unset.
  if (!get_block_reward(median_weight, 0, already_generated_coins, best_coinbase, version, policy_counters,
                        fixed_reward))
  {
    MLOG_ERROR(txpool_log, "Failed to get block reward for empty block");
    return false;
  }

  const std::uint64_t median = median_weight;
  // A median too small to leave room beside the coinbase leaves none, rather
  // than wrapping to a limit of almost 2^64.
  const std::uint64_t weight_room = version >= 5 ? 2 * median : 130 * median / 100;
  // With a median of 300000 the limit is 600000 - 600 = 599400 from version 5 on, and 390000 - 600
  // = 389400 before.
  const std::uint64_t max_total_weight =
      weight_room > coinbase_reserved_weight ? weight_room - coinbase_reserved_weight : 0;
  std::uint64_t weight_so_far = 0;
  std::uint64_t fees_so_far = 0;

  std::unordered_set<crypto::key_image> key_images;
  MLOG_DEBUG(txpool_log, "Filling block template, median weight "
                             << median << ", " << m_txs_by_fee_and_receive_time.size() << " txes in the pool");
  LockedTXN txn(m_blockchain.get_db());

  for (const tx_by_fee_and_receive_time_entry &entry : m_txs_by_fee_and_receive_time)
  {
    const crypto::hash &id = entry.second;
    txpool_tx_meta_t meta;
    if (!m_blockchain.get_txpool_tx_meta(id, meta))
    {
      if (!missing_meta_reported.exchange(true))
        MLOG_ERROR(txpool_log, "  failed to find tx meta: " << id << " (will only print once)");
      continue;
    }
    MLOG_DEBUG(txpool_log, "Considering " << id << ", weight " << meta.weight << ", current block weight "
                                          << weight_so_far << "/" << max_total_weight << ", current coinbase "
                                          << print_money(best_coinbase) << ", relay method "
                                          << static_cast<unsigned>(meta.get_relay_method()));

    const relay_method method = meta.get_relay_method();
    // Embargoed transactions are outside the category tested first, so they enter a block only
    // when m_mine_stem_txes is set.
    if (!matches_category(method, relay_category::broadcasted_or_unrelayed) &&
        !(method == relay_method::embargo && m_mine_stem_txes))
    {
      MLOG_DEBUG(txpool_log, "  tx relay method is " << static_cast<unsigned>(method));
      continue;
    }
    if (meta.pruned)
    {
      MLOG_DEBUG(txpool_log, "  tx is pruned");
      continue;
    }
    // Goes on instead of stopping, because a lighter transaction further down may still fit.
    if (max_total_weight < weight_so_far + meta.weight)
    {
      MLOG_DEBUG(txpool_log, "  would exceed maximum block weight");
      continue;
    }
    // Tests the weight before this transaction is added, so one transaction may carry the block
    // past the median. The weight never shrinks, so later entries would fail too and the loop can
    // end.
    if (version < 5 && median < weight_so_far)
    {
      MLOG_DEBUG(txpool_log, "  would exceed median block weight");
      break;
    }

    // Before version 5 no transaction is refused for lowering the coinbase,
    // but the reward reported still follows the block's weight and fees.
    std::uint64_t block_reward = 0;
    if (!get_block_reward(median_weight, weight_so_far + meta.weight, already_generated_coins, block_reward,
                          version, policy_counters, fixed_reward))
    {
      MLOG_DEBUG(txpool_log, "  would exceed maximum block weight");
      continue;
    }
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // The first test proves that block_reward + fees_so_far does not wrap, which the second test
    // relies on when it adds them.
    if (block_reward > max - fees_so_far || block_reward + fees_so_far > max - meta.fee)
      continue;
    const std::uint64_t coinbase = block_reward + fees_so_far + meta.fee;
    // The bar is the rounded value, not the exact one. With a best coinbase of 16777217 the bar is
    // 16777216, so a candidate one unit lower still passes; with 16777219 the bar is 16777220, so
    // an equal candidate is refused.
    if (version >= 5 && coinbase < round_through_float32(best_coinbase))
    {
      MLOG_DEBUG(txpool_log, "  would decrease coinbase to " << print_money(coinbase));
      continue;
    }

    const blobdata blob = m_blockchain.get_txpool_tx_blob(id, relay_category::all);
    // The readiness check may change `meta`. The copy shows whether it did, so the row is written
    // only when needed, and also when the transaction turns out not to be ready.
    const txpool_tx_meta_t original = meta;
    transaction tx;
    bool ready = false;
    try
    {
      ready = is_transaction_ready_to_go(meta, id, blob, tx);
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(txpool_log, "Failed to check transaction readiness: " << e.what());
    }
    if (std::memcmp(&original, &meta, sizeof(meta)) != 0)
    {
      try
      {
        m_blockchain.update_txpool_tx(id, meta);
      }
      catch (const std::exception &e)
      {
        MLOG_ERROR(txpool_log, "Failed to update tx meta: " << e.what());
      }
    }
    if (!ready)
    {
      MLOG_DEBUG(txpool_log, "  not ready to go");
      continue;
    }
    // The pool can hold several transactions that spend the same key image; the first one accepted
    // here shuts out the rest.
    if (have_key_images(key_images, tx))
    {
      MLOG_DEBUG(txpool_log, "  key images already seen");
      continue;
    }
    std::uint64_t reserve_left = reserve;
    if (!take_stake_rewards(tx, reserve_left))
      continue;

    bl.tx_hashes.push_back(id);
    weight_so_far += meta.weight;
    fees_so_far += meta.fee;
    // Becomes the bar for the next candidate. Before version 5 it may also go down, as nothing
    // above refuses a lower coinbase.
    best_coinbase = coinbase;
    append_key_images(key_images, tx);
    reserve = reserve_left;
    MLOG_DEBUG(txpool_log, "  added, new block weight " << weight_so_far << "/" << max_total_weight << ", coinbase "
                                                        << print_money(best_coinbase));
  }

  // Only readiness bookkeeping is in this batch: a template is still good
  // when it is lost.
  if (!txn.commit())
    MLOG_ERROR(txpool_log, "Failed to update tx meta: the pool's write batch could not be committed");
  total_weight = weight_so_far;
  fee = fees_so_far;
  expected_reward = best_coinbase;
  MLOG_DEBUG(txpool_log, "Block template filled with " << bl.tx_hashes.size() << " txes, weight " << weight_so_far
                                                       << "/" << max_total_weight << ", coinbase "
                                                       << print_money(best_coinbase) << " (including "
                                                       << print_money(fees_so_far) << " in fees)");
  return true;
}

void tx_memory_pool::get_block_template_backlog(std::vector<tx_block_template_backlog_entry> &backlog,
                                                bool include_sensitive) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);

  std::vector<tx_block_template_backlog_entry> entries;
  std::uint64_t total = 0;
  // Only ids, weights and fees are gathered during the walk; blobs are loaded later, for the
  // entries actually reached.
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &id, const txpool_tx_meta_t &meta, const blobdata_ref *) {
        entries.push_back({id, meta.weight, meta.fee});
        total += meta.weight;
        return true;
      },
      false, include_sensitive ? relay_category::all : relay_category::broadcasted);

  const std::uint64_t median = m_blockchain.get_current_cumulative_block_weight_median();
  // One eighth above the median: 300000 gives 337500. A pool that fits within this is left in the
  // order of the walk, since there is little to choose between.
  const std::uint64_t limit = median + median / 8;
  if (total > limit)
    std::stable_sort(entries.begin(), entries.end(),
                     [](const tx_block_template_backlog_entry &a, const tx_block_template_backlog_entry &b) {
                       // Compares fee per weight by cross multiplication, without the loss of
                       // integer division: fee 30 at weight 10 beats fee 50 at weight 20, because
                       // 600 > 500.
                       return a.fee * b.weight > b.fee * a.weight;
                     });

  backlog.clear();
  std::unordered_set<crypto::key_image> key_images;
  std::uint64_t sum = 0;
  for (const tx_block_template_backlog_entry &e : entries)
  {
    try
    {
      txpool_tx_meta_t meta;
      if (!m_blockchain.get_txpool_tx_meta(e.id, meta))
        continue;
      blobdata blob;
      if (!m_blockchain.get_txpool_tx_blob(e.id, blob, relay_category::all))
        continue;
      transaction tx;
      // The order matters: `tx` is filled by the readiness check, and its key images are read only
      // if that returned true. Changes to this local `meta` are not stored.
      if (!is_transaction_ready_to_go(meta, e.id, blob, tx) || have_key_images(key_images, tx))
        continue;
      append_key_images(key_images, tx);
      backlog.push_back(e);
      sum += e.weight;
      // Tested after adding, so the last entry may take the list over the limit.
      if (sum > limit)
        break;
    }
    catch (const std::exception &ex)
    {
      MLOG_ERROR(txpool_log, "Failed to check transaction readiness: " << ex.what());
    }
  }
}
} // namespace cryptonote
