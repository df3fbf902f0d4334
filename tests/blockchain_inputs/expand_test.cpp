// Filling in the parts of a RingCT signature that travel implicitly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "cryptonote_core/blockchain/blockchain.h"

namespace
{
using namespace cryptonote;
using table = std::vector<std::vector<rct::ctkey>>;

// Builds a recognisable key pair from its two coordinates, so that a key landing in the wrong slot
// compares unequal. member(2, 1) has a dest of 02 01 02 02 and so on, and a mask of c2 01 c2 c2
// and so on.
rct::ctkey member(unsigned char input, unsigned char position)
{
  rct::ctkey k;
  std::memset(k.dest.bytes, input, 32);
  k.dest.bytes[1] = position;
  std::memset(k.mask.bytes, 0xc0 | input, 32);
  k.mask.bytes[1] = position;
  return k;
}

// Makes one ring per entry of sizes. The input byte starts at 1, so the first ring's keys are not
// all zero; sizes may differ or be 0, which gives the uneven and empty rings the refusals need.
table members(const std::vector<std::size_t> &sizes)
{
  table t;
  for (std::size_t n = 0; n < sizes.size(); ++n)
  {
    t.emplace_back();
    for (std::size_t m = 0; m < sizes[n]; ++m)
      t.back().push_back(member(static_cast<unsigned char>(n + 1), static_cast<unsigned char>(m)));
  }
  return t;
}

// The number of signatures is independent of the number of inputs, so a test can ask for a
// mismatch. The type is not checked either: unknown values such as 7 or 0 take the MGs branch.
transaction with_type(std::uint8_t type, std::size_t inputs, std::size_t signatures)
{
  transaction tx;
  tx.version = 2;
  for (std::size_t n = 0; n < inputs; ++n)
  {
    txin_to_key in;
    // One offset whatever the ring size: the expansion takes its ring keys from the table passed
    // beside the transaction.
    in.key_offsets = {1};
    // Input 0 gets an image of 0x10 bytes and input 1 of 0x11 bytes, so swapped images are
    // noticed.
    std::memset(&in.k_image, 0x10 + static_cast<int>(n), sizeof(in.k_image));
    tx.vin.emplace_back(in);
  }
  tx.rct_signatures.type = type;
  if (rct::is_rct_clsag(type))
    tx.rct_signatures.p.CLSAGs.resize(signatures);
  else
    tx.rct_signatures.p.MGs.resize(signatures);
  return tx;
}

bool equal(const rct::key &a, const rct::key &b)
{
  return std::memcmp(a.bytes, b.bytes, 32) == 0;
}

bool equal(const rct::ctkey &a, const rct::ctkey &b)
{
  return equal(a.dest, b.dest) && equal(a.mask, b.mask);
}

// Copies the key image into an rct::key so it can be compared with the filled signature. Input n
// must be a txin_to_key, otherwise std::get throws.
rct::key image_of(const transaction &tx, std::size_t n)
{
  rct::key k;
  std::memcpy(k.bytes, &std::get<txin_to_key>(tx.vin[n]).k_image, 32);
  return k;
}

const char *const levels_shown = "*:WARNING,blockchain:ERROR";

// A fixed non-zero pattern, so a message left at zero cannot pass for a copied one.
crypto::hash prefix_hash()
{
  crypto::hash h;
  std::memset(&h, 0xab, sizeof(h));
  return h;
}

// The full type stores the table transposed, as mixRing[member][input]. Rings of 3 and 2 therefore
// give three rows of 2, 2 and 1 keys, and a single MG holds the key images of both inputs.
TEST(expand_transaction_2, full_type_by_member_then_input)
{
  // Starts with no MGs at all: the expansion has to create the one that is asserted below.
  transaction tx = with_type(rct::type_full, 2, 0);
  const table t = members({3, 2});
  // The second round expands the transaction already filled by the first. Appending instead of
  // replacing would double the rows and the image list.
  for (int round = 0; round < 2; ++round)
  {
    ASSERT_TRUE(Blockchain::expand_transaction_2(tx, prefix_hash(), t));
    const rct::rctSig &rv = tx.rct_signatures;
    const crypto::hash prefix = prefix_hash();
    EXPECT_EQ(0, std::memcmp(rv.message.bytes, &prefix, 32));
    ASSERT_EQ(3u, rv.mixRing.size());
    EXPECT_EQ(2u, rv.mixRing[0].size());
    EXPECT_EQ(2u, rv.mixRing[1].size());
    // The second ring is shorter: accepted here, refused by the shape check.
    ASSERT_EQ(1u, rv.mixRing[2].size());
    for (std::size_t n = 0; n < 2; ++n)
      for (std::size_t m = 0; m < t[n].size(); ++m)
        EXPECT_TRUE(equal(t[n][m], rv.mixRing[m][n]));
    ASSERT_EQ(1u, rv.p.MGs.size());
    ASSERT_EQ(2u, rv.p.MGs[0].II.size());
    EXPECT_TRUE(equal(image_of(tx, 0), rv.p.MGs[0].II[0]));
    EXPECT_TRUE(equal(image_of(tx, 1), rv.p.MGs[0].II[1]));
  }
}

// These types keep the table's own order, mixRing[input][member], and have one signature per
// input, each with that input's key image.
TEST(expand_transaction_2, simple_types_by_input_then_member)
{
  for (const std::uint8_t type : {rct::type_simple, rct::type_bulletproof, rct::type_bulletproof_compact,
                                  rct::type_clsag, rct::type_bulletproof_plus})
  {
    SCOPED_TRACE(static_cast<unsigned>(type));
    transaction tx = with_type(type, 2, 2);
    const table t = members({4, 4});
    ASSERT_TRUE(Blockchain::expand_transaction_2(tx, prefix_hash(), t));
    const rct::rctSig &rv = tx.rct_signatures;
    ASSERT_EQ(t.size(), rv.mixRing.size());
    for (std::size_t n = 0; n < t.size(); ++n)
    {
      ASSERT_EQ(t[n].size(), rv.mixRing[n].size());
      for (std::size_t m = 0; m < t[n].size(); ++m)
        EXPECT_TRUE(equal(t[n][m], rv.mixRing[n][m]));
      // A CLSAG has a single image field I, while an MG has a vector II, which must hold exactly
      // one image here.
      if (rct::is_rct_clsag(type))
        EXPECT_TRUE(equal(image_of(tx, n), rv.p.CLSAGs[n].I));
      else
      {
        ASSERT_EQ(1u, rv.p.MGs[n].II.size());
        EXPECT_TRUE(equal(image_of(tx, n), rv.p.MGs[n].II[0]));
      }
    }
  }
}

// Each case must both return false and log its own error text exactly once, so a refusal for a
// different reason fails the test.
TEST(expand_transaction_2, refusals)
{
  struct refusal
  {
    const char *name;
    transaction tx;
    table t;
    std::string text;
  };
  // Versions on both sides of 2, with an otherwise matching table and signature count, so that the
  // version is what gets refused.
  transaction v1 = with_type(rct::type_bulletproof_plus, 1, 1);
  v1.version = 1;
  transaction v3 = with_type(rct::type_bulletproof_plus, 1, 1);
  v3.version = 3;
  // The type is logged as a character, not as a number: 7 appears as the raw byte, line feed and
  // carriage return as backslash escapes. Type 0 appends its NUL to a std::string because a plain
  // literal would end before it.
  std::vector<refusal> cases = {
      {"version 1", v1, members({2}), "Transaction version is not 2"},
      {"version 3", v3, members({2}), "Transaction version is not 2"},
      {"longer second ring", with_type(rct::type_full, 2, 1), members({2, 3}), "More inputs that first ring"},
      {"two inputs, one clsag", with_type(rct::type_clsag, 2, 1), members({2, 2}), "Bad CLSAGs size"},
      {"two inputs, one mlsag", with_type(rct::type_bulletproof, 2, 1), members({2, 2}), "Bad MGs size"},
      {"type 7", with_type(7, 1, 1), members({2}), "Unsupported rct tx type: \x07"},
      {"type line feed", with_type('\n', 1, 1), members({2}), "Unsupported rct tx type: \\n"},
      {"type carriage return", with_type('\r', 1, 1), members({2}), "Unsupported rct tx type: \\r"},
      {"type 0", with_type(0, 1, 1), members({2}), std::string("Unsupported rct tx type: ") + '\0'},
  };
  // Both forms of emptiness, no rings and a first ring without members, are tried for each type
  // value from type_full up to and including type_bulletproof_plus.
  for (std::uint8_t type = rct::type_full; type <= rct::type_bulletproof_plus; ++type)
  {
    cases.push_back({"empty table", with_type(type, 1, 1), {}, "empty pubkeys"});
    cases.push_back({"empty first ring", with_type(type, 1, 1), members({0}), "empty pubkeys"});
  }
  // Taken by non-const reference because the expansion writes into the transaction.
  for (refusal &c : cases)
  {
    // The type is part of the trace since the two empty cases reuse their names for each type.
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.tx.rct_signatures.type));
    test::log_capture log(levels_shown);
    EXPECT_FALSE(Blockchain::expand_transaction_2(c.tx, prefix_hash(), c.t));
    EXPECT_EQ(1u, log.count(el::Level::Error, "blockchain", c.text));
  }
}

// A pruned transaction carries no signatures to fill.
TEST(expand_transaction_2, pruned_form_skips_the_key_images)
{
  // Two inputs with one CLSAG is the mismatch refused above as "Bad CLSAGs size"; once pruned is
  // set it must pass, with the rings still filled in and the signature count left alone.
  transaction tx = with_type(rct::type_clsag, 2, 1);
  tx.pruned = true;
  EXPECT_TRUE(Blockchain::expand_transaction_2(tx, prefix_hash(), members({2, 2})));
  EXPECT_EQ(2u, tx.rct_signatures.mixRing.size());
  EXPECT_EQ(1u, tx.rct_signatures.p.CLSAGs.size());
}
} // namespace
