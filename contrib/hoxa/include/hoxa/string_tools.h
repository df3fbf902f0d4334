// Small text tools: IPv4 text, hex validation, case-blind comparison, padding,
// file-name extensions, UTF-8/UTF-16 conversion and fast decimal text.
#pragma once

#include <cstdint>
#include <string>

namespace hoxa
{
namespace string_tools
{
// ip is in network byte order (first octet in the lowest-addressed byte).
std::string get_ip_string_from_int32(std::uint32_t ip);

// False for unparsable text and for 255.255.255.255; ip receives the value either way.
bool get_ip_int32_from_string(std::uint32_t &ip, const std::string &text);

// "a.b.c.d" or "a.b.c.d:port"; the port is plain decimal digits up to 65535.
bool parse_peer_from_string(std::uint32_t &ip, std::uint16_t &port, const std::string &text);

bool validate_hex(std::uint64_t length, const std::string &text);

// Same length and equal after upper-casing in the global locale.
bool compare_no_case(const std::string &a, const std::string &b);

std::string pad_string(std::string text, std::size_t length, char fill = ' ', bool left = false);

// The last element's text from its last dot on, without the dot ("" for "." and "..").
std::string get_extension(const std::string &name);
std::string cut_off_extension(const std::string &name);

// Invalid sequences become U+FFFD.
std::u16string utf8_to_utf16(const std::string &text);
std::string utf16_to_utf8(const std::u16string &text);

std::string num_to_string_fast(std::int64_t value);
}  // namespace string_tools
}  // namespace hoxa
