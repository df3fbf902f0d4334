/*
 * Checks the binary form of whole transactions: the prefix, version-1 ring signatures, and the
 * RingCT data of versions 2 and 3. Most tests write a transaction, compare or damage the bytes,
 * and parse them again. Writing and parsing also record prefix_size and unprunable_size on the
 * object, which the tests use to find where each part ends. The pruned flag is an input to both
 * directions: it makes them stop before the prunable data, and a successful parse clears it.
 */
#include <gtest/gtest.h>

#include "helpers.h"

using namespace archive_test;
using namespace cryptonote;

namespace
{
transaction worked_prefix()
{
  transaction tx;
  tx.version = 2;
  txin_to_key in;
  in.amount = 0;
  in.key_offsets = {5, 1};
  in.k_image = filled<crypto::key_image>(0x11);
  tx.vin.push_back(in);
  txout_to_tagged_key t;
  t.key = filled<crypto::public_key>(0x22);
  t.view_tag = filled<crypto::view_tag>(0xab);
  add_output(tx, 0, t);
  tx.extra.assign(33, 0x01);
  return tx;
}

// Taking the base type makes the serializer write the prefix alone, even when a full transaction
// is passed in.
std::string prefix_blob(const transaction_prefix &p)
{
  std::string out;
  EXPECT_TRUE(t_serializable_object_to_blob(p, out));
  return out;
}

bool parse(const std::string &blob, transaction &tx) { return serialization::parse_binary(blob, tx); }
} // namespace

TEST(TransactionForm, WorkedPrefix)
{
  transaction tx = worked_prefix();
  const std::string k(std::string(filled<crypto::key_image>(0x11).data, 32));
  const std::string p(std::string(filled<crypto::public_key>(0x22).data, 32));
  // In order: version 2, unlock time 0, one input, key tag 02, amount 0, two offsets 5 and 1, the
  // key image; then one output, amount 0, tag 03, the key, view tag ab, and length 21 hex for 33
  // extra bytes.
  const std::string expected = unhex("020001020002050" "1") + k + unhex("0100" "03") + p + unhex("ab21") +
                               std::string(33, '\x01');
  EXPECT_EQ(hex(prefix_blob(tx)), hex(expected));

  tx.version = 3;
  tx.staking_fee = 1000;
  // The staking fee sits between the unlock time and the input count. 1000 is 7 * 128 + 104, so
  // its varint is e8 07.
  EXPECT_EQ(hex(prefix_blob(tx).substr(0, 6)), "0300e8070102");

  tx.staking_fee = 0;
  EXPECT_EQ(hex(prefix_blob(tx).substr(0, 4)), "03000001") << "a zero staking fee is still written";

  tx.version = 2;
  // A version-2 write ignores a fee left in the object, and a version-2 read must reset the
  // target's 99 to 0, or a reused object would report a fee that was not in the data.
  tx.staking_fee = 7;
  const std::string v2 = prefix_blob(tx);
  EXPECT_EQ(v2, expected);
  transaction_prefix back;
  back.staking_fee = 99;
  ASSERT_TRUE(serialization::parse_binary(v2, back));
  EXPECT_EQ(back.staking_fee, 0u);
  EXPECT_EQ(back.extra, tx.extra);
}

TEST(TransactionForm, VersionsOutsideOneToThreeFail)
{
  for (std::uint64_t version : {0, 4})
  {
    transaction tx = worked_prefix();
    tx.version = version;
    // The buffer starts non-empty to show that failure clears it.
    std::string out = "stale";
    EXPECT_FALSE(t_serializable_object_to_blob(tx, out));
    EXPECT_TRUE(out.empty()) << "a failed write hands back nothing";
    EXPECT_TRUE(t_serializable_object_to_blob(tx).empty());

    std::string blob = prefix_blob(worked_prefix());
    blob[0] = static_cast<char>(version);
    serialization::binary_archive<false> ar(hoxa::to_byte_span(blob));
    EXPECT_FALSE(serialization::serialize(ar, tx));
    EXPECT_TRUE(ar.good()) << "a refused version only returns false";
  }
}

