// Pending transactions, construction data and the signing sets.
#include "helpers.h"

#include "hoxa/hex.h"
#include "hoxa/mlocker.h"

namespace hoxa::test_hooks
{
void set_mlocker_page_size(std::size_t page_size);
}

using namespace records_test;
using ptx_t = wallet2_records::pending_tx;

namespace
{
void expect_same(const ptx_t &a, const ptx_t &b)
{
  EXPECT_EQ(dump(a.tx), dump(b.tx));
  EXPECT_EQ(a.dust, b.dust);
  EXPECT_EQ(a.fee, b.fee);
  EXPECT_EQ(a.dust_added_to_fee, b.dust_added_to_fee);
  EXPECT_EQ(a.selected_transfers, b.selected_transfers);
  EXPECT_EQ(a.key_images, b.key_images);
  EXPECT_EQ(key_bytes(a.tx_key), key_bytes(b.tx_key));
  ASSERT_EQ(a.additional_tx_keys.size(), b.additional_tx_keys.size());
  for (std::size_t i = 0; i < a.additional_tx_keys.size(); ++i)
    EXPECT_EQ(key_bytes(a.additional_tx_keys[i]), key_bytes(b.additional_tx_keys[i]));
  EXPECT_EQ(key_bytes(a.multisig_tx_key_entropy), key_bytes(b.multisig_tx_key_entropy));
  ASSERT_EQ(a.multisig_sigs.size(), b.multisig_sigs.size());
  EXPECT_EQ(a.multisig_sigs[0].ignore, b.multisig_sigs[0].ignore);
  EXPECT_EQ(a.multisig_sigs[0].used_L, b.multisig_sigs[0].used_L);
  EXPECT_EQ(a.multisig_sigs[0].total_alpha_G, b.multisig_sigs[0].total_alpha_G);
  EXPECT_EQ(a.multisig_sigs[0].s, b.multisig_sigs[0].s);
  const auto &ca = a.construction_data, &cb = b.construction_data;
  ASSERT_EQ(ca.sources.size(), cb.sources.size());
  EXPECT_EQ(ca.sources[1].outputs[2].second.mask, cb.sources[1].outputs[2].second.mask);
  EXPECT_EQ(ca.sources[1].multisig_kLRki.ki, cb.sources[1].multisig_kLRki.ki);
  EXPECT_EQ(ca.splitted_dsts[1].address_text, cb.splitted_dsts[1].address_text);
  EXPECT_EQ(ca.dests[0].addr, cb.dests[0].addr);
  EXPECT_EQ(ca.subaddr_indices, cb.subaddr_indices);
  EXPECT_EQ(ca.rct_config.bp_version, cb.rct_config.bp_version);
  EXPECT_EQ(ca.rct_config.range_proof_type, cb.rct_config.range_proof_type);
  EXPECT_EQ(ca.use_view_tags, cb.use_view_tags);
  EXPECT_EQ(a.change_dts.amount, b.change_dts.amount);
}
} // namespace

TEST(pending_tx, hex_metadata_round_trip)
{
  const ptx_t p = make_pending(20);
  const std::string blob = dump(p);
  EXPECT_EQ(blob[0], 1);
  const std::string text = hoxa::to_hex::string(hoxa::to_byte_span(blob));

  std::string decoded;
  ASSERT_TRUE(hoxa::from_hex::to_string(decoded, text));
  ptx_t back;
  ASSERT_TRUE(parse(decoded, back));
  expect_same(p, back);
  EXPECT_EQ(dump(back), blob);

  // A transfer built with a key input and ring signatures goes the same way.
  ptx_t v1 = make_pending(21);
  static_cast<cryptonote::transaction_prefix &>(v1.tx) = make_prefix(5, 1);
  v1.tx.signatures = {{filled<crypto::signature>(1), filled<crypto::signature>(2)}};
  ptx_t v1_back;
  ASSERT_TRUE(parse(dump(v1), v1_back));
  expect_same(v1, v1_back);
  EXPECT_EQ(v1_back.tx.signatures, v1.tx.signatures);

  EXPECT_FALSE(parse(decoded + "x", back));
  EXPECT_FALSE(parse(decoded.substr(0, decoded.size() - 1), back));
}

