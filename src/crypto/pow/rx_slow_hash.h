// RandomX proof-of-work: seed heights, one main seed kept ready in the
// background, one secondary cache for any other seed, per-thread machines.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint64_t rx_seedheight(uint64_t height);
void rx_seedheights(uint64_t height, uint64_t *seed_height, uint64_t *next_height);

// Returns at once; a background thread refreshes the main cache and dataset.
void rx_set_main_seedhash(const char *seedhash, size_t max_dataset_init_threads);

void rx_slow_hash(const char *seedhash, const void *data, size_t length, char *result_hash);

void rx_set_miner_thread(uint32_t value, size_t max_dataset_init_threads);
uint32_t rx_get_miner_thread();

void rx_slow_hash_allocate_state();
void rx_slow_hash_free_state();

#ifdef __cplusplus
}
#endif
