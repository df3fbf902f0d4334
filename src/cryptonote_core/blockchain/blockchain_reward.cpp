/*
 * Checks a block's coinbase in two passes and works out the reward at the chain tip.
 * prevalidate_miner_transaction looks at the form of the transaction and has to come first,
 * because its overflow check lets validate_miner_transaction add up the outputs with plain
 * arithmetic. The second pass compares that sum with reward plus fee and hands the claimed reward
 * back through base_reward. The members m_round_block_id and m_round_block_difficulty, set while a
 * round is being written, decide whether a mana amount joins the reward. The tip functions take
 * their figures from the store's record of the last block.
 */
#include <limits>
#include <sstream>

#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/htp/vorn_htp.h"
#include "hoxa/hex.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr std::uint64_t miner_unlock_window = 60;
constexpr std::size_t legacy_median_window = 100;

std::string reward_hash_text(const crypto::hash &h)
{
  std::ostringstream out;
  hoxa::to_hex::formatted(out, hoxa::as_byte_span(h));
  return out.str();
}

// The mined schedule's height form pays on the main network and the test
// chain; elsewhere the reward follows the generated coins.
std::uint64_t reward_fixed_at(network_type nettype, std::uint64_t height)
{
  return nettype == MAINNET || nettype == FAKECHAIN ? vorn_htp::subsidy(height) : 0;
}
} // namespace

// Cheap checks that need no reward figures. The caller supplies the height the block is meant to
// take, and the first failed check ends the function.
bool Blockchain::prevalidate_miner_transaction(const block &b, std::uint64_t height, std::uint8_t hf_version)
{
  MLOG_TRACE(blockchain_log, "Blockchain::prevalidate_miner_transaction");
  const transaction &tx = b.miner_tx;
  if (tx.vin.size() != 1)
  {
    MLOG_ERROR(blockchain_log, "coinbase transaction in the block has no inputs");
    return false;
  }
  // Indexing vin[0] is valid only because the size was checked above; get_if gives null when the
  // input is of another kind.
  const txin_gen *gen = std::get_if<txin_gen>(&tx.vin[0]);
  if (gen == nullptr)
  {
    MLOG_ERROR(blockchain_log, "coinbase transaction in the block has the wrong type");
    return false;
  }
  // From fork version 12 on, a coinbase must be at least transaction version 2 and carry no RingCT
  // signature data.
  if (hf_version >= 12)
  {
    if (tx.version <= 1)
    {
      MLOG_ERROR(blockchain_log, "Invalid coinbase transaction version");
      return false;
    }
    if (tx.rct_signatures.type != rct::type_none)
    {
      MLOG_ERROR(blockchain_log, "RingCT signatures not allowed in coinbase transactions");
      return false;
    }
  }
  if (gen->height != height)
  {
    MLOG_WARNING(blockchain_log,
                 "The miner transaction in block has invalid height: " << gen->height << ", expected: " << height);
    return false;
  }
  MLOG_DEBUG(blockchain_log, "Miner tx hash: " << reward_hash_text(get_transaction_hash(tx)));
  // The match is exact, not a minimum: at height 1000 only an unlock time of 1060 passes, and 1061
  // is refused.
  if (tx.unlock_time != height + miner_unlock_window)
  {
    MLOG_ERROR(blockchain_log, "coinbase transaction transaction has the wrong unlock time="
                                   << tx.unlock_time << ", expected " << height + miner_unlock_window);
    return false;
  }
  if (!check_outs_overflow(tx))
  {
    MLOG_ERROR(blockchain_log, "miner transaction has money overflow in block " << reward_hash_text(get_block_hash(b)));
    return false;
  }
  if (!check_output_types(tx, hf_version))
  {
    MLOG_ERROR(blockchain_log,
               "miner transaction has invalid output type(s) in block " << reward_hash_text(get_block_hash(b)));
    return false;
  }
  return true;
}

