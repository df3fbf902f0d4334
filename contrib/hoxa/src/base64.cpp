/*
 * Turns bytes into padded base64 text and back, using the alphabet that ends in + and /. Both
 * directions work through a 24-bit group: three bytes on one side, four six-bit values on the
 * other. Decoding reports no errors; it stops at the first character outside the alphabet, padding
 * included, and returns what it has so far.
 */
#include "hoxa/base64.h"

#include <cstdint>

namespace hoxa
{
namespace string_encoding
{
namespace
{
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) noexcept
{
  if ('A' <= c && c <= 'Z')
    return c - 'A';
  if ('a' <= c && c <= 'z')
    return c - 'a' + 26;
  if ('0' <= c && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}
}  // namespace

std::string base64_encode(const unsigned char *bytes, std::size_t length)
{
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3)
  {
    const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    out += alphabet[(group >> 18) & 63];
    out += alphabet[(group >> 12) & 63];
    out += alphabet[(group >> 6) & 63];
    out += alphabet[group & 63];
  }
  const std::size_t rest = length - i;
  if (rest)
  {
    // The one or two bytes left sit at the top of the group with zero bits below. The bytes 4D 61
    // give the values 19, 22 and 4, so the text is TWE=.
    std::uint32_t group = std::uint32_t(bytes[i]) << 16;
    if (rest == 2)
      group |= std::uint32_t(bytes[i + 1]) << 8;
    out += alphabet[(group >> 18) & 63];
    out += alphabet[(group >> 12) & 63];
    out += rest == 2 ? alphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string base64_encode(std::string_view bytes)
{
  return base64_encode(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

std::string base64_decode(std::string_view text)
{
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t group = 0;
  int count = 0;
  for (const char c : text)
  {
    const int value = sextet(c);
    if (value < 0)
      break;
    group = (group << 6) | std::uint32_t(value);
    if (++count == 4)
    {
      out += char(group >> 16);
      out += char(group >> 8);
      out += char(group);
      group = 0;
      count = 0;
    }
  }
  // Two leftover characters carry 12 bits, of which the top 8 are a byte; three carry 18 bits,
  // giving two bytes. A single one holds only 6 bits and is dropped.
  if (count == 2)
    out += char(group >> 4);
  else if (count == 3)
  {
    out += char(group >> 10);
    out += char(group >> 2);
  }
  return out;
}
}  // namespace string_encoding
}  // namespace hoxa
