// The four hashes that finish a CryptoNight state, chosen by its first byte.
#pragma once

#include <cstddef>
#include <cstdint>

// Input and output may be the same buffer: all input is read first.
void hash_extra_blake(const void *data, size_t length, char *hash);
void hash_extra_groestl(const void *data, size_t length, char *hash);
void hash_extra_jh(const void *data, size_t length, char *hash);
void hash_extra_skein(const void *data, size_t length, char *hash);

using extra_hash_fn = void (*)(const void *, size_t, char *);
extern const extra_hash_fn extra_hashes[4];
