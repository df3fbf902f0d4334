// Refresh core: which outputs of a transaction are the wallet's, and what the
// wallet needs to own them (one-time keys, key images, amounts).
#include <algorithm>
#include <limits>
#include <mutex>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "ringct/rctSigs.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// One password request and one unlocker at a time, across every wallet.
std::mutex refresh_password_lock;

bool is_stake(const cryptonote::tx_out &o) { return std::holds_alternative<cryptonote::txout_to_stake>(o.target); }
} // namespace

// The amount of output i of a RingCT signature, 0 when it cannot be read.
std::uint64_t decodeRct(const rct::rctSig &rv, const crypto::key_derivation &derivation, unsigned int i,
                        rct::key &mask, hw::device &hwdev)
{
  // The holder wipes the shared scalar on every way out.
  crypto::secret_key scalar;
  // A failure in the device or the decoder ends as amount 0, just like an unsupported type.
  // scan_output relies on that: it skips an output with amount 0 instead of ending the whole scan.
  try
  {
    // The scalar depends on the output's position, so i must be the index within the transaction.
    // Another index would give a scalar that does not open this amount.
    hwdev.derivation_to_scalar(derivation, i, scalar);
    rct::key sk;
    std::copy(std::begin(scalar.data), std::end(scalar.data), std::begin(sk.bytes));
    // The object is declared after sk and so destroyed before it, while the bytes still exist. On
    // a normal return the amount has already been computed when the wipe runs.
    struct wipe_key
    {
      rct::key &k;
      ~wipe_key() { memwipe(k.bytes, sizeof(k.bytes)); }
    } wipe{sk};
    // Just the full type has its own decoder; the other listed types share the simple one. A new
    // signature type has to be added here, or its outputs read as 0 and are skipped.
    switch (rv.type)
    {
    case rct::rct_type_full:
      return rct::decodeRct(rv, sk, i, mask, hwdev);
    case rct::rct_type_simple:
    case rct::rct_type_bulletproof:
    case rct::rct_type_bulletproof2:
    case rct::rct_type_clsag:
    case rct::rct_type_bulletproof_plus:
      return rct::decodeRctSimple(rv, sk, i, mask, hwdev);
    default:
      MLOG_ERROR(category, "Unsupported rct type: " << static_cast<unsigned>(rv.type));
      return 0;
    }
  }
  catch (const std::exception &)
  {
    MLOG_ERROR(category, "Failed to decode input " << i);
    return 0;
  }
}

// Collects the public keys found in a transaction's extra field, leaving the derivations empty for
// a later step to fill. When coinbase scanning is off, or there are no outputs, the parsed fields
// are kept but no keys are listed.
void wallet2::cache_tx_data(const cryptonote::transaction &tx, const crypto::hash &txid, tx_cache_data &out) const
{
  // A fault in the extra field does not end the work as long as some fields were read before it,
  // since a usable key may be among them.
  if (!cryptonote::parse_tx_extra(tx.extra, out.tx_extra_fields))
  {
    MLOG_WARNING(category, "Transaction extra has unsupported format: " << txid);
    if (out.tx_extra_fields.empty())
      return;
  }

  const bool miner = cryptonote::is_coinbase(tx);
  if (miner && m_refresh_type == RefreshNoCoinbase)
    return;
  // One result slot is enough for a version 1 coinbase under RefreshOptimizeCoinbase. With 5
  // outputs, such a transaction gets 1 slot, while a version 2 coinbase or an ordinary transaction
  // gets 5.
  const std::size_t rec_size =
      miner && m_refresh_type == RefreshOptimizeCoinbase && tx.version < 2 ? 1 : tx.vout.size();
  if (tx.vout.empty())
    return;

  cryptonote::tx_extra_pub_key pub_key_field;
  // A transaction may carry more than one public key, so n counts up until no further field is
  // found. Each key gets its own row of result slots, all empty at first.
  for (std::size_t n = 0; cryptonote::find_tx_extra_field_by_type(out.tx_extra_fields, pub_key_field, n); ++n)
    out.primary.push_back({pub_key_field.pub_key, crypto::key_derivation{},
                           std::vector<std::optional<cryptonote::subaddress_receive_info>>(rec_size)});

  cryptonote::tx_extra_additional_pub_keys additional_field;
  // These keys belong to single outputs by position, so their order must be kept. They get no
  // result slots of their own.
  if (cryptonote::find_tx_extra_field_by_type(out.tx_extra_fields, additional_field))
    for (const crypto::public_key &key : additional_field.keys)
      out.additional.push_back({key, crypto::key_derivation{}, {}});
}

