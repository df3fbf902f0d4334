// The asynchronous TCP server and its per-socket connection.
//
// A connection drives one accepted socket through start, optional TLS
// (detected on its first 9 bytes or required), reads handed to its protocol
// handler, a first-in first-out write queue with back-pressure, idle
// time-outs and a graceful or forced close. Its state sits behind one
// non-recursive lock; socket and timer completions run on the connection's own
// strand, the handler's work on the base's strand.
//
// A protocol handler provides:
//   typedef ... config_type;       // per-server configuration, kept in the shared state
//   handler(i_service_endpoint *endpoint, config_type &config, connection_context_base &context);
//   void register_connection();    // after start, without the connection's lock
//   bool handle_recv(const void *data, std::size_t size);  // false ends the connection
//   void release_protocol();       // when the close begins, without the lock
//   void handle_queued_callback(); // the work of request_callback
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hoxa/byte_slice.h"
#include "hoxa/net/connection_basic.h"
#include "hoxa/net/net_ssl.h"
#include "hoxa/net/net_utils_base.h"
#include "hoxa/net/network_throttle.h"
#include "hoxa/net/service_endpoint.h"

namespace hoxa
{
namespace net_utils
{
template <class t_protocol_handler>
class connection : public boost::enable_shared_from_this<connection<t_protocol_handler>>,
                   private boost::noncopyable,
                   public i_service_endpoint,
                   public connection_basic
{
public:
  using config_type = typename t_protocol_handler::config_type;
  using duration_t = std::chrono::nanoseconds;

  struct shared_state : connection_basic_shared_state, config_type
  {
    i_connection_limit *limit = nullptr;
    std::uint64_t response_soft_limit = 104857600;
    std::atomic<bool> stop_signal_sent{false};
  };

  enum status_t : std::int32_t
  {
    not_started = 0,
    running = 1,
    interrupted = 2,
    terminating = 3,
    closed = 4
  };

  struct timers_t
  {
    explicit timers_t(boost::asio::io_context &io) : general_timer(io), throttle_in_timer(io), throttle_out_timer(io) {}
    boost::asio::steady_timer general_timer;
    boost::asio::steady_timer throttle_in_timer;
    boost::asio::steady_timer throttle_out_timer;
  };

  struct state_t
  {
    std::mutex lock;
    std::condition_variable condition;
    status_t status = not_started;
    bool connected = false;
    bool handshake_pending = false, handshake_cancel = false;
    bool read_pending = false, read_handling = false, read_cancel = false;
    bool read_shut = false;
    bool write_pending = false, write_cancel = false;
    bool shutdown_pending = false, shutdown_cancel = false;
    bool tls_enabled = false, tls_forced = false, tls_detected = false, tls_handshaked = false;
    bool timer_pending = false, timer_cancel = false, timer_reset = false;
    bool throttle_in_pending = false, throttle_in_cancel = false;
    bool throttle_out_pending = false, throttle_out_cancel = false;
    std::uint64_t reference_count = 0;
    bool released = false;
    bool initialized = false;
    bool release_pending = false;
    bool init_pending = false;
    std::uint64_t callbacks_pending = 0;
    network_throttle meter_in{"speed_in", "throttle_speed_in"};
    network_throttle meter_out{"speed_out", "throttle_speed_out"};
    std::array<std::uint8_t, 8192> read_buffer{};
    std::deque<byte_slice> write_queue;
    std::uint64_t queued_bytes = 0;
    bool room_wait = false;
  };

  connection(boost::asio::io_context &io_context, boost::asio::ip::tcp::socket &&sock,
             std::shared_ptr<shared_state> state, t_connection_type connection_type, ssl_support_t ssl_support,
             connection_context_base &&context = connection_context_base());
  connection(boost::asio::io_context &io_context, std::shared_ptr<shared_state> state,
             t_connection_type connection_type, ssl_support_t ssl_support,
             connection_context_base &&context = connection_context_base());
  ~connection() noexcept(false) override;

  // Starts the connection; false when it must be dropped. Without a remote
  // address the socket's peer is used.
  bool start_internal(bool incoming, bool multithreaded, boost::optional<network_address> remote = boost::none);

  bool send(byte_slice message);
  bool do_send(byte_slice message) override { return send(std::move(message)); }
  // A forced close; with wait, waits up to 5 seconds for it to finish.
  bool close(bool wait = false) override;
  bool send_done() override { return true; }
  bool call_run_once_service_io() override;
  bool request_callback() override;
  boost::asio::io_context &get_io_context() override { return m_io_context; }
  bool add_ref() override;
  bool release() override;

  void save_dbg_log();
  // Live connections per remote host text, process-wide.
  unsigned host_count(int delta = 0);
  duration_t get_default_timeout();
  void set_connection_type(t_connection_type type);

  t_connection_type get_connection_type() const noexcept { return m_connection_type; }
  // For checks: the state under its lock.
  template <typename F>
  auto with_state(F &&f)
  {
    std::lock_guard<std::mutex> guard(m_state.lock);
    return f(m_state, m_context);
  }
  t_protocol_handler &get_protocol_handler() noexcept { return m_handler; }
  std::chrono::steady_clock::time_point idle_expiry()
  {
    std::lock_guard<std::mutex> guard(m_state.lock);
    return m_timers.general_timer.expiry();
  }

private:
  using strand_t = boost::asio::io_context::strand;
  using ec_t = boost::system::error_code;

  shared_state &server_state() { return static_cast<shared_state &>(*m_shared_state); }

  // Each of these expects the state lock to be held.
  void start_timer(duration_t duration, bool add = false);
  void async_wait_timer();
  void start_handshake();
  void start_read();
  void handle_read(std::size_t bytes);
  void start_write();
  void start_shutdown();
  void interrupt();
  void terminate();
  void terminate_async();
  void cancel_socket();
  void on_interrupted();
  void on_terminating();
  void state_status_check();
  bool room_check(std::unique_lock<std::mutex> &guard);
  void close_socket();
  void begin_close(status_t status);

  // Completions and posted steps.
  void timer_step();
  void detection_completion(const ec_t &ec, std::size_t bytes);
  void handshake_step();
  void handshake_completion(const ec_t &ec);
  void tls_read_step();
  void read_completion(const ec_t &ec, std::size_t bytes);
  void receive_step(std::size_t bytes);
  void receive_failure_step(bool ok);
  void tls_write_step();
  void write_completion(const ec_t &ec, std::size_t bytes);
  void shutdown_step();
  void shutdown_completion(const ec_t &ec);
  void read_throttle_completion(const ec_t &ec);
  void write_throttle_completion(const ec_t &ec);
  void terminate_step();
  void callback_step();

  static std::mutex &hosts_mutex();
  static std::map<std::string, unsigned> &hosts();

  boost::asio::io_context &m_io_context;
  t_connection_type m_connection_type;
  connection_context_base m_context;
  strand_t m_strand;
  timers_t m_timers;
  boost::shared_ptr<connection> m_self_ref;
  bool m_local;
  std::string m_host;
  state_t m_state;
  t_protocol_handler m_handler;
};

template <class t_protocol_handler>
class boosted_tcp_server : private boost::noncopyable
{
public:
  using connection_t = connection<t_protocol_handler>;
  using connection_ptr = boost::shared_ptr<connection_t>;
  using shared_state = typename connection_t::shared_state;

