#include "hoxa/net/connection_basic.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <thread>

#include "logging/log.h"

#define NET_CONN_CAT "net.conn"

namespace hoxa
{
namespace net_utils
{
namespace
{
boost::asio::ssl::context tls12_only_context()
{
  boost::asio::ssl::context ctx{boost::asio::ssl::context::tlsv12};
  return ctx;
}

boost::asio::ssl::context &get_context(connection_basic_shared_state *state)
{
  if (!state)
  {
    MLOG_ERROR(NET_CONN_CAT, "state shared_ptr cannot be null");
    throw std::runtime_error("state shared_ptr cannot be null");
  }
  return state->ssl_context;
}

std::string peer_text(boost::asio::ip::tcp::socket &socket)
{
  std::string text = "?";
  try
  {
    boost::system::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    text = endpoint.address().to_string();
  }
  catch (...)
  {
  }
  return text;
}
}  // namespace

std::string to_string(t_connection_type type)
{
  switch (type)
  {
    case NET:
      return "NET";
    case RPC:
      return "RPC";
    case P2P:
      return "P2P";
    default:
      return "UNKNOWN";
  }
}

connection_basic_shared_state::connection_basic_shared_state()
    : ssl_options(ssl_support_t::disabled), ssl_context(tls12_only_context()), sock_count(0), sock_number(0)
{
}

int connection_basic_pimpl::m_default_tos = 0;

connection_basic_pimpl::connection_basic_pimpl(const std::string &name) : m_throttle(name), m_peer_number(0) {}

connection_basic::connection_basic(boost::asio::io_context &context, boost::asio::ip::tcp::socket &&sock,
                                   std::shared_ptr<connection_basic_shared_state> state, ssl_support_t ssl_support)
    : m_shared_state(std::move(state)),
      m_pimpl(new connection_basic_pimpl("peer")),
      m_reserved(false),
      m_was_shutdown(false),
      m_is_multithreaded(false),
      m_handler_strand(context),
      m_socket(context.get_executor(), get_context(m_shared_state.get())),
      m_ssl_support(ssl_support)
{
  m_socket.next_layer() = std::move(sock);

  ++m_shared_state->sock_count;
  m_pimpl->m_peer_number = m_shared_state->sock_number.fetch_add(1);

  MLOG_DEBUG(NET_CONN_CAT, "Spawned connection #" << m_pimpl->m_peer_number << " to " << peer_text(socket())
                                                  << " currently we have sockets count:" << m_shared_state->sock_count);
}

connection_basic::connection_basic(boost::asio::io_context &context,
                                   std::shared_ptr<connection_basic_shared_state> state, ssl_support_t ssl_support)
    : m_shared_state(std::move(state)),
      m_pimpl(new connection_basic_pimpl("peer")),
      m_reserved(false),
      m_was_shutdown(false),
      m_is_multithreaded(false),
      m_handler_strand(context),
      m_socket(context.get_executor(), get_context(m_shared_state.get())),
      m_ssl_support(ssl_support)
{
  ++m_shared_state->sock_count;
  m_pimpl->m_peer_number = m_shared_state->sock_number.fetch_add(1);

  MLOG_DEBUG(NET_CONN_CAT, "Spawned connection #" << m_pimpl->m_peer_number << " to " << peer_text(socket())
                                                  << " currently we have sockets count:" << m_shared_state->sock_count);
}

connection_basic::~connection_basic() noexcept(false)
{
  --m_shared_state->sock_count;
  MLOG_DEBUG(NET_CONN_CAT, "Destructing connection #" << m_pimpl->m_peer_number << " to " << peer_text(socket()));
}

void connection_basic::set_rate_up_limit(std::uint64_t limit)
{
  std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_out);
  network_throttle_manager::get_global_throttle_out().set_target_speed(static_cast<double>(limit));
}

void connection_basic::set_rate_down_limit(std::uint64_t limit)
{
  {
    std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_in);
    network_throttle_manager::get_global_throttle_in().set_target_speed(static_cast<double>(limit));
  }
  {
    std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_inreq);
    network_throttle_manager::get_global_throttle_inreq().set_target_speed(static_cast<double>(limit));
  }
}

std::uint64_t connection_basic::get_rate_up_limit()
{
  std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_out);
  return static_cast<std::uint64_t>(network_throttle_manager::get_global_throttle_out().get_target_speed());
}

std::uint64_t connection_basic::get_rate_down_limit()
{
  std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_in);
  return static_cast<std::uint64_t>(network_throttle_manager::get_global_throttle_in().get_target_speed());
}

void connection_basic::save_limit_to_file(int) {}

void connection_basic::set_tos_flag(int tos) { connection_basic_pimpl::m_default_tos = tos; }
int connection_basic::get_tos_flag() { return connection_basic_pimpl::m_default_tos; }

double connection_basic::get_sleep_time(std::uint64_t packet_size)
{
  std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_out);
  return network_throttle_manager::get_global_throttle_out().get_sleep_time(packet_size);
}

void connection_basic::sleep_before_packet(std::uint64_t packet_size, int, int)
{
  for (;;)
  {
    if (m_was_shutdown)
    {
      MLOG_DEBUG(NET_CONN_CAT, "m_was_shutdown - so abort sleep");
      return;
    }
    double delay;
    {
      std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_out);
      delay = network_throttle_manager::get_global_throttle_out().get_sleep_time_after_tick(packet_size);
    }
    delay *= 0.5;
    if (!(delay > 0))
      break;
    // Bounded before it becomes milliseconds: a huge or odd delay is one long nap.
    const double capped = std::min(delay * 1000.0, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    const std::int32_t ms = static_cast<std::int32_t>(capped);
    MLOG_TRACE(NET_CONN_CAT, "Sleeping in " << "sleep_before_packet" << " for " << ms
                                             << " ms before packet_size=" << packet_size);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  std::lock_guard<std::mutex> lock(network_throttle_manager::m_lock_get_global_throttle_out);
  network_throttle_manager::get_global_throttle_out().handle_trafic_exact(packet_size);
}

void connection_basic::do_send_handler_write(const void *, std::uint64_t cb)
{
  MLOG_TRACE(NET_CONN_CAT, "handler_write (direct) - before ASIO write, for packet=" << cb << " B (after sleep)");
}

void connection_basic::do_send_handler_write_from_queue(const boost::system::error_code &, std::uint64_t cb, int q_len)
{
  MLOG_TRACE(NET_CONN_CAT, "handler_write (after write, from queue=" << q_len << ") - before ASIO write, for packet="
                                                                     << cb << " B (after sleep)");
}

void connection_basic::logger_handle_net_read(std::uint64_t) {}
void connection_basic::logger_handle_net_write(std::uint64_t) {}
}  // namespace net_utils
}  // namespace hoxa
