// The proof-of-work hashes against vectors from an independent Python model
// written from the published algorithms (data/pow_model.py, which checks
// itself against the designers' digests before writing data/pow_vectors.txt).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/pow/hash_extra.h"
#include "crypto/pow/slow_hash_internal.h"
#include "crypto/pow/variant4_random_math.h"
#include "crypto_pow/hex.h"

namespace
{
using crypto_pow_test::hex;
using crypto_pow_test::unhex;

// Returns the lines whose first word equals `kind`, split at whitespace, with the kind kept at
// index 0. Blank lines are dropped by the empty check before f[0] is read. An empty result is
// itself a failure, since otherwise a mistyped kind or an unreadable file would let the callers'
// loops pass without checking anything.
std::vector<std::vector<std::string>> vectors(const std::string &kind)
{
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/crypto_pow/data/pow_vectors.txt");
  EXPECT_TRUE(in.good());
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line))
  {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;)
      f.push_back(w);
    if (!f.empty() && f[0] == kind)
      out.push_back(f);
  }
  EXPECT_FALSE(out.empty()) << kind;
  return out;
}
}  // namespace

TEST(ModelVectors, FinalHashesOnLongInputs)
{
  const std::map<std::string, extra_hash_fn> fns = {
      {"blake", hash_extra_blake}, {"groestl", hash_extra_groestl}, {"jh", hash_extra_jh}, {"skein", hash_extra_skein}};
  for (const auto &v : vectors("final"))
  {
    // The words are the kind, the function name, the input in hex and the expected digest; the
    // indexing below relies on all four.
    ASSERT_EQ(v.size(), 4u);
    const std::vector<uint8_t> in = unhex(v[2]);
    char out[32];
    fns.at(v[1])(in.data(), in.size(), out);
    EXPECT_EQ(hex(out, 32), v[3]) << v[1] << " of " << in.size() << " bytes";
  }
}

TEST(ModelVectors, RandomMathPrograms)
{
  for (const auto &v : vectors("program"))
  {
    const uint64_t height = std::stoull(v[1]);
    v4_instruction code[V4_PROGRAM_SIZE];
    v4_random_math_init(code, height);
    std::ostringstream got;
    size_t n = 0;
    // RET is the only thing that ends this loop, so the program must contain one; n ends as the
    // number of instructions before it.
    for (; code[n].opcode != RET; ++n)
      got << (n ? " " : "") << int(code[n].opcode) << ' ' << int(code[n].dst_index) << ' ' << int(code[n].src_index)
          << ' ' << code[n].C;
    std::string expected;
    for (size_t i = 2; i < v.size(); ++i)
      expected += (i > 2 ? " " : "") + v[i];
    EXPECT_EQ(got.str(), expected) << "height " << height;
    // Each instruction is four words, after the kind and the height: 60 instructions make a line
    // of 242 words.
    EXPECT_EQ(n * 4, v.size() - 2);
  }
}

// Every variant on both AES paths, and CryptonightR with the interpreter and
// with generated code.
TEST(ModelVectors, SlowHashVariants)
{
  for (const auto &v : vectors("slow"))
  {
    const int variant = std::stoi(v[1]);
    const uint64_t height = std::stoull(v[2]);
    const std::vector<uint8_t> in = unhex(v[3]);
    for (const bool hw : {false, true})
    {
      if (hw && !crypto_pow::cpu_has_aes())
        continue;
      for (const bool jit : {false, true})
      {
        // Below variant 4 there is no random program to generate code for, so a second pass would
        // repeat the first.
        if (jit && variant < 4)
          continue;
        char out[32];
        crypto_pow::cn_slow_hash_with(in.data(), in.size(), out, variant, 0, height, hw, jit);
        EXPECT_EQ(hex(out, 32), v[4]) << "variant " << variant << " height " << height << (hw ? " aes" : " soft")
                                      << (jit ? " jit" : "");
      }
    }
  }
}
