/*
 * Checks the ChaCha stream ciphers against libsodium, a reference model and each other. The public
 * functions are tested first, then each implementation this processor can run is called directly
 * with a hand-built state. Expected and actual output come from the same key, nonce, text and
 * block counter, so a difference points at the cipher code.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <vector>

#include "crypto/chacha.h"
#include "crypto/chacha/chacha_impl.h"
#include "pyref.h"

namespace
{
// One set of inputs derived from a length and a seed. Key, nonce and text use seed, seed + 1 and
// seed + 2, so they come from different patterns.
struct cipher_case
{
  crypto::chacha_key key;
  crypto::chacha_iv iv;
  std::vector<uint8_t> plain;
  cipher_case(size_t len, unsigned seed)
  {
    const auto k = testref::pattern(32, seed), n = testref::pattern(8, seed + 1);
    memcpy(key.data(), k.data(), 32);
    memcpy(iv.data, n.data(), 8);
    plain = testref::pattern(len, seed + 2);
  }
};

std::string key_hex(const crypto::chacha_key &k) { return testref::hex(k.data(), 32); }
} // namespace

TEST(ChaCha, Chacha20MatchesSodiumForLengths0To1000)
{
  // sodium_init returns 1 when the library is already initialised, so any result but a negative
  // one is fine.
  ASSERT_GE(sodium_init(), 0);
  for (size_t len = 0; len <= 1000; ++len)
  {
    cipher_case c(len, static_cast<unsigned>(len));
    std::vector<uint8_t> ours(len + 1, 0xEE), want(len + 1, 0xEE);
    crypto::chacha20(c.plain.data(), len, c.key, c.iv, reinterpret_cast<char *>(ours.data()));
    static const uint8_t none = 0; // the outside library wants a pointer even for no bytes
    crypto_stream_chacha20_xor(want.data(), len ? c.plain.data() : &none, len, c.iv.data, c.key.data());
    ASSERT_EQ(ours, want) << "length " << len; // the byte past the end is untouched too
  }
}

TEST(ChaCha, CounterCarriesIntoTheHighWord)
{
  cipher_case c(64 * 4, 77);
  // Four blocks from each start cross a 32-bit edge. From 0xFFFFFFFE the counters are 0xFFFFFFFE,
  // 0xFFFFFFFF, 0x100000000 and 0x100000001, so the carry falls after the second block; the last
  // start takes the high word from 1 to 2.
  for (uint64_t start : {0xFFFFFFFEull, 0xFFFFFFFFull, 0x1FFFFFFFFull})
  {
    std::vector<uint8_t> ours(c.plain.size()), want(c.plain.size());
    chacha_rounds(20, c.plain.data(), c.plain.size(), c.key.data(), c.iv.data, start,
                  reinterpret_cast<char *>(ours.data()));
    crypto_stream_chacha20_xor_ic(want.data(), c.plain.data(), c.plain.size(), c.iv.data, start, c.key.data());
    EXPECT_EQ(ours, want) << start;
  }
}

TEST(ChaCha, Chacha8MatchesTheRoundCountModel)
{
  // The model is first checked at 20 rounds against the outside library,
  // then trusted at 8 rounds, which the library lacks.
  std::string input;
  std::vector<cipher_case> cases;
  const size_t lengths[] = {1, 63, 64, 65, 200, 513};
  for (size_t i = 0; i < std::size(lengths); ++i)
  {
    cases.emplace_back(lengths[i], 100 + static_cast<unsigned>(i));
    // Two request lines per case, 20 rounds and then 8, so case i finds its answers at ref[2 * i]
    // and ref[2 * i + 1].
    for (int rounds : {20, 8})
      input += std::to_string(rounds) + " " + key_hex(cases.back().key) + " " +
               testref::hex(cases.back().iv.data, 8) + " " + std::to_string(lengths[i]) + " 0\n";
  }
  const auto ref = testref::run("chacha", input);
  ASSERT_EQ(ref.size(), 2 * cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
  {
    const auto &c = cases[i];
    // Text of zeros XORed with the key stream gives the key stream itself, which is what the model
    // and crypto_stream_chacha20 return.
    const std::vector<uint8_t> zeros(c.plain.size(), 0);
    std::vector<uint8_t> sodium20(zeros.size()), ours8(zeros.size());
    crypto_stream_chacha20(sodium20.data(), sodium20.size(), c.iv.data, c.key.data());
    EXPECT_EQ(testref::hex(sodium20.data(), sodium20.size()), ref[2 * i]);
    crypto::chacha8(zeros.data(), zeros.size(), c.key, c.iv, reinterpret_cast<char *>(ours8.data()));
    EXPECT_EQ(testref::hex(ours8.data(), ours8.size()), ref[2 * i + 1]);
    EXPECT_NE(ours8, sodium20);
  }
}

TEST(ChaCha, InPlaceRoundTripAndBlockBoundary)
{
  // One whole block and a single byte of the next, the shortest text that needs a second block.
  cipher_case c(65, 5);
  std::vector<uint8_t> buf = c.plain;
  crypto::chacha20(buf.data(), buf.size(), c.key, c.iv, reinterpret_cast<char *>(buf.data()));
  EXPECT_NE(buf, c.plain);
  // Byte 64 is input byte 64 XOR the first key-stream byte of block 1.
  std::vector<uint8_t> block1(64);
  // The temporary vector of zeros lives until the end of the full expression, so its pointer is
  // valid for the whole call.
  chacha_rounds(20, std::vector<uint8_t>(64, 0).data(), 64, c.key.data(), c.iv.data, 1,
                reinterpret_cast<char *>(block1.data()));
  EXPECT_EQ(buf[64], c.plain[64] ^ block1[0]);
  // XOR with the same key stream a second time brings the text back.
  crypto::chacha20(buf.data(), buf.size(), c.key, c.iv, reinterpret_cast<char *>(buf.data()));
  EXPECT_EQ(buf, c.plain);

  char untouched = 'x';
  // With length 0 the null input is not read and the output byte stays as it was.
  crypto::chacha8(nullptr, 0, c.key, c.iv, &untouched);
  EXPECT_EQ(untouched, 'x');
}

TEST(ChaCha, ZeroKeyAndNonceGiveThePublishedBlock)
{
  crypto::chacha_key key;
  crypto::chacha_iv iv{};
  std::vector<uint8_t> zeros(64, 0), out(64);
  crypto::chacha20(zeros.data(), 64, key, iv, reinterpret_cast<char *>(out.data()));
  EXPECT_EQ(testref::hex(out.data(), 64),
            "76b8e0ada0f13d90405d6ae55386bd28bdd219b8a08ded1aa836efcc8b770dc7"
            "da41597c5157488d7724e03fb8d84a376a43b8f41518a11cc387b669b2ee6586");
}

TEST(ChaCha, EightAndTwentyRoundsDifferForEveryNonEmptyInput)
{
  // Just the key and nonce of this case are used; the text is made anew for each length.
  cipher_case c(1, 9);
  for (size_t len = 1; len <= 130; ++len)
  {
    const auto plain = testref::pattern(len, 40);
    std::vector<uint8_t> a(len), b(len);
    crypto::chacha8(plain.data(), len, c.key, c.iv, reinterpret_cast<char *>(a.data()));
    crypto::chacha20(plain.data(), len, c.key, c.iv, reinterpret_cast<char *>(b.data()));
    EXPECT_NE(a, b) << len;
  }
}

namespace
{
// Lists the implementations from narrowest to widest. The order matters, because the last test
// takes the final entry as the one that should be chosen.
std::vector<const crypto::chacha_impl::implementation *> supported()
{
  std::vector<const crypto::chacha_impl::implementation *> all{&crypto::chacha_impl::portable};
#ifdef VORN_CHACHA_X86
  all.push_back(&crypto::chacha_impl::sse2);
  __builtin_cpu_init();
  // Calling AVX2 code on a processor without it would end the run with an illegal instruction, so
  // it is added after a run-time check.
  if (__builtin_cpu_supports("avx2"))
    all.push_back(&crypto::chacha_impl::avx2);
#endif
  return all;
}

// Runs one implementation on a fresh state and checks two things besides the output: nothing is
// written past the end, and the counter left in the state has moved on by the number of blocks
// used.
std::vector<uint8_t> run(const crypto::chacha_impl::implementation &impl, unsigned rounds, const cipher_case &c,
                         uint64_t counter)
{
  // State layout: words 0 to 3 are the ChaCha constants, 4 to 11 the key, 12 and 13 the block
  // counter with its low half first, 14 and 15 the nonce.
  uint32_t state[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  memcpy(state + 4, c.key.data(), 32);
  state[12] = static_cast<uint32_t>(counter);
  state[13] = static_cast<uint32_t>(counter >> 32);
  memcpy(state + 14, c.iv.data, 8);
  std::vector<uint8_t> out(c.plain.size() + 1, 0xEE);
  impl.stream_xor(rounds, state, c.plain.data(), out.data(), c.plain.size());
  EXPECT_EQ(out.back(), 0xEE) << impl.name << ": wrote past the end";
  out.pop_back();
  const uint64_t after = uint64_t{state[13]} << 32 | state[12];
  // A partial block uses up a whole counter value: 65 bytes give (65 + 63) / 64 = 2, and no bytes
  // give 0. The sum wraps modulo 2^64, as the counter must.
  EXPECT_EQ(after, counter + (c.plain.size() + 63) / 64) << impl.name;
  return out;
}
} // namespace

TEST(ChaCha, EveryImplementationMatchesThePortableOneAroundBlockBoundaries)
{
  const auto impls = supported();
  // Lengths on and beside multiples of the 64-byte block, where wide code hands over to narrower
  // code or to the tail, and one long run of 16384 blocks.
  const size_t lengths[] = {0, 1, 63, 64, 65, 127, 128, 255, 256, 257, 511, 512, 513, 767, 1000, 1 << 20};
  for (size_t len : lengths)
    for (unsigned rounds : {8u, 20u})
      for (uint64_t counter : {0ull, 0xFFFFFFFDull, ~0ull - 2})
      {
        cipher_case c(len, static_cast<unsigned>(len) + rounds);
        const auto want = run(crypto::chacha_impl::portable, rounds, c, counter);
        for (const auto *impl : impls)
          ASSERT_EQ(run(*impl, rounds, c, counter), want)
              << impl->name << " length " << len << " rounds " << rounds << " counter " << counter;
      }
}

TEST(ChaCha, EveryImplementationWorksInPlaceAndMatchesSodium)
{
  ASSERT_GE(sodium_init(), 0);
  // 64 * 9 + 5 is nine blocks and a five-byte tail; 4096 is 64 whole blocks with no tail.
  for (const auto *impl : supported())
    for (size_t len : {64u * 9 + 5, 4096u})
    {
      cipher_case c(len, 3);
      std::vector<uint8_t> want(len);
      // Has to come before the in-place call, which overwrites c.plain. Both sides start at block
      // 5.
      crypto_stream_chacha20_xor_ic(want.data(), c.plain.data(), len, c.iv.data, 5, c.key.data());
      uint32_t state[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
      memcpy(state + 4, c.key.data(), 32);
      state[12] = 5;
      state[13] = 0;
      memcpy(state + 14, c.iv.data, 8);
      impl->stream_xor(20, state, c.plain.data(), c.plain.data(), len);
      EXPECT_EQ(c.plain, want) << impl->name << " " << len;
    }
}

TEST(ChaCha, TheChosenImplementationIsTheWidestSupported)
{
  // Compares addresses, so best() must return one of the listed objects itself and not a copy.
  EXPECT_EQ(&crypto::chacha_impl::best(), supported().back());
}