// Asks the device whether an output belongs to any of the wallet's subaddresses. The device is
// locked for the whole call, because the parse mode set here is state it shares with other users.
// Callers must test error before received.
void wallet2::check_acc_out_precomp(const cryptonote::tx_out &o, const crypto::key_derivation &derivation,
                                   const std::vector<crypto::key_derivation> &additional_derivations, std::size_t i,
                                   tx_scan_info_t &tx_scan_info) const
{
  hw::device &hwdev = m_account.get_keys().get_device();
  std::lock_guard<hw::device> lock(hwdev);
  hwdev.set_mode(hw::device::MODE_PARSE);
  crypto::public_key output_public_key;
  // On this way out received and money_transfered keep whatever the caller had in them; just the
  // error flag tells that they mean nothing.
  if (!cryptonote::get_output_public_key(o, output_public_key))
  {
    tx_scan_info.error = true;
    MLOG_ERROR(category, "wrong type id in transaction out");
    return;
  }
  // A match brings back the subaddress index and the derivation that fitted, either the main one
  // or the additional one for position i. scan_output needs both later.
  tx_scan_info.received = cryptonote::is_out_to_acc_precomp(m_subaddresses, output_public_key, derivation,
                                                            additional_derivations, i, hwdev,
                                                            cryptonote::get_output_view_tag(o));
  // This is the amount written openly in the output. A RingCT output has 0 here, and scan_output
  // decodes the real value afterwards.
  tx_scan_info.money_transfered = tx_scan_info.received ? o.amount : 0;
  tx_scan_info.error = false;
}

void wallet2::check_acc_out_precomp(const cryptonote::tx_out &o, const crypto::key_derivation &derivation,
                                   const std::vector<crypto::key_derivation> &additional_derivations, std::size_t i,
                                   const is_out_data *is_out_data, tx_scan_info_t &tx_scan_info) const
{
  // A stored answer is used where there is a slot for i, and an empty slot means the output is not
  // ours, so the slots must be filled beforehand. With 1 slot, output 0 is answered from the list
  // and output 1 is computed.
  if (is_out_data && i < is_out_data->received.size())
  {
    tx_scan_info.received = is_out_data->received[i];
    tx_scan_info.money_transfered = tx_scan_info.received ? o.amount : 0;
    tx_scan_info.error = false;
    return;
  }
  check_acc_out_precomp(o, derivation, additional_derivations, i, tx_scan_info);
}

// Checks outputs in turn but stops asking once one has matched, for callers that pass the same
// already_seen flag along. Received is reset first, so an early return cannot show the match of
// the previous output.
void wallet2::check_acc_out_precomp_once(const cryptonote::tx_out &o, const crypto::key_derivation &derivation,
                                        const std::vector<crypto::key_derivation> &additional_derivations,
                                        std::size_t i, const is_out_data *is_out_data, tx_scan_info_t &tx_scan_info,
                                        bool &already_seen) const
{
  tx_scan_info.received.reset();
  // Stake deposits are found as stake positions, never as received money.
  if (is_stake(o))
  {
    tx_scan_info.money_transfered = 0;
    tx_scan_info.error = false;
    return;
  }
  // Just received has been reset at this point; the error flag and the amount still hold their
  // earlier values.
  if (already_seen)
    return;
  check_acc_out_precomp(o, derivation, additional_derivations, i, is_out_data, tx_scan_info);
  if (tx_scan_info.received)
    already_seen = true;
}

