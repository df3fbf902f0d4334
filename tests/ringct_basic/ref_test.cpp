// The key arithmetic against outside references: pycryptodome's Keccak and
// Python integers (tests/ringct/ref.py), and libsodium's ed25519 operations.
#include <gtest/gtest.h>
#include <sodium.h>

#include <sstream>
#include <string>
#include <vector>

#include "crypto/pyref.h"
#include "ringct/rctOps.h"

namespace
{
rct::key key_of(const std::string &hex)
{
  const std::vector<uint8_t> b = testref::unhex(hex);
  rct::key k;
  EXPECT_EQ(32u, b.size());
  std::memcpy(k.bytes, b.data(), 32);
  return k;
}

std::string hex_of(const rct::key &k) { return testref::hex(k.bytes, 32); }

// Splits a line of the reference script's output at whitespace; runs of spaces give no empty
// fields.
std::vector<std::string> fields(const std::string &line)
{
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string f;
  while (in >> f)
    out.push_back(f);
  return out;
}

class sodium_env : public ::testing::Environment
{
public:
  // sodium_init returns 0 the first time, 1 if the library is already initialized and -1 on
  // failure, so everything from 0 up is a success.
  void SetUp() override { ASSERT_GE(sodium_init(), 0); }
};
// GoogleTest takes ownership of the object and runs its SetUp before the first test.
[[maybe_unused]] ::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new sodium_env);

// G + a H with libsodium; a below 2^64.
rct::key sodium_commit_one(std::uint64_t a)
{
  // Zero has to be handled apart: libsodium's multiplication reports an error when the result is
  // the identity, while G + 0 H is simply G.
  if (a == 0)
    return rct::G;
  const rct::key s = rct::d2h(a);
  rct::key aH, out;
  EXPECT_EQ(0, crypto_scalarmult_ed25519_noclamp(aH.bytes, s.bytes, rct::H.bytes));
  EXPECT_EQ(0, crypto_core_ed25519_add(out.bytes, rct::G.bytes, aH.bytes));
  return out;
}

TEST(rct_ref, hashes_against_keccak)
{
  // One line for each length from 0 to 300, hence 301. The range crosses the 136-byte block of
  // Keccak-256 at 136 and 272, where padding mistakes show up. The 7 must match the one passed to
  // pattern below, or the two sides hash different data.
  const std::vector<std::string> lines = testref::run("hash 300 7");
  ASSERT_EQ(301u, lines.size());
  for (std::size_t n = 0; n <= 300; ++n)
  {
    const std::vector<uint8_t> data = testref::pattern(n, 7);
    const std::vector<std::string> f = fields(lines[n]);
    ASSERT_EQ(2u, f.size());
    rct::key h, s;
    rct::cn_fast_hash(h, data.data(), n);
    rct::hash_to_scalar(s, data.data(), n);
    EXPECT_EQ(f[0], hex_of(h)) << n;
    EXPECT_EQ(f[1], hex_of(s)) << n;
  }
}

TEST(rct_ref, H_recomputed)
{
  const std::vector<std::string> lines = testref::run("H");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(lines[0], hex_of(rct::H));
}

TEST(rct_ref, zero_commitments_against_libsodium)
{
  for (const rct::zero_commitment &e : rct::zero_commitments)
    EXPECT_EQ(hex_of(sodium_commit_one(e.amount)), hex_of(e.commitment)) << e.amount;
  const std::uint64_t amounts[] = {1, 11, 999999, 123456789012345ull, 18446744073709551615ull};
  for (std::uint64_t a : amounts)
  {
    // With a mask of 1 the commitment is G + aH, the same point that zeroCommit must give.
    EXPECT_EQ(hex_of(sodium_commit_one(a)), hex_of(rct::commit(a, rct::d2h(1)))) << a;
    EXPECT_EQ(hex_of(sodium_commit_one(a)), hex_of(rct::zeroCommit(a))) << a;
  }
}

TEST(rct_ref, scalars_against_libsodium)
{
  for (int i = 0; i < 64; ++i)
  {
    const rct::key a = rct::skGen(), b = rct::skGen();
    rct::key mine, theirs;
    sc_add(mine.bytes, a.bytes, b.bytes);
    crypto_core_ed25519_scalar_add(theirs.bytes, a.bytes, b.bytes);
    EXPECT_EQ(theirs, mine);
    sc_sub(mine.bytes, a.bytes, b.bytes);
    crypto_core_ed25519_scalar_sub(theirs.bytes, a.bytes, b.bytes);
    EXPECT_EQ(theirs, mine);
    sc_mul(mine.bytes, a.bytes, b.bytes);
    crypto_core_ed25519_scalar_mul(theirs.bytes, a.bytes, b.bytes);
    EXPECT_EQ(theirs, mine);

    // libsodium reduces 64-byte numbers only. Leaving the upper half zero makes the little-endian
    // value equal to the 32 random bytes that sc_reduce32copy reads.
    unsigned char wide[64] = {};
    randombytes_buf(wide, 32);
    sc_reduce32copy(mine.bytes, wide);
    crypto_core_ed25519_scalar_reduce(theirs.bytes, wide);
    EXPECT_EQ(theirs, mine);
    // hash_to_scalar is checked as two steps, hash and then reduce. Both hashes must be taken
    // before wide is cleared, because it still holds their input; afterwards it carries the hash
    // into libsodium's reduction.
    rct::hash_to_scalar(mine, wide, 32);
    rct::cn_fast_hash(theirs, wide, 32);
    std::memset(wide, 0, sizeof(wide));
    std::memcpy(wide, theirs.bytes, 32);
    crypto_core_ed25519_scalar_reduce(theirs.bytes, wide);
    EXPECT_EQ(theirs, mine);
  }
}

