// A fake connection for the HTTP handler: a context with a settable peer, an
// endpoint that keeps every sent byte, a stub service answering "/json_rpc",
// and a log file the tests can read back.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "hoxa/net/http_protocol_handler.h"

namespace handler_test
{
// Stands in for the real connection context as the template argument of the handlers, the config
// and the service interface. Tests change its fields before building a handler from it.
struct test_context
{
  std::string host = "127.0.0.1";  // empty: no address
  unsigned port = 40000;
  bool is_incoming = true;
};

inline std::string print_connection_context_short(const test_context &c)
{
  return (c.host.empty() ? std::string("<none>") : c.host + ":" + std::to_string(c.port)) +
         (c.is_incoming ? " INC" : " OUT");
}

inline std::string connection_host_text(const test_context &c)
{
  return c.host.empty() ? std::string("<none>") : c.host;
}

using config = hoxa::net_utils::http::basic_http_handler_config<test_context>;
// Read-only views of the parser's state, for the tests alone.
template <class t_base>
class inspecting_handler : public t_base
{
public:
  using t_base::t_base;

  // The this-> is required here and below: the members come from a base that depends on t_base,
  // where plain name lookup does not search.
  std::int32_t parse_state() const noexcept { return this->m_parse_state; }
  std::int32_t body_query_type() const noexcept { return this->m_body_query_type; }
  bool stop_processing() const noexcept { return this->m_stop_processing; }
  bool close_after_response() const noexcept { return this->m_close_after_response; }
  // Returns a reference into the handler, so the content changes with the next input and ends with
  // the handler.
  const std::string &cache() const noexcept { return this->m_cache; }
  const hoxa::net_utils::http::http_request_info &query_info() const noexcept { return this->m_query_info; }
  std::uint64_t body_expected() const noexcept { return this->m_body_expected; }
  std::uint64_t body_remaining() const noexcept { return this->m_body_remaining; }
  std::uint64_t leading_newlines() const noexcept { return this->m_leading_newlines; }
  std::uint64_t bytes_received() const noexcept { return this->m_bytes_received; }
  bool registered() const noexcept { return this->m_registered; }
};

using simple_handler = inspecting_handler<hoxa::net_utils::http::simple_http_connection_handler<test_context>>;

class custom_handler : public inspecting_handler<hoxa::net_utils::http::http_custom_handler<test_context>>
{
public:
  using inspecting_handler::inspecting_handler;
  bool auth_enabled() const noexcept { return this->m_auth.is_enabled(); }
};

struct fake_endpoint : hoxa::net_utils::i_service_endpoint
{
  ~fake_endpoint() noexcept override {}

  bool do_send(hoxa::byte_slice message) override
  {
    // Appends, so the answers to several requests line up in order until a test clears the string.
    sent.append(reinterpret_cast<const char *>(message.data()), message.size());
    ++sends;
    return true;
  }
  bool send_done() override
  {
    ++dones;
    return true;
  }
  bool close(bool) override { return true; }
  bool call_run_once_service_io() override { return true; }
  bool request_callback() override { return true; }
  boost::asio::io_context &get_io_context() override { return io; }
  bool add_ref() override { return true; }
  bool release() override { return true; }

  // Exists because get_io_context() has to return a reference; nothing in this fake runs it.
  boost::asio::io_context io;

  std::string sent;
  unsigned sends = 0;
  unsigned dones = 0;
};

// Answers "/json_rpc" with a small JSON body; anything else 404.
struct stub_service : hoxa::net_utils::http::i_http_server_handler<test_context>
{
  // Records the request and the response as they arrive, before changing anything, so presets
  // shows what the handler had filled in beforehand. A non-zero status_override wins over the
  // path. The response is filled in even when result is false, which lets a test watch a refusal
  // that still carries an answer.
  bool handle_http_request(const hoxa::net_utils::http::http_request_info &request,
                           hoxa::net_utils::http::http_response_info &response, test_context &) override
  {
    requests.push_back(request);
    presets.push_back(response);
    if (status_override)
    {
      response.m_status_code = status_override;
      response.m_status_text = "Internal Server Error";
      return result;
    }
    // Compares the parsed path rather than m_URI, so a query string does not matter.
    if (request.m_uri_content.path == "/json_rpc")
    {
      response.m_status_code = 200;
      response.m_status_text = "Ok";
      response.m_mime_type = "application/json";
      // These 36 bytes must stay equal to json_body in the protocol tests, which compare whole
      // responses.
      response.m_body = "{\"id\":0,\"jsonrpc\":\"2.0\",\"result\":{}}";
    }
    else
    {
      response.m_status_code = 404;
      response.m_status_text = "Not found";
    }
    return result;
  }

  std::vector<hoxa::net_utils::http::http_request_info> requests;
  std::vector<hoxa::net_utils::http::http_response_info> presets;
  int status_override = 0;
  bool result = true;
};

// The Last-Modified value changes with the clock; checked by pattern, then fixed.
inline std::string fix_date(const std::string &response)
{
  // Static, so the pattern is compiled once. A date in another form does not match, stays in the
  // text and makes the caller's comparison fail.
  static const std::regex date("Last-Modified: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d "
                               "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d GMT\r\n");
  return std::regex_replace(response, date, "Last-Modified: DATE\r\n");
}

// Captures the log core's output in a scratch file.
class log_capture
{
public:
  // The categories are log filters such as "*:WARNING"; text() rereads the file on each call, so
  // it can be used in the middle of a test.
  explicit log_capture(const char *categories);
  ~log_capture();
  std::string text() const;

private:
  std::string m_dir;
  std::string m_path;
};
}  // namespace handler_test
