// The blocking TCP/TLS client connection beneath every outgoing HTTP client:
// each call starts one asynchronous operation and runs the object's private
// I/O context on the calling thread until it is done, with one watchdog timer
// bounding every step.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/future.hpp>

#include "hoxa/net/net_ssl.h"

namespace hoxa
{
namespace net_utils
{
class blocked_mode_client
{
public:
  using connector_t = std::function<boost::unique_future<boost::asio::ip::tcp::socket>(
      const std::string &, const std::string &, boost::asio::steady_timer &)>;

  enum class try_connect_result_t
  {
    success = 0,
    failure,
    // The handshake failed on an autodetect connection: connect again without TLS.
    no_tls
  };

  // Stores the outcome of one read.
  struct handler_obj
  {
    handler_obj(boost::system::error_code &error, std::size_t &bytes) : ref_error(error), ref_bytes(bytes) {}
    void operator()(const boost::system::error_code &error, std::size_t bytes)
    {
      ref_error = error;
      ref_bytes = bytes;
    }
    boost::system::error_code &ref_error;
    std::size_t &ref_bytes;
  };

  blocked_mode_client();
  ~blocked_mode_client();
  blocked_mode_client(const blocked_mode_client &) = delete;
  blocked_mode_client &operator=(const blocked_mode_client &) = delete;

  // Takes effect at the next connect; change it only while disconnected.
  void set_ssl(ssl_options_t ssl_options);
  void use_connector(connector_t connector);

  bool connect(const std::string &addr, const std::string &port, std::chrono::milliseconds timeout);
  try_connect_result_t try_connect(const std::string &addr, const std::string &port,
                                   std::chrono::milliseconds timeout);
  bool send(std::string_view data, std::chrono::milliseconds timeout);
  // True with the bytes of one read, or true and empty when the peer closed.
  bool recv(std::string &buff, std::chrono::milliseconds timeout);
  bool disconnect();
  bool shutdown();
  void shutdown_ssl();
  bool is_connected(bool *ssl = nullptr);

  std::uint64_t get_bytes_sent() const { return m_bytes_sent.load(); }
  std::uint64_t get_bytes_received() const { return m_bytes_received.load(); }

private:
  using ssl_stream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;

  bool ssl_on() const;
  void set_deadline(std::chrono::milliseconds timeout);
  void clear_deadline();
  template <class Done>
  void run_until(Done done);
  void async_read(char *buff, std::size_t size, std::size_t at_least, handler_obj handler);
  void async_write(const char *data, std::size_t size, boost::system::error_code &ec);
  void check_deadline();

  boost::asio::io_context m_io_service;
  boost::asio::ssl::context m_ctx;
  std::shared_ptr<ssl_stream> m_ssl_socket;
  connector_t m_connector;
  ssl_options_t m_ssl_options;
  bool m_connected;
  boost::asio::steady_timer m_deadline;
  std::atomic<bool> m_shutdowned;
  std::atomic<std::uint64_t> m_bytes_sent;
  std::atomic<std::uint64_t> m_bytes_received;
};
}  // namespace net_utils
}  // namespace hoxa
