/*
 * Builds sample wallet records from a one-byte seed, so that equal seeds give equal records and a
 * test can work out the expected bytes by hand. Keys and hashes are filled from the seed plus a
 * small offset, which tells neighbouring fields of a record apart. The builders nest:
 * make_transfer embeds make_prefix, while make_pending combines make_coinbase_tx, make_dest and
 * make_construction, which in turn calls make_source and make_dest. Some tests spell out encoded
 * bytes and offsets that follow from the constants here, so changing a value can break them.
 */
#include "helpers.h"

#include "hoxa/hex.h"
#include "hoxa/span.h"

namespace records_test
{
std::string hex(const std::string &bytes) { return hoxa::to_hex::string(hoxa::to_byte_span(bytes)); }

std::string unhex(const std::string &text)
{
  // EXPECT is used because ASSERT returns without a value, which a function returning a string
  // cannot do. Bad hex therefore fails the test, yet the caller still gets whatever is in the
  // string.
  std::string out;
  EXPECT_TRUE(hoxa::from_hex::to_string(out, text));
  return out;
}

cryptonote::transaction_prefix make_prefix(unsigned char seed, std::uint64_t version)
{
  // Outputs 0, 1 and 2 hold the keys seed + 1, seed + 2 and seed + 4; the view tags take seed + 3
  // and seed + 5. Tests that look up an output key by index rely on this order.
  cryptonote::transaction_prefix p;
  p.version = version;
  p.unlock_time = 10 + seed;
  // Only version 3 gets a nonzero staking fee, so a test that wants to see the fee survive must
  // ask for that version.
  p.staking_fee = version == 3 ? 77 : 0;
  cryptonote::txin_to_key in;
  in.amount = 0;
  in.key_offsets = {5, 9};
  in.k_image = filled<crypto::key_image>(seed);
  p.vin.push_back(in);
  cryptonote::tx_out plain;
  plain.amount = 0;
  plain.target = cryptonote::txout_to_key{filled<crypto::public_key>(seed + 1)};
  p.vout.push_back(plain);
  cryptonote::tx_out tagged;
  cryptonote::txout_to_tagged_key tk;
  tk.key = filled<crypto::public_key>(seed + 2);
  tk.view_tag = filled<crypto::view_tag>(seed + 3);
  tagged.target = tk;
  p.vout.push_back(tagged);
  cryptonote::tx_out stake;
  cryptonote::txout_to_stake st;
  st.key = filled<crypto::public_key>(seed + 4);
  st.view_tag = filled<crypto::view_tag>(seed + 5);
  st.principal = 1000000;
  st.term_days = 365;
  stake.target = st;
  p.vout.push_back(stake);
  p.extra = {0x01, seed, 0x02};
  return p;
}

cryptonote::transaction make_coinbase_tx(unsigned char seed)
{
  // The generating input takes height seed + 100, for example 103 for seed 3.
  cryptonote::transaction tx;
  tx.version = 2;
  tx.unlock_time = 60;
  tx.vin.push_back(cryptonote::txin_gen{std::uint64_t(seed) + 100});
  cryptonote::tx_out out;
  out.amount = 5000;
  out.target = cryptonote::txout_to_key{filled<crypto::public_key>(seed)};
  tx.vout.push_back(out);
  tx.extra = {0x01, seed};
  tx.rct_signatures.type = rct::type_none;
  return tx;
}

wallet2_records::transfer_details make_transfer(unsigned char seed)
{
  // Several flags follow from the seed, so the choice of seed picks the case: 7 gives a spent,
  // unfrozen output with public-key index 3, while 3 gives one that is both spent and frozen.
  wallet2_records::transfer_details td;
  td.m_block_height = 1000 + seed;
  td.m_tx = make_prefix(seed);
  td.m_txid = filled<crypto::hash>(seed + 10);
  // Index 1 selects the tagged-key output of make_prefix.
  td.m_internal_output_index = 1;
  td.m_global_output_index = 123456789 + seed;
  td.m_spent = seed % 2;
  td.m_frozen = seed % 3 == 0;
  td.m_spent_height = seed % 2 ? 2000 : 0;
  td.m_key_image = filled<crypto::key_image>(seed + 11);
  td.m_mask = filled<rct::key>(seed + 12);
  // The amount needs more than 32 bits, so a narrowing read or write would show.
  td.m_amount = 250000000000ull + seed;
  td.m_rct = true;
  td.m_key_image_known = true;
  td.m_key_image_request = seed % 5 == 0;
  td.m_pk_index = seed % 4;
  // Major and minor differ so that swapping them changes the bytes.
  td.m_subaddr_index = {1, 2};
  td.m_key_image_partial = false;
  td.m_multisig_k = {filled<rct::key>(seed + 13)};
  wallet2_records::multisig_info info;
  info.m_signer = filled<crypto::public_key>(seed + 14);
  info.m_LR = {{filled<rct::key>(seed + 15), filled<rct::key>(seed + 16)}};
  info.m_partial_key_images = {filled<crypto::key_image>(seed + 17)};
  td.m_multisig_info = {info};
  td.m_uses = {{1000, filled<crypto::hash>(seed + 18)}};
  return td;
}

cryptonote::tx_destination_entry make_dest(unsigned char seed)
{
  cryptonote::tx_destination_entry d;
  // The seed is promoted to int, so to_string gives decimal digits: seed 65 yields "addr-65", not
  // "addr-A".
  d.address_text = "addr-" + std::to_string(seed);
  d.amount = 1000 + seed;
  d.addr.m_spend_public_key = filled<crypto::public_key>(seed);
  d.addr.m_view_public_key = filled<crypto::public_key>(seed + 1);
  d.is_subaddress = seed % 2;
  d.is_integrated = seed % 3 == 0;
  return d;
}

cryptonote::tx_source_entry make_source(unsigned char seed)
{
  cryptonote::tx_source_entry s;
  for (unsigned i = 0; i < 3; ++i)
    s.outputs.push_back({100 + i, {filled<rct::key>(seed + i), filled<rct::key>(seed + 10 + i)}});
  // The real output must index into the ring of three built above; 2 is its last entry.
  s.real_output = 2;
  s.real_out_tx_key = filled<crypto::public_key>(seed + 20);
  s.real_out_additional_tx_keys = {filled<crypto::public_key>(seed + 21)};
  s.real_output_in_tx_index = 4;
  s.amount = 77777;
  s.rct = true;
  s.mask = filled<rct::key>(seed + 22);
  s.multisig_kLRki = filled<rct::multisig_kLRki>(seed + 23);
  return s;
}

wallet2_records::tx_construction_data make_construction(unsigned char seed)
{
  wallet2_records::tx_construction_data c;
  c.sources = {make_source(seed), make_source(seed + 1)};
  c.change_dts = make_dest(seed + 2);
  c.splitted_dsts = {make_dest(seed + 3), make_dest(seed + 4)};
  // 300 does not fit in one byte, so the list mixes a small and a larger index.
  c.selected_transfers = {3, 300};
  c.extra = {0x02, 0x09, seed};
  c.unlock_time = 0;
  c.use_rct = true;
  c.rct_config.range_proof_type = rct::RangeProofType::padded_bulletproof;
  c.rct_config.bp_version = 4;
  c.use_view_tags = true;
  c.dests = {make_dest(seed + 5)};
  c.subaddr_account = 2;
  c.subaddr_indices = {7, 1};
  return c;
}

wallet2_records::pending_tx make_pending(unsigned char seed)
{
  wallet2_records::pending_tx p;
  p.tx = make_coinbase_tx(seed);
  p.dust = 3;
  p.fee = 123456;
  p.dust_added_to_fee = true;
  p.change_dts = make_dest(seed + 1);
  p.selected_transfers = {1, 2, 130};
  p.key_images = "<ki1> <ki2> ";
  p.tx_key = filled<crypto::secret_key>(seed + 2);
  p.additional_tx_keys = {filled<crypto::secret_key>(seed + 3), filled<crypto::secret_key>(seed + 4)};
  p.dests = {make_dest(seed + 5)};
  // Each list gets one element, so that none of them is written as a bare zero count.
  wallet2_records::multisig_sig sig;
  sig.ignore = {filled<crypto::public_key>(seed + 6)};
  sig.used_L = {filled<rct::key>(seed + 7)};
  sig.signing_keys = {filled<crypto::public_key>(seed + 8)};
  sig.msout.c = {filled<rct::key>(seed + 9)};
  sig.total_alpha_G = {{filled<rct::key>(seed + 10)}};
  sig.total_alpha_H = {{filled<rct::key>(seed + 11)}};
  sig.c_0 = {filled<rct::key>(seed + 12)};
  sig.s = {filled<rct::key>(seed + 13)};
  p.multisig_sigs = {sig};
  p.multisig_tx_key_entropy = filled<crypto::secret_key>(seed + 14);
  // Offset 15 starts the construction data just past the offsets 0 to 14 used above.
  p.construction_data = make_construction(seed + 15);
  return p;
}

wallet2_records::exported_transfer_details make_exported(unsigned char seed)
{
  wallet2_records::exported_transfer_details e;
  e.m_pubkey = filled<crypto::public_key>(seed);
  e.m_internal_output_index = 2;
  // 999999 takes three varint bytes, a width the flag offset in the exported_outputs test counts
  // on.
  e.m_global_output_index = 999999;
  e.m_tx_pubkey = filled<crypto::public_key>(seed + 1);
  e.m_flags = 0x0D;
  e.m_amount = 5000000;
  e.m_additional_tx_keys = {filled<crypto::public_key>(seed + 2)};
  e.m_subaddr_index_major = 3;
  e.m_subaddr_index_minor = 200;
  return e;
}
} // namespace records_test
