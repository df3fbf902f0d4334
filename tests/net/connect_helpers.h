// Runs the SOCKS connector the way the blocking client socket does: the
// caller's loop until the future is ready, then the timer cancelled.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/system_error.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "net/socks_connect.h"

namespace nettest
{
struct outcome
{
  std::string thrown;
  boost::system::error_code error;
  std::string payload;  // first bytes from the destination on success
  bool connected = false;
};

inline outcome connect_via(const net::socks::endpoint &proxy, const std::string &host, const std::string &port,
                    std::chrono::milliseconds deadline = std::chrono::milliseconds(5000),
                    std::size_t payload_size = 0)
{
  outcome out;
  boost::asio::io_context io;
  boost::asio::steady_timer timer(io);
  timer.expires_after(deadline);
  const net::socks::connector connector{std::make_shared<net::socks::endpoint>(proxy)};
  try
  {
    auto future = connector(host, port, timer);
    while (!future.is_ready())
    {
      io.restart();
      io.run_one();
    }
    timer.cancel();
    try
    {
      boost::asio::ip::tcp::socket socket = future.get();
      out.connected = socket.is_open();
      out.payload.resize(payload_size);
      if (payload_size)
        boost::asio::read(socket, boost::asio::buffer(&out.payload[0], payload_size));
    }
    catch (const boost::system::system_error &e)
    {
      out.error = e.code();
    }
  }
  catch (const std::exception &e)
  {
    out.thrown = e.what();
  }
  return out;
}

inline net::socks::endpoint proxy_at(unsigned short port, net::socks::version version, net::user_and_pass login = {})
{
  net::socks::endpoint ep{boost::asio::ip::tcp::endpoint{boost::asio::ip::address_v4::loopback(), port}};
  ep.version = version;
  ep.login = std::move(login);
  return ep;
}

}  // namespace nettest
