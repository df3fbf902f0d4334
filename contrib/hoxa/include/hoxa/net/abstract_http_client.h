// The blocking HTTP client interface through which the wallet reaches its
// servers, and the factory that makes clients.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hoxa/net/http_auth.h"
#include "hoxa/net/http_base.h"
#include "hoxa/net/net_ssl_options.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
class abstract_http_client
{
public:
  abstract_http_client() = default;
  virtual ~abstract_http_client() = default;

  // Clients that cannot use a proxy refuse every setting.
  virtual bool set_proxy(const std::string &address);
  virtual void set_server(std::string host, std::string port, std::optional<login> user,
                          ssl_options_t ssl_options = ssl_options_t{ssl_support_t::autodetect}) = 0;
  virtual void set_auto_connect(bool auto_connect) = 0;
  virtual bool connect(std::chrono::milliseconds timeout) = 0;
  virtual bool disconnect() = 0;
  virtual bool is_connected(bool *ssl = nullptr) = 0;
  virtual bool invoke(std::string_view uri, std::string_view method, std::string_view body,
                      std::chrono::milliseconds timeout, const http_response_info **ppresponse_info = nullptr,
                      const fields_list &additional_params = fields_list()) = 0;
  virtual bool invoke_get(std::string_view uri, std::chrono::milliseconds timeout, const std::string &body = {},
                          const http_response_info **ppresponse_info = nullptr,
                          const fields_list &additional_params = fields_list()) = 0;
  virtual bool invoke_post(std::string_view uri, const std::string &body, std::chrono::milliseconds timeout,
                           const http_response_info **ppresponse_info = nullptr,
                           const fields_list &additional_params = fields_list()) = 0;
  virtual std::uint64_t get_bytes_sent() const = 0;
  virtual std::uint64_t get_bytes_received() const = 0;

  // Host and port from a URL; the scheme only picks the default port (80 for
  // "http", 443 for "https"), the TLS options decide about TLS.
  bool set_server(const std::string &address, std::optional<login> user,
                  ssl_options_t ssl_options = ssl_options_t{ssl_support_t::autodetect});

  abstract_http_client(const abstract_http_client &) = delete;
  abstract_http_client &operator=(const abstract_http_client &) = delete;
};

class http_client_factory
{
public:
  virtual ~http_client_factory() = default;
  virtual std::unique_ptr<abstract_http_client> create() = 0;
};
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
