// A value as varint bytes in a string, for byte strings that are hashed or
// framed; the encoding itself is the support library's.
#pragma once

#include <iterator>
#include <string>
#include <type_traits>

#include "hoxa/varint.h"

namespace tools
{
template <typename T> std::string get_varint_data(const T &v)
{
  static_assert(std::is_unsigned<T>::value, "unsigned values only");
  std::string out;
  hoxa::write_varint(std::back_inserter(out), v);
  return out;
}
}  // namespace tools
