/*
 * Exercises the key, point and scalar operations of the RingCT code, mostly by computing one value
 * along two routes and comparing. Constants and tables come first, then sums and multiplications,
 * points that do not decode, random values, hashing and amount encryption. Failure tests use
 * thrown_text to turn an exception into a string, and some also look for that string in a
 * log_capture. The points order2, y_is_p and no_x supply the bad input.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "crypto/hash.h"
#include "dns/log_capture.h"
#include "ringct/rctOps.h"

namespace
{
using dnstest::log_capture;

// Bytes are given in storage order, lowest first. "ec", then "ff" bytes, then "7f" is 2^255 - 20,
// one below the field prime, which is why it stands for -1. The string needs at least 64 digits.
rct::key from_hex(const char *hex)
{
  rct::key k;
  for (int i = 0; i < 32; ++i)
    k.bytes[i] = static_cast<unsigned char>(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
  return k;
}

// y = -1: the point of order 2.
const rct::key order2 = from_hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
// y = 2^255 - 19 itself does not decode.
const rct::key y_is_p = from_hex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
// y = 2 has no matching x.
const rct::key no_x = from_hex("0200000000000000000000000000000000000000000000000000000000000000");

rct::key scalar(std::uint64_t v) { return rct::d2h(v); }

// Gives "" when f returns normally. Exceptions other than std::runtime_error pass through and fail
// the test.
std::string thrown_text(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::runtime_error &e)
  {
    return e.what();
  }
  return "";
}

// What follows this prefix depends on which check failed. Tests therefore match the start with
// rfind(prefix, 0), which is 0 only if the text begins with it, and compare whole texts to tell
// checks apart.
const std::string decode_prefix = "ge_frombytes_vartime failed at ";

TEST(rct_ops, constants)
{
  EXPECT_EQ(from_hex("5866666666666666666666666666666666666666666666666666666666666666"), rct::G);
  EXPECT_EQ(from_hex("8b655970153799af2aeadc9ff1add0ea6c7251d54154cfa92c173a0dd39c1f94"), rct::H);
  EXPECT_EQ(from_hex("0100000000000000000000000000000000000000000000000000000000000000"), rct::I);
  EXPECT_EQ(rct::I, rct::identity());
  EXPECT_EQ(from_hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010"), rct::curveOrder);
  EXPECT_EQ(scalar(8), rct::EIGHT);
  rct::key one;
  // Proves the inverse by its product: 8 times INV_EIGHT must be 1 modulo the group order.
  sc_mul(one.bytes, rct::EIGHT.bytes, rct::INV_EIGHT.bytes);
  EXPECT_EQ(scalar(1), one);
  EXPECT_EQ(scalar(0), rct::zero());

  rct::key h_bytes;
  ge_p3_tobytes(h_bytes.bytes, &ge_p3_H);
  EXPECT_EQ(rct::H, h_bytes);

  for (int i = 0; i < 64; ++i)
  {
    rct::key two_i{};
    // Sets bit i alone, giving the scalar 2^i. For i = 13 that is bit 5 of byte 1, 0x20, or 8192.
    // H2[i] must then be 2^i H.
    two_i.bytes[i / 8] = static_cast<unsigned char>(1u << (i % 8));
    EXPECT_EQ(rct::scalarmultKey(rct::H, two_i), rct::H2[i]) << i;
  }
}

TEST(rct_ops, zero_commitment_table)
{
  ASSERT_EQ(173u, sizeof(rct::zero_commitments) / sizeof(rct::zero_commitments[0]));
  EXPECT_EQ(0u, rct::zero_commitments[0].amount);
  EXPECT_EQ(10000000000000000000ull, rct::zero_commitments[172].amount);
  // Strictly rising amounts also rule out duplicates.
  for (std::size_t i = 1; i < 173; ++i)
    EXPECT_LT(rct::zero_commitments[i - 1].amount, rct::zero_commitments[i].amount);

  EXPECT_EQ(rct::G, rct::zeroCommit(0));
  EXPECT_EQ(rct::zero_commitments[172].commitment, rct::zeroCommit(10000000000000000000ull));
  // The last amount, 2^64 - 1, lies above the largest table entry, so it cannot come from the
  // table. Whether an amount is tabled or computed, the result must be G + aH, a commitment with
  // mask 1.
  const std::uint64_t amounts[] = {0, 1, 9, 10, 11, 90, 12345, 900000000000000000ull, 10000000000000000000ull,
                                   18446744073709551615ull};
  for (std::uint64_t a : amounts)
    EXPECT_EQ(rct::commit(a, scalar(1)), rct::zeroCommit(a)) << a;
  for (const rct::zero_commitment &e : rct::zero_commitments)
  {
    // The table and the computation agree.
    EXPECT_EQ(rct::addKeys(rct::G, rct::scalarmultH(rct::d2h(e.amount))), e.commitment) << e.amount;
  }
}

TEST(rct_ops, subgroup_check)
{
  EXPECT_TRUE(rct::isInMainSubgroup(rct::I));
  EXPECT_TRUE(rct::isInMainSubgroup(rct::G));
  EXPECT_TRUE(rct::isInMainSubgroup(rct::H));
  EXPECT_TRUE(rct::isInMainSubgroup(rct::pkGen()));
  EXPECT_FALSE(rct::isInMainSubgroup(order2));
  // Adding the point of order 2 to G gives a valid curve point outside the prime-order subgroup,
  // so decoding alone would not reject it.
  EXPECT_FALSE(rct::isInMainSubgroup(rct::addKeys(rct::G, order2)));
  // Points that do not decode yield false here; the arithmetic functions throw for them instead.
  EXPECT_FALSE(rct::isInMainSubgroup(y_is_p));
  EXPECT_FALSE(rct::isInMainSubgroup(no_x));

  // The decoded point is left in the output even when the check fails.
  ge_p3 p;
  EXPECT_FALSE(rct::toPointCheckOrder(&p, order2.bytes));
  rct::key back;
  ge_p3_tobytes(back.bytes, &p);
  EXPECT_EQ(order2, back);
}

TEST(rct_ops, point_sums)
{
  EXPECT_EQ(rct::I, rct::addKeys(rct::keyV{}));
  // Starts at G so that the identity can only come from sumKeys writing it, even for an empty
  // list.
  rct::key out = rct::G;
  rct::sumKeys(out, {});
  EXPECT_EQ(rct::I, out);
  const rct::key A = rct::pkGen(), B = rct::pkGen(), C = rct::pkGen();
  EXPECT_EQ(A, rct::addKeys(rct::keyV{A}));
  rct::key d;
  rct::subKeys(d, A, A);
  EXPECT_EQ(rct::I, d);
  EXPECT_EQ(rct::addKeys(rct::addKeys(A, B), C), rct::addKeys(rct::keyV{A, B, C}));
  rct::sumKeys(out, {A, B, C});
  EXPECT_EQ(rct::addKeys(rct::keyV{A, B, C}), out);
  rct::subKeys(d, rct::addKeys(A, B), B);
  EXPECT_EQ(A, d);

  // Multi-scalar forms against single multiplications.
  const rct::key a = rct::skGen(), b = rct::skGen(), c = rct::skGen();
  rct::key r;
  rct::addKeys1(r, a, B);
  EXPECT_EQ(rct::addKeys(rct::scalarmultBase(a), B), r);
  rct::addKeys2(r, a, b, B);
  EXPECT_EQ(rct::addKeys(rct::scalarmultBase(a), rct::scalarmultKey(B, b)), r);
  // The tables stand in for the points in the multi-scalar calls. addKeys3 takes its first point
  // either as a key or as a table, and both forms must agree.
  ge_dsmp At, Bt, Ct;
  rct::precomp(At, A);
  rct::precomp(Bt, B);
  rct::precomp(Ct, C);
  const rct::key aA = rct::scalarmultKey(A, a), bB = rct::scalarmultKey(B, b), cC = rct::scalarmultKey(C, c);
  rct::addKeys3(r, a, A, b, Bt);
  EXPECT_EQ(rct::addKeys(aA, bB), r);
  rct::addKeys3(r, a, At, b, Bt);
  EXPECT_EQ(rct::addKeys(aA, bB), r);
  // The name gives the sum: aG + bB + cC, with G implied and tables for B and C.
  rct::addKeys_aGbBcC(r, a, b, Bt, c, Ct);
  EXPECT_EQ(rct::addKeys(rct::keyV{rct::scalarmultBase(a), bB, cC}), r);
  rct::addKeys_aAbBcC(r, a, At, b, Bt, c, Ct);
  EXPECT_EQ(rct::addKeys(rct::keyV{aA, bB, cC}), r);

  EXPECT_EQ(rct::scalarmultKey(A, rct::EIGHT), rct::scalarmult8(A));
  EXPECT_EQ(rct::scalarmultKey(rct::H, a), rct::scalarmultH(a));
  // The mask multiplies G and the amount multiplies H: commit(77, a) is aG + 77H.
  EXPECT_EQ(rct::addKeys(rct::scalarmultBase(a), rct::scalarmultH(scalar(77))), rct::commit(77, a));
  rct::genC(r, a, 77);
  EXPECT_EQ(rct::commit(77, a), r);
}

TEST(rct_ops, scalarmult_base_reduces_its_input)
{
  rct::key l_plus_1 = rct::curveOrder;
  // The lowest byte of the order is 0xed, so adding 1 gives 0xee with no carry. The result reduces
  // to 1, and 1 times G is G.
  l_plus_1.bytes[0] += 1;
  EXPECT_EQ(rct::G, rct::scalarmultBase(l_plus_1));
  rct::key a = rct::skGen();
  const rct::key expected = rct::scalarmultBase(a);
  // Output and input are the same key here, so the expected value has to be computed before this
  // call overwrites the scalar.
  rct::scalarmultBase(a, a);
  EXPECT_EQ(expected, a);
}

TEST(rct_ops, bad_points_throw_with_the_line_of_the_check)
{
  const rct::key A = rct::pkGen();
  rct::key out = rct::G;
  const std::string b_bad = thrown_text([&] { rct::addKeys(out, A, no_x); });
  const std::string a_bad = thrown_text([&] { rct::addKeys(out, no_x, A); });
  // Both points are bad, and the text must equal the one for a bad B alone. That fixes the order
  // of the two checks.
  const std::string both_bad = thrown_text([&] { rct::addKeys(out, y_is_p, no_x); });
  EXPECT_EQ(0u, b_bad.rfind(decode_prefix, 0)) << b_bad;
  EXPECT_EQ(0u, a_bad.rfind(decode_prefix, 0)) << a_bad;
  EXPECT_NE(a_bad, b_bad);
  EXPECT_EQ(b_bad, both_bad) << "B is checked before A";
  EXPECT_EQ(rct::G, out) << "nothing written on a throw";

  const std::string sub_b = thrown_text([&] { rct::subKeys(out, A, no_x); });
  const std::string sub_a = thrown_text([&] { rct::subKeys(out, no_x, A); });
  EXPECT_EQ(0u, sub_b.rfind(decode_prefix, 0));
  EXPECT_NE(sub_a, sub_b);
  EXPECT_EQ(rct::G, out);

  // The list form reports a bad first point from a different check than a bad later one, so the
  // two texts differ.
  const std::string first = thrown_text([&] { rct::addKeys(rct::keyV{no_x, A}); });
  const std::string later = thrown_text([&] { rct::addKeys(rct::keyV{A, no_x}); });
  EXPECT_EQ(0u, first.rfind(decode_prefix, 0));
  EXPECT_NE(first, later);

  // sumKeys keeps the sum of the points before the bad one.
  const rct::key B = rct::pkGen();
  // A and B are already added when no_x throws, so out holds A + B. The A after the bad point is
  // not reached. A caller that catches the error must not take out for the full sum.
  EXPECT_NE("", thrown_text([&] { rct::sumKeys(out, {A, B, no_x, A}); }));
  EXPECT_EQ(rct::addKeys(A, B), out);

  const rct::key a = rct::skGen();
  ge_dsmp table;
  ge_p3 p3;
  const std::function<void()> decoders[] = {
      [&] { rct::scalarmultKey(out, y_is_p, a); },
      [&] { rct::scalarmult8(y_is_p); },
      [&] { rct::scalarmult8(p3, no_x); },
      [&] { rct::addKeys1(out, a, no_x); },
      [&] { rct::addKeys2(out, a, a, no_x); },
      [&] { rct::precomp(table, no_x); },
      [&] { rct::addKeys3(out, a, no_x, a, table); },
      [&] { rct::ctskpkGen(no_x); },
  };
  for (const auto &f : decoders)
  {
    // Captures each call separately; the logged text must contain the whole thrown text, not just
    // its prefix.
    log_capture log;
    const std::string text = thrown_text(f);
    EXPECT_EQ(0u, text.rfind(decode_prefix, 0)) << text;
    const std::string logged = log.text();
    EXPECT_NE(std::string::npos, logged.find(text)) << logged;
  }
  // Still the partial sum from the sumKeys check above: the failing calls that were given out must
  // not have written to it.
  EXPECT_EQ(rct::addKeys(A, B), out);
}

TEST(rct_ops, containers_and_random_values)
{
  {
    log_capture log;
    EXPECT_EQ("0 keys requested", thrown_text([] { rct::skvGen(0); }));
    EXPECT_NE(std::string::npos, log.text().find("0 keys requested"));
  }
  EXPECT_TRUE(rct::keyMInit(3, 0).empty());
  // The first argument is the length of each column and the second the number of columns. So (0,
  // 2) gives two empty vectors, and (3, 2) gives two vectors of three zero keys.
  const rct::keyM m = rct::keyMInit(0, 2);
  ASSERT_EQ(2u, m.size());
  EXPECT_TRUE(m[0].empty() && m[1].empty());
  const rct::keyM z = rct::keyMInit(3, 2);
  ASSERT_EQ(2u, z.size());
  EXPECT_EQ(rct::keyV(3, rct::zero()), z[1]);

  const rct::keyV v = rct::skvGen(5);
  ASSERT_EQ(5u, v.size());
  for (const rct::key &k : v)
  {
    // sc_check returns 0 for a scalar already reduced below the group order.
    EXPECT_EQ(0, sc_check(k.bytes));
    EXPECT_TRUE(sc_isnonzero(k.bytes));
  }
  EXPECT_NE(v[0], v[1]);

  rct::key sk, pk;
  rct::skpkGen(sk, pk);
  EXPECT_EQ(rct::scalarmultBase(sk), pk);
  const auto kp = rct::skpkGen();
  EXPECT_EQ(rct::scalarmultBase(kp.first), kp.second);

  const auto ct = rct::ctskpkGen(1234);
  EXPECT_EQ(rct::scalarmultBase(ct.first.dest), ct.second.dest);
  EXPECT_EQ(rct::commit(1234, ct.first.mask), ct.second.mask);
  const rct::key B = rct::pkGen();
  const auto ctb = rct::ctskpkGen(B);
  // Given a point, ctskpkGen takes it as the amount part already multiplied, so the commitment is
  // mask G + B.
  EXPECT_EQ(rct::addKeys(rct::scalarmultBase(ctb.first.mask), B), ctb.second.mask);

  // The limit is exclusive, so a limit of 1 leaves 0 as the only result.
  EXPECT_EQ(0u, rct::randZqvAmount(1));
  for (int i = 0; i < 50; ++i)
    EXPECT_LT(rct::randZqvAmount(7), 7u);
}

TEST(rct_ops, zero_limit_amount_is_refused)
{
  log_capture log;
  EXPECT_EQ("randZqvAmount: the upper limit must be at least 1", thrown_text([] { rct::randZqvAmount(0); }));
  EXPECT_NE(std::string::npos, log.text().find("randZqvAmount: the upper limit must be at least 1"));
}

TEST(rct_ops, equal_keys_looks_at_every_byte)
{
  rct::key a = rct::skGen(), b = a;
  EXPECT_TRUE(rct::equalKeys(a, b));
  // Changes one bit in the last byte, and below one in the first, so a comparison that skips
  // either end would fail.
  b.bytes[31] ^= 1;
  EXPECT_FALSE(rct::equalKeys(a, b));
  b = a;
  b.bytes[0] ^= 0x80;
  EXPECT_FALSE(rct::equalKeys(a, b));
}

TEST(rct_ops, hashing_forms)
{
  rct::key empty;
  rct::cn_fast_hash(empty, "", 0);
  // Keccak-256 of the empty input with the original padding; SHA3-256 pads differently and gives
  // another value.
  EXPECT_EQ(from_hex("c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470"), empty);
  EXPECT_EQ(empty, rct::cn_fast_hash(rct::keyV{}));
  EXPECT_EQ(empty, rct::cn_fast_hash(rct::ctkeyV{}));
  rct::key empty_scalar = empty;
  sc_reduce32(empty_scalar.bytes);
  EXPECT_EQ(empty_scalar, rct::hash_to_scalar(rct::keyV{}));
  EXPECT_EQ(empty_scalar, rct::hash_to_scalar(rct::ctkeyV{}));

  // 64 keys are 2048 bytes, the length the overload taking a bare pointer must read. Each key has
  // a different value, so a wrong order or count changes the hash.
  rct::keyV keys(64);
  for (std::size_t i = 0; i < keys.size(); ++i)
    keys[i] = rct::d2h(i * 1000003 + 17);
  rct::key flat;
  rct::cn_fast_hash(flat, keys.data(), 64 * 32);
  EXPECT_EQ(flat, rct::cn_fast_hash(keys));
  EXPECT_EQ(flat, rct::cn_fast_hash(keys.data()));
  rct::hash_to_scalar(flat, keys.data(), 64 * 32);
  EXPECT_EQ(flat, rct::hash_to_scalar(keys));
  EXPECT_EQ(flat, rct::hash_to_scalar(keys.data()));
  // 128 counts bytes, not bits or keys: the first four keys.
  rct::cn_fast_hash(flat, keys.data(), 128);
  EXPECT_EQ(flat, rct::cn_fast_hash128(keys.data()));
  rct::hash_to_scalar(flat, keys.data(), 128);
  EXPECT_EQ(flat, rct::hash_to_scalar128(keys.data()));
  rct::cn_fast_hash(flat, keys.data(), 32);
  EXPECT_EQ(flat, rct::cn_fast_hash(keys[0]));

  // A ctkey list hashes as dest, mask, dest, mask, the same bytes as the first four keys.
  rct::ctkeyV ct{{keys[0], keys[1]}, {keys[2], keys[3]}};
  rct::cn_fast_hash(flat, keys.data(), 4 * 32);
  EXPECT_EQ(flat, rct::cn_fast_hash(ct));

  ge_p3 p;
  rct::hash_to_p3(p, keys[5]);
  rct::key enc;
  ge_p3_tobytes(enc.bytes, &p);
  EXPECT_TRUE(rct::isInMainSubgroup(enc));
  ge_p3 q;
  rct::hash_to_p3(q, keys[5]);
  rct::key enc2;
  ge_p3_tobytes(enc2.bytes, &q);
  EXPECT_EQ(enc, enc2);
}

TEST(rct_ops, compact_amount_encryption)
{
  const rct::key secret = rct::skGen();
  rct::ecdhTuple t;
  t.mask = rct::skGen();
  t.amount = rct::d2h(123456789);
  // A marker past the eight encrypted bytes, to show that encoding leaves the rest of the amount
  // alone.
  t.amount.bytes[20] = 0x42;
  rct::ecdhEncode(t, secret, true);
  EXPECT_EQ(rct::zero(), t.mask);
  EXPECT_EQ(0x42, t.amount.bytes[20]) << "bytes 8 to 31 untouched";
  EXPECT_NE(123456789u, rct::h2d(t.amount));
  // Overwrites the mask that encoding had zeroed, so the right value afterwards can only have been
  // rebuilt from the secret.
  t.mask = rct::skGen();
  rct::ecdhDecode(t, secret, true);
  EXPECT_EQ(123456789u, rct::h2d(t.amount));
  EXPECT_EQ(rct::genCommitmentMask(secret), t.mask);
}

TEST(rct_ops, full_amount_encryption)
{
  const rct::key secret = rct::skGen();
  rct::ecdhTuple t{rct::skGen(), rct::d2h(5000)};
  const rct::ecdhTuple plain = t;
  rct::ecdhEncode(t, secret, false);
  EXPECT_NE(plain.mask, t.mask);
  EXPECT_NE(plain.amount, t.amount);
  const rct::key s1 = rct::hash_to_scalar(secret);
  rct::key m;
  // In the full form the mask is sent as mask + hash_to_scalar(secret) modulo the group order, and
  // decoding has to undo it exactly.
  sc_add(m.bytes, plain.mask.bytes, s1.bytes);
  EXPECT_EQ(m, t.mask);
  rct::ecdhDecode(t, secret, false);
  EXPECT_EQ(plain.mask, t.mask);
  EXPECT_EQ(plain.amount, t.amount);
}

TEST(rct_ops, reduction_into_a_copy)
{
  unsigned char in[32], out[32];
  // All ones is far above the group order, so the reduction must change the value and an unreduced
  // copy would be noticed.
  std::memset(in, 0xff, 32);
  unsigned char expected[32];
  std::memcpy(expected, in, 32);
  sc_reduce32(expected);
  sc_reduce32copy(out, in);
  EXPECT_EQ(0, std::memcmp(expected, out, 32));
  for (unsigned char b : in)
    EXPECT_EQ(0xff, b);
  // Source and destination may be the same buffer.
  sc_reduce32copy(in, in);
  EXPECT_EQ(0, std::memcmp(expected, in, 32));
}
} // namespace