  explicit boosted_tcp_server(t_connection_type connection_type);
  ~boosted_tcp_server();

  void create_server_type_map();
  void set_threads_prefix(const std::string &prefix_name);

  // Port texts are decimal digits (empty means 0), checked before anything is bound.
  bool init_server(std::string port, const std::string &address, std::string port_ipv6,
                   const std::string &address_ipv6, bool use_ipv6, bool require_ipv4, ssl_options_t ssl_options);
  bool init_server(std::uint32_t port, const std::string &address, std::uint32_t port_ipv6,
                   const std::string &address_ipv6, bool use_ipv6, bool require_ipv4, ssl_options_t ssl_options);

  // Starts the workers; with wait, returns after they ended (after a stop).
  bool run_server(std::size_t threads_count, bool wait = true,
                  const boost::thread::attributes &attrs = boost::thread::attributes());
  void send_stop_signal();
  bool timed_wait_server_stop(std::uint64_t wait_mseconds);
  bool is_stop_signal_sent() const noexcept { return m_stop_signal_sent; }

  template <class t_handler>
  bool add_idle_callback(t_handler handler, std::uint64_t period_ms);

  std::uint32_t get_binded_port() const noexcept { return m_port; }
  std::uint32_t get_binded_port_ipv6() const noexcept { return m_port_ipv6; }
  boost::asio::io_context &get_io_context() noexcept { return m_local_io_context->io; }
  typename t_protocol_handler::config_type &get_config_object() { return *m_state; }
  std::shared_ptr<shared_state> get_shared_state() { return m_state; }
  void set_connection_limit(i_connection_limit *limit) { m_state->limit = limit; }
  void set_response_soft_limit(std::uint64_t limit) { m_state->response_soft_limit = limit; }
  // Lets init_server bind a port that connections this server closed still
  // hold, for a server restarted on the same port. Off unless set.
  void set_reuse_address(bool on) noexcept { m_reuse_address = on; }
  std::size_t get_threads_count() const noexcept { return m_threads_count; }

private:
  struct idle_callback_conext_base
  {
    explicit idle_callback_conext_base(boost::asio::io_context &io) : m_timer(io) {}
    virtual ~idle_callback_conext_base() {}
    virtual bool call_handler() { return true; }
    boost::asio::steady_timer m_timer;
  };

