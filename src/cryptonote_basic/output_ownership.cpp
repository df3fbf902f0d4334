/*
 * Decides which transaction outputs belong to an account and rebuilds the one-time key pair and
 * key image of an owned output. A transaction public key and the view secret key give a
 * derivation, which together with the output index gives a view tag and a one-time key. When the
 * main transaction key does not match, the additional key at the output's own index is tried. One
 * path compares derived keys for the main address, while the precomputed path recovers a spend key
 * and looks it up among subaddresses. The key image helper runs that lookup and hands on the
 * derivation that matched.
 */
#include <sodium/crypto_verify_32.h>

#include <stdexcept>

#include "crypto/crypto-ops.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr char category[] = "cn";

// A one-time scalar on the stack: registered as secret memory while alive and
// wiped on every way out.
using scratch_secret = crypto::secret_key;

// Adds subaddress_pub to sum in place. Both encodings must decode to curve points, otherwise it
// throws and sum stays as it was.
void add_public_key(crypto::public_key &sum, const crypto::public_key &subaddress_pub)
{
  ge_p3 a, b;
  ge_cached bc;
  ge_p1p1 r;
  const auto fail = [](int line) {
    const std::string message = "ge_frombytes_vartime failed at " + std::to_string(line);
    MLOG_WARNING(category, message);
    throw std::runtime_error(message);
  };
  if (ge_frombytes_vartime(&b, reinterpret_cast<const unsigned char *>(subaddress_pub.data)) != 0)
    fail(96);
  if (ge_frombytes_vartime(&a, reinterpret_cast<const unsigned char *>(sum.data)) != 0)
    fail(97);
  // ge_add wants its second operand in cached form and returns an intermediate form, which has to
  // be converted before it can be encoded.
  ge_p3_to_cached(&bc, &b);
  ge_add(&r, &a, &bc);
  ge_p3 s;
  ge_p1p1_to_p3(&s, &r);
  ge_p3_tobytes(reinterpret_cast<unsigned char *>(sum.data), &s);
}
}  // namespace

bool get_output_public_key(const tx_out &out, crypto::public_key &output_public_key)
{
  // The output parameter is written only when the target is one of the three kinds that hold a
  // key, so callers must test the result before using it.
  if (const auto *k = std::get_if<txout_to_key>(&out.target))
    output_public_key = k->key;
  else if (const auto *t = std::get_if<txout_to_tagged_key>(&out.target))
    output_public_key = t->key;
  else if (const auto *s = std::get_if<txout_to_stake>(&out.target))
    output_public_key = s->key;
  else
  {
    MLOG_ERROR(category, "Unexpected output target type found: " << alternative_name(out.target));
    return false;
  }
  return true;
}

std::optional<crypto::view_tag> get_output_view_tag(const tx_out &out)
{
  // Only tagged outputs carry a tag. The empty result for other kinds is what makes
  // out_can_be_to_acc let them through.
  if (const auto *t = std::get_if<txout_to_tagged_key>(&out.target))
    return t->view_tag;
  return std::nullopt;
}

bool out_can_be_to_acc(const std::optional<crypto::view_tag> &view_tag_opt, const crypto::key_derivation &derivation,
                       size_t output_index, hw::device *hwdev)
{
  // Without a tag nothing can be ruled out, so the answer is "possible" and the caller has to do
  // the full key check.
  if (!view_tag_opt)
    return true;
  crypto::view_tag derived;
  // A null device selects the software derivation; a given device can fail, which counts as no
  // match.
  if (hwdev)
  {
    if (!hwdev->derive_view_tag(derivation, output_index, derived))
    {
      MLOG_ERROR(category, "Failed to derive view tag");
      return false;
    }
  }
  else
    crypto::derive_view_tag(derivation, output_index, derived);
  // Equal tags do not prove ownership. The tag is a cheap filter that spares the key derivation
  // for outputs that differ.
  return view_tag_opt->data == derived.data;
}

