/*
 * Checks the two layouts of RingCT signatures. The compact form is split into a base and a
 * prunable part, whose sequence lengths come from the caller as input count, output count and
 * mixin; the object form carries its own counts. The helpers write or read one part and report the
 * return value apart from the stream state, because the tests tell a refused value (false, stream
 * still good) from input that ran out (stream not good). Byte counts are pinned exactly, so a
 * change in member order, count width or stored fields shows up here.
 */
#include <gtest/gtest.h>

#include "helpers.h"

using namespace archive_test;
using serialization::binary_archive;

namespace
{
// Returns the bytes written even when serialization fails, so a test can see how far the writer
// got. The caller must size the members of b to match n and m.
std::string write_base(rct::rctSigBase &b, std::uint64_t n, std::uint64_t m, bool *ok = nullptr)
{
  std::string out;
  binary_archive<true> ar(out);
  const bool r = b.serialize_rctsig_base(ar, n, m);
  if (ok)
    *ok = r;
  return out;
}

// Succeeds when the base is accepted and no byte is left over. The stream state goes out through
// good, since a false result alone does not say whether the data ran short or a value was refused.
bool read_base(const std::string &blob, rct::rctSigBase &b, std::uint64_t n, std::uint64_t m,
               bool *good = nullptr)
{
  binary_archive<false> ar(hoxa::to_byte_span(blob));
  const bool r = b.serialize_rctsig_base(ar, n, m);
  if (good)
    *good = ar.good();
  return r && ar.remaining() == 0;
}

// The type is passed in because the prunable part does not store it. k is the mixin, so each ring
// has k + 1 members. Partial output is returned on failure, as in write_base.
std::string write_prunable(rct::rctSigPrunable &p, std::uint8_t type, std::uint64_t n, std::uint64_t m,
                           std::uint64_t k, bool *ok = nullptr)
{
  std::string out;
  binary_archive<true> ar(out);
  const bool r = p.serialize_rctsig_prunable(ar, type, n, m, k);
  if (ok)
    *ok = r;
  return out;
}

bool read_prunable(const std::string &blob, rct::rctSigPrunable &p, std::uint8_t type, std::uint64_t n,
                   std::uint64_t m, std::uint64_t k, bool *good = nullptr)
{
  binary_archive<false> ar(hoxa::to_byte_span(blob));
  const bool r = p.serialize_rctsig_prunable(ar, type, n, m, k);
  if (good)
    *good = ar.good();
  return r && ar.remaining() == 0;
}

// L and R take separate lengths so that tests can build proofs with unequal halves, which must be
// refused. V stays empty.
rct::Bulletproof proof(std::size_t l, std::size_t r)
{
  rct::Bulletproof bp;
  bp.A = filled<rct::key>(1);
  bp.taux = filled<rct::key>(2);
  bp.L = keys(l, 3);
  bp.R = keys(r, 4);
  bp.t = filled<rct::key>(5);
  return bp;
}

rct::BulletproofPlus proof_plus(std::size_t l, std::size_t r)
{
  rct::BulletproofPlus bp;
  bp.A1 = filled<rct::key>(1);
  bp.L = keys(l, 3);
  bp.R = keys(r, 4);
  return bp;
}
} // namespace

TEST(RingctBase, TypeByte)
{
  rct::rctSigBase b;
  EXPECT_EQ(hex(write_base(b, 3, 3)), "00");
  EXPECT_TRUE(read_base(unhex("00"), b, 3, 3));

  bool good = true;
  // Starts from a nonzero type to show that a failed read resets it to 0 and does not keep the old
  // value.
  b.type = 5;
  EXPECT_FALSE(read_base("", b, 1, 1, &good));
  EXPECT_EQ(b.type, 0);
  EXPECT_FALSE(good);

  // An unknown type is refused after its byte has been written or read: the output is one byte
  // long, and the reader stands at position 1 with the stream still good, leaving "xyz" unread.
  for (std::uint8_t t : {7, 0x80})
  {
    b.type = t;
    bool ok = true;
    EXPECT_EQ(write_base(b, 1, 1, &ok).size(), 1u);
    EXPECT_FALSE(ok);
    const std::string blob = std::string(1, static_cast<char>(t)) + "xyz";
    binary_archive<false> ar(hoxa::to_byte_span(blob));
    EXPECT_FALSE(b.serialize_rctsig_base(ar, 1, 1));
    EXPECT_TRUE(ar.good());
    EXPECT_EQ(ar.position(), 1u);
  }
}