TEST(TransactionForm, EveryInputAndOutputKind)
{
  transaction tx;
  tx.version = 1;
  txin_to_script s;
  s.prev = filled<crypto::hash>(1);
  s.prevout = 300;
  s.sigset = {1, 2, 3};
  txin_to_scripthash sh;
  sh.prev = filled<crypto::hash>(2);
  sh.prevout = 5;
  sh.script.keys = {filled<crypto::public_key>(3)};
  sh.script.script = {9};
  sh.sigset = {7};
  txin_to_key k;
  k.amount = 123456789;
  k.key_offsets = {10, 20, 30};
  k.k_image = filled<crypto::key_image>(4);
  txin_from_stake st;
  st.transaction_id = filled<crypto::hash>(5);
  st.output_index = 2;
  st.authorization = filled<crypto::signature>(6);
  tx.vin = {txin_gen{77}, s, sh, k, st};

  txout_to_stake stake;
  stake.key = filled<crypto::public_key>(8);
  stake.view_tag = filled<crypto::view_tag>(9);
  stake.principal = 1000000000000ull;
  stake.term_days = 65535;
  tx.vout = {{1, txout_to_script{{filled<crypto::public_key>(10)}, {4, 5}}},
             {2, txout_to_scripthash{filled<crypto::hash>(11)}},
             {3, txout_to_key{filled<crypto::public_key>(12)}},
             {4, txout_to_tagged_key{filled<crypto::public_key>(13), filled<crypto::view_tag>(14)}},
             {5, stake}};
  // One entry per input, in input order. Just the key input has a ring, of three offsets, so three
  // signatures of 64 bytes follow the prefix.
  tx.signatures = {{}, {}, {}, {filled<crypto::signature>(20), filled<crypto::signature>(21),
                               filled<crypto::signature>(22)}, {}};

  std::string blob;
  ASSERT_TRUE(t_serializable_object_to_blob(tx, blob));
  transaction back;
  // Set beforehand to show that a parse drops cached hash and size flags, which would describe the
  // earlier contents.
  back.hash_valid = true;
  back.blob_size_valid = true;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_FALSE(back.pruned || back.hash_valid || back.blob_size_valid);
  EXPECT_EQ(t_serializable_object_to_blob(back), blob);
  // Version 1 has no RingCT base, so the unprunable part ends with the prefix.
  EXPECT_EQ(back.prefix_size, back.unprunable_size);
  EXPECT_EQ(back.prefix_size + 3 * 64, blob.size());
  const auto &stake_back = std::get<txout_to_stake>(back.vout[4].target);
  EXPECT_EQ(stake_back.term_days, 65535);
  EXPECT_EQ(stake_back.principal, stake.principal);
  EXPECT_EQ(std::get<txin_from_stake>(back.vin[4]).authorization, st.authorization);
  EXPECT_EQ(std::get<txin_to_scripthash>(back.vin[2]).script.keys, sh.script.keys);

  // term_days 65535 ends the blob's last output as FF FF 03.
  const std::string term = unhex("ffff03");
  // Starts near the end of the prefix so that equal bytes earlier in the blob cannot match. The
  // write above has set tx.prefix_size.
  const std::size_t at = blob.find(term, tx.prefix_size - 16);
  ASSERT_NE(at, std::string::npos);
  std::string wide = blob;
  // ff ff 03 decodes to 65535; with 04 as the last byte the value is 81919, which does not fit the
  // 16-bit term.
  wide[at + 2] = '\x04';
  EXPECT_FALSE(parse(wide, back));
}

TEST(TransactionForm, UnknownTagsAndCutInputsFail)
{
  transaction tx = worked_prefix();
  tx.version = 1;
  tx.signatures.clear();
  tx.vin = {txin_from_stake{}};
  std::string blob = prefix_blob(tx);
  // Version, unlock time and input count take one byte each, so the first input's tag is at offset
  // 3.
  const std::size_t in_tag = 3;
  ASSERT_EQ(static_cast<unsigned char>(blob[in_tag]), 0x03);
  transaction back;
  EXPECT_TRUE(parse(blob, back)) << "a stake claim has no version-1 ring";
  for (unsigned char t : {0x04, 0xfe})
  {
    std::string bad = blob;
    bad[in_tag] = static_cast<char>(t);
    EXPECT_FALSE(parse(bad, back));
  }
  // Skips the input tag, the 32-byte id, a one-byte index, the 64-byte authorization, the output
  // count and the amount.
  const std::size_t out_tag = in_tag + 1 + 32 + 1 + 64 + 1 + 1;
  ASSERT_EQ(static_cast<unsigned char>(blob[out_tag]), 0x03);
  std::string bad = blob;
  bad[out_tag] = 0x05;
  EXPECT_FALSE(parse(bad, back));
  EXPECT_FALSE(parse(blob.substr(0, in_tag + 1 + 32 + 1 + 40), back)) << "cut inside the authorization";
}