TEST(pending_tx, record_versions)
{
  const ptx_t p = make_pending(30);
  const std::string blob = dump(p);

  // Version 0 ends after the multisig signatures; the entropy reads as zero.
  std::string v0 = blob.substr(0, blob.size() - 32);
  v0[0] = 0;
  ptx_t back;
  back.multisig_tx_key_entropy = filled<crypto::secret_key>(9);
  ASSERT_TRUE(parse(v0, back));
  EXPECT_EQ(key_bytes(back.multisig_tx_key_entropy), std::string(32, '\0'));
  EXPECT_EQ(back.multisig_sigs.size(), 1u);
  EXPECT_FALSE(parse(blob.substr(0, blob.size() - 32), back)) << "version 1 needs the entropy";

  std::string v2 = blob;
  v2[0] = 2;
  ASSERT_TRUE(parse(v2, back));
  expect_same(p, back);
  v2[0] = 0x7f;
  EXPECT_TRUE(parse(v2, back));
}

TEST(pending_tx, list_of_records)
{
  std::vector<ptx_t> list;
  list.push_back(make_pending(1));
  list.push_back(make_pending(2));
  std::vector<ptx_t> back;
  ASSERT_TRUE(parse(dump(list), back));
  ASSERT_EQ(back.size(), 2u);
  expect_same(list[1], back[1]);
}

TEST(construction_data, small_records)
{
  cryptonote::subaddress_index idx{1, 2};
  EXPECT_EQ(dump(idx), unhex("0100000002000000"));

  // The real output must be one of the ring members, in both directions.
  cryptonote::tx_source_entry src = make_source(1);
  std::string blob = dump(src);
  src.real_output = src.outputs.size();
  std::string out;
  EXPECT_FALSE(serialization::dump_binary(src, out));
  // real_output follows the ring: count, then three (varint 2, index, 64 bytes).
  const std::size_t at = 1 + 3 * (1 + 1 + 64);
  blob[at] = 3;
  cryptonote::tx_source_entry back;
  serialization::binary_archive<false> ar(hoxa::to_byte_span(blob));
  EXPECT_FALSE(serialization::serialize(ar, back));
  EXPECT_TRUE(ar.good());

  // An address text longer than the input fails before allocating.
  cryptonote::tx_destination_entry d;
  EXPECT_FALSE(parse(unhex("ffffffff0f") + "abc", d));
  ASSERT_TRUE(parse(dump(make_dest(4)), d));
  EXPECT_EQ(d.address_text, "addr-4");
}

TEST(construction_data, flags_and_config_version)
{
  auto c = make_construction(3);
  const std::string blob = dump(c);
  EXPECT_EQ(c.construction_flags, 3);

  // Offsets of the flag byte and of the config's own version.
  const std::size_t tail = 1 + 1 + 1 + dump(c.dests).size() + 4 + 3;
  const std::size_t flags_at = blob.size() - tail - 1;
  EXPECT_EQ(blob.substr(flags_at, 4), unhex("03000304"));

  const std::pair<std::uint8_t, std::pair<bool, bool>> cases[] = {
      {0x00, {false, false}}, {0x01, {true, false}}, {0x02, {false, true}}, {0x03, {true, true}}, {0xff, {true, true}}};
  for (const auto &[byte, want] : cases)
  {
    std::string b = blob;
    b[flags_at] = static_cast<char>(byte);
    b[flags_at + 1] = 7;
    wallet2_records::tx_construction_data back;
    ASSERT_TRUE(parse(b, back));
    EXPECT_EQ(back.use_rct, want.first);
    EXPECT_EQ(back.use_view_tags, want.second);
    EXPECT_EQ(back.construction_flags, byte);
    const std::string again = dump(back);
    EXPECT_EQ(static_cast<std::uint8_t>(again[flags_at]), (want.first ? 1 : 0) | (want.second ? 2 : 0));
    EXPECT_EQ(again[flags_at + 1], 0);
  }

  c.rct_config.bp_version = -1;
  wallet2_records::tx_construction_data back;
  ASSERT_TRUE(parse(dump(c), back));
  EXPECT_EQ(back.rct_config.bp_version, -1);
}

