// Hex digit tables shared by the hex readers and writers.
#pragma once

namespace hoxa
{
namespace detail
{
constexpr char hex_alphabet[] = "0123456789abcdef";

// 0-15 for 0-9, a-f and A-F; -1 for every other byte, NUL included.
constexpr int hex_digit_value(char c) noexcept
{
  return ('0' <= c && c <= '9')   ? c - '0'
         : ('a' <= c && c <= 'f') ? c - 'a' + 10
         : ('A' <= c && c <= 'F') ? c - 'A' + 10
                                  : -1;
}
}  // namespace detail
}  // namespace hoxa
