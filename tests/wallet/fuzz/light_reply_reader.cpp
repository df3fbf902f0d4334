// Any text as one light-wallet server reply (the record named at build time):
// the reader either loads it or refuses it, and never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logging/loggers.h"
#include "wallet/light/wallet_light_rpc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  tools::LIGHT_REPLY::response resp{};
  hoxa::serialization::load_t_from_json(resp, std::string_view(reinterpret_cast<const char *>(data), size));
  return 0;
}