TEST(TransactionForm, VersionOneSignatures)
{
  transaction coinbase;
  coinbase.vin = {txin_gen{3}};
  coinbase.vout = {{10, txout_to_key{}}};
  const std::string bare = t_serializable_object_to_blob(coinbase);
  ASSERT_FALSE(bare.empty());
  EXPECT_EQ(hex(bare.substr(bare.size() - 1)), "00") << "ends right after the empty extra";
  // An empty entry for the generating input is as good as no entry, and both give the same bytes.
  coinbase.signatures.resize(1);
  EXPECT_EQ(t_serializable_object_to_blob(coinbase), bare);

  transaction tx;
  txin_to_key in;
  in.key_offsets.assign(11, 1);
  tx.vin = {in};
  std::string out;
  EXPECT_FALSE(t_serializable_object_to_blob(tx, out)) << "no signatures for a ring of 11";
  tx.signatures = {std::vector<crypto::signature>(10)};
  EXPECT_FALSE(t_serializable_object_to_blob(tx, out)) << "10 signatures for a ring of 11";
  tx.signatures = {std::vector<crypto::signature>(11, filled<crypto::signature>(3))};
  ASSERT_TRUE(t_serializable_object_to_blob(tx, out));

  transaction back;
  EXPECT_FALSE(parse(out.substr(0, out.size() - 1), back)) << "one byte short of the ring";
  ASSERT_TRUE(parse(out, back));
  EXPECT_EQ(back.signatures, tx.signatures);

  tx.pruned = true;
  const std::string pruned = t_serializable_object_to_blob(tx);
  EXPECT_EQ(pruned.size(), tx.prefix_size);
  // The flag must be set before parsing: the bytes do not say that they are pruned, and without it
  // the reader would look for 11 signatures.
  back.pruned = true;
  ASSERT_TRUE(parse(pruned, back));
  EXPECT_FALSE(back.pruned);
  EXPECT_EQ(back.signatures.size(), 1u);
}

TEST(TransactionForm, NoInputsNoRingct)
{
  transaction tx = worked_prefix();
  tx.vin.clear();
  tx.rct_signatures.type = rct::type_clsag;
  // A marker value, to show that the write leaves the field alone when it stops after the prefix.
  tx.unprunable_size = 4242;
  const std::string blob = t_serializable_object_to_blob(tx);
  EXPECT_EQ(blob, prefix_blob(tx));
  EXPECT_EQ(tx.unprunable_size, 4242u) << "kept when no RingCT data is written";
  EXPECT_EQ(cryptonote::obj_to_json_str(tx).find("rct_signatures"), std::string::npos);
}

TEST(TransactionForm, RoundTripEveryRingctType)
{
  for (std::uint8_t type = 0; type <= 6; ++type)
  {
    for (std::uint64_t version : {2, 3})
    {
      transaction tx = make_rct_tx(type, 2, 3, 4);
      tx.version = version;
      tx.staking_fee = version == 3 ? 500 : 0;
      std::string blob;
      ASSERT_TRUE(t_serializable_object_to_blob(tx, blob)) << int(type);
      const std::uint32_t prefix = tx.prefix_size, unprunable = tx.unprunable_size;
      // Strict, because even type 0 stores its type byte after the prefix. The next check allows
      // equality, since type 0 has no prunable part.
      EXPECT_LT(prefix, unprunable);
      EXPECT_LE(unprunable, blob.size());
      EXPECT_EQ(blob.substr(0, prefix), prefix_blob(tx));

      transaction back;
      ASSERT_TRUE(parse(blob, back)) << int(type);
      EXPECT_EQ(back.prefix_size, prefix);
      EXPECT_EQ(back.unprunable_size, unprunable);
      EXPECT_EQ(back.rct_signatures.type, type);
      EXPECT_EQ(t_serializable_object_to_blob(back), blob) << int(type);
      if (type != 0)
      {
        EXPECT_EQ(back.rct_signatures.txnFee, 12345u);
        EXPECT_EQ(back.rct_signatures.outPk[1].mask, tx.rct_signatures.outPk[1].mask);
        EXPECT_EQ(back.rct_signatures.outPk[1].dest, rct::key{}) << "keys are not stored";
      }

      // Pruned: prefix and base only, and the reader leaves pruned false.
      transaction pruned = tx;
      pruned.pruned = true;
      const std::string base_only = t_serializable_object_to_blob(pruned);
      // Pruning must cut the full blob at unprunable_size without changing a byte before it.
      EXPECT_EQ(base_only, blob.substr(0, unprunable));
      transaction pruned_back;
      pruned_back.pruned = true;
      ASSERT_TRUE(parse(base_only, pruned_back));
      EXPECT_FALSE(pruned_back.pruned);
      EXPECT_EQ(pruned_back.unprunable_size, unprunable);
      EXPECT_TRUE(pruned_back.rct_signatures.p.CLSAGs.empty());
      // For type 0 the pruned and full blobs are the same, so an unpruned read of it would rightly
      // succeed.
      if (type != 0)
      {
        EXPECT_FALSE(parse(base_only, back)) << "an unpruned read wants the prunable part";
      }
    }
  }
}

TEST(TransactionForm, TrailingByteRefused)
{
  const transaction tx = make_rct_tx(rct::type_bulletproof_plus, 1, 2, 16);
  transaction back;
  const std::string blob = t_serializable_object_to_blob(tx);
  EXPECT_TRUE(parse(blob, back));
  // A parse has to consume its whole input, so one extra zero byte after a valid transaction is
  // enough to fail.
  EXPECT_FALSE(parse(blob + '\0', back));
}
