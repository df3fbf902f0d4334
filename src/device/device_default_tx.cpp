// Output keys, amount encryption and the ring-signature steps of the software
// device.
#include <cstring>
#include <stdexcept>

#include "crypto/crypto-ops.h"
#include "device/account_keys.h"
#include "cryptonote_basic/tx_destination_entry.h"
#include "device/device_default.h"
#include "device/device_secrets.h"
#include "logging/log.h"
#include "ringct/rctOps.h"

namespace hw
{
namespace core
{
namespace
{
// Builds one-time output keys, masks amounts and computes the arithmetic of MLSAG and CLSAG
// signatures. For an output, a shared derivation is made first; the amount key, view tag and
// output key all follow from it and the output index. The signature methods take nonces and
// challenges from earlier steps as arguments and reduce the responses modulo the group order. Bad
// sizes in mlsag_sign are logged and thrown, while failed output derivations are reported by
// returning false.
[[noreturn]] void fail(const char *text)
{
  MLOG_ERROR("serialization", text);
  throw std::runtime_error(text);
}
}  // namespace

bool device_default::scalarmultKey(rct::key &aP, const rct::key &P, const rct::key &a)
{
  rct::scalarmultKey(aP, P, a);
  return true;
}

bool device_default::scalarmultBase(rct::key &aG, const rct::key &a)
{
  rct::scalarmultBase(aG, a);
  return true;
}

rct::key device_default::genCommitmentMask(const rct::key &amount_key) { return rct::genCommitmentMask(amount_key); }

bool device_default::ecdhEncode(rct::ecdhTuple &unmasked, const rct::key &sharedSec, bool short_amount)
{
  rct::ecdhEncode(unmasked, sharedSec, short_amount);
  return true;
}

bool device_default::ecdhDecode(rct::ecdhTuple &masked, const rct::key &sharedSec, bool short_amount)
{
  rct::ecdhDecode(masked, sharedSec, short_amount);
  return true;
}

bool device_default::generate_output_ephemeral_keys(
    std::size_t tx_version, const cryptonote::account_keys &sender_account_keys, const crypto::public_key &txkey_pub,
    const crypto::secret_key &tx_key, const cryptonote::tx_destination_entry &dst_entr,
    const std::optional<cryptonote::account_public_address> &change_addr, std::size_t output_index,
    bool need_additional_txkeys, const std::vector<crypto::secret_key> &additional_tx_keys,
    std::vector<crypto::public_key> &additional_tx_public_keys, std::vector<rct::key> &amount_keys,
    crypto::public_key &out_eph_public_key, bool use_view_tags, crypto::view_tag &view_tag)
{
  const crypto::public_key &Bd = dst_entr.addr.m_spend_public_key;
  const crypto::public_key &Ad = dst_entr.addr.m_view_public_key;

  crypto::secret_key additional_txkey_sec;
  rct::key additional_txkey_pub{};
  if (need_additional_txkeys)
  {
    // The caller owes one key per destination; reading past them would sign with garbage.
    if (output_index >= additional_tx_keys.size())
    {
      MLOG_ERROR("serialization", "at creation outs: no additional transaction key for output " << output_index);
      return false;
    }
    additional_txkey_sec = additional_tx_keys[output_index];
    secret_rct_key s;
    copy_secret(s, additional_txkey_sec);
    // A subaddress has the view key C = a*D, so its transaction key must be s*D: the receiver's
    // a*(s*D) then equals the sender's s*C. A standard address uses s*G in the same way.
    if (dst_entr.is_subaddress)
      rct::scalarmultKey(additional_txkey_pub, rct::pk2rct(Bd), s);
    else
      rct::scalarmultBase(additional_txkey_pub, s);
  }

  tools::scrubbed<crypto::key_derivation> derivation;
  // Change returns to the sender, who knows the view secret key and can derive as the receiver
  // will. This also holds when txkey_pub was built on a recipient's subaddress spend key, where
  // tx_key times the change view key would not match.
  if (change_addr && dst_entr.addr == *change_addr)
  {
    if (!generate_key_derivation(txkey_pub, sender_account_keys.m_view_secret_key, derivation))
    {
      MLOG_ERROR("serialization",
                 "at creation outs: failed to generate_key_derivation(" << txkey_pub << ", <viewkey>)");
      return false;
    }
  }
  else
  {
    // A standard address uses the shared tx_key even when additional keys exist; its additional
    // public key is still published below.
    const crypto::secret_key &k =
        dst_entr.is_subaddress && need_additional_txkeys ? additional_txkey_sec : tx_key;
    if (!generate_key_derivation(Ad, k, derivation))
    {
      MLOG_ERROR("serialization", "at creation outs: failed to generate_key_derivation(" << Ad << ")");
      return false;
    }
  }

  // Pushed for change and standard outputs too, so that entry i belongs to output i when outputs
  // are made in order.
  if (need_additional_txkeys)
    additional_tx_public_keys.push_back(rct::rct2pk(additional_txkey_pub));

  // Version 1 transactions carry plain amounts and need no amount key.
  if (tx_version > 1)
  {
    hoxa::mlocked<tools::scrubbed<crypto::ec_scalar>> scalar;
    // An unfinished amount key must not reach the outputs.
    if (!derivation_to_scalar(derivation, output_index, scalar))
      return false;
    rct::key amount_key;
    std::memcpy(amount_key.bytes, scalar.data, sizeof(amount_key.bytes));
    amount_keys.push_back(amount_key);
    // The vector now holds its own copy, so wipe the one on the stack.
    memwipe(&amount_key, sizeof(amount_key));
  }

  // With use_view_tags false, view_tag keeps whatever the caller had in it.
  if (use_view_tags && !derive_view_tag(derivation, output_index, view_tag))
    return false;

  // Adds the derived scalar times G to the recipient's spend key, so spending needs the matching
  // spend secret.
  if (!derive_public_key(derivation, output_index, Bd, out_eph_public_key))
  {
    MLOG_ERROR("serialization", "at creation outs: failed to derive_public_key(" << output_index << ", " << Bd << ")");
    return false;
  }
  return true;
}

// Hashes just the list of hashes; the blob, sizes and output keys are ignored here.
bool device_default::mlsag_prehash(const std::string &, std::size_t, std::size_t, const rct::keyV &hashes,
                                   const rct::ctkeyV &, rct::key &prehash)
{
  prehash = rct::cn_fast_hash(hashes);
  return true;
}

// The nonce a is random per call, and aG and aHP commit to it on two bases. rvII, the key image,
// is xx times the same H, which ties both bases to one secret.
bool device_default::mlsag_prepare(const rct::key &H, const rct::key &xx, rct::key &a, rct::key &aG, rct::key &aHP,
                                   rct::key &rvII)
{
  rct::skpkGen(a, aG);
  rct::scalarmultKey(aHP, H, a);
  rct::scalarmultKey(rvII, H, xx);
  return true;
}

bool device_default::mlsag_prepare(rct::key &a, rct::key &aG)
{
  rct::skpkGen(a, aG);
  return true;
}

// The hash is reduced to a scalar, so the challenge can go straight into the signing arithmetic.
bool device_default::mlsag_hash(const rct::keyV &long_message, rct::key &c)
{
  c = rct::hash_to_scalar(long_message);
  return true;
}

// Each row gives ss = alpha - c*xx modulo the group order: alpha 10, c 3 and xx 2 give 4. The
// caller sizes ss beforehand, as the loop writes in place.
bool device_default::mlsag_sign(const rct::key &c, const rct::keyV &xx, const rct::keyV &alpha, std::size_t rows,
                                std::size_t dsRows, rct::keyV &ss)
{
  // dsRows is checked but does not enter the arithmetic; all rows are signed alike.
  if (dsRows > rows)
    fail("dsRows greater than rows");
  if (xx.size() != rows)
    fail("xx size does not match rows");
  if (alpha.size() != rows)
    fail("alpha size does not match rows");
  if (ss.size() != rows)
    fail("ss size does not match rows");
  for (std::size_t j = 0; j < rows; ++j)
    sc_mulsub(ss[j].bytes, c.bytes, xx[j].bytes, alpha[j].bytes);
  return true;
}

bool device_default::clsag_prepare(const rct::key &p, const rct::key &z, rct::key &I, rct::key &D, const rct::key &H,
                                   rct::key &a, rct::key &aG, rct::key &aH)
{
  rct::skpkGen(a, aG);
  rct::scalarmultKey(aH, H, a);
  rct::scalarmultKey(I, H, p);
  rct::scalarmultKey(D, H, z);
  return true;
}

bool device_default::clsag_hash(const rct::keyV &data, rct::key &hash)
{
  hash = rct::hash_to_scalar(data);
  return true;
}

// Computes s = a - c*(mu_P*p + mu_C*z). With mu_P 2, p 3, mu_C 4 and z 1, t is 6 and then 10; c 2
// and a 25 give s = 5.
bool device_default::clsag_sign(const rct::key &c, const rct::key &a, const rct::key &p, const rct::key &z,
                                const rct::key &mu_P, const rct::key &mu_C, rct::key &s)
{
  // t combines both secrets, and with the public weights it would be enough to sign, so it lives
  // in a secret key type.
  secret_rct_key t;
  sc_mul(t.bytes, mu_P.bytes, p.bytes);
  // t is addend and destination at once, which works because sc_muladd loads its inputs before
  // writing.
  sc_muladd(t.bytes, mu_C.bytes, z.bytes, t.bytes);
  sc_mulsub(s.bytes, c.bytes, t.bytes, a.bytes);
  return true;
}
}  // namespace core
}  // namespace hw
