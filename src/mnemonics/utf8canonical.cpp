/*
 * Decodes UTF-8 one character at a time, folds ASCII capitals and writes the result back in its
 * shortest form. The decoder and encoder work on caller-held buffers, so words can be hashed and
 * compared without a heap copy; canonical() chains the two to build a whole string.
 */
#include "mnemonics/utf8canonical.h"

#include <stdexcept>

#include "hoxa/memwipe.h"

namespace tools
{
// p must be below end, as the lead byte is read before any length test. Bytes 0xC3 0x89 give (3 <<
// 6) | 9 = 0xC9, which is outside A to Z and stays unfolded.
uint32_t utf8_next_folded(const unsigned char *&p, const unsigned char *end)
{
  const uint32_t b = *p;
  size_t more;
  uint32_t value;
  if (b < 0x80)
  {
    more = 0;
    value = b;
  }
  else if (b >= 0xC0 && b <= 0xDF)
  {
    more = 1;
    value = b & 0x1F;
  }
  else if (b >= 0xE0 && b <= 0xEF)
  {
    more = 2;
    value = b & 0x0F;
  }
  else if (b >= 0xF0 && b <= 0xF7)
  {
    more = 3;
    value = b & 0x07;
  }
  else
    throw std::runtime_error("Invalid UTF-8");
  // The lead byte counts too, so more + 1 bytes must remain. p has not moved yet when this throws.
  if (static_cast<size_t>(end - p) <= more)
    throw std::runtime_error("Invalid UTF-8");
  ++p;
  // Following bytes are taken for their low six bits without a check, so a
  // malformed word still has one canonical form.
  for (size_t i = 0; i < more; ++i)
    value = (value << 6) | (*p++ & 0x3F);
  if (value >= 'A' && value <= 'Z')
    value += 0x20;
  return value;
}

size_t utf8_encode(uint32_t value, unsigned char out[4])
{
  if (value < 0x80)
  {
    out[0] = static_cast<unsigned char>(value);
    return 1;
  }
  if (value < 0x800)
  {
    out[0] = static_cast<unsigned char>(0xC0 | (value >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (value & 0x3F));
    return 2;
  }
  if (value < 0x10000)
  {
    out[0] = static_cast<unsigned char>(0xE0 | (value >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (value & 0x3F));
    return 3;
  }
  // The decoder yields at most 21 bits, 0x1FFFFF, so the lead byte for its values is at most 0xF7.
  out[0] = static_cast<unsigned char>(0xF0 | (value >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((value >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (value & 0x3F));
  return 4;
}

namespace
{
template <typename String>
String canonical(const String &text)
{
  String result;
  auto p = reinterpret_cast<const unsigned char *>(text.data());
  const auto end = p + text.size();
  unsigned char bytes[4];
  while (p < end)
  {
    uint32_t value = utf8_next_folded(p, end);
    const size_t n = utf8_encode(value, bytes);
    for (size_t i = 0; i < n; ++i)
      result.push_back(static_cast<char>(bytes[i]));
    memwipe(&value, sizeof(value));
  }
  memwipe(bytes, sizeof(bytes));
  return result;
}
}  // namespace

std::string utf8canonical(const std::string &text)
{
  return canonical(text);
}

hoxa::wipeable_string utf8canonical(const hoxa::wipeable_string &text)
{
  return canonical(text);
}
}  // namespace tools
