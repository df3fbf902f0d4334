#include "net/socks_connect.h"

#include <arpa/inet.h>

#include <cstring>
#include <stdexcept>
#include <system_error>

#include <boost/system/system_error.hpp>

#include "hoxa/string_tools.h"
#include "net/address_text.h"
#include "net/socks.h"

namespace net
{
namespace socks
{
namespace
{
// Hands the proxy socket, or the failure, to the waiting caller.
struct future_socket
{
  boost::promise<boost::asio::ip::tcp::socket> result;

  void operator()(const boost::system::error_code &error, boost::asio::ip::tcp::socket &&socket)
  {
    if (error)
      result.set_exception(boost::copy_exception(boost::system::system_error(error)));
    else
      result.set_value(std::move(socket));
  }
};

[[noreturn]] void address_refused()
{
  throw std::system_error(make_error_code(net::error::invalid_host), "Address for socks proxy");
}
}  // namespace

boost::unique_future<boost::asio::ip::tcp::socket> connector::operator()(const std::string &remote_host,
                                                                         const std::string &remote_port,
                                                                         boost::asio::steady_timer &timeout) const
{
  if (!proxy_address)
    throw std::runtime_error("Unexpected nullptr of net::socks::endpoint");

  std::uint16_t port = 0;
  if (!detail::parse_port(remote_port, port))
    throw std::system_error(make_error_code(net::error::invalid_port), "Remote port for socks proxy");

  future_socket handler{};
  boost::unique_future<boost::asio::ip::tcp::socket> result = handler.result.get_future();
  auto socks = std::make_shared<connect_client<future_socket>>(boost::asio::ip::tcp::socket{timeout.get_executor()},
                                                               proxy_address->version, std::move(handler));

  const user_and_pass *login = &proxy_address->login;
  bool command_set = false;
  std::uint32_t ipv4 = 0;
  in6_addr ipv6{};
  if (hoxa::string_tools::get_ip_int32_from_string(ipv4, remote_host))
    command_set = socks->set_connect_command(hoxa::net_utils::ipv4_network_address{ipv4, port}, login);
  else if (inet_pton(AF_INET6, remote_host.c_str(), &ipv6) == 1)
  {
    boost::asio::ip::address_v6::bytes_type bytes;
    std::memcpy(bytes.data(), &ipv6, bytes.size());
    command_set = socks->set_connect_command(
        hoxa::net_utils::ipv6_network_address{boost::asio::ip::address_v6{bytes}, port}, login);
  }
  else
    command_set = socks->set_connect_command(remote_host, port, login);
  if (!command_set)
    address_refused();

  if (!client::connect_and_send(socks, proxy_address->address))
    address_refused();

  timeout.async_wait(client::async_close{std::move(socks)});
  return result;
}
}  // namespace socks
}  // namespace net
