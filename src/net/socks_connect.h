// The connector that reaches a host through a SOCKS proxy: the connect
// function of the blocking client socket when a proxy is set.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/thread/future.hpp>

#include "net/parse.h"

namespace net
{
namespace socks
{
struct connector
{
  // May be null: every call then throws, so no connection goes around the proxy.
  std::shared_ptr<endpoint> proxy_address;

  // The caller sets the timer's expiry, runs its I/O context until the future
  // is ready and then cancels the timer; an expiry closes the proxy socket.
  boost::unique_future<boost::asio::ip::tcp::socket> operator()(const std::string &remote_host,
                                                                const std::string &remote_port,
                                                                boost::asio::steady_timer &timeout) const;
};
}  // namespace socks
}  // namespace net
