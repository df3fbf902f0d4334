// Address text on the test and staging networks, and hash text: whatever is
// accepted writes back to the same text, and an address belongs to one
// network only (the old hexadecimal form aside).
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/hex.h"
#include "logging/loggers.h"

namespace
{
void check(bool condition)
{
  if (!condition)
    std::abort();
}

std::string written(cryptonote::network_type net, const cryptonote::address_parse_info &info)
{
  if (info.has_payment_id)
    return cryptonote::get_account_integrated_address_as_str(net, info.address, info.payment_id);
  return cryptonote::get_account_address_as_str(net, info.is_subaddress, info.address);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char *>(data), size);

  // The older 132-digit hexadecimal form names no network and is never
  // written; it is read alike everywhere.
  if (text.size() == 132)
  {
    cryptonote::address_parse_info first{};
    const bool ok = cryptonote::get_account_address_from_str(first, cryptonote::TESTNET, text);
    cryptonote::address_parse_info second{};
    check(cryptonote::get_account_address_from_str(second, cryptonote::STAGENET, text) == ok);
    check(!ok || (first.address == second.address && !first.is_subaddress && !first.has_payment_id));
    return 0;
  }
  const cryptonote::network_type networks[] = {cryptonote::MAINNET, cryptonote::TESTNET, cryptonote::STAGENET};
  int accepted = 0;
  for (const cryptonote::network_type net : {cryptonote::TESTNET, cryptonote::STAGENET})
  {
    cryptonote::address_parse_info info{};
    if (!cryptonote::get_account_address_from_str(info, net, text))
      continue;
    ++accepted;
    check(!(info.is_subaddress && info.has_payment_id));
    check(written(net, info) == text);
    for (const cryptonote::network_type other : networks)
      if (other != net)
      {
        cryptonote::address_parse_info elsewhere{};
        check(!cryptonote::get_account_address_from_str(elsewhere, other, text));
      }
  }
  check(accepted <= 1);

  crypto::hash hash;
  if (parse_hash256(text, hash))
  {
    std::string lower = text;
    for (char &c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    check(hoxa::to_hex::string(hoxa::as_byte_span(hash)) == lower);
  }
  return 0;
}