TEST(rct_ref, points_against_libsodium)
{
  for (int i = 0; i < 32; ++i)
  {
    const rct::key a = rct::skGen(), b = rct::skGen();
    rct::key P, Q, theirs;
    // The noclamp calls use the scalar as it is. The clamping variants would change some of its
    // bits and compute a different multiple. ASSERT stops the test if libsodium fails, as its
    // output would then be no reference.
    ASSERT_EQ(0, crypto_scalarmult_ed25519_base_noclamp(P.bytes, a.bytes));
    EXPECT_EQ(P, rct::scalarmultBase(a));
    ASSERT_EQ(0, crypto_scalarmult_ed25519_base_noclamp(Q.bytes, b.bytes));

    ASSERT_EQ(0, crypto_scalarmult_ed25519_noclamp(theirs.bytes, b.bytes, P.bytes));
    EXPECT_EQ(theirs, rct::scalarmultKey(P, b));
    ASSERT_EQ(0, crypto_scalarmult_ed25519_noclamp(theirs.bytes, a.bytes, rct::H.bytes));
    EXPECT_EQ(theirs, rct::scalarmultH(a));

    ASSERT_EQ(0, crypto_core_ed25519_add(theirs.bytes, P.bytes, Q.bytes));
    EXPECT_EQ(theirs, rct::addKeys(P, Q));
    rct::key d;
    ASSERT_EQ(0, crypto_core_ed25519_sub(theirs.bytes, P.bytes, Q.bytes));
    rct::subKeys(d, P, Q);
    EXPECT_EQ(theirs, d);

    rct::key aG_bP;
    // Computes aG + bP in one call; the lines below build it from two multiplications and an
    // addition.
    rct::addKeys2(aG_bP, a, b, P);
    rct::key bP;
    ASSERT_EQ(0, crypto_scalarmult_ed25519_noclamp(bP.bytes, b.bytes, P.bytes));
    ASSERT_EQ(0, crypto_core_ed25519_add(theirs.bytes, rct::scalarmultBase(a).bytes, bP.bytes));
    EXPECT_EQ(theirs, aG_bP);
    EXPECT_TRUE(crypto_core_ed25519_is_valid_point(P.bytes));
    EXPECT_TRUE(rct::isInMainSubgroup(P));
  }
}

TEST(rct_ref, rfc8032_public_keys)
{
  const std::vector<std::string> lines = testref::run("rfc8032");
  ASSERT_EQ(3u, lines.size());
  const char *rfc_public[] = {
      "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a",
      "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c",
      "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025",
  };
  for (std::size_t i = 0; i < 3; ++i)
  {
    const std::vector<std::string> f = fields(lines[i]);
    ASSERT_EQ(2u, f.size());
    // The script's own public key is held against the published one first, so an error in the
    // reference can be told from one in scalarmultBase.
    EXPECT_EQ(rfc_public[i], f[1]);
    // The clamped scalar is above l; scalarmultBase reduces it first.
    EXPECT_EQ(rfc_public[i], hex_of(rct::scalarmultBase(key_of(f[0]))));
  }
}

TEST(rct_ref, subgroup_check_on_torsion_points)
{
  const std::vector<std::string> lines = testref::run("torsion");
  ASSERT_EQ(3u, lines.size());
  for (const std::string &line : lines)
  {
    const std::vector<std::string> f = fields(line);
    ASSERT_EQ(4u, f.size());
    SCOPED_TRACE("order " + f[0]);
    // Each line holds the order of a torsion point T, then T, G + T and H + T. All three points
    // lie outside the prime-order subgroup.
    const rct::key T = key_of(f[1]), GT = key_of(f[2]), HT = key_of(f[3]);
    EXPECT_FALSE(rct::isInMainSubgroup(T));
    EXPECT_FALSE(rct::isInMainSubgroup(GT));
    EXPECT_FALSE(rct::isInMainSubgroup(HT));
    // Our own sums agree with the model, and 8 times the sum is back in the
    // prime-order subgroup.
    EXPECT_EQ(GT, rct::addKeys(rct::G, T));
    // The order of T divides 8, so 8 (G + T) = 8G + 8T = 8G: multiplying by 8 removes the torsion
    // part.
    EXPECT_EQ(HT, rct::addKeys(rct::H, T));
    EXPECT_TRUE(rct::isInMainSubgroup(rct::scalarmult8(GT)));
    EXPECT_EQ(rct::scalarmult8(rct::G), rct::scalarmult8(GT));
  }
}

TEST(rct_ref, domain_texts)
{
  // Zero, a scalar and an encoded point: the derivations treat the secret as 32 plain bytes and do
  // not need it to be a reduced scalar.
  const rct::key secrets[] = {rct::zero(), rct::skGen(), rct::pkGen()};
  std::string args = "domains";
  for (const rct::key &s : secrets)
    args += " " + hex_of(s);
  // The script answers with one line per secret, in the order given: first the commitment mask,
  // then the 8-byte amount pad.
  const std::vector<std::string> lines = testref::run(args);
  ASSERT_EQ(3u, lines.size());
  for (std::size_t i = 0; i < 3; ++i)
  {
    const std::vector<std::string> f = fields(lines[i]);
    ASSERT_EQ(2u, f.size());
    EXPECT_EQ(f[0], hex_of(rct::genCommitmentMask(secrets[i])));
    rct::ecdhTuple t{};
    rct::ecdhEncode(t, secrets[i], true);
    // Only 8 bytes are compared because the compact form encrypts no more than that.
    EXPECT_EQ(f[1], testref::hex(t.amount.bytes, 8)) << "a zero amount encrypts to the pad itself";
  }
}
} // namespace
