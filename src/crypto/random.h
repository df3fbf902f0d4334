// The process-wide random generator: a Keccak state seeded once from the
// operating system before main. Every random byte the service's own code
// draws comes from here.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Run automatically at start-up and at exit; callers never need them.
void init_random(void);
void deinit_random(void);

// The caller holds crypto::get_random_lock().
void generate_random_bytes_not_thread_safe(size_t n, void *result);
void add_extra_entropy_not_thread_safe(const void *ptr, size_t bytes);

#ifdef __cplusplus
}

#include <mutex>

namespace crypto
{
std::mutex &get_random_lock();
void generate_random_bytes_thread_safe(size_t n, uint8_t *result);
void add_extra_entropy_thread_safe(const void *ptr, size_t bytes);

} // namespace crypto
#endif
