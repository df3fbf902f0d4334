/*
 * Calls to the proxy's invalidate and set_client_secret_key are routed here by the linker,
 * recorded, and passed on to the library's own functions, so the proxy works as usual while a test
 * watches it.
 */
#include "proxy_seam.h"

#include <mutex>

#include "wallet/node/node_rpc_proxy.h"

namespace proxy_seam
{
std::atomic<int> invalidations{0};
namespace
{
std::mutex lock;
crypto::secret_key key;
} // namespace

const crypto::secret_key &last_client_key()
{
  std::lock_guard<std::mutex> guard(lock);
  return key;
}
} // namespace proxy_seam

// The program links with --wrap for both; __real_ is the library's.
void real_invalidate(tools::NodeRPCProxy *self) asm("__real__ZN5tools12NodeRPCProxy10invalidateEv");
// The asm label must be the exact mangled name; the member's this pointer arrives as the plain
// first parameter.
void wrapped_invalidate(tools::NodeRPCProxy *self) asm("__wrap__ZN5tools12NodeRPCProxy10invalidateEv");
void real_set_key(tools::NodeRPCProxy *self, const crypto::secret_key &key) asm(
    "__real__ZN5tools12NodeRPCProxy21set_client_secret_keyERKN4hoxa7mlockedINS_8scrubbedIN6crypto9ec_scalarEEEEE");
void wrapped_set_key(tools::NodeRPCProxy *self, const crypto::secret_key &key) asm(
    "__wrap__ZN5tools12NodeRPCProxy21set_client_secret_keyERKN4hoxa7mlockedINS_8scrubbedIN6crypto9ec_scalarEEEEE");

void wrapped_invalidate(tools::NodeRPCProxy *self)
{
  ++proxy_seam::invalidations;
  real_invalidate(self);
}

void wrapped_set_key(tools::NodeRPCProxy *self, const crypto::secret_key &key)
{
  {
    // The inner scope frees the lock before the library call below.
    std::lock_guard<std::mutex> guard(proxy_seam::lock);
    proxy_seam::key = key;
  }
  real_set_key(self, key);
}