// Tests an output against one given address and not against the subaddress table. The main
// derivation is tried first, then the additional one at the output's own position.
// found_derivation is written only on a match, so do not read it after false.
bool wallet2::is_out_to_acc(const cryptonote::account_public_address &address, const crypto::public_key &out_key,
                            const crypto::key_derivation &derivation,
                            const std::vector<crypto::key_derivation> &additional_derivations,
                            std::size_t output_index, const std::optional<crypto::view_tag> &view_tag,
                            crypto::key_derivation &found_derivation) const
{
  crypto::public_key derived_out_key;
  // The view tag is a cheap filter and can only rule an output out. Ownership is decided by
  // comparing the derived key with the output key below.
  if (cryptonote::out_can_be_to_acc(view_tag, derivation, output_index))
  {
    const bool r = crypto::derive_public_key(derivation, output_index, address.m_spend_public_key, derived_out_key);
    THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error, "Failed to derive public key");
    if (out_key == derived_out_key)
    {
      found_derivation = derivation;
      return true;
    }
  }
  if (additional_derivations.empty())
    return false;
  // Proof callers supply this list; one too short is no match, not a read past it.
  if (output_index >= additional_derivations.size())
  {
    MLOG_ERROR(category, "wrong number of additional derivations");
    return false;
  }
  // Additional derivations go by position, so output 3 is tried with entry 3 and no other.
  const crypto::key_derivation &additional = additional_derivations[output_index];
  if (cryptonote::out_can_be_to_acc(view_tag, additional, output_index))
  {
    const bool r = crypto::derive_public_key(additional, output_index, address.m_spend_public_key, derived_out_key);
    THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error, "Failed to derive public key");
    if (out_key == derived_out_key)
    {
      found_derivation = additional;
      return true;
    }
  }
  return false;
}

// Takes an output already recognized as ours, obtains its key image and amount, and adds it to the
// transaction's totals. tx_scan_info.received must be set, because it is read without a test. An
// output whose amount comes out as 0 is flagged and left out of outs, the totals and the count.
void wallet2::scan_output(const cryptonote::transaction &tx, bool miner_tx, std::size_t i,
                          tx_scan_info_t &tx_scan_info, int &received_count,
                          std::unordered_map<cryptonote::subaddress_index, std::uint64_t> &tx_money_got_in_outs,
                          std::vector<std::size_t> &outs, bool pool)
{
  THROW_WALLET_EXCEPTION_IF(i >= tx.vout.size(), error::wallet_internal_error, "Invalid vout index");

  // The spend key is needed for the key image: ask once per refresh.
  if (m_ask_password == 2 && !m_unattended && !m_watch_only && m_multisig_rescan_k.empty() &&
      !m_background_syncing)
  {
    std::lock_guard<std::mutex> lock(refresh_password_lock);
    // The test is made under the lock, so a caller that waited for another one's password finds
    // the unlocker in place and does not ask again.
    if (!m_encrypt_keys_after_refresh && !m_processing_background_cache)
    {
      std::optional<hoxa::wipeable_string> pwd;
      // Without a callback pwd stays empty, and the throw below reports that a password is needed.
      if (m_callback)
        pwd = m_callback->on_get_password(pool ? "output found in pool" : "output received");
      THROW_WALLET_EXCEPTION_IF(!pwd, error::password_needed,
                                tr("Password is needed to compute key image for incoming ostrel"));
      // A wrong password is turned into password_needed, the error the refresh loop passes
      // straight on. Any other type would be retried there.
      bool password_ok = true;
      try
      {
        verify_password_with_cached_key(*pwd);
      }
      catch (const error::invalid_password &)
      {
        password_ok = false;
      }
      THROW_WALLET_EXCEPTION_IF(!password_ok, error::password_needed,
                                tr("Invalid password: password is needed to compute key image for incoming ostrel"));
      // Keeping the unlocker in a member holds the spend key open for later outputs as well. The
      // exit guards of the refresh and of the pool updates release it.
      m_encrypt_keys_after_refresh = std::make_shared<wallet_keys_unlocker>(*this, true, *pwd);
    }
  }

  crypto::public_key output_public_key;
  THROW_WALLET_EXCEPTION_IF(!cryptonote::get_output_public_key(tx.vout[i], output_public_key),
                            error::wallet_internal_error, "Failed to get output public key");

  // No key image is computed in these modes. The public half is real, but the secret key and the
  // key image are null placeholders that later code must not take for the true values.
  if (m_multisig || m_background_syncing)
  {
    tx_scan_info.in_ephemeral.pub = output_public_key;
    tx_scan_info.in_ephemeral.sec = crypto::null_skey;
    tx_scan_info.ki = crypto::key_image{};
  }
  else
  {
    const bool r = cryptonote::generate_key_image_helper_precomp(
        m_account.get_keys(), output_public_key, tx_scan_info.received->derivation, i, tx_scan_info.received->index,
        tx_scan_info.in_ephemeral, tx_scan_info.ki, m_account.get_keys().get_device());
    THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error, "Failed to generate key image");
    // The public key made from our secret must equal the one in the output. A mismatch throws
    // before any total has changed.
    THROW_WALLET_EXCEPTION_IF(tx_scan_info.in_ephemeral.pub != output_public_key, error::wallet_internal_error,
                              "key_image generated ephemeral public key not matched with output_key");
  }

  // Counting one output twice would inflate the balance, for instance when two transaction keys
  // lead to the same output.
  THROW_WALLET_EXCEPTION_IF(std::find(outs.begin(), outs.end(), i) != outs.end(), error::wallet_internal_error,
                            "Same output cannot be added twice");
  // A coinbase amount is public, so 0 there is final. For other transactions 0 means the amount is
  // hidden, and the derivation that matched the output is the one that opens it.
  if (tx_scan_info.money_transfered == 0 && !miner_tx)
    tx_scan_info.money_transfered = tools::decodeRct(tx.rct_signatures, tx_scan_info.received->derivation,
                                                     static_cast<unsigned>(i), tx_scan_info.mask,
                                                     m_account.get_keys().get_device());
  if (tx_scan_info.money_transfered == 0)
  {
    MLOG_ERROR(category, "Invalid output amount, skipping");
    tx_scan_info.error = true;
    return;
  }
  outs.push_back(i);
  // The limit is tested by subtraction, because the sum itself could wrap. With 10 already
  // received, an amount of the maximum minus 10 is refused and the maximum minus 11 passes. The
  // lookup creates a 0 entry for a subaddress not met before.
  THROW_WALLET_EXCEPTION_IF(tx_money_got_in_outs[tx_scan_info.received->index] >=
                                std::numeric_limits<uint64_t>::max() - tx_scan_info.money_transfered,
                            error::wallet_internal_error, "Overflow in received amounts");
  tx_money_got_in_outs[tx_scan_info.received->index] += tx_scan_info.money_transfered;
  tx_scan_info.amount = tx_scan_info.money_transfered;
  ++received_count;
}