bool is_out_to_acc(const account_keys &acc, const crypto::public_key &output_public_key,
                   const crypto::public_key &tx_pub_key, const std::vector<crypto::public_key> &additional_tx_pub_keys,
                   size_t output_index, const std::optional<crypto::view_tag> &view_tag_opt)
{
  // Checks against the account's main spend public key only; outputs to subaddresses are found by
  // is_out_to_acc_precomp. A device failure ends the search with false, just as a mismatch at the
  // end does, and only the log tells them apart.
  hw::device &hwdev = acc.get_device();
  crypto::key_derivation derivation;
  if (!hwdev.generate_key_derivation(tx_pub_key, acc.m_view_secret_key, derivation))
  {
    MLOG_ERROR(category, "Failed to generate key derivation");
    return false;
  }
  crypto::public_key pk;
  // A wrong tag or a different key is not final here: the output may have been made with an
  // additional key, so control falls through to the second attempt.
  if (out_can_be_to_acc(view_tag_opt, derivation, output_index, &hwdev))
  {
    if (!hwdev.derive_public_key(derivation, output_index, acc.m_account_address.m_spend_public_key, pk))
    {
      MLOG_ERROR(category, "Failed to derive public key");
      return false;
    }
    if (pk == output_public_key)
      return true;
  }
  if (additional_tx_pub_keys.empty())
    return false;
  // Additional keys are matched to outputs by position, so an index beyond the list means the list
  // does not fit this transaction.
  if (output_index >= additional_tx_pub_keys.size())
  {
    MLOG_ERROR(category, "wrong number of additional tx pubkeys");
    return false;
  }
  // Overwrites the first derivation. The view tag depends on the derivation, so it has to be
  // tested again before the key is derived.
  if (!hwdev.generate_key_derivation(additional_tx_pub_keys[output_index], acc.m_view_secret_key, derivation))
  {
    MLOG_ERROR(category, "Failed to generate key derivation");
    return false;
  }
  if (!out_can_be_to_acc(view_tag_opt, derivation, output_index, &hwdev))
    return false;
  if (!hwdev.derive_public_key(derivation, output_index, acc.m_account_address.m_spend_public_key, pk))
  {
    MLOG_ERROR(category, "Failed to derive public key");
    return false;
  }
  return pk == output_public_key;
}

namespace
{
// Keeps a mismatch apart from a device failure: after not_found the caller may try the additional
// derivation, after failed it stops.
enum class match
{
  found,
  not_found,
  failed
};

// The view-tag check, then the spend key the output was made for, looked up
// in the table.
match match_subaddress(const subaddress_map &subaddresses, const crypto::public_key &out_key,
                       const crypto::key_derivation &derivation, size_t output_index, hw::device &hwdev,
                       const std::optional<crypto::view_tag> &view_tag_opt, subaddress_index &index)
{
  if (!out_can_be_to_acc(view_tag_opt, derivation, output_index, &hwdev))
    return match::not_found;
  crypto::public_key subaddress_spendkey;
  // Works backwards from the output key to the spend key it was built from. One map lookup then
  // covers every known subaddress, with no need to derive a key for each of them.
  if (!hwdev.derive_subaddress_public_key(out_key, derivation, output_index, subaddress_spendkey))
  {
    MLOG_ERROR(category, "Failed to derive subaddress public key");
    return match::failed;
  }
  const auto found = subaddresses.find(subaddress_spendkey);
  if (found == subaddresses.end())
    return match::not_found;
  // Written only on a match, so the caller's index stays unchanged in the other two cases.
  index = found->second;
  return match::found;
}
}  // namespace

std::optional<subaddress_receive_info>
is_out_to_acc_precomp(const subaddress_map &subaddresses, const crypto::public_key &out_key,
                      const crypto::key_derivation &derivation,
                      const std::vector<crypto::key_derivation> &additional_derivations, size_t output_index,
                      hw::device &hwdev, const std::optional<crypto::view_tag> &view_tag_opt)
{
  subaddress_index index{};
  match m = match_subaddress(subaddresses, out_key, derivation, output_index, hwdev, view_tag_opt, index);
  // The derivation is returned with the index because the one-time secret must later be built from
  // the same derivation that matched.
  if (m == match::found)
    return subaddress_receive_info{index, derivation};
  // The order matters: a device failure ends the search even when additional derivations exist.
  if (m == match::failed || additional_derivations.empty())
    return std::nullopt;
  if (output_index >= additional_derivations.size())
  {
    MLOG_ERROR(category, "wrong number of additional derivations");
    return std::nullopt;
  }
  const crypto::key_derivation &additional = additional_derivations[output_index];
  m = match_subaddress(subaddresses, out_key, additional, output_index, hwdev, view_tag_opt, index);
  if (m == match::found)
    return subaddress_receive_info{index, additional};
  return std::nullopt;
}