TEST(RingctBase, CompactAmounts)
{
  rct::rctSigBase b;
  b.type = rct::type_bulletproof_compact;
  b.txnFee = 10;
  b.ecdhInfo.resize(2);
  b.outPk.resize(2);
  for (int j = 0; j < 2; ++j)
  {
    b.ecdhInfo[j].amount = filled<rct::key>(static_cast<unsigned char>(0x40 + j));
    b.outPk[j].mask = filled<rct::key>(static_cast<unsigned char>(0x60 + j));
  }
  const std::string blob = write_base(b, 1, 2);
  // 1 type byte, 1 byte for the fee of 10, two amounts cut to 8 bytes and two masks of 32: 1 + 1 +
  // 16 + 64 = 82.
  EXPECT_EQ(blob.size(), 82u);

  rct::rctSigBase back;
  // The target is filled beforehand to show what a read touches: the masks survive, while bytes 8
  // to 31 of each amount must be cleared, or old data would mix with the 8 stored bytes.
  back.ecdhInfo.resize(2);
  back.ecdhInfo[0].mask = filled<rct::key>(9);
  back.ecdhInfo[0].amount = filled<rct::key>(9);
  ASSERT_TRUE(read_base(blob, back, 1, 2));
  EXPECT_EQ(back.txnFee, 10u);
  EXPECT_EQ(back.ecdhInfo[0].mask, filled<rct::key>(9)) << "masks are not stored";
  for (int j = 0; j < 2; ++j)
  {
    EXPECT_EQ(std::memcmp(back.ecdhInfo[j].amount.bytes, b.ecdhInfo[j].amount.bytes, 8), 0);
    for (int i = 8; i < 32; ++i)
      EXPECT_EQ(back.ecdhInfo[j].amount.bytes[i], 0);
    EXPECT_EQ(back.outPk[j].mask, b.outPk[j].mask);
  }
}

TEST(RingctBase, LayoutPerType)
{
  // Type 2 stores its pseudo-outputs right after the fee.
  rct::rctSigBase b;
  b.type = rct::type_simple;
  b.txnFee = 1;
  b.pseudoOuts = keys(3, 0x30);
  b.ecdhInfo.resize(1);
  b.outPk.resize(1);
  std::string blob = write_base(b, 3, 1);
  ASSERT_EQ(blob.size(), 1 + 1 + 96 + 64 + 32u);
  EXPECT_EQ(blob.substr(2, 32), std::string(reinterpret_cast<const char *>(b.pseudoOuts[0].bytes), 32));

  // b.pseudoOuts still holds three keys here, yet these types write none of them. That leaves
  // type, fee, one mask and amount pair of 64 bytes and one output mask.
  for (std::uint8_t t : {rct::type_full, rct::type_bulletproof})
  {
    b.type = t;
    EXPECT_EQ(write_base(b, 3, 1).size(), 1 + 1 + 64 + 32u) << "no pseudo-outputs in the base";
  }

  b.type = rct::type_clsag;
  b.ecdhInfo.clear();
  b.outPk.clear();
  // With no outputs, just the type and the one-byte fee remain.
  EXPECT_EQ(write_base(b, 2, 0).size(), 2u);

  b.ecdhInfo.resize(3);
  b.outPk.resize(2);
  bool ok = true;
  // Each sequence is checked when its turn comes, so three 8-byte amounts are already out when the
  // two outPk entries fail to match three outputs.
  EXPECT_EQ(write_base(b, 2, 3, &ok).size(), 2 + 24u) << "stops after ecdhInfo";
  EXPECT_FALSE(ok);
}

