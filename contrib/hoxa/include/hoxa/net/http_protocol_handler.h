// The server side of HTTP/1.1 on one connection: the parser fed with received
// chunks, the response writer, and the dispatch that checks the Digest login
// before the service sees a request. Included by server code only.
//
// The context type supplies, found by argument-dependent lookup,
// print_connection_context_short(ctx) (the log prefix text) and
// connection_host_text(ctx) (the per-host key, "<none>" without an address).
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hoxa/byte_slice.h"
#include "hoxa/net/http_auth.h"
#include "hoxa/net/http_base.h"
#include "hoxa/net/http_protocol_detail.h"
#include "hoxa/net/net_parse_helpers.h"
#include "hoxa/net/net_utils_base.h"
#include "hoxa/net/service_endpoint.h"
#include "hoxa/wiping_allocator.h"
#include "logging/log.h"

namespace hoxa
{
namespace net_utils
{
// The per-host key of the connection counts; "<none>" without an address.
inline std::string connection_host_text(const connection_context_base &context)
{
  return context.remote_address.empty() ? std::string("<none>") : context.remote_address.host_str();
}

// "[" + the short context text + "] ": the prefix of the server's error lines.
inline std::ostream &operator<<(std::ostream &out, const connection_context_base &context)
{
  return out << "[" << print_connection_context_short(context) << "] ";
}

namespace http
{
// No client of the service comes near it; it bounds what one request may
// make the server buffer before the login check has run.
constexpr std::uint64_t default_max_request_size = 100ull * 1024 * 1024;

template <class t_connection_context>
class i_http_server_handler
{
public:
  virtual ~i_http_server_handler() = default;
  virtual bool handle_http_request(const http_request_info &query_info, http_response_info &response,
                                   t_connection_context &context) = 0;
  virtual bool init_server_thread() { return true; }
  virtual bool deinit_server_thread() { return true; }
};

// One per server, shared by all its connections.
template <class t_connection_context>
struct basic_http_handler_config
{
  std::string m_folder;
  std::vector<std::string> m_allowed_origins;  // kept sorted ascending
  std::unordered_map<std::string, std::uint64_t> m_host_connections;
  std::optional<login> m_login;
  std::uint64_t m_max_request_size = default_max_request_size;
  std::uint64_t m_connection_count = 0;
  std::uint64_t m_max_public_ip_connections = 3;
  std::uint64_t m_max_private_ip_connections = 25;
  std::uint64_t m_max_connections = 100;
  std::recursive_mutex m_lock;
  i_http_server_handler<t_connection_context> *m_phandler = nullptr;
  random_source m_random;
};

// True when no further connection from that host may be accepted. The
// connection being started is not counted yet.
template <class t_connection_context>
bool is_host_at_limit(basic_http_handler_config<t_connection_context> &config, const std::string &host,
                      bool is_private)
{
  std::lock_guard<std::recursive_mutex> lock(config.m_lock);
  if (config.m_connection_count >= config.m_max_connections)
    return true;
  const auto found = config.m_host_connections.find(host);
  if (found == config.m_host_connections.end())
    return false;
  return found->second >= (is_private ? config.m_max_private_ip_connections : config.m_max_public_ip_connections);
}


template <class t_connection_context>
class simple_http_connection_handler
{
public:
  using config_type = basic_http_handler_config<t_connection_context>;

  simple_http_connection_handler(i_service_endpoint *endpoint, config_type &config, t_connection_context &context)
    : m_cache(),
      m_parse_state(detail::state_request_line),
      m_body_query_type(detail::http_body_transfer_undefined),
      m_stop_processing(false),
      m_query_info(),
      m_body_expected(0),
      m_body_remaining(0),
      m_config(config),
      m_close_after_response(false),
      m_leading_newlines(0),
      m_bytes_received(0),
      m_endpoint(*endpoint),
      m_context(context),
      m_registered(false)
  {
  }
  simple_http_connection_handler(const simple_http_connection_handler &) = delete;
  simple_http_connection_handler &operator=(const simple_http_connection_handler &) = delete;

