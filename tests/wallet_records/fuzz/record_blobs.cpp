// The wallet's record readers over arbitrary bytes. Whatever parses must
// write, and what it writes must parse and write again to the same length
// (hash containers may change their order between the two writes).
#include <cstdint>
#include <cstdlib>

#include "wallet/files/wallet2_cache.h"

namespace
{
template <class T> void check(const std::uint8_t *data, std::size_t size)
{
  T value;
  if (!serialization::parse_binary(hoxa::span<const std::uint8_t>(data, size), value))
    return;
  std::string blob;
  if (!serialization::dump_binary(value, blob))
    std::abort();
  T again;
  std::string blob_again;
  if (!serialization::parse_binary(blob, again) || !serialization::dump_binary(again, blob_again) ||
      blob_again.size() != blob.size())
    std::abort();
}

using records = tools::wallet2_records;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size == 0)
    return 0;
  // The first byte picks the record so one corpus covers them all.
  const std::uint8_t *body = data + 1;
  const std::size_t n = size - 1;
  switch (data[0] % 8)
  {
  case 0:
    check<tools::wallet2_cache_state>(body, n);
    break;
  case 1:
    check<records::pending_tx>(body, n);
    break;
  case 2:
    check<records::unsigned_tx_set>(body, n);
    break;
  case 3:
    check<records::signed_tx_set>(body, n);
    break;
  case 4:
    check<records::multisig_tx_set>(body, n);
    break;
  case 5:
    check<records::exported_outputs>(body, n);
    break;
  case 6:
    check<std::vector<records::transfer_details>>(body, n);
    break;
  default:
    check<records::keys_file_data>(body, n);
    break;
  }
  return 0;
}
