// The Keccak-f[1600] implementations behind keccakf: portable, and on
// x86-64 one built for BMI1/BMI2 (and-not, rotate without a copy), chosen
// once at run time.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace crypto::keccak_impl
{
struct implementation
{
  const char *name;
  void (*permute)(uint64_t st[25], int rounds);
  // XORs each of `blocks` blocks of `rate_lanes` lanes into the state and
  // runs the full permutation after each.
  void (*absorb)(uint64_t st[25], const uint8_t *in, size_t blocks, size_t rate_lanes);
};

extern const implementation portable;
#if defined(__x86_64__)
#define VORN_KECCAK_X86 1
extern const implementation bmi2;
#endif

const implementation &best();
} // namespace crypto::keccak_impl
