/*
 * Checks how transaction prefixes, transactions and stake outputs are read back from archive
 * bytes. The portable cases share prefix(), which writes everything up to the extra bytes, and
 * each test adds what its transaction version stores after that. read() then parses the bytes and
 * reports the error text and the number of unread bytes, so a test can show both that the values
 * are right and that the reader stopped at the right place. The last case lays out a stake output
 * by hand in the binary form.
 */
#include <cstring>
#include <sstream>
#include <string>

#include <boost/archive/binary_oarchive.hpp>
#include <gtest/gtest.h>

#include "legacy_forms/portable_builder.h"
#include "serialization/legacy_iarchive.h"
#include "serialization/legacy_chain.h"

namespace
{
using legacy_test::portable_builder;
using serialization::legacy::binary_iarchive;
using serialization::legacy::portable_iarchive;

// left is written only on success, so a caller can preset it to a wrong value and prove that the
// read finished. Only archive exceptions become text; another type escapes and fails the test.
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

// A prefix through extra, with one input at the given variant position.
void prefix(portable_builder &b, std::uint64_t version, int input_position)
{
  b.integer(version).integer(9);
  // Version 3 alone stores this integer, the staking fee, ahead of the inputs.
  if (version == 3)
    b.integer(77);
  // A variant is stored as the position of its type followed by a value of that type. A position
  // with no case below gets no value, so a new one needs its own case.
  b.vector("txin_v", 1).object("txin_v").integer(static_cast<std::uint64_t>(input_position));
  switch (input_position)
  {
  case 0:
    b.object("txin_gen").integer(123);
    break;
  case 3:
    b.object("txin_to_key").integer(5).vector("u64", 2).integer(1).integer(2).object("key_image").integer(32);
    b.out.insert(b.out.end(), 32, 0x44);
    break;
  case 4:
    b.object("txin_from_stake").object("hash").integer(32);
    b.out.insert(b.out.end(), 32, 0x45);
    b.integer(3).object("signature").integer(64);
    b.out.insert(b.out.end(), 64, 0x46);
    break;
  }
  // The target is a variant too: position 4 selects the stake form, with a key, a view tag,
  // principal 5000 and term 30. The two extra bytes close the prefix.
  b.vector("tx_out", 1).object("tx_out").integer(1000).object("target").integer(4).object("stake");
  b.object("public_key").integer(32);
  b.out.insert(b.out.end(), 32, 0x55);
  b.object("view_tag").integer(1).raw(0x56).integer(5000).integer(30);
  b.vector("u8", 2).raw(0xA1).raw(0xA2);
}

TEST(LegacyChain, InputPositionsAndStakeOutput)
{
  for (int position : {0, 3, 4})
  {
    portable_builder b;
    b.object("prefix");
    prefix(b, 2, position);
    cryptonote::transaction_prefix p;
    // Starting from a nonzero fee shows that reading version 2 resets it to 0 instead of leaving
    // the old value.
    p.staking_fee = 8;
    std::size_t left = 1;
    ASSERT_EQ(read(b, p, &left), "") << position;
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(p.staking_fee, 0u);
    ASSERT_EQ(p.vin.size(), 1u);
    EXPECT_EQ(p.vin[0].index(), static_cast<std::size_t>(position));
    if (position == 0)
    {
      EXPECT_EQ(std::get<cryptonote::txin_gen>(p.vin[0]).height, 123u);
    }
    if (position == 3)
    {
      EXPECT_EQ(std::get<cryptonote::txin_to_key>(p.vin[0]).key_offsets, (std::vector<std::uint64_t>{1, 2}));
    }
    if (position == 4)
    {
      EXPECT_EQ(std::get<cryptonote::txin_from_stake>(p.vin[0]).output_index, 3u);
    }
    const auto &stake = std::get<cryptonote::txout_to_stake>(p.vout.at(0).target);
    EXPECT_EQ(stake.principal, 5000u);
    EXPECT_EQ(stake.term_days, 30);
    EXPECT_EQ(stake.view_tag.data, 0x56);
    EXPECT_EQ(p.extra, (std::vector<std::uint8_t>{0xA1, 0xA2}));
  }
}

TEST(LegacyChain, StakingFeeOnlyInVersionThree)
{
  portable_builder b;
  b.object("prefix");
  prefix(b, 3, 0);
  cryptonote::transaction_prefix p;
  ASSERT_EQ(read(b, p), "");
  EXPECT_EQ(p.staking_fee, 77u);
}

TEST(LegacyChain, TransactionVersions)
{
  {
    portable_builder b;
    b.object("tx");
    prefix(b, 1, 0);
    // Version 1 is followed by signatures, here one list with one entry, and no ringct part, so
    // the input must end with these 64 bytes.
    b.vector("sigs", 1).vector("sig", 1).object("signature").integer(64);
    b.out.insert(b.out.end(), 64, 0x11);
    cryptonote::transaction tx;
    std::size_t left = 1;
    ASSERT_EQ(read(b, tx, &left), "");
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(tx.signatures.size(), 1u);
    EXPECT_EQ(tx.rct_signatures.type, rct::type_none);
  }
  for (std::uint64_t version : {0u, 2u, 4u})
  {
    portable_builder b;
    b.object("tx");
    prefix(b, version, 0);
    b.object("base").raw(0);
    // Type 0 ends the ringct part even though the transaction has an input. This spare byte must
    // stay unread, which is why left is expected to be 1.
    b.raw(0xEE);
    cryptonote::transaction tx;
    std::size_t left = 0;
    ASSERT_EQ(read(b, tx, &left), "") << version;
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(tx.staking_fee, 0u);
  }
}

TEST(LegacyChain, RingctWithoutInputsCarriesPrunable)
{
  portable_builder b;
  b.object("tx").integer(2).integer(0).vector("txin_v", 0).vector("tx_out", 0).vector("u8", 0);
  b.object("base").raw(5).vector("ecdh", 0).keys(0, 0).integer(10);
  // The prunable part must be read although the input list is empty; otherwise bytes would be left
  // over and the single pseudoOuts key would be missing.
  b.object("prunable", 2).vector("rangeSig", 0).vector("bp", 0).vector("bpp", 0).vector("mg", 0);
  b.vector("clsag", 0).keys(1, 0x33);
  cryptonote::transaction tx;
  std::size_t left = 1;
  ASSERT_EQ(read(b, tx, &left), "");
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(tx.rct_signatures.txnFee, 10u);
  EXPECT_EQ(tx.rct_signatures.p.pseudoOuts.size(), 1u);
}

TEST(LegacyChain, Refusals)
{
  {
    portable_builder b;
    // Position 4 is the stake form read above; 5 is past the positions the reader accepts.
    b.object("target").integer(5);
    cryptonote::txout_target_v v;
    EXPECT_EQ(read(b, v), "unsupported version");
  }
  {
    portable_builder b;
    b.object("stake", 1);
    cryptonote::txout_to_stake s;
    EXPECT_EQ(read(b, s).rfind("class version ", 0), 0u);
  }
  {
    portable_builder b;
    // The empty view tag and the zero principal pass. The last field is then an integer of three
    // bytes, too wide for the two-byte term_days.
    b.object("stake").key(1).object("view_tag").integer(0).integer(0).raw(3).raw(1).raw(2).raw(3);
    cryptonote::txout_to_stake s;
    EXPECT_EQ(read(b, s), "integer cannot be represented");
  }
}

TEST(LegacyChain, BinaryIntegerWidths)
{
  std::ostringstream os;
  {
    // The inner scope destroys the archive before the stream's text is taken, leaving just the
    // native header.
    boost::archive::binary_oarchive oa(os);
  }
  std::string in = os.str();
  // Five bytes of class header for the stake, five for its public key, then the key's count of 32
  // in eight bytes.
  const unsigned char body[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0};
  in.append(reinterpret_cast<const char *>(body), sizeof(body));
  in.append(32, '\x01');
  // Five bytes of class header for the view tag, a count of 1 in eight bytes and the tag 0x09. The
  // principal takes eight bytes, 0x1388 or 5000 with the low byte first, and the term two, 0x1E or
  // 30.
  const unsigned char tail[] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x09, 0x88, 0x13, 0, 0, 0, 0, 0, 0, 0x1E, 0x00};
  in.append(reinterpret_cast<const char *>(tail), sizeof(tail));
  binary_iarchive a(in.data(), in.size());
  cryptonote::txout_to_stake s;
  a >> s;
  EXPECT_EQ(s.view_tag.data, 0x09);
  EXPECT_EQ(s.principal, 5000u);
  EXPECT_EQ(s.term_days, 30);
  EXPECT_EQ(a.bytes_left(), 0u);
}
} // namespace
