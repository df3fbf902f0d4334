#include "crypto/keccak.h"

#include <string.h>

#include "crypto/fatal.h"
#include "crypto/keccak/keccakf_impl.h"

namespace
{
inline void store64(uint8_t *p, uint64_t v)
{
  for (int i = 0; i < 8; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Whole blocks straight from the input, the state kept in registers from
// one to the next.
void absorb_blocks(uint64_t st[25], const uint8_t *in, size_t blocks, size_t rate)
{
  crypto::keccak_impl::best().absorb(st, in, blocks, rate / 8);
}

void absorb_block(uint64_t st[25], const uint8_t *block, size_t rate)
{
  absorb_blocks(st, block, 1, rate);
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
  if (inlen >= rate)
  {
    const size_t blocks = inlen / rate;
    absorb_blocks(st, in, blocks, rate);
    in += blocks * rate;
    inlen -= blocks * rate;
  }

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
  crypto::keccak_impl::best().permute(st, rounds);
}

extern "C" void keccak(const uint8_t *in, size_t inlen, uint8_t *md, int mdlen)
{
  if (mdlen <= 0 || (mdlen > 100 && mdlen != 200))
    bad_use();
  if (mdlen % 8 != 0)
    bad_use();
  const size_t rate = mdlen == 200 ? 136 : 200 - 2 * static_cast<size_t>(mdlen);
  if (rate == 0)
    bad_use();
  uint64_t st[25];
  sponge(in, inlen, st, rate);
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
  if (inlen >= KECCAK_BLOCKLEN)
  {
    const size_t blocks = inlen / KECCAK_BLOCKLEN;
    absorb_blocks(ctx->hash, in, blocks, KECCAK_BLOCKLEN);
    in += blocks * KECCAK_BLOCKLEN;
    inlen -= blocks * KECCAK_BLOCKLEN;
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
