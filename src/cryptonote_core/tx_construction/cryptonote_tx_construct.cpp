/*
 * Builds a transaction from chosen sources and destinations and signs it, as version 1 with ring
 * signatures or version 2 with RingCT. Control passes from the public entry points, which supply
 * the transaction keys, into one shared routine that fills the extra field, inputs and outputs and
 * then hands over to the signer for the version. Inputs, their one-time secrets and their sources
 * are kept in the same order throughout, because the signers match them by position. The prefix
 * must be complete before signing, since its hash is what gets signed. Failures are mostly logged
 * and returned as false, and the transaction may then be partly filled.
 */
#include <sodium/crypto_verify_32.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <sstream>

#include "common/apply_permutation.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_construct_internal.h"
#include "cryptonote_core/log_categories.h"
#include "device/device.h"
#include "hoxa/checked_math.h"
#include "hoxa/hex.h"
#include "hoxa/hex_stream.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"
#include "ringct/rctSigs.h"
#include "serialization/cryptonote_types.h"

namespace cryptonote
{
namespace
{
// Byte limit on the finished extra field, tested after the public keys are added and the fields
// sorted: 1060 bytes pass, 1061 fail.
constexpr std::size_t max_extra = 1060;

// Used for the two keys in the mismatch log, so that they can be compared as bare hex text.
template <class T> std::string plain_hex(const T &v)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(v));
}

// The one-time key pair of a spent output; its secret half is page-locked
// and wiped wherever the entry goes.
struct input_generation_context_data
{
  // The public half is compared with the output being spent; the secret half later signs for that
  // input.
  keypair in_ephemeral;
};

// True when one shared transaction public key cannot serve the payees, that is, when a subaddress
// is paid beside another address. Counts of standard and subaddress payees (1,1) and (0,2) need
// extra keys; (3,0) and (0,1) do not.
bool need_additional_keys(std::size_t num_std, std::size_t num_sub)
{
  return num_sub >= 1 && (num_std >= 1 || num_sub >= 2);
}

using hoxa::add_overflows;

// The payment-id nonce: encrypts a given 8-byte id for the single payee, or
// adds an encrypted dummy when one payee and change are all there is.
bool payment_id_rules(transaction &tx, const std::vector<tx_destination_entry> &destinations,
                      const std::optional<account_public_address> &change_addr, const crypto::secret_key &tx_key,
                      hw::device &hwdev)
{
  // False stops the construction and is kept for a given id that cannot be encrypted. An extra
  // field that does not parse, or a dummy that cannot be made, is logged and the transaction goes
  // on without it.
  std::vector<tx_extra_field> fields;
  if (!parse_tx_extra(tx.extra, fields))
  {
    MLOG_WARNING(serialization_log, "Failed to parse tx extra");
    return true;
  }
  tx_extra_nonce nonce;
  crypto::hash8 payment_id8{};
  crypto::hash payment_id{};
  const bool has_nonce = find_tx_extra_field_by_type(fields, nonce);
  if (has_nonce && get_encrypted_payment_id_from_tx_extra_nonce(nonce.nonce, payment_id8))
  {
    MLOG_DEBUG(serialization_log, "Encrypting payment id " << hoxa::formatted_hex(payment_id8));
    const crypto::public_key view_key_pub = get_destination_view_key_pub(destinations, change_addr);
    // A null key means that no single payee could be picked to encrypt for. The caller asked for
    // this id to be delivered, so this is an error here, while the dummy case below tolerates it.
    if (view_key_pub == crypto::public_key{})
    {
      MLOG_ERROR(serialization_log, "Destinations have to have exactly one output to support encrypted payment ids");
      return false;
    }
    if (!hwdev.encrypt_payment_id(payment_id8, view_key_pub, tx_key))
    {
      MLOG_ERROR(serialization_log, "Failed to encrypt payment id");
      return false;
    }
    std::string extra_nonce;
    set_encrypted_payment_id_to_tx_extra_nonce(extra_nonce, payment_id8);
    // The old nonce still holds the id in the clear. It has to go before the encrypted one is
    // added, or the extra field would carry both.
    remove_field_from_tx_extra(tx.extra, typeid(tx_extra_nonce));
    if (!add_extra_nonce_to_tx_extra(tx.extra, extra_nonce))
    {
      MLOG_ERROR(serialization_log, "Failed to add encrypted payment id to tx extra");
      return false;
    }
    MLOG_INFO(serialization_log, "Encrypted payment ID: " << hoxa::formatted_hex(payment_id8));
    return true;
  }
  // An unencrypted 32-byte id is left in the extra field as the caller gave it, and no dummy is
  // added beside it.
  if (has_nonce && get_payment_id_from_tx_extra_nonce(nonce.nonce, payment_id))
    return true;
  // The count includes change, so two destinations still get a dummy and three do not.
  if (destinations.size() > 2)
    return true;
  const crypto::public_key view_key_pub = get_destination_view_key_pub(destinations, change_addr);
  if (view_key_pub == crypto::public_key{})
  {
    MLOG_ERROR(serialization_log, "Failed to get key to encrypt dummy payment id with");
    return true;
  }
  // The dummy takes the same path through encryption and nonce encoding as a real id, so the
  // resulting field has the same form.
  crypto::hash8 dummy{};
  hwdev.encrypt_payment_id(dummy, view_key_pub, tx_key);
  std::string extra_nonce;
  set_encrypted_payment_id_to_tx_extra_nonce(extra_nonce, dummy);
  if (!add_extra_nonce_to_tx_extra(tx.extra, extra_nonce))
    MLOG_ERROR(serialization_log, "Failed to add dummy encrypted payment id to tx extra");
  return true;
}

