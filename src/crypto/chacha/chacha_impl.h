// The ChaCha key-stream implementations behind chacha_rounds: a portable
// one and, on x86-64, SSE2 (every such processor) and AVX2 (chosen at run
// time). Each is its own file built with its own flags only.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace crypto::chacha_impl
{
// out = in XOR key stream for `length` bytes, starting from `state`
// (constants, key, 64-bit block counter in words 12-13, nonce). The counter
// is left past the last block used; out may be in.
using stream_xor_fn = void (*)(unsigned rounds, uint32_t state[16], const uint8_t *in, uint8_t *out, size_t length);

struct implementation
{
  const char *name;
  stream_xor_fn stream_xor;
};

extern const implementation portable;
#if defined(__x86_64__)
#define VORN_CHACHA_X86 1
extern const implementation sse2;
extern const implementation avx2;
#endif

// The one chosen for this processor, picked once.
const implementation &best();

inline void advance_counter(uint32_t state[16], uint64_t blocks)
{
  const uint64_t c = (uint64_t{state[13]} << 32 | state[12]) + blocks;
  state[12] = static_cast<uint32_t>(c);
  state[13] = static_cast<uint32_t>(c >> 32);
}
} // namespace crypto::chacha_impl
