// Translates a CryptonightR program into x86-64 machine code.
#pragma once

#include <cstddef>

#include "crypto/pow/variant4_random_math.h"

// The generated function takes the address of the nine registers (System V
// calling convention) and writes r0..r3 back.
using v4_random_math_JIT_func = void (*)(uint32_t *registers);

// 0 when the whole function was written, -1 when it does not fit.
int v4_generate_JIT_code(const v4_instruction *code, void *buf, size_t buf_size);
