// The values the checked-in fixtures hold. The generator writes them and the
// fixture tests expect them back, so both take them from here.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "wallet/files/wallet2_cache.h"

namespace fixture_sample
{
using records = tools::wallet2_records;

// Sets every byte of the object to b, so a value can be recognised in a dump and a swapped field
// shows. T must be plain bytes, as memset would destroy pointers or other managed members; the
// cast to void pointer keeps compilers from warning about class types.
template <class T> T filled(unsigned char b)
{
  T v;
  std::memset(static_cast<void *>(&v), b, sizeof(v));
  return v;
}

// The two keys get neighbouring bytes, so address(0x40) uses 0x40 and 0x41 and an exchange of the
// keys is visible.
inline cryptonote::account_public_address address(unsigned char b)
{
  return {filled<crypto::public_key>(b), filled<crypto::public_key>(b + 1)};
}

// A first-form prefix: one coinbase input, outputs of the given amounts, the
// output keys filled with key_byte + their position.
inline cryptonote::transaction_prefix prefix(std::uint64_t height, std::vector<std::uint64_t> amounts,
                                             unsigned char key_byte)
{
  cryptonote::transaction_prefix p;
  p.version = 1;
  // The unlock time follows from the height: prefix(100, ...) unlocks at 160.
  p.unlock_time = height + 60;
  p.vin.push_back(cryptonote::txin_gen{height});
  // Output keys count up from key_byte, so two amounts with key_byte 0x20 give outputs keyed 0x20
  // and 0x21.
  for (std::size_t i = 0; i < amounts.size(); ++i)
    p.vout.push_back({amounts[i], cryptonote::txout_to_key{filled<crypto::public_key>(key_byte + i)}});
  p.extra = {0x01, 0x02, 0x03};
  return p;
}

inline cryptonote::tx_destination_entry destination()
{
  cryptonote::tx_destination_entry d;
  d.amount = 7000;
  d.addr = address(0x40);
  // Both flags are true and the text is not empty, so a version that leaves these fields out can
  // be told from one that stores them.
  d.is_subaddress = true;
  d.address_text = "dest text";
  d.is_integrated = true;
  return d;
}

// Output 1 of a two-output prefix, every field away from its default.
inline records::transfer_details transfer(unsigned char key_byte)
{
  records::transfer_details t;
  t.m_block_height = 100;
  t.m_global_output_index = 200;
  // Must stay below the number of amounts passed to prefix below. Index 1 selects the 5000 output,
  // whose key is key_byte + 1; add_damaged breaks this rule on purpose by setting 2.
  t.m_internal_output_index = 1;
  t.m_tx = prefix(100, {0, 5000}, key_byte);
  // Does not depend on key_byte, so the two transfers that cache() creates share one transaction
  // id.
  t.m_txid = filled<crypto::hash>(0x51);
  t.m_spent = true;
  // The offset of 0x10 ties the key image to the argument: transfer(0x20) has an image of 0x30
  // bytes. cache() relies on this when it fills m_key_images.
  t.m_key_image = filled<crypto::key_image>(key_byte + 0x10);
  t.m_mask = filled<rct::key>(0x53);
  // Differs from the 5000 in output 1, so a reader that takes the amount from the transaction is
  // distinguishable from one that takes it from this field.
  t.m_amount = 4321;
  t.m_spent_height = 150;
  t.m_rct = true;
  t.m_key_image_known = false;
  t.m_pk_index = 2;
  t.m_subaddr_index = {1, 2};
  records::multisig_info mi;
  mi.m_signer = filled<crypto::public_key>(0x54);
  mi.m_LR.push_back({filled<rct::key>(0x55), filled<rct::key>(0x56)});
  mi.m_partial_key_images.push_back(filled<crypto::key_image>(0x57));
  // fixtures_sets.cpp takes element 0 of this vector, so at least one info has to be present.
  t.m_multisig_info.push_back(mi);
  t.m_multisig_k.push_back(filled<rct::key>(0x58));
  t.m_key_image_partial = true;
  t.m_key_image_request = true;
  t.m_uses.push_back({170, filled<crypto::hash>(0x59)});
  t.m_frozen = true;
  return t;
}

inline records::address_book_row address_book(bool with_id)
{
  records::address_book_row r;
  r.m_address = address(0x60);
  r.m_description = "friend";
  r.m_is_subaddress = true;
  r.m_has_payment_id = with_id;
  // The id is assigned just when the flag is set. The savers test the same flag before they use
  // the id, so its bytes are not read for a row without one.
  if (with_id)
    r.m_payment_id = filled<crypto::hash8>(0x62);
  return r;
}

inline records::payment_details payment(unsigned char b)
{
  records::payment_details p;
  p.m_tx_hash = filled<crypto::hash>(b);
  p.m_amount = 9000;
  // The parts add up to m_amount, 4000 + 5000 = 9000.
  p.m_amounts = {4000, 5000};
  p.m_fee = 30;
  p.m_block_height = 120;
  p.m_unlock_time = 180;
  p.m_timestamp = 1500000000;
  p.m_coinbase = true;
  p.m_subaddr_index = {0, 3};
  return p;
}

inline records::unconfirmed_transfer_details unconfirmed()
{
  records::unconfirmed_transfer_details u;
  u.m_tx = prefix(130, {6000}, 0x70);
  u.m_amount_in = 10000;
  u.m_amount_out = 9900;
  // The sums agree: the 7000 of destination() plus 2900 change makes the 9900 going out, which
  // leaves 100 of the 10000 coming in.
  u.m_change = 2900;
  u.m_sent_time = 1500000100;
  u.m_dests = {destination()};
  u.m_payment_id = filled<crypto::hash>(0x71);
  u.m_state = records::unconfirmed_transfer_details::failed;
  u.m_timestamp = 1500000200;
  u.m_subaddr_account = 1;
  u.m_subaddr_indices = {0, 4};
  // One ring, stored as a key image paired with the list of its output indices.
  u.m_rings = {{filled<crypto::key_image>(0x72), {5, 9}}};
  return u;
}

inline records::confirmed_transfer_details confirmed()
{
  records::confirmed_transfer_details c;
  c.m_amount_in = 10000;
  c.m_amount_out = 6000;
  c.m_change = 3000;
  c.m_block_height = 140;
  c.m_dests = {destination()};
  c.m_payment_id = filled<crypto::hash>(0x81);
  c.m_timestamp = 1500000300;
  c.m_unlock_time = 200;
  c.m_subaddr_account = 2;
  c.m_subaddr_indices = {1};
  c.m_rings = {{filled<crypto::key_image>(0x82), {7}}};
  return c;
}

// Returns n keys whose fill bytes count up from first, so keys(0x12, 2) gives 0x12 and 0x13. The
// cast brings the sum back to a byte.
inline rct::keyV keys(unsigned char first, std::size_t n)
{
  rct::keyV v;
  for (std::size_t i = 0; i < n; ++i)
    v.push_back(filled<rct::key>(static_cast<unsigned char>(first + i)));
  return v;
}

// Proofs of every kind but the oldest; with_range_sigs gives the oldest alone.
inline rct::rctSigPrunable prunable(bool with_range_sigs)
{
  rct::rctSigPrunable p;
  if (with_range_sigs)
  {
    rct::rangeSig r;
    // Each of the 64 slots in all three arrays is assigned, so no saved byte depends on what the
    // memory held before.
    for (std::size_t i = 0; i < 64; ++i)
    {
      r.asig.s0[i] = filled<rct::key>(0x01);
      r.asig.s1[i] = filled<rct::key>(0x02);
      r.Ci[i] = filled<rct::key>(0x03);
    }
    r.asig.ee = filled<rct::key>(0x04);
    p.rangeSigs.push_back(r);
  }
  else
  {
    rct::Bulletproof bp;
    // The fill bytes run on without repeats from here to pseudoOuts at 0x23 and 0x24. Any two
    // exchanged fields therefore change the output; keep new values distinct as well.
    bp.V = keys(0x10, 1);
    bp.A = filled<rct::key>(0x11);
    bp.L = keys(0x12, 2);
    bp.R = keys(0x14, 2);
    bp.t = filled<rct::key>(0x16);
    p.bulletproofs.push_back(bp);
    rct::BulletproofPlus bpp;
    bpp.V = keys(0x17, 1);
    bpp.A1 = filled<rct::key>(0x18);
    bpp.L = keys(0x19, 1);
    bpp.R = keys(0x1A, 1);
    bpp.d1 = filled<rct::key>(0x1B);
    p.bulletproofs_plus.push_back(bpp);
  }
  // From here on the contents are the same in both modes: the flag switches the range proofs,
  // while the ring signatures and pseudo outputs are always present.
  rct::mgSig mg;
  mg.ss = {keys(0x1C, 2)};
  mg.cc = filled<rct::key>(0x1E);
  p.MGs.push_back(mg);
  rct::clsag cl;
  cl.s = keys(0x1F, 2);
  cl.c1 = filled<rct::key>(0x21);
  cl.D = filled<rct::key>(0x22);
  p.CLSAGs.push_back(cl);
  p.pseudoOuts = keys(0x23, 2);
  return p;
}

inline rct::rctSig signature(std::uint8_t type)
{
  rct::rctSig s;
  s.type = type;
  // Fills the pseudoOuts of the signature base, which is separate from the one inside the prunable
  // part. For other types the base vector stays empty.
  if (type == rct::type_simple)
    s.pseudoOuts = keys(0x25, 1);
  s.ecdhInfo.push_back({filled<rct::key>(0x26), filled<rct::key>(0x27)});
  s.outPk.push_back({rct::I, filled<rct::key>(0x28)});
  s.txnFee = 77;
  // The prunable part is the bulletproof variant whatever the type, so the type field does not
  // describe which proofs are present.
  s.p = prunable(false);
  return s;
}

// A second-form transaction with a signature of the given type.
inline cryptonote::transaction transaction(std::uint8_t type)
{
  cryptonote::transaction tx;
  // Assigns through the base class, replacing the prefix part alone. It has to come first, since
  // prefix sets version 1 and a coinbase input, and the next two lines override both.
  static_cast<cryptonote::transaction_prefix &>(tx) = prefix(160, {0}, 0x29);
  tx.version = 2;
  // Index 0 exists because prefix always adds exactly one input.
  tx.vin[0] = cryptonote::txin_to_key{0, {3, 4}, filled<crypto::key_image>(0x2A)};
  tx.rct_signatures = signature(type);
  return tx;
}

inline cryptonote::tx_source_entry source()
{
  cryptonote::tx_source_entry e;
  e.outputs = {{10, {filled<rct::key>(0x30), filled<rct::key>(0x31)}}, {11, {filled<rct::key>(0x32), filled<rct::key>(0x33)}}};
  // Points at the second of the two outputs above. Valid positions are 0 and 1, which is why
  // add_damaged uses 2 for its out-of-range case.
  e.real_output = 1;
  e.real_out_tx_key = filled<crypto::public_key>(0x34);
  e.real_out_additional_tx_keys = {filled<crypto::public_key>(0x35)};
  e.real_output_in_tx_index = 2;
  e.amount = 8000;
  e.rct = true;
  e.mask = filled<rct::key>(0x36);
  e.multisig_kLRki = {filled<rct::key>(0x37), filled<rct::key>(0x38), filled<rct::key>(0x39), filled<rct::key>(0x3A)};
  return e;
}

inline rct::multisig_out multisig_out()
{
  rct::multisig_out m;
  // Both vectors have two keys, and add_damaged shortens mu_p to break that match. If this length
  // changes, look at that fixture too.
  m.c = keys(0x3B, 2);
  m.mu_p = keys(0x3D, 2);
  return m;
}

inline records::multisig_sig multisig_sig()
{
  records::multisig_sig m;
  m.sigs = signature(rct::type_simple);
  // Each of the three sets gets a single element, so the order in which a set is walked cannot
  // affect the saved bytes.
  m.ignore.insert(filled<crypto::public_key>(0x3F));
  m.used_L.insert(filled<rct::key>(0x40));
  m.signing_keys.insert(filled<crypto::public_key>(0x41));
  m.msout = multisig_out();
  m.total_alpha_G = {keys(0x42, 1)};
  m.total_alpha_H = {keys(0x43, 1)};
  m.c_0 = keys(0x44, 1);
  m.s = keys(0x45, 1);
  return m;
}

inline records::tx_construction_data construction()
{
  records::tx_construction_data c;
  c.sources = {source()};
  c.change_dts = destination();
  // The amount alone separates the change from the ordinary destinations, 300 against 7000.
  c.change_dts.amount = 300;
  c.splitted_dsts = {destination()};
  // Deliberately unsorted values, so a reader that reorders the list returns 2, 4 and is noticed.
  c.selected_transfers = {4, 2};
  c.extra = {0x02, 0x21};
  c.unlock_time = 33;
  c.use_rct = true;
  c.dests = {destination()};
  c.subaddr_account = 3;
  c.subaddr_indices = {1, 5};
  c.rct_config = {rct::RangeProofType::padded_bulletproof, 4};
  return c;
}

inline records::pending_tx pending()
{
  records::pending_tx p;
  // With the CLSAG type, signature() leaves the base pseudoOuts empty. The simple type appears in
  // the same record through multisig_sig(), so both shapes are covered.
  p.tx = transaction(rct::type_clsag);
  p.dust = 5;
  p.fee = 90;
  p.dust_added_to_fee = true;
  p.change_dts = destination();
  p.selected_transfers = {4, 2};
  p.key_images = "<ki>";
  p.tx_key = filled<crypto::secret_key>(0x46);
  p.additional_tx_keys = {filled<crypto::secret_key>(0x47)};
  p.dests = {destination()};
  p.construction_data = construction();
  p.multisig_sigs = {multisig_sig()};
  return p;
}

// A cache with something in every member, so each version's gates show.
inline void cache(tools::wallet2_cache_state &s)
{
  s.m_blockchain.assign(0, crypto::null_hash, {});
  s.m_blockchain.push_back(filled<crypto::hash>(0xA1));
  s.m_blockchain.push_back(filled<crypto::hash>(0xA2));
  // These two calls yield key images of 0x30 and 0x40 bytes, which the map below must repeat.
  s.m_transfers = {transfer(0x20), transfer(0x30)};
  s.m_account_public_address = address(0xB0);
  // Maps a key image to a position in m_transfers: 0x20 + 0x10 = 0x30 belongs to element 0, and
  // 0x30 + 0x10 = 0x40 to element 1. Changing a transfer's key byte means changing the entry here.
  s.m_key_images.emplace(filled<crypto::key_image>(0x30), 0);
  s.m_key_images.emplace(filled<crypto::key_image>(0x40), 1);
  s.m_unconfirmed_txs.emplace(filled<crypto::hash>(0xB2), unconfirmed());
  s.m_payments.emplace(filled<crypto::hash>(0xB3), payment(0xB4));
  s.m_tx_keys.emplace(filled<crypto::hash>(0xB5), filled<crypto::secret_key>(0xB6));
  s.m_confirmed_txs.emplace(filled<crypto::hash>(0xB7), confirmed());
  s.m_tx_notes.emplace(filled<crypto::hash>(0xB8), "note");
  records::pool_payment_details pool;
  pool.m_pd = payment(0xB9);
  pool.m_double_spend_seen = true;
  s.m_unconfirmed_payments.emplace(filled<crypto::hash>(0xBA), pool);
  // Kept apart from the transfers' keys, so a rebuilt map shows.
  s.m_pub_keys.emplace(filled<crypto::public_key>(0xBB), 7);
  s.m_address_book = {address_book(true)};
  s.m_scanned_pool_txs[0].insert(filled<crypto::hash>(0xBC));
  s.m_scanned_pool_txs[1].insert(filled<crypto::hash>(0xBD));
  // One subaddress, so the inverse map that save_cache derives has one entry as well, from index
  // {0, 1} back to this key.
  s.m_subaddresses.emplace(filled<crypto::public_key>(0xBE), cryptonote::subaddress_index{0, 1});
  s.m_subaddress_labels = {{"Primary account", "one"}};
  s.m_additional_tx_keys.emplace(filled<crypto::hash>(0xBF), std::vector<crypto::secret_key>{filled<crypto::secret_key>(0xC0)});
  s.m_attributes.emplace("attribute", "value");
  s.m_account_tags.first.emplace("0", "tag");
  s.m_account_tags.second = {"tag description"};
  s.m_ring_history_saved = true;
  s.m_last_block_reward = 600000;
  s.m_tx_device.emplace(filled<crypto::hash>(0xC1), "device");
  s.m_device_last_key_image_sync = 1500000400;
  s.m_cold_key_images.emplace(filled<crypto::public_key>(0xC2), filled<crypto::key_image>(0xC3));
  s.m_rpc_client_secret_key = filled<crypto::secret_key>(0xC4);
  s.m_has_ever_refreshed_from_node = true;
  s.m_background_sync_data.initial_refresh_done = true;
  s.m_background_sync_data.sync_start_height = 90;
  records::background_synced_tx_t synced;
  synced.sync_index = 3;
  static_cast<cryptonote::transaction_prefix &>(synced.tx) = prefix(95, {800}, 0xC5);
  // The prefix has version 1 and one input, so the transaction saver writes the signatures, and
  // one empty list matches that input.
  synced.tx.signatures.resize(1);
  synced.output_indices = {11};
  synced.height = 95;
  synced.block_timestamp = 1500000500;
  synced.double_spend_seen = true;
  s.m_background_sync_data.synced_txs.emplace(filled<crypto::hash>(0xC6), synced);
  s.m_background_sync_data.saved_refresh_from_block_height = 80;
  s.m_background_sync_data.saved_lookahead_major = 50;
  s.m_background_sync_data.saved_lookahead_minor = 200;
  s.m_background_sync_data.saved_refresh_type = records::RefreshNoCoinbase;
  records::twem_stake_position stake;
  stake.deposit_txid = filled<crypto::hash>(0xC7);
  stake.output_index = 1;
  stake.height = 99;
  stake.principal = 1000000;
  stake.term_days = 30;
  stake.stake_output_key = filled<crypto::public_key>(0xC8);
  stake.derivation = filled<crypto::key_derivation>(0xC9);
  stake.subaddr_index = {0, 2};
  stake.withdrawal_txid = filled<crypto::hash>(0xCA);
  stake.withdrawal_height = 130;
  // The stake positions are saved at version 32 alone among the cache fixtures.
  s.m_stake_positions.emplace("stake", stake);
}

// The versions of every record and of whole caches that get a fixture.
inline const unsigned cache_versions[] = {4, 5, 13, 14, 17, 20, 29, 30, 31, 32};
} // namespace fixture_sample