// Logs the reason and yields false, so that a caller can report and leave in one return statement.
bool fail(const std::string &text)
{
  MLOG_ERROR(serialization_log, text);
  return false;
}

// Hashes and serialises the signed transaction for the log. Both signers drop the cached hashes
// straight after calling it, so that none computed here stays with the result.
void log_created(const transaction &tx, const std::string &ring_report)
{
  MLOG_INFO("construct_tx", "transaction_created: " << hoxa::formatted_hex(get_transaction_hash(tx)) << "\n"
                                                    << obj_to_json_str(tx) << "\n"
                                                    << ring_report);
}

// Version 2: the RingCT signature over the prefix with cleared amounts.
bool sign_rct(transaction &tx, const std::vector<tx_source_entry> &sources,
              const std::vector<input_generation_context_data> &contexts, const std::vector<rct::key> &amount_keys,
              const rct::RCTConfig &rct_config, const std::vector<std::uint16_t> *terms, hw::device &hwdev)
{
  // The full form is left for a single source with borromean range proofs; several sources, or
  // another proof type, take the simple form. The choice also decides the layout of the ring
  // matrix below.
  const bool use_simple = sources.size() > 1 || rct_config.range_proof_type != rct::RangeProofType::borromean;
  rct::ctkeyV inSk;
  // Runs on each way out of the function, exceptions included, and clears the input secrets and
  // masks.
  const auto wipe = hoxa::misc_utils::create_scope_leave_handler(
      [&inSk] { memwipe(inSk.data(), inSk.size() * sizeof(rct::ctkey)); });
  // Room for all entries is taken up front: a vector that grew would leave copies of the secrets
  // in freed memory that the wipe above does not reach.
  inSk.reserve(sources.size());
  std::vector<std::uint64_t> inamounts, outamounts;
  std::vector<unsigned int> index;
  std::uint64_t amount_in = 0, amount_out = 0;
  for (std::size_t i = 0; i < sources.size(); ++i)
  {
    rct::ctkey k;
    std::memcpy(k.dest.bytes, &contexts[i].in_ephemeral.sec, 32);
    k.mask = sources[i].mask;
    inSk.push_back(k);
    // The local copy holds the same secret as the vector entry and is outside the scope handler's
    // reach, so it is cleared in each round.
    memwipe(&k, sizeof(k));
    inamounts.push_back(sources[i].amount);
    index.push_back(static_cast<unsigned int>(sources[i].real_output));
    // This sum and the output sum below cannot wrap, because the caller has already added the same
    // amounts with overflow checks.
    amount_in += sources[i].amount;
  }
  rct::keyV destinations;
  for (const tx_out &out : tx.vout)
  {
    crypto::public_key pk;
    get_output_public_key(out, pk);
    rct::key k;
    std::memcpy(k.bytes, &pk, 32);
    destinations.push_back(k);
    outamounts.push_back(out.amount);
    amount_out += out.amount;
  }
  rct::ctkeyM mixRing;
  if (use_simple)
  {
    // The simple form wants one row per input: two inputs with rings of 16 give two rows of 16
    // members.
    mixRing.resize(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
      for (const tx_source_entry::output_entry &m : sources[i].outputs)
        mixRing[i].push_back(m.second);
  }
  else
  {
    // The full form is turned the other way, with one row per ring position and one column per
    // input. With its single source, a ring of 11 gives 11 rows of one member.
    mixRing.resize(sources[0].outputs.size());
    for (std::size_t r = 0; r < mixRing.size(); ++r)
      for (const tx_source_entry &src : sources)
        mixRing[r].push_back(src.outputs[r].second);
    // genRct has no fee argument, unlike the simple calls, so the fee travels as one extra amount
    // after the outputs. Inputs of 100 and outputs of 90 append 10.
    if (amount_in > amount_out)
      outamounts.push_back(amount_in - amount_out);
  }

  // The true amounts were copied above, so the prefix can now be cleared. This must happen before
  // hashing, because the hash covers these fields. Inputs whose source is not RingCT keep their
  // visible amount.
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i].rct)
      std::visit([](auto &in) {
        if constexpr (std::is_same_v<std::decay_t<decltype(in)>, txin_to_key>)
          in.amount = 0;
      }, tx.vin[i]);
  // A stake output still shows its value afterwards, because its principal is stored in the target
  // and not in this field.
  for (tx_out &out : tx.vout)
    out.amount = 0;

  // The signature commits to this hash, so nothing in the prefix may change from here on.
  crypto::hash prefix_hash;
  hwdev.get_transaction_prefix_hash(tx, prefix_hash);
  rct::key message;
  std::memcpy(message.bytes, &prefix_hash, 32);
  rct::ctkeyV outSk;
  if (terms)
  {
    // One flag per output, true where the term is not zero: terms 0, 90, 0 give false, true,
    // false. The terms must already be in the order of the outputs, shuffle included.
    std::vector<bool> flags;
    for (const std::uint16_t t : *terms)
      flags.push_back(t != 0);
    tx.rct_signatures =
        rct::genRctSimpleWithPublicOutputs(message, inSk, destinations, inamounts, outamounts, amount_in - amount_out,
                                           mixRing, amount_keys, index, outSk, rct_config, hwdev, flags);
  }
  else if (use_simple)
    tx.rct_signatures = rct::genRctSimple(message, inSk, destinations, inamounts, outamounts, amount_in - amount_out,
                                          mixRing, amount_keys, index, outSk, rct_config, hwdev);
  else
    tx.rct_signatures = rct::genRct(message, inSk, destinations, outamounts, mixRing, amount_keys,
                                    static_cast<unsigned int>(sources[0].real_output), outSk, rct_config, hwdev);
  // The output secrets are not needed once the signature exists; wiping them before the size check
  // covers the failing return too.
  memwipe(outSk.data(), outSk.size() * sizeof(rct::ctkey));
  if (outSk.size() != tx.vout.size())
    return fail("outSk size does not match vout");
  log_created(tx, "");
  tx.invalidate_hashes();
  return true;
}

