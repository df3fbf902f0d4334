// The one UTF-8 codec. Header-only, so that the log core below the support
// library decodes with it too. Callers keep their own policy for bad input:
// these functions only tell what the bytes are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hoxa
{
namespace utf8
{
// The length of the sequence this byte leads by its high bits: 1-4, or 0 for
// a continuation byte or 0xF8-0xFF, which lead nothing.
constexpr std::size_t sequence_length(unsigned char lead) noexcept
{
  return lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
}

constexpr bool is_continuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

// The value bits of the `length` bytes at p (1-4), continuation marks unchecked.
inline char32_t value_bits(const char *p, std::size_t length) noexcept
{
  static constexpr unsigned char lead_mask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = static_cast<unsigned char>(p[0]) & lead_mask[length];
  for (std::size_t k = 1; k < length; ++k)
    code = (code << 6) | (static_cast<unsigned char>(p[k]) & 0x3F);
  return code;
}

// Bytes of the shortest form of a value below 2^21.
constexpr std::size_t encoded_length(char32_t code) noexcept
{
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Writes code in exactly `length` bytes (1-4): the lead byte of that length
// and 10xxxxxx continuation bytes. A value rebuilt from value_bits of some
// bytes thus comes out with the same length, overlong or not.
inline void append(std::string &out, char32_t code, std::size_t length)
{
  static constexpr unsigned char lead_mark[] = {0, 0, 0xC0, 0xE0, 0xF0};
  if (length == 1)
  {
    out += static_cast<char>(code);
    return;
  }
  out += static_cast<char>(lead_mark[length] | (code >> (6 * (length - 1))));
  for (std::size_t k = length - 1; k > 0; --k)
    out += static_cast<char>(0x80 | ((code >> (6 * (k - 1))) & 0x3F));
}

// The shortest form; surrogate values are written like any other (callers
// that must not do so check first).
inline void append(std::string &out, char32_t code) { append(out, code, encoded_length(code)); }

struct decoded
{
  char32_t code;       // the character; meaningful only when valid
  std::size_t length;  // bytes taken, at least 1
  bool valid;
};

// One strict step at `at` (below text.size()): a well-formed character (no
// overlong form, no surrogate, at most U+10FFFF), or valid = false with the
// lead byte and the continuation bytes that follow it up to its length taken.
inline decoded decode(std::string_view text, std::size_t at) noexcept
{
  const std::size_t length = sequence_length(static_cast<unsigned char>(text[at]));
  if (length == 0)
    return {0, 1, false};
  std::size_t taken = 1;
  while (taken < length && at + taken < text.size() && is_continuation(static_cast<unsigned char>(text[at + taken])))
    ++taken;
  if (taken != length)
    return {0, taken, false};
  static constexpr char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
  const char32_t code = value_bits(text.data() + at, length);
  const bool valid = code >= lowest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
  return {code, length, valid};
}
}  // namespace utf8
}  // namespace hoxa
