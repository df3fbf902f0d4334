/*
 * Generates random programs for chosen heights and checks their structure, then runs hand-made
 * single instructions through the interpreter. The generator is tested as a pure function of the
 * height, and its limits on registers and constants are checked for every instruction of each
 * program made here. A program is an array closed by a RET instruction, which both the length
 * helper and the interpreter test rely on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "crypto/pow/variant4_random_math.h"

namespace
{
int program_length(const v4_instruction *code)
{
  int n = 0;
  while (code[n].opcode != RET)
    ++n;
  return n;
}

TEST(RandomMath, ProgramsHaveTheRequiredShape)
{
  // The last start is the highest height, from which the addition wraps: for k = 1 it gives 7918.
  for (uint64_t height : {uint64_t(0), uint64_t(1), uint64_t(1806260), uint64_t(~0ULL)})
    for (uint64_t k = 0; k < 300; ++k)
    {
      const uint64_t h = height + k * 7919;
      v4_instruction code[V4_PROGRAM_SIZE];
      v4_random_math_init(code, h);
      const int n = program_length(code);
      ASSERT_GE(n, NUM_INSTRUCTIONS_MIN) << h;
      ASSERT_LE(n, NUM_INSTRUCTIONS_MAX) << h;
      // The OR is zero only if all three fields are, so the terminator must carry no operands.
      EXPECT_EQ(code[n].dst_index | code[n].src_index | code[n].C, 0u);
      bool reads_r8 = false;
      for (int i = 0; i < n; ++i)
      {
        const v4_instruction &op = code[i];
        ASSERT_LT(op.opcode, RET);
        ASSERT_LT(op.dst_index, 4);
        ASSERT_LE(op.src_index, 8);
        reads_r8 |= op.src_index == 8;
        if (op.opcode == ADD || op.opcode == SUB || op.opcode == XOR)
        {
          // With equal registers SUB and XOR would always give zero and wipe out the register's
          // value.
          EXPECT_NE(op.src_index, op.dst_index);
        }
        if (op.opcode != ADD)
        {
          EXPECT_EQ(op.C, 0u);
        }
        if (op.src_index == 8)
        {
          EXPECT_TRUE(op.opcode == ADD || op.opcode == SUB || op.opcode == XOR);
        }
      }
      EXPECT_TRUE(reads_r8) << h;
    }
}

TEST(RandomMath, ProgramDependsOnHeightOnly)
{
  v4_instruction a[V4_PROGRAM_SIZE], b[V4_PROGRAM_SIZE], c[V4_PROGRAM_SIZE];
  // Opposite fill patterns make a field that the generator leaves unwritten show up as a
  // difference between a and b.
  std::memset(a, 0, sizeof(a));
  std::memset(b, 0xFF, sizeof(b));
  v4_random_math_init(a, 123456);
  v4_random_math_init(b, 123456);
  v4_random_math_init(c, 123457);
  const int n = program_length(a);
  ASSERT_EQ(n, program_length(b));
  for (int i = 0; i <= n; ++i)
  {
    EXPECT_EQ(a[i].opcode, b[i].opcode);
    EXPECT_EQ(a[i].dst_index, b[i].dst_index);
    EXPECT_EQ(a[i].src_index, b[i].src_index);
    EXPECT_EQ(a[i].C, b[i].C);
  }
  // Equal lengths are settled first, so the loop never reads c past its own terminator.
  bool differs = program_length(c) != n;
  for (int i = 0; i < n && !differs; ++i)
    differs = a[i].opcode != c[i].opcode || a[i].dst_index != c[i].dst_index || a[i].src_index != c[i].src_index;
  EXPECT_TRUE(differs);
}

struct Case
{
  const char *name;
  v4_instruction op;
  uint32_t before[9];
  uint32_t after0;
};

TEST(RandomMath, InterpreterOperations)
{
  // Registers left out of a list start at zero. Results are kept to 32 bits: 0x10001 squared is
  // 0x100020001, stored as 0x20001, and 10 + 5 + 0xFFFFFFFF gives 14. Rotation counts are taken
  // modulo 32, so 33 rotates by 1 and 32 leaves the value as it was.
  const Case cases[] = {
      {"mul", {MUL, 0, 5, 0}, {7, 0, 0, 0, 0, 6}, 42},
      {"mul_square", {MUL, 0, 0, 0}, {0x10001}, 0x20001},
      {"add_constant", {ADD, 0, 8, 0xFFFFFFFF}, {10, 0, 0, 0, 0, 0, 0, 0, 5}, 14},
      {"sub_wraps", {SUB, 0, 4, 0}, {1, 0, 0, 0, 2}, 0xFFFFFFFF},
      {"ror_count_mod_32", {ROR, 0, 4, 0}, {0x80000001, 0, 0, 0, 33}, 0xC0000000},
      {"rol_zero", {ROL, 0, 4, 0}, {0x12345678, 0, 0, 0, 32}, 0x12345678},
      {"rol_by_self", {ROL, 0, 0, 0}, {0x80000001}, 0x00000003},
      {"xor", {XOR, 0, 8, 0}, {0xF0F0F0F0, 0, 0, 0, 0, 0, 0, 0, 0xFF00FF00}, 0x0FF00FF0},
  };
  for (const auto &c : cases)
  {
    v4_instruction code[2] = {c.op, {RET, 0, 0, 0}};
    uint32_t r[9];
    std::memcpy(r, c.before, sizeof(r));
    v4_random_math(code, r);
    EXPECT_EQ(r[0], c.after0) << c.name;
    for (int i = 1; i < 9; ++i)
      EXPECT_EQ(r[i], c.before[i]) << c.name;
  }
}
}  // namespace
