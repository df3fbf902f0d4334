// LEB128 varints in their shortest form: key derivations, extra fields,
// address tags, block framing and the binary archive all write and read them
// through these two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace hoxa
{
// Seven bits a byte, low group first; returns the position after the last byte.
template <class OutputIt> OutputIt write_varint(OutputIt out, std::uint64_t v)
{
  while (v >= 0x80)
  {
    *out++ = static_cast<unsigned char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  *out++ = static_cast<unsigned char>(v);
  return out;
}

// Bytes read, or 0 (with v = 0) when refused: nothing to read, a zero group
// after the first (not the shortest form), or a last group that overflows T.
// A varint cut off by the end of the data ends there with the bits read.
template <class T> std::size_t read_varint(const std::uint8_t *p, std::size_t size, T &v)
{
  static_assert(std::is_unsigned<T>::value, "unsigned targets only");
  constexpr unsigned bits = 8 * sizeof(T);
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (unsigned shift = 0; i < size; shift += 7)
  {
    const std::uint8_t b = p[i++];
    if ((shift + 7 >= bits && b >= (std::uint64_t(1) << (bits - shift))) || (b == 0 && shift != 0))
    {
      v = 0;
      return 0;
    }
    value |= std::uint64_t(b & 0x7f) << shift;
    if (!(b & 0x80))
      break;
  }
  v = static_cast<T>(value);
  return i;
}
}  // namespace hoxa
