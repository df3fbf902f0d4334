// Transaction and block parsing over arbitrary bytes; whatever parses must
// write back and parse again to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "serialization/cryptonote_types.h"

namespace
{
template <class T> void check(const std::uint8_t *data, std::size_t size)
{
  T value;
  if (!serialization::parse_binary(hoxa::span<const std::uint8_t>(data, size), value))
    return;
  std::string blob;
  if (!cryptonote::t_serializable_object_to_blob(value, blob))
    std::abort();
  T again;
  if (!serialization::parse_binary(blob, again) || cryptonote::t_serializable_object_to_blob(again) != blob)
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size == 0)
    return 0;
  // The first byte picks the target so one corpus covers both.
  if (data[0] & 1)
    check<cryptonote::block>(data + 1, size - 1);
  else
    check<cryptonote::transaction>(data + 1, size - 1);
  if (size > 1)
  {
    cryptonote::transaction tx;
    if (serialization::parse_binary(hoxa::span<const std::uint8_t>(data + 1, size - 1), tx))
      (void)cryptonote::obj_to_json_str(tx);
  }
  return 0;
}
