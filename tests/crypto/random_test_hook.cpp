/*
 * Copies the generator's 200-byte state out or in while holding the generator's own lock, so a
 * test never sees or leaves a half-written state.
 */
#include "random_test_hook.h"

#include <string.h>

#include "crypto/random.h"
#include "crypto/random_state.h"

namespace crypto
{
namespace random_test_hook
{
void read_state(uint8_t out[200])
{
  std::lock_guard<std::mutex> guard(get_random_lock());
  memcpy(out, detail::random_state().b, sizeof(detail::random_state().b));
}

void write_state(const uint8_t in[200])
{
  std::lock_guard<std::mutex> guard(get_random_lock());
  memcpy(detail::random_state().b, in, sizeof(detail::random_state().b));
}
} // namespace random_test_hook
} // namespace crypto
