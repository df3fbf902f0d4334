// Four blocks at once, one state word of each block per 32-bit lane.
#include <emmintrin.h>
#include <string.h>

#include "crypto/chacha/chacha_impl.h"
#include "hoxa/memwipe.h"

namespace
{
template <int N> inline __m128i rotl(__m128i v)
{
  return _mm_or_si128(_mm_slli_epi32(v, N), _mm_srli_epi32(v, 32 - N));
}

template <> inline __m128i rotl<16>(__m128i v)
{
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
}

inline void quarter(__m128i &a, __m128i &b, __m128i &c, __m128i &d)
{
  a = _mm_add_epi32(a, b);
  d = rotl<16>(_mm_xor_si128(d, a));
  c = _mm_add_epi32(c, d);
  b = rotl<12>(_mm_xor_si128(b, c));
  a = _mm_add_epi32(a, b);
  d = rotl<8>(_mm_xor_si128(d, a));
  c = _mm_add_epi32(c, d);
  b = rotl<7>(_mm_xor_si128(b, c));
}

// The state with one block per lane: words broadcast, the 64-bit counter
// of lane i at counter + i.
inline void spread(const uint32_t state[16], __m128i s[16])
{
  for (int i = 0; i < 16; ++i)
    s[i] = _mm_set1_epi32(static_cast<int>(state[i]));
  const uint64_t c = uint64_t{state[13]} << 32 | state[12];
  uint32_t lo[4], hi[4];
  for (int i = 0; i < 4; ++i)
  {
    lo[i] = static_cast<uint32_t>(c + i);
    hi[i] = static_cast<uint32_t>((c + i) >> 32);
  }
  s[12] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lo));
  s[13] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hi));
}

// Every lane's counter moves on by the lane count, carrying into the high word.
inline void step_counters(__m128i s[16])
{
  const __m128i bias = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128i lo = _mm_add_epi32(s[12], _mm_set1_epi32(4));
  // Unsigned "new < old" by comparing with the sign bit flipped.
  const __m128i wrapped = _mm_cmpgt_epi32(_mm_xor_si128(s[12], bias), _mm_xor_si128(lo, bias));
  s[13] = _mm_sub_epi32(s[13], wrapped);
  s[12] = lo;
}

// Key stream of blocks counter .. counter+3 XORed into 256 bytes.
inline void four_blocks(unsigned rounds, const __m128i s[16], const uint8_t *in, uint8_t *out)
{
  __m128i x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = s[i];
  for (unsigned r = 0; r < rounds; r += 2)
  {
    quarter(x[0], x[4], x[8], x[12]);
    quarter(x[1], x[5], x[9], x[13]);
    quarter(x[2], x[6], x[10], x[14]);
    quarter(x[3], x[7], x[11], x[15]);
    quarter(x[0], x[5], x[10], x[15]);
    quarter(x[1], x[6], x[11], x[12]);
    quarter(x[2], x[7], x[8], x[13]);
    quarter(x[3], x[4], x[9], x[14]);
  }
  for (int g = 0; g < 4; ++g)
  {
    const __m128i a = _mm_add_epi32(x[4 * g], s[4 * g]), b = _mm_add_epi32(x[4 * g + 1], s[4 * g + 1]);
    const __m128i cc = _mm_add_epi32(x[4 * g + 2], s[4 * g + 2]), d = _mm_add_epi32(x[4 * g + 3], s[4 * g + 3]);
    const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(cc, d);
    const __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(cc, d);
    const __m128i r[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_unpacklo_epi64(t2, t3),
                          _mm_unpackhi_epi64(t2, t3)};
    for (int j = 0; j < 4; ++j)
    {
      const size_t at = 64 * static_cast<size_t>(j) + 16 * static_cast<size_t>(g);
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + at));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at), _mm_xor_si128(v, r[j]));
    }
  }
}

void stream_xor(unsigned rounds, uint32_t state[16], const uint8_t *in, uint8_t *out, size_t length)
{
  const uint64_t blocks = (uint64_t{length} + 63) / 64;
  __m128i s[16];
  spread(state, s);
  for (; length >= 256; length -= 256, in += 256, out += 256)
  {
    four_blocks(rounds, s, in, out);
    step_counters(s);
  }
  if (length > 0)
  {
    // The tail goes through a scratch copy so no byte past the end is touched.
    uint8_t tail[256];
    memcpy(tail, in, length);
    four_blocks(rounds, s, tail, tail);
    memcpy(out, tail, length);
    memwipe(tail, sizeof(tail));
  }
  memwipe(s, sizeof(s));
  crypto::chacha_impl::advance_counter(state, blocks);
}
} // namespace

namespace crypto::chacha_impl
{
const implementation sse2{"sse2", stream_xor};
}
