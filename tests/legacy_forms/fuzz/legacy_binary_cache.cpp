// Older cache forms in the binary archive over arbitrary bytes, the way the
// cache loader tries them on a body the current form refuses.
#include <cstdint>
#include <exception>

#include "wallet/legacy/wallet2_legacy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  try
  {
    tools::wallet2_cache_state state;
    tools::load_legacy_binary_cache(reinterpret_cast<const char *>(data), size, state);
  }
  catch (const std::exception &)
  {
  }
  return 0;
}
