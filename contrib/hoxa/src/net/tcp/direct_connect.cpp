/*
 * Opens a TCP connection and hands the socket over through a future. Name resolution comes first
 * and blocks the caller; after that the caller's timer and the asynchronous connect race on one
 * shared new_connection. Both handlers complete on the timer's executor, so something must run it
 * before the future can become ready, and the timer's expiry has to be set before the call.
 */
#include "hoxa/net/direct_connect.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>
#include <memory>

namespace hoxa
{
namespace net_utils
{
namespace
{
struct new_connection
{
  boost::promise<boost::asio::ip::tcp::socket> result_;
  boost::asio::ip::tcp::socket socket_;

  template <typename Executor>
  explicit new_connection(const Executor &executor) : result_(), socket_(executor)
  {
  }
};
}  // namespace

boost::unique_future<boost::asio::ip::tcp::socket> direct_connect::operator()(const std::string &addr,
                                                                              const std::string &port,
                                                                              boost::asio::steady_timer &timeout) const
{
  using boost::asio::ip::tcp;
  tcp::resolver resolver(timeout.get_executor());

  boost::system::error_code ignored;
  tcp::resolver::results_type results =
      resolver.resolve(tcp::v4(), addr, port, tcp::resolver::canonical_name, ignored);
  // IPv6 is tried only when IPv4 gave no address. The first lookup drops its error, while this one
  // throws.
  if (results.empty())
  {
    results = resolver.resolve(tcp::v6(), addr, port, tcp::resolver::canonical_name);
    if (results.empty())
      throw boost::system::system_error(boost::asio::error::make_error_code(boost::asio::error::fault),
                                        "Failed to resolve " + addr);
  }

  auto shared = std::make_shared<new_connection>(timeout.get_executor());
  timeout.async_wait([shared](const boost::system::error_code &error) {
    // A finished connect has moved socket_ into the promise, so it is no longer open here and a
    // late expiry leaves the caller's socket alone.
    if (error == boost::asio::error::operation_aborted || !shared->socket_.is_open())
      return;
    // Errors of the shutdown change nothing: the socket is closed either way,
    // and the pending connect hands its own error to the future.
    boost::system::error_code ignored_ec;
    shared->socket_.shutdown(tcp::socket::shutdown_both, ignored_ec);
    shared->socket_.close(ignored_ec);
  });

  shared->socket_.async_connect(*results.begin(), [shared](const boost::system::error_code &error) {
    if (error)
      shared->result_.set_exception(boost::copy_exception(boost::system::system_error(error)));
    else
      shared->result_.set_value(std::move(shared->socket_));
  });
  return shared->result_.get_future();
}
}  // namespace net_utils
}  // namespace hoxa
