// Blobs enciphered under a secret key, and message signatures.
#include <array>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "crypto/chacha.h"
#include "crypto/crypto-ops.h"
#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "crypto/keccak.h"
#include "crypto/pow/chacha_key.h"
#include "crypto/random.h"
#include "cryptonote_basic/base58.h"
#include "hoxa/memwipe.h"
#include "hoxa/varint.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"

namespace tools
{
namespace
{
// The domain text and its terminating zero byte.
constexpr char HASH_KEY_MESSAGE_SIGNING[] = "OstrelMessageSignature";
// Both accepted headers, SigV1 and SigV2, have this length.
constexpr std::size_t signature_header_size = 5;
} // namespace

// Hashes, in this order, the domain text, both public keys of the address, the mode, the length of
// the data and the data. sign and verify must feed identical values, so a change to the order or
// to any field breaks existing signatures.
crypto::hash get_message_hash(const std::string &data, const crypto::public_key &spend_key,
                              const crypto::public_key &view_key, std::uint8_t mode)
{
  keccak_context ctx;
  keccak_init(&ctx);
  keccak_update(&ctx, reinterpret_cast<const std::uint8_t *>(HASH_KEY_MESSAGE_SIGNING),
                sizeof(HASH_KEY_MESSAGE_SIGNING));
  keccak_update(&ctx, reinterpret_cast<const std::uint8_t *>(&spend_key), sizeof(spend_key));
  keccak_update(&ctx, reinterpret_cast<const std::uint8_t *>(&view_key), sizeof(view_key));
  // Separates the two kinds of signature: the same text under the same address hashes differently
  // for the spend key (0) and the view key (1).
  keccak_update(&ctx, &mode, 1);
  // Ten bytes suffice for a 64-bit length at seven bits per byte, since nine would hold only 63
  // bits.
  std::array<std::uint8_t, 10> length{};
  const auto end = hoxa::write_varint(length.begin(), data.size());
  if (end > length.end())
  {
    MLOG_ERROR(category, "Length overflow");
    throw std::runtime_error("Length overflow");
  }
  // Only the bytes actually written are hashed, not the whole array.
  keccak_update(&ctx, length.data(), static_cast<std::size_t>(end - length.begin()));
  keccak_update(&ctx, reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
  crypto::hash hash;
  keccak_finish(&ctx, reinterpret_cast<std::uint8_t *>(hash.data));
  return hash;
}

// The result is the IV, then the ciphertext, as long as the plaintext, then a signature if
// authenticated is set. Without it nothing in the blob reveals a change.
std::string wallet2::encrypt(const char *plaintext, std::size_t len, const crypto::secret_key &skey,
                             bool authenticated) const
{
  crypto::chacha_key key;
  // The round count feeds the key derivation, so decryption needs the same m_kdf_rounds as well as
  // the same secret key.
  crypto::generate_chacha_key(&skey, sizeof(skey), key, m_kdf_rounds);
  std::string ciphertext;
  crypto::chacha_iv iv;
  // The key is the same on each call with the same secret, so a fresh IV is what keeps two blobs
  // from sharing a key stream.
  crypto::generate_random_bytes_thread_safe(sizeof(iv), iv.data);
  ciphertext.resize(len + sizeof(iv) + (authenticated ? sizeof(crypto::signature) : 0));
  crypto::chacha20(plaintext, len, key, iv, &ciphertext[sizeof(iv)]);
  std::memcpy(&ciphertext[0], &iv, sizeof(iv));
  if (authenticated)
  {
    crypto::hash hash;
    // Covers the IV and the ciphertext but not the space kept for the signature. The IV must
    // therefore be copied in before this point.
    crypto::cn_fast_hash(ciphertext.data(), ciphertext.size() - sizeof(crypto::signature), hash);
    crypto::public_key pkey;
    // The public key is derived from skey, so the caller can pass any secret key without supplying
    // its partner.
    crypto::secret_key_to_public_key(skey, pkey);
    crypto::signature signature;
    crypto::generate_signature(hash, pkey, skey, signature);
    std::memcpy(&ciphertext[ciphertext.size() - sizeof(signature)], &signature, sizeof(signature));
  }
  return ciphertext;
}

std::string wallet2::encrypt(const hoxa::span<char> &span, const crypto::secret_key &skey, bool authenticated) const
{
  return encrypt(span.data(), span.size(), skey, authenticated);
}

std::string wallet2::encrypt(const std::string &plaintext, const crypto::secret_key &skey, bool authenticated) const
{
  return encrypt(plaintext.data(), plaintext.size(), skey, authenticated);
}

// Passes pointer and length straight on, so no ordinary string copy of the wipeable plaintext is
// made here.
std::string wallet2::encrypt(const hoxa::wipeable_string &plaintext, const crypto::secret_key &skey,
                             bool authenticated) const
{
  return encrypt(plaintext.data(), plaintext.size(), skey, authenticated);
}

std::string wallet2::encrypt_with_view_secret_key(const std::string &plaintext, bool authenticated) const
{
  return encrypt(plaintext, get_account().get_keys().m_view_secret_key, authenticated);
}

// Signs for the address at index, with either its spend key or its view key. Any other signature
// type throws before a key is touched.
std::string wallet2::sign(const std::string &data, message_signature_type_t signature_type,
                          cryptonote::subaddress_index index) const
{
  const cryptonote::account_keys &keys = m_account.get_keys();
  crypto::signature signature;
  crypto::secret_key skey;
  crypto::public_key pkey;
  crypto::hash hash;
  std::uint8_t mode;
  if (signature_type == spend_key_signature)
    mode = 0;
  else if (signature_type == view_key_signature)
    mode = 1;
  else
  {
    MLOG_ERROR(category, "Invalid signature type requested");
    throw std::runtime_error("Invalid signature type requested");
  }

  // Index 0/0 is the main address, whose keys are stored in the account; all others are derived
  // below.
  if (index.major == 0 && index.minor == 0)
  {
    skey = mode == 0 ? keys.m_spend_secret_key : keys.m_view_secret_key;
    pkey = mode == 0 ? keys.m_account_address.m_spend_public_key : keys.m_account_address.m_view_public_key;
    hash = get_message_hash(data, keys.m_account_address.m_spend_public_key,
                            keys.m_account_address.m_view_public_key, mode);
  }
  else
  {
    hw::device &hwdev = keys.get_device();
    crypto::secret_key m = hwdev.get_subaddress_secret_key(keys.m_view_secret_key, index);
    crypto::secret_key spend_secret;
    // The subaddress spend secret is the account's spend secret plus the index's own secret,
    // modulo the group order. With toy values 5 and 4 it is 9.
    sc_add(reinterpret_cast<unsigned char *>(spend_secret.data),
           reinterpret_cast<const unsigned char *>(keys.m_spend_secret_key.data),
           reinterpret_cast<const unsigned char *>(m.data));
    crypto::secret_key view_secret;
    // The view secret is the account's view secret times the sum just made, so this step must come
    // second. Continuing with a view secret of 3, it is 27.
    sc_mul(reinterpret_cast<unsigned char *>(view_secret.data),
           reinterpret_cast<const unsigned char *>(keys.m_view_secret_key.data),
           reinterpret_cast<const unsigned char *>(spend_secret.data));
    crypto::public_key spend_public;
    crypto::public_key view_public;
    crypto::secret_key_to_public_key(spend_secret, spend_public);
    crypto::secret_key_to_public_key(view_secret, view_public);
    skey = mode == 0 ? spend_secret : view_secret;
    crypto::secret_key_to_public_key(skey, pkey);
    // Hashes the subaddress's own public keys, because verify sees only the address it is given
    // and builds the hash from that.
    hash = get_message_hash(data, spend_public, view_public, mode);
  }
  crypto::generate_signature(hash, pkey, skey, signature);
  return std::string("SigV2") + tools::base58::encode(std::string(reinterpret_cast<const char *>(&signature),
                                                                  sizeof(signature)));
}

// Tries the spend key first and then the view key, and reports which one matched. A bad header, a
// bad encoding and a signature that fits neither key all give the default result, without an
// exception.
wallet2::message_signature_result_t wallet2::verify(const std::string &data,
                                                     const cryptonote::account_public_address &address,
                                                     const std::string &signature) const
{
  static const std::string header_v1 = "SigV1";
  static const std::string header_v2 = "SigV2";
  const bool v1 = signature.size() >= signature_header_size && signature.compare(0, 5, header_v1) == 0;
  const bool v2 = !v1 && signature.size() >= signature_header_size && signature.compare(0, 5, header_v2) == 0;
  if (!v1 && !v2)
  {
    MLOG_WARNING(category, "Signature header check error");
    return {};
  }
  crypto::hash hash;
  // The older format hashes the bare data with neither address nor mode, so this one hash serves
  // both key checks below.
  if (v1)
    crypto::cn_fast_hash(data.data(), data.size(), hash);
  std::string decoded;
  // The size test is what allows the fixed-size copy that follows.
  if (!tools::base58::decode(signature.substr(signature_header_size), decoded) ||
      decoded.size() != sizeof(crypto::signature))
  {
    MLOG_WARNING(category, "Signature decoding error");
    return {};
  }
  crypto::signature s;
  std::memcpy(&s, decoded.data(), sizeof(s));
  const std::uint32_t version = v1 ? 1 : 2;
  if (v2)
    hash = get_message_hash(data, address.m_spend_public_key, address.m_view_public_key, 0);
  if (crypto::check_signature(hash, address.m_spend_public_key, s))
    return {true, version, v1, spend_key_signature};
  // The second format puts the mode into the hash, so it has to be recomputed before the view key
  // is tried.
  if (v2)
    hash = get_message_hash(data, address.m_spend_public_key, address.m_view_public_key, 1);
  if (crypto::check_signature(hash, address.m_view_public_key, s))
    return {true, version, v1, view_key_signature};
  return {};
}
} // namespace tools
