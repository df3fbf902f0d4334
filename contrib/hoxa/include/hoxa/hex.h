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
};

struct from_hex
{
  // Decodes pairs into out; false for an odd length or at the first bad digit.
  static bool to_buffer_unchecked(std::uint8_t *out, std::string_view text) noexcept;

  // out is resized to half the text length first.
  static bool to_string(std::string &out, std::string_view text);

  // False, without decoding, unless the text is exactly twice the span's size.
  static bool to_buffer(span<std::uint8_t> out, std::string_view text) noexcept;
};

// Lenient reader: ':' and white space between bytes are skipped. Throws
// std::length_error "Invalid hexadecimal input length" for an odd digit count
// and std::range_error "Invalid hexadecimal input" for a bad or split pair.
struct from_hex_locale
{
  static std::vector<std::uint8_t> to_vector(std::string_view text);
};
}  // namespace hoxa
