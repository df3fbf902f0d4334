// Any bytes go through the request parser, split into chunks at the positions
// the first input bytes choose, with the Digest check on; and through the
// Digest grammar, whose views must stay inside the parsed text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "handler_test_util.h"

namespace
{
// Gives each request that passes the Digest check a short body, leaving the other response fields
// as the handler preset them.
struct null_service : hoxa::net_utils::http::i_http_server_handler<handler_test::test_context>
{
  bool handle_http_request(const hoxa::net_utils::http::http_request_info &, hoxa::net_utils::http::http_response_info &response,
                           handler_test::test_context &) override
  {
    response.m_body = "{}";
    return true;
  }
};

void check_inside(std::string_view part, const std::string &text)
{
  // Empty parts are skipped because a field that was not sent is an empty view, whose pointer need
  // not lie in text.
  if (!part.empty() && (part.data() < text.data() || part.data() + part.size() > text.data() + text.size()))
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const std::string text(reinterpret_cast<const char *>(data), size);

  if (const auto parsed = hoxa::net_utils::http::digest::auth_message::parse(text))
  {
    for (std::string_view part : {parsed->algorithm, parsed->cnonce, parsed->nc, parsed->nonce, parsed->opaque,
                                  parsed->qop, parsed->realm, parsed->response, parsed->stale, parsed->uri,
                                  parsed->username})
      check_inside(part, text);
  }

  handler_test::config cfg;
  null_service service;
  cfg.m_phandler = &service;
  cfg.m_max_request_size = 1 << 20;
  cfg.m_login.emplace("user", hoxa::wipeable_string("pass"));
  // Fixed bytes instead of random ones, so that the same input takes the same path on each run.
  cfg.m_random = [](std::size_t n, std::uint8_t *out) {
    for (std::size_t i = 0; i < n; ++i)
      out[i] = static_cast<std::uint8_t>(i);
  };
  handler_test::test_context context;
  handler_test::fake_endpoint endpoint;
  {
    handler_test::custom_handler handler(&endpoint, cfg, context);
    handler.register_connection();
    // Chunks are 1 to 64 bytes long; a first byte of 130, for example, gives 1 + 130 % 64 = 3. The
    // test of size keeps data[0] from being read on empty input.
    const std::size_t step = size ? 1 + data[0] % 64 : 1;
    for (std::size_t at = 0; at < size; at += step)
    {
      // The last chunk is cut to what is left. A false result ends the input, as it would end a
      // connection.
      if (!handler.handle_recv(data + at, std::min(step, size - at)))
        break;
    }
  }
  if (cfg.m_connection_count != 0 || !cfg.m_host_connections.empty())
    std::abort();
  return 0;
}
