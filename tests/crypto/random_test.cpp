/*
 * Checks the random generator by setting its 200-byte state through the test hook and predicting
 * the outcome with keccakf. A draw permutes the state once per 136-byte block and copies from it;
 * added entropy permutes and then XORs its bytes in. The state is shared by the whole process, so
 * each predictive test writes a known state first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "crypto/keccak.h"
#include "crypto/random.h"
#include "random_test_hook.h"
#include "pyref.h"

namespace
{
using state_t = std::array<uint8_t, 200>;

state_t known_state(unsigned seed)
{
  state_t s;
  const auto b = testref::pattern(200, seed);
  memcpy(s.data(), b.data(), 200);
  return s;
}

// Takes the state by value, so the caller's copy stays as it was and can serve as the starting
// point again.
state_t permuted(state_t s)
{
  uint64_t lanes[25];
  memcpy(lanes, s.data(), 200);
  keccakf(lanes, 24);
  memcpy(s.data(), lanes, 200);
  return s;
}

state_t current()
{
  state_t s;
  crypto::random_test_hook::read_state(s.data());
  return s;
}

std::vector<uint8_t> draw(size_t n)
{
  std::vector<uint8_t> v(n);
  crypto::generate_random_bytes_thread_safe(n, v.data());
  return v;
}
} // namespace

TEST(Random, SeededBeforeMain)
{
  const state_t s = current();
  EXPECT_NE(s, state_t{});
}

TEST(Random, DrawIsThePermutedStateAndAdvancesIt)
{
  const state_t start = known_state(1);
  crypto::random_test_hook::write_state(start.data());
  const auto out = draw(100);
  const state_t p1 = permuted(start);
  EXPECT_EQ(0, memcmp(out.data(), p1.data(), 100));
  // The state moves on by one whole permutation even though only 100 bytes were taken.
  EXPECT_EQ(current(), p1);

  // Zero bytes leave the state alone.
  draw(0);
  EXPECT_EQ(current(), p1);
}

TEST(Random, LongDrawsEqualSuccessiveBlocks)
{
  const state_t start = known_state(2);
  crypto::random_test_hook::write_state(start.data());
  // The two draws run in the order written, so a is the first block and b the second.
  const auto a = draw(136), b = draw(136);
  crypto::random_test_hook::write_state(start.data());
  const auto ab = draw(272);
  EXPECT_EQ(0, memcmp(ab.data(), a.data(), 136));
  EXPECT_EQ(0, memcmp(ab.data() + 136, b.data(), 136));

  // 137 bytes: the whole first block and the first byte of the second.
  crypto::random_test_hook::write_state(start.data());
  const auto c = draw(137);
  const state_t p1 = permuted(start), p2 = permuted(p1);
  EXPECT_EQ(0, memcmp(c.data(), p1.data(), 136));
  EXPECT_EQ(c[136], p2[0]);
  EXPECT_EQ(current(), p2);
}

TEST(Random, ExtraEntropyPermutesThenMixes)
{
  const state_t start = known_state(3);
  crypto::random_test_hook::write_state(start.data());
  // Empty input must not even permute the state.
  crypto::add_extra_entropy_thread_safe("", 0);
  EXPECT_EQ(current(), start);

  const uint8_t one = 0x5C;
  crypto::add_extra_entropy_thread_safe(&one, 1);
  // The permutation comes first, then the XOR; the other order would spread the byte over the
  // whole state.
  state_t want = permuted(start);
  want[0] ^= one;
  EXPECT_EQ(current(), want);

  // 200 bytes: two permutations, 136 then 64 bytes mixed.
  crypto::random_test_hook::write_state(start.data());
  const auto data = testref::pattern(200, 4);
  crypto::add_extra_entropy_thread_safe(data.data(), data.size());
  want = permuted(start);
  // Only the first 136 bytes take input, and the next permutation runs before the remaining 64 are
  // mixed in.
  for (int i = 0; i < 136; ++i)
    want[i] ^= data[i];
  want = permuted(want);
  for (int i = 0; i < 64; ++i)
    want[i] ^= data[136 + i];
  EXPECT_EQ(current(), want);
}

TEST(Random, ThreadsShareOneStreamWithoutRepeats)
{
  std::vector<std::vector<uint8_t>> results(4);
  std::vector<std::thread> threads;
  // Each thread appends to its own vector, so the results need no lock and only the generator is
  // shared.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&results, t] {
      for (int i = 0; i < 200; ++i)
      {
        const auto v = draw(32);
        results[t].insert(results[t].end(), v.begin(), v.end());
      }
    });
  for (auto &th : threads)
    th.join();
  std::set<std::string> seen;
  for (const auto &r : results)
    for (size_t i = 0; i < r.size(); i += 32)
      EXPECT_TRUE(seen.insert(testref::hex(r.data() + i, 32)).second);
}