  // Request bytes may hold passwords and seeds: none is left in a buffer that goes.
  virtual ~simple_http_connection_handler()
  {
    wipe_string(m_cache);
    wipe_string(m_query_info.m_body);
    try
    {
      if (m_registered)
      {
        std::lock_guard<std::recursive_mutex> lock(m_config.m_lock);
        if (m_config.m_connection_count > 0)
          --m_config.m_connection_count;
        auto found = m_config.m_host_connections.find(m_host_key);
        if (found != m_config.m_host_connections.end())
        {
          if (found->second > 1)
            --found->second;
          else
            m_config.m_host_connections.erase(found);
        }
      }
    }
    catch (...)
    {
    }
  }

  void register_connection()
  {
    std::lock_guard<std::recursive_mutex> lock(m_config.m_lock);
    m_host_key = connection_host_text(m_context);
    ++m_config.m_host_connections[m_host_key];
    ++m_config.m_connection_count;
    m_registered = true;
  }

  virtual bool thread_init() { return true; }
  virtual bool thread_deinit() { return true; }

  // The connection's close and queued-callback steps; HTTP needs neither.
  void release_protocol() {}
  void handle_queued_callback() {}

  virtual bool handle_recv(const void *ptr, std::size_t cb)
  {
    const bool result = handle_buff_in(std::string_view(static_cast<const char *>(ptr), cb));
    if (m_close_after_response)
      return false;
    return result;
  }

  void set_ready_state()
  {
    m_stop_processing = false;
    m_parse_state = detail::state_request_line;
    m_body_query_type = detail::http_body_transfer_undefined;
    wipe_string(m_query_info.m_body);
    m_query_info.clear();
    m_body_expected = 0;
    m_leading_newlines = 0;
    m_bytes_received = 0;
  }

protected:
  virtual bool handle_request(const http_request_info &query_info, http_response_info &response)
  {
    std::string folder;
    {
      std::lock_guard<std::recursive_mutex> lock(m_config.m_lock);
      folder = m_config.m_folder;
    }
    return detail::serve_static_file(folder, query_info, response);
  }

  std::string prefix() const { return "[" + print_connection_context_short(m_context) + "] "; }

  t_connection_context &context() noexcept { return m_context; }

private:
  bool fail(const char *message, bool with_prefix)
  {
    if (with_prefix)
      MLOG_ERROR(detail::log_category, prefix() << message);
    else
      MLOG_ERROR(detail::log_category, message);
    m_parse_state = detail::state_error;
    return false;
  }

  bool count_leading_newlines(std::uint64_t count)
  {
    m_leading_newlines += count;
    if (m_leading_newlines > 8)
      return fail("simple_http_connection_handler::handle_buff_out: Too many starting newlines", false);
    return true;
  }

