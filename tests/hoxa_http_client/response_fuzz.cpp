// Any bytes as a server's answer, cut into reads by the first byte: the reader
// never takes more body than announced, and a failed reading always leaves
// the connection dropped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fake_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size == 0)
    return 0;
  const std::size_t piece = data[0] == 0 ? SIZE_MAX : data[0];
  test::scripted_client client;
  client.socket().add_pieces(std::string(reinterpret_cast<const char *>(data + 1), size - 1), piece);
  const hoxa::net_utils::http::http_response_info *info = nullptr;
  const bool ok = client.invoke_get("/", std::chrono::milliseconds(1000), {}, &info);
  if (!ok && client.socket().connected)
    std::abort();
  if (ok && info)
  {
    std::uint64_t announced = 0;
    const std::string &length = info->m_header_info.m_content_length;
    if (!length.empty() && info->m_header_info.m_transfer_encoding.empty() &&
        length.find_first_not_of("0123456789") == std::string::npos && length.size() < 19)
    {
      announced = std::stoull(length);
      if (info->m_body.size() > announced)
        std::abort();
    }
  }
  return 0;
}
