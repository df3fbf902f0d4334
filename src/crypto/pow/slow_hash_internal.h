// Pieces of the slow hash that its two AES paths and the tests share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/pow/pow_memory.h"

namespace crypto_pow
{
// The exact result of the variant-2 square root step for an input:
// floor(2 * sqrt(2^64 + input)) - 2^33, by the double-precision shortcut.
uint64_t variant2_sqrt(uint64_t input);

bool cpu_has_aes();

// What one hash runs on: the thread's scratchpad, and its code block when
// generated code may be used (null: interpreter).
struct HashMemory
{
  uint8_t *scratchpad;
  JitBlock *jit;
};

void cn_slow_hash_software(const void *data, size_t length, char *hash, int variant, int prehashed,
                           uint64_t height, const HashMemory &mem);
void cn_slow_hash_hardware(const void *data, size_t length, char *hash, int variant, int prehashed,
                           uint64_t height, const HashMemory &mem);

// Test builds only (VORN_TEST_SEAMS objects): runs one hash on the calling thread's memory with the choices given
// rather than the process-wide ones read from the environment.
void cn_slow_hash_with(const void *data, size_t length, char *hash, int variant, int prehashed, uint64_t height,
                       bool hardware_aes, bool generated_code);

// The calling thread's scratchpad, or null when it has none.
const uint8_t *thread_scratchpad();
}  // namespace crypto_pow
