/*
 * Compares the software AES rounds with the processor's AES instructions, and the oaes key
 * schedule with OpenSSL's, on seeded random data. It also fixes the result codes of key import,
 * expansion and release. The define must come before the OpenSSL header, because it silences the
 * deprecation marks on the low-level AES calls used here.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include <cpuid.h>
#include <gtest/gtest.h>
#include <openssl/aes.h>
#include <wmmintrin.h>

#include <cstring>
#include <random>

#include "crypto/pow/aesb.h"
#include "crypto/pow/oaes_lib.h"
#include "crypto_pow/hex.h"

namespace
{
using crypto_pow_test::hex;

bool cpu_has_aes()
{
  // __get_cpuid returns 0 when the leaf is not supported, and c is then not read.
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_AES);
}

// The target attribute enables the AES instructions for this function alone, so call it only after
// cpu_has_aes() returned true. It reads 16 * n bytes of keys.
__attribute__((target("aes,sse2"))) void hw_rounds(const uint8_t *in, uint8_t *out, const uint8_t *keys, int n)
{
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
  for (int i = 0; i < n; ++i)
    x = _mm_aesenc_si128(x, _mm_loadu_si128(reinterpret_cast<const __m128i *>(keys + 16 * i)));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), x);
}

void fill(std::mt19937 &rng, uint8_t *p, size_t n)
{
  for (size_t i = 0; i < n; ++i)
    p[i] = static_cast<uint8_t>(rng());
}

TEST(SoftwareAes, ZeroBlockZeroKeyGivesSboxOfZero)
{
  uint8_t zero[16] = {}, out[16];
  // The S-box turns each 0 into 0x63, mixing a column of equal bytes leaves it as it was, and the
  // zero key adds nothing.
  aesb_single_round(zero, out, zero);
  for (uint8_t b : out)
    EXPECT_EQ(b, 0x63);
}

TEST(SoftwareAes, RoundsMatchProcessorInstruction)
{
  if (!cpu_has_aes())
    GTEST_SKIP() << "processor without AES instructions";
  std::mt19937 rng(7);
  for (int trial = 0; trial < 2000; ++trial)
  {
    // Ten round keys of 16 bytes; the single round uses the first only.
    uint8_t in[16], keys[160], sw[16], hw[16];
    fill(rng, in, sizeof(in));
    fill(rng, keys, sizeof(keys));
    aesb_single_round(in, sw, keys);
    hw_rounds(in, hw, keys, 1);
    ASSERT_EQ(hex(sw, 16), hex(hw, 16));
    aesb_pseudo_round(in, sw, keys);
    hw_rounds(in, hw, keys, 10);
    ASSERT_EQ(hex(sw, 16), hex(hw, 16));
  }
}

TEST(SoftwareAes, InPlaceEqualsSeparate)
{
  std::mt19937 rng(3);
  uint8_t in[16], keys[160], sep[16], buf[16];
  fill(rng, in, sizeof(in));
  fill(rng, keys, sizeof(keys));
  aesb_pseudo_round(in, sep, keys);
  std::memcpy(buf, in, 16);
  aesb_pseudo_round(buf, buf, keys);
  EXPECT_EQ(hex(buf, 16), hex(sep, 16));
  aesb_single_round(in, sep, keys);
  // buf holds the previous result, so the input is restored first.
  std::memcpy(buf, in, 16);
  aesb_single_round(buf, buf, keys);
  EXPECT_EQ(hex(buf, 16), hex(sep, 16));
}

// The schedule as OpenSSL lays it out in memory on this processor family.
std::string openssl_schedule(const uint8_t *key, int bits)
{
  AES_KEY k;
  EXPECT_EQ(AES_set_encrypt_key(key, bits, &k), 0);
  // One round key more than there are rounds: a 128-bit key has 10 rounds, so 176 bytes.
  return hex(k.rd_key, 16 * size_t(k.rounds + 1));
}

TEST(OaesLib, KeyScheduleMatchesOpenSsl)
{
  std::mt19937 rng(11);
  for (size_t len : {16u, 24u, 32u})
    for (int trial = 0; trial < 50; ++trial)
    {
      uint8_t key[32];
      fill(rng, key, len);
      oaes_context *ctx = oaes_alloc();
      ASSERT_NE(ctx, nullptr);
      ASSERT_EQ(oaes_key_import_data(ctx, key, len), OAES_RET_SUCCESS);
      // Key lengths 16, 24 and 32 give 11, 13 and 15 round keys, or 176, 208 and 240 bytes.
      ASSERT_EQ(ctx->key->exp_data_len, 16 * (len / 4 + 7));
      EXPECT_EQ(hex(ctx->key->exp_data, ctx->key->exp_data_len), openssl_schedule(key, int(len * 8)));
      EXPECT_EQ(oaes_free(&ctx), OAES_RET_SUCCESS);
      EXPECT_EQ(ctx, nullptr);
    }
}

TEST(OaesLib, ImportAndFreeResults)
{
  uint8_t key1[32], key2[32];
  for (int i = 0; i < 32; ++i)
  {
    key1[i] = uint8_t(i);
    // Differs from key1 in every byte.
    key2[i] = uint8_t(0xF0 ^ i);
  }
  oaes_context *ctx = oaes_alloc();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->options, OAES_OPTION_CBC);
  EXPECT_EQ(oaes_key_import_data(nullptr, key1, 32), OAES_RET_ARG1);
  EXPECT_EQ(oaes_key_import_data(ctx, nullptr, 32), OAES_RET_ARG2);
  ASSERT_EQ(oaes_key_import_data(ctx, key1, 32), OAES_RET_SUCCESS);
  EXPECT_EQ(ctx->key->exp_data_len, 240u);
  // An AES-256 schedule begins with the key itself, so these bytes show which key is loaded.
  EXPECT_EQ(0, std::memcmp(ctx->key->exp_data, key1, 32));

  // A refused length keeps the earlier key.
  EXPECT_EQ(oaes_key_import_data(ctx, key2, 31), OAES_RET_ARG3);
  ASSERT_NE(ctx->key, nullptr);
  EXPECT_EQ(0, std::memcmp(ctx->key->exp_data, key1, 32));

  ASSERT_EQ(oaes_key_import_data(ctx, key2, 32), OAES_RET_SUCCESS);
  EXPECT_EQ(0, std::memcmp(ctx->key->exp_data, key2, 32));

  EXPECT_EQ(oaes_free(&ctx), OAES_RET_SUCCESS);
  // ctx is already null here; only a null address is refused.
  EXPECT_EQ(oaes_free(&ctx), OAES_RET_SUCCESS);
  EXPECT_EQ(oaes_free(nullptr), OAES_RET_ARG1);
  oaes_context empty{};
  EXPECT_EQ(oaes_key_expand(&empty), OAES_RET_NOKEY);
  EXPECT_EQ(oaes_key_expand(nullptr), OAES_RET_ARG1);
}
}  // namespace
