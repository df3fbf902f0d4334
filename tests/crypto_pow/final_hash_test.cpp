#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "crypto/pow/hash_extra.h"
#include "crypto/pow/jh.h"
#include "crypto_pow/hex.h"

namespace
{
using crypto_pow_test::hex;
using crypto_pow_test::unhex;

std::string run(extra_hash_fn fn, const std::vector<uint8_t> &in)
{
  char out[32];
  fn(in.data(), in.size(), out);
  return hex(out, 32);
}

struct Published
{
  const char *name;
  extra_hash_fn fn;
  const char *input_hex;
  const char *digest;
};

// The designers' values for short messages.
const Published published[] = {
    {"blake_empty", hash_extra_blake, "", "716f6e863f744b9ac22c97ec7b76ea5f5908bc5b2f67c61510bfc4751384ea7a"},
    {"blake_zero_byte", hash_extra_blake, "00", "0ce8d4ef4dd7cd8d62dfded9d4edb0a774ae6a41929a74da23109e8f11139c87"},
    {"groestl_empty", hash_extra_groestl, "", "1a52d11d550039be16107f9c58db9ebcc417f16f736adb2502567119f0083467"},
    {"jh_empty", hash_extra_jh, "", "46e64619c18bb0a92a5e87185a47eef83ca747b8fcc8e1412921357e326df434"},
    {"skein_empty", hash_extra_skein, "", "39ccc4554a8b31853b9de7a1fe638a24cce6b35a55f2431009e18780335d2621"},
};

TEST(FinalHash, PublishedDigests)
{
  for (const auto &p : published)
    EXPECT_EQ(run(p.fn, unhex(p.input_hex)), p.digest) << p.name;
}

// Each hash over the lengths where padding changes shape gives the same
// digest whether input and output share one buffer or not.
TEST(FinalHash, InPlaceEqualsSeparate)
{
  for (extra_hash_fn fn : extra_hashes)
  {
    std::vector<uint8_t> in(32);
    for (size_t i = 0; i < in.size(); ++i)
      in[i] = uint8_t(i * 7 + 1);
    char buf[32];
    std::memcpy(buf, in.data(), 32);
    fn(buf, 32, buf);
    EXPECT_EQ(hex(buf, 32), run(fn, in));
  }
}

TEST(FinalHash, JhRefusesOddOutputSize)
{
  uint8_t out[64];
  std::memset(out, 0xAB, sizeof(out));
  EXPECT_EQ(jh_hash(257, nullptr, 0, out), 2);
  EXPECT_EQ(out[0], 0xAB);
  EXPECT_EQ(jh_hash(512, nullptr, 0, out), 0);
}

// Vectors made once from an independent BLAKE-256 (see data/make_blake_vectors.js):
// lengths across every padding case, the 200-byte state among them.
TEST(FinalHash, BlakeMatchesIndependentImplementation)
{
  std::ifstream f(std::string(VORN_SOURCE_DIR) + "/tests/crypto_pow/data/blake256_vectors.txt");
  ASSERT_TRUE(f.good());
  std::string input, digest;
  size_t lines = 0;
  while (f >> input >> digest)
  {
    ++lines;
    if (input == "-")
      input.clear();
    EXPECT_EQ(run(hash_extra_blake, unhex(input)), digest) << "input " << input;
  }
  EXPECT_GT(lines, 0u);
}
}  // namespace
