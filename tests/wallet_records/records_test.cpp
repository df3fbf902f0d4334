// Owned outputs, background sync, stake positions and the export records.
#include "helpers.h"

#include <functional>

#include "wallet/wallet_errors.h"

using namespace records_test;
using td_t = wallet2_records::transfer_details;

TEST(transfer_details, round_trip_keeps_every_field)
{
  // Seed 7 makes the output spent at height 2000, so the spent flag and height are checked with
  // nonzero values.
  const td_t td = make_transfer(7);
  const std::string blob = dump(td);
  td_t back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(back.m_block_height, td.m_block_height);
  EXPECT_EQ(dump(back.m_tx), dump(td.m_tx));
  EXPECT_EQ(back.m_txid, td.m_txid);
  EXPECT_EQ(back.m_global_output_index, td.m_global_output_index);
  EXPECT_EQ(back.m_spent, td.m_spent);
  EXPECT_EQ(back.m_frozen, td.m_frozen);
  EXPECT_EQ(back.m_spent_height, td.m_spent_height);
  EXPECT_EQ(back.m_key_image, td.m_key_image);
  EXPECT_EQ(back.m_mask, td.m_mask);
  EXPECT_EQ(back.m_amount, td.m_amount);
  EXPECT_EQ(back.m_pk_index, td.m_pk_index);
  EXPECT_EQ(back.m_subaddr_index, td.m_subaddr_index);
  EXPECT_EQ(back.m_multisig_k, td.m_multisig_k);
  // ASSERT stops the test here, since the lines below index element 0.
  ASSERT_EQ(back.m_multisig_info.size(), 1u);
  EXPECT_EQ(back.m_multisig_info[0].m_signer, td.m_multisig_info[0].m_signer);
  EXPECT_EQ(back.m_multisig_info[0].m_LR[0].m_R, td.m_multisig_info[0].m_LR[0].m_R);
  EXPECT_EQ(back.m_multisig_info[0].m_partial_key_images, td.m_multisig_info[0].m_partial_key_images);
  EXPECT_EQ(back.m_uses, td.m_uses);
  // Comparing the second dump also covers the fields without a check of their own, such as the
  // internal output index and the key-image flags.
  EXPECT_EQ(dump(back), blob);
}

TEST(transfer_details, fixed_width_layout)
{
  // Seed 3 gives height 1003, which is 0x3eb, and public-key index 3; the expected bytes below
  // follow from these.
  td_t td = make_transfer(3);
  // Empty multisig lists shrink to one zero count byte each, which puts the fields before them at
  // a known distance from the end.
  td.m_multisig_k.clear();
  td.m_multisig_info.clear();
  const crypto::hash h = filled<crypto::hash>(0x40);
  td.m_uses = {{1000, h}};
  std::string blob = dump(td);
  // The last 36 bytes are the list count 1, the element's own leading count 2, 1000 as the varint
  // e807 and the 32-byte hash. The two bytes before them are the empty multisig lists.
  EXPECT_EQ(blob.substr(blob.size() - 36), unhex("0102e807") + std::string(h.data, 32));
  EXPECT_EQ(blob.substr(blob.size() - 38, 2), unhex("0000"));

  // With the uses gone too, the record ends in three zero counts. Before them lie the partial flag
  // (1 byte), the subaddress (8) and the public-key index (8), so that index starts 20 bytes from
  // the end.
  td.m_uses.clear();
  blob = dump(td);
  EXPECT_EQ(blob.substr(blob.size() - 3), unhex("000000"));
  // public-key index (fixed 8), subaddress (1, 2) as two fixed 4s, then the partial flag.
  EXPECT_EQ(blob.substr(blob.size() - 3 - 1 - 8 - 8, 16), unhex("0300000000000000" "0100000002000000"));
  // The record opens with the block height as 8 little-endian bytes.
  EXPECT_EQ(blob.substr(0, 8), unhex("eb03000000000000"));
}