  template <class t_handler>
  struct idle_callback_conext : idle_callback_conext_base
  {
    idle_callback_conext(boost::asio::io_context &io, t_handler &&h, std::uint64_t period)
        : idle_callback_conext_base(io), m_handler(std::move(h)), m_period(period)
    {
    }
    bool call_handler() override { return m_handler(); }
    t_handler m_handler;
    std::uint64_t m_period;
  };

  struct worker
  {
    worker() : io(), work(io.get_executor()) {}
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  };

  template <class t_handler>
  bool global_timer_handler(boost::shared_ptr<idle_callback_conext<t_handler>> ptr);

  bool worker_thread();
  void handle_accept_ipv4(const boost::system::error_code &e);
  void handle_accept_ipv6(const boost::system::error_code &e);
  void handle_accept(const boost::system::error_code &e, bool ipv6);
  bool mark_stop_signal_sent();
  void stop_io_context();
  connection_ptr new_pending_connection();

  std::map<std::string, t_connection_type> m_server_type_map;
  std::shared_ptr<shared_state> m_state;
  std::unique_ptr<worker> m_local_io_context;
  boost::asio::ip::tcp::acceptor m_acceptor;
  boost::asio::ip::tcp::acceptor m_acceptor_ipv6;
  std::atomic<bool> m_stop_signal_sent;
  std::uint32_t m_port;
  std::uint32_t m_port_ipv6;
  std::string m_address;
  std::string m_address_ipv6;
  bool m_use_ipv6;
  bool m_require_ipv4;
  bool m_reuse_address = false;
  std::string m_thread_name_prefix;
  std::size_t m_threads_count;
  std::vector<boost::shared_ptr<boost::thread>> m_threads;
  std::recursive_mutex m_threads_lock;
  std::atomic<std::uint32_t> m_thread_index;
  t_connection_type m_connection_type;
  connection_ptr m_new_connection;
  connection_ptr m_new_connection_ipv6;
};

// Templates over the caller's callback: defined here, since the server's own
// members are compiled once per handler type without them.
template <class t_protocol_handler>
template <class t_handler>
bool boosted_tcp_server<t_protocol_handler>::add_idle_callback(t_handler handler, std::uint64_t period_ms)
{
  boost::shared_ptr<idle_callback_conext<t_handler>> ptr(
      new idle_callback_conext<t_handler>(m_local_io_context->io, std::move(handler), period_ms));
  ptr->m_timer.expires_after(std::chrono::milliseconds(period_ms));
  ptr->m_timer.async_wait([this, ptr](const boost::system::error_code &) { global_timer_handler<t_handler>(ptr); });
  return true;
}

template <class t_protocol_handler>
template <class t_handler>
bool boosted_tcp_server<t_protocol_handler>::global_timer_handler(
    boost::shared_ptr<idle_callback_conext<t_handler>> ptr)
{
  if (!ptr->call_handler())
    return true;
  ptr->m_timer.expires_after(std::chrono::milliseconds(ptr->m_period));
  ptr->m_timer.async_wait([this, ptr](const boost::system::error_code &) { global_timer_handler<t_handler>(ptr); });
  return true;
}
}  // namespace net_utils
}  // namespace hoxa

// The other member definitions are in abstract_tcp_server2.inl, which only the files
// that instantiate the templates include: once per handler type, with an
// explicit instantiation (the HTTP handler's in hoxa_tcp), so that the many
// files that hold a server compile none of it.
