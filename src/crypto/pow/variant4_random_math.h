// The random-math programs of CryptonightR: drawn from the block height,
// run once per main-loop iteration on nine 32-bit registers.
#pragma once

#include <cstddef>
#include <cstdint>

enum V4_InstructionList : uint8_t
{
  MUL = 0,
  ADD = 1,
  SUB = 2,
  ROR = 3,
  ROL = 4,
  XOR = 5,
  RET = 6,
  V4_INSTRUCTION_COUNT = RET,
};

struct v4_instruction
{
  uint8_t opcode;
  uint8_t dst_index;
  uint8_t src_index;
  uint32_t C;
};

constexpr int NUM_INSTRUCTIONS_MIN = 60;
constexpr int NUM_INSTRUCTIONS_MAX = 70;
// Room for the longest program and its end record.
constexpr size_t V4_PROGRAM_SIZE = NUM_INSTRUCTIONS_MAX + 1;
constexpr size_t V4_REGISTER_COUNT = 9;

// Fills the program for the height; the end record marks its length.
void v4_random_math_init(v4_instruction *code, uint64_t height);

// Runs the program on r[0..8]; only r[0..3] change.
void v4_random_math(const v4_instruction *code, uint32_t *r);
