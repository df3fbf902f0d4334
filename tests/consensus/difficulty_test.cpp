/*
 * Tests proof-of-work checks and difficulty calculation on hand-computed edges and against an
 * outside model run as a Python program. For the model tests, cases are written as text lines, one
 * per call, and run_model returns one answer line for each, which is compared with the C++ result
 * as decimal text. Random cases use fixed seeds. The helpers convert 128-bit numbers and hashes to
 * the text the model reads.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cryptonote_basic/difficulty.h"

using cryptonote::difficulty_type;

namespace
{
const difficulty_type u128_max = ~difficulty_type(0);

// Standard streams do not print 128-bit integers, so the digits are made here, lowest first, each
// put in front. The do loop runs once even for 0, which gives "0" and not an empty text.
std::string dec(difficulty_type v)
{
  std::string s;
  do
  {
    s.insert(s.begin(), char('0' + unsigned(v % 10)));
    v /= 10;
  } while (v != 0);
  return s;
}

// Reads the hash as a 256-bit little-endian number with w0 lowest: w3 = 1 sets byte 24 to 1, which
// is 2^192.
crypto::hash hash_of_words(std::uint64_t w0, std::uint64_t w1, std::uint64_t w2, std::uint64_t w3)
{
  crypto::hash h;
  const std::uint64_t w[4] = {w0, w1, w2, w3};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 8; ++b)
      h.data[i * 8 + b] = char((w[i] >> (8 * b)) & 0xff);
  return h;
}

// Writes the bytes in memory order, so the lowest byte of the number comes first.
std::string hex_of(const crypto::hash &h)
{
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (char c : h.data)
  {
    s.push_back(d[(unsigned char)c >> 4]);
    s.push_back(d[(unsigned char)c & 15]);
  }
  return s;
}

// Feeds the cases to the model and returns its answers, one per case.
std::vector<std::string> run_model(const std::string &cases)
{
  char path[] = "/tmp/vorn-difficulty-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  // The unnamed stream closes at the end of the statement, so the cases are on disk before the
  // command starts.
  std::ofstream(path) << cases;
  const std::string cmd = std::string(VORN_MODEL_PYTHON) + " " + VORN_DIFFICULTY_MODEL + " < " + path;
  FILE *p = popen(cmd.c_str(), "r");
  std::vector<std::string> lines;
  std::string cur;
  // If popen failed, the loop ends at once and the check below fails on -1. A line counts only
  // once its newline has come.
  for (int c; p && (c = fgetc(p)) != EOF;)
  {
    if (c == '\n')
      lines.push_back(std::move(cur)), cur.clear();
    else
      cur.push_back(char(c));
  }
  // pclose waits for the model and returns its exit status, so the input file can be removed only
  // after this.
  EXPECT_EQ(p ? pclose(p) : -1, 0) << cmd;
  unlink(path);
  return lines;
}

template <class T>
void put_list(std::ostringstream &out, const std::vector<T> &v)
{
  // The length goes first, so the model can tell where the timestamps end and the work list
  // begins.
  out << ' ' << v.size();
  for (const T &x : v)
    out << ' ' << dec(x);
}
}  // namespace

TEST(Difficulty, HashTestEdges)
{
  const crypto::hash zero = hash_of_words(0, 0, 0, 0);
  const crypto::hash ones = hash_of_words(~0ull, ~0ull, ~0ull, ~0ull);
  const crypto::hash top_one = hash_of_words(0, 0, 0, 1);
  const struct
  {
    crypto::hash hash;
    difficulty_type difficulty;
    // A hash passes when hash * difficulty stays below 2^256. 2^192 times 2^64 - 1 is 2^256 -
    // 2^192 and passes; times 2^64 it is exactly 2^256 and fails.
    bool expected;
  } cases[] = {
      {zero, 1, true},
      {zero, u128_max, true},
      {ones, 1, true},
      {ones, 2, false},
      {top_one, ~0ull, true},
      {top_one, difficulty_type(1) << 64, false},
      {hash_of_words(0, 0, 0, 0x8000000000000000ull), 2, false},
      {hash_of_words(~0ull, ~0ull, ~0ull, 0x7fffffffffffffffull), 2, true},
      // The carry out of the lower words alone pushes the product over.
      {hash_of_words(~0ull, ~0ull, ~0ull, 0), difficulty_type(1) << 64, true},
      {hash_of_words(1, 0, 0, 0), u128_max, true},
      {hash_of_words(0, 0, 1, 0), u128_max, true},
      {hash_of_words(0, 0, 2, 0), u128_max, false},
  };
  for (const auto &c : cases)
  {
    EXPECT_EQ(cryptonote::check_hash(c.hash, c.difficulty), c.expected) << hex_of(c.hash) << " " << dec(c.difficulty);
    EXPECT_EQ(cryptonote::check_hash_128(c.hash, c.difficulty), c.expected) << hex_of(c.hash);
    // The 64-bit form takes only the low half; 2^64 would reach it as 0.
    if ((c.difficulty >> 64) == 0)
    {
      EXPECT_EQ(cryptonote::check_hash_64(c.hash, std::uint64_t(c.difficulty)), c.expected) << hex_of(c.hash);
    }
  }
}

TEST(Difficulty, HashTestAgreesWithModel)
{
  std::mt19937_64 rng(7);
  std::vector<std::pair<crypto::hash, difficulty_type>> cases;
  std::ostringstream in;
  for (int i = 0; i < 400; ++i)
  {
    // Hashes near the boundary for their difficulty, so both answers occur.
    const int shift = int(rng() % 128);
    // The shift spreads the sizes from 128 bits down to one. A result of 0 is replaced, as the
    // next step divides by it.
    difficulty_type d = ((difficulty_type(rng()) << 64) | rng()) >> shift;
    if (d == 0)
      d = 1;
    // The top word of the largest passing hash, moved by -1, 0 or 1. For d = 2 that is 2^63 - 1
    // and its neighbours. From 2^64 up only a top word of 0 can pass, so the hash takes 0 to 3
    // instead.
    const std::uint64_t top = std::uint64_t(((~difficulty_type(0)) / d) >> 64) + (rng() % 3) - 1;
    const crypto::hash h = hash_of_words(rng(), rng(), rng(), (d >> 64) ? rng() % 4 : top);
    cases.emplace_back(h, d);
    in << "check " << hex_of(h) << ' ' << dec(d) << '\n';
  }
  const auto answers = run_model(in.str());
  // Stops here on a short reply, because the loop indexes answers by case.
  ASSERT_EQ(answers.size(), cases.size());
  int passed = 0;
  for (std::size_t i = 0; i < cases.size(); ++i)
  {
    const bool got = cryptonote::check_hash(cases[i].first, cases[i].second);
    EXPECT_EQ(got ? "1" : "0", answers[i]) << hex_of(cases[i].first) << " " << dec(cases[i].second);
    passed += got;
  }
  EXPECT_GT(passed, 0);
  EXPECT_LT(passed, int(cases.size()));
}

TEST(Difficulty, ShortHistoriesGiveOne)
{
  // No entry or one entry gives no time span to measure, so the answer is the minimum of 1.
  for (std::size_t n : {0, 1})
  {
    const std::vector<std::uint64_t> ts(n, 100);
    EXPECT_EQ(cryptonote::next_difficulty(ts, std::vector<difficulty_type>(n, 5), 60), 1u);
    EXPECT_EQ(cryptonote::next_difficulty_64(ts, std::vector<std::uint64_t>(n, 5), 60), 1u);
    EXPECT_EQ(cryptonote::next_difficulty_fast_experimental(ts, std::vector<difficulty_type>(n, 5), 60), 1u);
  }
  // For the fast form, a target of 0 or unequal lists give 0 even with so short a history.
  EXPECT_EQ(cryptonote::next_difficulty_fast_experimental({1}, {5}, 0), 0u);
  EXPECT_EQ(cryptonote::next_difficulty_fast_experimental({1}, {}, 60), 0u);
}

TEST(Difficulty, ShortCumulativeListGivesZero)
{
  const std::vector<std::uint64_t> ts = {1, 2, 3, 4};
  EXPECT_EQ(cryptonote::next_difficulty(ts, {1, 2}, 60), 0u);
  EXPECT_EQ(cryptonote::next_difficulty_64(ts, {1, 2}, 60), 0u);
  EXPECT_EQ(cryptonote::next_difficulty(ts, {}, 60), 0u);
}

TEST(Difficulty, ClassicWindow)
{
  // 735 blocks a minute apart with work 1000 each; the last 15 are wild and
  // must not count.
  std::vector<std::uint64_t> ts;
  std::vector<difficulty_type> cd;
  for (std::uint64_t i = 0; i < 735; ++i)
  {
    // The late timestamps would sort to the front if they were read. In the regular part k steps
    // bring 1000 * k work in 60 * k seconds, so at target 60 the answer is 1000 wherever the
    // window is cut.
    ts.push_back(i < 720 ? 1000 + 60 * i : 5);
    cd.push_back(i < 720 ? 1000 * (i + 1) : u128_max - i);
  }
  EXPECT_EQ(cryptonote::next_difficulty(ts, cd, 60), 1000u);
  std::vector<std::uint64_t> cd64(cd.begin(), cd.end());
  EXPECT_EQ(cryptonote::next_difficulty_64(ts, cd64, 60), 1000u);

  // Equal timestamps: the span counts as one second.
  EXPECT_EQ(cryptonote::next_difficulty({7, 7, 7}, {10, 20, 40}, 60), 30u * 60);
  // Rounded up: 10 work over 3 seconds at target 1 gives 4.
  EXPECT_EQ(cryptonote::next_difficulty({0, 3}, {0, 10}, 1), 4u);
  // A quotient above 128 bits gives 0.
  EXPECT_EQ(cryptonote::next_difficulty({5, 5}, {0, u128_max}, 60), 0u);
  EXPECT_EQ(cryptonote::next_difficulty_64({5, 5}, {0, ~0ull}, 2), 0u);
  // The quotient would fit, but rounding up adds span - 1 = 1 to 2^64 - 1 first, and that overflow
  // gives 0. With a span of 1 nothing is added, so the next case passes.
  EXPECT_EQ(cryptonote::next_difficulty_64({5, 7}, {0, ~0ull}, 1), 0u);
  EXPECT_EQ(cryptonote::next_difficulty_64({5, 5}, {0, ~0ull}, 1), ~0ull);
}

TEST(Difficulty, FastWindow)
{
  std::vector<std::uint64_t> ts;
  std::vector<difficulty_type> cd;
  difficulty_type total = 0;
  for (std::uint64_t i = 0; i < 61; ++i)
  {
    ts.push_back(1000 + 60 * i);
    // The work grows from step to step, so a window shifted by one entry would give another
    // result.
    total += 1000 + i * i;
    cd.push_back(total);
  }
  // 61 entries: the first is dropped, then entries 5 and 54 of the rest.
  const difficulty_type work = cd[55] - cd[6];
  // The two entries are 49 steps of 60 seconds apart: work * 60 / 2940 is work / 49, and adding 48
  // rounds up.
  EXPECT_EQ(cryptonote::next_difficulty_fast_experimental(ts, cd, 60), (work + 48) / 49);

  auto repeated = cd;
  // A block without work inside the window makes the fast form answer 0.
  repeated[30] = repeated[29];
  EXPECT_EQ(cryptonote::next_difficulty_fast_experimental(ts, repeated, 60), 0u);
  // The repeat is in the dropped entry: no effect.
  auto old_repeat = cd;
  old_repeat[0] = old_repeat[1];
  EXPECT_EQ(cryptonote::next_difficulty_fast_experimental(ts, old_repeat, 60), (work + 48) / 49);
}

TEST(Difficulty, Hex)
{
  EXPECT_EQ(cryptonote::hex(0), "0x0");
  EXPECT_EQ(cryptonote::hex(255), "0xff");
  EXPECT_EQ(cryptonote::hex(difficulty_type(1) << 64), "0x10000000000000000");
  EXPECT_EQ(cryptonote::hex(u128_max), "0x" + std::string(32, 'f'));
}

// Random histories against the big-integer model: out-of-order timestamps,
// work near the 128-bit limit, lists of unequal length.
TEST(Difficulty, AgreesWithModelOnRandomHistories)
{
  std::mt19937_64 rng(2024);
  std::ostringstream in;
  std::vector<difficulty_type> expected;
  const char *kinds[] = {"classic", "classic64", "fast"};
  for (int i = 0; i < 300; ++i)
  {
    const int kind = i % 3;
    // Many of the lengths sit at or next to 60 and 720, where the windows start to cut, so an
    // error of one entry shows.
    const std::size_t lengths[] = {0, 1, 2, 5, 49, 50, 51, 59, 60, 61, 100, 599, 600, 601, 719, 720, 721, 735};
    const std::size_t n = lengths[rng() % (sizeof(lengths) / sizeof(lengths[0]))];
    // About one case in eight gets a target of 0 or 1.
    const std::size_t target = rng() % 8 == 0 ? rng() % 2 : 1 + rng() % 240;
    std::vector<std::uint64_t> ts;
    std::uint64_t t = rng() % 1000000;
    const bool shuffled = rng() % 4 == 0;
    for (std::size_t k = 0; k < n; ++k)
    {
      t += rng() % 200;
      ts.push_back(shuffled ? t - rng() % 1000 : t);
    }
    const int scale = int(rng() % 4);
    std::vector<difficulty_type> cd;
    difficulty_type c = 0;
    for (std::size_t k = 0; k < n; ++k)
    {
      // Steps come in three sizes: up to 5000, below 2^104 and below 2^120. Long sums of the
      // largest can wrap past 2^128.
      difficulty_type step = scale == 0 ? 1 + rng() % 5000 : scale == 1 ? difficulty_type(rng()) << 40 : (difficulty_type(rng()) << 64 | rng()) >> 8;
      // A step of 0 repeats the cumulative value, which the fast form refuses inside its window.
      if (rng() % 50 == 0)
        step = 0;
      c += step;
      cd.push_back(c);
    }
    if (rng() % 10 == 0 && !cd.empty())
      cd.resize(rng() % cd.size());

    in << kinds[kind] << ' ' << target;
    put_list(in, ts);
    if (kind == 1)
    {
      // Only the low 64 bits are kept, and the model gets the same shortened values.
      std::vector<std::uint64_t> cd64(cd.begin(), cd.end());
      put_list(in, cd64);
      expected.push_back(cryptonote::next_difficulty_64(ts, cd64, target));
    }
    else
    {
      put_list(in, cd);
      expected.push_back(kind == 0 ? cryptonote::next_difficulty(ts, cd, target)
                                   : cryptonote::next_difficulty_fast_experimental(ts, cd, target));
    }
    in << '\n';
  }
  const auto answers = run_model(in.str());
  ASSERT_EQ(answers.size(), expected.size());
  const auto cases = in.str();
  // Splits the model's input into its lines again, so a failure can show the start of the case
  // that caused it.
  std::istringstream lines(cases);
  std::string line;
  for (std::size_t i = 0; i < expected.size() && std::getline(lines, line); ++i)
    EXPECT_EQ(dec(expected[i]), answers[i]) << line.substr(0, 200);
}
