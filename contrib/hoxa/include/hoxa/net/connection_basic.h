// What every server connection has whatever its protocol: the TLS stream over
// the TCP socket, the handler strand, the TLS mode, the server's shared state
// and a number; plus the process-wide rate limits of the global meters.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "hoxa/byte_slice.h"
#include "hoxa/net/net_ssl.h"
#include "hoxa/net/network_throttle.h"

namespace hoxa
{
namespace net_utils
{
enum t_connection_type : std::int32_t
{
  NET = 0,
  RPC = 1,
  P2P = 2
};

std::string to_string(t_connection_type type);

struct connection_basic_shared_state
{
  ssl_options_t ssl_options;
  // TLS 1.2 only until the server installs the context of its own options.
  boost::asio::ssl::context ssl_context;
  std::atomic<std::int32_t> sock_count;
  std::atomic<std::int32_t> sock_number;

  connection_basic_shared_state();
  virtual ~connection_basic_shared_state() = default;
};

class connection_basic_pimpl
{
public:
  explicit connection_basic_pimpl(const std::string &name);

  static int m_default_tos;

  network_throttle_bw m_throttle;
  std::recursive_mutex m_throttle_lock;
  int m_peer_number;
};

class connection_basic
{
protected:
  std::shared_ptr<connection_basic_shared_state> m_shared_state;

public:
  std::unique_ptr<connection_basic_pimpl> m_pimpl;
  bool m_reserved;
  std::atomic<bool> m_was_shutdown;
  std::recursive_mutex m_send_queue_lock;
  std::deque<byte_slice> m_send_queue;
  std::atomic<bool> m_is_multithreaded;
  // Runs the protocol handler's work on received bytes and its callbacks.
  boost::asio::io_context::strand m_handler_strand;
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket> m_socket;
  ssl_support_t m_ssl_support;

  connection_basic(boost::asio::io_context &context, boost::asio::ip::tcp::socket &&sock,
                   std::shared_ptr<connection_basic_shared_state> state, ssl_support_t ssl_support);
  connection_basic(boost::asio::io_context &context, std::shared_ptr<connection_basic_shared_state> state,
                   ssl_support_t ssl_support);
  virtual ~connection_basic() noexcept(false);

  connection_basic(const connection_basic &) = delete;
  connection_basic &operator=(const connection_basic &) = delete;

  connection_basic_shared_state &get_state() noexcept { return *m_shared_state; }
  boost::asio::ip::tcp::socket &socket() { return m_socket.next_layer(); }
  ssl_support_t get_ssl_support() const { return m_ssl_support; }

  static void set_rate_up_limit(std::uint64_t limit);
  static void set_rate_down_limit(std::uint64_t limit);
  static std::uint64_t get_rate_up_limit();
  static std::uint64_t get_rate_down_limit();
  static void save_limit_to_file(int limit);
  static void set_tos_flag(int tos);
  static int get_tos_flag();
  static double get_sleep_time(std::uint64_t packet_size);

  void sleep_before_packet(std::uint64_t packet_size, int phase, int q_len);
  void do_send_handler_write(const void *ptr, std::uint64_t cb);
  void do_send_handler_write_from_queue(const boost::system::error_code &e, std::uint64_t cb, int q_len);
  void logger_handle_net_read(std::uint64_t size);
  void logger_handle_net_write(std::uint64_t size);
};
}  // namespace net_utils
}  // namespace hoxa
