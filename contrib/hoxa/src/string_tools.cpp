/*
 * Converts text to and from IPv4 addresses, ports and UTF-16, and checks, compares, pads and
 * splits strings. The functions keep no state of their own; the peer parser builds on the address
 * parser, and both extension functions share one search, so they split a name at the same dot. The
 * parsers report bad input through a false result, while the UTF conversions put U+FFFD in place
 * of malformed input and carry on.
 */
#include "hoxa/string_tools.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <locale>
#include <string_view>

#include "hoxa/hex.h"
#include "hoxa/utf8.h"

namespace hoxa
{
namespace string_tools
{
std::string get_ip_string_from_int32(std::uint32_t ip)
{
  in_addr address{};
  address.s_addr = ip;
  char text[INET_ADDRSTRLEN] = {};
  if (!inet_ntop(AF_INET, &address, text, sizeof(text)))
    return "[failed]";
  return text;
}

bool get_ip_int32_from_string(std::uint32_t &ip, const std::string &text)
{
  // The result is in network byte order, matching get_ip_string_from_int32. The output is
  // overwritten even when the text is refused.
  ip = inet_addr(text.c_str());
  return ip != INADDR_NONE;
}

bool parse_peer_from_string(std::uint32_t &ip, std::uint16_t &port, const std::string &text)
{
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos)
  {
    // An address without a colon is accepted, with port 0.
    port = 0;
    return get_ip_int32_from_string(ip, text);
  }
  if (!get_ip_int32_from_string(ip, text.substr(0, colon)))
    return false;
  const std::string digits = text.substr(colon + 1);
  if (digits.empty())
    return false;
  std::uint32_t value = 0;
  for (const char c : digits)
  {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + std::uint32_t(c - '0');
    // Testing after every digit keeps the value at 65535 or less before the next multiplication,
    // so a long run of digits cannot wrap around.
    if (value > 65535)
      return false;
  }
  // The port is stored only once all digits have passed, though ip has been set by then.
  port = static_cast<std::uint16_t>(value);
  return true;
}

bool validate_hex(std::uint64_t length, const std::string &text)
{
  if (text.size() != length)
    return false;
  for (const char c : text)
  {
    if (hex_digit_value(c) < 0)
      return false;
  }
  return true;
}

bool compare_no_case(const std::string &a, const std::string &b)
{
  if (a.size() != b.size())
    return false;
  // Copies the current global locale once, so the outcome of the comparison follows that setting.
  const std::locale locale;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    if (std::toupper(a[i], locale) != std::toupper(b[i], locale))
      return false;
  }
  return true;
}

std::string pad_string(std::string text, std::size_t length, char fill, bool left)
{
  // Text that is already long enough comes back whole; nothing is cut.
  if (text.size() >= length)
    return text;
  const std::string padding(length - text.size(), fill);
  return left ? padding + text : text + padding;
}

namespace
{
// Offset of the extension's dot, or npos when the last element has none.
std::size_t extension_dot(const std::string &name)
{
  // Only the last path element counts, so a dot in a directory name is ignored. In
  // "dir.d/file.tar.gz" the element starts at 6 and its last dot is at 8, giving 14 and the
  // extension "gz".
  const std::size_t slash = name.rfind('/');
  const std::size_t element = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view last = std::string_view(name).substr(element);
  if (last == "." || last == "..")
    return std::string::npos;
  const std::size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? std::string::npos : element + dot;
}

constexpr char32_t replacement = 0xfffd;
}  // namespace

std::string get_extension(const std::string &name)
{
  const std::size_t dot = extension_dot(name);
  return dot == std::string::npos ? std::string{} : name.substr(dot + 1);
}

std::string cut_off_extension(const std::string &name)
{
  const std::size_t dot = extension_dot(name);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::u16string utf8_to_utf16(const std::string &text)
{
  std::u16string out;
  // No UTF-8 sequence yields more UTF-16 units than it has bytes, so this is enough for
  // well-formed text.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();)
  {
    const utf8::decoded step = utf8::decode(text, i);
    i += step.length;
    if (!step.valid)
      out += char16_t(replacement);
    else if (step.code >= 0x10000)
    {
      // Splits the 20 bits left after the subtraction into two halves. U+1F600 leaves 0xf600,
      // which gives 0xd83d and 0xde00.
      const char32_t code = step.code - 0x10000;
      out += char16_t(0xd800 | (code >> 10));
      out += char16_t(0xdc00 | (code & 0x3ff));
    }
    else
      out += char16_t(step.code);
  }
  return out;
}

std::string utf16_to_utf8(const std::u16string &text)
{
  std::string out;
  // One unit takes at most three UTF-8 bytes, and a surrogate pair takes four for its two units.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    const char32_t unit = text[i];
    // A high surrogate counts only with a low one right behind it; the index test must precede the
    // look ahead. A lone half of either kind becomes U+FFFD below.
    if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff)
    {
      utf8::append(out, 0x10000 + ((unit - 0xd800) << 10) + (char32_t(text[i + 1]) - 0xdc00));
      ++i;
    }
    else if (unit >= 0xd800 && unit <= 0xdfff)
      utf8::append(out, replacement);
    else
      utf8::append(out, unit);
  }
  return out;
}

std::string num_to_string_fast(std::int64_t value)
{
  return std::to_string(value);
}
}  // namespace string_tools
}  // namespace hoxa
