// Hex writers (always lower case, high nibble first) and readers (either case).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "hoxa/span.h"

namespace hoxa
{
class wipeable_string;

// The one hex alphabet: the digit for the low four bits of v.
constexpr char hex_digit(unsigned v, bool upper = false) noexcept
{
  v &= 0x0f;
  return v < 10 ? char('0' + v) : char((upper ? 'A' : 'a') + (v - 10));
}

// 0-15 for 0-9, a-f and A-F; -1 for every other byte, NUL included.
constexpr int hex_digit_value(char c) noexcept
{
  return ('0' <= c && c <= '9')   ? c - '0'
         : ('a' <= c && c <= 'f') ? c - 'a' + 10
         : ('A' <= c && c <= 'F') ? c - 'A' + 10
                                  : -1;
}

struct to_hex
{
  // Twice the span's size in characters; std::range_error for spans of 2^63 bytes or more.
  static std::string string(span<const std::uint8_t> src);
  static ::hoxa::wipeable_string wipeable_string(span<const std::uint8_t> src);

  // Straight into the stream's buffer; stops quietly at the first refused character.
  static void buffer(std::ostream &out, span<const std::uint8_t> src);

  // "<", the hex digits, ">".
  static void formatted(std::ostream &out, span<const std::uint8_t> src);

  // Writes 2 * src.size() characters, no terminator; the caller provides the room.
  static void buffer_unchecked(char *out, span<const std::uint8_t> src) noexcept;

  // The bytes of a plain value (a key, a hash), as string() writes them.
  template <class T> static std::string pod(const T &value) { return string(as_byte_span(value)); }
};

struct from_hex
{
  // Decodes pairs into out; false for an odd length or at the first bad digit.
  static bool to_buffer_unchecked(std::uint8_t *out, std::string_view text) noexcept;

  // out is resized to half the text length first.
  static bool to_string(std::string &out, std::string_view text);

  // False, without decoding, unless the text is exactly twice the span's size.
  static bool to_buffer(span<std::uint8_t> out, std::string_view text) noexcept;

  // Exactly 2 * sizeof(T) digits, either case, into a plain value (a key, a hash).
  template <class T> static bool pod(std::string_view text, T &out) noexcept
  {
    return to_buffer(as_mut_byte_span(out), text);
  }
};

// Lenient reader: ':' and white space between bytes are skipped. Throws
// std::length_error "Invalid hexadecimal input length" for an odd digit count
// and std::range_error "Invalid hexadecimal input" for a bad or split pair.
struct from_hex_locale
{
  static std::vector<std::uint8_t> to_vector(std::string_view text);
};
}  // namespace hoxa
