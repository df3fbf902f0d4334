/*
 * Feeds hand-built archive bodies to the legacy reader and checks the RingCT structures that come
 * out. The builder calls must follow the reader's field order, and they add class information only
 * at the first use of a type name within one builder. Counting the bytes left over shows a field
 * that was skipped or wrongly consumed even when the values look right.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "legacy_forms/portable_builder.h"
#include "serialization/legacy_iarchive.h"
#include "serialization/legacy_rct.h"

namespace
{
using legacy_test::portable_builder;
using serialization::legacy::portable_iarchive;

// Gives the archive exception's text, or an empty string on success. left is set only on success,
// so tests start it at a value other than the one they expect.
template <class T> std::string read(const portable_builder &b, T &out, std::size_t *left = nullptr)
{
  try
  {
    portable_iarchive a(b.out.data(), b.out.size());
    a >> out;
    if (left)
      *left = a.bytes_left();
  }
  catch (const boost::archive::archive_exception &e)
  {
    return e.what();
  }
  return "";
}

rct::key filled(unsigned char c)
{
  rct::key k;
  std::memset(k.bytes, c, 32);
  return k;
}

TEST(LegacyRct, BaseTypes)
{
  {
    portable_builder b;
    // Type 0 ends the record, so the 0xAA must stay unread as the one byte left.
    b.object("base").raw(0).raw(0xAA);
    rct::rctSigBase x;
    std::size_t left = 0;
    EXPECT_EQ(read(b, x, &left), "");
    EXPECT_EQ(left, 1u);
  }
  {
    portable_builder b;
    b.object("base").raw(7);
    rct::rctSigBase x;
    // Caught here and not through read(), because the exception code is checked as well as its
    // text.
    try
    {
      portable_iarchive a(b.out.data(), b.out.size());
      a >> x;
      FAIL();
    }
    catch (const boost::archive::archive_exception &e)
    {
      EXPECT_EQ(e.code, boost::archive::archive_exception::other_exception);
      EXPECT_STREQ(e.what(), "unknown derived exception");
    }
  }
}

TEST(LegacyRct, BaseFieldsAndOutPk)
{
  for (unsigned char type : {1, 2, 3, 6})
  {
    portable_builder b;
    b.object("base").raw(type);
    if (type == 2)
      b.keys(1, 0x50);
    b.vector("ecdh", 1).object("ecdh").key(0x61).key(0x62);
    b.keys(3, 0x70);
    // A number of more than one byte: 300 is stored as the length 2, then 0x2C and 0x01.
    b.integer(300);
    rct::rctSigBase x;
    // Five stale entries must shrink to the three masks stored, and each dest, which is not
    // stored, must become the identity.
    x.outPk.resize(5);
    std::size_t left = 1;
    ASSERT_EQ(read(b, x, &left), "") << int(type);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(x.pseudoOuts.size(), type == 2 ? 1u : 0u);
    ASSERT_EQ(x.ecdhInfo.size(), 1u);
    EXPECT_EQ(x.ecdhInfo[0].mask, filled(0x61));
    EXPECT_EQ(x.ecdhInfo[0].amount, filled(0x62));
    ASSERT_EQ(x.outPk.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n)
    {
      EXPECT_EQ(x.outPk[n].dest, rct::I);
      EXPECT_EQ(x.outPk[n].mask, filled(static_cast<unsigned char>(0x70 + n)));
    }
    EXPECT_EQ(x.txnFee, 300u);
  }
}

TEST(LegacyRct, PrunableByClassVersion)
{
  for (unsigned v : {0u, 1u, 2u})
  {
    portable_builder b;
    b.object("prunable", v);
    b.vector("rangeSig", 0);
    b.vector("bp", 1).object("bp");
    // In order V, A, S, T1, T2, taux, mu, L, R, a, b, t. As t is last, finding 9 in it shows that
    // nothing before it shifted.
    b.keys(1, 0x10).key(1).key(2).key(3).key(4).key(5).key(6).keys(0, 0).keys(0, 0).key(7).key(8).key(9);
    if (v >= 2)
      b.vector("bpp", 0);
    b.vector("mg", 1).object("mg").vector("keyV", 1).keys(1, 0x20).key(0x21);
    if (v >= 1)
      b.vector("clsag", 1).object("clsag").keys(2, 0x30).key(0x31).key(0x32);
    b.keys(2, 0x40);
    rct::rctSigPrunable x;
    // A marker: versions 0 and 1 do not store this vector and must leave the one entry, while
    // version 2 reads an empty vector over it.
    x.bulletproofs_plus.resize(1);
    std::size_t left = 1;
    ASSERT_EQ(read(b, x, &left), "") << v;
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(x.bulletproofs.size(), 1u);
    EXPECT_EQ(x.bulletproofs[0].t, filled(9));
    EXPECT_EQ(x.bulletproofs_plus.size(), v >= 2 ? 0u : 1u);
    ASSERT_EQ(x.MGs.size(), 1u);
    EXPECT_EQ(x.MGs[0].cc, filled(0x21));
    EXPECT_EQ(x.CLSAGs.size(), v >= 1 ? 1u : 0u);
    EXPECT_EQ(x.pseudoOuts.size(), 2u);
  }
}

TEST(LegacyRct, PrunableWithRangeSigs)
{
  portable_builder b;
  b.object("prunable", 2);
  b.vector("rangeSig", 1).object("rangeSig").object("boroSig");
  // The fixed key arrays are a bare count and their keys, without the class information and item
  // version of a vector.
  b.integer(64);
  for (int i = 0; i < 64; ++i)
    b.key(1);
  b.integer(64);
  for (int i = 0; i < 64; ++i)
    b.key(2);
  b.key(3);
  b.integer(64);
  for (int i = 0; i < 64; ++i)
    b.key(4);
  // With a range signature present, no bulletproof vectors come before these two and no pseudoOuts
  // after them, even at version 2.
  b.vector("mg", 0).vector("clsag", 0);
  rct::rctSigPrunable x;
  std::size_t left = 1;
  ASSERT_EQ(read(b, x, &left), "");
  EXPECT_EQ(left, 0u);
  ASSERT_EQ(x.rangeSigs.size(), 1u);
  EXPECT_EQ(x.rangeSigs[0].asig.ee, filled(3));
  EXPECT_EQ(x.rangeSigs[0].Ci[63], filled(4));
  EXPECT_TRUE(x.pseudoOuts.empty());
}

TEST(LegacyRct, KeyArrayOfSixtyFiveRefused)
{
  portable_builder b;
  // One more than the 64 keys the array holds.
  b.object("boroSig").integer(65);
  for (int i = 0; i < 65; ++i)
    b.key(1);
  rct::boroSig x;
  EXPECT_EQ(read(b, x), "array size too short");
}

TEST(LegacyRct, WholeSignatureChoosesPseudoOutsByType)
{
  struct row
  {
    unsigned char type;
    bool range_sigs;
  };
  // Both rows contradict the rule for a prunable part on its own: type 2 has no range signatures
  // and still no trailing pseudoOuts, type 4 has one and still gets them.
  for (const row r : {row{2, false}, row{4, true}})
  {
    portable_builder b;
    b.object("sig", 2).raw(r.type);
    if (r.type == 2)
      b.keys(1, 0x50);
    b.vector("ecdh", 0).keys(1, 0x70).integer(5);
    if (r.range_sigs)
    {
      // Shorter key arrays are accepted, so counts of 0 stand in for s0, s1 and Ci.
      b.vector("rangeSig", 1).object("rangeSig").object("boroSig").integer(0).integer(0).key(1).integer(0);
    }
    else
    {
      b.vector("rangeSig", 0).vector("bp", 0).vector("bpp", 0);
    }
    b.vector("mg", 0).vector("clsag", 0);
    if (r.type == 4)
      b.keys(2, 0x40);
    rct::rctSig x;
    std::size_t left = 1;
    ASSERT_EQ(read(b, x, &left), "") << int(r.type);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(x.txnFee, 5u);
    EXPECT_EQ(x.p.pseudoOuts.size(), r.type == 4 ? 2u : 0u);
  }
}

TEST(LegacyRct, UnstoredMembersKeepTheirValues)
{
  portable_builder b;
  b.object("clsag").keys(1, 1).key(2).key(3);
  rct::clsag c;
  c.I = filled(0x99);
  ASSERT_EQ(read(b, c), "");
  EXPECT_EQ(c.I, filled(0x99));
  EXPECT_EQ(c.D, filled(3));

  portable_builder m;
  m.object("mg").vector("keyV", 0).key(5);
  rct::mgSig g;
  g.II = {filled(0x98)};
  ASSERT_EQ(read(m, g), "");
  EXPECT_EQ(g.II.size(), 1u);
}

TEST(LegacyRct, PrunableClassVersionThreeRefused)
{
  portable_builder b;
  b.object("prunable", 3).vector("rangeSig", 0);
  rct::rctSigPrunable x;
  // rfind from position 0 tests only how the text starts.
  EXPECT_EQ(read(b, x).rfind("class version ", 0), 0u);
}
} // namespace
