#include "crypto/pow/slow_hash.h"

#include <cpuid.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "crypto/fatal.h"
#include "crypto/pow/rx_slow_hash.h"
#include "crypto/pow/slow_hash_internal.h"

namespace crypto_pow
{
namespace
{
// The calling thread's scratchpad and code block, released when the thread
// ends if it never frees them itself.
struct ThreadMemory
{
  void *hp_state = nullptr;
  int hp_allocated = 0;
  JitBlock jit;

  void allocate()
  {
    if (hp_state)
      return;
    hp_state = scratchpad_alloc(hp_allocated);
    if (!hp_state)
      crypto_fatal("Couldn't allocate the CryptoNight scratchpad");
    jit = jit_block_alloc();
  }

  void release()
  {
    if (!hp_state)
      return;
    scratchpad_free(hp_state, hp_allocated);
    jit_block_free(jit);
    hp_state = nullptr;
    hp_allocated = 0;
  }

  ~ThreadMemory() { release(); }
};

thread_local ThreadMemory tls;

// "0" and "no" exactly mean off; anything else, or unset, means on.
bool switch_set(const char *name)
{
  const char *v = std::getenv(name);
  return v && std::strcmp(v, "0") != 0 && std::strcmp(v, "no") != 0;
}

bool use_hardware_aes()
{
  static const bool decided = !switch_set("OSTREL_USE_SOFTWARE_AES") && cpu_has_aes();
  return decided;
}

bool use_v4_jit()
{
  static const bool decided = [] {
    const char *v = std::getenv("OSTREL_USE_CNV4_JIT");
    return !v || (std::strcmp(v, "0") != 0 && std::strcmp(v, "no") != 0);
  }();
  return decided;
}

void run(const void *data, size_t length, char *hash, int variant, int prehashed, uint64_t height,
         bool hardware_aes, bool generated_code)
{
  tls.allocate();
  const HashMemory mem{static_cast<uint8_t *>(tls.hp_state), generated_code ? &tls.jit : nullptr};
  if (hardware_aes)
    cn_slow_hash_hardware(data, length, hash, variant, prehashed, height, mem);
  else
    cn_slow_hash_software(data, length, hash, variant, prehashed, height, mem);
}
}  // namespace

uint64_t variant2_sqrt(uint64_t input)
{
  constexpr uint64_t bias = uint64_t(1023) << 52;
  const uint64_t bits = (input >> 12) + bias;
  double x;
  std::memcpy(&x, &bits, sizeof(x));
  x = std::sqrt(x);
  uint64_t root_bits;
  std::memcpy(&root_bits, &x, sizeof(root_bits));
  uint64_t r = (root_bits - bias) >> 19;
  const uint64_t s = r >> 1;
  const uint64_t e = r & 1;
  const uint64_t r2 = s * (s + e) + (r << 32);
  if (r2 + e > input)
    --r;
  else if (r2 + (uint64_t(1) << 32) < input - s)
    ++r;
  return r;
}

bool cpu_has_aes()
{
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(1, 0, &a, &b, &c, &d) && (c & (1u << 25));
  }();
  return has;
}

#ifdef VORN_TEST_SEAMS
const uint8_t *thread_scratchpad() { return static_cast<const uint8_t *>(tls.hp_state); }

void cn_slow_hash_with(const void *data, size_t length, char *hash, int variant, int prehashed, uint64_t height,
                       bool hardware_aes, bool generated_code)
{
  run(data, length, hash, variant, prehashed, height, hardware_aes && cpu_has_aes(), generated_code);
}
#endif
}  // namespace crypto_pow

extern "C" void cn_slow_hash(const void *data, size_t length, char *hash, int variant, int prehashed,
                             uint64_t height)
{
  using namespace crypto_pow;
  run(data, length, hash, variant, prehashed, height, use_hardware_aes(), variant >= 4 && use_v4_jit());
}

extern "C" void cn_slow_hash_allocate_state(void) { crypto_pow::tls.allocate(); }

extern "C" void cn_slow_hash_free_state(void) { crypto_pow::tls.release(); }

extern "C" void slow_hash_allocate_state(void)
{
  cn_slow_hash_allocate_state();
  rx_slow_hash_allocate_state();
}

extern "C" void slow_hash_free_state(void)
{
  cn_slow_hash_free_state();
  rx_slow_hash_free_state();
}
