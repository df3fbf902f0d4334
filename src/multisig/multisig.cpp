/*
 * Blinds multisig secret keys, makes partial key images and merges them, and works out how many
 * setup rounds a group needs. A null key or a bad configuration ends in fail(), which logs and
 * throws, while the key image functions report a refusal by returning false. The checks rely on
 * that throw to stop, as they have no return after it.
 */
#include "multisig/multisig.h"

#include <sodium/crypto_verify_32.h>

#include <stdexcept>
#include <string>
#include <unordered_set>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"
#include "multisig/multisig_kex_internal.h"
#include "ringct/rctOps.h"

namespace multisig
{
void fail(const char *message)
{
  MLOG_ERROR("multisig", message);
  throw std::runtime_error(message);
}

void fail(const std::string &message)
{
  MLOG_ERROR("multisig", message);
  throw std::runtime_error(message);
}

// crypto_verify_32 returns 0 for equal inputs and takes the same time wherever they differ, so
// timing does not show how much of the key is zero.
bool is_null_secret(const crypto::secret_key &key)
{
  return crypto_verify_32(reinterpret_cast<const unsigned char *>(key.data),
                          reinterpret_cast<const unsigned char *>(crypto::null_skey.data)) == 0;
}

namespace
{
// "Multisig" then 24 zero bytes.
rct::key blinding_separator()
{
  rct::key k{};
  std::memcpy(k.bytes, "Multisig", 8);
  return k;
}
} // namespace

crypto::secret_key get_multisig_blinded_secret_key(const crypto::secret_key &key)
{
  if (is_null_secret(key))
    fail("Unexpected null secret key (danger!).");
  rct::keyV data{rct::sk2rct(key), blinding_separator()};
  // Only the first entry holds the secret. The handler is declared after data and so is destroyed
  // before it, which means the vector is still alive when the wipe runs.
  const auto wipe = hoxa::misc_utils::create_scope_leave_handler([&data] { memwipe(data.data(), sizeof(rct::key)); });
  crypto::secret_key result;
  rct::hash_to_scalar(reinterpret_cast<rct::key &>(result), data.data(), data.size() * sizeof(rct::key));
  return result;
}

bool generate_multisig_key_image(const cryptonote::account_keys &keys, std::uint64_t multisig_key_index,
                                 const crypto::public_key &out_key, crypto::key_image &ki)
{
  if (multisig_key_index >= keys.m_multisig_keys.size())
    return false;
  crypto::generate_key_image(out_key, keys.m_multisig_keys[multisig_key_index], ki);
  return true;
}

void generate_multisig_LR(crypto::public_key pkey, const crypto::secret_key &k, crypto::public_key &L,
                          crypto::public_key &R)
{
  rct::scalarmultBase(reinterpret_cast<rct::key &>(L), rct::sk2rct(k));
  crypto::key_image image;
  // R is k times the hash-to-point of pkey, the same product as a key image, so that routine is
  // reused; L is k times the base point.
  crypto::generate_key_image(pkey, k, image);
  std::memcpy(R.data, image.data, 32);
}

bool generate_multisig_composite_key_image(
    const cryptonote::account_keys &keys,
    const std::unordered_map<crypto::public_key, cryptonote::subaddress_index> &subaddresses,
    const crypto::public_key &out_key, const crypto::public_key &tx_public_key,
    const std::vector<crypto::public_key> &additional_tx_public_keys, std::uint64_t real_output_index,
    const std::vector<crypto::key_image> &pkis, crypto::key_image &ki)
{
  cryptonote::keypair in_ephemeral;
  if (!cryptonote::generate_key_image_helper(keys, subaddresses, out_key, tx_public_key, additional_tx_public_keys,
                                             real_output_index, in_ephemeral, ki, keys.get_device()))
    return false;
  std::unordered_set<crypto::key_image> used;
  for (std::size_t m = 0; m < keys.m_multisig_keys.size(); ++m)
  {
    crypto::key_image pki;
    // The result can be ignored: m stays below the key count, and an index beyond it is the one
    // case refused.
    generate_multisig_key_image(keys, m, out_key, pki);
    used.insert(pki);
  }
  for (const crypto::key_image &pki : pkis)
  {
    // insert() reports true only for an image not seen yet. With local image A and pkis A, B, B,
    // only B is added, and once; counting a share twice would give a different key image.
    if (used.insert(pki).second)
      rct::addKeys(reinterpret_cast<rct::key &>(ki), rct::ki2rct(ki), rct::ki2rct(pki));
  }
  return true;
}

std::uint32_t multisig_kex_rounds_required(std::uint32_t num_signers, std::uint32_t threshold)
{
  if (num_signers < threshold)
    fail("num_signers must be >= threshold");
  if (threshold == 0)
    fail("threshold must be >= 1");
  // The first check keeps this unsigned subtraction from wrapping. 2-of-3 needs 2 rounds, 3-of-3
  // needs 1.
  return num_signers - threshold + 1;
}

std::uint32_t multisig_setup_rounds_required(std::uint32_t num_signers, std::uint32_t threshold)
{
  return multisig_kex_rounds_required(num_signers, threshold) + 1;
}

void check_multisig_config(std::uint32_t round, std::uint32_t threshold, std::uint32_t num_signers)
{
  if (num_signers < 2)
    fail("Must be at least one other multisig signer.");
  if (num_signers > 16)
    fail("Too many multisig signers specified (limit = 16 to prevent dangerous combinatorial explosion during key "
         "exchange).");
  if (num_signers < threshold)
    fail("Multisig threshold may not be larger than number of signers.");
  if (threshold == 0)
    fail("Multisig threshold must be > 0.");
  if (round == 0)
    fail("Multisig kex round must be > 0.");
  // Signers and threshold have passed by now, so the call cannot fail with its own messages. For
  // 2-of-3, rounds 1 to 3 are accepted.
  if (round > multisig_setup_rounds_required(num_signers, threshold))
    fail("Trying to process multisig kex for an invalid round.");
}
} // namespace multisig
