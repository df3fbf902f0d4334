/*
 * Checks key derivation, one-time keys, view tags, key images and key validation against values
 * computed another way: libsodium's curve calls, a hand-written hash input, or the reference
 * script. Keys come from generators with fixed seeds, so those runs repeat exactly. The derivation
 * tests follow a full round trip, from shared secret to one-time public key, to its secret key,
 * and back to the base key. The edge tests use encodings at the limits of what is accepted.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <random>
#include <vector>

#include "key_helpers.h"

using namespace testkeys;

namespace
{
// The group order l, little-endian: the smallest scalar that is not reduced.
const char kL[] = "edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010";
// The encoding of y = 1, which is the neutral point.
const char kIdentity[] = "0100000000000000000000000000000000000000000000000000000000000000";
// The encoding of y = -1 (p - 1, little-endian), a point of order 2.
const char kMinusOneY[] = "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f";

// Writes seven bits per byte, lowest group first, with the top bit set on all but the last byte.
// 300 becomes 0xAC 0x02, and zero still gives one byte.
std::vector<unsigned char> varint_bytes(uint64_t v)
{
  std::vector<unsigned char> out;
  while (v >= 0x80)
  {
    out.push_back(static_cast<unsigned char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<unsigned char>(v));
  return out;
}
} // namespace

TEST(Keys, DerivationMatchesSodiumEightTimesAR)
{
  // sodium_init returns 1 when it has already run, so only a negative value is a failure.
  ASSERT_GE(sodium_init(), 0);
  std::mt19937_64 rng(21);
  for (int i = 0; i < 25; ++i)
  {
    const crypto::secret_key a = random_secret(rng), r = random_secret(rng);
    const crypto::public_key R = public_of(r);
    crypto::key_derivation d;
    ASSERT_TRUE(crypto::generate_key_derivation(R, a, d));

    // Multiplies by a and then by 8 in separate steps. The noclamp calls are needed because
    // clamping would change the bits of both scalars.
    unsigned char aR[32], eight[32] = {8}, want[32];
    ASSERT_EQ(crypto_scalarmult_ed25519_noclamp(aR, reinterpret_cast<const unsigned char *>(a.data),
                                                reinterpret_cast<const unsigned char *>(R.data)),
              0);
    ASSERT_EQ(crypto_scalarmult_ed25519_noclamp(want, eight, aR), 0);
    EXPECT_EQ(hex(d), testref::hex(want, 32));

    // Both sides of the exchange agree: 8·a·(r·G) = 8·r·(a·G).
    crypto::key_derivation d2;
    ASSERT_TRUE(crypto::generate_key_derivation(public_of(a), r, d2));
    EXPECT_EQ(d, d2);
  }
}

TEST(Keys, DerivationEdges)
{
  std::mt19937_64 rng(22);
  const crypto::secret_key a = random_secret(rng);
  crypto::key_derivation d;
  // A small-order key gives the identity.
  EXPECT_TRUE(crypto::generate_key_derivation(from_hex<crypto::public_key>(kMinusOneY), a, d));
  EXPECT_EQ(hex(d), kIdentity);
  crypto::public_key bad = from_hex<crypto::public_key>(kIdentity);
  // Sets the sign bit on y = 1. There x is 0 and has no negative, so the encoding is invalid.
  bad.data[31] = static_cast<char>(0x80);
  EXPECT_FALSE(crypto::generate_key_derivation(bad, a, d));
}

TEST(Keys, DerivePublicKeyMatchesSodiumBaseMultPlusAdd)
{
  std::mt19937_64 rng(23);
  // Both sides of each varint size change: 127 takes one byte and 128 two, 16383 takes two and
  // 16384 three.
  const uint64_t indices[] = {0, 1, 127, 128, 300, 16383, 16384, UINT64_MAX};
  for (uint64_t index : indices)
  {
    const crypto::secret_key b = random_secret(rng), a = random_secret(rng);
    const crypto::public_key B = public_of(b);
    crypto::key_derivation d;
    ASSERT_TRUE(crypto::generate_key_derivation(public_of(random_secret(rng)), a, d));

    // Hs(derivation || varint(index)), with the varint written here by hand.
    std::vector<unsigned char> buf(d.data, d.data + 32);
    const auto vi = varint_bytes(index);
    buf.insert(buf.end(), vi.begin(), vi.end());
    crypto::hash h = crypto::cn_fast_hash(buf.data(), buf.size());
    // The sodium reduction reads 64 bytes, so the 32-byte hash goes in the low half and the zero
    // upper half leaves its value unchanged.
    unsigned char wide[64] = {}, s[32], sG[32], want[32];
    memcpy(wide, h.data, 32);
    crypto_core_ed25519_scalar_reduce(s, wide);
    crypto::ec_scalar ours;
    crypto::derivation_to_scalar(d, index, ours);
    EXPECT_EQ(hex(ours), testref::hex(s, 32)) << index;

    ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(sG, s), 0);
    // The expected one-time key is s·G + B, with s the scalar just compared.
    ASSERT_EQ(crypto_core_ed25519_add(want, sG, reinterpret_cast<const unsigned char *>(B.data)), 0);
    crypto::public_key P;
    ASSERT_TRUE(crypto::derive_public_key(d, index, B, P));
    EXPECT_EQ(hex(P), testref::hex(want, 32)) << index;

    // The one-time secret key belongs to the one-time public key...
    crypto::secret_key x;
    crypto::derive_secret_key(d, index, b, x);
    // The secret side adds the same scalar, x = s + b, so x·G equals s·G + B.
    EXPECT_EQ(public_of(x), P);
    // ...and scanning recovers the base key.
    crypto::public_key back;
    ASSERT_TRUE(crypto::derive_subaddress_public_key(P, d, index, back));
    EXPECT_EQ(back, B);
  }
  // Nine groups of seven bits hold only 63 bits, so a full 64-bit value needs a tenth byte.
  EXPECT_EQ(varint_bytes(UINT64_MAX).size(), 10u);
}

TEST(Keys, ViewTagHashesTheDomainDerivationAndIndex)
{
  std::mt19937_64 rng(24);
  crypto::key_derivation d;
  ASSERT_TRUE(crypto::generate_key_derivation(public_of(random_secret(rng)), random_secret(rng), d));
  const struct
  {
    uint64_t index;
    // Total input length: 8 bytes of prefix without a terminator, 32 of derivation, and 1, 2 or 10
    // of varint.
    size_t hashed;
  } cases[] = {{0, 41}, {127, 41}, {128, 42}, {UINT64_MAX, 50}};
  for (const auto &c : cases)
  {
    std::vector<unsigned char> buf = {'v', 'i', 'e', 'w', '_', 't', 'a', 'g'};
    buf.insert(buf.end(), d.data, d.data + 32);
    const auto vi = varint_bytes(c.index);
    buf.insert(buf.end(), vi.begin(), vi.end());
    ASSERT_EQ(buf.size(), c.hashed);
    const crypto::hash h = crypto::cn_fast_hash(buf.data(), buf.size());
    crypto::view_tag vt;
    crypto::derive_view_tag(d, c.index, vt);
    // The tag is just the first byte of the hash.
    EXPECT_EQ(vt.data, h.data[0]) << c.index;
  }
}

TEST(Keys, KeyImageMatchesIndependentModel)
{
  std::mt19937_64 rng(25);
  std::string input;
  std::vector<std::string> ours;
  for (int i = 0; i < 8; ++i)
  {
    const crypto::secret_key x = random_secret(rng);
    const crypto::public_key P = public_of(x);
    crypto::key_image I;
    crypto::generate_key_image(P, x, I);
    ours.push_back(hex(I));
    // One line per key pair, public key first. All pairs go to a single script run, whose output
    // lines must keep this order.
    input += hex(P) + " " + hex(x) + "\n";
  }
  const auto ref = testref::run("key_image", input);
  ASSERT_EQ(ref.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(ours[i], ref[i]);
}

TEST(Keys, KeyValidationAndSecretToPublic)
{
  EXPECT_TRUE(crypto::check_key(from_hex<crypto::public_key>(kIdentity)));
  crypto::public_key id_neg = from_hex<crypto::public_key>(kIdentity);
  id_neg.data[31] = static_cast<char>(0x80);
  EXPECT_FALSE(crypto::check_key(id_neg));
  EXPECT_TRUE(crypto::check_key(crypto::null_pkey)); // y = 0, a point of order 4

  crypto::public_key pub;
  EXPECT_FALSE(crypto::secret_key_to_public_key(secret_from_hex(kL), pub));
  // 31 zero bytes and then 0x80: only the top bit is set, a value far above l.
  crypto::secret_key top = secret_from_hex(std::string(62, '0') + "80");
  EXPECT_FALSE(crypto::secret_key_to_public_key(top, pub));
  crypto::secret_key lm1 = secret_from_hex(kL);
  // The low byte of l is 0xed, so 0xec makes l - 1, the largest scalar accepted.
  lm1.data[0] = static_cast<char>(0xec);
  EXPECT_TRUE(crypto::secret_key_to_public_key(lm1, pub));
}

TEST(Keys, GenerateKeysRecoversUnreducedSeed)
{
  // l + 5: the seed is returned unchanged, the secret key is 5.
  crypto::secret_key rec = secret_from_hex(kL);
  // 0xed + 5 = 0xf2 with no carry, so changing one byte is enough.
  rec.data[0] = static_cast<char>(0xf2);
  crypto::public_key pub;
  crypto::secret_key sec;
  const crypto::secret_key seed = crypto::generate_keys(pub, sec, rec, true);
  EXPECT_EQ(hex(seed), hex(rec));
  crypto::secret_key five;
  // The comparison below needs the other 31 bytes to be zero, so it counts on a new secret_key
  // starting out cleared.
  five.data[0] = 5;
  EXPECT_EQ(hex(sec), hex(five));
  EXPECT_EQ(pub, public_of(five));

  const crypto::secret_key fresh = crypto::generate_keys(pub, sec);
  EXPECT_EQ(hex(fresh), hex(sec)); // random seeds are already reduced
  EXPECT_EQ(pub, public_of(sec));
}

TEST(Keys, NullSecretKeyIsZero)
{
  EXPECT_EQ(hex(crypto::null_skey), std::string(64, '0'));
}

TEST(Keys, Random32UnbiasedIsNonZeroAndReduced)
{
  for (int i = 0; i < 2000; ++i)
  {
    unsigned char s[32];
    crypto::random32_unbiased(s);
    // sc_check returns 0 for a reduced scalar, while sc_isnonzero returns 1 for a nonzero one.
    EXPECT_EQ(sc_check(s), 0);
    EXPECT_EQ(sc_isnonzero(s), 1);
  }
}

TEST(Keys, HashToScalarReduces)
{
  const char data[] = "some data";
  crypto::ec_scalar s;
  // The length leaves out the terminating zero of the literal.
  crypto::hash_to_scalar(data, sizeof(data) - 1, s);
  crypto::hash h = crypto::cn_fast_hash(data, sizeof(data) - 1);
  unsigned char r[32];
  memcpy(r, h.data, 32);
  sc_reduce32(r);
  EXPECT_EQ(hex(s), testref::hex(r, 32));
  EXPECT_EQ(sc_check(reinterpret_cast<const unsigned char *>(s.data)), 0);
}

TEST(Keys, RecordsPrintAsHexAndHashByFirstBytes)
{
  crypto::public_key k = from_hex<crypto::public_key>(kMinusOneY);
  std::ostringstream os;
  os << k;
  EXPECT_EQ(os.str(), std::string("<") + kMinusOneY + ">");
  // The first eight bytes, ec and seven times ff, read as a little-endian number; the cast cuts it
  // to the width of size_t.
  EXPECT_EQ(std::hash<crypto::public_key>()(k), static_cast<size_t>(0xffffffffffffffecull));
}
