// C interface of the fast hash and the tree hash.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HASH_SIZE 32
#define HASH_DATA_AREA 136

union hash_state
{
  uint8_t b[200];
  uint64_t w[25];
};

// keccak1600 of the input into the state; the previous content is ignored.
void hash_process(union hash_state *state, const uint8_t *buf, size_t count);
void hash_permutation(union hash_state *state);

void cn_fast_hash(const void *data, size_t length, char *hash);

size_t tree_hash_cnt(size_t count);
void tree_hash(const char (*hashes)[HASH_SIZE], size_t count, char *root_hash);
bool tree_path(size_t count, size_t idx, uint32_t *path);
bool tree_branch(const char (*hashes)[HASH_SIZE], size_t count, const char *hash, char (*branch)[HASH_SIZE],
                 size_t *depth, uint32_t *path);
bool tree_branch_hash(const char hash[HASH_SIZE], const char (*branch)[HASH_SIZE], size_t depth, uint32_t path,
                      char root[HASH_SIZE]);
bool is_branch_in_tree(const char hash[HASH_SIZE], const char root[HASH_SIZE], const char (*branch)[HASH_SIZE],
                       size_t depth, uint32_t path);

#ifdef __cplusplus
}
#endif