  bool handle_buff_in(std::string_view buf)
  {
    m_bytes_received += buf.size();
    if (m_config.m_max_request_size < m_bytes_received)
    {
      MLOG_ERROR(detail::log_category, "simple_http_connection_handler::handle_buff_in: Too much data: got "
                                           << m_bytes_received);
      m_parse_state = detail::state_error;
      return false;
    }

    append_wiped(m_cache, buf);

    m_stop_processing = false;
    for (;;)
    {
      switch (m_parse_state)
      {
      case detail::state_request_line:
      {
        if (m_cache.empty())
        {
          m_stop_processing = true;
          return true;
        }
        const std::size_t first = m_cache.find_first_not_of("\r\n");
        if (first == std::string::npos)
        {
          if (!count_leading_newlines(m_cache.size()))
            return false;
          m_cache.clear();
          break;
        }
        if (first != 0)
        {
          if (!count_leading_newlines(first))
            return false;
          m_cache.erase(0, first);
          break;
        }
        if (m_cache.find('\n') != std::string::npos)
        {
          handle_invoke_query_line();
          break;
        }
        m_stop_processing = true;
        if (m_cache.size() > 9000)
          return fail("simple_http_connection_handler::handle_buff_out: Too long URI line", true);
        return true;
      }
      case detail::state_header:
      {
        std::size_t end = std::string::npos;
        // A request line followed directly by the blank line has no header lines.
        if (m_cache.compare(0, 2, "\r\n") == 0)
          end = 2;
        else if (m_cache.compare(0, 1, "\n") == 0)
          end = 1;
        else if ((end = m_cache.find("\r\n\r\n")) != std::string::npos)
          end += 4;
        else if ((end = m_cache.find("\n\n")) != std::string::npos)
          end += 2;
        if (end != std::string::npos)
        {
          if (!analize_cached_request_header_and_invoke_state(end))
            return false;
          break;
        }
        m_stop_processing = true;
        if (m_cache.size() > 100000)
          return fail("simple_http_connection_handler::handle_buff_in: Too long header area", true);
        return true;
      }
      case detail::state_body:
        if (!handle_retriving_query_body())
          return false;
        // Bytes of a following request are parsed at once.
        break;
      case detail::state_connection_close:
        return false;
      case detail::state_error:
        return fail("simple_http_connection_handler::handle_char_out: Error state!!!", true);
      default:
        MLOG_ERROR(detail::log_category,
                   prefix() << "simple_http_connection_handler::handle_char_out: Wrong state: " << m_parse_state);
        return false;
      }
      // Nothing after a response that ends the connection is answered.
      if (m_close_after_response || m_cache.empty() || m_stop_processing)
        return true;
    }
  }

  void handle_invoke_query_line()
  {
    detail::request_line line;
    switch (detail::find_request_line(m_cache, line))
    {
    case detail::request_line_result::no_match:
      MLOG_ERROR(detail::log_category,
                 prefix() << "simple_http_connection_handler<t_connection_context>::handle_invoke_query_line(): "
                             "Failed to match first line: "
                          << detail::loggable_request_line(m_cache));
      m_parse_state = detail::state_error;
      return;
    case detail::request_line_result::bad_method:
      MLOG_ERROR(detail::log_category, "Failed to analyze method");
      m_parse_state = detail::state_error;
      return;
    case detail::request_line_result::matched:
      break;
    }
    m_query_info.m_http_method = line.method;
    m_query_info.m_http_ver_major = line.major;
    m_query_info.m_http_ver_minor = line.minor;
    m_query_info.m_URI = std::move(line.uri);
    if (!parse_uri(m_query_info.m_URI, m_query_info.m_uri_content))
    {
      MLOG_ERROR(detail::log_category, "Failed to parse URI: m_query_info.m_URI");
      m_parse_state = detail::state_error;
      return;
    }
    m_query_info.m_http_method_str = std::move(line.method_str);
    m_query_info.m_full_request_str = std::move(line.full);
    m_cache.erase(0, line.consumed);
    m_parse_state = detail::state_header;
  }

  bool header_failure(std::size_t head_size)
  {
    MLOG_ERROR(detail::log_category,
               prefix() << "simple_http_connection_handler<t_connection_context>::"
                           "analize_cached_request_header_and_invoke_state(): failed to anilize request header: "
                        << detail::loggable_line_prefix(std::string_view(m_cache).substr(0, head_size)));
    m_parse_state = detail::state_error;
    return false;
  }

