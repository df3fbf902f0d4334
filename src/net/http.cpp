/*
 * Lets the HTTP client switch at run time how its socket connects, and supplies a factory for such
 * clients.
 */
#include "net/http.h"

#include <mutex>

#include "hoxa/net/direct_connect.h"
#include "net/socks_connect.h"

namespace net
{
namespace http
{
client::~client() = default;

bool client::set_proxy(const std::string &address)
{
  if (address.empty())
  {
    std::lock_guard<std::recursive_mutex> lock(m_client_lock);
    m_socket.use_connector(hoxa::net_utils::direct_connect{});
  }
  else
  {
    auto parsed = socks::endpoint::get(address);
    std::shared_ptr<socks::endpoint> proxy;
    if (parsed)
      proxy = std::make_shared<socks::endpoint>(std::move(*parsed));
    std::lock_guard<std::recursive_mutex> lock(m_client_lock);
    m_socket.use_connector(socks::connector{std::move(proxy)});
  }
  // A connection already open was made through the former connector; closing it makes the next
  // request connect through the new one.
  disconnect();
  return true;
}

client_factory::~client_factory() = default;

std::unique_ptr<hoxa::net_utils::http::abstract_http_client> client_factory::create()
{
  return std::make_unique<client>();
}
}  // namespace http
}  // namespace net
