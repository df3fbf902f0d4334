/*
 * Builds a multisig RingCT transaction, or rebuilds a received one to check it, and adds partial
 * signatures. init orders the inputs, derives the transaction keys from shared entropy, fills
 * prefix, outputs and proofs, and prepares one CLSAG context per input. The building signer then
 * calls first_partial_sign for each input; a later signer runs init with reconstruction set and
 * adds its share with next_partial_sign. finalize_tx puts the summed responses into the
 * transaction. Inputs, contexts, c_0 and s are matched by index, so the order that init leaves
 * must be kept.
 */
#include "multisig/multisig_tx_builder_ringct.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>

#include "crypto/crypto.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "device/device.h"
#include "hoxa/hex.h"
#include "hoxa/hex_stream.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "hoxa/span.h"
#include "logging/log.h"
#include "ringct/bulletproofs.h"
#include "ringct/bulletproofs_plus.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"
#include "serialization/cryptonote_types.h"

namespace multisig
{
namespace signing
{
namespace
{
constexpr const char *category = "multisig";


// The handler keeps a reference, so declare it after the vector: locals die in reverse order and
// the wipe then comes before the memory is freed. It covers only the present buffer, so reserve
// before pushing secrets.
auto wipe_keys(rct::keyV &keys)
{
  return hoxa::misc_utils::create_scope_leave_handler([&keys] {
    if (!keys.empty())
      memwipe(keys.data(), keys.size() * sizeof(rct::key));
  });
}

// Can be set up before the key is filled, since the bytes are touched only at scope exit.
auto wipe_key(rct::key &key)
{
  return hoxa::misc_utils::create_scope_leave_handler([&key] { memwipe(key.bytes, sizeof(key.bytes)); });
}

bool equal_secret(const crypto::secret_key &a, const crypto::secret_key &b)
{
  return std::memcmp(a.data, b.data, 32) == 0;
}

// Descending by key image bytes: every signer gets the same input order.
void sort_sources(std::vector<cryptonote::tx_source_entry> &sources)
{
  std::sort(sources.begin(), sources.end(),
            [](const cryptonote::tx_source_entry &a, const cryptonote::tx_source_entry &b) {
              // memcmp compares unsigned bytes from the first one on, so an image starting with
              // 0x90 comes before one starting with 0x20.
              return std::memcmp(a.multisig_kLRki.ki.bytes, b.multisig_kLRki.ki.bytes, 32) > 0;
            });
}

// Hashing the text, without its terminating zero, gives a domain of one full key, so it fits as an
// entry in the hashed key vector. It is computed once, on first use.
const rct::key &seed_domain()
{
  static const rct::key domain = [] {
    static const char text[] = "multisig_tx_privkeys_seed";
    rct::key k;
    rct::cn_fast_hash(k, text, sizeof(text) - 1);
    return k;
  }();
  return domain;
}

// A text different from the seed's keeps the two derivations apart.
const rct::key &keys_domain()
{
  static const rct::key domain = [] {
    static const char text[] = "multisig_tx_privkeys";
    rct::key k;
    rct::cn_fast_hash(k, text, sizeof(text) - 1);
    return k;
  }();
  return domain;
}

// The key images are hashed in their present order, so sort_sources must have run, or two signers
// would get different seeds from the same entropy. Other inputs with the same entropy give another
// seed.
crypto::secret_key make_tx_secret_key_seed(const crypto::secret_key &entropy,
                                           const std::vector<cryptonote::tx_source_entry> &sources)
{
  rct::keyV data;
  const auto wipe = wipe_keys(data);
  data.reserve(sources.size() + 2);
  data.push_back(seed_domain());
  data.push_back(rct::sk2rct(entropy));
  for (const cryptonote::tx_source_entry &source : sources)
    data.push_back(source.multisig_kLRki.ki);
  crypto::secret_key seed;
  rct::cn_fast_hash(reinterpret_cast<rct::key &>(seed), data.data(), data.size() * sizeof(rct::key));
  return seed;
}

// Derives a chain: key 0 hashes the seed and the domain, key 1 the seed and key 0, key 2 the seed
// and key 1. A larger count therefore only appends keys and leaves the earlier ones unchanged.
std::vector<crypto::secret_key> make_tx_secret_keys(const crypto::secret_key &seed, std::size_t count)
{
  rct::keyV data{rct::sk2rct(seed), keys_domain()};
  const auto wipe = wipe_keys(data);
  std::vector<crypto::secret_key> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
  {
    keys.emplace_back();
    rct::hash_to_scalar(reinterpret_cast<rct::key &>(keys.back()), data.data(), data.size() * sizeof(rct::key));
    // The slot that held the domain now carries the key just made, which is what links the chain.
    std::memcpy(data[1].bytes, keys.back().data, 32);
  }
  return keys;
}

// Starts again from the caller's extra, encrypts a short payment id or adds a dummy one, replaces
// the transaction public keys and sorts the fields. It takes the same path for building and
// reconstruction, because the extra field is part of the prefix that gets signed.
bool set_tx_extra(const cryptonote::account_keys &account_keys,
                  const std::vector<cryptonote::tx_destination_entry> &destinations,
                  const cryptonote::tx_destination_entry &change, const crypto::secret_key &tx_secret_key,
                  const crypto::public_key &tx_public_key, const std::vector<crypto::public_key> &tx_aux_public_keys,
                  const std::vector<std::uint8_t> &extra, cryptonote::transaction &tx)
{
  hw::device &hwdev = account_keys.get_device();
  tx.extra = extra;
  std::vector<cryptonote::tx_extra_field> fields;
  // A failed parse is only logged: the payment id step is skipped and the public keys are still
  // added below.
  if (cryptonote::parse_tx_extra(tx.extra, fields))
  {
    cryptonote::tx_extra_nonce nonce;
    crypto::hash8 payment_id8{};
    crypto::hash payment_id{};
    const bool has_nonce = cryptonote::find_tx_extra_field_by_type(fields, nonce);
    if (has_nonce && cryptonote::get_encrypted_payment_id_from_tx_extra_nonce(nonce.nonce, payment_id8))
    {
      // The plain id stays out of the log.
      MLOG_DEBUG(category, "Encrypting payment id");
      const crypto::public_key view_key_pub = cryptonote::get_destination_view_key_pub(destinations, change.addr);
      // A null key means that no single recipient could be found. A real id must not go out
      // unencrypted, so the build stops here.
      if (view_key_pub == crypto::null_pkey)
      {
        MLOG_ERROR(category, "Destinations have to have exactly one output to support encrypted payment ids");
        return false;
      }
      if (!hwdev.encrypt_payment_id(payment_id8, view_key_pub, tx_secret_key))
      {
        MLOG_ERROR(category, "Failed to encrypt payment id");
        return false;
      }
      std::string extra_nonce;
      cryptonote::set_encrypted_payment_id_to_tx_extra_nonce(extra_nonce, payment_id8);
      // The old nonce has to go before the new one is added, or the plain id would stay readable
      // beside the encrypted one.
      cryptonote::remove_field_from_tx_extra(tx.extra, typeid(cryptonote::tx_extra_nonce));
      if (!cryptonote::add_extra_nonce_to_tx_extra(tx.extra, extra_nonce))
      {
        MLOG_ERROR(category, "Failed to add encrypted payment id to tx extra");
        return false;
      }
      MLOG_INFO(category, "Encrypted payment ID: " << hoxa::formatted_hex(payment_id8));
    }
    else if (has_nonce && cryptonote::get_payment_id_from_tx_extra_nonce(nonce.nonce, payment_id))
    {
      // A plain 32-byte id stays as it is.
    }
    else if (destinations.size() <= 2)
    {
      // With at most two destinations and no id given, an encrypted id of eight zero bytes is
      // added, so that such a transaction looks the same as one that carries a real id.
      const crypto::public_key view_key_pub = cryptonote::get_destination_view_key_pub(destinations, change.addr);
      // Unlike a real id, the dummy can be left out, so this is logged and the build goes on.
      if (view_key_pub == crypto::null_pkey)
      {
        MLOG_ERROR(category, "Failed to get key to encrypt dummy payment id with");
      }
      else
      {
        crypto::hash8 dummy{};
        hwdev.encrypt_payment_id(dummy, view_key_pub, tx_secret_key);
        std::string extra_nonce;
        cryptonote::set_encrypted_payment_id_to_tx_extra_nonce(extra_nonce, dummy);
        if (!cryptonote::add_extra_nonce_to_tx_extra(tx.extra, extra_nonce))
          MLOG_ERROR(category, "Failed to add dummy encrypted payment id to tx extra");
      }
    }
  }
  else
  {
    MLOG_WARNING(category, "Failed to parse tx extra");
  }

  // Removing before adding keeps a public key that was already in the caller's extra from standing
  // there twice or in conflict.
  cryptonote::remove_field_from_tx_extra(tx.extra, typeid(cryptonote::tx_extra_pub_key));
  cryptonote::add_tx_pub_key_to_extra(tx.extra, tx_public_key);
  cryptonote::remove_field_from_tx_extra(tx.extra, typeid(cryptonote::tx_extra_additional_pub_keys));
  MLOG_DEBUG(category, "tx pubkey: " << hoxa::formatted_hex(tx_public_key));
  if (!tx_aux_public_keys.empty())
  {
    MLOG_DEBUG(category, "additional tx pubkeys: ");
    for (const crypto::public_key &key : tx_aux_public_keys)
      MLOG_DEBUG(category, hoxa::formatted_hex(key));
    cryptonote::add_additional_tx_pub_keys_to_extra(tx.extra, tx_aux_public_keys);
  }
  return cryptonote::sort_tx_extra(tx.extra, tx.extra, false);
}

// Derives the transaction keys from the seed and, from them, the key, view tag and amount secret
// of each output, then fills the extra field. When building, the secret keys are handed out; on
// reconstruction the given ones must equal the derived ones, which ties them to the entropy and
// the key images.
bool compute_keys_for_destinations(const cryptonote::account_keys &account_keys, std::uint32_t subaddr_account,
                                   const std::vector<cryptonote::tx_destination_entry> &destinations,
                                   const cryptonote::tx_destination_entry &change,
                                   const std::vector<std::uint8_t> &extra, bool use_view_tags, bool reconstruction,
                                   const crypto::secret_key &tx_secret_key_seed, crypto::secret_key &tx_secret_key,
                                   std::vector<crypto::secret_key> &tx_aux_secret_keys,
                                   rct::keyV &output_public_keys, rct::keyV &output_amount_secret_keys,
                                   std::vector<crypto::view_tag> &view_tags, cryptonote::transaction &tx)
{
  hw::device &hwdev = account_keys.get_device();

  // Nonzero change must go to minor index 0 of the spending account and must also stand among the
  // destinations. With zero change neither is checked.
  if (change.amount != 0)
  {
    if (change.addr != hwdev.get_subaddress(account_keys, {subaddr_account, 0}))
      return false;
    if (std::none_of(destinations.begin(), destinations.end(),
                     [&](const cryptonote::tx_destination_entry &d) { return d.addr == change.addr; }))
      return false;
  }

  // Counts distinct recipients only: change is skipped and repeated addresses are entered once.
  std::vector<cryptonote::account_public_address> subaddresses, standard_addresses;
  for (const cryptonote::tx_destination_entry &d : destinations)
  {
    if (d.addr == change.addr)
      continue;
    std::vector<cryptonote::account_public_address> &set = d.is_subaddress ? subaddresses : standard_addresses;
    if (std::find(set.begin(), set.end(), d.addr) == set.end())
      set.push_back(d.addr);
  }
  // Standard addresses count as one together, each distinct subaddress as one. Two standard
  // addresses give 1 and need no additional keys; one standard address and one subaddress give 2
  // and do, as do two subaddresses.
  const bool need_additional_keys = (standard_addresses.empty() ? 0 : 1) + subaddresses.size() >= 2;
  // The first key is the transaction key, the others are one per destination: three destinations
  // give 4 keys or just 1.
  const std::size_t num_keys = need_additional_keys ? destinations.size() + 1 : 1;

  std::vector<crypto::secret_key> keys = make_tx_secret_keys(tx_secret_key_seed, num_keys);
  if (!reconstruction)
  {
    tx_secret_key = keys[0];
    tx_aux_secret_keys.clear();
    tx_aux_secret_keys.assign(keys.begin() + 1, keys.end());
  }
  else
  {
    // The size is compared before the loop, which would otherwise index past the end of
    // tx_aux_secret_keys.
    if (!equal_secret(tx_secret_key, keys[0]) || tx_aux_secret_keys.size() != keys.size() - 1)
      return false;
    for (std::size_t i = 1; i < keys.size(); ++i)
      if (!equal_secret(tx_aux_secret_keys[i - 1], keys[i]))
        return false;
  }

  rct::key tx_public_key;
  // A lone subaddress recipient needs the public key built on its own spend key to find the output
  // with its view key; in other cases the usual base point is used.
  if (standard_addresses.empty() && subaddresses.size() == 1)
    hwdev.scalarmultKey(tx_public_key, rct::pk2rct(subaddresses[0].m_spend_public_key), rct::sk2rct(tx_secret_key));
  else
    hwdev.scalarmultBase(tx_public_key, rct::sk2rct(tx_secret_key));

  std::vector<crypto::public_key> tx_aux_public_keys;
  std::vector<rct::key> amount_keys;
  output_public_keys.clear();
  view_tags.clear();
  output_public_keys.reserve(destinations.size());
  view_tags.reserve(destinations.size());
  amount_keys.reserve(destinations.size());
  // The amount keys are shared secrets. Space for one per destination is reserved above, so
  // filling the vector does not leave copies in outgrown buffers.
  const auto wipe_amount_keys = wipe_keys(amount_keys);
  for (std::size_t i = 0; i < destinations.size(); ++i)
  {
    crypto::public_key output_key;
    crypto::view_tag view_tag{};
    // The position i goes into the derivation, so the destinations must already be in their final
    // order.
    if (!hwdev.generate_output_ephemeral_keys(2, account_keys, rct::rct2pk(tx_public_key), tx_secret_key,
                                              destinations[i], change.addr, i, need_additional_keys,
                                              tx_aux_secret_keys, tx_aux_public_keys, amount_keys, output_key,
                                              use_view_tags, view_tag))
      return false;
    output_public_keys.push_back(rct::pk2rct(output_key));
    view_tags.push_back(view_tag);
  }
  // One amount key per output is required, since set_tx_rct_signatures indexes them by
  // destination.
  if (amount_keys.size() != destinations.size())
    return false;
  // Without additional keys both sides are empty and the check passes.
  if (tx_aux_public_keys.size() != tx_aux_secret_keys.size())
  {
    MLOG_ERROR(category, "Internal error creating additional public keys");
    return false;
  }
  output_amount_secret_keys = amount_keys;
  return set_tx_extra(account_keys, destinations, change, tx_secret_key, rct::rct2pk(tx_public_key),
                      tx_aux_public_keys, extra, tx);
}

// Compares each pair once. Two outputs with the same key would share one key image, so only one of
// them could ever be spent.
bool onetime_addresses_are_unique(const rct::keyV &keys)
{
  for (std::size_t i = 1; i < keys.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (keys[i] == keys[j])
        return false;
  return true;
}

bool set_tx_outputs(const rct::keyV &output_public_keys, cryptonote::transaction &tx)
{
  if (!onetime_addresses_are_unique(output_public_keys))
    return false;
  tx.vout.resize(output_public_keys.size());
  // The visible amount is 0, because the real one is hidden in the commitment.
  for (std::size_t i = 0; i < output_public_keys.size(); ++i)
    cryptonote::set_tx_out(0, rct::rct2pk(output_public_keys[i]), false, crypto::view_tag{}, tx.vout[i]);
  return true;
}

bool set_tx_outputs_with_view_tags(const rct::keyV &output_public_keys,
                                   const std::vector<crypto::view_tag> &view_tags, cryptonote::transaction &tx)
{
  if (!onetime_addresses_are_unique(output_public_keys))
    return false;
  // The loop below reads view_tags at each output's index, so a shorter vector must be refused
  // first.
  if (view_tags.size() != output_public_keys.size())
  {
    MLOG_ERROR(category, "multisig signing protocol: internal error, view tag size mismatch.");
    return false;
  }
  tx.vout.resize(output_public_keys.size());
  for (std::size_t i = 0; i < output_public_keys.size(); ++i)
    cryptonote::set_tx_out(0, rct::rct2pk(output_public_keys[i]), true, view_tags[i], tx.vout[i]);
  return true;
}

// Collects the RingCT data in rv and moves it into unsigned_tx only at the end, so a refusal
// leaves the received data in place. Building creates the range proof, pseudo outputs and decoy
// responses; reconstruction takes them from the transaction and checks proof and balance against
// commitments computed here. The prefix must be complete beforehand, because its hash is the base
// of the signed message. cached_w is written only when building.
bool set_tx_rct_signatures(std::uint64_t fee, const std::vector<cryptonote::tx_source_entry> &sources,
                           const std::vector<cryptonote::tx_destination_entry> &destinations,
                           const rct::keyV &input_secret_keys, const rct::keyV &output_public_keys,
                           const rct::keyV &output_amount_secret_keys, const rct::RCTConfig &rct_config,
                           bool reconstruction, cryptonote::transaction &unsigned_tx,
                           std::vector<CLSAG_context_t> &CLSAG_contexts, rct::keyV &cached_w)
{
  if (rct_config.bp_version != 3 && rct_config.bp_version != 4)
    return false;
  if (rct_config.range_proof_type != rct::RangeProofType::padded_bulletproof)
    return false;
  const bool plus = rct_config.bp_version == 4;
  // Refers to the data as received, so nothing may overwrite unsigned_tx.rct_signatures before the
  // move at the end.
  const rct::rctSig &received = unsigned_tx.rct_signatures;

  rct::rctSig rv;
  rv.type = plus ? rct::type_bulletproof_plus : rct::type_clsag;
  rv.txnFee = fee;
  rv.message = rct::hash2rct(cryptonote::get_transaction_prefix_hash(unsigned_tx));

  const std::size_t num_destinations = destinations.size();
  std::vector<std::uint64_t> amounts(num_destinations);
  rct::keyV output_masks(num_destinations);
  const auto wipe_output_masks = wipe_keys(output_masks);
  rv.outPk.resize(num_destinations);
  rv.ecdhInfo.resize(num_destinations);
  for (std::size_t i = 0; i < num_destinations; ++i)
  {
    rv.outPk[i].dest = output_public_keys[i];
    amounts[i] = destinations[i].amount;
    // The mask follows from the output's shared secret and is not random, so another signer
    // arrives at the same commitment.
    output_masks[i] = rct::genCommitmentMask(output_amount_secret_keys[i]);
    rv.ecdhInfo[i].amount = rct::d2h(amounts[i]);
    // The commitment is mask * G + amount * H. It has to be made before ecdhEncode, which replaces
    // the plain amount in ecdhInfo with the masked one.
    rct::addKeys2(rv.outPk[i].mask, output_masks[i], rv.ecdhInfo[i].amount, rct::H);
    rct::ecdhEncode(rv.ecdhInfo[i], output_amount_secret_keys[i], true);
  }

  // Proving draws random values, so a second run would give a different proof and a different
  // message. A reconstructing signer must therefore keep the received proof and verify it.
  if (!reconstruction)
  {
    if (plus)
      rv.p.bulletproofs_plus.push_back(rct::bulletproof_plus_PROVE(amounts, output_masks));
    else
      rv.p.bulletproofs.push_back(rct::bulletproof_PROVE(amounts, output_masks));
  }
  else
  {
    // The proof must prove exactly the commitments rebuilt here.
    rct::keyV V(num_destinations);
    // The proof works with commitments divided by 8. Any V that came with the received proof is
    // replaced by these before verification.
    for (std::size_t i = 0; i < num_destinations; ++i)
      V[i] = rct::scalarmultKey(rv.outPk[i].mask, rct::INV_EIGHT);
    if (plus)
    {
      if (received.p.bulletproofs_plus.size() != 1)
        return false;
      rv.p.bulletproofs_plus.push_back(received.p.bulletproofs_plus[0]);
      rv.p.bulletproofs_plus[0].V = std::move(V);
      if (!rct::bulletproof_plus_VERIFY(rv.p.bulletproofs_plus))
        return false;
    }
    else
    {
      if (received.p.bulletproofs.size() != 1)
        return false;
      rv.p.bulletproofs.push_back(received.p.bulletproofs[0]);
      rv.p.bulletproofs[0].V = std::move(V);
      if (!rct::bulletproof_VERIFY(rv.p.bulletproofs))
        return false;
    }
  }

  const std::size_t num_sources = sources.size();
  rv.mixRing.resize(num_sources);
  for (std::size_t i = 0; i < num_sources; ++i)
  {
    rv.mixRing[i].reserve(sources[i].outputs.size());
    for (const auto &member : sources[i].outputs)
      rv.mixRing[i].push_back(member.second);
  }

  rct::keyV a(num_sources);
  const auto wipe_a = wipe_keys(a);
  if (!reconstruction)
  {
    rv.p.pseudoOuts.resize(num_sources);
    // init refuses an empty source list, so this index cannot wrap.
    rct::key &last = a[num_sources - 1];
    last = rct::zero();
    // The input masks must add up to the output masks, so the last one takes what the random ones
    // leave. With output masks 5 and 7 and a first input mask of 4, the last is 12 - 4 = 8; a
    // single input gets the whole 12.
    for (const rct::key &mask : output_masks)
      sc_add(last.bytes, last.bytes, mask.bytes);
    for (std::size_t i = 0; i + 1 < num_sources; ++i)
    {
      a[i] = rct::skGen();
      sc_sub(last.bytes, last.bytes, a[i].bytes);
      rct::genC(rv.p.pseudoOuts[i], a[i], sources[i].amount);
    }
    rct::genC(rv.p.pseudoOuts[num_sources - 1], last, sources[num_sources - 1].amount);
  }
  else
  {
    if (received.p.pseudoOuts.size() != num_sources)
      return false;
    rv.p.pseudoOuts = received.p.pseudoOuts;
    // Fee * H plus the output commitments minus the pseudo outputs must cancel to the identity,
    // which shows that amounts and masks balance without revealing either.
    rct::key balance = rct::scalarmultH(rct::d2h(fee));
    for (const rct::ctkey &out : rv.outPk)
      rct::addKeys(balance, balance, out.mask);
    for (const rct::key &pseudo : rv.p.pseudoOuts)
      rct::subKeys(balance, balance, pseudo);
    if (balance != rct::identity())
      return false;
  }

  // Covers the prefix hash, the output data and the range proof, so these must be final by now; a
  // change after this point would make the signatures invalid.
  const rct::key message = rct::get_pre_mlsag_hash(rv, hw::get_device("default"));

  rv.p.CLSAGs.resize(num_sources);
  // Checked before the loop, which reads the received signatures by input index.
  if (reconstruction && received.p.CLSAGs.size() != num_sources)
    return false;
  CLSAG_contexts.resize(num_sources);
  if (!reconstruction)
    cached_w.resize(num_sources);

  for (std::size_t i = 0; i < num_sources; ++i)
  {
    const std::size_t l = sources[i].real_output;
    const std::size_t n = sources[i].outputs.size();
    if (l >= n)
      return false;
    rct::clsag &sig = rv.p.CLSAGs[i];
    if (!reconstruction)
    {
      sig.s.resize(n);
      // Decoys get random responses. The zero at the real index only holds the place until
      // finalize_tx writes the summed response there.
      for (std::size_t j = 0; j < n; ++j)
        sig.s[j] = j == l ? rct::zero() : rct::skGen();
    }
    else
    {
      // The ring size is taken from the sources, so the received responses must match it before
      // they are used by index.
      if (received.p.CLSAGs[i].s.size() != n)
        return false;
      sig.s = received.p.CLSAGs[i].s;
    }

    rct::keyV P(n), C(n);
    for (std::size_t j = 0; j < n; ++j)
    {
      P[j] = sources[i].outputs[j].second.dest;
      C[j] = sources[i].outputs[j].second.mask;
    }

    rct::key z;
    const auto wipe_z = wipe_key(z);
    rct::key D;
    if (!reconstruction)
    {
      // The ring commitment at l and the pseudo output commit to the same amount, so their
      // difference is z * G with z = mask - a[i]. For masks 9 and 4, z is 5.
      sc_sub(z.bytes, sources[i].mask.bytes, a[i].bytes);
      ge_p3 H_p3;
      rct::hash_to_p3(H_p3, P[l]);
      rct::key H_l;
      ge_p3_tobytes(H_l.bytes, &H_p3);
      // D is z times the hash-to-point of the real ring key, a second key image for the commitment
      // part. The signature stores it divided by 8.
      D = rct::scalarmultKey(H_l, z);
      sig.D = rct::scalarmultKey(D, rct::INV_EIGHT);
    }
    else
    {
      sig.D = received.p.CLSAGs[i].D;
      // The random mask a[i] is not known here, so z cannot be computed and D comes from the
      // received signature. Multiplying by 8 undoes the stored division and removes any
      // small-order part.
      D = rct::scalarmultKey(sig.D, rct::EIGHT);
    }
    sig.I = sources[i].multisig_kLRki.ki;

    // The final 2 is the number of nonce components, so each nonce vector passed for this input
    // later must hold exactly two keys.
    if (!CLSAG_contexts[i].init(P, C, rv.p.pseudoOuts[i], message, sig.I, D, static_cast<std::uint32_t>(l), sig.s,
                                2))
      return false;

    if (!reconstruction)
    {
      rct::key mu_P, mu_C;
      if (!CLSAG_contexts[i].get_mu(mu_P, mu_C))
        return false;
      // The weighted secret is w = mu_P * key + mu_C * z. z enters only here, in the building
      // signer's share; later signers add just mu_P times their own key, so the sum holds z once.
      sc_mul(cached_w[i].bytes, mu_P.bytes, input_secret_keys[i].bytes);
      sc_muladd(cached_w[i].bytes, mu_C.bytes, z.bytes, cached_w[i].bytes);
    }
  }

  unsigned_tx.rct_signatures = std::move(rv);
  return true;
}
} // namespace

// Version 3 gives outputs without view tags, version 4 gives outputs with them.
bool view_tag_required(int bp_version) { return bp_version > 3; }

tx_builder_ringct_t::tx_builder_ringct_t() = default;

tx_builder_ringct_t::~tx_builder_ringct_t()
{
  // The mu factors can be recomputed from public data, so a leftover weighted secret would say
  // much about the signer's key.
  if (!weighted_secrets.empty())
    memwipe(weighted_secrets.data(), weighted_secrets.size() * sizeof(rct::key));
}

// Runs the whole build or reconstruction and sets ready only at the very end. It sorts the
// caller's sources and, when building, shuffles the caller's destinations; other signers must be
// given the destinations in that new order, and finalize_tx needs the sources as sorted here.
bool tx_builder_ringct_t::init(const cryptonote::account_keys &account_keys, const std::vector<std::uint8_t> &extra,
                               std::uint32_t subaddr_account, const std::set<std::uint32_t> &subaddr_minor_indices,
                               std::vector<cryptonote::tx_source_entry> &sources,
                               std::vector<cryptonote::tx_destination_entry> &destinations,
                               const cryptonote::tx_destination_entry &change, const rct::RCTConfig &rct_config,
                               bool use_rct, bool reconstruction, crypto::secret_key &tx_secret_key,
                               std::vector<crypto::secret_key> &tx_aux_secret_keys,
                               crypto::secret_key &tx_secret_key_entropy, cryptonote::transaction &unsigned_tx)
{
  // Cleared first, so that after a failed second init the signing methods refuse to work with old
  // contexts.
  ready = false;
  reconstructing = reconstruction;

  if (!use_rct || sources.empty())
    return false;
  // On reconstruction the transaction must not be emptied, because its proofs, pseudo outputs and
  // responses are read further down.
  if (!reconstruction)
    unsigned_tx.set_null();

  // 64-bit sums could wrap: two amounts of 2^63 would add up to 0. In 128 bits they cannot for any
  // list that fits in memory.
  unsigned __int128 input_sum = 0, output_sum = 0;
  for (const cryptonote::tx_source_entry &source : sources)
    input_sum += source.amount;
  for (const cryptonote::tx_destination_entry &destination : destinations)
    output_sum += destination.amount;
  // The difference is unsigned, so this test has to come before it. Inputs of 10 and outputs of 7
  // leave a fee of 3; equal sums give a fee of 0 and pass.
  if (input_sum < output_sum)
    return false;
  const unsigned __int128 fee = input_sum - output_sum;
  if (fee > std::numeric_limits<std::uint64_t>::max())
    return false;

  unsigned_tx.version = 2;
  unsigned_tx.unlock_time = 0;

  sort_sources(sources);

  // Fresh entropy is drawn only when building. A reconstructing signer must pass in the builder's
  // value, and a null one is refused.
  if (!reconstruction)
    rct::skGen(reinterpret_cast<rct::key &>(tx_secret_key_entropy));
  if (equal_secret(tx_secret_key_entropy, crypto::null_skey))
    return false;

  // Comes after the sort, since the seed depends on the order of the key images.
  const crypto::secret_key tx_secret_key_seed = make_tx_secret_key_seed(tx_secret_key_entropy, sources);

  hw::device &hwdev = account_keys.get_device();
  rct::keyV input_secret_keys;
  const auto wipe_inputs = wipe_keys(input_secret_keys);
  input_secret_keys.reserve(sources.size());
  {
    // Maps the spend key of each listed subaddress to its index, so that the helper below can
    // recognise outputs sent to them. An output to an unlisted index is not found through this
    // map.
    std::unordered_map<crypto::public_key, cryptonote::subaddress_index> subaddresses;
    for (const std::uint32_t minor : subaddr_minor_indices)
      subaddresses[hwdev.get_subaddress_spend_public_key(account_keys, {subaddr_account, minor})] = {subaddr_account,
                                                                                                   minor};
    for (const cryptonote::tx_source_entry &source : sources)
    {
      if (source.real_output >= source.outputs.size())
        return false;
      cryptonote::keypair in_ephemeral;
      crypto::key_image scratch;
      // Only the one-time secret key is wanted. The key image in scratch is dropped, because it
      // comes from this account's keys alone, while the input uses the multisig one from the
      // source.
      if (!cryptonote::generate_key_image_helper(account_keys, subaddresses,
                                                 rct::rct2pk(source.outputs[source.real_output].second.dest),
                                                 source.real_out_tx_key, source.real_out_additional_tx_keys,
                                                 source.real_output_in_tx_index, in_ephemeral, scratch, hwdev))
        return false;
      input_secret_keys.emplace_back();
      std::memcpy(input_secret_keys.back().bytes, in_ephemeral.sec.data, 32);
    }
  }

  // The shuffle keeps the position from telling which output is the change. Output keys depend on
  // position, so a reconstructing signer keeps the order it was given.
  if (!reconstruction)
    std::shuffle(destinations.begin(), destinations.end(), crypto::random_device{});

  const bool use_view_tags = view_tag_required(rct_config.bp_version);
  rct::keyV output_public_keys, output_amount_secret_keys;
  const auto wipe_outputs = wipe_keys(output_amount_secret_keys);
  std::vector<crypto::view_tag> view_tags;
  if (!compute_keys_for_destinations(account_keys, subaddr_account, destinations, change, extra, use_view_tags,
                                     reconstruction, tx_secret_key_seed, tx_secret_key, tx_aux_secret_keys,
                                     output_public_keys, output_amount_secret_keys, view_tags, unsigned_tx))
    return false;

  unsigned_tx.vin.resize(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i)
  {
    cryptonote::txin_to_key input;
    input.amount = 0;
    std::vector<std::uint64_t> indices;
    indices.reserve(sources[i].outputs.size());
    for (const auto &member : sources[i].outputs)
      indices.push_back(member.first);
    // Ring indices are stored as gaps: 100, 105 and 112 become 100, 5 and 7.
    input.key_offsets = cryptonote::absolute_output_offsets_to_relative(indices);
    input.k_image = rct::rct2ki(sources[i].multisig_kLRki.ki);
    unsigned_tx.vin[i] = std::move(input);
  }

  if (!use_view_tags)
  {
    if (!set_tx_outputs(output_public_keys, unsigned_tx))
      return false;
  }
  else if (!set_tx_outputs_with_view_tags(output_public_keys, view_tags, unsigned_tx))
  {
    return false;
  }
  // The next call hashes the prefix, so a hash cached before inputs, outputs and extra were filled
  // in must be dropped first. The second call below does the same for the new signature data.
  unsigned_tx.invalidate_hashes();

  if (!set_tx_rct_signatures(static_cast<std::uint64_t>(fee), sources, destinations, input_secret_keys,
                             output_public_keys, output_amount_secret_keys, rct_config, reconstruction, unsigned_tx,
                             clsag_contexts, weighted_secrets))
    return false;
  unsigned_tx.invalidate_hashes();
  ready = true;
  return true;
}

// Starts the response of one input as s = alpha - c * w, with w from weighted_secrets. Works only
// after a successful building init, since a reconstructing one has no weighted secrets.
bool tx_builder_ringct_t::first_partial_sign(std::size_t source, const rct::keyV &total_alpha_G,
                                             const rct::keyV &total_alpha_H, const rct::keyV &alpha, rct::key &c_0,
                                             rct::key &s)
{
  if (!ready || reconstructing || source >= clsag_contexts.size())
    return false;
  rct::key alpha_combined, c;
  const auto wipe_alpha = wipe_key(alpha_combined);
  if (!clsag_contexts[source].combine_alpha_and_compute_challenge(total_alpha_G, total_alpha_H, alpha, alpha_combined,
                                                                   c_0, c))
    return false;
  // sc_mulsub computes the third operand minus the product of the first two: alpha = 7, c = 2 and
  // w = 3 give 1.
  sc_mulsub(s.bytes, c.bytes, weighted_secrets[source].bytes, alpha_combined.bytes);
  return true;
}

// Adds this signer's share to the responses of all inputs at once. It needs a successful init with
// reconstruction set, and c_0 and s must already have one entry per input.
bool tx_builder_ringct_t::next_partial_sign(const rct::keyM &total_alpha_G, const rct::keyM &total_alpha_H,
                                            const rct::keyM &alpha, const rct::key &x, rct::keyV &c_0, rct::keyV &s)
{
  if (!ready || !reconstructing)
    return false;
  const std::size_t n = clsag_contexts.size();
  if (total_alpha_G.size() != n || total_alpha_H.size() != n || alpha.size() != n || c_0.size() != n ||
      s.size() != n)
    return false;
  if (n == 0)
    return true;

  // Worked on copies: a refusal at any input leaves every c_0 and s as given,
  // so a retry cannot add this signer's share twice.
  rct::keyV new_c_0 = c_0;
  rct::keyV new_s = s;
  for (std::size_t i = 0; i < n; ++i)
  {
    rct::key alpha_combined, c, mu_P, mu_C, w;
    const auto wipe_alpha = wipe_key(alpha_combined);
    const auto wipe_w = wipe_key(w);
    if (!clsag_contexts[i].combine_alpha_and_compute_challenge(total_alpha_G[i], total_alpha_H[i], alpha[i],
                                                              alpha_combined, new_c_0[i], c))
      return false;
    if (!clsag_contexts[i].get_mu(mu_P, mu_C))
      return false;
    // The share has only the mu_P part; the mu_C part is already in the building signer's share.
    sc_mul(w.bytes, mu_P.bytes, x.bytes);
    // new_s holds the sum of the earlier shares and gains alpha - c * w. From 20, with alpha = 7,
    // c = 2 and w = 3, it becomes 27 and then 21.
    sc_add(new_s[i].bytes, new_s[i].bytes, alpha_combined.bytes);
    sc_mulsub(new_s[i].bytes, c.bytes, w.bytes, new_s[i].bytes);
  }
  c_0 = std::move(new_c_0);
  s = std::move(new_s);
  return true;
}

// Call this once the shares of all needed signers are in s. The sources must be in the order init
// left them, because input i takes s[i] and c_0[i].
bool tx_builder_ringct_t::finalize_tx(const std::vector<cryptonote::tx_source_entry> &sources, const rct::keyV &c_0,
                                      const rct::keyV &s, cryptonote::transaction &unsigned_tx)
{
  const std::size_t n = sources.size();
  std::vector<rct::clsag> &clsags = unsigned_tx.rct_signatures.p.CLSAGs;
  if (clsags.size() != n || c_0.size() != n || s.size() != n)
    return false;
  if (n == 0)
    return true;
  for (std::size_t i = 0; i < n; ++i)
  {
    const std::size_t l = sources[i].real_output;
    if (l >= clsags[i].s.size())
      return false;
    // Replaces the placeholder at the real index; the decoy responses stay as they were when the
    // challenges were computed.
    clsags[i].s[l] = s[i];
    clsags[i].c1 = c_0[i];
  }
  // The signatures have just changed, so a cached transaction hash would no longer fit.
  unsigned_tx.invalidate_hashes();
  return true;
}
} // namespace signing
} // namespace multisig
