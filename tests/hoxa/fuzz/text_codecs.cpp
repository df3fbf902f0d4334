// Any input: Base64 and hex decoders never fail or overrun, and encoding
// followed by decoding gives the bytes back.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hoxa/base64.h"
#include "hoxa/hex.h"
#include "hoxa/wipeable_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const std::string bytes(text);

  (void)hoxa::string_encoding::base64_decode(text);
  // Encoder output must decode to the same bytes for any input, the empty one included.
  if (hoxa::string_encoding::base64_decode(hoxa::string_encoding::base64_encode(text)) != bytes)
    std::abort();

  std::string strict;
  const bool strict_ok = hoxa::from_hex::to_string(strict, text);
  const auto wiped = hoxa::wipeable_string(bytes).parse_hexstr();
  // Both hex parsers must accept the same texts and give the same bytes. The result is
  // dereferenced only when it holds a value.
  if (strict_ok != bool(wiped) || (wiped && std::string(wiped->data(), wiped->size()) != strict))
    std::abort();
  // These two exceptions are the permitted refusals; any other type escapes and ends the run.
  try
  {
    (void)hoxa::from_hex_locale::to_vector(text);
  }
  catch (const std::length_error &)
  {
  }
  catch (const std::range_error &)
  {
  }

  const std::string hex = hoxa::to_hex::string(hoxa::to_byte_span(bytes));
  std::string back;
  if (!hoxa::from_hex::to_string(back, hex) || back != bytes)
    std::abort();
  return 0;
}
