// The CryptoNight rounds, written once over an AES policy and compiled in
// two units: one with the processor's AES instructions, one without. The
// anonymous namespace keeps the two instantiations apart.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

#include "crypto/fatal.h"
#include "crypto/hash-ops.h"
#include "crypto/pow/CryptonightR_JIT.h"
#include "crypto/pow/hash_extra.h"
#include "crypto/pow/slow_hash_internal.h"
#include "crypto/pow/variant4_random_math.h"

namespace crypto_pow
{
namespace
{
constexpr size_t kIterations = size_t(1) << 19;
constexpr uint64_t kAddressMask = 0x1FFFF0;

inline uint64_t load64(const uint8_t *p)
{
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void store64(uint8_t *p, uint64_t v) { std::memcpy(p, &v, 8); }

struct Block
{
  uint64_t w[2];

  static Block at(const uint8_t *p) { return {{load64(p), load64(p + 8)}}; }
  void put(uint8_t *p) const
  {
    store64(p, w[0]);
    store64(p + 8, w[1]);
  }
  Block operator^(const Block &o) const { return {{w[0] ^ o.w[0], w[1] ^ o.w[1]}}; }
  Block operator+(const Block &o) const { return {{w[0] + o.w[0], w[1] + o.w[1]}}; }
};

int normalised_variant(int variant)
{
  if (variant <= 0)
    return 0;
  if (variant == 1)
    return 1;
  return variant <= 3 ? 2 : 4;
}

[[noreturn]] void variant1_too_short()
{
  static const char msg[] = "Cryptonight variant 1 needs at least 43 bytes of data";
  ssize_t ignored = ::write(2, msg, sizeof(msg) - 1);
  (void)ignored;
  _exit(1);
}

// The generated code keeps r4 in the stack pointer: a signal delivered while
// it runs would write its frame to a wild address. Asynchronous signals are
// held back for the whole main loop and delivered when it ends.
class SignalHold
{
public:
  explicit SignalHold(bool active) : active_(active)
  {
    if (!active_)
      return;
    sigset_t all;
    sigfillset(&all);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP})
      sigdelset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalHold()
  {
    if (active_)
      pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  SignalHold(const SignalHold &) = delete;
  SignalHold &operator=(const SignalHold &) = delete;

private:
  bool active_;
  sigset_t saved_{};
};

// Moves three neighbours of block j (variants 2 and above).
inline void shuffle(uint8_t *hp, uint64_t j, const Block &a, const Block &b, const Block &b1, Block *c)
{
  const Block chunk1 = Block::at(hp + (j ^ 0x10));
  const Block chunk2 = Block::at(hp + (j ^ 0x20));
  const Block chunk3 = Block::at(hp + (j ^ 0x30));
  (chunk3 + b1).put(hp + (j ^ 0x10));
  (chunk1 + b).put(hp + (j ^ 0x20));
  (chunk2 + a).put(hp + (j ^ 0x30));
  if (c)
    *c = *c ^ chunk1 ^ chunk2 ^ chunk3;
}

inline void mul128(uint64_t a, uint64_t b, uint64_t &hi, uint64_t &lo)
{
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  hi = static_cast<uint64_t>(p >> 64);
  lo = static_cast<uint64_t>(p);
}

// Aes: set_key(32 bytes) for the ten round keys of fill and fold,
// pseudo_rounds(128-byte text), round(in, out, key), wipe().
template <class Aes>
void cn_core(const void *data, size_t length, char *hash, int variant_arg, int prehashed, uint64_t height,
             const HashMemory &mem)
{
  const int variant = normalised_variant(variant_arg);
  uint8_t *const hp = mem.scratchpad;
  Aes aes;
  hash_state state;
  if (prehashed)
    std::memcpy(state.b, data, sizeof(state.b));
  else
    hash_process(&state, static_cast<const uint8_t *>(data), length);

  uint64_t tweak = 0;
  if (variant == 1)
  {
    if (length < 43)
      variant1_too_short();
    tweak = state.w[24] ^ load64(static_cast<const uint8_t *>(data) + 35);
  }
  Block b1{};
  uint64_t division_result = 0, sqrt_result = 0;
  if (variant >= 2)
  {
    b1 = {{state.w[8] ^ state.w[10], state.w[9] ^ state.w[11]}};
    division_result = state.w[12];
    sqrt_result = state.w[13];
  }
  uint32_t r[V4_REGISTER_COUNT] = {};
  v4_instruction code[V4_PROGRAM_SIZE];
  bool run_generated = false;
  if (variant >= 4)
  {
    std::memcpy(r, state.b + 96, 16);
    v4_random_math_init(code, height);
    if (mem.jit && jit_block_begin_write(*mem.jit))
    {
      if (v4_generate_JIT_code(code, mem.jit->code, kJitCodeSize) < 0)
        crypto_fatal("Error generating CryptonightR code");
      // Refused execute rights leave the interpreter in charge.
      run_generated = jit_block_end_write(*mem.jit);
    }
  }
  const auto generated = run_generated ? reinterpret_cast<v4_random_math_JIT_func>(mem.jit->code) : nullptr;

  uint8_t text[128];
  std::memcpy(text, state.b + 64, sizeof(text));
  aes.set_key(state.b);
  for (size_t chunk = 0; chunk < kScratchpadSize; chunk += sizeof(text))
  {
    aes.pseudo_rounds(text);
    std::memcpy(hp + chunk, text, sizeof(text));
  }

  Block a = Block::at(state.b) ^ Block::at(state.b + 32);
  Block b = Block::at(state.b + 16) ^ Block::at(state.b + 48);
  Block c{}, d{};
  uint8_t ab[16], cb[16];
  {
    SignalHold hold(generated != nullptr);
    for (size_t i = 0; i < kIterations; ++i)
    {
      uint64_t j = a.w[0] & kAddressMask;
      a.put(ab);
      aes.round(hp + j, cb, ab);
      c = Block::at(cb);
      if (variant >= 2)
        shuffle(hp, j, a, b, b1, variant >= 4 ? &c : nullptr);
      (c ^ b).put(hp + j);
      if (variant == 1)
      {
        const uint8_t t = hp[j + 11];
        const unsigned index = ((((t >> 3) & 6) | (t & 1)) << 1);
        hp[j + 11] = static_cast<uint8_t>(t ^ ((0x75310 >> index) & 0x30));
      }

      j = c.w[0] & kAddressMask;
      d = Block::at(hp + j);
      if (variant == 2)
      {
        d.w[0] ^= division_result ^ (sqrt_result << 32);
        const uint32_t divisor = static_cast<uint32_t>(c.w[0] + (sqrt_result << 1)) | 0x80000001u;
        const uint64_t dividend = c.w[1];
        division_result = static_cast<uint32_t>(dividend / divisor) + ((dividend % divisor) << 32);
        sqrt_result = variant2_sqrt(c.w[0] + division_result);
      }
      else if (variant >= 4)
      {
        d.w[0] ^= uint64_t(r[0] + r[1]) | (uint64_t(r[2] + r[3]) << 32);
        r[4] = static_cast<uint32_t>(a.w[0]);
        r[5] = static_cast<uint32_t>(a.w[1]);
        r[6] = static_cast<uint32_t>(b.w[0]);
        r[7] = static_cast<uint32_t>(b1.w[0]);
        r[8] = static_cast<uint32_t>(b1.w[1]);
        if (generated)
          generated(r);
        else
          v4_random_math(code, r);
        a.w[0] ^= uint64_t(r[2]) | (uint64_t(r[3]) << 32);
        a.w[1] ^= uint64_t(r[0]) | (uint64_t(r[1]) << 32);
      }

      uint64_t hi, lo;
      mul128(c.w[0], d.w[0], hi, lo);
      if (variant == 2)
      {
        (Block::at(hp + (j ^ 0x10)) ^ Block{{hi, lo}}).put(hp + (j ^ 0x10));
        const Block other = Block::at(hp + (j ^ 0x20));
        hi ^= other.w[0];
        lo ^= other.w[1];
      }
      if (variant >= 2)
        shuffle(hp, j, a, b, b1, variant >= 4 ? &c : nullptr);
      a.w[0] += hi;
      a.w[1] += lo;
      Block stored = a;
      if (variant == 1)
        stored.w[1] ^= tweak;
      stored.put(hp + j);
      a = a ^ d;
      if (variant >= 2)
        b1 = b;
      b = c;
    }
  }

  std::memcpy(text, state.b + 64, sizeof(text));
  aes.set_key(state.b + 32);
  for (size_t chunk = 0; chunk < kScratchpadSize; chunk += sizeof(text))
  {
    for (size_t k = 0; k < sizeof(text); ++k)
      text[k] ^= hp[chunk + k];
    aes.pseudo_rounds(text);
  }
  std::memcpy(state.b + 64, text, sizeof(text));
  hash_permutation(&state);
  extra_hashes[state.b[0] & 3](state.b, sizeof(state.b), hash);

  // Wallet keys come from this hash: nothing of it may stay behind.
  explicit_bzero(hp, kScratchpadSize);
  explicit_bzero(&state, sizeof(state));
  explicit_bzero(text, sizeof(text));
  explicit_bzero(&a, sizeof(a));
  explicit_bzero(&b, sizeof(b));
  explicit_bzero(&b1, sizeof(b1));
  explicit_bzero(&c, sizeof(c));
  explicit_bzero(&d, sizeof(d));
  explicit_bzero(ab, sizeof(ab));
  explicit_bzero(cb, sizeof(cb));
  explicit_bzero(r, sizeof(r));
  explicit_bzero(&tweak, sizeof(tweak));
  explicit_bzero(&division_result, sizeof(division_result));
  explicit_bzero(&sqrt_result, sizeof(sqrt_result));
  aes.wipe();
}
}  // namespace
}  // namespace crypto_pow
