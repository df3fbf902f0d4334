#include <ostream>

#include "crypto/hash.h"

namespace crypto
{
const hash null_hash{};
const hash8 null_hash8{};

namespace
{
std::ostream &write_hex(std::ostream &o, const char *data, size_t len)
{
  static const char digits[] = "0123456789abcdef";
  o << '<';
  for (size_t i = 0; i < len; ++i)
  {
    const unsigned char b = static_cast<unsigned char>(data[i]);
    o << digits[b >> 4] << digits[b & 15];
  }
  return o << '>';
}
} // namespace

std::ostream &operator<<(std::ostream &o, const hash &h) { return write_hex(o, h.data, sizeof(h.data)); }
std::ostream &operator<<(std::ostream &o, const hash8 &h) { return write_hex(o, h.data, sizeof(h.data)); }
} // namespace crypto
