/*
 * Writes bytes as hex digits, high half first, and reads them back. The string encoders share
 * buffer_unchecked(), which needs room for two characters per byte, while the stream versions
 * write digit by digit. The strict decoders end in to_buffer_unchecked() and return false on bad
 * text; to_vector() also accepts colons and white space between pairs, and throws instead.
 */
#include "hoxa/hex.h"

#include <cctype>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "hoxa/wipeable_string.h"

namespace hoxa
{
namespace
{
std::size_t checked_hex_size(std::size_t bytes)
{
  // Doubling 2^63 or more would wrap a 64-bit size and give too short a buffer.
  if (bytes >= (std::size_t(1) << 63))
    throw std::range_error{"hex_view::to_string exceeded maximum size"};
  return bytes * 2;
}
}  // namespace

void to_hex::buffer_unchecked(char *out, span<const std::uint8_t> src) noexcept
{
  for (const std::uint8_t byte : src)
  {
    *out++ = hex_digit(byte >> 4);
    *out++ = hex_digit(byte);
  }
}

std::string to_hex::string(span<const std::uint8_t> src)
{
  std::string out(checked_hex_size(src.size()), '\0');
  buffer_unchecked(&out[0], src);
  return out;
}

::hoxa::wipeable_string to_hex::wipeable_string(span<const std::uint8_t> src)
{
  ::hoxa::wipeable_string out;
  out.resize(checked_hex_size(src.size()));
  buffer_unchecked(out.data(), src);
  return out;
}

void to_hex::buffer(std::ostream &out, span<const std::uint8_t> src)
{
  std::streambuf *const sink = out.rdbuf();
  if (!sink)
    return;
  using traits = std::ostream::traits_type;
  for (const std::uint8_t byte : src)
  {
    // Digits go straight to the stream buffer, past width and fill; a refused character ends the
    // output without setting the stream's state.
    if (traits::eq_int_type(sink->sputc(hex_digit(byte >> 4)), traits::eof()) ||
        traits::eq_int_type(sink->sputc(hex_digit(byte)), traits::eof()))
      return;
  }
}

void to_hex::formatted(std::ostream &out, span<const std::uint8_t> src)
{
  out.put('<');
  buffer(out, src);
  out.put('>');
}

bool from_hex::to_buffer_unchecked(std::uint8_t *out, std::string_view text) noexcept
{
  if (text.size() % 2)
    return false;
  for (std::size_t i = 0; i < text.size(); i += 2)
  {
    const int high = hex_digit_value(text[i]);
    const int low = hex_digit_value(text[i + 1]);
    // Pairs before the bad one are already in out, so its content is partial when this returns
    // false.
    if (high < 0 || low < 0)
      return false;
    *out++ = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

bool from_hex::to_string(std::string &out, std::string_view text)
{
  out.resize(text.size() / 2);
  return to_buffer_unchecked(reinterpret_cast<std::uint8_t *>(&out[0]), text);
}

bool from_hex::to_buffer(span<std::uint8_t> out, std::string_view text) noexcept
{
  // Five digits pass this test for a two-byte span, and the odd-length test in the callee then
  // refuses them.
  if (text.size() / 2 != out.size())
    return false;
  return to_buffer_unchecked(out.data(), text);
}

std::vector<std::uint8_t> from_hex_locale::to_vector(std::string_view text)
{
  const auto is_separator = [](char c) { return c == ':' || std::isspace(static_cast<unsigned char>(c)); };

  std::size_t digits = 0;
  for (const char c : text)
    digits += !is_separator(c);
  if (digits % 2)
    throw std::length_error{"Invalid hexadecimal input length"};

  std::vector<std::uint8_t> out;
  out.reserve(digits / 2);
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    if (is_separator(text[i]))
      continue;
    const int high = hex_digit_value(text[i]);
    // The low digit must follow directly, so a separator inside a pair is refused: "0a:1b" works,
    // "0a1:b" throws.
    const int low = i + 1 < text.size() ? hex_digit_value(text[i + 1]) : -1;
    if (high < 0 || low < 0)
      throw std::range_error{"Invalid hexadecimal input"};
    out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    ++i;
  }
  return out;
}
}  // namespace hoxa
