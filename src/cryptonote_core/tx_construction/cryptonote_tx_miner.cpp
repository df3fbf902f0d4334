/*
 * Builds the coinbase transaction of a block in one pass over the caller's `tx`. The extra field
 * is filled first, then the reward plus fees is split into decimal digits, fitted to the output
 * limit and paid to one-time keys derived from the miner's address. The outputs are added up again
 * before version, unlock time and input are written. A failure returns false and can leave `tx`
 * partly filled, so the caller must discard it then.
 */
#include <sstream>

#include "cryptonote_basic/amount_digits.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "cryptonote_core/log_categories.h"
#include "device/device.h"
#include "hoxa/hex.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// Counted in blocks from the coinbase's own height: one built for height 100 unlocks at 160.
constexpr std::uint64_t unlock_window = 60;
constexpr std::uint64_t reward_clamp = 10000;
constexpr std::uint8_t view_tag_version = 15;

std::string formatted(const crypto::public_key &k)
{
  std::ostringstream s;
  hoxa::to_hex::formatted(s, hoxa::as_byte_span(k));
  return s.str();
}
} // namespace

bool construct_miner_tx(std::size_t height, std::size_t median_weight, std::uint64_t already_generated_coins,
                        std::size_t current_block_weight, std::uint64_t fee,
                        const account_public_address &miner_address, transaction &tx, const std::string &extra_nonce,
                        std::size_t max_outs, std::uint8_t hard_fork_version, const crypto::secret_key *tx_key_override,
                        const twem_policy::counters *policy_counters, std::uint64_t fixed_reward)
{
  tx.vin.clear();
  tx.vout.clear();
  tx.extra.clear();

  // Page-locked and wiped by its own type on every way out.
  keypair txkey;
  if (tx_key_override)
  {
    txkey.sec = *tx_key_override;
    // Only the secret half is handed in; the public half is derived here, and a secret that is no
    // valid scalar is refused.
    if (!crypto::secret_key_to_public_key(txkey.sec, txkey.pub))
    {
      MLOG_ERROR(serialization_log, "Invalid transaction secret key override");
      return false;
    }
  }
  else
    hw::get_device("default").generate_keys(txkey.pub, txkey.sec);

  add_tx_pub_key_to_extra(tx, txkey.pub);
  if (!extra_nonce.empty() && !add_extra_nonce_to_tx_extra(tx.extra, extra_nonce))
    return false;
  if (!sort_tx_extra(tx.extra, tx.extra))
    return false;

  std::uint64_t block_reward = 0;
  if (!get_block_reward(median_weight, current_block_weight, already_generated_coins, block_reward, hard_fork_version,
                        policy_counters, fixed_reward))
  {
    MLOG_WARNING(serialization_log, "Block is too big");
    return false;
  }
  // Unsigned addition wraps on overflow, and a wrapped sum is smaller than either operand, so this
  // comparison catches it before the fees are added.
  if (block_reward + fee < block_reward)
  {
    MLOG_ERROR(serialization_log, "Coinbase reward plus fees overflows");
    return false;
  }
  block_reward += fee;

  std::uint64_t dust_threshold = 0;
  // Versions 2 and 3 round reward and fees down together: 1234567 becomes 1230000, and the
  // remaining 4567 is paid to nobody. Below version 2 the amount stays whole and a dust threshold
  // steers the split instead.
  if (hard_fork_version == 2 || hard_fork_version == 3)
    block_reward -= block_reward % reward_clamp;
  else if (hard_fork_version < 2)
    dust_threshold = config::DEFAULT_DUST_THRESHOLD;
  std::vector<std::uint64_t> amounts;
  // One callback serves both digits and dust, so the pieces still add up to the whole reward.
  const auto keep = [&amounts](std::uint64_t a) { amounts.push_back(a); };
  decompose_amount_into_digits(block_reward, dust_threshold, keep, keep);

  // Must come before the merge loop: with a limit of zero the loop would go on at one remaining
  // amount and reach for `amounts[1]`, which does not exist.
  if (max_outs == 0)
  {
    MLOG_ERROR(serialization_log, "max_out must be non-zero");
    return false;
  }
  if (height == 0 || hard_fork_version >= 4)
  {
    // Each round folds the first amount into the second, keeping the total. With a limit of 1, the
    // amounts 5, 60, 700 become 65, 700 and then 765.
    while (amounts.size() > max_outs)
    {
      amounts[1] += amounts[0];
      amounts.erase(amounts.begin());
    }
  }
  else if (amounts.size() > max_outs)
  {
    MLOG_ERROR(serialization_log, "max_out exceeded");
    return false;
  }

  std::uint64_t summary_amounts = 0;
  for (std::size_t i = 0; i < amounts.size(); ++i)
  {
    crypto::key_derivation derivation;
    // The derivation is the same for each output; the index `i` mixed in below is what makes the
    // one-time keys differ.
    if (!crypto::generate_key_derivation(miner_address.m_view_public_key, txkey.sec, derivation))
    {
      MLOG_ERROR(serialization_log, "while creating outs: failed to generate_key_derivation("
                                        << formatted(miner_address.m_view_public_key) << ")");
      return false;
    }
    crypto::public_key out_key;
    if (!crypto::derive_public_key(derivation, i, miner_address.m_spend_public_key, out_key))
    {
      MLOG_ERROR(serialization_log, "while creating outs: failed to derive_public_key("
                                        << i << ", " << formatted(miner_address.m_spend_public_key) << ")");
      return false;
    }
    const bool use_view_tags = hard_fork_version >= view_tag_version;
    crypto::view_tag view_tag{};
    if (use_view_tags)
      crypto::derive_view_tag(derivation, i, view_tag);
    tx_out out;
    set_tx_out(amounts[i], out_key, use_view_tags, view_tag, out);
    tx.vout.push_back(out);
    summary_amounts += amounts[i];
  }
  // Guards the split and the merge: a coinbase paying more or less than the computed reward is not
  // handed out.
  if (summary_amounts != block_reward)
  {
    MLOG_ERROR(serialization_log, "Failed to construct miner tx, summary_amounts = "
                                      << summary_amounts << " not equal block_reward = " << block_reward);
    return false;
  }
  tx.version = hard_fork_version >= 4 ? 2 : 1;
  tx.unlock_time = height + unlock_window;
  tx.vin.push_back(txin_gen{height});
  // The fields were written directly, so a hash cached in `tx` from earlier contents would be
  // stale.
  tx.invalidate_hashes();
  return true;
}
} // namespace cryptonote
