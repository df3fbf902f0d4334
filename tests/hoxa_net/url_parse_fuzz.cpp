// Any text goes through the URL, URI and percent-encoding functions; decoding
// what was encoded gives the text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hoxa/net/net_parse_helpers.h"
#include "hoxa/net/url_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const std::string text(reinterpret_cast<const char *>(data), size);
  hoxa::net_utils::http::url_content url;
  if (hoxa::net_utils::parse_url(text, url) && url.port > 65535)
    std::abort();
  hoxa::net_utils::http::uri_content uri;
  hoxa::net_utils::parse_uri(text, uri);
  if (hoxa::net_utils::convert_from_url_format(hoxa::net_utils::conver_to_url_format(text)) != text)
    std::abort();
  return 0;
}