// On success base_reward holds what the miner really took without fees, which may be less than the
// computed reward. When the function returns false, base_reward may already have been changed and
// must not be used.
bool Blockchain::validate_miner_transaction(const block &b, std::uint64_t cumulative_block_weight, std::uint64_t fee,
                                            std::uint64_t &base_reward, std::uint64_t already_generated_coins,
                                            bool &partial_block_reward, std::uint8_t version)
{
  MLOG_TRACE(blockchain_log, "Blockchain::validate_miner_transaction");
  std::uint64_t money_in_use = 0;
  for (const auto &out : b.miner_tx.vout)
    money_in_use += out.amount;
  partial_block_reward = false;

  if (version == 3)
  {
    for (const auto &out : b.miner_tx.vout)
    {
      if (!is_valid_decomposed_amount(out.amount))
      {
        MLOG_ERROR("verify", "miner tx output " << print_money(out.amount) << " is not a valid decomposed amount");
        return false;
      }
    }
  }

  // Up to version 11 the median is taken afresh from the last 100 block weights; later versions
  // use the cached member, which must therefore match the current tip before a block is checked.
  std::uint64_t median_weight;
  if (version <= 11)
  {
    std::vector<std::uint64_t> weights;
    get_last_n_blocks_weights(weights, legacy_median_window);
    median_weight = hoxa::misc_utils::median(weights);
  }
  else
  {
    median_weight = m_current_block_weight_median;
  }

  // Zero means that no fixed reward applies. The value is used twice: as input to the reward
  // calculation, and below to decide whether the miner must claim the exact amount.
  const std::uint64_t fixed_reward = reward_fixed_at(m_nettype, get_block_height(b));
  if (!get_block_reward(median_weight, cumulative_block_weight, already_generated_coins, base_reward, version,
                        nullptr, fixed_reward))
  {
    MLOG_ERROR("verify", "block weight " << cumulative_block_weight << " is bigger than allowed for this blockchain");
    return false;
  }

  // Both conditions are needed: a nonzero difficulty says a round is being written, and the
  // matching id ties it to this very block. write_vorn_round sets both just before it hands the
  // block over.
  if (m_round_block_difficulty != 0 && m_round_block_id == get_block_hash(b))
  {
    const std::uint64_t mana = vorn_htp::verified_mana_amount(b);
    // Tests the headroom before adding, since an unsigned sum would wrap to a small reward.
    if (base_reward > std::numeric_limits<std::uint64_t>::max() - mana)
      return false;
    base_reward += mana;
  }

  // The first half must stay on the left: it proves that base_reward + fee does not wrap before
  // the second half and the log message compute it. With reward 100 and fee 5, outputs of 105 pass
  // and 106 fail.
  if (base_reward > std::numeric_limits<std::uint64_t>::max() - fee || money_in_use > base_reward + fee)
  {
    MLOG_ERROR("verify", "coinbase transaction spend too much money (" << print_money(money_in_use)
                                                                         << "). Block reward is "
                                                                         << print_money(base_reward + fee) << "("
                                                                         << print_money(base_reward) << "+"
                                                                         << print_money(fee)
                                                                         << "), cumulative_block_weight "
                                                                         << cumulative_block_weight);
    return false;
  }

  // Without a fixed reward, versions 2 to 12 let a miner claim less than the
  // whole reward; the unclaimed part is never emitted.
  if (version < 2 || version > 12 || fixed_reward != 0)
  {
    // Here the claim must be exact. Version 5 with a fixed reward of 100 and fee 5 accepts only
    // 105, while version 5 without a fixed reward goes to the other branch and may claim 95.
    if (money_in_use != base_reward + fee)
    {
      MLOG_DEBUG(blockchain_log, "coinbase transaction doesn't use full amount of block reward:  spent: "
                                     << money_in_use << ",  block reward " << base_reward + fee << "(" << base_reward
                                     << "+" << fee << ")");
      return false;
    }
  }
  else
  {
    // Also catches a claim smaller than the fee: with money_in_use 3 and fee 5 the subtraction
    // wraps to almost 2^64, which exceeds base_reward because base_reward + fee is known to fit.
    if (money_in_use - fee > base_reward)
    {
      MLOG_ERROR(blockchain_log, "base reward calculation bug");
      return false;
    }
    if (base_reward + fee != money_in_use)
      partial_block_reward = true;
    // Reports the claimed part: reward 100, fee 5 and outputs of 95 give base_reward 90 and
    // partial_block_reward true. A full claim of 105 leaves base_reward at 100.
    base_reward = money_in_use - fee;
  }
  return true;
}

// Gives the counters stored with the parent of the block at this height. Height 0 has no parent,
// and height - 1 would wrap, so it yields nullopt.
std::optional<twem_policy::counters> Blockchain::twem_reward_counters(std::uint64_t height, std::uint8_t version) const
{
  if (height == 0 || !m_twem_branch_enabled || version != staking_policy_version)
    return std::nullopt;
  return m_db->get_block_twem_policy_counters(height - 1);
}

// Reward for the next block on top of the store, calculated for a block weight of 1. The read
// guard covers the height and the values looked up by it, so they belong to the same state of the
// store.
bool Blockchain::get_tip_base_reward(std::uint64_t median_weight, std::uint8_t version, std::uint64_t &reward) const
{
  const db_rtxn_guard guard(*m_db);
  const std::uint64_t height = m_db->height();
  const std::optional<twem_policy::counters> counters = twem_reward_counters(height, version);
  std::uint64_t generated = 0;
  // On an empty store, or when the counters stand in for it, the generated total is left at 0.
  if (height != 0 && !counters)
    generated = m_db->get_block_already_generated_coins(height - 1);
  return get_block_reward(median_weight, 1, generated, reward, version, counters ? &*counters : nullptr,
                          reward_fixed_at(m_nettype, height));
}

// Needs at least one stored block, because the top height is the store height minus one.
std::uint64_t Blockchain::twem_staking_reserve() const
{
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  const std::uint64_t top = m_db->height() - 1;
  const twem_policy::counters c = m_db->get_block_twem_policy_counters(top);
  // Checked before the unsigned subtraction below, so counters out of bounds end in an exception
  // instead of a reserve computed from them.
  if (!twem_policy::counters_within_bounds(c))
    throw DB_ERROR("Invalid staking reserve at the chain tip");
  return staking_cap - c.staking_issued - c.staking_reserved;
}

bool Blockchain::allows_twem_staking_pool(std::uint8_t version) const
{
  return version == 17 && m_twem_staking_enabled;
}
} // namespace cryptonote
