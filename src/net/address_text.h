// Small text helpers shared by the address types and parsers of this library
// only; not installed for other libraries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace net
{
namespace detail
{
// The name characters of onion and I2P hosts: base32 in either case.
inline bool is_base32_name(std::string_view name) noexcept
{
  static constexpr std::string_view base32_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz234567";
  for (const char c : name)
    if (base32_alphabet.find(c) == std::string_view::npos)
      return false;
  return true;
}

// ASCII only, whatever the locale.
inline std::string ascii_lower(std::string_view text)
{
  std::string out{text};
  for (char &c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

inline bool ends_with(std::string_view text, std::string_view suffix) noexcept
{
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Non-empty ASCII digits whose value fits in 16 bits; no sign, no blank.
inline bool parse_port(std::string_view text, std::uint16_t &port) noexcept
{
  if (text.empty())
    return false;
  std::uint32_t value = 0;
  for (const char c : text)
  {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 0xFFFF)
      return false;
  }
  port = static_cast<std::uint16_t>(value);
  return true;
}
}  // namespace detail
}  // namespace net