// Version 1: a classic ring signature per input.
bool sign_v1(transaction &tx, const account_keys &sender, const std::vector<tx_source_entry> &sources,
             const std::vector<input_generation_context_data> &contexts)
{
  // With a null spend key nothing is signed, but each input still gets its signature slots, so the
  // transaction keeps its full shape.
  const bool null_key = sender.m_spend_secret_key == crypto::secret_key{};
  if (null_key)
    MLOG_DEBUG(serialization_log, "Null secret key, skipping signatures");
  // The prefix does not contain the signatures, so one hash serves all inputs and stays valid
  // while signatures are appended.
  const crypto::hash prefix_hash = get_transaction_prefix_hash(tx);
  std::ostringstream report;
  for (std::size_t i = 0; i < sources.size(); ++i)
  {
    std::vector<crypto::public_key> keys;
    for (const tx_source_entry::output_entry &m : sources[i].outputs)
    {
      crypto::public_key pk;
      std::memcpy(&pk, m.second.dest.bytes, 32);
      keys.push_back(pk);
    }
    // These pointers refer into the vector of keys, so they are taken after it is complete; a
    // later push could move the keys and leave them dangling.
    std::vector<const crypto::public_key *> pubs;
    for (const crypto::public_key &k : keys)
      pubs.push_back(&k);
    // One signature per ring member, so the vector is as long as the ring.
    tx.signatures.emplace_back(keys.size());
    std::vector<crypto::signature> &sigs = tx.signatures.back();
    // The key image, the secret and the real position must belong to the same input, which holds
    // because the caller reorders inputs, contexts and sources together.
    if (!null_key)
      crypto::generate_ring_signature(prefix_hash, std::get<txin_to_key>(tx.vin[i]).k_image, pubs.data(), pubs.size(),
                                      contexts[i].in_ephemeral.sec, sources[i].real_output, sigs.data());
    report << "pub_keys:\n";
    for (const crypto::public_key &k : keys)
      report << hoxa::formatted_hex(k) << "\n";
    report << "signatures:\n";
    for (const crypto::signature &s : sigs)
      report << hoxa::formatted_hex(s) << "\n";
    report << "prefix_hash:" << hoxa::formatted_hex(prefix_hash) << "\n";
    report << "real_output: " << sources[i].real_output << "\n";
  }
  log_created(tx, report.str());
  tx.invalidate_hashes();
  return true;
}
} // namespace

