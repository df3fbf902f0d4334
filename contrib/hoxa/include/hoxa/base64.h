// Base64 with the standard alphabet ("+", "/") and "=" padding, no line breaks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hoxa
{
namespace string_encoding
{
std::string base64_encode(const unsigned char *bytes, std::size_t length);
std::string base64_encode(std::string_view bytes);

// Never fails: decoding stops at the first "=" or the first character outside
// the alphabet; a trailing group of 2 or 3 characters still gives 1 or 2 bytes.
std::string base64_decode(std::string_view text);
}  // namespace string_encoding
}  // namespace hoxa
