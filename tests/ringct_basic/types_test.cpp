/*
 * Exercises the arithmetic and plain records of ringct/rctTypes.h without making a single real
 * proof. The table tests build hollow proofs through bp and bpp, where only the vector lengths are
 * set, and hand the same numbers to the raw counting function, the Bulletproof one and the
 * BulletproofPlus one, which must agree. A log_capture opened around the calls shows whether a
 * refusal was logged and a success was silent. The remaining tests cover the type predicates, the
 * conversions between integers, keys and bits, deep copying of a signature and the exact text of
 * the debug printers.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "dns/log_capture.h"
#include "ringct/rctTypes.h"

namespace
{
using dnstest::log_capture;

// The lengths of L, R and V are enough for the counting functions, so the keys inside are never
// filled in. V may be left at 0 for the max_amounts calls, which depend on L and R alone.
rct::Bulletproof bp(std::size_t l, std::size_t r, std::size_t v = 0)
{
  rct::Bulletproof p;
  p.L.resize(l);
  p.R.resize(r);
  p.V.resize(v);
  return p;
}

rct::BulletproofPlus bpp(std::size_t l, std::size_t r, std::size_t v = 0)
{
  rct::BulletproofPlus p;
  p.L.resize(l);
  p.R.resize(r);
  p.V.resize(v);
  return p;
}

struct size_case
{
  // A valid pair has equal lengths from 6 to 10, and the capacity is 2^(l - 6): 6 gives 1, 8 gives
  // 4, 10 gives 16. A refused pair yields 0 together with the error text; a null error means
  // nothing may be logged.
  std::size_t l, r;
  std::size_t max_amounts;
  const char *error;
};

TEST(rct_types, max_amounts_of_one_proof)
{
  const size_case cases[] = {
      {6, 6, 1, nullptr},
      {7, 7, 2, nullptr},
      {8, 8, 4, nullptr},
      {9, 9, 8, nullptr},
      {10, 10, 16, nullptr},
      {0, 0, 0, "Invalid bulletproof L size"},
      {5, 5, 0, "Invalid bulletproof L size"},
      {5, 6, 0, "Invalid bulletproof L size"},
      {11, 11, 0, "Invalid bulletproof L size"},
      {7, 8, 0, "Mismatched bulletproof L/R size"},
      {8, 7, 0, "Mismatched bulletproof L/R size"},
      // The pair check comes before the upper bound.
      {11, 5, 0, "Mismatched bulletproof L/R size"},
  };
  for (const size_case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.l) + "/" + std::to_string(c.r));
    // Opened anew for each case, because the success rows demand an empty log and must not see the
    // errors of earlier rows.
    log_capture log;
    EXPECT_EQ(c.max_amounts, rct::n_bulletproof_max_amounts_base(c.l, c.r));
    EXPECT_EQ(c.max_amounts, rct::n_bulletproof_max_amounts(bp(c.l, c.r)));
    EXPECT_EQ(c.max_amounts, rct::n_bulletproof_plus_max_amounts(bpp(c.l, c.r)));
    const std::string text = log.text();
    if (c.error)
      EXPECT_NE(std::string::npos, text.find(c.error)) << text;
    else
      EXPECT_EQ("", text);
  }
}

struct amount_case
{
  // v is accepted only when it needs the full padded size, that is when max / 2 < v <= max. With l
  // = 8 the capacity is 4, so 3 and 4 pass, 2 is refused because 7 rounds would hold it, and 5 is
  // refused because it does not fit. With l = 6 only v = 1 passes.
  std::size_t l, r, v;
  std::size_t amounts;
  const char *error;
};

TEST(rct_types, amounts_of_one_proof)
{
  // The last three rows keep the L and R errors ahead of the V check: {11, 11, 16} reports the L
  // size and never gets as far as judging V.
  const amount_case cases[] = {
      {6, 6, 1, 1, nullptr},
      {6, 6, 0, 0, "Invalid bulletproof V/L"},
      {6, 6, 2, 0, "Invalid bulletproof V/L"},
      {8, 8, 3, 3, nullptr},
      {8, 8, 4, 4, nullptr},
      {8, 8, 2, 0, "Invalid bulletproof V/L"},
      {8, 8, 1, 0, "Invalid bulletproof V/L"},
      {8, 8, 0, 0, "Invalid bulletproof V/L"},
      {8, 8, 5, 0, "Invalid bulletproof V/L"},
      {10, 10, 9, 9, nullptr},
      {10, 10, 16, 16, nullptr},
      {10, 10, 8, 0, "Invalid bulletproof V/L"},
      {5, 5, 1, 0, "Invalid bulletproof L size"},
      {11, 11, 16, 0, "Invalid bulletproof L size"},
      {7, 8, 2, 0, "Mismatched bulletproof L/R size"},
  };
  for (const amount_case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.l) + "/" + std::to_string(c.r) + "/" + std::to_string(c.v));
    log_capture log;
    EXPECT_EQ(c.amounts, rct::n_bulletproof_amounts_base(c.l, c.r, c.v));
    EXPECT_EQ(c.amounts, rct::n_bulletproof_amounts(bp(c.l, c.r, c.v)));
    EXPECT_EQ(c.amounts, rct::n_bulletproof_plus_amounts(bpp(c.l, c.r, c.v)));
    const std::string text = log.text();
    if (c.error)
      EXPECT_NE(std::string::npos, text.find(c.error)) << text;
    else
      EXPECT_EQ("", text);
  }
}

TEST(rct_types, sums_over_proofs)
{
  using BV = std::vector<rct::Bulletproof>;
  using PV = std::vector<rct::BulletproofPlus>;
  // An empty list sums to 0, the same value a bad proof gives, so a caller can't tell the two
  // apart by the result alone.
  EXPECT_EQ(0u, rct::n_bulletproof_max_amounts(BV{}));
  EXPECT_EQ(0u, rct::n_bulletproof_amounts(BV{}));
  EXPECT_EQ(0u, rct::n_bulletproof_plus_max_amounts(PV{}));
  EXPECT_EQ(0u, rct::n_bulletproof_plus_amounts(PV{}));

  // Capacities are summed per proof: L lengths 6, 10 and 8 give 1 + 16 + 4 = 21. The next line
  // sums the actual V sizes instead, 1 + 3 + 9 = 13.
  EXPECT_EQ(1u + 16u + 4u, rct::n_bulletproof_max_amounts(BV{bp(6, 6), bp(10, 10), bp(8, 8)}));
  EXPECT_EQ(1u + 3u + 9u, rct::n_bulletproof_amounts(BV{bp(6, 6, 1), bp(8, 8, 3), bp(10, 10, 9)}));
  EXPECT_EQ(2u + 8u, rct::n_bulletproof_plus_max_amounts(PV{bpp(7, 7), bpp(9, 9)}));
  EXPECT_EQ(2u + 5u, rct::n_bulletproof_plus_amounts(PV{bpp(7, 7, 2), bpp(9, 9, 5)}));

  // One bad proof spoils the whole sum, wherever it stands.
  EXPECT_EQ(0u, rct::n_bulletproof_max_amounts(BV{bp(6, 6), bp(5, 5)}));
  EXPECT_EQ(0u, rct::n_bulletproof_max_amounts(BV{bp(7, 8), bp(6, 6)}));
  // Both proofs have a valid shape here; the second spoils the sum only because 2 amounts are too
  // few for 8 rounds.
  EXPECT_EQ(0u, rct::n_bulletproof_amounts(BV{bp(8, 8, 3), bp(8, 8, 2)}));
  EXPECT_EQ(0u, rct::n_bulletproof_plus_amounts(PV{bpp(6, 6, 1), bpp(6, 6, 0)}));
  EXPECT_EQ(0u, rct::n_bulletproof_plus_max_amounts(PV{bpp(10, 10), bpp(11, 11)}));
}

TEST(rct_types, type_predicates)
{
  struct row
  {
    // Kept as int so that values outside the enum, negative ones included, can be passed to the
    // predicates, which must answer false for them.
    int type;
    bool simple, bulletproof, plus, borromean, clsag;
  };
  // The flags overlap: type 6 is simple, plus and clsag at once but not bulletproof, while type 1
  // is borromean without being simple. Adding a signature type means deciding each of the five
  // columns.
  const row rows[] = {
      {-1, false, false, false, false, false}, {0, false, false, false, false, false},
      {1, false, false, false, true, false},   {2, true, false, false, true, false},
      {3, true, true, false, false, false},    {4, true, true, false, false, false},
      {5, true, true, false, false, true},     {6, true, false, true, false, true},
      {7, false, false, false, false, false},  {255, false, false, false, false, false},
      {std::numeric_limits<int>::min(), false, false, false, false, false},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.type);
    EXPECT_EQ(r.simple, rct::is_rct_simple(r.type));
    EXPECT_EQ(r.bulletproof, rct::is_rct_bulletproof(r.type));
    EXPECT_EQ(r.plus, rct::is_rct_bulletproof_plus(r.type));
    EXPECT_EQ(r.borromean, rct::is_rct_borromean(r.type));
    EXPECT_EQ(r.clsag, rct::is_rct_clsag(r.type));
  }
  // Pins the numeric values, since the rows above use bare numbers and would otherwise not be tied
  // to the enum names.
  EXPECT_EQ(0, rct::rct_type_null);
  EXPECT_EQ(1, rct::rct_type_full);
  EXPECT_EQ(2, rct::rct_type_simple);
  EXPECT_EQ(3, rct::rct_type_bulletproof);
  EXPECT_EQ(4, rct::rct_type_bulletproof2);
  EXPECT_EQ(5, rct::rct_type_clsag);
  EXPECT_EQ(6, rct::rct_type_bulletproof_plus);
}

TEST(rct_types, amount_conversions)
{
  // The value 0x0102030405060708 has eight different bytes, so a wrong byte order shows: the key
  // must begin 08 07 06 and so on.
  const std::uint64_t values[] = {0, 1, 255, 256, 0x0102030405060708ull, 1000000000000ull,
                                  std::numeric_limits<std::uint64_t>::max()};
  for (std::uint64_t v : values)
  {
    SCOPED_TRACE(v);
    rct::key k;
    // Non-zero filler makes the check of bytes 8 to 31 meaningful: d2h has to clear them itself,
    // not find them already zero.
    std::memset(k.bytes, 0xaa, 32);
    rct::d2h(k, v);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ((v >> (8 * i)) & 0xff, k.bytes[i]);
    for (int i = 8; i < 32; ++i)
      EXPECT_EQ(0, k.bytes[i]);
    EXPECT_EQ(k, rct::d2h(v));
    EXPECT_EQ(v, rct::h2d(k));

    // Bits run from the least significant up, so 256 sets bits[8] and nothing else.
    rct::bits64 bits;
    rct::d2b(bits, v);
    for (int i = 0; i < 64; ++i)
      EXPECT_EQ((v >> i) & 1, bits[i]);
    EXPECT_EQ(v, rct::b2d(bits));

    rct::key dirty;
    std::memset(dirty.bytes, 0x5c, 32);
    rct::d2h(dirty, v);
    // Only the upper 24 bytes are dirtied, and after d2h, because d2h would wipe them. The value
    // in bytes 0 to 7 stays intact for h2d and h2b to read.
    std::memset(dirty.bytes + 8, 0x5c, 24);
    EXPECT_EQ(v, rct::h2d(dirty)) << "bytes 8 to 31 are ignored";
    rct::bits64 from_key;
    rct::h2b(from_key, dirty);
    for (int i = 0; i < 64; ++i)
      EXPECT_EQ(bits[i], from_key[i]);
    rct::key back;
    std::memset(back.bytes, 0xff, 32);
    rct::b2h(back, from_key);
    EXPECT_EQ(rct::d2h(v), back) << "b2h clears bytes 8 to 31";
  }
}

TEST(rct_types, records_copy_deeply)
{
  rct::rctSig a;
  // The change is made three levels down, in a byte of a key in a vector in a vector, so a copy
  // that shared storage at either vector would show up in a. The expected 0 relies on resize
  // zeroing the new keys.
  a.type = rct::rct_type_clsag;
  a.p.CLSAGs.resize(1);
  a.p.CLSAGs[0].s.resize(3);
  rct::rctSig b = a;
  b.p.CLSAGs[0].s[1].bytes[0] = 7;
  EXPECT_EQ(0, a.p.CLSAGs[0].s[1].bytes[0]);
}

TEST(rct_types, debug_printers)
{
  // Captures what the dp overloads print. They must run in exactly this order, as the whole output
  // is compared as one string.
  log_capture out;
  rct::key k{};
  k.bytes[0] = 0xab;
  rct::dp(k);
  rct::dp(rct::keyV{k, k});
  rct::dp(true);
  rct::dp(std::uint64_t(42));
  rct::dp(7);
  rct::bits64 bits{};
  // Setting index 1 rather than 0 shows the print order: bits[0] comes first, so the text starts
  // with 01 and goes on with 62 zeros.
  bits[1] = 1;
  rct::dp(bits);
  rct::dp("text");
  // A key prints as 64 hex digits in quotes: ab for the first byte, then 62 zeros for the other
  // 31.
  const std::string hexk = "\"ab" + std::string(62, '0') + "\"";
  EXPECT_EQ(hexk + "\n[" + hexk + "," + hexk + "]\n ... true ... \nx: 42\n\nx: 7\n\n01" + std::string(62, '0') +
                "\ntext\n",
            out.text());
}
} // namespace
