// Any text through the JSON reader; what loads must write as JSON, and once
// the text reads back it must stay stable. (A whole double in an array is
// written without a point and reads back as an integer, which may then not
// join the doubles after it: that second read may fail.)
#include <cstddef>
#include <cstdint>
#include <string>

#include "hoxa/serialization/portable_storage.h"
#include "logging/loggers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  hoxa::serialization::portable_storage ps;
  if (!ps.load_from_json(std::string_view(reinterpret_cast<const char *>(data), size)))
    return 0;
  std::string text, text2;
  if (!ps.dump_as_json(text, 0, true))
    __builtin_trap();
  hoxa::serialization::portable_storage again;
  if (!again.load_from_json(text))
    return 0;
  if (!again.dump_as_json(text2, 0, true))
    __builtin_trap();
  hoxa::serialization::portable_storage third;
  std::string text3;
  // Doubles lose digits once; after that the text is stable.
  if (!third.load_from_json(text2) || !third.dump_as_json(text3, 0, true) || text2 != text3)
    __builtin_trap();
  std::string bin;
  ps.store_to_binary(bin);
  return 0;
}