bool lookup_acc_outs(const account_keys &acc, const transaction &tx, const crypto::public_key &tx_pub_key,
                     const std::vector<crypto::public_key> &additional_tx_pub_keys, std::vector<size_t> &outs,
                     uint64_t &money_transfered)
{
  // Either there are no additional keys or there is exactly one per output. This is settled before
  // any result is touched.
  if (!additional_tx_pub_keys.empty() && additional_tx_pub_keys.size() != tx.vout.size())
  {
    MLOG_ERROR(category, "wrong number of additional pubkeys");
    return false;
  }
  // The total restarts at zero, while outs is only appended to, so indexes already in the vector
  // stay in front of the new ones.
  money_transfered = 0;
  for (size_t i = 0; i < tx.vout.size(); ++i)
  {
    const tx_out &o = tx.vout[i];
    crypto::public_key output_public_key;
    if (!get_output_public_key(o, output_public_key))
    {
      MLOG_ERROR(category, "unable to get output public key from transaction out");
      // An unknown target kind aborts the scan, leaving in outs and money_transfered what was
      // found up to that output.
      return false;
    }
    if (is_out_to_acc(acc, output_public_key, tx_pub_key, additional_tx_pub_keys, i, get_output_view_tag(o)))
    {
      outs.push_back(i);
      money_transfered += o.amount;
    }
  }
  return true;
}

bool lookup_acc_outs(const account_keys &acc, const transaction &tx, std::vector<size_t> &outs,
                     uint64_t &money_transfered)
{
  const crypto::public_key tx_pub_key = get_tx_pub_key_from_extra(tx.extra);
  // A missing transaction key gives false before the results are touched. This differs from a
  // completed scan that found nothing, which returns true with a total of zero.
  if (tx_pub_key == crypto::null_pkey)
    return false;
  return lookup_acc_outs(acc, tx, tx_pub_key, get_additional_tx_pub_keys_from_extra(tx.extra), outs,
                         money_transfered);
}

void set_tx_out(uint64_t amount, const crypto::public_key &output_public_key, bool use_view_tags,
                const crypto::view_tag &view_tag, tx_out &out)
{
  out.amount = amount;
  // The tag argument has no effect when use_view_tags is false, because the untagged target has no
  // place for it.
  if (use_view_tags)
    out.target = txout_to_tagged_key{output_public_key, view_tag};
  else
    out.target = txout_to_key{output_public_key};
}

bool generate_key_image_helper(const account_keys &ack, const subaddress_map &subaddresses,
                               const crypto::public_key &out_key, const crypto::public_key &tx_public_key,
                               const std::vector<crypto::public_key> &additional_tx_public_keys,
                               size_t real_output_index, keypair &in_ephemeral, crypto::key_image &ki,
                               hw::device &hwdev)
{
  crypto::key_derivation recv_derivation;
  if (!hwdev.generate_key_derivation(tx_public_key, ack.m_view_secret_key, recv_derivation))
  {
    MLOG_WARNING(category, "key image helper: failed to generate_key_derivation(" << key_text(tx_public_key)
                                                                                  << ", <viewkey>)");
    // A first byte of 1 followed by zeros encodes the identity point. With this well-formed
    // placeholder the search can go on and still match through an additional key.
    std::memset(&recv_derivation, 0, sizeof(recv_derivation));
    recv_derivation.data[0] = 1;
  }
  std::vector<crypto::key_derivation> additional_recv_derivations;
  for (const crypto::public_key &additional : additional_tx_public_keys)
  {
    crypto::key_derivation d;
    if (hwdev.generate_key_derivation(additional, ack.m_view_secret_key, d))
      additional_recv_derivations.push_back(d);
    else
      MLOG_WARNING(category, "key image helper: failed to generate_key_derivation(" << key_text(additional)
                                                                                    << ", <viewkey>)");
  }
  const std::optional<subaddress_receive_info> info = is_out_to_acc_precomp(
      subaddresses, out_key, recv_derivation, additional_recv_derivations, real_output_index, hwdev);
  // Without a match there is neither a derivation nor a subaddress index to build the secret from,
  // so in_ephemeral and ki are left alone.
  if (!info)
  {
    MLOG_ERROR(category, "key image helper: given output pubkey doesn't seem to belong to this address");
    return false;
  }
  return generate_key_image_helper_precomp(ack, out_key, info->derivation, real_output_index, info->index,
                                           in_ephemeral, ki, hwdev);
}