TEST(RingctPrunable, WorkedSizes)
{
  // Type 6, 2 inputs, 2 outputs, mixin 15, one proof of 7 keys.
  cryptonote::transaction tx = make_rct_tx(rct::type_bulletproof_plus, 2, 2, 16);
  tx.rct_signatures.p.bulletproofs_plus[0] = proof_plus(7, 7);
  // 1 count byte; a proof of 6 keys, 2 length bytes and 14 keys, 192 + 2 + 448 = 642; two CLSAGs
  // of 16 + 2 keys, 2 * 576 = 1152; two pseudo-outputs, 64. The total is 1859.
  EXPECT_EQ(write_prunable(tx.rct_signatures.p, 6, 2, 2, 15).size(), 1859u);

  std::string one;
  rct::Bulletproof bp = proof(7, 7);
  ASSERT_TRUE(serialization::dump_binary(bp, one));
  // 9 single keys, 2 length bytes and 7 keys each in L and R: 288 + 2 + 448 = 738.
  EXPECT_EQ(one.size(), 738u);
  rct::Bulletproof back;
  back.V = keys(2, 8);
  ASSERT_TRUE(serialization::parse_binary(one, back));
  EXPECT_EQ(back.V, keys(2, 8)) << "V is never read";
  EXPECT_EQ(back.L, bp.L);
  EXPECT_EQ(back.t, bp.t);
  EXPECT_EQ(rct::n_bulletproof_max_amounts({bp}), 2u);

  // Type 2 with 2 outputs: 12352 bytes of range signatures, no pseudo-outputs.
  cryptonote::transaction simple = make_rct_tx(rct::type_simple, 1, 2, 3);
  const std::string p2 = write_prunable(simple.rct_signatures.p, 2, 1, 2, 2);
  // Each output takes 6176 bytes of range signature. The single input adds an MLSAG of 3 rows
  // (mixin 2) by 2 keys, plus the 32 bytes of cc.
  EXPECT_EQ(p2.size(), 12352u + 3 * 2 * 32 + 32);

  // Type 1, 3 inputs, mixin 10: one MLSAG of 11 rows of 4 keys and nothing more.
  cryptonote::transaction full = make_rct_tx(rct::type_full, 3, 1, 11);
  EXPECT_EQ(write_prunable(full.rct_signatures.p, 1, 3, 1, 10).size(), 6176u + 11 * 4 * 32 + 32);
}

TEST(RingctPrunable, ProofCounts)
{
  cryptonote::transaction t3 = make_rct_tx(rct::type_bulletproof, 1, 2, 2);
  std::string blob = write_prunable(t3.rct_signatures.p, 3, 1, 2, 1);
  // Type 3 stores the proof count as four little-endian bytes; type 4 and later use a single byte
  // for the same count of 1. Cutting the blob to 3 bytes therefore ends inside the count.
  EXPECT_EQ(hex(blob.substr(0, 4)), "01000000");
  rct::rctSigPrunable back;
  EXPECT_TRUE(read_prunable(blob, back, 3, 1, 2, 1));
  EXPECT_FALSE(read_prunable(blob.substr(0, 3), back, 3, 1, 2, 1));
  EXPECT_EQ(hex(write_prunable(t3.rct_signatures.p, 4, 1, 2, 1).substr(0, 1)), "01");

  // No proofs only for no outputs.
  rct::rctSigPrunable none;
  none.CLSAGs.resize(1);
  none.CLSAGs[0].s = keys(2, 1);
  none.pseudoOuts = keys(1, 2);
  bool ok = false;
  write_prunable(none, 5, 1, 0, 1, &ok);
  EXPECT_TRUE(ok);
  write_prunable(none, 5, 1, 1, 1, &ok);
  EXPECT_FALSE(ok);

  // Three proofs for two outputs: refused before any proof is read.
  rct::rctSigPrunable many;
  many.bulletproofs = {proof(7, 7), proof(7, 7), proof(7, 7)};
  // This write has no MLSAGs to give and stops after the proofs, which is enough: the blob holds
  // the count and three proofs for the reader to refuse.
  const std::string three = write_prunable(many, 4, 1, 3, 0);
  bool good = false;
  rct::rctSigPrunable out;
  EXPECT_FALSE(read_prunable(three, out, 4, 1, 2, 0, &good));
  // The stream is still good, so the refusal came from comparing the count 3 with 2 outputs and
  // not from a short read.
  EXPECT_TRUE(good);
  EXPECT_TRUE(out.bulletproofs.empty());

  // One 6-key proof (capacity 1) for two outputs: refused after reading it.
  rct::rctSigPrunable small;
  small.bulletproofs = {proof(6, 6)};
  write_prunable(small, 4, 1, 2, 0, &ok);
  EXPECT_FALSE(ok);
  // Written for one output the proof's capacity suffices, so the blob does contain it, although
  // the missing MLSAG ends the write there. The reader then finds capacity 1 against 2 outputs.
  std::string small_blob = write_prunable(small, 4, 1, 1, 0);
  EXPECT_FALSE(read_prunable(small_blob, out, 4, 1, 2, 0, &good));
  EXPECT_TRUE(good);
  EXPECT_EQ(out.bulletproofs.size(), 1u);
}