// The range-proof kind is a 32-bit number that the record carries unread.
TEST(construction_data, range_proof_type_passes_through_whole)
{
  auto c = make_construction(3);
  const std::string blob = dump(c);
  const std::size_t tail = 1 + 1 + 1 + dump(c.dests).size() + 4 + 3;
  const std::size_t kind_at = blob.size() - tail + 1;
  ASSERT_EQ(blob.substr(kind_at - 2, 3), unhex("030003"));
  for (const std::string kind : {"8002", "ffffffff0f"})
  {
    const std::string b = blob.substr(0, kind_at) + unhex(kind) + blob.substr(kind_at + 1);
    wallet2_records::tx_construction_data back;
    ASSERT_TRUE(parse(b, back)) << kind;
    EXPECT_EQ(dump(back), b) << kind;
  }
}

TEST(multisig_sig, versions_and_mu_p)
{
  wallet2_records::multisig_sig s;
  s.sigs.type = rct::type_clsag;
  s.sigs.txnFee = 5;
  s.sigs.outPk.resize(1);
  s.sigs.p.CLSAGs.resize(1);
  s.sigs.p.CLSAGs[0].s = {filled<rct::key>(1)};
  s.sigs.p.pseudoOuts = {filled<rct::key>(2)};
  s.msout.c = {filled<rct::key>(3)};
  const std::string blob = dump(s);
  EXPECT_EQ(blob[0], 1);
  wallet2_records::multisig_sig back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(back.sigs.p.CLSAGs[0].s, s.sigs.p.CLSAGs[0].s);
  EXPECT_EQ(back.sigs.txnFee, 5u);

  std::string v0 = blob;
  v0[0] = 0;
  serialization::binary_archive<false> ar(hoxa::to_byte_span(v0));
  EXPECT_FALSE(serialization::serialize(ar, back));
  EXPECT_TRUE(ar.good());

  s.msout.mu_p = {filled<rct::key>(4), filled<rct::key>(5)};
  std::string out;
  EXPECT_FALSE(serialization::dump_binary(s, out));
  s.msout.mu_p.pop_back();
  ASSERT_TRUE(parse(dump(s), back));
  EXPECT_EQ(back.msout.mu_p, s.msout.mu_p);
}

TEST(secret_key_list, short_input_leaves_nothing_outside_locked_memory)
{
  // The page locker records registrations only once it knows the page size.
  hoxa::test_hooks::set_mlocker_page_size(4096);
  const std::size_t locked_before = hoxa::mlocker::get_num_locked_objects();
  {
    std::vector<crypto::secret_key> keys;
    EXPECT_FALSE(parse(unhex("03") + std::string(40, 's'), keys));
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), locked_before + 1);
    EXPECT_FALSE(parse(unhex("05") + std::string(40, 's'), keys)) << "count beyond the input";
    ASSERT_TRUE(parse(unhex("02") + std::string(64, 's'), keys));
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(dump(keys), unhex("02") + std::string(64, 's'));
  }
  EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), locked_before);
  hoxa::test_hooks::set_mlocker_page_size(0);
}

