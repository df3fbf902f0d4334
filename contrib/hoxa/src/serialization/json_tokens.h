// Token rules both JSON readers share.
#pragma once

#include <charconv>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace hoxa::serialization::json::detail
{
// A number token: a float marker anywhere makes a double, a leading minus a
// signed integer, anything else an unsigned one, and the whole token must be
// one number of that kind within its range.
// "-", "1-5", "1.2.3" and "1e" are no numbers; neither is 1e400.
template <class T>
bool parse_number(std::string_view text, T &value)
{
  const char *last = text.data() + text.size();
  std::from_chars_result res;
  if constexpr (std::is_same_v<T, double>)
    res = std::from_chars(text.data(), last, value, std::chars_format::general);
  else
    res = std::from_chars(text.data(), last, value);
  return res.ec == std::errc() && res.ptr == last;
}

// Keywords match without regard to letter case.
inline bool equals_ignoring_case(std::string_view word, std::string_view lower)
{
  if (word.size() != lower.size())
    return false;
  for (std::size_t i = 0; i < word.size(); ++i)
  {
    char c = word[i];
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
    if (c != lower[i])
      return false;
  }
  return true;
}
}  // namespace hoxa::serialization::json::detail
