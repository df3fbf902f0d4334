// A node that answers each JSON-RPC method (or plain route) from a script
// and records every request.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "hoxa/net/abstract_http_client.h"

namespace wallet_node_test
{
using hoxa::net_utils::http::fields_list;
using hoxa::net_utils::http::http_response_info;

// Stands in for the HTTP client and answers from memory, with no socket involved. invoke works out
// the method name, records it with the body, then either fails or builds a reply from handlers,
// results or a bare "{}", in that order. Tests fill the maps beforehand and read methods and
// bodies afterwards; the two vectors grow together, one entry per request.
class scripted_node final : public hoxa::net_utils::http::abstract_http_client
{
public:
  std::map<std::string, std::string> results; // method or route -> result JSON
  std::map<std::string, std::function<std::string(const std::string &)>> handlers; // before results
  std::vector<std::string> methods;
  std::vector<std::string> bodies;
  // While true, invoke returns false without a reply or a handler call.
  bool fail = false;

  int count(const std::string &method) const
  {
    return static_cast<int>(std::count(methods.begin(), methods.end(), method));
  }

  bool invoke(std::string_view uri, std::string_view, std::string_view body, std::chrono::milliseconds,
              const http_response_info **info, const fields_list &) override
  {
    // A plain route such as "/gettransactions" is recorded under its path. For /json_rpc the name
    // is taken from the body, and the path stays if none is found.
    std::string method(uri);
    std::smatch m;
    const std::string b(body);
    static const std::regex method_re("\"method\":\\s*\"([^\"]*)\"");
    if (uri == "/json_rpc" && std::regex_search(b, m, method_re))
      method = m[1];
    // Recorded before the failure check, so failed requests are counted too.
    methods.push_back(method);
    bodies.push_back(b);
    if (fail)
      return false;
    // The "{}" for an unscripted method has no status field, so a caller that checks the status
    // sees a failure.
    const std::string result =
        handlers.count(method) ? handlers[method](b) : results.count(method) ? results[method] : "{}";
    response.m_status_code = 200;
    // A handler answer "error:{...}" is sent as the envelope's error object.
    if (uri != "/json_rpc")
      response.m_body = result;
    else if (result.rfind("error:", 0) == 0)
      response.m_body = "{\"jsonrpc\":\"2.0\",\"id\":\"0\",\"error\":" + result.substr(6) + "}";
    else
      response.m_body = "{\"jsonrpc\":\"2.0\",\"id\":\"0\",\"result\":" + result + "}";
    // Points into this object: the next invoke overwrites what the caller was given.
    if (info)
      *info = &response;
    return true;
  }
  void set_server(std::string, std::string, std::optional<hoxa::net_utils::http::login>,
                  hoxa::net_utils::ssl_options_t) override
  {
  }
  void set_auto_connect(bool) override {}
  bool connect(std::chrono::milliseconds) override { return true; }
  bool disconnect() override { return true; }
  bool is_connected(bool *) override { return true; }
  // GET and POST helpers are not scripted: they fail and leave no record.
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

private:
  http_response_info response;
};

// Whether a request body carries that field with that value.
inline bool has(const std::string &body, const std::string &field, const std::string &value)
{
  // The value is pasted into the pattern, so regex characters in it are active. The closing word
  // boundary keeps 5 from matching 50 and needs a value that ends in a letter or digit.
  return std::regex_search(body, std::regex("\"" + field + "\":\\s*" + value + "\\b"));
}

} // namespace wallet_node_test