// Finds which public key of a transaction leads to an output of this wallet. With a single key
// there is no choice, so it returns at once without asking the device. With several, each key is
// tried on all outputs, and the first that matches wins.
crypto::public_key wallet2::get_tx_pub_key_from_received_outs(const transfer_details &td) const
{
  std::vector<cryptonote::tx_extra_field> tx_extra_fields;
  // A partly parsed extra still gives the keys before the fault.
  cryptonote::parse_tx_extra(td.m_tx.extra, tx_extra_fields);

  cryptonote::tx_extra_pub_key pub_key_field;
  THROW_WALLET_EXCEPTION_IF(!find_tx_extra_field_by_type(tx_extra_fields, pub_key_field, 0),
                            error::wallet_internal_error, "Public key wasn't found in the transaction extra");
  // The first key is saved now because the search for a second one uses the same field variable.
  const crypto::public_key tx_pub_key = pub_key_field.pub_key;
  if (!cryptonote::find_tx_extra_field_by_type(tx_extra_fields, pub_key_field, 1))
    return tx_pub_key;

  hw::device &hwdev = m_account.get_keys().get_device();
  // The list stays empty, so outputs are matched by the main keys alone.
  const std::vector<crypto::key_derivation> no_additional;
  for (std::size_t n = 0; cryptonote::find_tx_extra_field_by_type(tx_extra_fields, pub_key_field, n); ++n)
  {
    crypto::key_derivation derivation;
    const bool r = hwdev.generate_key_derivation(pub_key_field.pub_key, m_account.get_keys().m_view_secret_key,
                                                 derivation);
    THROW_WALLET_EXCEPTION_IF(!r, error::wallet_internal_error, "Failed to generate key derivation");
    for (std::size_t i = 0; i < td.m_tx.vout.size(); ++i)
    {
      // A fresh result for each output keeps one output's match or error from being read as the
      // next one's.
      tx_scan_info_t tx_scan_info;
      check_acc_out_precomp(td.m_tx.vout[i], derivation, no_additional, i, tx_scan_info);
      if (!tx_scan_info.error && tx_scan_info.received)
        return pub_key_field.pub_key;
    }
  }
  // No key matched, so the first key in the extra field is the answer. A caller cannot tell this
  // from a real match.
  return tx_pub_key;
}
} // namespace tools
