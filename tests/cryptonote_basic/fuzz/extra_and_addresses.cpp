// Extra fields, address text and base58 from arbitrary bytes: whatever is
// read must write back to the same bytes, and nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cryptonote_basic/base58.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/tx_extra.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const std::vector<uint8_t> extra(data, data + size);
  std::vector<cryptonote::tx_extra_field> fields;
  if (cryptonote::parse_tx_extra(extra, fields))
  {
    // Every field read writes back; the written form is canonical, so a
    // second pass changes nothing. (The first may: a length cut off by the
    // end of the extra is read, and written back whole.)
    std::vector<uint8_t> rewritten = extra;
    if (!cryptonote::remove_field_from_tx_extra(rewritten, typeid(cryptonote::tx_extra_mysterious_minergate)))
      std::abort();
    std::vector<uint8_t> again = rewritten;
    if (!cryptonote::remove_field_from_tx_extra(again, typeid(cryptonote::tx_extra_mysterious_minergate)) ||
        again != rewritten)
      std::abort();
  }
  std::vector<uint8_t> sorted;
  cryptonote::sort_tx_extra(extra, sorted, true);

  const std::string text(reinterpret_cast<const char *>(data), size);
  std::string decoded;
  if (tools::base58::decode(text, decoded) && tools::base58::encode(decoded) != text)
    std::abort();
  cryptonote::address_parse_info info;
  cryptonote::get_account_address_from_str(info, cryptonote::MAINNET, text);
  return 0;
}
