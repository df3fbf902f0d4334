/*
 * Checks two staking rules against a separate reference implementation. Each test builds its
 * inputs in C++, writes them as lines of hex, and passes them in one batch to testref::run, whose
 * answers come back one per input line, in order. The first test compares verdicts on owner
 * points; the second compares a claim's message hash and its signatures. Since line order is the
 * sole link between a question and its answer, both tests assert the number of answers before
 * using them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pyref.h"
#include "ringct/rctOps.h"
#include "staking_rules_helpers.h"

namespace
{
using namespace stakingtest;

// Copies 32 bytes without looking at the decoded length, so the text must hold at least 64 hex
// digits.
crypto::public_key from_hex(const std::string &h)
{
  crypto::public_key k;
  const std::vector<std::uint8_t> b = testref::unhex(h);
  std::memcpy(k.data, b.data(), 32);
  return k;
}

TEST(twem_reference, valid_owner_matches_libsodium)
{
  std::vector<crypto::public_key> points;
  // The base point, the identity, order 2, order 4, the order-8 points.
  for (const char *h : {"5866666666666666666666666666666666666666666666666666666666666666",
                        "0100000000000000000000000000000000000000000000000000000000000000",
                        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
                        "0000000000000000000000000000000000000000000000000000000000000000",
                        "0000000000000000000000000000000000000000000000000000000000000080",
                        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
                        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
                        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
                        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
                        // y = p and y = p + 1, beyond the field.
                        "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
                        "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
                        // y = p + 9, the base point's y plus p where that still fits.
                        "f6ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"})
    points.push_back(from_hex(h));
  // An order-8 point. Added to a fresh key below, it gives a sum that is still on the curve but
  // has a small-order part.
  const rct::key t8 = rct::pk2rct(from_hex("26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05"));
  // Three points a round: a fresh key, that key plus the order-8 point, and 32 random bytes that
  // may not decode at all. With the 12 fixed encodings that makes 12 + 3 * 24 = 84 points.
  for (int i = 0; i < 24; ++i)
  {
    const crypto::public_key p = fresh_keys().pub;
    points.push_back(p);
    points.push_back(rct::rct2pk(rct::addKeys(rct::pk2rct(p), t8)));
    points.push_back(crypto::rand<crypto::public_key>());
  }
  std::string in;
  for (const crypto::public_key &p : points)
    in += testref::hex(&p, 32) + "\n";
  const std::vector<std::string> out = testref::run("valid_points", in);
  ASSERT_EQ(points.size(), out.size());
  int accepted = 0;
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    EXPECT_EQ(out[i] == "1", ts::valid_owner(points[i])) << testref::hex(&points[i], 32);
    accepted += out[i] == "1";
  }
  // The base point and the 24 fresh keys must pass, 1 + 24 = 25. Without this floor the test would
  // also pass if both sides refused everything.
  EXPECT_GE(accepted, 25);
  EXPECT_TRUE(ts::valid_owner(points[0]));
}

TEST(twem_reference, claim_message_and_authorization_rebuilt_outside)
{
  const ts::context ctx = test_context(5000000);
  const stake a = make_stake(100000000, 30, 1000), b = make_stake(5000000, 365, 2000);
  const cryptonote::transaction tx = claim_tx({a, b}, {104000000, 900000}, 100000, ctx);
  crypto::hash message;
  ASSERT_TRUE(ts::claim_message(tx, ctx, message));
  const std::string blob = prefix_blob(tx);
  // Owners go in the order of the claim's inputs, a then b, because each signature is checked
  // against the key at its own position.
  const std::string owners = testref::hex(&a.owner.pub, 32) + "," + testref::hex(&b.owner.pub, 32);
  const std::string head = " " + std::to_string(ctx.nettype) + " " + testref::hex(ctx.network_id.data(), 16) + " " +
                           testref::hex(&ctx.genesis, 32) + " " + owners + "\n";
  std::string flipped = blob;
  // A byte of the output amounts, after the inputs.
  flipped[flipped.size() - 40] ^= 0x01;
  const std::vector<std::string> out =
      testref::run("claims", testref::hex(blob.data(), blob.size()) + head +
                                 testref::hex(flipped.data(), flipped.size()) + head);
  ASSERT_EQ(2u, out.size());
  // The answer is the message in hex, a space, then one digit per input: 11 when both signatures
  // hold.
  EXPECT_EQ(testref::hex(&message, 32) + " 11", out[0]);
  // The changed blob hashes to another message, so its 64 hex digits are skipped and just the two
  // refusals are compared.
  EXPECT_EQ(" 00", out[1].substr(64));
}
} // namespace