TEST(transfer_details, short_list_keeps_what_was_read)
{
  std::vector<td_t> list = {make_transfer(1), make_transfer(2), make_transfer(3)};
  std::string blob = dump(list);
  // Ten bytes fall inside the final hash of the third record, so the first two records stay whole
  // and only the last one runs out of input.
  blob.resize(blob.size() - 10);
  std::vector<td_t> back;
  // The archive is driven directly rather than through parse, so that its state can be checked
  // next to the partly filled list.
  serialization::binary_archive<false> ar(hoxa::to_byte_span(blob));
  EXPECT_FALSE(serialization::serialize(ar, back));
  EXPECT_FALSE(ar.good());
  // The record that failed is not left in the list as a half-read third element.
  EXPECT_EQ(back.size(), 2u);
}

// A forged count that the input could just hold, then junk: the list may reserve at
// most four records per record-size of input before the first one fails.
template <class R> void expect_forged_count_reserves_little(std::size_t left)
{
  // The count is written as a varint, low seven bits first, with the high bit set on all but the
  // last byte: 8000 becomes c0 3e and 600 becomes d8 04.
  std::string blob;
  for (std::size_t n = left; ; n >>= 7)
  {
    blob.push_back(static_cast<char>(n >= 0x80 ? (n & 0x7f) | 0x80 : n));
    if (n < 0x80)
      break;
  }
  // As many junk bytes follow as the count claims elements, so a check that allows one byte per
  // element would let the count through. The limit on reserving has to come from the record size
  // instead.
  blob.append(left, '\xff');
  std::vector<R> back;
  serialization::binary_archive<false> ar(hoxa::to_byte_span(blob));
  EXPECT_FALSE(serialization::serialize(ar, back));
  EXPECT_TRUE(back.empty());
  // Capacity is checked because an empty vector can still hold a large allocation. The division
  // rounds down, so max keeps the bound at four records when the input is smaller than one record.
  EXPECT_LE(back.capacity(), 4 * std::max<std::size_t>(1, left / sizeof(R))) << "left " << left;
}

TEST(transfer_details, forged_list_count_is_not_reserved)
{
  // The sizes give a two-byte count for 8000 and 600 and a one-byte count for 3. At 3 bytes the
  // input is smaller than any of these records, so the bound is four.
  for (std::size_t left : {8000u, 600u, 3u})
  {
    expect_forged_count_reserves_little<td_t>(left);
    expect_forged_count_reserves_little<wallet2_records::address_book_row>(left);
    expect_forged_count_reserves_little<wallet2_records::pending_tx>(left);
    expect_forged_count_reserves_little<wallet2_records::exported_transfer_details>(left);
    expect_forged_count_reserves_little<cryptonote::tx_destination_entry>(left);
  }
}

