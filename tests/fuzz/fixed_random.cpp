// The crypto library's generator replaced (--wrap) by a stream from a fixed
// seed: a fuzz world built in one process is the same in the next, so the
// seeds written against it stay valid for the target.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "crypto/hash.h"

extern "C" void __wrap__ZN6crypto33generate_random_bytes_thread_safeEmPh(std::size_t n, std::uint8_t *result)
{
  static std::mutex lock;
  static crypto::hash state{};
  static std::uint64_t counter = 0;
  std::lock_guard<std::mutex> hold(lock);
  while (n > 0)
  {
    std::uint8_t block[sizeof(state) + sizeof(counter)];
    std::memcpy(block, &state, sizeof(state));
    std::memcpy(block + sizeof(state), &counter, sizeof(counter));
    ++counter;
    crypto::cn_fast_hash(block, sizeof(block), state);
    const std::size_t take = n < sizeof(state) ? n : sizeof(state);
    std::memcpy(result, &state, take);
    result += take;
    n -= take;
  }
}