namespace detail
{
// The common builder behind the entry points. It reorders the caller's sources in place, and the
// destinations too when shuffling, so callers must not rely on their old order afterwards.
// `stake_terms` is null for an ordinary transaction; otherwise it needs one entry per destination,
// zero meaning a normal output.
bool construct_tx_with_tx_key_impl(const account_keys &sender_account_keys,
                                   const std::unordered_map<crypto::public_key, subaddress_index> &subaddresses,
                                   std::vector<tx_source_entry> &sources,
                                   std::vector<tx_destination_entry> &destinations,
                                   const std::optional<account_public_address> &change_addr,
                                   const std::vector<std::uint8_t> &extra, transaction &tx,
                                   const crypto::secret_key &tx_key,
                                   const std::vector<crypto::secret_key> &additional_tx_keys, bool rct,
                                   const rct::RCTConfig &rct_config, bool shuffle_outs, bool use_view_tags,
                                   const std::vector<std::uint16_t> *stake_terms)
{
  hw::device &hwdev = sender_account_keys.get_device();
  // The staking conditions are judged before anything is built, so a refusal here leaves `tx` as
  // it was.
  if (stake_terms && !staking_checks(sources, destinations, extra, rct, rct_config, use_view_tags, *stake_terms, hwdev))
    return false;
  if (sources.empty())
    return fail("Empty sources");

  // Only whether an index was found matters later: the output loop refuses to send non-zero change
  // to an address that is not the sender's.
  std::optional<subaddress_index> change_index =
      sanity_check_change_address(change_addr, subaddresses, sender_account_keys);
  const bool change_is_ours = change_index.has_value();

  // Clears whatever the caller's object held, so that no old inputs, outputs or signatures mix
  // with the new ones.
  tx.set_null();
  tx.unlock_time = 0;
  tx.version = rct ? 2 : 1;
  tx.extra = extra;
  if (!payment_id_rules(tx, destinations, change_addr, tx_key, hwdev))
    return false;

  // The secrets of these entries are wiped by their own type on every exit.
  std::vector<input_generation_context_data> contexts;
  contexts.reserve(sources.size());
  std::uint64_t summary_inputs_money = 0;
  for (std::size_t i = 0; i < sources.size(); ++i)
  {
    const tx_source_entry &src = sources[i];
    // Must come before the ring is indexed below. It also rejects an empty ring, since index 0 is
    // then already out of range.
    if (src.real_output >= src.outputs.size())
      return fail("real_output index (" + std::to_string(src.real_output) + ")bigger than output_keys.size()=" +
                  std::to_string(src.outputs.size()));
    contexts.emplace_back();
    crypto::key_image img;
    crypto::public_key out_key;
    std::memcpy(&out_key, src.outputs[src.real_output].second.dest.bytes, 32);
    if (!generate_key_image_helper(sender_account_keys, subaddresses, out_key, src.real_out_tx_key,
                                   src.real_out_additional_tx_keys, src.real_output_in_tx_index,
                                   contexts.back().in_ephemeral, img, hwdev))
      return fail("Key image generation failed!");
    // The key derived from the wallet's secrets must equal the output key in the ring, or the
    // secret could not sign for that output. The function returns 0 when the 32 bytes match.
    if (crypto_verify_32(reinterpret_cast<const unsigned char *>(&contexts.back().in_ephemeral.pub),
                         reinterpret_cast<const unsigned char *>(&out_key)) != 0)
    {
      MLOG_ERROR(serialization_log, "derived public key mismatch with output public key at index "
                                        << i << ", real out " << src.real_output
                                        << "! \nderived_key:" << plain_hex(contexts.back().in_ephemeral.pub)
                                        << "\nreal output_public_key:" << plain_hex(out_key));
      MLOG_ERROR(serialization_log, "amount " << src.amount << ", rct " << (src.rct ? 1 : 0));
      MLOG_ERROR(serialization_log, "tx pubkey " << hoxa::formatted_hex(src.real_out_tx_key)
                                                 << ", real_output_in_tx_index " << src.real_output_in_tx_index);
      return false;
    }
    txin_to_key input;
    input.amount = src.amount;
    input.k_image = img;
    std::vector<std::uint64_t> offsets;
    for (const tx_source_entry::output_entry &m : src.outputs)
      offsets.push_back(m.first);
    // Stores the first index as it is and each later one as the distance from its predecessor:
    // 100, 105, 112 become 100, 5, 7. The signers take the ring in the order of `outputs`, so
    // those entries need to be in ascending index order to match.
    input.key_offsets = absolute_output_offsets_to_relative(offsets);
    tx.vin.push_back(input);
    // An unchecked wrap would make the inputs look smaller than they are and spoil the comparison
    // with the outputs and the fee.
    if (add_overflows(summary_inputs_money, src.amount, summary_inputs_money))
      return fail("Transaction inputs money overflows");
  }

  // A copy, because the terms have to follow the shuffle and the caller's list is const.
  std::vector<std::uint16_t> terms = stake_terms ? *stake_terms : std::vector<std::uint16_t>{};
  // A random order keeps an output's position from telling payee and change apart. Each term moves
  // with its destination. The additional keys stay where they are and are matched to the outputs
  // by their new positions.
  if (shuffle_outs)
  {
    std::vector<std::size_t> order(destinations.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), crypto::random_device{});
    tools::apply_permutation(order, [&](std::size_t a, std::size_t b) {
      std::swap(destinations[a], destinations[b]);
      if (stake_terms)
        std::swap(terms[a], terms[b]);
    });
  }

