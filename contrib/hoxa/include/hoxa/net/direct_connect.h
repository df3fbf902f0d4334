// Plain TCP connect under the caller's deadline: the default connector of the
// blocking client socket.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/thread/future.hpp>
#include <string>

namespace hoxa
{
namespace net_utils
{
struct direct_connect
{
  // Resolves on the calling thread (IPv4 first, then IPv6) and connects to the
  // first address found. The caller runs the timer's loop until the future is
  // ready; when the timer expires first the socket is closed and the future
  // carries the aborted connect's error. A name that does not resolve raises.
  boost::unique_future<boost::asio::ip::tcp::socket> operator()(const std::string &addr, const std::string &port,
                                                                boost::asio::steady_timer &timeout) const;
};
}  // namespace net_utils
}  // namespace hoxa
