// A small service over the HTTP service base for end-to-end runs: "/json_rpc"
// answers a fixed JSON-RPC result, "/big" a body of the configured size.
#pragma once

#include <atomic>
#include <string>

#include "hoxa/net/http_server_impl_base.h"

namespace stub
{
// Passes itself as the template argument, so the base class knows the concrete service type.
class stub_service : public hoxa::http_server_impl_base<stub_service>
{
public:
  // By default the body for "/big" is empty.
  explicit stub_service(std::size_t big_size = 0) : m_big(big_size, 'b') {}

  bool handle_http_request(const hoxa::net_utils::http::http_request_info &request,
                           hoxa::net_utils::http::http_response_info &response,
                           hoxa::net_utils::connection_context_base &) override
  {
    // Counted before the path is looked at, so a 404 counts as well, while a request the server
    // answers by itself does not.
    ++m_calls;
    if (request.m_uri_content.path == "/json_rpc")
    {
      response.m_status_code = 200;
      response.m_status_text = "Ok";
      response.m_mime_type = "application/json";
      response.m_body = "{\"id\":0,\"jsonrpc\":\"2.0\",\"result\":{\"echo\":" + std::to_string(request.m_body.size()) + "}}";
    }
    else if (request.m_uri_content.path == "/big")
    {
      response.m_status_code = 200;
      response.m_status_text = "Ok";
      response.m_mime_type = "application/octet-stream";
      response.m_body = m_big;
    }
    else
    {
      response.m_status_code = 404;
      response.m_status_text = "Not found";
    }
    // True even for an unknown path: the 404 is a complete response.
    return true;
  }

  unsigned calls() const { return m_calls; }
  // Lets tests reach the configuration and add idle callbacks.
  server_type &server() { return m_net_server; }

private:
  std::string m_big;
  // Atomic because server threads count while the test thread reads.
  std::atomic<unsigned> m_calls{0};
};
}  // namespace stub