TEST(unsigned_tx_set, all_three_layouts)
{
  using etd = wallet2_records::exported_transfer_details;
  wallet2_records::unsigned_tx_set set;
  set.txes = {make_construction(1)};
  set.new_transfers = std::make_tuple(5, 20, std::vector<etd>{make_exported(1), make_exported(2)});
  const std::string blob = dump(set);
  const std::string txes = dump(set.txes);
  EXPECT_EQ(blob.substr(0, 1 + txes.size()), unhex("02") + txes);
  EXPECT_EQ(blob.substr(1 + txes.size(), 4), unhex("03051402"));
  wallet2_records::unsigned_tx_set back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(std::get<1>(back.new_transfers), 20u);
  EXPECT_EQ(std::get<2>(back.new_transfers).size(), 2u);
  EXPECT_TRUE(std::get<2>(back.transfers).empty());
  std::string later = blob;
  later[0] = 9;
  EXPECT_TRUE(parse(later, back));

  std::string pair2 = blob;
  pair2[1 + txes.size()] = 2;
  EXPECT_FALSE(parse(pair2, back));

  const std::vector<etd> three = {make_exported(1), make_exported(2), make_exported(3)};
  const std::string v1 = unhex("01") + txes + unhex("0205") + dump(three);
  wallet2_records::unsigned_tx_set old1;
  ASSERT_TRUE(parse(v1, old1));
  EXPECT_EQ(std::get<0>(old1.new_transfers), 5u);
  EXPECT_EQ(std::get<1>(old1.new_transfers), 8u);
  EXPECT_EQ(std::get<2>(old1.new_transfers).size(), 3u);
  EXPECT_TRUE(std::get<2>(old1.transfers).empty());

  const std::vector<wallet2_records::transfer_details> tds = {make_transfer(1), make_transfer(2)};
  const std::string v0 = unhex("00") + txes + unhex("0207") + dump(tds);
  wallet2_records::unsigned_tx_set old0;
  ASSERT_TRUE(parse(v0, old0));
  EXPECT_EQ(std::get<0>(old0.transfers), 7u);
  EXPECT_EQ(std::get<1>(old0.transfers), 9u);
  EXPECT_EQ(std::get<2>(old0.transfers)[1].m_txid, tds[1].m_txid);
  EXPECT_TRUE(std::get<2>(old0.new_transfers).empty());
  std::string v0_bad = v0;
  v0_bad[1 + txes.size()] = 3;
  EXPECT_FALSE(parse(v0_bad, old0));
}

TEST(signed_tx_set, versions_and_first_key_kept)
{
  wallet2_records::signed_tx_set set;
  set.ptx.push_back(make_pending(3));
  set.key_images = {filled<crypto::key_image>(1), filled<crypto::key_image>(2)};
  set.tx_key_images[filled<crypto::public_key>(3)] = filled<crypto::key_image>(4);
  const std::string blob = dump(set);
  EXPECT_EQ(blob[0], 0);
  wallet2_records::signed_tx_set back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(back.key_images, set.key_images);
  EXPECT_EQ(back.tx_key_images, set.tx_key_images);
  expect_same(set.ptx[0], back.ptx[0]);

  std::string v7 = blob;
  v7[0] = 7;
  EXPECT_TRUE(parse(v7, back));
  EXPECT_FALSE(parse(blob + "x", back));

  // Two entries under one key: the first read is kept.
  const std::string map = dump(set.tx_key_images);
  const std::string head = blob.substr(0, blob.size() - map.size());
  const std::string entry = map.substr(1);
  std::string second = entry;
  second.back() ^= 1;
  ASSERT_TRUE(parse(head + unhex("02") + entry + second, back));
  EXPECT_EQ(back.tx_key_images.size(), 1u);
  EXPECT_EQ(back.tx_key_images.begin()->second, filled<crypto::key_image>(4));
}

TEST(multisig_tx_set, no_record_version)
{
  wallet2_records::multisig_tx_set set;
  set.m_ptx.push_back(make_pending(4));
  set.m_signers = {filled<crypto::public_key>(1), filled<crypto::public_key>(2)};
  const std::string blob = dump(set);
  EXPECT_EQ(blob[0], 1) << "the count of m_ptx";
  wallet2_records::multisig_tx_set back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(back.m_signers, set.m_signers);

  const std::string signer(reinterpret_cast<const char *>(&*set.m_signers.begin()), 32);
  const std::string repeated = blob.substr(0, blob.size() - 65) + unhex("02") + signer + signer;
  ASSERT_TRUE(parse(repeated, back));
  EXPECT_EQ(back.m_signers.size(), 1u);
}
