// The slow hash with the processor's AES instructions; this unit alone is
// built with them enabled and runs only where CPUID reports them.
#include <wmmintrin.h>

#include "crypto/pow/slow_hash.h"
#include "crypto/pow/slow_hash_core.h"

namespace
{
// Each word of x exclusive-ored with all words below it.
inline __m128i prefix_xor(__m128i x)
{
  __m128i t = _mm_slli_si128(x, 4);
  x = _mm_xor_si128(x, t);
  t = _mm_slli_si128(t, 4);
  x = _mm_xor_si128(x, t);
  t = _mm_slli_si128(t, 4);
  return _mm_xor_si128(x, t);
}

inline __m128i assist_even(__m128i t1, __m128i t2)
{
  return _mm_xor_si128(prefix_xor(t1), _mm_shuffle_epi32(t2, 0xFF));
}

inline __m128i assist_odd(__m128i t1, __m128i t3)
{
  return _mm_xor_si128(prefix_xor(t3), _mm_shuffle_epi32(_mm_aeskeygenassist_si128(t1, 0x00), 0xAA));
}

void expand(const uint8_t *key, __m128i *ek)
{
  __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key));
  __m128i t3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(key + 16));
  ek[0] = t1;
  ek[1] = t3;
  // The immediate of the assist instruction must be a constant.
#define VORN_EXPAND_PAIR(i, rcon)                                    \
  t1 = assist_even(t1, _mm_aeskeygenassist_si128(t3, rcon));       \
  ek[i] = t1;                                                      \
  if (i + 1 < 11)                                                  \
  {                                                                \
    t3 = assist_odd(t1, t3);                                       \
    ek[i + 1] = t3;                                                \
  }
  VORN_EXPAND_PAIR(2, 0x01)
  VORN_EXPAND_PAIR(4, 0x02)
  VORN_EXPAND_PAIR(6, 0x04)
  VORN_EXPAND_PAIR(8, 0x08)
  VORN_EXPAND_PAIR(10, 0x10)
#undef VORN_EXPAND_PAIR
}

class HardwareAes
{
public:
  ~HardwareAes() { wipe(); }

  void set_key(const uint8_t *key) { expand(key, keys_); }

  void pseudo_rounds(uint8_t *text) const
  {
    __m128i x[8];
    for (int k = 0; k < 8; ++k)
      x[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16 * k));
    for (int r = 0; r < 10; ++r)
      for (int k = 0; k < 8; ++k)
        x[k] = _mm_aesenc_si128(x[k], keys_[r]);
    for (int k = 0; k < 8; ++k)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(text + 16 * k), x[k]);
  }

  static void round(const uint8_t *in, uint8_t *out, const uint8_t *key)
  {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                     _mm_aesenc_si128(x, _mm_loadu_si128(reinterpret_cast<const __m128i *>(key))));
  }

  void wipe() { explicit_bzero(keys_, sizeof(keys_)); }

private:
  __m128i keys_[11];
};
}  // namespace

extern "C" void aes_expand_key(const uint8_t *key, uint8_t *expanded_key)
{
  __m128i ek[11];
  expand(key, ek);
  std::memcpy(expanded_key, ek, sizeof(ek));
  explicit_bzero(ek, sizeof(ek));
}

namespace crypto_pow
{
void cn_slow_hash_hardware(const void *data, size_t length, char *hash, int variant, int prehashed,
                           uint64_t height, const HashMemory &mem)
{
  cn_core<HardwareAes>(data, length, hash, variant, prehashed, height, mem);
}
}  // namespace crypto_pow
