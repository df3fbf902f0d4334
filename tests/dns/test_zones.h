// Names and texts that the test zones publish, shared by the tests.
#pragma once

#include <string>

namespace dnstest
{
// OpenAlias addresses: only their length matters to the lookup.
std::string oa_address(char tag, size_t length);
// The same TXT text as published: "oa1:zqv recipient_address=<address>; recipient_name=<name>;".
std::string oa_record(const std::string &address, const std::string &name);
// A record longer than 255 bytes, published as two character-strings that
// split its address in two.
std::string long_oa_record();
std::string long_oa_address();

// Release hashes of the update records: 64 letters and digits.
std::string release_hash(char tag);
}  // namespace dnstest
