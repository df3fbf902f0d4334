#include "crypto/pow/skein.h"

#include <cstring>

namespace
{
constexpr uint64_t kKeyScheduleParity = 0x1BD11BDAA9FC1A22ULL;
constexpr uint64_t kTypeConfig = 4, kTypeMessage = 48, kTypeOutput = 63;
constexpr uint64_t kFlagFirst = 1ULL << 62, kFlagFinal = 1ULL << 63;

constexpr unsigned rot512[8][4] = {{46, 36, 19, 37}, {33, 27, 14, 42}, {17, 49, 36, 39}, {44, 9, 54, 56},
                                   {39, 30, 34, 24}, {13, 50, 10, 17}, {25, 29, 39, 43}, {8, 35, 56, 22}};
constexpr unsigned perm512[8] = {2, 1, 4, 7, 6, 5, 0, 3};

constexpr unsigned rot1024[8][8] = {
    {24, 13, 8, 47, 8, 17, 22, 37},   {38, 19, 10, 55, 49, 18, 23, 52}, {33, 4, 51, 13, 34, 41, 59, 17},
    {5, 20, 48, 41, 47, 28, 16, 25},  {41, 9, 37, 31, 12, 47, 44, 30},  {16, 34, 56, 51, 4, 53, 42, 41},
    {31, 44, 47, 46, 19, 42, 44, 25}, {9, 48, 35, 52, 23, 31, 37, 20}};
constexpr unsigned perm1024[16] = {0, 9, 2, 13, 6, 11, 4, 15, 10, 7, 12, 3, 14, 5, 8, 1};

inline uint64_t rotl(uint64_t x, unsigned n) { return (x << n) | (x >> (64 - n)); }

inline uint64_t load_le64(const uint8_t *p)
{
  uint64_t v = 0;
  for (unsigned i = 0; i < 8; ++i)
    v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// Threefish with N words, then the UBI feed-forward into the chaining value.
template <unsigned N>
void process_block(uint64_t chain[N], const uint8_t *block, uint64_t position, uint64_t tweak_high,
                   const unsigned (&rot)[8][N / 2], const unsigned (&perm)[N], unsigned rounds)
{
  uint64_t ks[N + 1], w[N], x[N];
  const uint64_t ts[3] = {position, tweak_high, position ^ tweak_high};
  ks[N] = kKeyScheduleParity;
  for (unsigned i = 0; i < N; ++i)
  {
    ks[i] = chain[i];
    ks[N] ^= chain[i];
    w[i] = load_le64(block + 8 * i);
  }
  auto inject = [&](unsigned s) {
    for (unsigned i = 0; i < N; ++i)
      x[i] = (s == 0 ? w[i] : x[i]) + ks[(s + i) % (N + 1)];
    x[N - 3] += ts[s % 3];
    x[N - 2] += ts[(s + 1) % 3];
    x[N - 1] += s;
  };
  inject(0);
  for (unsigned d = 0; d < rounds; ++d)
  {
    const unsigned *r = rot[d % 8];
    for (unsigned j = 0; j < N / 2; ++j)
    {
      x[2 * j] += x[2 * j + 1];
      x[2 * j + 1] = rotl(x[2 * j + 1], r[j]) ^ x[2 * j];
    }
    uint64_t y[N];
    for (unsigned i = 0; i < N; ++i)
      y[i] = x[perm[i]];
    std::memcpy(x, y, sizeof(x));
    if (d % 4 == 3)
      inject(d / 4 + 1);
  }
  for (unsigned i = 0; i < N; ++i)
    chain[i] = x[i] ^ w[i];
}

template <unsigned N>
struct Skein
{
  static constexpr unsigned kBytes = N * 8;
  const unsigned (&rot)[8][N / 2];
  const unsigned (&perm)[N];
  unsigned rounds;
  uint64_t chain[N] = {};

  // One UBI pass over a whole message of the given type.
  void ubi(const uint8_t *msg, uint64_t len, uint64_t type)
  {
    uint64_t flags = kFlagFirst;
    uint64_t pos = 0;
    while (len - pos > kBytes)
    {
      process_block<N>(chain, msg + pos, pos + kBytes, (type << 56) | flags, rot, perm, rounds);
      pos += kBytes;
      flags = 0;
    }
    uint8_t last[kBytes] = {};
    if (len > pos)
      std::memcpy(last, msg + pos, static_cast<size_t>(len - pos));
    process_block<N>(chain, last, len, (type << 56) | flags | kFlagFinal, rot, perm, rounds);
  }

  void hash(int hashbitlen, const uint8_t *data, uint64_t len, uint8_t *out)
  {
    uint8_t config[32] = {'S', 'H', 'A', '3', 1, 0, 0, 0};
    const uint64_t outbits = static_cast<uint64_t>(hashbitlen);
    for (unsigned i = 0; i < 8; ++i)
      config[8 + i] = uint8_t(outbits >> (8 * i));
    ubi(config, sizeof(config), kTypeConfig);
    ubi(data, len, kTypeMessage);
    uint64_t saved[N];
    std::memcpy(saved, chain, sizeof(saved));
    const uint64_t out_bytes = (outbits + 7) / 8;
    for (uint64_t counter = 0; counter * kBytes < out_bytes; ++counter)
    {
      std::memcpy(chain, saved, sizeof(chain));
      uint8_t ctr[8];
      for (unsigned i = 0; i < 8; ++i)
        ctr[i] = uint8_t(counter >> (8 * i));
      ubi(ctr, 8, kTypeOutput);
      for (uint64_t i = 0; i < kBytes && counter * kBytes + i < out_bytes; ++i)
        out[counter * kBytes + i] = uint8_t(chain[i / 8] >> (8 * (i % 8)));
    }
    explicit_bzero(saved, sizeof(saved));
    explicit_bzero(chain, sizeof(chain));
  }
};
}  // namespace

int skein_hash(int hashbitlen, const uint8_t *data, uint64_t databitlen, uint8_t *hashval)
{
  if (hashbitlen <= 512)
  {
    Skein<8> s{rot512, perm512, 72};
    s.hash(hashbitlen, data, databitlen / 8, hashval);
  }
  else
  {
    Skein<16> s{rot1024, perm1024, 80};
    s.hash(hashbitlen, data, databitlen / 8, hashval);
  }
  return 0;
}
