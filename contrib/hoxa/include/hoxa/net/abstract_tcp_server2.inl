// Implementation of abstract_tcp_server2.h; included only where the templates
// are instantiated for a handler type.
#pragma once

#include "hoxa/net/abstract_tcp_server2.h"

#include <algorithm>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>

#include "hoxa/misc_utils.h"
#include "hoxa/serialization/parse_utils.h"
#include "hoxa/wiping_allocator.h"
#include "logging/log.h"
#include "logging/storage.h"

#define NET_CAT "net"

namespace hoxa
{
namespace net_utils
{
namespace detail
{
inline network_address address_of(const boost::asio::ip::tcp::endpoint &endpoint)
{
  const auto address = endpoint.address();
  if (address.is_v4())
  {
    const auto bytes = address.to_v4().to_bytes();
    std::uint32_t ip;
    std::memcpy(&ip, bytes.data(), 4);
    return ipv4_network_address{ip, endpoint.port()};
  }
  return ipv6_network_address{address.to_v6(), endpoint.port()};
}

// now + d without leaving the clock's range.
inline std::chrono::steady_clock::time_point saturating_from_now(std::chrono::nanoseconds d)
{
  using clock = std::chrono::steady_clock;
  const auto now = clock::now();
  if (d > std::chrono::nanoseconds::zero() && d > clock::time_point::max() - now)
    return clock::time_point::max();
  if (d < std::chrono::nanoseconds::zero() && d < clock::time_point::min() - now)
    return clock::time_point::min();
  return now + d;
}
}  // namespace detail

// ---------------------------------------------------------------- connection

template <class t_protocol_handler>
connection<t_protocol_handler>::connection(boost::asio::io_context &io_context, boost::asio::ip::tcp::socket &&sock,
                                           std::shared_ptr<shared_state> state, t_connection_type connection_type,
                                           ssl_support_t ssl_support, connection_context_base &&context)
    : connection_basic(io_context, std::move(sock), state, ssl_support),
      m_io_context(io_context),
      m_connection_type(connection_type),
      m_context(std::move(context)),
      m_strand(io_context),
      m_timers(io_context),
      m_self_ref(),
      m_local(false),
      m_host(),
      m_state(),
      m_handler(this, static_cast<config_type &>(*state), m_context)
{
  m_context.start_time = std::time(nullptr);
  m_context.last_receive_time = m_context.last_send_time = 0;
  m_context.received_bytes = m_context.sent_bytes = 0;
  m_context.current_download_speed = m_context.current_upload_speed = 0;
  m_context.max_download_speed = m_context.max_upload_speed = 0;
}

template <class t_protocol_handler>
connection<t_protocol_handler>::connection(boost::asio::io_context &io_context, std::shared_ptr<shared_state> state,
                                           t_connection_type connection_type, ssl_support_t ssl_support,
                                           connection_context_base &&context)
    : connection(io_context, boost::asio::ip::tcp::socket(io_context), std::move(state), connection_type, ssl_support,
                 std::move(context))
{
}

template <class t_protocol_handler>
connection<t_protocol_handler>::~connection() noexcept(false)
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  if (m_state.status == closed)
  {
    try
    {
      host_count(-1);
    }
    catch (...)
    {
    }
  }
}

// The table and its lock are never destroyed: a server's threads close their
// connections when the server stops, which in a program holding the server in
// a static object comes after the statics made later, the table among them.
template <class t_protocol_handler>
std::mutex &connection<t_protocol_handler>::hosts_mutex()
{
  static std::mutex *const mutex = new std::mutex;
  return *mutex;
}

template <class t_protocol_handler>
std::map<std::string, unsigned> &connection<t_protocol_handler>::hosts()
{
  static std::map<std::string, unsigned> *const table = new std::map<std::string, unsigned>;
  return *table;
}

template <class t_protocol_handler>
unsigned connection<t_protocol_handler>::host_count(int delta)
{
  std::lock_guard<std::mutex> guard(hosts_mutex());
  unsigned &count = hosts()[m_host];
  if (delta > 0)
  {
    MLOG_TRACE(NET_CAT, "New connection from host " << m_host << ": " << count);
    if (count > std::numeric_limits<unsigned>::max() - static_cast<unsigned>(delta))
    {
      MLOG_ERROR(NET_CAT, "Count would wrap");
      throw std::runtime_error("Count would wrap");
    }
  }
  else if (delta < 0)
  {
    MLOG_TRACE(NET_CAT, "Closed connection from host " << m_host << ": " << count);
    if (count < static_cast<unsigned>(-static_cast<long long>(delta)))
    {
      MLOG_ERROR(NET_CAT, "Count would go negative");
      throw std::runtime_error("Count would go negative");
    }
  }
  count += delta;
  return count;
}

template <class t_protocol_handler>
typename connection<t_protocol_handler>::duration_t connection<t_protocol_handler>::get_default_timeout()
{
  unsigned count = 0;
  try
  {
    count = host_count(0);
  }
  catch (...)
  {
  }
  const unsigned shift =
      server_state().sock_count > 120 ? std::min<unsigned>(count > 1 ? count - 1 : 0, 8) : 0;
  const std::uint64_t ms = (m_local ? 1800000u : 300000u) >> shift;
  return std::chrono::milliseconds(ms);
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::set_connection_type(t_connection_type type)
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  m_connection_type = type;
}

template <class t_protocol_handler>
bool connection<t_protocol_handler>::start_internal(bool incoming, bool multithreaded,
                                                    boost::optional<network_address> remote)
{
  std::unique_lock<std::mutex> guard(m_state.lock);
  if (m_state.status != not_started)
    return false;

  network_address address;
  if (remote)
    address = *remote;
  else
  {
    ec_t ec;
    const auto endpoint = socket().remote_endpoint(ec);
    if (ec)
      return false;
    address = detail::address_of(endpoint);
  }

  if (incoming && server_state().limit && server_state().limit->is_host_limit(address))
    return false;

  ec_t ec;
  if (address.get_type_id() == ipv4_network_address::get_type_id())
  {
    socket().set_option(boost::asio::detail::socket_option::integer<IPPROTO_IP, IP_TOS>(get_tos_flag()), ec);
    if (ec)
      return false;
  }
  // Replies go out at once: a client that writes a request in two sends
  // must not wait on our delayed ACK, nor we on its.
  socket().set_option(boost::asio::ip::tcp::no_delay(true), ec);
  if (ec)
    return false;

  m_context.connection_id = boost::uuids::random_generator()();
  m_context.remote_address = address;
  m_context.is_incoming = incoming;
  m_context.start_time = std::time(nullptr);
  m_context.is_tls = m_ssl_support == ssl_support_t::enabled;
  m_context.last_receive_time = m_context.last_send_time = 0;
  m_context.received_bytes = m_context.sent_bytes = 0;
  m_context.current_download_speed = m_context.current_upload_speed = 0;
  m_context.max_download_speed = m_context.max_upload_speed = 0;

  m_is_multithreaded = multithreaded;
  m_host = address.empty() ? std::string("<none>") : address.host_str();
  try
  {
    host_count(1);
  }
  catch (...)
  {
  }

  duration_t first_timeout;
  if (address.is_loopback() || address.is_local())
  {
    m_local = true;
    first_timeout = std::chrono::seconds(1200);
  }
  else
  {
    m_local = false;
    first_timeout = std::chrono::seconds(10);
  }

  m_state.tls_enabled = m_ssl_support != ssl_support_t::disabled;
  m_state.tls_forced = m_ssl_support == ssl_support_t::enabled;
  m_state.connected = true;
  m_state.status = running;
  start_timer(first_timeout, false);

  m_state.init_pending = true;
  guard.unlock();
  m_handler.register_connection();
  guard.lock();
  m_state.init_pending = false;
  m_state.initialized = true;

  if (m_state.status == interrupted)
    on_interrupted();
  else if (m_state.status == terminating)
    on_terminating();
  else if (incoming && m_state.tls_enabled)
    start_handshake();
  else
    start_read();
  return true;
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::start_timer(duration_t duration, bool add)
{
  auto &timer = m_timers.general_timer;
  if (add)
    duration += std::chrono::duration_cast<duration_t>(timer.expiry() - std::chrono::steady_clock::now());
  duration = std::min(duration, get_default_timeout());
  if (m_state.timer_pending)
  {
    m_state.timer_cancel = true;
    m_state.timer_reset = true;
    timer.expires_at(detail::saturating_from_now(duration));
  }
  else
  {
    timer.expires_at(detail::saturating_from_now(duration));
    async_wait_timer();
  }
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::async_wait_timer()
{
  if (m_state.timer_pending)
    return;
  m_state.timer_pending = true;
  auto self = this->shared_from_this();
  m_timers.general_timer.async_wait([this, self](const ec_t &) {
    boost::asio::post(m_strand, [this, self] { timer_step(); });
  });
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::timer_step()
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  m_state.timer_pending = false;
  if (m_state.timer_cancel)
  {
    m_state.timer_cancel = false;
    if (m_state.timer_reset)
    {
      m_state.timer_reset = false;
      async_wait_timer();
    }
    else if (m_state.status == interrupted)
      on_interrupted();
    else if (m_state.status == terminating)
      on_terminating();
  }
  else if (m_state.status == running)
    interrupt();
  else if (m_state.status == interrupted)
    terminate();
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::start_handshake()
{
  if (m_state.handshake_pending)
    return;
  auto self = this->shared_from_this();
  if (m_state.tls_forced || m_state.tls_detected)
  {
    try
    {
      server_state().ssl_options.configure(m_socket, boost::asio::ssl::stream_base::server);
    }
    catch (const std::exception &)
    {
      // A socket that cannot be configured cannot carry the handshake.
      close_socket();
      if (m_state.status == running)
        interrupt();
      return;
    }
    m_state.handshake_pending = true;
    boost::asio::post(m_strand, [this, self] { handshake_step(); });
    return;
  }
  m_state.read_pending = true;
  boost::asio::async_read(
      socket(), boost::asio::buffer(m_state.read_buffer.data(), 9),
      boost::asio::bind_executor(m_strand, [this, self](const ec_t &ec, std::size_t bytes) {
        detection_completion(ec, bytes);
      }));
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::detection_completion(const ec_t &ec, std::size_t bytes)
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  m_state.read_pending = false;
  if (m_state.read_cancel)
  {
    m_state.read_cancel = false;
    state_status_check();
  }
  else if (ec)
  {
    if (m_state.status == running || m_state.status == interrupted)
      terminate();
  }
  else if (is_ssl(m_state.read_buffer.data(), bytes))
  {
    m_state.tls_detected = true;
    start_handshake();
  }
  else
  {
    m_state.tls_enabled = false;
    handle_read(bytes);
  }
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::handshake_step()
{
  std::size_t initial = 0;
  {
    std::lock_guard<std::mutex> guard(m_state.lock);
    if (!m_state.tls_forced)
      initial = 9;
  }
  auto self = this->shared_from_this();
  m_socket.async_handshake(boost::asio::ssl::stream_base::server,
                           boost::asio::buffer(m_state.read_buffer.data(), initial),
                           boost::asio::bind_executor(m_strand, [this, self](const ec_t &ec, std::size_t) {
                             handshake_completion(ec);
                           }));
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::handshake_completion(const ec_t &ec)
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  m_state.handshake_pending = false;
  if (m_state.handshake_cancel)
  {
    m_state.handshake_cancel = false;
    if (m_state.status == interrupted)
      on_interrupted();
    else if (m_state.status == terminating)
      on_terminating();
    else if (m_state.status == running)
      interrupt();
  }
  else if (ec)
  {
    ec_t ignored;
    socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    socket().cancel(ignored);
    socket().close(ignored);
    m_state.connected = false;
    if (m_state.status == running)
      interrupt();
  }
  else
  {
    m_state.tls_handshaked = true;
    start_write();
    start_read();
  }
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::start_read()
{
  if (m_state.throttle_in_pending || m_state.read_pending || m_state.read_handling || m_state.read_shut)
    return;
  auto self = this->shared_from_this();
  if (m_connection_type == P2P)
  {
    double delay;
    {
      std::lock_guard<std::mutex> guard(network_throttle_manager::m_lock_get_global_throttle_in);
      delay = network_throttle_manager::get_global_throttle_in().get_sleep_time_after_tick(1);
    }
    delay = std::min(delay, 1.0);
    if (delay > 0)
    {
      m_timers.throttle_in_timer.expires_after(std::chrono::nanoseconds(static_cast<std::int64_t>(delay * 1e9)));
      m_state.throttle_in_pending = true;
      m_timers.throttle_in_timer.async_wait([this, self](const ec_t &ec) { read_throttle_completion(ec); });
      return;
    }
  }
  m_state.read_pending = true;
  if (m_state.tls_enabled)
    boost::asio::post(m_strand, [this, self] { tls_read_step(); });
  else
    socket().async_read_some(boost::asio::buffer(m_state.read_buffer),
                             boost::asio::bind_executor(m_strand, [this, self](const ec_t &ec, std::size_t bytes) {
                               read_completion(ec, bytes);
                             }));
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::tls_read_step()
{
  auto self = this->shared_from_this();
  m_socket.async_read_some(boost::asio::buffer(m_state.read_buffer),
                           boost::asio::bind_executor(m_strand, [this, self](const ec_t &ec, std::size_t bytes) {
                             read_completion(ec, bytes);
                           }));
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::read_completion(const ec_t &ec, std::size_t bytes)
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  m_state.read_pending = false;
  if (m_state.read_cancel)
  {
    m_state.read_cancel = false;
    if (m_state.status == interrupted)
      on_interrupted();
    else if (m_state.status == terminating)
      on_terminating();
    else if (m_state.status == running)
      interrupt();
    return;
  }
  if (ec)
  {
    if (m_state.status == running || m_state.status == interrupted)
      terminate();
    return;
  }
  m_state.meter_in.handle_trafic_exact(bytes);
  const double speed = m_state.meter_in.get_current_speed();
  m_context.current_download_speed = speed;
  m_context.max_download_speed = std::max(m_context.max_download_speed, speed);
  if (m_connection_type == P2P)
  {
    std::lock_guard<std::mutex> throttle(network_throttle_manager::m_lock_get_global_throttle_in);
    network_throttle_manager::get_global_throttle_in().handle_trafic_exact(bytes);
  }
  logger_handle_net_read(bytes);
  m_context.last_receive_time = std::time(nullptr);
  m_context.received_bytes += bytes;
  start_timer(std::chrono::nanoseconds(static_cast<std::int64_t>(bytes * 0.2 * 1000000)), true);
  handle_read(bytes);
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::handle_read(std::size_t bytes)
{
  m_state.read_handling = true;
  auto self = this->shared_from_this();
  boost::asio::post(m_handler_strand, [this, self, bytes] { receive_step(bytes); });
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::receive_step(std::size_t bytes)
{
  // No read starts while read_handling is set, so the buffer is stable here.
  // What a peer sends may be a secret: no copy of it outlives its handling.
  const wiped_vector<std::uint8_t> chunk(m_state.read_buffer.begin(), m_state.read_buffer.begin() + bytes);
  memwipe(m_state.read_buffer.data(), bytes);
  bool ok = false;
  try
  {
    ok = m_handler.handle_recv(chunk.data(), chunk.size());
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(NET_CAT, "Exception at [" << "m_handler.handle_recv" << "], what=" << e.what());
    ok = false;
  }
  catch (...)
  {
    MLOG_ERROR(NET_CAT, "Exception at [" << "m_handler.handle_recv" << "], generic exception \"...\"");
    ok = false;
  }

  std::lock_guard<std::mutex> guard(m_state.lock);
  if (ok && m_state.status != interrupted && m_state.status != terminating)
  {
    m_state.read_handling = false;
    start_read();
  }
  else
  {
    auto self = this->shared_from_this();
    boost::asio::post(m_strand, [this, self, ok] { receive_failure_step(ok); });
  }
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::receive_failure_step(bool ok)
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  m_state.read_handling = false;
  if (m_state.status == interrupted)
  {
    on_interrupted();
    return;
  }
  if (m_state.status == terminating)
  {
    on_terminating();
    return;
  }
  if (ok)
    return;
  if (m_state.write_pending)
  {
    ec_t ec;
    socket().shutdown(boost::asio::ip::tcp::socket::shutdown_receive, ec);
    m_state.read_shut = true;
    if (!ec && m_state.write_pending)
      return;
  }
  if (m_state.status == running)
    interrupt();
}

template <class t_protocol_handler>
bool connection<t_protocol_handler>::send(byte_slice message)
{
  std::unique_lock<std::mutex> guard(m_state.lock);
  if (m_state.status != running || m_state.handshake_pending)
    return false;
  if (message.size() > std::numeric_limits<std::uint64_t>::max() - m_state.queued_bytes)
    return false;
  while (m_state.room_wait)
  {
    m_state.condition.wait(guard);
    if (m_state.status != running)
      return false;
  }

  if (m_connection_type == RPC || message.size() <= 65536)
  {
    if (!room_check(guard))
      return false;
    const std::size_t size = message.size();
    m_state.write_queue.push_front(std::move(message));
    m_state.queued_bytes += size;
    start_write();
  }
  else
  {
    while (!message.empty())
    {
      if (!room_check(guard))
        return false;
      byte_slice piece = message.take_slice(32768);
      const std::size_t size = piece.size();
      m_state.write_queue.push_front(std::move(piece));
      m_state.queued_bytes += size;
      start_write();
    }
  }
  m_state.condition.notify_all();
  return true;
}

template <class t_protocol_handler>
bool connection<t_protocol_handler>::room_check(std::unique_lock<std::mutex> &guard)
{
  auto has_room = [this] {
    return m_state.write_queue.size() <= 1000 && m_state.queued_bytes <= server_state().response_soft_limit;
  };
  if (has_room())
    return true;

  m_state.room_wait = true;
  std::random_device device;
  std::array<std::uint32_t, 624> seed_words;
  std::generate(seed_words.begin(), seed_words.end(), std::ref(device));
  std::seed_seq seed(seed_words.begin(), seed_words.end());
  std::mt19937 generator(seed);
  const auto wait = std::uniform_int_distribution<int>(5000, 6000)(generator);
  const auto deadline = std::chrono::system_clock::now() + std::chrono::milliseconds(wait);

  while (m_state.status == running)
  {
    if (has_room())
      break;
    if (m_state.condition.wait_until(guard, deadline) == std::cv_status::timeout)
    {
      if (m_state.status == running && !has_room())
      {
        m_state.room_wait = false;
        terminate_async();
        return false;
      }
      break;
    }
  }
  m_state.room_wait = false;
  return m_state.status == running;
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::start_write()
{
  if (m_state.throttle_out_pending || m_state.write_pending || m_state.write_queue.empty() ||
      (m_state.tls_enabled && !m_state.tls_handshaked))
    return;
  auto self = this->shared_from_this();
  if (m_connection_type == P2P)
  {
    double delay;
    {
      std::lock_guard<std::mutex> guard(network_throttle_manager::m_lock_get_global_throttle_out);
      delay = network_throttle_manager::get_global_throttle_out().get_sleep_time_after_tick(
          m_state.write_queue.back().size());
    }
    delay = std::min(delay, 1.0);
    if (delay > 0)
    {
      m_timers.throttle_out_timer.expires_after(std::chrono::nanoseconds(static_cast<std::int64_t>(delay * 1e9)));
      m_state.throttle_out_pending = true;
      m_timers.throttle_out_timer.async_wait([this, self](const ec_t &ec) { write_throttle_completion(ec); });
      return;
    }
  }
  m_state.write_pending = true;
  if (m_state.tls_enabled)
    boost::asio::post(m_strand, [this, self] { tls_write_step(); });
  else
  {
    const byte_slice &back = m_state.write_queue.back();
    boost::asio::async_write(socket(), boost::asio::buffer(back.data(), back.size()),
                             boost::asio::bind_executor(m_strand, [this, self](const ec_t &ec, std::size_t bytes) {
                               write_completion(ec, bytes);
                             }));
  }
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::tls_write_step()
{
  boost::asio::const_buffer buffer;
  {
    std::lock_guard<std::mutex> guard(m_state.lock);
    const byte_slice &back = m_state.write_queue.back();
    buffer = boost::asio::buffer(back.data(), back.size());
  }
  auto self = this->shared_from_this();
  boost::asio::async_write(m_socket, buffer,
                           boost::asio::bind_executor(m_strand, [this, self](const ec_t &ec, std::size_t bytes) {
                             write_completion(ec, bytes);
                           }));
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::write_completion(const ec_t &ec, std::size_t bytes)
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  m_state.write_pending = false;
  if (m_state.write_cancel)
  {
    m_state.write_cancel = false;
    m_state.write_queue.clear();
    m_state.queued_bytes = 0;
    state_status_check();
    return;
  }
  if (ec)
  {
    m_state.write_queue.clear();
    m_state.queued_bytes = 0;
    if (m_state.status == running)
      interrupt();
    return;
  }
  m_state.meter_out.handle_trafic_exact(bytes);
  const double speed = m_state.meter_out.get_current_speed();
  m_context.current_upload_speed = speed;
  m_context.max_upload_speed = std::max(m_context.max_upload_speed, speed);
  if (m_connection_type == P2P)
  {
    std::lock_guard<std::mutex> throttle(network_throttle_manager::m_lock_get_global_throttle_out);
    network_throttle_manager::get_global_throttle_out().handle_trafic_exact(bytes);
  }
  logger_handle_net_write(bytes);
  m_context.last_send_time = std::time(nullptr);
  m_context.sent_bytes += bytes;
  start_timer(get_default_timeout(), true);
  const std::size_t size = m_state.write_queue.back().size();
  m_state.write_queue.pop_back();
  m_state.queued_bytes -= std::min<std::uint64_t>(size, m_state.queued_bytes);
  m_state.condition.notify_all();
  if (!m_state.write_queue.empty() || !m_state.read_shut)
    start_write();
  else if (m_state.status == running)
    interrupt();
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::read_throttle_completion(const ec_t &ec)
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  if (!m_state.throttle_in_cancel && !ec)
  {
    m_state.throttle_in_pending = false;
    start_read();
    return;
  }
  auto self = this->shared_from_this();
  boost::asio::post(m_strand, [this, self, ec] {
    std::lock_guard<std::mutex> inner(m_state.lock);
    m_state.throttle_in_pending = false;
    if (m_state.throttle_in_cancel)
    {
      m_state.throttle_in_cancel = false;
      state_status_check();
    }
    else if (ec && m_state.status == running)
      interrupt();
  });
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::write_throttle_completion(const ec_t &ec)
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  if (!m_state.throttle_out_cancel && !ec)
  {
    m_state.throttle_out_pending = false;
    start_write();
    return;
  }
  auto self = this->shared_from_this();
  boost::asio::post(m_strand, [this, self, ec] {
    std::lock_guard<std::mutex> inner(m_state.lock);
    m_state.throttle_out_pending = false;
    if (m_state.throttle_out_cancel)
    {
      m_state.throttle_out_cancel = false;
      state_status_check();
    }
    else if (ec && m_state.status == running)
      interrupt();
  });
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::start_shutdown()
{
  if (m_state.shutdown_pending)
    return;
  m_state.shutdown_pending = true;
  auto self = this->shared_from_this();
  boost::asio::post(m_strand, [this, self] { shutdown_step(); });
  start_timer(get_default_timeout(), false);
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::shutdown_step()
{
  auto self = this->shared_from_this();
  m_socket.async_shutdown(boost::asio::bind_executor(m_strand, [this, self](const ec_t &ec) {
    shutdown_completion(ec);
  }));
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::shutdown_completion(const ec_t &)
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  m_state.shutdown_pending = false;
  if (m_state.shutdown_cancel)
  {
    m_state.shutdown_cancel = false;
    if (m_state.status == running)
      interrupt();
    else if (m_state.status == interrupted)
      terminate();
    else if (m_state.status == terminating)
      on_terminating();
  }
  else if (m_state.status == running || m_state.status == interrupted)
    terminate();
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::interrupt()
{
  if (m_state.status != running)
    return;
  begin_close(interrupted);
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::terminate()
{
  if (m_state.status != running && m_state.status != interrupted)
    return;
  begin_close(terminating);
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::begin_close(status_t status)
{
  auto settle = [this] {
    if (m_state.status == interrupted)
      on_interrupted();
    else if (m_state.status == terminating)
      on_terminating();
  };
  m_state.status = status;
  if (m_state.timer_pending)
  {
    m_state.timer_cancel = true;
    m_state.timer_reset = false;
    m_timers.general_timer.cancel();
  }
  cancel_socket();
  settle();
  m_state.condition.notify_all();
  if (!m_state.released && !m_state.release_pending)
  {
    m_state.release_pending = true;
    m_state.lock.unlock();
    try
    {
      m_handler.release_protocol();
    }
    catch (...)
    {
      m_state.lock.lock();
      m_state.release_pending = false;
      m_state.released = true;
      settle();
      throw;
    }
    m_state.lock.lock();
    m_state.release_pending = false;
    m_state.released = true;
    settle();
  }
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::terminate_async()
{
  auto self = this->shared_from_this();
  boost::asio::post(m_strand, [this, self] { terminate_step(); });
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::terminate_step()
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  if (m_state.status == running || m_state.status == interrupted)
    terminate();
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::cancel_socket()
{
  if (m_state.handshake_pending)
    m_state.handshake_cancel = true;
  if (m_state.throttle_in_pending)
  {
    m_state.throttle_in_cancel = true;
    m_timers.throttle_in_timer.cancel();
  }
  if (m_state.read_pending)
    m_state.read_cancel = true;
  if (m_state.throttle_out_pending)
  {
    m_state.throttle_out_cancel = true;
    m_timers.throttle_out_timer.cancel();
  }
  if (m_state.write_pending)
    m_state.write_cancel = true;
  if (m_state.shutdown_pending)
    m_state.shutdown_cancel = true;
  if (m_state.handshake_pending || m_state.read_pending || m_state.write_pending || m_state.shutdown_pending)
  {
    ec_t ignored;
    socket().cancel(ignored);
  }
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::close_socket()
{
  ec_t ignored;
  socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
  socket().close(ignored);
  m_state.connected = false;
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::on_interrupted()
{
  const state_t &s = m_state;
  if (s.timer_pending || s.handshake_pending || s.throttle_in_pending || s.read_pending || s.read_handling ||
      s.throttle_out_pending || s.shutdown_pending || s.init_pending || s.release_pending || s.callbacks_pending > 0)
    return;
  if (!m_state.connected)
    m_state.status = closed;
  else if (m_state.tls_enabled)
    start_shutdown();
  else
  {
    close_socket();
    m_state.status = closed;
  }
  m_state.condition.notify_all();
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::on_terminating()
{
  const state_t &s = m_state;
  if (s.timer_pending || s.handshake_pending || s.throttle_in_pending || s.read_pending || s.read_handling ||
      s.throttle_out_pending || s.shutdown_pending || s.init_pending || s.release_pending || s.callbacks_pending > 0)
    return;
  if (m_state.connected)
    close_socket();
  m_state.status = closed;
  m_state.condition.notify_all();
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::state_status_check()
{
  switch (m_state.status)
  {
    case running:
      interrupt();
      break;
    case interrupted:
      on_interrupted();
      break;
    case terminating:
      on_terminating();
      break;
    default:
      break;
  }
}

template <class t_protocol_handler>
bool connection<t_protocol_handler>::close(bool wait)
{
  std::unique_lock<std::mutex> guard(m_state.lock);
  if (m_state.status == not_started || m_state.status == closed)
    return true;
  if (!wait)
  {
    if (m_state.status == running)
    {
      terminate_async();
      return true;
    }
    return false;
  }
  terminate_async();
  MLOG_DEBUG(NET_CAT, "Waiting for connection " << boost::uuids::to_string(m_context.connection_id)
                                                << " to shutdown, current state: " << int(m_state.status));
  const bool done = m_state.condition.wait_for(guard, std::chrono::seconds(5), [this] {
    return m_state.status == closed || m_state.status == not_started;
  });
  if (done)
  {
    MLOG_DEBUG(NET_CAT, "Shut down connection " << boost::uuids::to_string(m_context.connection_id));
    return true;
  }
  MLOG_ERROR(NET_CAT, "Connection " << boost::uuids::to_string(m_context.connection_id) << " did not shut down");
  return false;
}

template <class t_protocol_handler>
bool connection<t_protocol_handler>::call_run_once_service_io()
{
  if (m_is_multithreaded)
  {
    if (!m_io_context.stopped() && m_io_context.poll_one())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  if (m_io_context.stopped())
    return false;
  // Blocks until one handler ran; none means the loop has no work left.
  if (m_io_context.run_one() != 0)
    return true;
  m_io_context.stop();
  return false;
}

template <class t_protocol_handler>
bool connection<t_protocol_handler>::request_callback()
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  if (m_state.status != running)
    return false;
  ++m_state.callbacks_pending;
  auto self = this->shared_from_this();
  boost::asio::post(m_handler_strand, [this, self] { callback_step(); });
  return true;
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::callback_step()
{
  m_handler.handle_queued_callback();
  std::lock_guard<std::mutex> guard(m_state.lock);
  --m_state.callbacks_pending;
  if (m_state.status == interrupted)
    on_interrupted();
  else if (m_state.status == terminating)
    on_terminating();
}

template <class t_protocol_handler>
bool connection<t_protocol_handler>::add_ref()
{
  boost::shared_ptr<connection> self;
  try
  {
    self = this->shared_from_this();
  }
  catch (const boost::bad_weak_ptr &)
  {
    return false;
  }
  std::lock_guard<std::mutex> guard(m_state.lock);
  m_self_ref = std::move(self);
  ++m_state.reference_count;
  return true;
}

template <class t_protocol_handler>
bool connection<t_protocol_handler>::release()
{
  boost::shared_ptr<connection> self;
  {
    std::lock_guard<std::mutex> guard(m_state.lock);
    if (m_state.reference_count == 0)
      return false;
    if (--m_state.reference_count == 0)
      self = std::move(m_self_ref);
  }
  return true;
}

template <class t_protocol_handler>
void connection<t_protocol_handler>::save_dbg_log()
{
  std::lock_guard<std::mutex> guard(m_state.lock);
  if (!::el::log_site_allowed(::el::Level::Debug, NET_CAT))
    return;
  std::string peer_address = "<not connected>", peer_port = "<not connected>";
  ec_t ec;
  const auto peer = socket().remote_endpoint(ec);
  if (!ec)
  {
    peer_address = peer.address().to_string();
    peer_port = std::to_string(peer.port());
  }
  const auto local = socket().local_endpoint();
  MLOG_DEBUG(NET_CAT, " connection type " << int(m_connection_type) << " " << local.address().to_string() << ":"
                                          << local.port() << " <--> " << m_context.remote_address.str() << " (via "
                                          << peer_address << ":" << peer_port << ")");
}
}  // namespace net_utils
}  // namespace hoxa

#include "hoxa/net/abstract_tcp_server2_server.inl"