  std::vector<std::size_t> ins_order(sources.size());
  std::iota(ins_order.begin(), ins_order.end(), 0);
  // Inputs go in strictly falling byte order of their key images, the order the funding rule for
  // deposits demands: images beginning 09, 05, 02 pass, while 02 before 05 is malformed.
  std::sort(ins_order.begin(), ins_order.end(), [&](std::size_t a, std::size_t b) {
    return std::memcmp(&std::get<txin_to_key>(tx.vin[a]).k_image, &std::get<txin_to_key>(tx.vin[b]).k_image, 32) > 0;
  });
  // All three lists move together. The signers use one index for the input, its secret and its
  // source, so leaving one behind would sign with the wrong key.
  tools::apply_permutation(ins_order, [&](std::size_t a, std::size_t b) {
    std::swap(tx.vin[a], tx.vin[b]);
    std::swap(contexts[a], contexts[b]);
    std::swap(sources[a], sources[b]);
  });

  std::size_t num_std = 0, num_sub = 0;
  account_public_address single_dest_subaddress{};
  classify_addresses(destinations, change_addr, num_std, num_sub, single_dest_subaddress);
  crypto::public_key txkey_pub;
  rct::key R;
  rct::key r;
  std::memcpy(r.bytes, &tx_key, 32);
  // For a lone subaddress payee the public key is the transaction secret times that payee's spend
  // key, not times the base point, because a subaddress owner derives the shared secret from it
  // that way. This is why this case needs no additional keys.
  if (num_std == 0 && num_sub == 1)
  {
    rct::key D;
    std::memcpy(D.bytes, &single_dest_subaddress.m_spend_public_key, 32);
    hwdev.scalarmultKey(R, D, r);
  }
  else
    hwdev.scalarmultBase(R, r);
  // `r` is a plain copy of the transaction secret and does not clear itself.
  memwipe(&r, sizeof(r));
  std::memcpy(&txkey_pub, R.bytes, 32);
  // The caller's extra field may already carry a transaction key; removing it first leaves just
  // the one computed here.
  remove_field_from_tx_extra(tx.extra, typeid(tx_extra_pub_key));
  add_tx_pub_key_to_extra(tx.extra, txkey_pub);

