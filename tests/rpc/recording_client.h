// An HTTP client that records the one request it is given and answers with a
// prepared response, or with none.
#pragma once

#include <chrono>
#include <string>

#include "hoxa/net/abstract_http_client.h"

namespace rpctest
{
using hoxa::net_utils::http::fields_list;
using hoxa::net_utils::http::http_response_info;

// Stands in for the network in invocation tests: invoke copies the request into public fields,
// then returns the prepared flag and, if allowed, a pointer to the prepared response. Tests call
// answer and set the flags before the call, and read the fields after it. A later invoke
// overwrites the recorded request.
class recording_client final : public hoxa::net_utils::http::abstract_http_client
{
public:
  std::string uri, method, body;
  fields_list fields;
  std::chrono::milliseconds timeout{0};
  int calls = 0;
  bool result = true;
  bool give_response = true;
  http_response_info response;

  // Replaces just the status and the body; the two flags and other response fields keep their
  // values.
  void answer(int status, std::string reply_body)
  {
    response.m_status_code = status;
    response.m_body = std::move(reply_body);
  }

  bool invoke(std::string_view uri_, std::string_view method_, std::string_view body_, std::chrono::milliseconds t,
              const http_response_info **info, const fields_list &fields_) override
  {
    ++calls;
    uri = uri_;
    method = method_;
    body = body_;
    fields = fields_;
    timeout = t;
    // The pointer refers to this object's own member, so the client must outlive its use, and a
    // later answer changes what it shows. When withheld, the caller's pointer is left as it was.
    if (result && give_response && info)
      *info = &response;
    return result;
  }

  void set_server(std::string, std::string, std::optional<hoxa::net_utils::http::login>,
                  hoxa::net_utils::ssl_options_t) override
  {
  }
  void set_auto_connect(bool) override {}
  bool connect(std::chrono::milliseconds) override { return true; }
  bool disconnect() override { return true; }
  bool is_connected(bool *) override { return true; }
  // Fails without recording, so code that takes this path instead of invoke shows up in a test.
  bool invoke_get(std::string_view, std::chrono::milliseconds, const std::string &, const http_response_info **,
                  const fields_list &) override
  {
    return false;
  }
  bool invoke_post(std::string_view, const std::string &, std::chrono::milliseconds, const http_response_info **,
                   const fields_list &) override
  {
    return false;
  }
  std::uint64_t get_bytes_sent() const override { return 0; }
  std::uint64_t get_bytes_received() const override { return 0; }
};
}  // namespace rpctest
