// The small AES library whose key schedule the software path of CryptoNight
// reads. Only the operations the hash needs are provided.
#pragma once

#include <cstddef>
#include <cstdint>

enum OAES_RET
{
  OAES_RET_SUCCESS = 0,
  OAES_RET_UNKNOWN = 1,
  OAES_RET_ARG1 = 2,
  OAES_RET_ARG2 = 3,
  OAES_RET_ARG3 = 4,
  OAES_RET_ARG5 = 6,
  OAES_RET_NOKEY = 7,
  OAES_RET_MEM = 8,
  OAES_RET_BUF = 9,
  OAES_RET_HEADER = 10,
};

constexpr uint16_t OAES_OPTION_ECB = 0x0001;
constexpr uint16_t OAES_OPTION_CBC = 0x0002;
constexpr size_t OAES_BLOCK_SIZE = 16;

struct oaes_key_record
{
  uint64_t data_len;
  uint8_t *data;
  uint64_t exp_data_len;
  uint8_t *exp_data;
  uint64_t num_keys;
  uint64_t key_base;
};

struct oaes_context
{
  oaes_key_record *key;
  uint16_t options;
  uint8_t iv[OAES_BLOCK_SIZE];
};

// A new context without key, CBC selected, or null when memory runs out.
oaes_context *oaes_alloc();

// Frees the context and its key and clears the caller's pointer.
int oaes_free(oaes_context **ctx);

// Replaces the context's key with a copy of 16, 24 or 32 bytes and expands it.
int oaes_key_import_data(oaes_context *ctx, const uint8_t *data, size_t data_len);

int oaes_key_expand(oaes_context *ctx);

void oaes_key_destroy(oaes_context *ctx);
