// The HTTP client through which the wallet reaches its node: the plain HTTP
// client plus a proxy setting that routes every later connection through a
// SOCKS proxy, or back to direct connections.
#pragma once

#include <memory>
#include <string>

#include "hoxa/net/http_client.h"

namespace net
{
namespace http
{
class client : public hoxa::net_utils::http::http_simple_client_template<hoxa::net_utils::blocked_mode_client>
{
public:
  ~client() override;

  // Always true. Empty: connect directly. A text that does not parse leaves a
  // connector without proxy, so every connect fails and none goes direct.
  bool set_proxy(const std::string &address) override;
};

class client_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  ~client_factory() override;
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override;
};
}  // namespace http
}  // namespace net
