/*
 * Checks how a receiver recovers amounts and masks, and how the ring helpers mix a real key with
 * decoys. make_outputs plays the sender: it commits to each amount, encrypts it and keeps the
 * plain masks, which the tests then compare with what decoding returns. decode picks the call that
 * fits the signature type. The refusal tests rely on the order of the checks, so each input is
 * built to trip a chosen one first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dns/log_capture.h"
#include "helpers.h"

namespace
{
using dnstest::log_capture;
using rcttest::thrown_text;

// Types from bulletproof2 on use the short amount form, in which the mask is derived from the
// amount key.
bool compact(std::uint8_t type) { return type >= rct::rct_type_bulletproof2; }

// Outputs of the given type encrypted to their amount keys as a sender does.
struct received
{
  // outPk and ecdhInfo inside rv run parallel to amount_keys and masks: index i means the same
  // output in all four.
  rct::rctSig rv;
  rct::keyV amount_keys;
  rct::keyV masks;
};

received make_outputs(std::uint8_t type, const std::vector<rct::zqv_amount> &amounts)
{
  received r;
  r.rv.type = type;
  for (rct::zqv_amount a : amounts)
  {
    const rct::key sk = rct::skGen();
    rct::ecdhTuple t;
    t.amount = rct::d2h(a);
    t.mask = compact(type) ? rct::genCommitmentMask(sk) : rct::skGen();
    // The mask is saved and the commitment computed before ecdhEncode, which overwrites t in
    // place.
    r.masks.push_back(t.mask);
    r.rv.outPk.push_back({rct::pkGen(), rct::commit(a, t.mask)});
    rct::ecdhEncode(t, sk, compact(type));
    r.rv.ecdhInfo.push_back(t);
    r.amount_keys.push_back(sk);
  }
  return r;
}

rct::zqv_amount decode(const rct::rctSig &rv, const rct::key &sk, unsigned int i, rct::key &mask, hw::device &dev)
{
  return rv.type == rct::rct_type_full ? rct::decodeRct(rv, sk, i, mask, dev)
                                       : rct::decodeRctSimple(rv, sk, i, mask, dev);
}

TEST(decode, every_type_in_its_form)
{
  // Includes both ends of the 64-bit range: 0 and 2^64 - 1.
  const std::vector<rct::zqv_amount> amounts{0, 1, 123456789, 18446744073709551615ull};
  for (std::uint8_t type = 1; type <= 6; ++type)
  {
    SCOPED_TRACE(int(type));
    const received r = make_outputs(type, amounts);
    for (unsigned int i = 0; i < amounts.size(); ++i)
    {
      hwtest::test_device dev;
      rct::key mask;
      EXPECT_EQ(amounts[i], decode(r.rv, r.amount_keys[i], i, mask, dev));
      EXPECT_EQ(r.masks[i], mask);
      EXPECT_EQ(std::vector<std::string>{"ecdhDecode"}, dev.journal());
      // The overload without a mask comes after the journal check because it uses the same device
      // again.
      EXPECT_EQ(amounts[i], type == 1 ? rct::decodeRct(r.rv, r.amount_keys[i], i, dev)
                                      : rct::decodeRctSimple(r.rv, r.amount_keys[i], i, dev));
    }
  }
}

TEST(decode, a_zero_amount_commits_to_the_mask_alone)
{
  const received r = make_outputs(rct::rct_type_bulletproof_plus, {0});
  // With amount 0 the term for the amount vanishes, so the commitment is the mask times the base
  // point.
  EXPECT_EQ(rct::scalarmultBase(r.masks[0]), r.rv.outPk[0].mask);
  rct::key mask;
  EXPECT_EQ(0u, rct::decodeRctSimple(r.rv, r.amount_keys[0], 0, mask, hw::get_device("default")));
  EXPECT_EQ(r.masks[0], mask);
}

TEST(decode, wrong_type_returns_zero_and_leaves_the_mask)
{
  struct row
  {
    bool full;
    std::uint8_t type;
    const char *error;
  };
  const row rows[] = {
      {true, 0, "decodeRct called on non-full rctSig"},   {true, 2, "decodeRct called on non-full rctSig"},
      {true, 6, "decodeRct called on non-full rctSig"},   {false, 0, "decodeRct called on non simple rctSig"},
      {false, 1, "decodeRct called on non simple rctSig"}, {false, 7, "decodeRct called on non simple rctSig"},
  };
  for (const row &w : rows)
  {
    SCOPED_TRACE(int(w.type));
    // Type 7 is outside the range the tests encrypt for, so the output is made as type 6 and
    // relabelled afterwards.
    received r = make_outputs(w.type == 7 ? 6 : w.type, {5});
    r.rv.type = w.type;
    hwtest::test_device dev;
    // The mask and the result below start at values the refusal must leave alone and replace,
    // respectively: G has to survive, while 1 has to become 0.
    rct::key mask = rct::G;
    log_capture log;
    rct::zqv_amount got = 1;
    EXPECT_NO_THROW(got = w.full ? rct::decodeRct(r.rv, r.amount_keys[0], 0, mask, dev)
                                 : rct::decodeRctSimple(r.rv, r.amount_keys[0], 0, mask, dev));
    EXPECT_EQ(0u, got);
    EXPECT_EQ(rct::G, mask);
    EXPECT_NE(std::string::npos, log.text().find(w.error));
    EXPECT_EQ(0u, dev.calls("ecdhDecode"));
  }
}

// Returns a mask of l, so the mask check trips before the commitment check.
class bad_mask_device : public hwtest::test_device
{
public:
  bool ecdhDecode(rct::ecdhTuple &masked, const rct::key &sharedSec, bool short_amount) override
  {
    // The real decoding runs first, so the amount is right and only the mask is out of range.
    test_device::ecdhDecode(masked, sharedSec, short_amount);
    masked.mask = rct::curveOrder;
    return true;
  }
};

TEST(decode, refusals_in_order)
{
  hwtest::test_device dev;
  received r = make_outputs(rct::rct_type_clsag, {10, 20});
  rct::key mask;
  struct row
  {
    const char *what;
    std::function<void()> call;
    const char *error;
  };
  received longer_outpk = r;
  // Leaves three outPk entries against two ecdhInfo entries. Index 2 is refused as a bad index
  // although the counts differ too, so the index is checked first and against ecdhInfo; index 0
  // gets through to the count check.
  longer_outpk.rv.outPk.push_back(longer_outpk.rv.outPk[0]);
  received bad_amount = make_outputs(rct::rct_type_bulletproof_plus, {7});
  bad_amount.rv.ecdhInfo[0].amount.bytes[31] = 0xff;  // untouched by the compact form
  received full_bad_amount = make_outputs(rct::rct_type_full, {7});
  bad_mask_device bad_dev;
  // A wrong amount key gives well-formed but wrong values, which only the final comparison with
  // the commitment can catch.
  const row rows[] = {
      {"index = count", [&] { rct::decodeRctSimple(longer_outpk.rv, r.amount_keys[0], 2, mask, dev); }, "Bad index"},
      {"counts differ", [&] { rct::decodeRctSimple(longer_outpk.rv, r.amount_keys[0], 0, mask, dev); },
       "Mismatched sizes of rv.outPk and rv.ecdhInfo"},
      {"mask of l", [&] { rct::decodeRctSimple(r.rv, r.amount_keys[1], 1, mask, bad_dev); },
       "warning, bad ECDH mask"},
      {"amount of 2^255 and more", [&] { rct::decodeRctSimple(bad_amount.rv, bad_amount.amount_keys[0], 0, mask, dev); },
       "warning, bad ECDH amount"},
      {"wrong amount key", [&] { rct::decodeRctSimple(r.rv, r.amount_keys[1], 0, mask, dev); },
       "warning, amount decoded incorrectly, will be unable to spend"},
      {"wrong amount key, full", [&] { rct::decodeRct(full_bad_amount.rv, r.amount_keys[0], 0, mask, dev); },
       "warning, amount decoded incorrectly, will be unable to spend"},
  };
  for (const row &w : rows)
  {
    SCOPED_TRACE(w.what);
    log_capture log;
    EXPECT_EQ(w.error, thrown_text(w.call));
    EXPECT_NE(std::string::npos, log.text().find(w.error));
  }
  // The mask is written before the checks: it holds what the wrong key gave.
  thrown_text([&] { rct::decodeRctSimple(r.rv, r.amount_keys[1], 0, mask, dev); });
  EXPECT_EQ(rct::genCommitmentMask(r.amount_keys[1]), mask);
}

TEST(decode, device_exceptions_pass_through)
{
  const received r = make_outputs(rct::rct_type_bulletproof_plus, {3});
  hwtest::test_device dev;
  // Scripts the device to throw on decoding; the text must reach the caller unchanged.
  dev.script("ecdhDecode", hwtest::test_device::action::raise);
  rct::key mask;
  EXPECT_EQ("test device: ecdhDecode failed",
            thrown_text([&] { rct::decodeRctSimple(r.rv, r.amount_keys[0], 0, mask, dev); }));
}

TEST(ring_helpers, simple_ring_with_one_decoy)
{
  const rct::ctkey real{rct::pkGen(), rct::pkGen()};
  // One decoy plus the real key needs two places.
  rct::ctkeyV ring(2);
  EXPECT_EQ(0u, rct::populateFromBlockchainSimple(ring, real, 1));
  EXPECT_EQ(real.dest, ring[0].dest);
  EXPECT_EQ(real.mask, ring[0].mask);
  EXPECT_NE(real.dest, ring[1].dest);
  // Decoys have to be points of the main subgroup, as genuine keys are.
  EXPECT_TRUE(rct::isInMainSubgroup(ring[1].dest));
  EXPECT_TRUE(rct::isInMainSubgroup(ring[1].mask));
}

TEST(ring_helpers, matrix_of_three_inputs)
{
  rct::ctkeyV real;
  for (int i = 0; i < 3; ++i)
    real.push_back({rct::pkGen(), rct::pkGen()});
  std::set<rct::zqv_amount> positions;
  // Repeated because the position is random. If the three rows are equally likely, 20 equal draws
  // have a chance of 1 in 3^19, about one in a billion.
  for (int run = 0; run < 20; ++run)
  {
    rct::ctkeyM m;
    rct::zqv_amount pos;
    std::tie(m, pos) = rct::populateFromBlockchain(real, 3);
    positions.insert(pos);
    ASSERT_LT(pos, 3u) << "the last row is always decoys";
    // Three decoys and the real row make four rows, each with one column per input.
    ASSERT_EQ(4u, m.size());
    for (std::size_t r = 0; r < m.size(); ++r)
    {
      ASSERT_EQ(3u, m[r].size());
      for (std::size_t c = 0; c < 3; ++c)
      {
        // The real keys must fill the row at pos and appear in no other row.
        EXPECT_EQ(r == pos, m[r][c].dest == real[c].dest);
        EXPECT_EQ(r == pos, m[r][c].mask == real[c].mask);
      }
    }
  }
  EXPECT_GT(positions.size(), 1u);
}

TEST(ring_helpers, refuse_rings_without_decoys)
{
  const rct::ctkey real{rct::pkGen(), rct::pkGen()};
  rct::ctkeyV ring(4);
  // Negative counts are included because the parameter is signed; they must be refused like 0.
  for (int mixin : {0, -1, -100})
  {
    SCOPED_TRACE(mixin);
    EXPECT_EQ("The decoy count must be at least 1",
              thrown_text([&] { rct::populateFromBlockchainSimple(ring, real, mixin); }));
    EXPECT_EQ("The decoy count must be at least 1",
              thrown_text([&] { rct::populateFromBlockchain({real}, mixin); }));
  }
  // Three decoys and the real key need four places, one more than this ring has.
  rct::ctkeyV short_ring(3);
  EXPECT_EQ("The ring is shorter than the decoy count plus one",
            thrown_text([&] { rct::populateFromBlockchainSimple(short_ring, real, 3); }));
}
} // namespace
