/*
 * Checks the form of a transaction's inputs and outputs, converts ring offsets between absolute
 * and relative form, and detects staking features. The checks walk the inputs or outputs in order
 * and return false at the first one that breaks a rule. They keep no state and do not depend on
 * one another, so a caller has to combine their answers. An empty list of inputs or outputs
 * passes, since there is nothing to refuse.
 */
#include <algorithm>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr char category[] = "cn";
}  // namespace

// A single input of another kind, txin_from_stake included, refuses the whole transaction.
bool check_inputs_types_supported(const transaction &tx)
{
  for (const txin_v &in : tx.vin)
    if (!std::holds_alternative<txin_to_key>(in))
    {
      MLOG_ERROR(category, "wrong variant type: " << alternative_name(in) << ", expected "
                                                  << typeid(txin_to_key).name() << ", in transaction id="
                                                  << key_text(get_transaction_hash(tx)));
      return false;
    }
  return true;
}

// The key is extracted first because the last test needs it, and the curve test comes after the
// cheaper amount test.
bool check_outs_valid(const transaction &tx)
{
  for (const tx_out &out : tx.vout)
  {
    crypto::public_key output_public_key;
    if (!get_output_public_key(out, output_public_key))
    {
      MLOG_ERROR(category, "Failed to get output public key (output type: " << alternative_name(out.target)
                                                                            << "), in transaction id="
                                                                            << key_text(get_transaction_hash(tx)));
      return false;
    }
    // Version 1 carries its amounts in the clear, so zero is refused there. Later versions may
    // hold zero here because RingCT hides the real amount elsewhere.
    if (tx.version == 1 && out.amount == 0)
    {
      MLOG_WARNING(category, "zero amount output in transaction id=" << key_text(get_transaction_hash(tx)));
      return false;
    }
    if (!crypto::check_key(output_public_key))
      return false;
  }
  return true;
}

// The fork version picks one of three rules: below 15 plain keys, at 15 plain or tagged keys
// without mixing, from 16 tagged keys. A txout_to_stake output fails under all three.
bool check_output_types(const transaction &tx, uint8_t hf_version)
{
  for (const tx_out &out : tx.vout)
  {
    const bool key = std::holds_alternative<txout_to_key>(out.target);
    const bool tagged = std::holds_alternative<txout_to_tagged_key>(out.target);
    if (hf_version >= 16)
    {
      if (!tagged)
      {
        MLOG_ERROR(category, "wrong variant type: " << alternative_name(out.target)
                                                    << ", expected txout_to_tagged_key in transaction id="
                                                    << key_text(get_transaction_hash(tx)));
        return false;
      }
    }
    else if (hf_version == 15)
    {
      if (!key && !tagged)
      {
        MLOG_ERROR(category, "wrong variant type: " << alternative_name(out.target)
                                                    << ", expected txout_to_key or txout_to_tagged_key in transaction id="
                                                    << key_text(get_transaction_hash(tx)));
        return false;
      }
      // Comparing with the first output is enough to find a mixture. For key, key, tagged, the
      // third output has another index than the first and is refused.
      if (out.target.index() != tx.vout[0].target.index())
      {
        MLOG_ERROR(category, "non-matching variant types: "
                                 << alternative_name(out.target) << " and " << alternative_name(tx.vout[0].target)
                                 << ", expected matching variant types in transaction id="
                                 << key_text(get_transaction_hash(tx)));
        return false;
      }
    }
    else if (!key)
    {
      MLOG_ERROR(category, "wrong variant type: " << alternative_name(out.target)
                                                  << ", expected txout_to_key in transaction id="
                                                  << key_text(get_transaction_hash(tx)));
      return false;
    }
  }
  return true;
}

std::vector<uint64_t> relative_output_offsets_to_absolute(const std::vector<uint64_t> &off)
{
  std::vector<uint64_t> res = off;
  // Each step adds a neighbour that is already absolute, so 5, 2, 3 becomes 5, 7, 10.
  for (size_t i = 1; i < res.size(); ++i)
    res[i] += res[i - 1];
  return res;
}

std::vector<uint64_t> absolute_output_offsets_to_relative(const std::vector<uint64_t> &off)
{
  std::vector<uint64_t> res = off;
  // An empty list has to leave here, as size() - 1 below would wrap to a huge index.
  if (res.empty())
    return res;
  // Sorting keeps the differences from going below zero; equal offsets give a difference of 0.
  std::sort(res.begin(), res.end());
  // Going backwards leaves res[i - 1] absolute until it has been subtracted. For 10, 5, 7 the
  // sorted list 5, 7, 10 becomes 5, 2, 3.
  for (size_t i = res.size() - 1; i != 0; --i)
    res[i] -= res[i - 1];
  return res;
}
namespace twem_staking
{
// One sign is enough: version 3, a nonzero staking fee, a stake input or a stake output. The two
// header fields are tested first, which saves the walks.
bool has_native_features(const transaction_prefix &prefix)
{
  if (prefix.version == 3 || prefix.staking_fee != 0)
    return true;
  for (const txin_v &in : prefix.vin)
    if (std::holds_alternative<txin_from_stake>(in))
      return true;
  for (const tx_out &out : prefix.vout)
    if (std::holds_alternative<txout_to_stake>(out.target))
      return true;
  return false;
}
}  // namespace twem_staking
}  // namespace cryptonote
