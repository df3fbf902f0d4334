// A value's bytes on a stream in the "<hex>" form of to_hex::formatted, for
// log lines: out << hoxa::formatted_hex(key).
#pragma once

#include <ostream>

#include "hoxa/hex.h"
#include "hoxa/span.h"

namespace hoxa
{
template <class T> struct formatted_hex_of
{
  const T &value;
};

template <class T> formatted_hex_of<T> formatted_hex(const T &value)
{
  return {value};
}

template <class T> std::ostream &operator<<(std::ostream &out, const formatted_hex_of<T> &h)
{
  to_hex::formatted(out, as_byte_span(h.value));
  return out;
}
} // namespace hoxa
