/*
 * Obtains the scratchpad and the code block from mmap first and from the heap as a fallback,
 * recording the source in from_os so that the matching release call is used. For code blocks, the
 * mode records which protections were granted. A caller brackets code generation with
 * jit_block_begin_write and jit_block_end_write, and runs the code only if both return true.
 */
#include "crypto/pow/pow_memory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>

namespace crypto_pow
{
namespace
{
std::atomic<ExecPolicy> exec_policy{ExecPolicy::normal};

// Only executable requests can be refused; no_write_and_execute refuses them only when they also
// ask for write.
bool refused(int prot)
{
  const ExecPolicy p = exec_policy.load(std::memory_order_relaxed);
  if (!(prot & PROT_EXEC) || p == ExecPolicy::normal)
    return false;
  return p == ExecPolicy::no_execute || (prot & PROT_WRITE);
}

void *map(size_t size, int prot, int extra_flags)
{
  if (refused(prot))
    return nullptr;
  void *p = mmap(nullptr, size, prot, MAP_PRIVATE | MAP_ANONYMOUS | extra_flags, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

// Rounds up to a multiple of 4096: 0x1001 becomes 0x2000. The move is at most 4095 bytes, which is
// the slack in kJitBlockSize.
uint8_t *align_page(void *p)
{
  const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + 4095) & ~uintptr_t(4095);
  return reinterpret_cast<uint8_t *>(a);
}
}  // namespace

void set_exec_policy_for_testing(ExecPolicy policy) { exec_policy.store(policy); }

void *scratchpad_alloc(int &from_os)
{
  // Large pages are often not reserved on a system, so failure here is an ordinary case.
  if (void *p = map(kScratchpadSize, PROT_READ | PROT_WRITE, MAP_HUGETLB))
  {
    from_os = 1;
    return p;
  }
  from_os = 0;
  void *p = nullptr;
  if (posix_memalign(&p, 4096, kScratchpadSize) != 0)
    return nullptr;
  return p;
}

void scratchpad_free(void *p, int from_os)
{
  if (!p)
    return;
  if (from_os)
    munmap(p, kScratchpadSize);
  else
    std::free(p);
}

JitBlock jit_block_alloc()
{
  JitBlock b;
  // A plain writable mapping is marked toggled without testing execution; that refusal shows up
  // only in jit_block_end_write.
  if ((b.memory = map(kJitBlockSize, PROT_READ | PROT_WRITE | PROT_EXEC, 0)))
    b.mode = JitMode::writable_executable;
  else if ((b.memory = map(kJitBlockSize, PROT_READ | PROT_WRITE, 0)))
    b.mode = JitMode::toggled;
  if (b.memory)
    b.from_os = 1;
  else
  {
    // An ordinary heap block: a buffer the generator may fill, never run.
    b.memory = std::malloc(kJitBlockSize);
    if (!b.memory)
      return JitBlock{};
  }
  b.code = align_page(b.memory);
  return b;
}

void jit_block_free(JitBlock &b)
{
  if (b.memory)
  {
    if (b.from_os)
      munmap(b.memory, kJitBlockSize);
    else
      std::free(b.memory);
  }
  // Resetting the block makes a second free harmless.
  b = JitBlock{};
}

bool jit_block_begin_write(JitBlock &b)
{
  switch (b.mode)
  {
    case JitMode::writable_executable: return true;
    case JitMode::toggled: return mprotect(b.code, kJitCodeSize, PROT_READ | PROT_WRITE) == 0;
    case JitMode::none: break;
  }
  return false;
}

bool jit_block_end_write(JitBlock &b)
{
  switch (b.mode)
  {
    case JitMode::writable_executable: return true;
    case JitMode::toggled:
      // mprotect does not pass through map, so the test policy has to be applied here as well.
      if (refused(PROT_READ | PROT_EXEC))
        return false;
      return mprotect(b.code, kJitCodeSize, PROT_READ | PROT_EXEC) == 0;
    case JitMode::none: break;
  }
  return false;
}
}  // namespace crypto_pow