  bool analize_cached_request_header_and_invoke_state(std::size_t pos)
  {
    MLOG_TRACE(detail::log_category, "HTTP HEAD:\r\n" << std::string_view(m_cache).substr(0, pos));
    m_query_info.m_request_head_size = pos;
    m_query_info.m_request_head.assign(m_cache, 0, pos);

    http_header_info &header = m_query_info.m_header_info;
    header.clear();

    if (pos > std::min<std::size_t>(m_cache.size(), 100000))
      return header_failure(pos);

    const std::string_view area(m_cache.data(), pos);
    std::size_t offset = 0;
    while (offset < pos)
    {
      const std::size_t lf = area.find('\n', offset);
      if (lf == std::string_view::npos)
        break;
      const std::string_view line = area.substr(offset, lf - offset);
      if (line.empty() || line == "\r")
        break;
      std::string_view name, value;
      if (!detail::parse_header_line(line, name, value))
        return header_failure(pos);
      store_header_field(header, name, value);
      offset = lf + 1;
    }

    m_cache.erase(0, pos);

    if (header.m_content_length.empty())
    {
      handle_request_and_send_response();
      set_ready_state();
      return true;
    }

    m_parse_state = detail::state_body;
    m_body_query_type = detail::http_body_transfer_measure;
    std::uint64_t length = 0;
    if (!detail::get_len_from_content_lenght(header.m_content_length, length))
    {
      MLOG_ERROR(detail::log_category,
                 prefix() << "simple_http_connection_handler<t_connection_context>::"
                             "analize_cached_request_header_and_invoke_state(): Failed to "
                             "get_len_from_content_lenght();, m_query_info.m_content_length="
                          << header.m_content_length);
      m_parse_state = detail::state_error;
      return false;
    }
    // Refused before a byte of the body is buffered.
    if (length > m_config.m_max_request_size)
    {
      MLOG_ERROR(detail::log_category,
                 prefix() << "simple_http_connection_handler::handle_buff_in: Too much data: Content-Length "
                          << length);
      m_parse_state = detail::state_error;
      return false;
    }
    m_body_expected = length;
    if (m_body_expected == 0)
    {
      if (handle_request_and_send_response())
        set_ready_state();
      else
        m_parse_state = detail::state_error;
    }
    m_body_remaining = m_body_expected;
    return true;
  }

  static void store_header_field(http_header_info &header, std::string_view name, std::string_view value)
  {
    struct named
    {
      const char *name;
      std::string http_header_info::*field;
    };
    static const named known[] = {
        {"Connection", &http_header_info::m_connection},
        {"Referer", &http_header_info::m_referer},
        {"Content-Length", &http_header_info::m_content_length},
        {"Content-Type", &http_header_info::m_content_type},
        {"Transfer-Encoding", &http_header_info::m_transfer_encoding},
        {"Content-Encoding", &http_header_info::m_content_encoding},
        {"Host", &http_header_info::m_host},
        {"Cookie", &http_header_info::m_cookie},
        {"User-Agent", &http_header_info::m_user_agent},
        {"Origin", &http_header_info::m_origin},
    };
    for (const named &entry : known)
    {
      const std::string_view known_name(entry.name);
      if (known_name.size() == name.size() &&
          std::equal(name.begin(), name.end(), known_name.begin(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
          }))
      {
        (header.*(entry.field)).assign(value);
        return;
      }
    }
    header.m_other_fields.emplace_back(std::string(name), std::string(value));
  }

  bool handle_retriving_query_body()
  {
    if (m_body_query_type != detail::http_body_transfer_measure)
    {
      MLOG_ERROR(detail::log_category,
                 prefix() << "simple_http_connection_handler<t_connection_context>::handle_retriving_query_body(): "
                             "Unexpected m_body_query_type state:"
                          << m_body_query_type);
      m_parse_state = detail::state_error;
      return false;
    }
    // The body's bytes leave no copy behind in the cache they came through.
    if (m_cache.size() > m_body_remaining)
    {
      append_wiped(m_query_info.m_body, std::string_view(m_cache).substr(0, m_body_remaining));
      m_cache.erase(0, m_body_remaining);
      wipe_spare(m_cache);
      m_body_remaining = 0;
    }
    else
    {
      append_wiped(m_query_info.m_body, m_cache);
      m_body_remaining -= m_cache.size();
      wipe_string(m_cache);
      if (m_body_remaining)
        return true;
    }
    if (handle_request_and_send_response())
      set_ready_state();
    else
      m_parse_state = detail::state_error;
    return true;
  }

