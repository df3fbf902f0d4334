/*
 * Sets up the sixteen-word ChaCha state and passes it to the implementation picked for the
 * processor. chacha8 and chacha20 differ only in the round count and both start at block 0.
 */
#include "crypto/chacha.h"

#include "crypto/chacha/chacha_impl.h"
#include "hoxa/memwipe.h"

namespace
{
// Reads little-endian on any host: bytes 01 02 03 04 give 0x04030201.
inline uint32_t load32(const uint8_t *p)
{
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

const crypto::chacha_impl::implementation &choose()
{
#ifdef VORN_CHACHA_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2"))
    return crypto::chacha_impl::avx2;
  return crypto::chacha_impl::sse2;
#else
  return crypto::chacha_impl::portable;
#endif
}
} // namespace

namespace crypto::chacha_impl
{
const implementation &best()
{
  // The static reference is initialised once, even when several threads make the first call.
  static const implementation &chosen = choose();
  return chosen;
}
} // namespace crypto::chacha_impl

extern "C" void chacha_rounds(unsigned rounds, const void *data, size_t length, const uint8_t *key, const uint8_t *iv,
                              uint64_t counter, char *cipher)
{
  if (length == 0)
    return;
  static const char sigma[] = "expand 32-byte k";
  uint32_t state[16];
  for (int i = 0; i < 4; ++i)
    state[i] = load32(reinterpret_cast<const uint8_t *>(sigma) + 4 * i);
  for (int i = 0; i < 8; ++i)
    state[4 + i] = load32(key + 4 * i);
  // The counter is split low word first: 0x100000002 gives 2 here and 1 in the next word.
  state[12] = static_cast<uint32_t>(counter);
  state[13] = static_cast<uint32_t>(counter >> 32);
  state[14] = load32(iv);
  state[15] = load32(iv + 4);
  crypto::chacha_impl::best().stream_xor(rounds, state, static_cast<const uint8_t *>(data),
                                         reinterpret_cast<uint8_t *>(cipher), length);
  // The state contains the key words, so it must not stay on the stack.
  memwipe(state, sizeof(state));
}

extern "C" void chacha8(const void *data, size_t length, const uint8_t *key, const uint8_t *iv, char *cipher)
{
  chacha_rounds(8, data, length, key, iv, 0, cipher);
}

extern "C" void chacha20(const void *data, size_t length, const uint8_t *key, const uint8_t *iv, char *cipher)
{
  chacha_rounds(20, data, length, key, iv, 0, cipher);
}
