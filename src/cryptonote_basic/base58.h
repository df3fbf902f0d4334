// The chain's block-wise base58: 8-byte blocks encode to 11 characters each,
// so the text length depends only on the data length.
#pragma once

#include <cstdint>
#include <string>

namespace tools
{
namespace base58
{
std::string encode(const std::string &data);
bool decode(const std::string &enc, std::string &data);

// A varint tag in front and a 4-byte Keccak checksum behind the payload.
std::string encode_addr(uint64_t tag, const std::string &data);
bool decode_addr(const std::string &addr, uint64_t &tag, std::string &data);
}  // namespace base58
}  // namespace tools
