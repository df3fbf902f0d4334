// One payee of a transaction being built. The key devices read it while they
// derive the outputs, so it stands with the chain types below them.
#pragma once

#include <cstdint>
#include <string>

#include "cryptonote_basic/account_address.h"

namespace cryptonote
{
struct tx_destination_entry
{
  std::string address_text;  // as the user gave it, for display
  std::uint64_t amount = 0;
  account_public_address addr{};
  bool is_subaddress = false;
  bool is_integrated = false;

  template <class Archive> bool do_serialize_object(Archive &ar);
};
}  // namespace cryptonote