bool generate_key_image_helper_precomp(const account_keys &ack, const crypto::public_key &out_key,
                                       const crypto::key_derivation &recv_derivation, size_t real_output_index,
                                       const subaddress_index &received_index, keypair &in_ephemeral,
                                       crypto::key_image &ki, hw::device &hwdev)
{
  // When the device reports success, its key pair and image are taken as final and everything
  // below is skipped, including the comparison with out_key.
  if (hwdev.compute_key_image(ack, out_key, recv_derivation, real_output_index, received_index, in_ephemeral, ki))
    return true;

  // crypto_verify_32 returns 0 for equal inputs and takes the same time whatever they hold, so
  // comparing the secret key does not leak it through timing. Equality with null_skey means that
  // no spend secret is at hand.
  if (crypto_verify_32(reinterpret_cast<const unsigned char *>(ack.m_spend_secret_key.data),
                       reinterpret_cast<const unsigned char *>(crypto::null_skey.data)) == 0)
  {
    in_ephemeral.pub = out_key;
    in_ephemeral.sec = crypto::null_skey;
    // This image comes from null_skey and not from the output's real one-time secret, so it must
    // not be used to detect whether the output was spent, although the function returns true.
    hwdev.generate_key_image(in_ephemeral.pub, in_ephemeral.sec, ki);
    return true;
  }

  scratch_secret spend_skey;
  // With multisig keys, the sum of the shares modulo the group order takes the place of the
  // account's spend secret.
  if (ack.m_multisig_keys.empty())
    spend_skey = ack.m_spend_secret_key;
  else
    for (const crypto::secret_key &share : ack.m_multisig_keys)
      sc_add(reinterpret_cast<unsigned char *>(spend_skey.data), reinterpret_cast<const unsigned char *>(spend_skey.data),
             reinterpret_cast<const unsigned char *>(share.data));

  scratch_secret scalar_step1;
  // Adds the scalar hashed from the derivation and output index to the spend secret. For the main
  // address this is already the one-time secret.
  hwdev.derive_secret_key(recv_derivation, real_output_index, spend_skey, scalar_step1);

  // Declared outside the branch because the multisig path below needs it again for the public
  // side.
  scratch_secret subaddr_sk;
  const bool subaddress = !received_index.is_zero();
  if (subaddress)
  {
    subaddr_sk = hwdev.get_subaddress_secret_key(ack.m_view_secret_key, received_index);
    scratch_secret scalar_step2;
    // A subaddress spend key is the main one plus an offset that depends on the index, so the
    // one-time secret needs the same offset.
    hwdev.sc_secret_add(scalar_step2, scalar_step1, subaddr_sk);
    in_ephemeral.sec = scalar_step2;
  }
  else
    in_ephemeral.sec = scalar_step1;

  if (ack.m_multisig_keys.empty())
  {
    // Computing the public key from the secret makes the later comparison with out_key a proof
    // that the secret fits the output.
    if (!hwdev.secret_key_to_public_key(in_ephemeral.sec, in_ephemeral.pub))
    {
      MLOG_ERROR(category, "Failed to derive public key");
      return false;
    }
  }
  else
  {
    // The local shares need not add up to the whole spend secret, so the public key is derived
    // from the account's spend public key instead. in_ephemeral.sec may then be only part of the
    // secret behind in_ephemeral.pub.
    if (!hwdev.derive_public_key(recv_derivation, real_output_index, ack.m_account_address.m_spend_public_key,
                                 in_ephemeral.pub))
    {
      MLOG_ERROR(category, "Failed to derive public key");
      return false;
    }
    if (subaddress)
    {
      crypto::public_key subaddr_pk;
      if (!hwdev.secret_key_to_public_key(subaddr_sk, subaddr_pk))
      {
        MLOG_ERROR(category, "Failed to derive public key");
        return false;
      }
      // Mirrors the secret-side offset on the public key; without it, multisig outputs to
      // subaddresses would fail the comparison below.
      add_public_key(in_ephemeral.pub, subaddr_pk);
    }
  }

  // Must come before the image is made, since an image for the wrong key would be useless. On
  // failure in_ephemeral has already been overwritten and must be ignored.
  if (in_ephemeral.pub != out_key)
  {
    MLOG_ERROR(category, "key image helper precomp: given output pubkey doesn't match the derived one");
    return false;
  }
  hwdev.generate_key_image(in_ephemeral.pub, in_ephemeral.sec, ki);
  return true;
}
}  // namespace cryptonote