  const bool need_additional = need_additional_keys(num_std, num_sub);
  // Each output uses the key at its own position, so the counts must agree before the loop starts.
  if (need_additional && additional_tx_keys.size() != destinations.size())
    return fail("Wrong amount of additional tx keys");

  std::vector<crypto::public_key> additional_tx_public_keys;
  std::vector<rct::key> amount_keys;
  // Declared after the vector, so it runs while the vector still exists, on the early returns
  // below as well as at the end.
  const auto wipe_amount_keys = hoxa::misc_utils::create_scope_leave_handler(
      [&amount_keys] { memwipe(amount_keys.data(), amount_keys.size() * sizeof(rct::key)); });
  std::uint64_t summary_outs_money = 0;
  for (std::size_t j = 0; j < destinations.size(); ++j)
  {
    const tx_destination_entry &dst = destinations[j];
    // Version 1 shows amounts openly and refuses zero. Version 2 lets a zero output through, since
    // the amount is hidden there.
    if (tx.version == 1 && dst.amount == 0)
      return fail("Destination with wrong amount: " + std::to_string(dst.amount));
    if (change_addr && dst.addr == *change_addr && dst.amount != 0 && !change_is_ours)
      return fail("Non-zero amount change address is not recognized as belonging to the sender account");
    crypto::public_key out_eph_public_key;
    crypto::view_tag view_tag{};
    // Besides the one-time key, the call appends to the amount keys and, when they are needed, to
    // the additional public keys. The outputs must therefore be handled in order, once each.
    if (!hwdev.generate_output_ephemeral_keys(tx.version, sender_account_keys, txkey_pub, tx_key, dst, change_addr, j,
                                              need_additional, additional_tx_keys, additional_tx_public_keys,
                                              amount_keys, out_eph_public_key, use_view_tags, view_tag))
      return fail("Failed to generate output ephemeral keys");
    tx_out out;
    set_tx_out(dst.amount, out_eph_public_key, use_view_tags, view_tag, out);
    // A stake keeps the one-time key and view tag of the normal output but replaces its target,
    // adding the principal in the clear and the term. The amount set above stays until the RingCT
    // signer has read it.
    if (stake_terms && terms[j] != 0)
    {
      txout_to_stake stake;
      stake.key = out_eph_public_key;
      stake.view_tag = view_tag;
      stake.principal = dst.amount;
      stake.term_days = terms[j];
      out.target = stake;
    }
    tx.vout.push_back(out);
    if (add_overflows(summary_outs_money, dst.amount, summary_outs_money))
      return fail("Transaction outputs money overflows");
  }
  // Also catches additional keys passed when none are needed: no public keys are made then, so any
  // secret given makes the counts differ.
  if (additional_tx_public_keys.size() != additional_tx_keys.size())
    return fail("Internal error creating additional public keys");

  // Done even when no additional keys are needed, so that a list already in the caller's extra
  // field cannot survive.
  remove_field_from_tx_extra(tx.extra, typeid(tx_extra_additional_pub_keys));
  MLOG_DEBUG(serialization_log, "tx pubkey: " << hoxa::formatted_hex(txkey_pub));
  if (need_additional)
  {
    std::ostringstream keys;
    for (const crypto::public_key &k : additional_tx_public_keys)
      keys << hoxa::formatted_hex(k) << "\n";
    MLOG_DEBUG(serialization_log, "additional tx pubkeys: \n" << keys.str());
    add_additional_tx_pub_keys_to_extra(tx.extra, additional_tx_public_keys);
  }
  if (!sort_tx_extra(tx.extra, tx.extra))
    return false;
  if (tx.extra.size() > max_extra)
    return fail("TX extra size (" + std::to_string(tx.extra.size()) + ") is greater than max allowed (" +
                std::to_string(max_extra) + ")");
  // Equal totals are allowed and mean a fee of zero. The signer subtracts these unsigned sums to
  // get the fee, so this check is what keeps that from wrapping.
  if (summary_outs_money > summary_inputs_money)
    return fail("Transaction inputs money (" + std::to_string(summary_inputs_money) + ") less than outputs money (" +
                std::to_string(summary_outs_money) + ")");

  if (tx.version == 1)
    return sign_v1(tx, sender_account_keys, sources, contexts);
  // Passes the local terms, which followed the shuffle, and not the caller's list in its old
  // order.
  return sign_rct(tx, sources, contexts, amount_keys, rct_config, stake_terms ? &terms : nullptr, hwdev);
}
} // namespace detail

