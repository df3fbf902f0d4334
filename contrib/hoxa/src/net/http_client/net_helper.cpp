/*
 * Gives blocking connect, send and receive on top of asynchronous Boost.Asio calls, over plain TCP
 * or TLS. An operation sets a deadline, starts its asynchronous work and runs the io_service on
 * the calling thread until that work reports its end. One timer wait is kept pending as a
 * watchdog: when the deadline passes it closes the socket, which makes a pending read or write
 * finish with an error. Both modes share one stream object, plain traffic going straight to its
 * TCP layer. connect() must come before sending and receiving, and set_ssl() before connect().
 */
#include "hoxa/net/net_helper.h"

#include <limits>
#include <utility>

#include <boost/asio/error.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>
#include <openssl/ssl.h>

#include "hoxa/net/direct_connect.h"
#include "logging/log.h"

namespace hoxa
{
namespace net_utils
{
namespace
{
constexpr const char *log_category = "net";
constexpr std::size_t read_buffer_size = 16384;
constexpr std::chrono::milliseconds ssl_shutdown_timeout{2000};

boost::asio::ssl::context make_default_context()
{
  boost::asio::ssl::context ctx{boost::asio::ssl::context::tls_client};
  SSL_CTX *native = ctx.native_handle();
  SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(native, TLS1_2_VERSION);
  ctx.set_options(boost::asio::ssl::context::no_compression);
  return ctx;
}

bool is_would_block(const boost::system::error_code &ec)
{
  // would_block serves as the mark for "still pending": callers preset it and the completion
  // handler overwrites it.
  return ec == boost::system::error_code(boost::asio::error::would_block, boost::system::system_category());
}
}  // namespace

blocked_mode_client::blocked_mode_client()
    : m_io_service(),
      m_ctx(make_default_context()),
      m_ssl_socket(std::make_shared<ssl_stream>(m_io_service, m_ctx)),
      m_connector(direct_connect{}),
      m_ssl_options(ssl_support_t::autodetect),
      m_connected(false),
      m_deadline(m_io_service, std::chrono::steady_clock::time_point::max()),
      m_shutdowned(false),
      m_bytes_sent(0),
      m_bytes_received(0)
{
  // Arms the first wait; from then on check_deadline() renews it itself. Without a pending wait
  // run_one() could return with no work done and run_until() would spin.
  check_deadline();
}

blocked_mode_client::~blocked_mode_client()
{
  try
  {
    // shutdown() runs the io_service and may throw, which must not leave a destructor.
    shutdown();
  }
  catch (...)
  {
  }
}

bool blocked_mode_client::ssl_on() const
{
  return m_ssl_options.support != ssl_support_t::disabled;
}

void blocked_mode_client::set_ssl(ssl_options_t ssl_options)
{
  // The support mode below changes at once, but the existing stream keeps its old context until
  // connect() builds a new one, so call this before connect().
  if (ssl_options)
    m_ctx = ssl_options.create_context(boost::asio::ssl::stream_base::client);
  else
    m_ctx = make_default_context();
  m_ssl_options = std::move(ssl_options);
}

void blocked_mode_client::use_connector(connector_t connector)
{
  m_connector = std::move(connector);
}

void blocked_mode_client::set_deadline(std::chrono::milliseconds timeout)
{
  using clock = std::chrono::steady_clock;
  const clock::time_point now = clock::now();
  const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const auto top = std::chrono::duration_cast<std::chrono::milliseconds>(clock::time_point::max().time_since_epoch()).count();
  const auto bottom =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock::time_point::min().time_since_epoch()).count();
  const auto t = timeout.count();
  // now + timeout would overflow for huge values, so the check is made in milliseconds first, with
  // t moved to the side where the subtraction cannot overflow. milliseconds::max() thus becomes
  // the far end of the clock, a deadline that in practice never comes.
  if (t > 0 && since_epoch >= top - t)
    m_deadline.expires_at(clock::time_point::max());
  else if (t < 0 && since_epoch <= bottom - t)
    m_deadline.expires_at(clock::time_point::min());
  else
    m_deadline.expires_at(now + timeout);
}

void blocked_mode_client::clear_deadline()
{
  m_deadline.expires_at(std::chrono::steady_clock::time_point::max());
}

template <class Done>
void blocked_mode_client::run_until(Done done)
{
  // The watchdog always keeps a wait pending, so run_one never runs dry.
  do
  {
    m_io_service.restart();
    m_io_service.run_one();
  } while (!done());
}

void blocked_mode_client::check_deadline()
{
  if (m_deadline.expiry() <= std::chrono::steady_clock::now())
  {
    MLOG_TRACE(log_category, "Timed out socket");
    m_connected = false;
    m_ssl_socket->next_layer().close();
    // A deadline left in the past would complete the new wait at once, again and again.
    clear_deadline();
  }
  // Moving the expiry or cancelling the timer aborts this wait, so its handler runs then as well.
  // The error code is ignored because the time test above tells a real timeout from a moved
  // deadline, and either way a new wait is started.
  m_deadline.async_wait([this](const boost::system::error_code &) { check_deadline(); });
}

bool blocked_mode_client::connect(const std::string &addr, const std::string &port,
                                  std::chrono::milliseconds timeout)
{
  try
  {
    m_connected = false;
    m_ssl_socket->next_layer().close();
    // A TLS stream holds the state of one session, so each connect() gets a new one, built on the
    // current m_ctx.
    m_ssl_socket = std::make_shared<ssl_stream>(m_io_service, m_ctx);

    const try_connect_result_t result = try_connect(addr, port, timeout);
    if (result == try_connect_result_t::failure)
      return false;
    if (m_ssl_options.support == ssl_support_t::autodetect &&
        result == try_connect_result_t::no_tls)
    {
      MLOG_ERROR(log_category, "SSL handshake failed on an autodetect connection, reconnecting without SSL");
      // From here ssl_on() is false, so reads and writes use the TCP layer. The setting outlasts
      // this connection and holds until set_ssl() replaces it.
      m_ssl_options.support = ssl_support_t::disabled;
      return try_connect(addr, port, timeout) == try_connect_result_t::success;
    }
    return true;
  }
  catch (const boost::system::system_error &e)
  {
    MLOG_DEBUG(log_category, "Some problems at connect, message: " << e.what());
  }
  catch (...)
  {
    MLOG_DEBUG(log_category, "Some fatal problems.");
  }
  return false;
}

blocked_mode_client::try_connect_result_t blocked_mode_client::try_connect(const std::string &addr,
                                                                           const std::string &port,
                                                                           std::chrono::milliseconds timeout)
{
  set_deadline(timeout);
  // The connector's work has to run on m_io_service: the future is looked at only after a handler
  // has run there.
  boost::unique_future<boost::asio::ip::tcp::socket> connection = m_connector(addr, port, m_deadline);
  run_until([&connection] { return connection.is_ready(); });

  // get() rethrows a failure of the connector; connect() catches it and returns false.
  m_ssl_socket->next_layer() = connection.get();
  m_deadline.cancel();
  if (!m_ssl_socket->next_layer().is_open())
  {
    MLOG_WARNING(log_category, "Some problems at connect, expected open socket");
    return try_connect_result_t::failure;
  }
  m_connected = true;
  clear_deadline();
  // The HTTP client writes a request's head and body in two sends: with
  // Nagle's algorithm the body would wait for the peer's delayed ACK.
  boost::system::error_code nodelay_error;
  m_ssl_socket->next_layer().set_option(boost::asio::ip::tcp::no_delay(true), nodelay_error);
  if (nodelay_error)
    MLOG_DEBUG(log_category, "Could not switch TCP no-delay on: " << nodelay_error.message());

  if (ssl_on())
  {
    if (!m_ssl_options.handshake(m_io_service, *m_ssl_socket, boost::asio::ssl::stream_base::client, {}, addr,
                                 timeout))
    {
      if (m_ssl_options.support == ssl_support_t::autodetect)
      {
        // The TCP connection has already carried handshake bytes, so it is dropped and connect()
        // opens another one for plain traffic.
        boost::system::error_code ignored;
        m_ssl_socket->next_layer().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        m_ssl_socket->next_layer().close();
        m_connected = false;
        return try_connect_result_t::no_tls;
      }
      MLOG_WARNING(log_category, "Failed to establish SSL connection");
      m_connected = false;
      return try_connect_result_t::failure;
    }
  }
  return try_connect_result_t::success;
}

// Completes once at_least bytes have arrived or an error occurs. buff and whatever handler refers
// to must live until then.
void blocked_mode_client::async_read(char *buff, std::size_t size, std::size_t at_least, handler_obj handler)
{
  if (ssl_on())
    boost::asio::async_read(*m_ssl_socket, boost::asio::buffer(buff, size), boost::asio::transfer_at_least(at_least),
                            handler);
  else
    boost::asio::async_read(m_ssl_socket->next_layer(), boost::asio::buffer(buff, size),
                            boost::asio::transfer_at_least(at_least), handler);
}

void blocked_mode_client::async_write(const char *data, std::size_t size, boost::system::error_code &ec)
{
  // ec is captured by reference, so the caller has to keep running the io_service until this
  // handler has fired.
  auto done = [&ec](const boost::system::error_code &error, std::size_t) { ec = error; };
  if (ssl_on())
    boost::asio::async_write(*m_ssl_socket, boost::asio::buffer(data, size), done);
  else
    boost::asio::async_write(m_ssl_socket->next_layer(), boost::asio::buffer(data, size), done);
}

bool blocked_mode_client::send(std::string_view data, std::chrono::milliseconds timeout)
{
  try
  {
    set_deadline(timeout);
    boost::system::error_code ec = boost::asio::error::would_block;
    async_write(data.data(), data.size(), ec);
    run_until([&ec] { return !is_would_block(ec); });
    if (ec)
    {
      MLOG_TRACE(log_category, "Problems at write: " << ec.message());
      m_connected = false;
      return false;
    }
    clear_deadline();
    m_bytes_sent += data.size();
    return true;
  }
  catch (const boost::system::system_error &e)
  {
    MLOG_ERROR(log_category, e.what());
  }
  catch (...)
  {
    MLOG_ERROR(log_category, "Some fatal problems.");
  }
  return false;
}

// Returns true with the bytes of one read, 1 to 16384 of them, or true with an empty buff at end
// of stream. Callers must test for the empty buffer to notice that the peer has closed.
bool blocked_mode_client::recv(std::string &buff, std::chrono::milliseconds timeout)
{
  try
  {
    boost::system::error_code ec = boost::asio::error::would_block;
    std::size_t bytes_transferred = 0;
    // After shutdown nothing runs the context any more, so a read started now
    // would outlive this call: fail at once instead.
    if (!m_shutdowned)
    {
      set_deadline(timeout);
      buff.resize(read_buffer_size);
      async_read(&buff[0], buff.size(), 1, handler_obj(ec, bytes_transferred));
      while (is_would_block(ec) && !m_shutdowned)
      {
        m_io_service.restart();
        m_io_service.run_one();
      }
      if (is_would_block(ec))
      {
        // Shut down from another thread mid-read: end the read before its
        // handler's references go out of scope.
        boost::system::error_code ignored;
        m_ssl_socket->next_layer().close(ignored);
        run_until([&ec] { return !is_would_block(ec); });
        // The closed read may have ended with another code, even success; putting the marker back
        // sends each such case into the failure branch below.
        ec = boost::asio::error::would_block;
      }
    }

    if (ec)
    {
      MLOG_TRACE(log_category, "READ ENDS: Connection err_code " << ec.value());
      if (ec == boost::asio::error::eof)
      {
        MLOG_TRACE(log_category, "Connection err_code eof.");
        buff.clear();
        return true;
      }
      MLOG_DEBUG(log_category, "Problems at read: " << ec.message());
      m_connected = false;
      return false;
    }

    MLOG_TRACE(log_category, "READ ENDS: Success. bytes_tr: " << bytes_transferred);
    clear_deadline();
    m_bytes_received += bytes_transferred;
    buff.resize(bytes_transferred);
    return true;
  }
  catch (const boost::system::system_error &e)
  {
    MLOG_ERROR(log_category, "Some problems at read, message: " << e.what());
    m_connected = false;
  }
  catch (...)
  {
    MLOG_ERROR(log_category, "Some fatal problems at read.");
  }
  return false;
}

bool blocked_mode_client::disconnect()
{
  try
  {
    if (!m_connected)
      return true;
    // Cleared first, so a second call returns at once even if a step below throws.
    m_connected = false;
    if (ssl_on())
      shutdown_ssl();
    m_ssl_socket->next_layer().shutdown(boost::asio::ip::tcp::socket::shutdown_both);
  }
  catch (...)
  {
    return false;
  }
  return true;
}

void blocked_mode_client::shutdown_ssl()
{
  // A peer that never answers holds the close-notify exchange at most this long.
  set_deadline(ssl_shutdown_timeout);
  boost::system::error_code ec = boost::asio::error::would_block;
  m_ssl_socket->async_shutdown([&ec](const boost::system::error_code &error) { ec = error; });
  run_until([&ec] { return !is_would_block(ec); });
  const bool tls_error = ec.category() == boost::asio::error::get_ssl_category() ||
                         ec.category() == boost::asio::ssl::error::get_stream_category();
  // Many peers close TCP without sending their own close-notify, which shows up as
  // stream_truncated, so that one is not logged.
  if (tls_error && ec != boost::asio::ssl::error::stream_truncated)
    MLOG_DEBUG(log_category, "Problems at ssl shutdown: " << ec.message());
}

bool blocked_mode_client::shutdown()
{
  m_deadline.cancel();
  // The close-notify needs the socket still open, so it comes before cancel and close. The socket
  // steps after it take an error code instead of throwing, so a failed one does not keep the
  // socket from being closed.
  if (ssl_on())
    shutdown_ssl();
  boost::system::error_code ec;
  auto &socket = m_ssl_socket->next_layer();
  socket.cancel(ec);
  if (ec)
    MLOG_DEBUG(log_category, "Problems at cancel: " << ec.message());
  socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
  if (ec)
    MLOG_DEBUG(log_category, "Problems at shutdown: " << ec.message());
  socket.close(ec);
  if (ec)
    MLOG_DEBUG(log_category, "Problems at close: " << ec.message());
  m_shutdowned = true;
  m_connected = false;
  return true;
}

// Reports local state and does not probe the peer, so a dead connection goes unnoticed until a
// read or write fails. ssl may be null and is written only when the result is true.
bool blocked_mode_client::is_connected(bool *ssl)
{
  if (!m_connected || !m_ssl_socket->next_layer().is_open())
    return false;
  if (ssl)
    *ssl = ssl_on();
  return true;
}
}  // namespace net_utils
}  // namespace hoxa
