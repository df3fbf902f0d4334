/*
 * Manages a context that owns a key record, which in turn owns the raw key and its expanded
 * schedule. Importing a key drops the old record, copies the new bytes and expands them into round
 * keys. Release goes the other way, clearing each buffer before it is freed.
 */
#include "crypto/pow/oaes_lib.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "crypto/pow/aes_tables.h"

namespace
{
// Frees a heap block after clearing it: schedules hold key material.
void wipe_free(uint8_t *p, uint64_t len)
{
  // Null occurs when a record is destroyed after one of its allocations failed.
  if (p)
  {
    explicit_bzero(p, len);
    std::free(p);
  }
}

void sub_word(uint8_t w[4])
{
  for (unsigned i = 0; i < 4; ++i)
    w[i] = crypto_pow::aes_sbox[w[i]];
}
}  // namespace

oaes_context *oaes_alloc()
{
  auto *ctx = static_cast<oaes_context *>(std::calloc(1, sizeof(oaes_context)));
  if (!ctx)
    return nullptr;
  ctx->options = OAES_OPTION_CBC;
  std::srand(static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(getpid()) ^
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(ctx)));
  for (auto &b : ctx->iv)
    b = static_cast<uint8_t>(std::rand());
  return ctx;
}

void oaes_key_destroy(oaes_context *ctx)
{
  if (!ctx || !ctx->key)
    return;
  oaes_key_record *k = ctx->key;
  wipe_free(k->data, k->data_len);
  wipe_free(k->exp_data, k->exp_data_len);
  std::memset(k, 0, sizeof(*k));
  std::free(k);
  // Makes a repeated destroy do nothing.
  ctx->key = nullptr;
}

int oaes_free(oaes_context **ctx)
{
  if (!ctx)
    return OAES_RET_ARG1;
  if (!*ctx)
    return OAES_RET_SUCCESS;
  // Must come first, because the context holds the pointer to the key record.
  oaes_key_destroy(*ctx);
  explicit_bzero(*ctx, sizeof(oaes_context));
  std::free(*ctx);
  *ctx = nullptr;
  return OAES_RET_SUCCESS;
}

int oaes_key_expand(oaes_context *ctx)
{
  if (!ctx)
    return OAES_RET_ARG1;
  oaes_key_record *k = ctx->key;
  if (!k)
    return OAES_RET_NOKEY;
  // Counted in 4-byte words: a 32-byte key has 8 words and gets 15 round keys, 240 bytes in all.
  k->key_base = k->data_len / 4;
  k->num_keys = k->key_base + 7;
  k->exp_data_len = k->num_keys * 16;
  k->exp_data = static_cast<uint8_t *>(std::calloc(k->exp_data_len, 1));
  if (!k->exp_data)
    return OAES_RET_MEM;
  std::memcpy(k->exp_data, k->data, k->data_len);
  const uint64_t nk = k->key_base;
  // The first nk words are the key itself; each later word is the one nk places back XORed with t.
  for (uint64_t i = nk; i < 4 * k->num_keys; ++i)
  {
    uint8_t t[4];
    std::memcpy(t, k->exp_data + 4 * (i - 1), 4);
    // Once per key length the previous word is rotated, substituted and given a round constant. A
    // 16-byte key reaches i = 40 and uses the last constant, index 9. Only 32-byte keys also get
    // the extra substitution halfway between.
    if (i % nk == 0)
    {
      const uint8_t first = t[0];
      t[0] = t[1];
      t[1] = t[2];
      t[2] = t[3];
      t[3] = first;
      sub_word(t);
      t[0] ^= crypto_pow::aes_rcon[i / nk - 1];
    }
    else if (nk > 6 && i % nk == 4)
      sub_word(t);
    for (unsigned b = 0; b < 4; ++b)
      k->exp_data[4 * i + b] = k->exp_data[4 * (i - nk) + b] ^ t[b];
  }
  return OAES_RET_SUCCESS;
}

int oaes_key_import_data(oaes_context *ctx, const uint8_t *data, size_t data_len)
{
  if (!ctx)
    return OAES_RET_ARG1;
  if (!data)
    return OAES_RET_ARG2;
  if (data_len != 16 && data_len != 24 && data_len != 32)
    return OAES_RET_ARG3;
  // Runs after the argument checks, so a bad argument leaves the old key in place, but a later
  // failure leaves the context with none.
  oaes_key_destroy(ctx);
  auto *k = static_cast<oaes_key_record *>(std::calloc(1, sizeof(oaes_key_record)));
  if (!k)
    return OAES_RET_MEM;
  k->data_len = data_len;
  k->data = static_cast<uint8_t *>(std::calloc(data_len, 1));
  // Attached before the check so that oaes_key_destroy can reach the record if the copy's
  // allocation failed.
  ctx->key = k;
  if (!k->data)
  {
    oaes_key_destroy(ctx);
    return OAES_RET_MEM;
  }
  std::memcpy(k->data, data, data_len);
  const int rc = oaes_key_expand(ctx);
  if (rc != OAES_RET_SUCCESS)
  {
    oaes_key_destroy(ctx);
    return OAES_RET_UNKNOWN;
  }
  return OAES_RET_SUCCESS;
}
