// The strict LEB128 varint of addresses, extra fields and hashing blobs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cryptonote
{
// Minimal form, appended to any byte container.
template <typename Container> void write_varint(Container &out, uint64_t v)
{
  while (v >= 0x80)
  {
    out.push_back(static_cast<typename Container::value_type>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<typename Container::value_type>(v));
}

// Bytes read, or 0 when refused: nothing to read, a zero byte after the
// first (not minimal), or more than 64 bits. A varint cut off by the end of
// the data ends there with the bits read so far.
inline size_t read_varint(const uint8_t *p, size_t size, uint64_t &v)
{
  v = 0;
  size_t i = 0;
  for (unsigned shift = 0; i < size; shift += 7)
  {
    const uint8_t byte = p[i];
    if ((i > 0 && byte == 0) || (shift == 63 && byte >= 2))
      return 0;
    v |= static_cast<uint64_t>(byte & 0x7f) << shift;
    ++i;
    if (!(byte & 0x80))
      break;
  }
  return i;
}
}  // namespace cryptonote