TEST(RingctPrunable, ArgumentAndShapeChecks)
{
  cryptonote::transaction tx = make_rct_tx(rct::type_clsag, 2, 2, 3);
  rct::rctSigPrunable &p = tx.rct_signatures.p;
  bool ok = true;
  // 4294967295, the largest 32-bit value, is refused as input count, output count or mixin before
  // a byte is written, and JSON output applies the same check.
  EXPECT_TRUE(write_prunable(p, 5, 4294967295ull, 2, 2, &ok).empty());
  EXPECT_FALSE(ok);
  EXPECT_FALSE(read_prunable(std::string(100, '\1'), p, 5, 2, 4294967295ull, 2));
  std::ostringstream json;
  serialization::json_archive jar(json, true);
  EXPECT_FALSE(p.serialize_rctsig_prunable(jar, 5, 2, 2, 4294967295ull));

  // 4294967294 passes the argument check and fails on shape instead.
  write_prunable(p, 5, 4294967294ull, 2, 2, &ok);
  EXPECT_FALSE(ok);

  // One CLSAG for two inputs fails after the proofs were written.
  p.CLSAGs.pop_back();
  const std::string cut = write_prunable(p, 5, 2, 2, 2, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(cut.size(), 1 + 738u) << "the count and the 7-key proof, no CLSAG";

  // Counts from the caller are checked against the bytes left before any
  // sequence grows.
  rct::rctSigBase big;
  bool good = true;
  // Type 2, fee 10 and then 64 bytes, room for two pseudo-outputs against more than four billion
  // claimed. The capacity check shows that no memory was reserved for the claim.
  EXPECT_FALSE(read_base(unhex("020a") + std::string(64, 'p'), big, 4294967294ull, 1, &good));
  EXPECT_FALSE(good);
  EXPECT_LE(big.pseudoOuts.capacity(), 2u);
  rct::rctSigPrunable wide;
  EXPECT_FALSE(read_prunable(unhex("00") + std::string(200, 'q'), wide, 5, 4294967294ull, 0, 4294967294ull, &good));
  EXPECT_FALSE(good);
  EXPECT_LE(wide.CLSAGs.capacity(), 1u);

  rct::rctSigPrunable q;
  EXPECT_FALSE(read_prunable(std::string(10, '\0'), q, 7, 1, 1, 0));
  rct::rctSigPrunable zero;
  // Type 0 has no prunable data, so empty input is complete and correct.
  EXPECT_TRUE(read_prunable("", zero, 0, 1, 1, 0));
}

TEST(RingctPrunable, MixinShapes)
{
  // Type 1 is left out because its single MLSAG spans the inputs and has another shape. For the
  // rest, mixin 15 must give 16 ring members per input: 16 keys in s for a CLSAG, or 16 rows of 2
  // keys for an MLSAG.
  for (std::uint8_t type : {rct::type_simple, rct::type_bulletproof, rct::type_bulletproof_compact, rct::type_clsag,
                            rct::type_bulletproof_plus})
  {
    cryptonote::transaction tx = make_rct_tx(type, 2, 1, 16);
    const std::string blob = write_prunable(tx.rct_signatures.p, type, 2, 1, 15);
    ASSERT_FALSE(blob.empty()) << int(type);
    rct::rctSigPrunable back;
    ASSERT_TRUE(read_prunable(blob, back, type, 2, 1, 15)) << int(type);
    if (type >= rct::type_clsag)
    {
      ASSERT_EQ(back.CLSAGs.size(), 2u);
      EXPECT_EQ(back.CLSAGs[0].s.size(), 16u);
      EXPECT_EQ(back.CLSAGs[1].D, tx.rct_signatures.p.CLSAGs[1].D);
    }
    else
    {
      ASSERT_EQ(back.MGs.size(), 2u);
      EXPECT_EQ(back.MGs[1].ss.size(), 16u);
      EXPECT_EQ(back.MGs[1].ss[15].size(), 2u);
      EXPECT_EQ(back.MGs[1].ss, tx.rct_signatures.p.MGs[1].ss);
    }
  }
}

TEST(RangeProofs, InvariantAndCapacity)
{
  std::string out;
  EXPECT_FALSE(serialization::dump_binary(proof(0, 0), out));
  rct::Bulletproof empty;
  // Six zero keys, two zero lengths and three more zero keys: the bytes are complete, so the empty
  // L and R are what gets refused.
  EXPECT_FALSE(serialization::parse_binary(unhex(std::string(6 * 64, '0') + "0000" + std::string(3 * 64, '0')), empty));
  std::ostringstream json;
  serialization::json_archive jar(json, false);
  rct::Bulletproof e = proof(0, 0);
  EXPECT_FALSE(e.do_serialize_object(jar));

  EXPECT_FALSE(serialization::dump_binary(proof_plus(6, 5), out));
  // Storing a proof and counting its capacity follow different rules: 11 keys serialize fine, yet
  // the proof counts for 0 amounts.
  ASSERT_TRUE(serialization::dump_binary(proof_plus(11, 11), out));
  EXPECT_EQ(rct::n_bulletproof_plus_max_amounts({proof_plus(11, 11)}), 0u);
  EXPECT_EQ(rct::n_bulletproof_plus_max_amounts({proof_plus(6, 5)}), 0u);
  EXPECT_EQ(rct::n_bulletproof_plus_max_amounts({proof_plus(5, 5)}), 0u);
  EXPECT_EQ(rct::n_bulletproof_plus_max_amounts(std::vector<rct::BulletproofPlus>{}), 0u);
  // A proof with k keys in L and R covers 2^(k-6) amounts for 6 to 10 keys, and capacities add up:
  // 6 gives 1, 10 gives 16 and 8 gives 4. Lengths 5 and 11, or unequal halves, give 0.
  EXPECT_EQ(rct::n_bulletproof_max_amounts({proof(6, 6), proof(10, 10), proof(8, 8)}), 1u + 16u + 4u);
  EXPECT_EQ(rct::n_bulletproof_plus_max_amounts(std::vector<rct::BulletproofPlus>(4, proof_plus(10, 10))), 64u);
}

TEST(RingctObjectForm, RoundTripKeepsEverything)
{
  for (std::uint8_t type = 0; type <= 6; ++type)
  {
    cryptonote::transaction tx = make_rct_tx(type, 2, 2, 3);
    rct::rctSig &rv = tx.rct_signatures;
    // The fields set here are left out of the compact form for one type or another, but the object
    // form must carry them. V is the exception and comes back empty.
    rv.message = filled<rct::key>(0x55);
    rv.mixRing = {{{filled<rct::key>(1), filled<rct::key>(2)}}, {}};
    for (auto &pk : rv.outPk)
      pk.dest = filled<rct::key>(0x77);
    for (auto &e : rv.ecdhInfo)
      e.mask = filled<rct::key>(0x66);
    for (auto &bp : rv.p.bulletproofs)
      bp.V = keys(1, 1);

    std::string blob;
    ASSERT_TRUE(serialization::dump_binary(rv, blob)) << int(type);
    rct::rctSig back;
    ASSERT_TRUE(serialization::parse_binary(blob, back)) << int(type);
    EXPECT_EQ(back.type, type);
    EXPECT_EQ(back.message, rv.message);
    EXPECT_EQ(back.mixRing.size(), 2u);
    EXPECT_EQ(back.mixRing[0][0].mask, filled<rct::key>(2));
    EXPECT_EQ(back.outPk.size(), rv.outPk.size());
    if (type != 0)
    {
      EXPECT_EQ(back.outPk[1].dest, filled<rct::key>(0x77));
      EXPECT_EQ(back.ecdhInfo[1].mask, filled<rct::key>(0x66));
      EXPECT_EQ(back.ecdhInfo[1].amount, rv.ecdhInfo[1].amount);
    }
    EXPECT_EQ(back.p.CLSAGs.size(), rv.p.CLSAGs.size());
    EXPECT_EQ(back.p.MGs.size(), rv.p.MGs.size());
    for (const auto &bp : back.p.bulletproofs)
    {
      EXPECT_TRUE(bp.V.empty());
    }
    std::string again;
    ASSERT_TRUE(serialization::dump_binary(back, again));
    // Types 3 to 5 hold bulletproofs and skip the byte comparison; types 0, 1, 2 and 6 must write
    // back identically.
    if (rv.p.bulletproofs.empty())
    {
      EXPECT_EQ(again, blob);
    }
  }

  // A type-5 signature stores zero counts for the members it does not use.
  cryptonote::transaction tx = make_rct_tx(rct::type_clsag, 1, 1, 2);
  std::string prunable;
  ASSERT_TRUE(serialization::dump_binary(tx.rct_signatures.p, prunable));
  // One output needs 6 keys each in L and R, so the proof is 288 + 2 + 384 = 674 bytes, and the
  // three counts that follow start at offset 676.
  const std::size_t proof_size = 9 * 32 + 2 + 6 * 64;
  ASSERT_GT(prunable.size(), 2 + proof_size + 3);
  EXPECT_EQ(hex(prunable.substr(0, 2)), "0001") << "no range signatures, one proof";
  EXPECT_EQ(hex(prunable.substr(2 + proof_size, 3)), "000001") << "no proofs+, no MLSAGs, one CLSAG";
}

TEST(RingctObjectForm, RingMembers)
{
  std::vector<std::pair<std::uint64_t, rct::ctkey>> ring = {{7, {filled<rct::key>(1), filled<rct::key>(2)}}};
  std::string blob;
  ASSERT_TRUE(serialization::dump_binary(ring, blob));
  // 01 is the vector length, 02 the number of elements in the pair and 07 the index. A pair that
  // claims 3 elements is refused below.
  EXPECT_EQ(hex(blob.substr(0, 3)), "010207");
  EXPECT_EQ(blob.size(), 3 + 64u);
  decltype(ring) back;
  ASSERT_TRUE(serialization::parse_binary(blob, back));
  EXPECT_EQ(back[0].first, 7u);
  EXPECT_EQ(back[0].second.mask, ring[0].second.mask);
  blob[1] = 3;
  EXPECT_FALSE(serialization::parse_binary(blob, back));
}

TEST(RangeProofs, DumpIntoAKeptBufferReplacesItsBytesAndFailureEmptiesIt)
{
  // 5000 bytes is more than the 898 this proof takes, so the write has no need to grow the buffer,
  // and any leftover z would make it differ from the fresh one.
  std::string out(5000, 'z');
  const auto capacity = out.capacity();
  ASSERT_TRUE(serialization::dump_binary(proof_plus(11, 11), out));
  std::string fresh;
  ASSERT_TRUE(serialization::dump_binary(proof_plus(11, 11), fresh));
  EXPECT_EQ(out, fresh);
  EXPECT_EQ(out.capacity(), capacity); // reused, not grown again
  EXPECT_FALSE(serialization::dump_binary(proof_plus(6, 5), out));
  EXPECT_TRUE(out.empty());
}
