#include "device/device_trace.h"

#include <stdexcept>
#include <string>

#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "logging/log.h"

namespace hw
{
void buffer_to_str(char *to_buff, std::size_t to_len, const char *buff, std::size_t len)
{
  // Same test as 2 * len >= to_len, without the doubling overflowing.
  if (len >= to_len / 2 + to_len % 2)
  {
    const std::string text =
        "destination buffer too short. At least" + std::to_string(2 * len + 1) + " bytes required";
    MLOG_ERROR("device", text);
    throw std::runtime_error(text);
  }
  hoxa::to_hex::buffer_unchecked(to_buff, {reinterpret_cast<const std::uint8_t *>(buff), len});
  to_buff[2 * len] = '\0';
}

void log_hexbuffer(const std::string &msg, const char *buff, std::size_t len)
{
  char logstr[1025];
  buffer_to_str(logstr, sizeof(logstr), buff, len);
  MLOG_DEBUG("device", msg << ": " << logstr);
}

void log_message(const std::string &msg, const std::string &info) { MLOG_DEBUG("device", msg << ": " << info); }
}  // namespace hw
