// Eight blocks at once, one state word of each block per 32-bit lane;
// what is left under eight blocks goes to the SSE2 code.
#include <immintrin.h>
#include <string.h>

#include "crypto/chacha/chacha_impl.h"
#include "hoxa/memwipe.h"

namespace
{
template <int N> inline __m256i rotl(__m256i v)
{
  return _mm256_or_si256(_mm256_slli_epi32(v, N), _mm256_srli_epi32(v, 32 - N));
}

template <> inline __m256i rotl<16>(__m256i v)
{
  const __m256i m = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6, 7, 4, 5, 10,
                                     11, 8, 9, 14, 15, 12, 13);
  return _mm256_shuffle_epi8(v, m);
}

template <> inline __m256i rotl<8>(__m256i v)
{
  const __m256i m = _mm256_setr_epi8(3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14, 3, 0, 1, 2, 7, 4, 5, 6, 11, 8,
                                     9, 10, 15, 12, 13, 14);
  return _mm256_shuffle_epi8(v, m);
}

inline void quarter(__m256i &a, __m256i &b, __m256i &c, __m256i &d)
{
  a = _mm256_add_epi32(a, b);
  d = rotl<16>(_mm256_xor_si256(d, a));
  c = _mm256_add_epi32(c, d);
  b = rotl<12>(_mm256_xor_si256(b, c));
  a = _mm256_add_epi32(a, b);
  d = rotl<8>(_mm256_xor_si256(d, a));
  c = _mm256_add_epi32(c, d);
  b = rotl<7>(_mm256_xor_si256(b, c));
}

inline void xor_store(const uint8_t *in, uint8_t *out, size_t at, __m256i v)
{
  const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + at));
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + at), _mm256_xor_si256(m, v));
}

// The state with one block per lane: words broadcast, the 64-bit counter
// of lane i at counter + i.
inline void spread(const uint32_t state[16], __m256i s[16])
{
  for (int i = 0; i < 16; ++i)
    s[i] = _mm256_set1_epi32(static_cast<int>(state[i]));
  const uint64_t c = uint64_t{state[13]} << 32 | state[12];
  uint32_t lo[8], hi[8];
  for (int i = 0; i < 8; ++i)
  {
    lo[i] = static_cast<uint32_t>(c + i);
    hi[i] = static_cast<uint32_t>((c + i) >> 32);
  }
  s[12] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lo));
  s[13] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(hi));
}

// Every lane's counter moves on by the lane count, carrying into the high word.
inline void step_counters(__m256i s[16])
{
  const __m256i bias = _mm256_set1_epi32(static_cast<int>(0x80000000u));
  const __m256i lo = _mm256_add_epi32(s[12], _mm256_set1_epi32(8));
  // Unsigned "new < old" by comparing with the sign bit flipped.
  const __m256i wrapped = _mm256_cmpgt_epi32(_mm256_xor_si256(s[12], bias), _mm256_xor_si256(lo, bias));
  s[13] = _mm256_sub_epi32(s[13], wrapped);
  s[12] = lo;
}

// Key stream of blocks counter .. counter+7 XORed into 512 bytes.
void eight_blocks(unsigned rounds, const __m256i s[16], const uint8_t *in, uint8_t *out)
{
  __m256i x[16];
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
  // Per group of four words: rows j hold block j in the low half and
  // block j+4 in the high half.
  __m256i rows[4][4];
  for (int g = 0; g < 4; ++g)
  {
    const __m256i a = _mm256_add_epi32(x[4 * g], s[4 * g]), b = _mm256_add_epi32(x[4 * g + 1], s[4 * g + 1]);
    const __m256i cc = _mm256_add_epi32(x[4 * g + 2], s[4 * g + 2]), d = _mm256_add_epi32(x[4 * g + 3], s[4 * g + 3]);
    const __m256i t0 = _mm256_unpacklo_epi32(a, b), t1 = _mm256_unpacklo_epi32(cc, d);
    const __m256i t2 = _mm256_unpackhi_epi32(a, b), t3 = _mm256_unpackhi_epi32(cc, d);
    rows[g][0] = _mm256_unpacklo_epi64(t0, t1);
    rows[g][1] = _mm256_unpackhi_epi64(t0, t1);
    rows[g][2] = _mm256_unpacklo_epi64(t2, t3);
    rows[g][3] = _mm256_unpackhi_epi64(t2, t3);
  }
  for (int j = 0; j < 4; ++j)
    for (int h = 0; h < 2; ++h)
    {
      const size_t lowblock = 64 * static_cast<size_t>(j) + 32 * static_cast<size_t>(h);
      xor_store(in, out, lowblock, _mm256_permute2x128_si256(rows[2 * h][j], rows[2 * h + 1][j], 0x20));
      xor_store(in, out, lowblock + 256, _mm256_permute2x128_si256(rows[2 * h][j], rows[2 * h + 1][j], 0x31));
    }
}

void stream_xor(unsigned rounds, uint32_t state[16], const uint8_t *in, uint8_t *out, size_t length)
{
  if (length >= 512)
  {
    __m256i s[16];
    spread(state, s);
    uint64_t blocks = 0;
    for (; length >= 512; length -= 512, in += 512, out += 512, blocks += 8)
    {
      eight_blocks(rounds, s, in, out);
      step_counters(s);
    }
    memwipe(s, sizeof(s));
    crypto::chacha_impl::advance_counter(state, blocks);
  }
  if (length > 0)
    crypto::chacha_impl::sse2.stream_xor(rounds, state, in, out, length);
}
} // namespace

namespace crypto::chacha_impl
{
const implementation avx2{"avx2", stream_xor};
}
