// Peer address text and UTF-8 to UTF-16 over any bytes. An accepted address
// reads back the same from its own dotted text; a port is plain decimal below
// 65536. Well-formed UTF-8 survives the trip to UTF-16 and back, and no byte
// turns into more than one UTF-16 unit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hoxa/string_tools.h"

namespace
{
void check(bool condition)
{
  if (!condition)
    std::abort();
}

// Shortest forms only, no surrogate halves, nothing past U+10FFFF: kept apart
// from the codec under test on purpose.
bool well_formed(const std::string &text)
{
  for (std::size_t i = 0; i < text.size();)
  {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    char32_t code, least;
    if (lead < 0x80)
    {
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
      length = 2, code = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
      length = 3, code = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
      length = 4, code = lead & 0x07, least = 0x10000;
    else
      return false;
    if (text.size() - i < length)
      return false;
    for (std::size_t k = 1; k < length; ++k)
    {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80)
        return false;
      code = (code << 6) | (c & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  namespace st = hoxa::string_tools;
  const std::string text(reinterpret_cast<const char *>(data), size);

  std::uint32_t ip = 0;
  if (st::get_ip_int32_from_string(ip, text))
  {
    check(ip != 0xFFFFFFFFu);
    std::uint32_t again = 0;
    check(st::get_ip_int32_from_string(again, st::get_ip_string_from_int32(ip)) && again == ip);
  }

  std::uint16_t port = 1;
  if (st::parse_peer_from_string(ip, port, text))
  {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
      check(port == 0);
    else
    {
      const std::string digits = text.substr(colon + 1);
      check(!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos);
      check(std::stoul(digits) == port);
      std::uint32_t host = 0;
      check(st::get_ip_int32_from_string(host, text.substr(0, colon)) && host == ip);
    }
  }

  const std::u16string wide = st::utf8_to_utf16(text);
  check(wide.size() <= text.size());
  const std::string narrow = st::utf16_to_utf8(wide);
  if (well_formed(text))
    check(narrow == text);
  check(st::utf8_to_utf16(narrow) == wide || !well_formed(narrow));
  return 0;
}
