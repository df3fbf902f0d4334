/*
 * Escapes text for use in URLs as % and two hex digits, and turns such text back. Encoding works
 * byte by byte, so multi-byte characters become several escapes; decoding leaves malformed escapes
 * as they are.
 */
#include "hoxa/net/url_encoding.h"

#include <cstring>

#include "hoxa/hex.h"

namespace hoxa
{
namespace net_utils
{
namespace
{
const char *get_unsave_chars()
{
  return "\"<>%\\^[]`+$,@:;!#&";
}

bool is_unsafe(unsigned char c)
{
  // Goes first because strchr would also find the terminating zero for c == 0.
  if (c < 33 || c > 122)
    return true;
  return std::strchr(get_unsave_chars(), c) != nullptr;
}

std::string dec_to_hex(char c, int radix)
{
  // Goes through unsigned char so that bytes above 127 do not turn negative. A space is 32: 32 /
  // 16 = 2 and 32 % 16 = 0 give %20.
  const unsigned value = static_cast<unsigned char>(c);
  return std::string{hoxa::hex_digit((value / radix) % 16, true), hoxa::hex_digit(value % radix, true)};
}

std::string convert(char c)
{
  return "%" + dec_to_hex(c, 16);
}

std::string hex_to_dec_2bytes(const char *s)
{
  const int high = hoxa::hex_digit_value(s[0]);
  const int low = hoxa::hex_digit_value(s[1]);
  if (high < 0 || low < 0)
    return std::string{'%', s[0], s[1]};
  return std::string(1, static_cast<char>(high * 16 + low));
}
}  // namespace

std::string conver_to_url_format(const std::string &text)
{
  std::string result;
  for (char c : text)
  {
    if (is_unsafe(static_cast<unsigned char>(c)))
      result += convert(c);
    else
      result += c;
  }
  return result;
}

std::string convert_to_url_format_force_all(const std::string &text)
{
  std::string result;
  for (char c : text)
    result += convert(c);
  return result;
}

std::string convert_from_url_format(const std::string &text)
{
  std::string result;
  std::size_t i = 0;
  while (i < text.size())
  {
    // Both digits must exist: "%41" has 0 + 2 < 3 and decodes to "A", while "%4" is copied
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size())
    {
      result += hex_to_dec_2bytes(text.c_str() + i + 1);
      i += 3;
    }
    else
    {
      result += text[i];
      ++i;
    }
  }
  return result;
}
}  // namespace net_utils
}  // namespace hoxa
