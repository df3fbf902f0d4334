// Every curve implementation this machine can run against the portable
// ten-limb one, on the same random and edge inputs, and the fast one against
// libsodium directly.
#include <gtest/gtest.h>
#include <sodium.h>

#include <random>
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "crypto/curve/curve_impl.h"
#include "ops_helpers.h"
#include "pyref.h"

using namespace testops;
using crypto::curve_impl::implementation;

namespace curve_kernels_test
{
struct SodiumReady
{
  SodiumReady()
  {
    // sodium_init returns 1 when the library is already set up, so only a negative value is a
    // failure.
    if (sodium_init() < 0)
      throw std::runtime_error("sodium_init failed");
  }
} sodium_ready;

// The portable implementation is in the list too and is then compared with itself. That comparison
// cannot fail by a wrong product, but the checks on T and on re-encoded bytes still test it.
std::vector<const implementation *> all()
{
  std::vector<const implementation *> out{&crypto::curve_impl::portable};
#ifdef VORN_CURVE_RADIX51
  out.push_back(&crypto::curve_impl::radix51);
#endif
  return out;
}

const implementation &ref() { return crypto::curve_impl::portable; }

std::string hexs(const bytes32 &b) { return testref::hex(b.data(), b.size()); }

// Encodes with the tobytes of k, so the caller chooses whose encoder is used. Tests of products
// pass ref() for both sides, and a mismatch then points to the product and not to the encoder. The
// p2 form has no T, so a wrong T goes unnoticed here and needs its own check.
bytes32 enc(const implementation &k, const ge_p3 &p)
{
  ge_p2 q;
  ge_p3_to_p2(&q, &p);
  bytes32 b;
  k.tobytes(b.data(), &q);
  return b;
}

// Two field elements can hold one value in different limbs; comparing their encoded bytes instead
// of the limbs avoids false mismatches.
bytes32 fe_bytes(const fe f)
{
  bytes32 b;
  fe_tobytes(b.data(), f);
  return b;
}

// 0, 1, 2, l - 1, l, l + 1, 2^252, all nibbles 8 (every digit carries),
// 2^255 - 1, and with bit 255 set: 2^255 and 2^256 - 1.
std::vector<bytes32> edge_scalars()
{
  // Callers rely on the order: BestMatchesSodiumProducts takes index 1 as the scalar 1 and cuts
  // off the last two entries as those with bit 255 set. New values belong between these.
  std::vector<bytes32> out;
  bytes32 s{};
  out.push_back(s);
  s[0] = 1;
  out.push_back(s);
  s[0] = 2;
  out.push_back(s);
  bytes32 l = group_order(), lm1 = l, lp1 = l;
  lm1[0] -= 1;
  lp1[0] += 1;
  out.insert(out.end(), {lm1, l, lp1});
  bytes32 p252{};
  // Bit 4 of byte 31 is bit 31 * 8 + 4 = 252.
  p252[31] = 0x10;
  out.push_back(p252);
  bytes32 eights;
  eights.fill(0x88);
  // The top byte is 0x08 and not 0x88, so bit 255 stays clear and the value is below 2^252.
  eights[31] = 0x08;
  out.push_back(eights);
  bytes32 top;
  top.fill(0xff);
  top[31] = 0x7f;
  out.push_back(top);
  bytes32 bit255{};
  bit255[31] = 0x80;
  out.push_back(bit255);
  bytes32 ones;
  ones.fill(0xff);
  out.push_back(ones);
  return out;
}

std::vector<bytes32> random_scalars(std::mt19937_64 &rng, int n)
{
  std::vector<bytes32> out;
  for (int i = 0; i < n; ++i)
  {
    // Indices 0, 3, 6 and so on also get bits 252 to 254 set, which puts them above l, so
    // unreduced scalars are sure to occur. The mask after that clears bit 255 in each scalar.
    bytes32 s = random32(rng);
    if (i % 3 == 0)
      s[31] |= 0x70; // high bits set, still below 2^255
    s[31] &= 0x7f;
    out.push_back(s);
  }
  return out;
}

// The identity, the point of order 2, both of order 4 and the four of order 8.
std::vector<bytes32> small_order_points()
{
  // The last six are three pairs that differ only in bit 255, a point and its negative. The
  // identity and (0, -1) have x = 0 and so have no such partner.
  return {identity(),
          from_hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"),
          from_hex("0000000000000000000000000000000000000000000000000000000000000000"),
          from_hex("0000000000000000000000000000000000000000000000000000000000000080"),
          from_hex("26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05"),
          from_hex("26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85"),
          from_hex("c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a"),
          from_hex("c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa")};
}

// Points of the prime subgroup, points outside it (hashed to the curve
// without the factor 8) and the small-order ones.
std::vector<bytes32> test_points(std::mt19937_64 &rng)
{
  std::vector<bytes32> out = small_order_points();
  for (int i = 0; i < 6; ++i)
    out.push_back(base_mult(random_scalar(rng)));
  for (int i = 0; i < 6; ++i)
  {
    ge_p2 q;
    // The result is used without multiplying by 8, so it may keep a torsion part that multiples of
    // the base point never have.
    ge_fromfe_frombytes_vartime(&q, random32(rng).data());
    out.push_back(encode(q));
  }
  return out;
}

TEST(CurveKernels, TheFastOneIsChosenWhereItIsBuilt)
{
#ifdef VORN_CURVE_RADIX51
  EXPECT_STREQ(crypto::curve_impl::best().name, "radix51");
#else
  EXPECT_STREQ(crypto::curve_impl::best().name, "portable");
#endif
}

TEST(CurveKernels, SmallOrderPointsAreThoseOfTheirOrder)
{
  for (const bytes32 &t : small_order_points())
  {
    ge_p3 p = decode(t);
    ge_p2 q;
    ge_p3_to_p2(&q, &p);
    ge_p1p1 r;
    // An order that divides 8 means that eight times the point is the identity, which holds for
    // all eight entries.
    ge_mul8(&r, &q);
    EXPECT_EQ(hexs(encode(r)), hexs(identity())) << hexs(t);
    // libsodium rejects points of small order, the identity included, so the result is 0 for each
    // entry.
    EXPECT_EQ(crypto_core_ed25519_is_valid_point(t.data()), 0) << hexs(t);
  }
}

TEST(CurveKernels, BaseMultAgreesOnEdgeAndRandomScalars)
{
  std::mt19937_64 rng(51);
  // Includes the two scalars with bit 255 set, which the comparison with libsodium has to leave
  // out; here the portable result decides what they give.
  std::vector<bytes32> scalars = edge_scalars();
  for (const bytes32 &s : random_scalars(rng, 40))
    scalars.push_back(s);
  for (const implementation *k : all())
    for (const bytes32 &s : scalars)
    {
      ge_p3 want, got;
      ref().scalarmult_base(&want, s.data());
      k->scalarmult_base(&got, s.data());
      EXPECT_EQ(hexs(enc(ref(), got)), hexs(enc(ref(), want))) << k->name << " " << hexs(s);
      // T stays X Y / Z, so the point goes on to additions correctly.
      fe xy, tz;
      // enc ignores T, so the check above would pass with a wrong one. Multiplying both sides by Z
      // compares X Y with T Z and saves an inversion.
      fe_mul(xy, got.X, got.Y);
      fe_mul(tz, got.T, got.Z);
      EXPECT_EQ(hexs(fe_bytes(xy)), hexs(fe_bytes(tz))) << k->name << " " << hexs(s);
    }
}

TEST(CurveKernels, VariableMultAgreesOnEdgeScalarsAndEveryKindOfPoint)
{
  std::mt19937_64 rng(52);
  std::vector<bytes32> scalars = edge_scalars();
  for (const bytes32 &s : random_scalars(rng, 6))
    scalars.push_back(s);
  // 8 small-order points, 6 from the subgroup and 6 hashed ones make 20 points, each multiplied by
  // 11 + 6 = 17 scalars.
  const std::vector<bytes32> points = test_points(rng);
  for (const implementation *k : all())
    for (const bytes32 &pt : points)
    {
      const ge_p3 P = decode(pt);
      for (const bytes32 &s : scalars)
      {
        ge_p3 want, got;
        ref().scalarmult(&want, s.data(), &P);
        // Outside the subgroup a scalar cannot be replaced by its remainder mod l. l is odd, so l
        // times (0, -1) is (0, -1) again, while 0 times it is the identity; the edge scalars from
        // l up bring out such a difference.
        k->scalarmult(&got, s.data(), &P);
        EXPECT_EQ(hexs(enc(ref(), got)), hexs(enc(ref(), want))) << k->name << " " << hexs(s) << " " << hexs(pt);
      }
    }
}

// A point given with other coordinates (X, Y, Z, T times one factor, limbs
// not carried the same way) is the same point to every implementation.
TEST(CurveKernels, InputsInAnyProjectiveFormGiveTheSameResult)
{
  std::mt19937_64 rng(53);
  for (const implementation *k : all())
    for (int i = 0; i < 8; ++i)
    {
      const bytes32 pt = base_mult(random_scalar(rng));
      // With one scalar asked for, its index is 0, so it always has bits 252 to 254 set and lies
      // above l.
      const bytes32 s = random_scalars(rng, 1)[0];
      ge_p3 P = decode(pt), Q;
      fe lambda;
      bytes32 lb = random32(rng);
      lb[31] &= 0x7f;
      // The factor must not be 0 mod p, or the scaled coordinates would all be 0 and stand for no
      // point; for a random value of 255 bits the chance of that is negligible.
      fe_frombytes(lambda, lb.data());
      fe_mul(Q.X, P.X, lambda);
      fe_mul(Q.Y, P.Y, lambda);
      fe_mul(Q.Z, P.Z, lambda);
      // T needs the same factor as the others: the relation T Z = X Y then holds for Q as well,
      // with lambda squared on both sides.
      fe_mul(Q.T, P.T, lambda);
      // -(-X): the same value with limbs of the other sign on the way.
      fe_neg(Q.X, Q.X);
      fe_neg(Q.X, Q.X);
      ge_p3 want, got;
      // The reference gets the plain P and the implementation under test the scaled Q, so the
      // results agree only if the scaling has no effect.
      ref().scalarmult(&want, s.data(), &P);
      k->scalarmult(&got, s.data(), &Q);
      EXPECT_EQ(hexs(enc(ref(), got)), hexs(enc(ref(), want))) << k->name;
      ge_p2 q2;
      ge_p3_to_p2(&q2, &Q);
      bytes32 b;
      // Encodes the scaled point directly. The factor is gone from the bytes only if tobytes
      // divides X and Y by Z.
      k->tobytes(b.data(), &q2);
      EXPECT_EQ(hexs(b), hexs(pt)) << k->name;
    }
}

TEST(CurveKernels, DecodingAcceptsAndRefusesTheSameBytes)
{
  std::mt19937_64 rng(54);
  std::vector<bytes32> inputs = test_points(rng);
  // y = p, p + 1, 2^255 - 1 (refused), p - 1 with either sign bit, y = 2
  // (no x), and the identity with the sign bit set (x = 0 is not negative).
  for (const char *h : {"edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
                        "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
                        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
                        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
                        "0200000000000000000000000000000000000000000000000000000000000000",
                        "0100000000000000000000000000000000000000000000000000000000000080"})
    inputs.push_back(from_hex(h));
  for (int i = 0; i < 200; ++i)
    inputs.push_back(random32(rng));
  for (const implementation *k : all())
    for (const bytes32 &b : inputs)
    {
      ge_p3 want, got;
      const int rw = ref().frombytes(&want, b.data());
      const int rg = k->frombytes(&got, b.data());
      // Must stop on a disagreement, since the code below reads got whenever the reference
      // accepted the bytes.
      ASSERT_EQ(rg, rw) << k->name << " " << hexs(b);
      if (rw != 0)
        continue;
      // Accepted bytes must come back unchanged. If y = p were taken as 0, or the sign bit allowed
      // with x = 0, the encoding would return different bytes and fail here.
      EXPECT_EQ(hexs(enc(ref(), got)), hexs(b)) << k->name;
      fe xy, tz;
      fe_mul(xy, got.X, got.Y);
      fe_mul(tz, got.T, got.Z);
      EXPECT_EQ(hexs(fe_bytes(xy)), hexs(fe_bytes(tz))) << k->name << " " << hexs(b);
    }
}

TEST(CurveKernels, InversionAndSquareRootStepAgree)
{
  std::mt19937_64 rng(55);
  std::vector<bytes32> values;
  for (const char *h : {"0000000000000000000000000000000000000000000000000000000000000000",
                        "0100000000000000000000000000000000000000000000000000000000000000",
                        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
                        "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
                        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"})
    values.push_back(from_hex(h));
  for (int i = 0; i < 40; ++i)
    values.push_back(random32(rng));
  for (const implementation *k : all())
    for (size_t i = 0; i < values.size(); ++i)
    {
      fe u, v, want, got;
      fe_frombytes(u, values[i].data());
      // Pairs each value with its neighbour, so zero turns up on both sides: index 0 has u = 0,
      // index 2 has v = p, which is 0 mod p, and the last index, 44, wraps round to v = 0. The
      // implementations must agree there too.
      fe_frombytes(v, values[(i + 1) % values.size()].data());
      ref().invert(want, u);
      k->invert(got, u);
      EXPECT_EQ(hexs(fe_bytes(got)), hexs(fe_bytes(want))) << k->name << " " << hexs(values[i]);
      ref().divpowm1(want, u, v);
      k->divpowm1(got, u, v);
      EXPECT_EQ(hexs(fe_bytes(got)), hexs(fe_bytes(want))) << k->name << " " << hexs(values[i]);
    }
}

// The fast implementation on its own against libsodium: the base and
// variable-base products encoded, on scalars below 2^255; libsodium refuses
// a zero result and small-order points, which the table of cases says.
TEST(CurveKernels, BestMatchesSodiumProducts)
{
  const implementation &k = crypto::curve_impl::best();
  std::mt19937_64 rng(56);
  std::vector<bytes32> scalars = edge_scalars();
  scalars.resize(scalars.size() - 2); // bit 255 set: libsodium clears it, we do not
  for (const bytes32 &s : random_scalars(rng, 30))
    scalars.push_back(s);
  // Only multiples of the base point are used in the loop below, so a refusal by libsodium comes
  // from a zero product and not from the point.
  std::vector<bytes32> points;
  for (int i = 0; i < 4; ++i)
    points.push_back(base_mult(random_scalar(rng)));
  for (const bytes32 &s : scalars)
  {
    ge_p3 got;
    k.scalarmult_base(&got, s.data());
    const bytes32 ours = enc(k, got);
    unsigned char want[32];
    // The scalars 0 and l give the identity, for which libsodium returns an error and no usable
    // point. Our side must then show the identity itself, so the refusal is checked and not
    // skipped.
    if (crypto_scalarmult_ed25519_base_noclamp(want, s.data()) == 0)
      EXPECT_EQ(hexs(ours), testref::hex(want, 32)) << hexs(s);
    else
      EXPECT_EQ(hexs(ours), hexs(identity())) << hexs(s);
    for (const bytes32 &pt : points)
    {
      const ge_p3 P = decode(pt);
      k.scalarmult(&got, s.data(), &P);
      const bytes32 prod = enc(k, got);
      if (crypto_scalarmult_ed25519_noclamp(want, s.data(), pt.data()) == 0)
        EXPECT_EQ(hexs(prod), testref::hex(want, 32)) << hexs(s);
      else
        EXPECT_EQ(hexs(prod), hexs(identity())) << hexs(s);
    }
  }
  for (const bytes32 &t : small_order_points())
  {
    unsigned char want[32];
    // scalars[1] is 1, so the refusal is due to the point and not to a zero scalar. Our product
    // must give back t itself, byte for byte.
    EXPECT_NE(crypto_scalarmult_ed25519_noclamp(want, scalars[1].data(), t.data()), 0);
    const ge_p3 P = decode(t);
    ge_p3 got;
    k.scalarmult(&got, scalars[1].data(), &P);
    EXPECT_EQ(hexs(enc(k, got)), hexs(t));
  }
}

// The key algebra on top: the derivation is libsodium's product by 8a mod l
// for points of the subgroup and the identity for small-order points; the
// output keys are libsodium's sums.
TEST(CurveKernels, DerivationsMatchSodiumOnRandomKeys)
{
  std::mt19937_64 rng(57);
  const unsigned char eight[32] = {8};
  for (int i = 0; i < 20; ++i)
  {
    crypto::public_key R;
    crypto::secret_key a;
    const bytes32 Rb = base_mult(random_scalar(rng)), ab = random_scalar(rng);
    memcpy(R.data, Rb.data(), 32);
    memcpy(a.data, ab.data(), 32);
    crypto::key_derivation d;
    ASSERT_TRUE(crypto::generate_key_derivation(R, a, d));
    unsigned char eight_a[32], want[32];
    // The product 8 a is reduced mod l, which changes nothing for R because R is a multiple of the
    // base point and has order l.
    crypto_core_ed25519_scalar_mul(eight_a, eight, ab.data());
    ASSERT_EQ(crypto_scalarmult_ed25519_noclamp(want, eight_a, Rb.data()), 0);
    EXPECT_EQ(testref::hex(d.data, 32), testref::hex(want, 32));

    crypto::ec_scalar s;
    crypto::derivation_to_scalar(d, static_cast<size_t>(i), s);
    unsigned char sG[32], plus[32], minus[32];
    ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(sG, reinterpret_cast<const unsigned char *>(s.data)), 0);
    // R also serves as the key that the derived scalar is applied to. derive_public_key must give
    // R + s G and derive_subaddress_public_key R - s G, where s depends on the derivation and the
    // index i.
    ASSERT_EQ(crypto_core_ed25519_add(plus, sG, Rb.data()), 0);
    ASSERT_EQ(crypto_core_ed25519_sub(minus, Rb.data(), sG), 0);
    crypto::public_key out;
    ASSERT_TRUE(crypto::derive_public_key(d, static_cast<size_t>(i), R, out));
    EXPECT_EQ(testref::hex(out.data, 32), testref::hex(plus, 32));
    ASSERT_TRUE(crypto::derive_subaddress_public_key(R, d, static_cast<size_t>(i), out));
    EXPECT_EQ(testref::hex(out.data, 32), testref::hex(minus, 32));
  }
  for (const bytes32 &t : small_order_points())
  {
    crypto::public_key T;
    memcpy(T.data, t.data(), 32);
    crypto::secret_key a;
    memcpy(a.data, random_scalar(rng).data(), 32);
    crypto::key_derivation d;
    // Small-order points are not refused: the call succeeds, and the factor 8 sends each of them
    // to the identity whatever the secret key is.
    ASSERT_TRUE(crypto::generate_key_derivation(T, a, d)) << hexs(t);
    EXPECT_EQ(testref::hex(d.data, 32), hexs(identity())) << hexs(t);
  }
}
} // namespace curve_kernels_test
