// Memory for the slow hash on Linux: large-page scratchpads with a heap
// fallback, and blocks that may hold and run generated code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crypto_pow
{
constexpr size_t kScratchpadSize = size_t(1) << 21;
constexpr size_t kJitBlockSize = 4096 + 4095;
constexpr size_t kJitCodeSize = 4096;

// Returns the scratchpad and sets from_os when it came as large pages from
// the kernel; null only when neither source has 2 MiB.
void *scratchpad_alloc(int &from_os);
void scratchpad_free(void *p, int from_os);

enum class JitMode : uint8_t
{
  none,       // the block cannot run code: use the interpreter
  writable_executable,
  toggled,    // the kernel refuses write and execute at once: switch per hash
};

struct JitBlock
{
  void *memory = nullptr;
  uint8_t *code = nullptr;  // first 4096-aligned address inside memory
  int from_os = 0;
  JitMode mode = JitMode::none;
};

JitBlock jit_block_alloc();
void jit_block_free(JitBlock &block);

// Make the code area writable before generating into it; false when that
// cannot be done.
bool jit_block_begin_write(JitBlock &block);
// Make it runnable; false when the code must not be called.
bool jit_block_end_write(JitBlock &block);

// Test seam: pretend the kernel refuses, from now on, memory that is
// writable and executable at once, or executable memory at all.
enum class ExecPolicy : uint8_t
{
  normal,
  no_write_and_execute,
  no_execute,
};
void set_exec_policy_for_testing(ExecPolicy policy);
}  // namespace crypto_pow
