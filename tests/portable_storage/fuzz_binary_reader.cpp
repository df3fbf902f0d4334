// Any bytes through the binary reader, with and without budgets; what loads
// must write and load again to the same bytes. Two known asymmetries are let
// through: the reader takes names of 255 bytes, which the writer refuses, and
// it counts at least two bytes per string, so an array of short strings at the
// very end of the written document may fail the size check.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hoxa/serialization/portable_storage.h"
#include "logging/loggers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  const hoxa::serialization::portable_storage::limits_t limits{196608, 196608, 196608};
  hoxa::serialization::portable_storage budgeted;
  budgeted.load_from_binary(input, &limits);

  hoxa::serialization::portable_storage ps;
  if (!ps.load_from_binary(input))
    return 0;
  std::string doc;
  if (!ps.store_to_binary(doc))
    return 0;
  hoxa::serialization::portable_storage again;
  std::string doc2, what;
  if (!hoxa::serialization::binary::load_from_binary(doc, again, nullptr, &what))
  {
    if (what != "Size sanity check failed")
      __builtin_trap();
    return 0;
  }
  if (!again.store_to_binary(doc2) || doc != doc2)
    __builtin_trap();
  std::string json;
  ps.dump_as_json(json, 0, true);
  return 0;
}