// For callers that already hold the transaction key. They must also provide the additional keys,
// one per destination when a subaddress is paid beside another address and none otherwise. Opening
// and closing a device transaction is left to them.
bool construct_tx_with_tx_key(const account_keys &sender_account_keys,
                              const std::unordered_map<crypto::public_key, subaddress_index> &subaddresses,
                              std::vector<tx_source_entry> &sources, std::vector<tx_destination_entry> &destinations,
                              const std::optional<account_public_address> &change_addr,
                              const std::vector<std::uint8_t> &extra, transaction &tx,
                              const crypto::secret_key &tx_key,
                              const std::vector<crypto::secret_key> &additional_tx_keys, bool rct,
                              const rct::RCTConfig &rct_config, bool shuffle_outs, bool use_view_tags)
{
  return detail::construct_tx_with_tx_key_impl(sender_account_keys, subaddresses, sources, destinations, change_addr,
                                               extra, tx, tx_key, additional_tx_keys, rct, rct_config, shuffle_outs,
                                               use_view_tags, nullptr);
}

// Obtains the transaction key from the device, makes additional keys if the payees call for them,
// and builds with shuffled outputs. Both kinds of key are handed back through the reference
// arguments.
bool construct_tx_and_get_tx_key(const account_keys &sender_account_keys,
                                 const std::unordered_map<crypto::public_key, subaddress_index> &subaddresses,
                                 std::vector<tx_source_entry> &sources, std::vector<tx_destination_entry> &destinations,
                                 const std::optional<account_public_address> &change_addr,
                                 const std::vector<std::uint8_t> &extra, transaction &tx, crypto::secret_key &tx_key,
                                 std::vector<crypto::secret_key> &additional_tx_keys, bool rct,
                                 const rct::RCTConfig &rct_config, bool use_view_tags)
{
  hw::device &hwdev = sender_account_keys.get_device();
  hwdev.open_tx(tx_key);
  try
  {
    std::size_t num_std = 0, num_sub = 0;
    account_public_address single_dest_subaddress{};
    classify_addresses(destinations, change_addr, num_std, num_sub, single_dest_subaddress);
    // The same test as in the builder, so the number of keys made here fits what it expects. When
    // none are needed the vector is left alone and must already be empty.
    if (need_additional_keys(num_std, num_sub))
    {
      additional_tx_keys.clear();
      for (std::size_t i = 0; i < destinations.size(); ++i)
      {
        crypto::public_key pub;
        crypto::secret_key sec;
        // The final false asks for a fresh random key, not one restored from the secret passed.
        // The public half is dropped because the builder derives the matching one for each output.
        hwdev.generate_keys(pub, sec, crypto::secret_key{}, false);
        additional_tx_keys.push_back(sec);
      }
    }
    const bool ok = detail::construct_tx_with_tx_key_impl(sender_account_keys, subaddresses, sources, destinations,
                                                          change_addr, extra, tx, tx_key, additional_tx_keys, rct,
                                                          rct_config, true, use_view_tags, nullptr);
    hwdev.close_tx();
    return ok;
  }
  catch (...)
  {
    // The device transaction has to be closed on this path too, before the exception moves on to
    // the caller.
    hwdev.close_tx();
    throw;
  }
}

// The short form for a version 1 transaction without view tags. The destinations are copied
// because the builder shuffles them, while the caller's sources are still reordered. The
// transaction keys are not returned.
bool construct_tx(const account_keys &sender_account_keys, std::vector<tx_source_entry> &sources,
                  const std::vector<tx_destination_entry> &destinations,
                  const std::optional<account_public_address> &change_addr, const std::vector<std::uint8_t> &extra,
                  transaction &tx)
{
  std::unordered_map<crypto::public_key, subaddress_index> subaddresses;
  // Only the main address is registered, so outputs received at another subaddress cannot be spent
  // through this form.
  subaddresses[sender_account_keys.m_account_address.m_spend_public_key] = {0, 0};
  crypto::secret_key tx_key;
  std::vector<crypto::secret_key> additional_tx_keys;
  std::vector<tx_destination_entry> destinations_copy = destinations;
  // Both key kinds wipe themselves when they go out of scope.
  return construct_tx_and_get_tx_key(sender_account_keys, subaddresses, sources, destinations_copy, change_addr, extra,
                                     tx, tx_key, additional_tx_keys, false, rct::RCTConfig{}, false);
}
} // namespace cryptonote
