// Link-time seam over the node proxy's clock.
#include <atomic>
#include <cstdint>

#include "fees_fixture.h"

// The linker's --wrap option sends calls to the __wrap_ name and keeps the original as __real_.
extern "C" std::uint64_t __real__ZN10cryptonote20rpc_payment_clock_usEv();

namespace
{
std::atomic<bool> fast{false};
std::atomic<std::uint64_t> fake_now{0};
} // namespace

extern "C" std::uint64_t __wrap__ZN10cryptonote20rpc_payment_clock_usEv()
{
  if (!fast)
    return __real__ZN10cryptonote20rpc_payment_clock_usEv();
  return fake_now += 31000000;
}

void fees_test::set_fast_clock(bool on)
{
  // Seeded before the flag is raised, so fast readings start from real time.
  if (on)
    fake_now = __real__ZN10cryptonote20rpc_payment_clock_usEv();
  fast = on;
}
