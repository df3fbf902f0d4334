/*
 * Times the proof-of-work code at several depths: whole slow hashes, the final hashes alone, one
 * random-math program run as generated code or through the interpreter, and the generation of that
 * code. RandomX is then timed twice, through the glue and through the library directly, on the
 * same seed and input. Setup stays before each timing loop, so only the loop body is measured, and
 * the arguments captured at registration pick the path.
 */
#include <benchmark/benchmark.h>
#include <randomx.h>

#include <cstring>
#include <string>

#include "crypto/pow/CryptonightR_JIT.h"
#include "crypto/pow/hash_extra.h"
#include "crypto/pow/pow_memory.h"
#include "crypto/pow/rx_slow_hash.h"
#include "crypto/pow/slow_hash_internal.h"
#include "crypto/pow/variant4_random_math.h"

namespace
{
const std::string kInput = "This is a test of the slow hash, seventy-six bytes long like a blob......";

void cn_hash(benchmark::State &state, int variant, bool hardware_aes, bool generated_code)
{
  // Asking for processor AES where it is absent ends the run before the first hash; the software
  // variant passes on any processor.
  if (hardware_aes && !crypto_pow::cpu_has_aes())
  {
    state.SkipWithError("processor without AES instructions");
    return;
  }
  char out[32];
  for (auto _ : state)
  {
    crypto_pow::cn_slow_hash_with(kInput.data(), kInput.size(), out, variant, 0, 1806260, hardware_aes,
                                  generated_code);
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK_CAPTURE(cn_hash, v0_processor_aes, 0, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cn_hash, v0_software_aes, 0, false, false)->Unit(benchmark::kMillisecond);
// The two v4 runs differ only in the last argument, so their gap is the gain from generated code.
BENCHMARK_CAPTURE(cn_hash, v4_generated_code, 4, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cn_hash, v4_interpreter, 4, true, false)->Unit(benchmark::kMillisecond);

// The four final hashes on a 200-byte state.
void final_hash(benchmark::State &state, extra_hash_fn fn)
{
  uint8_t in[200];
  for (int i = 0; i < 200; ++i)
    in[i] = uint8_t(i);
  char out[32];
  for (auto _ : state)
  {
    fn(in, sizeof(in), out);
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK_CAPTURE(final_hash, blake256, hash_extra_blake);
BENCHMARK_CAPTURE(final_hash, groestl256, hash_extra_groestl);
BENCHMARK_CAPTURE(final_hash, jh256, hash_extra_jh);
BENCHMARK_CAPTURE(final_hash, skein512_256, hash_extra_skein);

// One run of a random-math program: generated code against the interpreter.
void random_math(benchmark::State &state, bool generated_code)
{
  v4_instruction code[V4_PROGRAM_SIZE];
  v4_random_math_init(code, 1806260);
  crypto_pow::JitBlock block = crypto_pow::jit_block_alloc();
  v4_random_math_JIT_func fn = nullptr;
  if (generated_code)
  {
    // The order matters: open the block for writing, fill it, close it, and only then let fn point
    // into it. The conditions short-circuit, so a failed step stops the later ones, and the block
    // is freed before leaving.
    if (!crypto_pow::jit_block_begin_write(block) ||
        v4_generate_JIT_code(code, block.code, crypto_pow::kJitCodeSize) != 0 ||
        !crypto_pow::jit_block_end_write(block))
    {
      state.SkipWithError("no executable memory");
      crypto_pow::jit_block_free(block);
      return;
    }
    fn = reinterpret_cast<v4_random_math_JIT_func>(block.code);
  }
  // Not reset inside the loop, so what one run leaves in r is the input of the next.
  uint32_t r[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (auto _ : state)
  {
    if (fn)
      fn(r);
    else
      v4_random_math(code, r);
    benchmark::DoNotOptimize(r);
  }
  crypto_pow::jit_block_free(block);
}

BENCHMARK_CAPTURE(random_math, generated_code, true);
BENCHMARK_CAPTURE(random_math, interpreter, false);

void generate_code(benchmark::State &state)
{
  v4_instruction code[V4_PROGRAM_SIZE];
  v4_random_math_init(code, 1806260);
  // Only written, never run, so a plain array will do here in place of a JitBlock.
  static uint8_t buf[4096];
  for (auto _ : state)
    benchmark::DoNotOptimize(v4_generate_JIT_code(code, buf, sizeof(buf)));
}
BENCHMARK(generate_code);

std::string seed(32, 's');

// The glue on its secondary path against the same light machine used
// directly. Off the mining threads the glue runs generated code with the
// secure flag (code pages never writable and executable at once); the
// direct runs show both flag sets, and only the secure one is the glue's
// like for like.
void randomx_glue(benchmark::State &state)
{
  char out[32];
  // An untimed first call keeps one-time setup for this seed out of the measurement.
  rx_slow_hash(seed.data(), kInput.data(), kInput.size(), out);
  for (auto _ : state)
  {
    rx_slow_hash(seed.data(), kInput.data(), kInput.size(), out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(randomx_glue)->Unit(benchmark::kMillisecond);

void randomx_direct(benchmark::State &state, bool secure)
{
  randomx_flags flags = randomx_get_flags();
  // The secure flag concerns JIT code pages only, so it is added only when JIT is among the flags.
  if (secure && (flags & RANDOMX_FLAG_JIT))
    flags = static_cast<randomx_flags>(flags | RANDOMX_FLAG_SECURE);
  randomx_cache *cache = randomx_alloc_cache(flags);
  randomx_init_cache(cache, seed.data(), seed.size());
  // No dataset is passed: the light machine works from the cache, which must therefore outlive it.
  randomx_vm *vm = randomx_create_vm(flags, cache, nullptr);
  char out[32];
  for (auto _ : state)
  {
    randomx_calculate_hash(vm, kInput.data(), kInput.size(), out);
    benchmark::DoNotOptimize(out);
  }
  randomx_destroy_vm(vm);
  randomx_release_cache(cache);
}
BENCHMARK_CAPTURE(randomx_direct, same_flags_as_glue, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(randomx_direct, without_secure_flag, false)->Unit(benchmark::kMillisecond);
}  // namespace