TEST(transfer_details, public_key_of_the_output)
{
  // Seed 9 gives the prefix keys 10, 11 and 13 at outputs 0, 1 and 2, so output 0 must return 10
  // and the stake deposit at output 2 must return 13.
  td_t td = make_transfer(9);
  td.m_internal_output_index = 0;
  EXPECT_EQ(td.get_public_key(), filled<crypto::public_key>(10));
  td.m_internal_output_index = 2;
  EXPECT_EQ(td.get_public_key(), filled<crypto::public_key>(13)) << "stake deposit key";

  // Pairs one change to a good record with the exact error text it must cause.
  struct bad_case
  {
    std::function<void(td_t &)> change;
    const char *message;
  };
  // The first case sets the index to the number of outputs, the smallest value out of range. The
  // other two keep the index valid but give output 0 a target type from which no key is returned.
  const bad_case cases[] = {
      {[](td_t &t) { t.m_internal_output_index = t.m_tx.vout.size(); }, "Too few outputs, outputs may be corrupted"},
      {[](td_t &t) { t.m_tx.vout[0].target = cryptonote::txout_to_scripthash{}; },
       "Unable to get output public key from output"},
      {[](td_t &t) { t.m_tx.vout[0].target = cryptonote::txout_to_script{}; },
       "Unable to get output public key from output"},
  };
  for (const bad_case &c : cases)
  {
    // A new record per case keeps one change from leaking into the next.
    td_t t = make_transfer(9);
    // Index 0 is set before the change runs, so the target cases hit the output they alter and the
    // index case can still overwrite it.
    t.m_internal_output_index = 0;
    c.change(t);
    try
    {
      t.get_public_key();
      // Reached only when no exception was thrown; without it a missing error would pass
      // unnoticed.
      ADD_FAILURE() << c.message;
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      // Compares the characters, not the pointers, so the whole message has to match.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(background_sync, default_record_is_22_zero_bytes)
{
  wallet2_records::background_sync_data_t d;
  // The 22 bytes are the version, the flag, 8 for the start height, 1 for the empty map, 8 for the
  // saved height and three one-byte varints. The refresh type thus starts as 0, which differs from
  // RefreshOptimizeCoinbase, stored as 01 in the next test.
  EXPECT_EQ(dump(d), std::string(22, '\0'));
}

TEST(background_sync, fields_keep_their_stored_bytes)
{
  wallet2_records::background_sync_data_t d;
  d.initial_refresh_done = true;
  // No byte value repeats across the two heights, so a wrong byte order or swapped fields would
  // show in the hex.
  d.sync_start_height = 0x0102030405060708;
  d.saved_refresh_from_block_height = 0x1112131415161718;
  d.saved_lookahead_major = 50;
  d.saved_lookahead_minor = 200;
  d.saved_refresh_type = wallet2_records::RefreshOptimizeCoinbase;
  // version, flag, start height (8 bytes LE), empty map, saved height (8 bytes
  // LE), then the three varints.
  EXPECT_EQ(hex(dump(d)), "00" "01" "0807060504030201" "00" "1817161514131211" "32" "c801" "01");
}

TEST(background_sync, mode_values)
{
  // These checks pin the numeric values and the four-byte size, so reordering the enumerators or
  // changing the underlying type fails here.
  EXPECT_EQ(wallet2_records::BackgroundSyncOff, 0u);
  EXPECT_EQ(wallet2_records::BackgroundSyncReuseWalletPassword, 1u);
  EXPECT_EQ(wallet2_records::BackgroundSyncCustomPassword, 2u);
  EXPECT_EQ(sizeof(wallet2_records::BackgroundSyncType), 4u);
  EXPECT_EQ(wallet2_records::RefreshDefault, wallet2_records::RefreshOptimizeCoinbase);
}

TEST(background_sync, synced_transactions_are_stored_pruned)
{
  wallet2_records::background_sync_data_t d;
  d.initial_refresh_done = true;
  d.sync_start_height = 500;
  d.saved_refresh_from_block_height = 400;
  d.saved_lookahead_major = 50;
  d.saved_lookahead_minor = 200;
  d.saved_refresh_type = wallet2_records::RefreshNoCoinbase;

  wallet2_records::background_synced_tx_t v1;
  v1.sync_index = 0;
  // The cast assigns only the prefix part of the transaction and leaves its other members at their
  // defaults.
  static_cast<cryptonote::transaction_prefix &>(v1.tx) = make_prefix(1, 1);
  v1.output_indices = {10, 11, 12};
  v1.height = 600;
  v1.block_timestamp = 1700000000;
  d.synced_txs[filled<crypto::hash>(1)] = v1;

  // Version 2 with inputs carries the signature base; without inputs only the prefix.
  wallet2_records::background_synced_tx_t v2;
  v2.sync_index = 1;
  static_cast<cryptonote::transaction_prefix &>(v2.tx) = make_prefix(2, 2);
  v2.tx.rct_signatures.type = rct::type_bulletproof_plus;
  v2.tx.rct_signatures.txnFee = 999;
  // Three entries in both lists match the three outputs that make_prefix creates.
  v2.tx.rct_signatures.ecdhInfo.resize(3);
  v2.tx.rct_signatures.outPk.resize(3);
  v2.double_spend_seen = true;
  d.synced_txs[filled<crypto::hash>(2)] = v2;

  wallet2_records::background_synced_tx_t none;
  none.tx = make_coinbase_tx(3);
  // Removing the only input turns the coinbase transaction into the case where a version 2 record
  // stores just the prefix.
  none.tx.vin.clear();
  d.synced_txs[filled<crypto::hash>(3)] = none;

  const std::string prefix_only = dump(v1);
  // After the version and sync index come the prefix, three indices (03 0a 0b 0c) and height 600
  // (d804). The last six bytes, five for the timestamp and one for the flag, are copied from the
  // blob itself, so this comparison does not verify them.
  EXPECT_EQ(prefix_only, unhex("0000") + dump(static_cast<cryptonote::transaction_prefix &>(v1.tx)) +
                             unhex("030a0b0cd804") + prefix_only.substr(prefix_only.size() - 6));
  const std::string no_inputs = dump(none);
  // Two bytes are skipped in front, the version and the sync index, and four at the end: the empty
  // index list, height, timestamp and flag. What remains must be exactly the prefix.
  EXPECT_EQ(no_inputs.substr(2, no_inputs.size() - 2 - 4),
            dump(static_cast<cryptonote::transaction_prefix &>(none.tx)));

  wallet2_records::background_sync_data_t back;
  ASSERT_TRUE(parse(dump(d), back));
  EXPECT_TRUE(back.initial_refresh_done);
  EXPECT_EQ(back.sync_start_height, 500u);
  EXPECT_EQ(back.saved_refresh_from_block_height, 400u);
  EXPECT_EQ(back.saved_lookahead_minor, 200u);
  EXPECT_EQ(back.saved_refresh_type, wallet2_records::RefreshNoCoinbase);
  // The count is checked first, because the loop walks the original map and would not notice extra
  // entries in the one read back.
  ASSERT_EQ(back.synced_txs.size(), 3u);
  for (const auto &[id, tx] : d.synced_txs)
  {
    const auto &got = back.synced_txs.at(id);
    EXPECT_TRUE(got.tx.pruned);
    EXPECT_FALSE(got.tx.hash_valid);
    EXPECT_EQ(got.tx.prefix_size, 0u);
    // The objects differ in memory, since the one read back is marked pruned, so their written
    // bytes are compared instead.
    EXPECT_EQ(dump(got), dump(tx));
  }
  // The fee lives in the signature base, so its return shows that the base was stored for the
  // transaction with inputs.
  EXPECT_EQ(back.synced_txs.at(filled<crypto::hash>(2)).tx.rct_signatures.txnFee, 999u);
}

TEST(stake_position, layout_and_term_width)
{
  wallet2_records::twem_stake_position p;
  p.deposit_txid = filled<crypto::hash>(1);
  p.output_index = 1;
  p.height = 300;
  p.principal = 1000;
  p.stake_output_key = filled<crypto::public_key>(2);
  p.derivation = filled<crypto::key_derivation>(3);
  p.subaddr_index = {0, 4};

  // 365 is an ordinary two-byte varint, 65535 is the largest 16-bit value and needs three bytes,
  // and 0 takes one.
  const std::pair<std::uint16_t, const char *> terms[] = {{365, "ed02"}, {65535, "ffff03"}, {0, "00"}};
  for (const auto &[term, bytes] : terms)
  {
    p.term_days = term;
    const std::string blob = dump(p);
    // The term follows the 32-byte txid, the index (1 byte), height 300 (2) and principal 1000
    // (2). Two hex digits make a byte, hence half the string length.
    EXPECT_EQ(blob.substr(32 + 1 + 2 + 2, std::strlen(bytes) / 2), unhex(bytes)) << term;
    // Not withdrawn: a zero txid and a zero height close the record.
    EXPECT_EQ(blob.substr(blob.size() - 33), std::string(33, '\0'));
    wallet2_records::twem_stake_position back;
    ASSERT_TRUE(parse(blob, back));
    EXPECT_EQ(back.term_days, term);
    EXPECT_EQ(back.subaddr_index, p.subaddr_index);
    EXPECT_EQ(dump(back), blob);
  }

  // The loop ended with a term of 0, so the three-byte form has to be set up again before its last
  // byte is changed.
  p.term_days = 65535;
  std::string blob = dump(p);
  // Turning ff ff 03 into ff ff 04 encodes 81919. That is a well-formed varint but too large for
  // the 16-bit term, so the read must fail rather than wrap.
  blob[32 + 1 + 2 + 2 + 2] = 0x04;
  wallet2_records::twem_stake_position back;
  EXPECT_FALSE(parse(blob, back));
}

TEST(stake_position, key_names_deposit_and_output)
{
  crypto::hash id;
  std::memset(id.data, 0xab, sizeof(id.data));
  std::string want;
  for (int i = 0; i < 32; ++i)
    want += "ab";
  EXPECT_EQ(wallet2_records::twem_stake_position::key_of(id, 1), want + ":1");
  // 64 hex digits, the colon and one digit make 66; the index is written in decimal without
  // padding, as the 1234 case shows.
  EXPECT_EQ(wallet2_records::twem_stake_position::key_of(id, 1).size(), 66u);
  EXPECT_EQ(wallet2_records::twem_stake_position::key_of(crypto::null_hash, 1234).substr(64), ":1234");
}

TEST(exported_outputs, flags_and_versions)
{
  using etd = wallet2_records::exported_transfer_details;
  etd e = make_exported(5);
  // These three flags add up to 0x0d, the same value that make_exported sets as a plain number.
  e.m_flags = etd::flag_spent | etd::flag_rct | etd::flag_key_image_known;
  const std::string blob = dump(e);
  EXPECT_EQ(static_cast<unsigned char>(blob[0]), 1u);
  // The flags sit after the version (1 byte), public key (32), internal index (1), global index
  // 999999 (3) and transaction key (32), which is offset 69.
  EXPECT_EQ(blob[1 + 32 + 1 + 3 + 32], 0x0d);
  // Varint subaddress indices at the end.
  EXPECT_EQ(blob.substr(blob.size() - 3), unhex("03c801"));

  etd back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(back.m_flags, 0x0d);
  EXPECT_EQ(back.m_subaddr_index_minor, 200u);
  EXPECT_EQ(back.m_additional_tx_keys, e.m_additional_tx_keys);

  std::string v2 = blob;
  v2[0] = 2;
  EXPECT_TRUE(parse(v2, back));

  // Version 0 is refused, but the archive is not marked failed.
  std::vector<etd> list = {e};
  std::string v0 = dump(list);
  // Byte 0 is the list count, so byte 1 is the version of the first record.
  v0[1] = 0;
  std::vector<etd> list_back;
  serialization::binary_archive<false> ar(hoxa::to_byte_span(v0));
  EXPECT_FALSE(serialization::serialize(ar, list_back));
  // Contrast this with the shortened transfer list, where the archive does go bad. A caller must
  // test the result of serialize and not only good().
  EXPECT_TRUE(ar.good());

  // The export body: the varint 3, first index, total, records.
  wallet2_records::exported_outputs outs{4, 9, {e, make_exported(6)}};
  const std::string body = dump(outs);
  // In order: the leading 3, first index 4, total 9 and a record count of 2.
  EXPECT_EQ(body.substr(0, 4), unhex("03040902"));
  wallet2_records::exported_outputs outs_back;
  ASSERT_TRUE(parse(body, outs_back));
  EXPECT_EQ(std::get<1>(outs_back), 9u);
  EXPECT_EQ(std::get<2>(outs_back).size(), 2u);
  std::string bad = body;
  bad[0] = 2;
  EXPECT_FALSE(parse(bad, outs_back));
}

TEST(multisig_info, list_round_trip)
{
  std::vector<wallet2_records::multisig_info> infos(2);
  infos[0].m_signer = filled<crypto::public_key>(1);
  infos[0].m_LR = {{filled<rct::key>(2), filled<rct::key>(3)}, {filled<rct::key>(4), filled<rct::key>(5)}};
  infos[1].m_partial_key_images = {filled<crypto::key_image>(6)};
  const std::string blob = dump(infos);
  // After the list count, the first entry has a 32-byte signer, a count, two pairs of 64 bytes and
  // an empty image list; the second has a signer, an empty pair list, a count and one 32-byte
  // image.
  EXPECT_EQ(blob.size(), 1u + (32 + 1 + 128 + 1) + (32 + 1 + 1 + 32));
  std::vector<wallet2_records::multisig_info> back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(back[0].m_LR[1].m_L, filled<rct::key>(4));
  EXPECT_EQ(back[1].m_partial_key_images, infos[1].m_partial_key_images);
  // An LR count beyond the bytes left fails.
  std::string forged = blob;
  // Skipping the list count and the signer leads to the pair count. 127 pairs would need 8128
  // bytes, while the whole blob has 229.
  forged[1 + 32] = 0x7f;
  EXPECT_FALSE(parse(forged, back));
}

TEST(reserve_proof, any_version_read_zero_written)
{
  wallet2_records::reserve_proof_entry e;
  e.txid = filled<crypto::hash>(1);
  e.index_in_tx = 300;
  e.shared_secret = filled<crypto::public_key>(2);
  e.key_image = filled<crypto::key_image>(3);
  e.shared_secret_sig = filled<crypto::signature>(4);
  e.key_image_sig = filled<crypto::signature>(5);
  std::vector<wallet2_records::reserve_proof_entry> list = {e};
  const std::string blob = dump(list);
  // List count, version, txid, index 300 as two bytes, shared secret, key image and two 64-byte
  // signatures.
  EXPECT_EQ(blob.size(), 1u + 1 + 32 + 2 + 32 + 32 + 64 + 64);
  EXPECT_EQ(blob.substr(0, 2), unhex("0100"));
  std::string v5 = blob;
  // Byte 0 is the list count, so byte 1 is the entry's version.
  v5[1] = 5;
  std::vector<wallet2_records::reserve_proof_entry> back;
  ASSERT_TRUE(parse(v5, back));
  EXPECT_EQ(back[0].key_image_sig, e.key_image_sig);
  // The dump matches the original blob and not the altered one, so the version that was read is
  // not carried into the next write.
  EXPECT_EQ(dump(back), blob);
}

TEST(keys_file_data, outer_record_cases)
{
  wallet2_records::keys_file_data k;
  const std::string eight = unhex("0102030405060708");
  // Eight bytes fill only the iv. The account data needs a length after it, so even an empty
  // account takes a ninth byte.
  EXPECT_FALSE(parse(eight, k));
  EXPECT_FALSE(parse(eight.substr(0, 7), k));
  ASSERT_TRUE(parse(eight + std::string(1, '\0'), k));
  EXPECT_TRUE(k.account_data.empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(k.iv.data), 8), eight);
  // The length 1 covers only the "a", and the leftover "x" makes the parse fail: input must be
  // used up to the last byte.
  EXPECT_FALSE(parse(eight + unhex("0161") + "x", k));
  // Here the length promises five bytes and three follow.
  EXPECT_FALSE(parse(eight + unhex("05") + "abc", k));

  k.account_data = std::string(300, 'z');
  const std::string blob = dump(k);
  // 300 is written as the varint ac02 right after the eight iv bytes.
  EXPECT_EQ(blob.substr(8, 2), unhex("ac02"));
  wallet2_records::keys_file_data back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(back.account_data, k.account_data);
}

TEST(text_and_key_lists, blob_forms)
{
  std::vector<crypto::public_key> keys;
  // One count byte is followed by the raw 32-byte keys with nothing between them, so two keys take
  // exactly 64 bytes. One byte more or less must fail.
  ASSERT_TRUE(parse(unhex("02") + std::string(64, 'k'), keys));
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_FALSE(parse(unhex("02") + std::string(65, 'k'), keys));
  EXPECT_FALSE(parse(unhex("02") + std::string(63, 'k'), keys));

  EXPECT_EQ(dump(std::vector<std::vector<std::string>>{}), unhex("00"));
  const std::vector<std::vector<std::string>> labels = {{"Primary account", ""}, {"b"}};
  // The outer count 2 is followed by the first list: count 2, the length 0f (15) with its text,
  // and 00 for the empty string. The second list is 01 01 and "b". Empty strings keep their place.
  EXPECT_EQ(dump(labels), unhex("0202") + "\x0f" "Primary account" + unhex("00") + unhex("0101") + "b");
}
