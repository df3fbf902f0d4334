#include <ostream>

#include "crypto/hash.h"
#include "hoxa/hex.h"

namespace crypto
{
const hash null_hash{};
const hash8 null_hash8{};

std::ostream &operator<<(std::ostream &o, const hash &h)
{
  hoxa::to_hex::formatted(o, hoxa::as_byte_span(h));
  return o;
}

std::ostream &operator<<(std::ostream &o, const hash8 &h)
{
  hoxa::to_hex::formatted(o, hoxa::as_byte_span(h));
  return o;
}
} // namespace crypto
