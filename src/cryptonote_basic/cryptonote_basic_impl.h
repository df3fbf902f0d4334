// Address text: writing and parsing standard, sub- and integrated addresses.
#pragma once

#include <string>

#include "common/dns_utils.h"
#include "crypto/hash.h"
#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/cryptonote_config.h"

namespace cryptonote
{
uint8_t get_account_address_checksum(const public_address_outer_blob &bl);
uint8_t get_account_integrated_address_checksum(const public_integrated_address_outer_blob &bl);

// The subaddress flag only selects the prefix; the keys are written as given, so the caller must
// pass those of the subaddress.
std::string get_account_address_as_str(network_type nettype, bool subaddress, const account_public_address &adr);
std::string get_account_integrated_address_as_str(network_type nettype, const account_public_address &adr,
                                                  const crypto::hash8 &payment_id);

// Use the result only when this returns true. The payment id is meaningful only if has_payment_id
// is set.
bool get_account_address_from_str(address_parse_info &info, network_type nettype, const std::string &str);
// May block on a DNS lookup when the text does not parse as an address.
bool get_account_address_from_str_or_url(address_parse_info &info, network_type nettype,
                                         const std::string &str_or_url,
                                         const tools::dns_utils::confirm_address &dns_confirm);
}  // namespace cryptonote

bool parse_hash256(const std::string &str_hash, crypto::hash &hash);
