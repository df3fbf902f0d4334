// Byte runs of the device traces as lower-case hexadecimal text.
#pragma once

#include <cstddef>
#include <string>

namespace hw
{
// Writes 2 * len hex digits and a zero byte into to_buff. Throws
// std::runtime_error, leaving to_buff untouched, when to_len cannot hold them.
void buffer_to_str(char *to_buff, std::size_t to_len, const char *buff, std::size_t len);

// One debug line on "device": msg, ": " and the hex of at most 512 bytes; a
// longer run throws whatever the log level.
void log_hexbuffer(const std::string &msg, const char *buff, std::size_t len);

// One debug line on "device": msg, ": " and info.
void log_message(const std::string &msg, const std::string &info);
}  // namespace hw
