#include "crypto/random.h"

#include <errno.h>
#include <string.h>
#include <sys/random.h>
#include <unistd.h>

#include "crypto/random_state.h"
#include "hoxa/memwipe.h"

namespace
{
union hash_state state;

// The seed failure message has no line feed and skips exit handlers.
[[noreturn]] void seed_failed(const char *msg)
{
  ssize_t ignored = ::write(2, msg, strlen(msg));
  (void)ignored;
  _exit(1);
}

void seed_from_os(void *out, size_t n)
{
  uint8_t *p = static_cast<uint8_t *>(out);
  while (n > 0)
  {
    const ssize_t got = getrandom(p, n, 0);
    if (got < 0)
    {
      if (errno == EINTR)
        continue;
      seed_failed("Failed: getrandom(result, n, 0)");
    }
    p += got;
    n -= static_cast<size_t>(got);
  }
}

__attribute__((constructor)) void random_startup() { init_random(); }
__attribute__((destructor)) void random_exit() { deinit_random(); }
} // namespace

extern "C" void init_random(void)
{
  seed_from_os(state.b, 32);
}

extern "C" void deinit_random(void)
{
  memwipe(state.b, sizeof(state.b));
}

extern "C" void generate_random_bytes_not_thread_safe(size_t n, void *result)
{
  uint8_t *out = static_cast<uint8_t *>(result);
  while (n > 0)
  {
    hash_permutation(&state);
    const size_t take = n < HASH_DATA_AREA ? n : HASH_DATA_AREA;
    memcpy(out, state.b, take);
    out += take;
    n -= take;
  }
}

extern "C" void add_extra_entropy_not_thread_safe(const void *ptr, size_t bytes)
{
  const uint8_t *in = static_cast<const uint8_t *>(ptr);
  while (bytes > 0)
  {
    hash_permutation(&state);
    const size_t take = bytes < HASH_DATA_AREA ? bytes : HASH_DATA_AREA;
    for (size_t i = 0; i < take; ++i)
      state.b[i] ^= in[i];
    in += take;
    bytes -= take;
  }
}

namespace crypto
{
std::mutex &get_random_lock()
{
  static std::mutex lock;
  return lock;
}

void generate_random_bytes_thread_safe(size_t n, uint8_t *result)
{
  std::lock_guard<std::mutex> guard(get_random_lock());
  generate_random_bytes_not_thread_safe(n, result);
}

void add_extra_entropy_thread_safe(const void *ptr, size_t bytes)
{
  std::lock_guard<std::mutex> guard(get_random_lock());
  add_extra_entropy_not_thread_safe(ptr, bytes);
}

#ifdef VORN_TEST_SEAMS
namespace detail
{
union hash_state &random_state()
{
  return state;
}
} // namespace detail
#endif
} // namespace crypto
