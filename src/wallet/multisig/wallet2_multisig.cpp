// The wallet's multisig state as its callers ask for it, the member's keys
// inside its group, participant signatures and the multisig seed.
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "crypto/crypto-ops.h"
#include "crypto/pow/slow_hash.h"
#include "cryptonote_basic/base58.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "logging/log.h"
#include "multisig/multisig.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"
#include "wallet/multisig/wallet2_multisig_keys.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Reports the wallet's multisig state, derives this member's public keys, signs and checks
// participant data, and writes the multisig secrets out as a hex seed.
// get_multisig_signer_public_key supplies the identity that sign_multisig_participant signs under,
// and a receiver passes that same key to verify_with_public_key. get_multisig_seed relies on
// multisig() to tell whether setup is complete. The wallet methods here are const; misuse of the
// key getters throws through refuse, while a failed verification or an unready seed request
// returns false.
constexpr const char *category = "wallet.wallet2";
constexpr const char participant_magic[] = "SigMultisigPkV1";
// Leaves out the terminating zero, giving 15, so the prefix is compared and cut by its visible
// characters alone.
constexpr std::size_t participant_magic_len = sizeof(participant_magic) - 1;

[[noreturn]] void refuse(const char *text)
{
  MLOG_ERROR(category, text);
  throw std::runtime_error(text);
}

template <class T> void append_pod(hoxa::wipeable_string &out, const T &v)
{
  // Copies the object's raw bytes, so it suits only flat types such as keys. The wipeable target
  // keeps secrets out of ordinary strings.
  out.append(reinterpret_cast<const char *>(&v), sizeof(v));
}
} // namespace

bool wallet2::multisig(bool *ready, std::uint32_t *threshold, std::uint32_t *total) const
{
  // The output pointers are optional, and on this return none of them is written.
  if (!m_multisig)
    return false;
  if (threshold)
    *threshold = m_multisig_threshold;
  if (total)
    *total = static_cast<std::uint32_t>(m_multisig_signers.size());
  if (ready)
  {
    // A group spend key equal to the identity point counts as not yet set, so ready needs a real
    // key as well as the full number of setup rounds.
    const rct::key identity = rct::identity();
    const crypto::public_key &spend = get_account().get_keys().m_account_address.m_spend_public_key;
    const bool has_group_key = std::memcmp(&spend, identity.bytes, sizeof(spend)) != 0;
    *ready = has_group_key &&
             m_multisig_rounds_passed ==
                 multisig::multisig_setup_rounds_required(static_cast<std::uint32_t>(m_multisig_signers.size()),
                                                          m_multisig_threshold);
  }
  return true;
}

bool wallet2::has_multisig_partial_key_images() const
{
  if (!m_multisig)
    return false;
  for (const transfer_details &td : m_transfers)
    if (td.m_key_image_partial)
      return true;
  return false;
}

crypto::public_key wallet2::get_multisig_signer_public_key() const
{
  if (!m_multisig)
    refuse("Wallet is not multisig");
  crypto::public_key signer;
  // Uses this member's own spend secret, so the result identifies the member and differs in role
  // from the group spend key in the account address.
  if (!crypto::secret_key_to_public_key(get_account().get_keys().m_spend_secret_key, signer))
    refuse("Failed to generate signer public key");
  return signer;
}

crypto::public_key wallet2::get_multisig_signing_public_key(const crypto::secret_key &msk) const
{
  if (!m_multisig)
    refuse("Wallet is not multisig");
  crypto::public_key pkey;
  if (!crypto::secret_key_to_public_key(msk, pkey))
    refuse("Failed to derive public key");
  return pkey;
}

crypto::public_key wallet2::get_multisig_signing_public_key(std::size_t idx) const
{
  if (!m_multisig)
    refuse("Wallet is not multisig");
  const std::vector<crypto::secret_key> &keys = get_account().get_keys().m_multisig_keys;
  // With three keys the valid indexes are 0 to 2; the check comes before the vector is read.
  if (idx >= keys.size())
    refuse("Multisig signing key index out of range");
  return get_multisig_signing_public_key(keys[idx]);
}

