/*
 * Checks the Keccak code against sources that share none of its logic: digests from the reference
 * script, OpenSSL's SHA3-256, and a table-driven permutation written out below. The first tests
 * use the public calls, comparing one-shot, incremental and whole-state forms. The later ones take
 * each permutation this CPU can run and drive it directly, through a small sponge built here or
 * next to the model. Inputs come from testref::pattern, so a length and a seed fix the bytes and a
 * failure can be repeated.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "crypto/hash.h"
#include "crypto/keccak.h"
#include "crypto/keccak/keccakf_impl.h"
#include "pyref.h"

namespace
{
std::string fast_hash_hex(const std::vector<uint8_t> &data)
{
  crypto::hash h = crypto::cn_fast_hash(data.data(), data.size());
  return testref::hex(h.data, sizeof(h.data));
}

// Feeds the data in pieces of at most the given size, with a shorter last one when the length is
// no multiple of it. The piece must be above zero or the loop would not advance. Empty data makes
// no update call, so finish then runs on a fresh context.
std::string incremental_hex(const std::vector<uint8_t> &data, size_t piece)
{
  keccak_context ctx;
  keccak_init(&ctx);
  for (size_t off = 0; off < data.size(); off += piece)
    keccak_update(&ctx, data.data() + off, std::min(piece, data.size() - off));
  uint8_t md[32];
  keccak_finish(&ctx, md);
  return testref::hex(md, 32);
}
} // namespace

TEST(Keccak, FastHashMatchesReferenceForEveryLengthUpTo400)
{
  const auto expected = testref::run("keccak 400 7");
  // One line per length, 0 to 400 inclusive, so the index into the result is the message length.
  ASSERT_EQ(expected.size(), 401u);
  for (size_t n = 0; n <= 400; ++n)
    EXPECT_EQ(fast_hash_hex(testref::pattern(n, 7)), expected[n]) << "length " << n;
}

TEST(Keccak, EmptyInputIsKeccakNotSha3)
{
  // Both hashes use the same permutation and 136-byte rate and differ in the padding byte, 0x01
  // here and 0x06 in SHA3, so a mix-up would still give a plausible 32-byte value.
  EXPECT_EQ(fast_hash_hex({}), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
  // SHA3-256 of the same input is a different value.
  uint8_t sha3[32];
  unsigned len = 0;
  EVP_Digest(nullptr, 0, sha3, &len, EVP_sha3_256(), nullptr);
  EXPECT_NE(fast_hash_hex({}), testref::hex(sha3, 32));
}

TEST(Keccak, IncrementalEqualsOneShotForEveryPieceSize)
{
  const auto expected = testref::run("keccak 400 11");
  // The lengths sit on and beside one and two full blocks (136 and 272), where padding spills into
  // a block of its own. A piece of 500 exceeds every length and so acts as a single update.
  for (size_t n : {0u, 1u, 135u, 136u, 137u, 271u, 272u, 273u, 400u})
  {
    const auto data = testref::pattern(n, 11);
    for (size_t piece : {1u, 2u, 135u, 136u, 137u, 500u})
      EXPECT_EQ(incremental_hex(data, piece), expected[n]) << "length " << n << " piece " << piece;
  }
}

TEST(Keccak, UnevenSplitsAcrossTheRate)
{
  const auto data = testref::pattern(700, 3);
  const std::string want = fast_hash_hex(data);
  // Each row adds up to 700. The zero parts check that an empty update changes nothing, 135 + 1
  // fills the first block exactly on the second call, and 50 + 200 crosses the block boundary
  // inside one call.
  const size_t splits[][3] = {{0, 0, 700}, {135, 1, 564}, {1, 135, 564}, {136, 136, 428}, {50, 200, 450}, {699, 0, 1}};
  for (const auto &s : splits)
  {
    keccak_context ctx;
    keccak_init(&ctx);
    size_t off = 0;
    for (size_t part : s)
    {
      keccak_update(&ctx, data.data() + off, part);
      off += part;
    }
    uint8_t md[32];
    keccak_finish(&ctx, md);
    EXPECT_EQ(testref::hex(md, 32), want);
  }
}

TEST(Keccak, FinishTwiceGivesTheSameDigestAndNullOutputIsAllowed)
{
  const auto data = testref::pattern(90, 5);
  keccak_context ctx;
  keccak_init(&ctx);
  keccak_update(&ctx, data.data(), data.size());
  // A finish without output still closes the context. The two calls after it must read the same
  // digest, which would fail if the padding were applied again.
  keccak_finish(&ctx, nullptr);
  uint8_t a[32], b[32];
  keccak_finish(&ctx, a);
  keccak_finish(&ctx, b);
  EXPECT_EQ(testref::hex(a, 32), fast_hash_hex(data));
  EXPECT_EQ(0, memcmp(a, b, 32));
}

TEST(KeccakDeath, UpdateAfterFinishEndsTheProcess)
{
  // The block runs in a child process, so its exit does not stop the other tests. The pattern is
  // anchored at both ends: the message must be all that reaches stderr.
  EXPECT_EXIT(
      {
        keccak_context ctx;
        keccak_init(&ctx);
        keccak_finish(&ctx, nullptr);
        uint8_t byte = 0;
        keccak_update(&ctx, &byte, 1);
      },
      ::testing::ExitedWithCode(1), "^Bad keccak use\n$");
}

TEST(KeccakDeath, RefusedOutputLengthsEndTheProcess)
{
  uint8_t out[200];
  const uint8_t in[1] = {0};
  // With a rate of 200 - 2 * len, 100 leaves no rate, 101 and 199 go negative, and 33 gives 134,
  // which is not a whole number of 8-byte lanes. 28 is refused too, although its rate of 144 is.
  for (int len : {0, -1, 28, 33, 101, 199, 100})
    EXPECT_EXIT(keccak(in, 1, out, len), ::testing::ExitedWithCode(1), "Bad keccak use") << len;
}

TEST(Keccak, OtherOutputLengthsUseTheirRate)
{
  // Output length 64 is Keccak-512 (rate 72); 48 is Keccak-384 (rate 104).
  const auto data = testref::pattern(300, 9);
  // The rates follow from 200 - 2 * 64 = 72 and 200 - 2 * 48 = 104. The 300 bytes span several
  // blocks at either rate.
  uint8_t out64[64], out48[48];
  keccak(data.data(), data.size(), out64, 64);
  keccak(data.data(), data.size(), out48, 48);
  const auto ref = testref::run("keccakn 9 300");
  ASSERT_EQ(ref.size(), 2u);
  EXPECT_EQ(testref::hex(out64, 64), ref[0]);
  EXPECT_EQ(testref::hex(out48, 48), ref[1]);
}

TEST(Keccak, WholeStateFormsAgree)
{
  for (size_t n : {0u, 135u, 136u, 137u, 1000u})
  {
    const auto data = testref::pattern(n, 21);
    uint8_t full[200];
    keccak1600(data.data(), data.size(), full);
    hash_state st;
    // Junk in the state shows whether hash_process starts from zero by itself; any 0xAB carried
    // into the absorb would spoil the comparison.
    memset(st.b, 0xAB, sizeof(st.b));
    hash_process(&st, data.data(), data.size());
    EXPECT_EQ(0, memcmp(full, st.b, 200));
    EXPECT_EQ(testref::hex(full, 32), fast_hash_hex(data));
  }
}

TEST(Keccak, PermutationRoundCountAndSha3Agreement)
{
  // The zero-round permutation is the identity; 24 rounds on the zero state
  // give the published first lane of Keccak-f[1600](0).
  uint64_t st[25] = {};
  st[3] = 42;
  keccakf(st, 0);
  EXPECT_EQ(st[3], 42u);
  // A negative count must run no round either, so the lane keeps its 42.
  keccakf(st, -5);
  EXPECT_EQ(st[3], 42u);
  uint64_t zero[25] = {};
  keccakf(zero, 24);
  EXPECT_EQ(zero[0], 0xF1258F7940E1DDE7ull);

  // Same permutation as SHA3-256: padding with 0x06 instead of 0x01.
  const auto data = testref::pattern(77, 4);
  uint64_t s[25] = {};
  uint8_t block[136] = {};
  memcpy(block, data.data(), data.size());
  block[data.size()] = 0x06;
  block[135] |= 0x80;
  // 17 lanes of 8 bytes make up the 136-byte rate; the other 8 lanes are capacity and stay zero.
  // Copying lanes with memcpy, here and in the final comparison, assumes a little-endian machine.
  for (int i = 0; i < 17; ++i)
  {
    uint64_t lane;
    memcpy(&lane, block + 8 * i, 8);
    s[i] ^= lane;
  }
  keccakf(s, 24);
  uint8_t sha3[32];
  unsigned len = 0;
  EVP_Digest(data.data(), data.size(), sha3, &len, EVP_sha3_256(), nullptr);
  EXPECT_EQ(0, memcmp(s, sha3, 32));
}

TEST(Keccak, HashRecordsCompareAndHashByFirstEightBytes)
{
  crypto::hash a{}, b{};
  a.data[0] = 1;
  a.data[8] = 9;
  EXPECT_NE(a, b);
  b = a;
  EXPECT_EQ(a, b);
  // Only the first eight bytes count: read as a little-endian number they give 1, and the 9 in
  // data[8] has no effect.
  EXPECT_EQ(std::hash<crypto::hash>()(a), 1u);
  std::ostringstream os;
  os << crypto::null_hash8;
  EXPECT_EQ(os.str(), "<0000000000000000>");
}

namespace
{
// Lists the permutations that can run here, leaving out bmi2 where the CPU lacks its instructions,
// since calling it there would fault. Order matters: a later test expects best() to be the last
// entry.
std::vector<const crypto::keccak_impl::implementation *> supported_permutations()
{
  std::vector<const crypto::keccak_impl::implementation *> all{&crypto::keccak_impl::portable};
#ifdef VORN_KECCAK_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2"))
    all.push_back(&crypto::keccak_impl::bmi2);
#endif
  return all;
}

// The fast hash absorbed with one given permutation.
std::string fast_hash_with(const crypto::keccak_impl::implementation &impl, const std::vector<uint8_t> &data)
{
  uint64_t st[25] = {};
  std::vector<uint8_t> padded = data;
  padded.push_back(1);
  // Rounds up to whole blocks. 135 bytes plus the 0x01 make 136 and stay one block, whose last
  // byte becomes 0x81; 136 bytes make 137 and grow to 272.
  padded.resize((padded.size() + 135) / 136 * 136, 0);
  padded.back() |= 0x80;
  for (size_t off = 0; off < padded.size(); off += 136)
  {
    for (size_t i = 0; i < 17; ++i)
    {
      uint64_t lane = 0;
      // Goes from the highest byte down, so the lane is little-endian on any host. The digest is
      // shifted out the same way below.
      for (int b = 7; b >= 0; --b)
        lane = lane << 8 | padded[off + 8 * i + static_cast<size_t>(b)];
      st[i] ^= lane;
    }
    impl.permute(st, KECCAK_ROUNDS);
  }
  uint8_t md[32];
  for (size_t i = 0; i < 32; ++i)
    md[i] = static_cast<uint8_t>(st[i / 8] >> (8 * (i % 8)));
  return testref::hex(md, 32);
}
} // namespace

TEST(Keccak, EveryPermutationGivesTheSameHashAroundTheRate)
{
  for (size_t len : {0, 1, 135, 136, 137, 271, 272, 273, 1000})
  {
    const auto data = testref::pattern(len, static_cast<unsigned>(len));
    const auto want = fast_hash_hex(data);
    for (const auto *impl : supported_permutations())
      EXPECT_EQ(fast_hash_with(*impl, data), want) << impl->name << " length " << len;
  }
}

namespace
{
// The permutation as a plain loop over the step definitions, round constants
// and rotations given as tables: a model independent of the written-out code.
void model_permutation(uint64_t a[25], int rounds)
{
  // One constant per round, so rounds must not exceed 24.
  static const uint64_t rc[24] = {
      0x0000000000000001, 0x0000000000008082, 0x800000000000808A, 0x8000000080008000, 0x000000000000808B,
      0x0000000080000001, 0x8000000080008081, 0x8000000000008009, 0x000000000000008A, 0x0000000000000088,
      0x0000000080008009, 0x000000008000000A, 0x000000008000808B, 0x800000000000008B, 0x8000000000008089,
      0x8000000000008003, 0x8000000000008002, 0x8000000000000080, 0x000000000000800A, 0x800000008000000A,
      0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008};
  static const int rot[25] = {0, 1, 62, 28, 27, 36, 44, 6, 55, 20, 3, 10, 43, 25, 39, 41, 45, 15, 21, 8, 18, 2, 61, 56, 14};
  // Rotation by zero, which lane 0 has, needs its own case because shifting a 64-bit value by 64
  // is undefined.
  auto rotl = [](uint64_t v, int n) { return n ? (v << n) | (v >> (64 - n)) : v; };
  for (int r = 0; r < rounds; ++r)
  {
    uint64_t c[5], b[25];
    for (int x = 0; x < 5; ++x)
      c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
    // With i = x + 5y the term 5y drops out modulo 5, so (i + 4) % 5 is the column to the left and
    // (i + 1) % 5 the one to the right. All parities are taken before a lane changes.
    for (int i = 0; i < 25; ++i)
      a[i] ^= c[(i + 4) % 5] ^ rotl(c[(i + 1) % 5], 1);
    // Rotates and moves lanes into b so that none is overwritten before it is read. Lane 1 (x = 1,
    // y = 0), for example, is rotated by 1 and lands in b[10].
    for (int x = 0; x < 5; ++x)
      for (int y = 0; y < 5; ++y)
        b[y + 5 * ((2 * x + 3 * y) % 5)] = rotl(a[x + 5 * y], rot[x + 5 * y]);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        a[x + 5 * y] = b[x + 5 * y] ^ (~b[(x + 1) % 5 + 5 * y] & b[(x + 2) % 5 + 5 * y]);
    a[0] ^= rc[r];
  }
}
} // namespace

TEST(Keccak, EveryPermutationMatchesTheModelForEveryRoundCount)
{
  for (const auto *impl : supported_permutations())
    for (int rounds = 0; rounds <= KECCAK_ROUNDS; ++rounds)
    {
      uint64_t a[25], b[25];
      // The start state depends on the round count too, so each count is tried on different lanes.
      for (int i = 0; i < 25; ++i)
        a[i] = b[i] = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1 + rounds);
      model_permutation(a, rounds);
      impl->permute(b, rounds);
      EXPECT_EQ(0, memcmp(a, b, sizeof(a))) << impl->name << " rounds " << rounds;
    }
  EXPECT_EQ(&crypto::keccak_impl::best(), supported_permutations().back());
}

TEST(Keccak, EveryAbsorbMatchesTheModelBlockByBlock)
{
  for (const auto *impl : supported_permutations())
    for (size_t rate : {136u, 72u, 104u})
      for (size_t blocks : {0u, 1u, 2u, 5u})
      {
        // absorb takes a block count and a rate in lanes: 136, 72 and 104 bytes are 17, 9 and 13
        // lanes. With zero blocks the model loop never runs, so the state must come back
        // unchanged.
        const auto data = testref::pattern(rate * blocks, static_cast<unsigned>(rate + blocks));
        uint64_t want[25], got[25];
        for (int i = 0; i < 25; ++i)
          want[i] = got[i] = 0x0123456789ABCDEFull * static_cast<uint64_t>(i + 3);
        for (size_t b = 0; b < blocks; ++b)
        {
          for (size_t i = 0; i < rate / 8; ++i)
          {
            uint64_t lane = 0;
            for (int k = 7; k >= 0; --k)
              lane = lane << 8 | data[b * rate + 8 * i + static_cast<size_t>(k)];
            want[i] ^= lane;
          }
          model_permutation(want, KECCAK_ROUNDS);
        }
        impl->absorb(got, data.data(), blocks, rate / 8);
        EXPECT_EQ(0, memcmp(want, got, sizeof(want))) << impl->name << " rate " << rate << " blocks " << blocks;
      }
}
