// The original ChaCha stream cipher: 64-bit block counter, 64-bit nonce.
// chacha20 for everything written; chacha8 only to read older files.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define CHACHA_KEY_SIZE 32
#define CHACHA_IV_SIZE 8

#ifdef __cplusplus
extern "C" {
#endif

// cipher = data XOR key stream; cipher may be data. Length 0 writes nothing.
void chacha8(const void *data, size_t length, const uint8_t *key, const uint8_t *iv, char *cipher);
void chacha20(const void *data, size_t length, const uint8_t *key, const uint8_t *iv, char *cipher);

// The shared core, starting at the given block counter (0 for the two above).
void chacha_rounds(unsigned rounds, const void *data, size_t length, const uint8_t *key, const uint8_t *iv,
                   uint64_t counter, char *cipher);

#ifdef __cplusplus
}

#include <array>

#include "hoxa/memwipe.h"
#include "hoxa/mlocker.h"

namespace crypto
{
using chacha_key = hoxa::mlocked<tools::scrubbed<std::array<unsigned char, CHACHA_KEY_SIZE>>>;

#pragma pack(push, 1)
struct chacha_iv
{
  uint8_t data[CHACHA_IV_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(chacha_key) == CHACHA_KEY_SIZE && sizeof(chacha_iv) == CHACHA_IV_SIZE, "raw cipher inputs");

inline void chacha8(const void *data, size_t length, const chacha_key &key, const chacha_iv &iv, char *cipher)
{
  ::chacha8(data, length, key.data(), iv.data, cipher);
}

inline void chacha20(const void *data, size_t length, const chacha_key &key, const chacha_iv &iv, char *cipher)
{
  ::chacha20(data, length, key.data(), iv.data, cipher);
}
} // namespace crypto
#endif
