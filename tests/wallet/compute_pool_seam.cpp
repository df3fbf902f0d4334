#include "compute_pool_seam.h"

namespace compute_pool_seam
{
std::atomic<tools::threadpool *> pool{nullptr};
} // namespace compute_pool_seam

// The program links with --wrap; __real_ is the library's.
tools::threadpool &real_compute_pool() asm("__real__ZN5tools10threadpool21getInstanceForComputeEv");
tools::threadpool &wrapped_compute_pool() asm("__wrap__ZN5tools10threadpool21getInstanceForComputeEv");

tools::threadpool &wrapped_compute_pool()
{
  tools::threadpool *const p = compute_pool_seam::pool.load();
  return p ? *p : real_compute_pool();
}
