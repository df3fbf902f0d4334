/*
 * Checks the machine code generated for random-math programs, first as bytes and then by running
 * it. generate writes a program to a plain buffer and returns its hex, which is compared with a
 * fixed prologue, body and epilogue. ExecutableBlock places a program in executable memory, where
 * its effect on nine 32-bit registers must equal that of the interpreter v4_random_math. A block
 * is used in order: runnable(), load() returning true, then run().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "crypto/pow/CryptonightR_JIT.h"
#include "crypto/pow/pow_memory.h"
#include "crypto_pow/hex.h"

namespace
{
using crypto_pow::JitBlock;
using crypto_pow_test::hex;

// Owns one block from construction to destruction. Allocation may end in mode none, so ask
// runnable() before loading.
class ExecutableBlock
{
public:
  ExecutableBlock() : block_(crypto_pow::jit_block_alloc()) {}
  ~ExecutableBlock() { crypto_pow::jit_block_free(block_); }

  crypto_pow::JitMode mode() const { return block_.mode; }
  bool runnable() const { return block_.mode != crypto_pow::JitMode::none; }

  // Generates the program; false when it does not fit.
  bool load(const v4_instruction *code)
  {
    if (!crypto_pow::jit_block_begin_write(block_))
      return false;
    const int rc = v4_generate_JIT_code(code, block_.code, crypto_pow::kJitCodeSize);
    // Writing is ended before rc is looked at, so this step is taken even when generation failed.
    return crypto_pow::jit_block_end_write(block_) && rc == 0;
  }

  void run(uint32_t *r) const { reinterpret_cast<v4_random_math_JIT_func>(block_.code)(r); }

private:
  JitBlock block_;
};

std::string generate(std::vector<v4_instruction> prog, size_t size = 4096, int *rc_out = nullptr)
{
  // The terminating RET is added here, so callers pass only the body.
  prog.push_back({RET, 0, 0, 0});
  // The filler 0xEE marks where output stops. A program whose code contains that byte would be cut
  // short in the result, so test programs must not produce it.
  std::vector<uint8_t> buf(size + 1, 0xEE);
  const int rc = v4_generate_JIT_code(prog.data(), buf.data(), size);
  if (rc_out)
    *rc_out = rc;
  size_t used = 0;
  while (used < size && buf[used] != 0xEE)
    ++used;
  return hex(buf.data(), used);
}

// 45 bytes; with the 23 of the epilogue that makes the 68 of an empty program.
const std::string kPrologue = "4c8bd753554157" "4c8bdc" "418b1a" "418b7204" "418b7a08" "418b6a0c" "418b6210"
                              "458b7a14" "418b4218" "418b521c" "458b4a20";
const std::string kEpilogue = "498be3" "41891a" "41897204" "41897a08" "41896a0c" "415f" "5d" "5b" "c3";

TEST(CryptonightRJit, EmptyProgramAndBufferLimits)
{
  EXPECT_EQ(generate({}), kPrologue + kEpilogue);
  EXPECT_EQ((kPrologue + kEpilogue).size(), 2u * 68);

  int rc = 0;
  // One byte short of the prologue, so nothing is written. At 67 the prologue fits but the
  // epilogue does not: a piece is written whole or not at all.
  EXPECT_EQ(generate({}, 44, &rc), "");
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(generate({}, 67, &rc), kPrologue);
  EXPECT_EQ(rc, -1);
  generate({}, 68, &rc);
  EXPECT_EQ(rc, 0);
}

TEST(CryptonightRJit, InstructionBytes)
{
  struct Case
  {
    const char *name;
    std::vector<v4_instruction> prog;
    std::string body;
  };
  // ADD becomes a register addition followed by a constant addition, the constant lowest byte
  // first: 0x01020304 appears as 04030201. A constant of zero is still emitted.
  const Case cases[] = {
      {"add_r8_into_r2", {{ADD, 2, 8, 0x01020304}}, "4401cf81c704030201"},
      {"add_constant_zero", {{ADD, 0, 1, 0}}, "01f381c300000000"},
      {"add_constant_max", {{ADD, 0, 1, 0x7FFFFFFF}}, "01f381c3ffffff7f"},
      {"mul_square", {{MUL, 1, 1, 0}}, "0faff6"},
      {"mul_by_r5", {{MUL, 0, 5, 0}}, "410fafdf"},
      {"sub_r8", {{SUB, 3, 8, 0}}, "4429cd"},
      {"xor_r6", {{XOR, 0, 6, 0}}, "31c3"},
      // ecx loaded from r15d once for both rotations.
      {"shared_rotation_load", {{ROR, 0, 5, 0}, {ADD, 1, 2, 0}, {ROL, 3, 5, 0}},
       "4489f9" "d3cb" "01fe81c600000000" "d3c5"},
      // The first rotation changes its own source: reload.
      {"rotation_of_source", {{ROR, 1, 1, 0}, {ROL, 0, 1, 0}}, "89f1" "d3ce" "89f1" "d3c3"},
      // The addition changes the source: reload.
      {"source_changed", {{ROR, 0, 2, 0}, {ADD, 2, 3, 0}, {ROL, 1, 2, 0}},
       "89f9" "d3cb" "01ef81c700000000" "89f9" "d3c6"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(generate(c.prog), kPrologue + c.body + kEpilogue) << c.name;
}

TEST(CryptonightRJit, LongestProgramFits)
{
  std::vector<v4_instruction> prog;
  for (int i = 0; i < NUM_INSTRUCTIONS_MAX; ++i)
    prog.push_back({ADD, uint8_t(i % 4), uint8_t(i % 2 ? 5 : 8), uint32_t(i)});
  int rc = -1;
  // Sources 5 and 8 need the longer register form, so each ADD takes 3 + 6 = 9 bytes: 70 * 9 + 68
  // = 698. A buffer of 697 is then one byte too small.
  EXPECT_EQ(generate(prog, 4096, &rc).size(), 2u * 698);
  EXPECT_EQ(rc, 0);
  generate(prog, 697, &rc);
  EXPECT_EQ(rc, -1);
}

// The generated code must compute what the interpreter computes, for the
// programs of many heights and random register values.
TEST(CryptonightRJit, GeneratedCodeEqualsInterpreter)
{
  ExecutableBlock block;
  if (!block.runnable())
    GTEST_SKIP() << "no executable memory";
  std::mt19937_64 rng(2024);
  for (int trial = 0; trial < 3000; ++trial)
  {
    // Heights 0 to 999 in turn, then random 64-bit ones.
    const uint64_t height = trial < 1000 ? uint64_t(trial) : rng();
    v4_instruction code[V4_PROGRAM_SIZE];
    v4_random_math_init(code, height);
    ASSERT_TRUE(block.load(code));
    for (int run = 0; run < 4; ++run)
    {
      uint32_t a[9], b[9];
      for (auto &x : a)
        x = static_cast<uint32_t>(rng());
      // Puts register 4 in 32 to 63, for example 5 becomes 37, so that a rotation by it has a
      // count above 31, which both sides must reduce alike.
      if (run == 1)
        a[4] = 32 + (a[4] & 31);
      std::memcpy(b, a, sizeof(a));
      v4_random_math(code, a);
      block.run(b);
      // All nine words are compared, so a stray write to any register is noticed too.
      ASSERT_EQ(0, std::memcmp(a, b, sizeof(a))) << "height " << height;
    }
  }
}

TEST(CryptonightRJit, EmptyProgramLeavesRegisters)
{
  ExecutableBlock block;
  if (!block.runnable())
    GTEST_SKIP() << "no executable memory";
  const v4_instruction code[1] = {{RET, 0, 0, 0}};
  ASSERT_TRUE(block.load(code));
  uint32_t r[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, copy[9];
  std::memcpy(copy, r, sizeof(r));
  block.run(r);
  EXPECT_EQ(0, std::memcmp(r, copy, sizeof(r)));
}
}  // namespace

namespace
{
// Without writable-and-executable memory the block is switched between
// writing and running, and the code it holds still runs.
TEST(CryptonightRJit, SwitchedBlockRuns)
{
  // The policy has to be in force when the block is allocated. It is restored at once, before any
  // assertion can leave the test early, so later tests allocate normally.
  crypto_pow::set_exec_policy_for_testing(crypto_pow::ExecPolicy::no_write_and_execute);
  ExecutableBlock block;
  crypto_pow::set_exec_policy_for_testing(crypto_pow::ExecPolicy::normal);
  ASSERT_EQ(block.mode(), crypto_pow::JitMode::toggled);
  v4_instruction code[V4_PROGRAM_SIZE];
  // The second load comes after a run, so the block has to be switched back from running to
  // writing.
  for (uint64_t height : {1u, 2u})
  {
    v4_random_math_init(code, height);
    ASSERT_TRUE(block.load(code));
    uint32_t a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, b[9];
    std::memcpy(b, a, sizeof(a));
    v4_random_math(code, a);
    block.run(b);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof(a)));
  }
}
}  // namespace
