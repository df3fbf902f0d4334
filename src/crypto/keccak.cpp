#include "crypto/keccak.h"

#include <string.h>

#include <array>

#include "crypto/fatal.h"

namespace
{
// Round constants and rotation offsets are derived from their definitions
// (the degree-8 LFSR and the triangular numbers along the (x, y) walk).
constexpr bool lfsr_bit(int t)
{
  unsigned r = 1;
  for (int i = 0; i < t % 255; ++i)
  {
    r <<= 1;
    if (r & 0x100)
      r ^= 0x171;
  }
  return r & 1;
}

constexpr std::array<uint64_t, 24> make_round_constants()
{
  std::array<uint64_t, 24> rc{};
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 7; ++j)
      if (lfsr_bit(j + 7 * i))
        rc[i] |= uint64_t{1} << ((1u << j) - 1);
  return rc;
}

struct lane_move
{
  std::array<int, 25> rot{};
  std::array<int, 25> dst{};
};

constexpr lane_move make_lane_moves()
{
  lane_move m{};
  int x = 1, y = 0;
  for (int t = 0; t < 24; ++t)
  {
    m.rot[x + 5 * y] = ((t + 1) * (t + 2) / 2) % 64;
    const int nx = y, ny = (2 * x + 3 * y) % 5;
    x = nx;
    y = ny;
  }
  for (int xx = 0; xx < 5; ++xx)
    for (int yy = 0; yy < 5; ++yy)
      m.dst[xx + 5 * yy] = yy + 5 * ((2 * xx + 3 * yy) % 5);
  return m;
}

constexpr std::array<uint64_t, 24> kRoundConstants = make_round_constants();
constexpr lane_move kMoves = make_lane_moves();

inline uint64_t rotl64(uint64_t v, int n)
{
  return n == 0 ? v : (v << n) | (v >> (64 - n));
}

inline uint64_t load64(const uint8_t *p)
{
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | p[i];
  return v;
}

inline void store64(uint8_t *p, uint64_t v)
{
  for (int i = 0; i < 8; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void absorb_block(uint64_t st[25], const uint8_t *block, size_t rate)
{
  for (size_t i = 0; i < rate / 8; ++i)
    st[i] ^= load64(block + 8 * i);
  keccakf(st, KECCAK_ROUNDS);
}

void state_to_bytes(const uint64_t st[25], uint8_t *out, size_t len)
{
  uint8_t bytes[KECCAK_STATE_BYTES];
  for (int i = 0; i < 25; ++i)
    store64(bytes + 8 * i, st[i]);
  memcpy(out, bytes, len);
}

[[noreturn]] void bad_use()
{
  crypto_fatal("Bad keccak use");
}

// Absorbs the whole input and the padded final block with the given rate.
void sponge(const uint8_t *in, size_t inlen, uint64_t st[25], size_t rate)
{
  memset(st, 0, KECCAK_STATE_BYTES);
  for (; inlen >= rate; inlen -= rate, in += rate)
    absorb_block(st, in, rate);

  uint8_t temp[144];
  if (inlen + 1 >= 144 || rate + 1 >= 144)
    bad_use();
  if (inlen > 0)
    memcpy(temp, in, inlen);
  temp[inlen++] = 1;
  memset(temp + inlen, 0, rate - inlen);
  temp[rate - 1] |= 0x80;
  absorb_block(st, temp, rate);
}
} // namespace

extern "C" void keccakf(uint64_t st[25], int rounds)
{
  uint64_t a[25];
  memcpy(a, st, sizeof(a));
  for (int round = 0; round < rounds; ++round)
  {
    uint64_t c[5], b[25];
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x)
      c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x)
    {
      const uint64_t d = c[(x + 4) % 5] ^ rotl64(c[(x + 1) % 5], 1);
#pragma GCC unroll 5
      for (int y = 0; y < 25; y += 5)
        a[x + y] ^= d;
    }
#pragma GCC unroll 25
    for (int i = 0; i < 25; ++i)
      b[kMoves.dst[i]] = rotl64(a[i], kMoves.rot[i]);
#pragma GCC unroll 5
    for (int y = 0; y < 25; y += 5)
#pragma GCC unroll 5
      for (int x = 0; x < 5; ++x)
        a[y + x] = b[y + x] ^ (~b[y + (x + 1) % 5] & b[y + (x + 2) % 5]);
    a[0] ^= kRoundConstants[round];
  }
  memcpy(st, a, sizeof(a));
}

extern "C" void keccak(const uint8_t *in, size_t inlen, uint8_t *md, int mdlen)
{
  if (mdlen <= 0 || (mdlen > 100 && mdlen != 200))
    bad_use();
  const size_t rate = mdlen == 200 ? 136 : 200 - 2 * static_cast<size_t>(mdlen);
  if (rate == 0)
    bad_use();
  uint64_t st[25];
  sponge(in, inlen, st, rate);
  if (mdlen % 8 != 0)
    bad_use();
  state_to_bytes(st, md, static_cast<size_t>(mdlen));
}

extern "C" void keccak1600(const uint8_t *in, size_t inlen, uint8_t *md)
{
  keccak(in, inlen, md, KECCAK_STATE_BYTES);
}

extern "C" void keccak_init(keccak_context *ctx)
{
  memset(ctx, 0, sizeof(*ctx));
}

extern "C" void keccak_update(keccak_context *ctx, const uint8_t *in, size_t inlen)
{
  if (ctx->rest & KECCAK_FINALIZED)
    bad_use();
  if (inlen == 0)
    return;
  uint8_t *buffer = reinterpret_cast<uint8_t *>(ctx->message);
  const size_t idx = static_cast<size_t>(ctx->rest);
  ctx->rest = (ctx->rest + inlen) % KECCAK_BLOCKLEN;

  if (idx != 0)
  {
    const size_t left = KECCAK_BLOCKLEN - idx;
    memcpy(buffer + idx, in, inlen < left ? inlen : left);
    if (inlen < left)
      return;
    absorb_block(ctx->hash, buffer, KECCAK_BLOCKLEN);
    in += left;
    inlen -= left;
  }
  while (inlen >= KECCAK_BLOCKLEN)
  {
    memcpy(buffer, in, KECCAK_BLOCKLEN);
    absorb_block(ctx->hash, buffer, KECCAK_BLOCKLEN);
    in += KECCAK_BLOCKLEN;
    inlen -= KECCAK_BLOCKLEN;
  }
  if (inlen > 0)
    memcpy(buffer, in, inlen);
}

extern "C" void keccak_finish(keccak_context *ctx, uint8_t *md)
{
  if (!(ctx->rest & KECCAK_FINALIZED))
  {
    uint8_t *buffer = reinterpret_cast<uint8_t *>(ctx->message);
    const size_t fill = static_cast<size_t>(ctx->rest);
    memset(buffer + fill, 0, KECCAK_BLOCKLEN - fill);
    buffer[fill] |= 0x01;
    buffer[KECCAK_BLOCKLEN - 1] |= 0x80;
    absorb_block(ctx->hash, buffer, KECCAK_BLOCKLEN);
    ctx->rest = KECCAK_FINALIZED;
  }
  if (md)
    state_to_bytes(ctx->hash, md, 32);
}

static_assert(sizeof(keccak_context) == 344, "state, block buffer and fill count");
