/*
 * Judges a transaction by its own contents and the hard fork version passed in, without asking the
 * chain or the pool. check_tx_semantic runs its tests in a fixed order, stops at the first failure
 * and records the reason through refuse. The three input checks after it read each input through
 * key_input and fail on one that is not a key input.
 */
#include <cstring>
#include <typeinfo>
#include <unordered_set>
#include <variant>

#include <sodium/crypto_verify_32.h>

#include "crypto/crypto.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/log_categories.h"
#include "logging/log.h"
#include "ringct/rctOps.h"

namespace cryptonote
{
namespace
{
constexpr const char *input_category = "cn";
constexpr std::uint8_t HF_VERSION_DISTINCT_RING_MEMBERS = 6;

struct key_image_hash
{
  std::size_t operator()(const crypto::key_image &k) const noexcept
  {
    // The leading bytes of the image serve as its hash, 8 of the 32 on a 64-bit system. Images
    // that share them are still told apart, because the set compares whole images for equality.
    std::size_t h;
    std::memcpy(&h, &k, sizeof(h));
    return h;
  }
};

// The key input, or null after logging what the input is instead.
const txin_to_key *key_input(const txin_v &in)
{
  const txin_to_key *k = std::get_if<txin_to_key>(&in);
  if (k == nullptr)
    MLOG_ERROR(input_category,
               "wrong variant type: " << alternative_name(in) << ", expected " << typeid(txin_to_key).name());
  return k;
}

// The reason comes as a pointer to member, so one helper can set any of the specific flags beside
// the general one. The fixed false lets a failed test end in a single return.
bool refuse(tx_verification_context &tvc, bool tx_verification_context::*flag)
{
  tvc.m_verification_failed = true;
  tvc.*flag = true;
  return false;
}
}  // namespace

bool core::check_tx_semantic(const transaction &tx, tx_verification_context &tvc, std::uint8_t hf_version)
{
  if (twem_staking::has_native_features(tx))
    return refuse(tvc, &tx_verification_context::m_invalid_input);
  if (tx.vin.empty())
  {
    MLOG_ERROR(verify_log, "tx with empty inputs, rejected for tx id= " << key_text(get_transaction_hash(tx)));
    return refuse(tvc, &tx_verification_context::m_invalid_input);
  }
  if (!check_inputs_types_supported(tx))
  {
    MLOG_ERROR(verify_log, "unsupported input types for tx id= " << key_text(get_transaction_hash(tx)));
    return refuse(tvc, &tx_verification_context::m_invalid_input);
  }
  if (!check_outs_valid(tx))
  {
    MLOG_ERROR(verify_log, "tx with invalid outputs, rejected for tx id= " << key_text(get_transaction_hash(tx)));
    return refuse(tvc, &tx_verification_context::m_invalid_output);
  }
  // From version 2 on, each output needs its own entry in outPk: two outputs with one entry are
  // refused.
  if (tx.version > 1 && tx.rct_signatures.outPk.size() != tx.vout.size())
  {
    MLOG_ERROR(verify_log,
               "tx with mismatched vout/outPk count, rejected for tx id= " << key_text(get_transaction_hash(tx)));
    return refuse(tvc, &tx_verification_context::m_invalid_output);
  }
  if (!check_money_overflow(tx))
  {
    MLOG_ERROR(verify_log, "tx has money overflow, rejected for tx id= " << key_text(get_transaction_hash(tx)));
    return refuse(tvc, &tx_verification_context::m_overspend);
  }
  if (tx.version == 1)
  {
    std::uint64_t amount_in = 0;
    get_inputs_money_amount(tx, amount_in);
    const std::uint64_t amount_out = get_outs_money_amount(tx);
    // Version 1 amounts are in the open and what the outputs leave over is the fee, which must not
    // be zero. Inputs of 100 with outputs of 100 are refused; outputs of 99 pass.
    if (amount_in <= amount_out)
    {
      MLOG_ERROR(verify_log, "tx with wrong amounts: ins "
                                 << amount_in << ", outs " << amount_out
                                 << ", rejected for tx id= " << key_text(get_transaction_hash(tx)));
      return refuse(tvc, &tx_verification_context::m_overspend);
    }
  }
  if (!check_tx_inputs_keyimages_diff(tx))
  {
    MLOG_ERROR(verify_log, "tx uses a single key image more than once");
    return refuse(tvc, &tx_verification_context::m_invalid_input);
  }
  if (!check_tx_inputs_ring_members_diff(tx, hf_version))
  {
    MLOG_ERROR(verify_log, "tx uses duplicate ring members");
    return refuse(tvc, &tx_verification_context::m_invalid_input);
  }
  if (!check_tx_inputs_keyimages_domain(tx))
  {
    MLOG_ERROR(verify_log, "tx uses key image not in the valid domain");
    return refuse(tvc, &tx_verification_context::m_invalid_input);
  }
  if (!check_output_types(tx, hf_version))
  {
    MLOG_ERROR(verify_log, "tx does not use valid output type(s)");
    return refuse(tvc, &tx_verification_context::m_invalid_output);
  }
  return true;
}

// Finds repeats within this one transaction only. Whether an image was already spent elsewhere is
// not asked here.
bool core::check_tx_inputs_keyimages_diff(const transaction &tx)
{
  std::unordered_set<crypto::key_image, key_image_hash> seen;
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *k = key_input(in);
    if (k == nullptr)
      return false;
    if (!seen.insert(k->k_image).second)
      return false;
  }
  return true;
}

bool core::check_tx_inputs_ring_members_diff(const transaction &tx, std::uint8_t hf_version)
{
  if (hf_version < HF_VERSION_DISTINCT_RING_MEMBERS)
    return true;
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *k = key_input(in);
    if (k == nullptr)
      return false;
    // Each offset after the first is the distance from the member before it, so a zero names the
    // same output twice: 5, 3, 0 stands for 5, 8, 8 and fails. The first is an absolute index that
    // may be 0, hence the start at 1.
    for (std::size_t n = 1; n < k->key_offsets.size(); ++n)
      if (k->key_offsets[n] == 0)
        return false;
  }
  return true;
}

bool core::check_tx_inputs_keyimages_domain(const transaction &tx)
{
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *k = key_input(in);
    if (k == nullptr)
      return false;
    rct::key image;
    std::memcpy(image.bytes, &k->k_image, sizeof(image.bytes));
    // crypto_verify_32 returns 0 for equal bytes. The identity needs its own test because it would
    // pass the multiplication below.
    if (crypto_verify_32(image.bytes, rct::identity().bytes) == 0)
      return false;
    // Bytes that decode to no point would make the multiplication throw out
    // of admission: they are outside the domain like any other bad image.
    crypto::public_key point;
    std::memcpy(&point, &k->k_image, sizeof(point));
    if (!crypto::check_key(point))
      return false;
    // Only points of the prime-order subgroup give the identity here. An image with a small-order
    // part added would have other bytes for the same key and slip past a duplicate test.
    const rct::key product = rct::scalarmultKey(image, rct::curveOrder);
    if (crypto_verify_32(product.bytes, rct::identity().bytes) != 0)
      return false;
  }
  return true;
}
}  // namespace cryptonote
