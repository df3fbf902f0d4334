// The TCP server's implementation; included by abstract_tcp_server2.inl only.
#pragma once

namespace hoxa
{
namespace net_utils
{
namespace detail
{
inline void log_exception(const char *where, const std::exception &e)
{
  MLOG_ERROR(NET_CAT, "Exception at [" << where << "], what=" << e.what());
}
inline void log_generic_exception(const char *where)
{
  MLOG_ERROR(NET_CAT, "Exception at [" << where << "], generic exception \"...\"");
}
inline void set_thread_log_name(const std::string &name) { el::base::Storage::getELPP()->setThreadName(name); }

// Decimal digits only, within 32 bits; empty means 0.
inline bool parse_port_text(const std::string &text, std::uint32_t &port)
{
  std::uint64_t value = 0;
  for (char c : text)
  {
    if (!hoxa::misc_utils::parse::isdigit(c))
      return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max())
      return false;
  }
  port = static_cast<std::uint32_t>(value);
  return true;
}
}  // namespace detail

template <class t_protocol_handler>
boosted_tcp_server<t_protocol_handler>::boosted_tcp_server(t_connection_type connection_type)
    : m_state(std::make_shared<shared_state>()),
      m_local_io_context(new worker()),
      m_acceptor(m_local_io_context->io),
      m_acceptor_ipv6(m_local_io_context->io),
      m_stop_signal_sent(false),
      m_port(0),
      m_port_ipv6(0),
      m_use_ipv6(false),
      m_require_ipv4(true),
      m_thread_name_prefix("NET"),
      m_threads_count(0),
      m_thread_index(0),
      m_connection_type(connection_type)
{
  create_server_type_map();
}

template <class t_protocol_handler>
boosted_tcp_server<t_protocol_handler>::~boosted_tcp_server()
{
  send_stop_signal();
  timed_wait_server_stop(10000);
}

template <class t_protocol_handler>
void boosted_tcp_server<t_protocol_handler>::create_server_type_map()
{
  m_server_type_map["NET"] = NET;
  m_server_type_map["RPC"] = RPC;
  m_server_type_map["P2P"] = P2P;
}

template <class t_protocol_handler>
void boosted_tcp_server<t_protocol_handler>::set_threads_prefix(const std::string &prefix_name)
{
  m_thread_name_prefix = prefix_name;
  const auto it = m_server_type_map.find(m_thread_name_prefix);
  if (it == m_server_type_map.end())
    throw std::runtime_error("Unknown prefix/server type:" + std::string(prefix_name));
  MLOG_INFO(NET_CAT, "Set server type to: " << int(it->second) << " from name: " << m_thread_name_prefix
                                            << ", prefix_name = " << prefix_name);
}

template <class t_protocol_handler>
typename boosted_tcp_server<t_protocol_handler>::connection_ptr
boosted_tcp_server<t_protocol_handler>::new_pending_connection()
{
  connection_context_base context;
  context.start_time = std::time(nullptr);
  return connection_ptr(new connection_t(m_local_io_context->io, m_state, m_connection_type,
                                         m_state->ssl_options.support, std::move(context)));
}

template <class t_protocol_handler>
bool boosted_tcp_server<t_protocol_handler>::init_server(std::string port, const std::string &address,
                                                         std::string port_ipv6, const std::string &address_ipv6,
                                                         bool use_ipv6, bool require_ipv4,
                                                         ssl_options_t ssl_options)
{
  std::uint32_t p = 0, p6 = 0;
  if (!detail::parse_port_text(port, p))
  {
    MLOG_ERROR(NET_CAT, "Failed to convert port no = " << port);
    return false;
  }
  if (!detail::parse_port_text(port_ipv6, p6))
  {
    MLOG_ERROR(NET_CAT, "Failed to convert port no = " << port_ipv6);
    return false;
  }
  return init_server(p, address, p6, address_ipv6, use_ipv6, require_ipv4, std::move(ssl_options));
}

template <class t_protocol_handler>
bool boosted_tcp_server<t_protocol_handler>::init_server(std::uint32_t port, const std::string &address,
                                                         std::uint32_t port_ipv6, const std::string &address_ipv6,
                                                         bool use_ipv6, bool require_ipv4,
                                                         ssl_options_t ssl_options)
{
  using boost::asio::ip::tcp;
  try
  {
    m_stop_signal_sent = false;
    m_port = port;
    m_address = address;
    m_port_ipv6 = port_ipv6;
    m_address_ipv6 = address_ipv6;
    m_use_ipv6 = use_ipv6;
    m_require_ipv4 = require_ipv4;

    if (ssl_options)
    {
      m_state->ssl_context = ssl_options.create_context();
      m_state->ssl_options = std::move(ssl_options);
    }

    std::string ipv4_failed, ipv6_failed;
    try
    {
      tcp::resolver resolver(m_local_io_context->io);
      const auto results = resolver.resolve(address, std::to_string(port), tcp::resolver::canonical_name);
      const tcp::endpoint endpoint = *results.begin();
      m_acceptor.open(endpoint.protocol());
      if (m_reuse_address)
        m_acceptor.set_option(tcp::acceptor::reuse_address(true));
      m_acceptor.bind(endpoint);
      m_acceptor.listen(2147483647);
      m_port = m_acceptor.local_endpoint().port();
      MLOG_DEBUG(NET_CAT, "start accept (IPv4)");
      m_new_connection = new_pending_connection();
      m_acceptor.async_accept(m_new_connection->socket(),
                              [this](const boost::system::error_code &e) { handle_accept_ipv4(e); });
    }
    catch (const std::exception &e)
    {
      ipv4_failed = e.what();
      boost::system::error_code ignored;
      m_acceptor.close(ignored);
    }

    if (!ipv4_failed.empty())
    {
      MLOG_ERROR(NET_CAT, "Failed to bind IPv4: " << ipv4_failed);
      if (require_ipv4)
        throw std::runtime_error("Failed to bind IPv4 (set to required)");
    }

    if (use_ipv6)
    {
      try
      {
        const std::uint32_t effective_port = port_ipv6 ? port_ipv6 : port;
        tcp::resolver resolver(m_local_io_context->io);
        const auto results =
            resolver.resolve(address_ipv6, std::to_string(effective_port), tcp::resolver::canonical_name);
        const tcp::endpoint endpoint = *results.begin();
        m_acceptor_ipv6.open(endpoint.protocol());
        m_acceptor_ipv6.set_option(boost::asio::ip::v6_only(true));
        if (m_reuse_address)
          m_acceptor_ipv6.set_option(tcp::acceptor::reuse_address(true));
        m_acceptor_ipv6.bind(endpoint);
        m_acceptor_ipv6.listen(2147483647);
        m_port_ipv6 = m_acceptor_ipv6.local_endpoint().port();
        MLOG_DEBUG(NET_CAT, "start accept (IPv6)");
        m_new_connection_ipv6 = new_pending_connection();
        m_acceptor_ipv6.async_accept(m_new_connection_ipv6->socket(),
                                     [this](const boost::system::error_code &e) { handle_accept_ipv6(e); });
      }
      catch (const std::exception &e)
      {
        ipv6_failed = e.what();
        boost::system::error_code ignored;
        m_acceptor_ipv6.close(ignored);
      }
      if (!ipv6_failed.empty())
      {
        MLOG_ERROR(NET_CAT, "Failed to bind IPv6: " << ipv6_failed);
        if (!ipv4_failed.empty())
          throw std::runtime_error("Failed to bind IPv4 and IPv6");
      }
    }
    return true;
  }
  catch (const std::exception &e)
  {
    MLOG_FATAL(NET_CAT, "Error starting server: " << e.what());
    return false;
  }
  catch (...)
  {
    MLOG_FATAL(NET_CAT, "Error starting server");
    return false;
  }
}

template <class t_protocol_handler>
void boosted_tcp_server<t_protocol_handler>::handle_accept_ipv4(const boost::system::error_code &e)
{
  handle_accept(e, false);
}

template <class t_protocol_handler>
void boosted_tcp_server<t_protocol_handler>::handle_accept_ipv6(const boost::system::error_code &e)
{
  handle_accept(e, true);
}

template <class t_protocol_handler>
void boosted_tcp_server<t_protocol_handler>::handle_accept(const boost::system::error_code &e, bool ipv6)
{
  MLOG_DEBUG(NET_CAT, "handle_accept");
  boost::asio::ip::tcp::acceptor &acceptor = ipv6 ? m_acceptor_ipv6 : m_acceptor;
  connection_ptr &pending = ipv6 ? m_new_connection_ipv6 : m_new_connection;
  auto rearm = [this, ipv6, &acceptor](connection_t &conn) {
    if (ipv6)
      acceptor.async_accept(conn.socket(), [this](const boost::system::error_code &ec) { handle_accept_ipv6(ec); });
    else
      acceptor.async_accept(conn.socket(), [this](const boost::system::error_code &ec) { handle_accept_ipv4(ec); });
  };

  bool armed = false;
  try
  {
    if (!e)
    {
      if (m_connection_type == RPC)
      {
        const ssl_support_t support = pending->get_ssl_support();
        const char *text = support == ssl_support_t::disabled     ? "disabled"
                           : support == ssl_support_t::enabled    ? "enabled"
                           : support == ssl_support_t::autodetect ? "autodetection"
                                                                  : "unknown";
        MLOG_DEBUG(NET_CAT, "New server for RPC connections, SSL " << text);
        pending->set_connection_type(RPC);
      }

      connection_ptr accepted = std::move(pending);
      {
        connection_context_base context;
        context.start_time = std::time(nullptr);
        pending.reset(new connection_t(m_local_io_context->io, m_state, m_connection_type,
                                       accepted->get_ssl_support(), std::move(context)));
      }
      rearm(*pending);
      armed = true;

      accepted->socket().set_option(boost::asio::socket_base::keep_alive(true));
      if (!accepted->start_internal(true, m_threads_count > 1))
        accepted->close(false);
      else
        accepted->save_dbg_log();
      return;
    }
    MLOG_ERROR(NET_CAT, "Error in boosted_tcp_server<t_protocol_handler>::handle_accept: " << e.category().name() << ":"
                                                                                           << e.value());
  }
  catch (const std::exception &ex)
  {
    MLOG_ERROR(NET_CAT, "Exception in boosted_tcp_server<t_protocol_handler>::handle_accept: " << ex.what());
    if (armed)
      return;
  }

  MLOG_ERROR(NET_CAT, "Some problems at accept: " << e.message() << ", connections_count = "
                                                  << m_state->sock_count);
  hoxa::misc_utils::sleep_no_w(100);
  pending = new_pending_connection();
  rearm(*pending);
}

template <class t_protocol_handler>
bool boosted_tcp_server<t_protocol_handler>::run_server(std::size_t threads_count, bool wait,
                                                        const boost::thread::attributes &attrs)
{
  try
  {
    m_threads_count = threads_count;
    detail::set_thread_log_name("[SRV_MAIN]");
    if (m_stop_signal_sent)
      return true;
    {
      std::lock_guard<std::recursive_mutex> guard(m_threads_lock);
      for (std::size_t i = 0; i < threads_count; ++i)
      {
        boost::shared_ptr<boost::thread> thread(new boost::thread(attrs, [this] { worker_thread(); }));
        MLOG_DEBUG(NET_CAT, "Run server thread name: " << m_thread_name_prefix);
        m_threads.push_back(thread);
      }
    }
    if (!wait)
    {
      MLOG_DEBUG(NET_CAT, "Reiniting OK.");
      return true;
    }
    MLOG_DEBUG(NET_CAT, "JOINING all threads");
    for (const auto &thread : m_threads)
      thread->join();
    MLOG_DEBUG(NET_CAT, "JOINING all threads - almost");
    m_threads.clear();
    MLOG_DEBUG(NET_CAT, "JOINING all threads - DONE");
    return true;
  }
  catch (const std::exception &e)
  {
    detail::log_exception("boosted_tcp_server<t_protocol_handler>::run_server", e);
  }
  catch (...)
  {
    detail::log_generic_exception("boosted_tcp_server<t_protocol_handler>::run_server");
  }
  return false;
}

template <class t_protocol_handler>
bool boosted_tcp_server<t_protocol_handler>::worker_thread()
{
  try
  {
    const std::uint32_t index = m_thread_index++;
    detail::set_thread_log_name("[" + m_thread_name_prefix + std::to_string(index) + "]");
    while (!m_stop_signal_sent)
    {
      try
      {
        m_local_io_context->io.run();
        return true;
      }
      catch (const std::exception &e)
      {
        MLOG_ERROR(NET_CAT, "Exception at server worker thread, what=" << e.what());
      }
      catch (...)
      {
        MLOG_ERROR(NET_CAT, "Exception at server worker thread, unknown execption");
      }
    }
    return true;
  }
  catch (const std::exception &e)
  {
    detail::log_exception("boosted_tcp_server<t_protocol_handler>::worker_thread", e);
  }
  catch (...)
  {
    detail::log_generic_exception("boosted_tcp_server<t_protocol_handler>::worker_thread");
  }
  return false;
}

template <class t_protocol_handler>
bool boosted_tcp_server<t_protocol_handler>::mark_stop_signal_sent()
{
  if (m_stop_signal_sent.exchange(true))
  {
    MLOG_DEBUG(NET_CAT, "Stop signal already sent");
    return false;
  }
  m_state->stop_signal_sent = true;
  return true;
}

template <class t_protocol_handler>
void boosted_tcp_server<t_protocol_handler>::stop_io_context()
{
  MLOG_DEBUG(NET_CAT, "Stopping io_context");
  m_local_io_context->io.stop();
}

template <class t_protocol_handler>
void boosted_tcp_server<t_protocol_handler>::send_stop_signal()
{
  try
  {
    if (mark_stop_signal_sent())
      stop_io_context();
  }
  catch (const std::exception &e)
  {
    detail::log_exception("boosted_tcp_server<t_protocol_handler>::send_stop_signal()", e);
  }
  catch (...)
  {
    detail::log_generic_exception("boosted_tcp_server<t_protocol_handler>::send_stop_signal()");
  }
}

template <class t_protocol_handler>
bool boosted_tcp_server<t_protocol_handler>::timed_wait_server_stop(std::uint64_t wait_mseconds)
{
  try
  {
    std::lock_guard<std::recursive_mutex> guard(m_threads_lock);
    for (const auto &thread : m_threads)
    {
      if (thread->joinable() && !thread->try_join_for(boost::chrono::milliseconds(wait_mseconds)))
      {
        MLOG_DEBUG(NET_CAT, "Interrupting thread " << thread->native_handle());
        thread->interrupt();
      }
    }
    return true;
  }
  catch (const std::exception &e)
  {
    detail::log_exception("boosted_tcp_server<t_protocol_handler>::timed_wait_server_stop", e);
  }
  catch (...)
  {
    detail::log_generic_exception("boosted_tcp_server<t_protocol_handler>::timed_wait_server_stop");
  }
  return false;
}
}  // namespace net_utils
}  // namespace hoxa