std::string wallet2::sign_multisig_participant(const std::string &data) const
{
  // Throws for a wallet that is not multisig, so nothing gets signed in that case.
  const crypto::public_key signer = get_multisig_signer_public_key();
  crypto::hash hash;
  crypto::cn_fast_hash(data.data(), data.size(), hash);
  crypto::signature signature;
  crypto::generate_signature(hash, signer, get_account().get_keys().m_spend_secret_key, signature);
  // The text is the magic followed by the base58 form of the raw signature bytes, which
  // verify_with_public_key takes apart in the same order.
  return std::string(participant_magic) +
         tools::base58::encode(std::string(reinterpret_cast<const char *>(&signature), sizeof(signature)));
}

bool wallet2::verify_with_public_key(const std::string &data, const crypto::public_key &public_key,
                                     const std::string &signature) const
{
  if (signature.size() < participant_magic_len ||
      signature.compare(0, participant_magic_len, participant_magic) != 0)
  {
    MLOG_ERROR(category, "Signature header check error");
    return false;
  }
  std::string decoded;
  // The exact size is required before the bytes are copied into the fixed signature below; a
  // shorter string would be read past its end.
  if (!tools::base58::decode(signature.substr(participant_magic_len), decoded) ||
      decoded.size() != sizeof(crypto::signature))
  {
    MLOG_ERROR(category, "Signature decoding error");
    return false;
  }
  crypto::signature s;
  std::memcpy(&s, decoded.data(), sizeof(s));
  crypto::hash hash;
  crypto::cn_fast_hash(data.data(), data.size(), hash);
  return crypto::check_signature(hash, public_key, s);
}

bool wallet2::get_multisig_seed(hoxa::wipeable_string &seed, const hoxa::wipeable_string &passphrase) const
{
  bool ready = false;
  if (!multisig(&ready))
  {
    std::cout << "This is not a multisig wallet" << std::endl;
    return false;
  }
  if (!ready)
  {
    std::cout << "This multisig wallet is not yet finalized" << std::endl;
    return false;
  }

  const cryptonote::account_keys &keys = get_account().get_keys();
  // The seed stores no key count, so a reader must work it out from threshold and total. A
  // mismatch would shift the signer keys that follow, hence the throw.
  const std::uint64_t num_expected_ms_keys = num_priv_multisig_keys_post_setup(
      m_multisig_threshold, static_cast<std::uint64_t>(m_multisig_signers.size()));
  THROW_WALLET_EXCEPTION_IF(num_expected_ms_keys != keys.m_multisig_keys.size(), error::wallet_internal_error,
                            "Unexpected number of private multisig keys");

  hoxa::wipeable_string data;
  const std::uint32_t threshold = m_multisig_threshold;
  const std::uint32_t total = static_cast<std::uint32_t>(m_multisig_signers.size());
  // Writes both numbers low byte first on any host: 2 of 3 becomes 02 00 00 00 03 00 00 00.
  for (const std::uint32_t v : {threshold, total})
    for (int i = 0; i < 4; ++i)
      data.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  // Fields carry no tags or lengths, so their order is the format and must stay as it is.
  append_pod(data, keys.m_spend_secret_key);
  append_pod(data, keys.m_account_address.m_spend_public_key);
  append_pod(data, keys.m_view_secret_key);
  append_pod(data, keys.m_account_address.m_view_public_key);
  for (const crypto::secret_key &k : keys.m_multisig_keys)
    append_pod(data, k);
  for (const crypto::public_key &signer : m_multisig_signers)
    append_pod(data, signer);

  // Without a passphrase the secrets go into the seed unencrypted.
  if (!passphrase.empty())
  {
    crypto::secret_key key;
    cn_slow_hash(passphrase.data(), passphrase.size(), reinterpret_cast<char *>(&key), 0, 0, 0);
    // Brings the hash output into the scalar range expected of a secret key.
    sc_reduce32(reinterpret_cast<unsigned char *>(&key));
    const std::string encrypted = encrypt(data, key, true);
    memwipe(&key, sizeof(key));
    data = hoxa::wipeable_string(encrypted.data(), encrypted.size());
  }

  // Hex doubles the length. Two private keys and three signers give 8 + 4*32 + 2*32 + 3*32 = 296
  // bytes, or 592 digits when no passphrase is used.
  seed = hoxa::to_hex::wipeable_string(
      hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(data.data()), data.size()));
  return true;
}
} // namespace tools