  bool handle_request_and_send_response()
  {
    http_response_info response{};
    bool result = true;
    const bool options = m_query_info.m_http_method == http_method_options;
    if (!options)
    {
      result = handle_request(m_query_info, response);
      if (response.m_status_code == 500)
        m_close_after_response = true;
    }
    else
    {
      response.m_status_code = 200;
      response.m_status_text = "OK";
    }

    detail::response_head_options head;
    head.options_request = options;
    // A client that is not told keeps the connection for its next request
    // and finds it gone.
    head.close = m_close_after_response;
    if (detail::connection_asks_close(m_query_info.m_header_info.m_connection))
    {
      head.close = true;
      m_parse_state = detail::state_connection_close;
      m_close_after_response = true;
    }
    const std::string &origin = m_query_info.m_header_info.m_origin;
    if (!origin.empty() && detail::origin_allowed(m_config.m_allowed_origins, origin))
      head.origin = &origin;

    std::string message = detail::get_response_header(response, head);
    MLOG_TRACE(detail::log_category, "HTTP_RESPONSE_HEAD: << \r\n" << message);
    if (!response.m_body.empty() && m_query_info.m_http_method != http_method_head)
    {
      message.reserve(message.size() + response.m_body.size());
      message.append(response.m_body);
    }
    // The reply may hold keys and seeds: its text is wiped once answered, and
    // the copy that is sent once it has gone out.
    wipe_string(response.m_body);
    m_endpoint.do_send(byte_slice::wiped(std::move(message)));
    m_endpoint.send_done();
    return result;
  }

protected:
  std::string m_cache;
  std::int32_t m_parse_state;
  std::int32_t m_body_query_type;
  bool m_stop_processing;
  http_request_info m_query_info;
  std::uint64_t m_body_expected;
  std::uint64_t m_body_remaining;
  config_type &m_config;
  bool m_close_after_response;
  std::uint64_t m_leading_newlines;
  std::uint64_t m_bytes_received;
  i_service_endpoint &m_endpoint;
  t_connection_context &m_context;
  bool m_registered;
  std::string m_host_key;  // the key counted at registration, released with it
};

// Every server connection's handler: the login check, then the service.
template <class t_connection_context>
class http_custom_handler : public simple_http_connection_handler<t_connection_context>
{
  using base = simple_http_connection_handler<t_connection_context>;

public:
  using config_type = typename base::config_type;

  http_custom_handler(i_service_endpoint *endpoint, config_type &config, t_connection_context &context)
    : base(endpoint, config, context), m_config(config), m_auth(make_auth(config))
  {
  }

  ~http_custom_handler() override = default;

  bool thread_init() override { return m_config.m_phandler->init_server_thread(); }
  bool thread_deinit() override { return m_config.m_phandler->deinit_server_thread(); }

protected:
  bool handle_request(const http_request_info &query_info, http_response_info &response) override
  {
    if (!m_config.m_phandler)
    {
      MLOG_ERROR(detail::log_category, "m_config.m_phandler is NULL!!!!");
      return false;
    }
    if (m_auth.is_enabled())
    {
      if (std::optional<http_response_info> challenge = m_auth.do_get_response(query_info))
      {
        response = std::move(*challenge);
        return true;
      }
    }
    response.m_mime_type = "text/plain";
    response.m_status_code = 200;
    response.m_status_text = "OK";
    response.m_body.clear();
    return m_config.m_phandler->handle_http_request(query_info, response, this->context());
  }

private:
  static http_server_auth make_auth(config_type &config)
  {
    if (!config.m_login)
      return http_server_auth{};
    return http_server_auth{*config.m_login, config.m_random};
  }

protected:
  config_type &m_config;
  http_server_auth m_auth;
};
using http_handler_config = basic_http_handler_config<connection_context_base>;

// Loopback and private addresses count against the private limit, every
// other address (an empty one too) against the public limit.
template <class t_connection_context>
bool is_host_at_limit(basic_http_handler_config<t_connection_context> &config, const network_address &address)
{
  return is_host_at_limit(config, address.host_str(), address.is_loopback() || address.is_local());
}
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
