// Definitions of http_simple_client_template, for the translation units that
// instantiate it.
#pragma once

#include <charconv>
#include <limits>
#include <utility>

#include "hoxa/net/http_client.h"
#include "hoxa/string_tools.h"
#include "hoxa/wiping_allocator.h"
#include "logging/log.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
namespace detail
{
constexpr const char *http_log_category = "net.http";
// A hostile server must not grow the client's memory without bound: the header
// block has the server's own cap on requests, a chunk-size line room for 16
// digits and some padding.
constexpr std::size_t max_header_size = 100000;
constexpr std::size_t max_chunk_head_size = 64;

// The head may hold a login: a growth of its buffer wipes the old one.
inline void add_head_line(std::string &head, std::string_view name, std::string_view value)
{
  wiped_appender out(head);
  out += name;
  out += ": ";
  out += value;
  out += "\r\n";
}

inline bool is_blank(char c)
{
  return c == ' ' || c == '\t';
}

inline bool is_space(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline bool is_digit(char c)
{
  return '0' <= c && c <= '9';
}

inline bool is_hex_digit(char c)
{
  return is_digit(c) || ('a' <= c && c <= 'f') || ('A' <= c && c <= 'F');
}

// Decimal digits at pos, at most max; pos moves past them.
inline bool read_decimal(const std::string &text, std::size_t &pos, std::uint64_t max, std::uint64_t &value)
{
  value = 0;
  if (pos >= text.size() || !is_digit(text[pos]))
    return false;
  while (pos < text.size() && is_digit(text[pos]))
  {
    value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
    if (value > max)
      return false;
    ++pos;
  }
  return true;
}

// Only decimal digits, and the number fits 64 bits. Not the server's
// get_len_from_content_lenght, which takes the first digit run of any text:
// one name for both let the linker hand the client the server's rule wherever
// the call was not inlined.
inline bool strict_content_length(const std::string &text, std::uint64_t &length)
{
  if (text.empty())
    return false;
  for (char c : text)
    if (!is_digit(c))
      return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), length);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A hexadecimal chunk size as a stream extraction would read it: leading
// white space skipped, digits up to the first other byte.
inline bool read_chunk_size(std::string_view text, std::uint64_t &size)
{
  std::size_t pos = 0;
  while (pos < text.size() && is_space(text[pos]))
    ++pos;
  const char *first = text.data() + pos;
  const char *last = text.data() + text.size();
  const auto result = std::from_chars(first, last, size, 16);
  return result.ec == std::errc() && result.ptr != first;
}

inline void trim(std::string &text)
{
  std::size_t end = text.size();
  while (end > 0 && is_space(text[end - 1]))
    --end;
  std::size_t begin = 0;
  while (begin < end && is_space(text[begin]))
    ++begin;
  text = text.substr(begin, end - begin);
}
}  // namespace detail

template <class net_client_type>
http_simple_client_template<net_client_type>::http_simple_client_template()
    : i_target_handler(),
      abstract_http_client(),
      m_socket(),
      m_server_host(),
      m_server_port(),
      m_digest(),
      m_header_text(),
      m_response(),
      m_body_length(0),
      m_len_in_remain(0),
      m_body_handler(),
      m_recv_state(recv_state::header),
      m_chunk_state(chunk_state::head),
      m_chunk_buffer(),
      m_auto_connect(true),
      m_drop_connection(false),
      m_client_lock()
{
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::handle_target_data(std::string &piece)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  m_response.m_body.append(piece);
  piece.clear();
  return true;
}

template <class net_client_type>
void http_simple_client_template<net_client_type>::set_server(std::string host, std::string port,
                                                               std::optional<login> user, ssl_options_t ssl_options)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  disconnect();
  m_server_host = std::move(host);
  m_server_port = std::move(port);
  if (user)
    m_digest = http_client_auth{std::move(*user)};
  else
    m_digest = http_client_auth{};
  m_socket.set_ssl(std::move(ssl_options));
}

template <class net_client_type>
void http_simple_client_template<net_client_type>::set_auto_connect(bool auto_connect)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  m_auto_connect = auto_connect;
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::connect(std::chrono::milliseconds timeout)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  return m_socket.connect(m_server_host, m_server_port, timeout);
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::disconnect()
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  return m_socket.disconnect();
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::is_connected(bool *ssl)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  return m_socket.is_connected(ssl);
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::on_header(const http_response_info &)
{
  return true;
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::invoke_get(std::string_view uri, std::chrono::milliseconds timeout,
                                                              const std::string &body,
                                                              const http_response_info **ppresponse_info,
                                                              const fields_list &additional_params)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  return invoke(uri, "GET", body, timeout, ppresponse_info, additional_params);
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::invoke_post(std::string_view uri, const std::string &body,
                                                               std::chrono::milliseconds timeout,
                                                               const http_response_info **ppresponse_info,
                                                               const fields_list &additional_params)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  return invoke(uri, "POST", body, timeout, ppresponse_info, additional_params);
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::invoke(std::string_view uri, std::string_view method,
                                                          std::string_view body, std::chrono::milliseconds timeout,
                                                          const http_response_info **ppresponse_info,
                                                          const fields_list &additional_params)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);

  if (!is_connected())
  {
    if (!m_auto_connect)
    {
      MLOG_WARNING(detail::http_log_category,
                   "Auto connect attempt to " << m_server_host << ":" << m_server_port << " disabled");
      return false;
    }
    MLOG_DEBUG(detail::http_log_category, "Reconnecting...");
    if (!connect(timeout))
    {
      MLOG_DEBUG(detail::http_log_category, "Failed to connect to " << m_server_host << ":" << m_server_port);
      return false;
    }
  }

  // The head carries the caller's login fields: wiped on every way out.
  std::string head;
  const string_wiper wiper{head};
  head.reserve(2048);
  wiped_appender out(head);
  out += method;
  out += " ";
  out += uri;
  out += " HTTP/1.1\r\n";
  detail::add_head_line(head, "Host", m_server_host);
  detail::add_head_line(head, "Content-Length", std::to_string(body.size()));
  for (const auto &field : additional_params)
    detail::add_head_line(head, field.first, field.second);

  for (unsigned attempt = 0; attempt < 2; ++attempt)
  {
    const std::size_t head_size = head.size();
    if (m_digest.has_login())
    {
      const auto auth = m_digest.get_auth_field(method, uri);
      if (auth)
        detail::add_head_line(head, auth->first, auth->second);
    }
    out += "\r\n";

    if (!m_socket.send(head, timeout) || (!body.empty() && !m_socket.send(body, timeout)))
    {
      MLOG_ERROR(detail::http_log_category, "HTTP_CLIENT: Failed to SEND");
      // Part of a request may be out: the connection cannot carry the next one.
      disconnect();
      return false;
    }

    m_response.clear();
    m_recv_state = recv_state::header;
    if (!handle_reciev(timeout))
      return false;

    if (m_response.m_status_code != 401)
    {
      if (ppresponse_info)
        *ppresponse_info = std::addressof(m_response);
      return true;
    }

    bool accepted = false;
    if (m_digest.has_login())
    {
      switch (m_digest.handle_401(m_response))
      {
      case http_client_auth::challenge_result::accepted:
        accepted = true;
        break;
      case http_client_auth::challenge_result::login_rejected:
        break;
      case http_client_auth::challenge_result::challenge_unusable:
        MLOG_ERROR(detail::http_log_category, "Bad server response for authentication");
        return false;
      }
    }
    head.resize(head_size);

    if (!accepted || attempt == 1)
      break;
  }
  MLOG_ERROR(detail::http_log_category, "Client has incorrect username/password for server requiring authentication");
  return false;
}

template <class net_client_type>
std::uint64_t http_simple_client_template<net_client_type>::get_bytes_sent() const
{
  return m_socket.get_bytes_sent();
}

template <class net_client_type>
std::uint64_t http_simple_client_template<net_client_type>::get_bytes_received() const
{
  return m_socket.get_bytes_received();
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::handle_reciev(std::chrono::milliseconds timeout)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  std::string recv_buffer;
  bool need_more_data = true;
  m_drop_connection = false;
  for (;;)
  {
    if (need_more_data)
    {
      need_more_data = false;
      if (!m_socket.recv(recv_buffer, timeout))
      {
        MLOG_ERROR(detail::http_log_category, "Unexpected recv fail");
        m_recv_state = recv_state::error;
        break;
      }
      if (recv_buffer.empty())
      {
        // The server closed the connection.
        m_recv_state = m_recv_state == recv_state::body_connection_close ? recv_state::done : recv_state::error;
        break;
      }
    }

    bool keep_going = false;
    switch (m_recv_state)
    {
    case recv_state::header:
      keep_going = handle_header(recv_buffer, need_more_data);
      break;
    case recv_state::body_content_len:
      keep_going = handle_body_content_len(recv_buffer, need_more_data);
      break;
    case recv_state::body_chunked:
      keep_going = handle_body_body_chunked(recv_buffer, need_more_data);
      break;
    case recv_state::body_connection_close:
      m_body_handler->update_in(recv_buffer);
      need_more_data = true;
      keep_going = true;
      break;
    case recv_state::done:
    case recv_state::error:
      break;
    }
    if (!keep_going)
      break;
  }
  m_header_text.clear();

  // Bytes past the end of a completed response belong to nothing we asked for.
  if (m_recv_state == recv_state::done && (!recv_buffer.empty() || !m_chunk_buffer.empty()))
    m_drop_connection = true;

  if (m_recv_state == recv_state::error)
  {
    MLOG_TRACE(detail::http_log_category,
               "Returning false because of wrong state machine. state: " << static_cast<std::uint32_t>(m_recv_state));
    disconnect();
    return false;
  }
  if (m_drop_connection ||
      (!m_response.m_header_info.m_connection.empty() &&
       string_tools::compare_no_case(m_response.m_header_info.m_connection, "close")))
    disconnect();
  return true;
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::handle_header(std::string &recv_buff, bool &need_more_data)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  m_header_text.append(recv_buff);
  recv_buff.clear();
  const std::size_t pos = m_header_text.find("\r\n\r\n");
  if (pos == std::string::npos ? m_header_text.size() > detail::max_header_size
                               : pos + 4 > detail::max_header_size)
  {
    MLOG_ERROR(detail::http_log_category, "http_stream_filter: Too long header area");
    m_recv_state = recv_state::error;
    return false;
  }
  if (pos == std::string::npos)
  {
    need_more_data = true;
    return true;
  }
  recv_buff.assign(m_header_text, pos + 4, std::string::npos);
  m_header_text.resize(pos + 4);

  if (!analize_cached_header_and_invoke_state())
  {
    m_recv_state = recv_state::error;
    return false;
  }
  if (!on_header(m_response))
  {
    MLOG_DEBUG(detail::http_log_category, "Connection cancelled by on_header");
    m_recv_state = recv_state::done;
    m_drop_connection = true;
    return false;
  }
  m_header_text.clear();
  if (recv_buff.empty() && m_recv_state != recv_state::done && m_recv_state != recv_state::error)
    need_more_data = true;
  return true;
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::handle_body_content_len(std::string &recv_buff,
                                                                           bool &need_more_data)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  if (recv_buff.size() > m_len_in_remain)
  {
    // The server sent more than it announced: keep the announced body and
    // never read the rest as the next response.
    MLOG_ERROR(detail::http_log_category, "m_len_in_remain >= recv_buff.size()");
    recv_buff.resize(static_cast<std::size_t>(m_len_in_remain));
    m_drop_connection = true;
  }
  m_len_in_remain -= recv_buff.size();
  if (!m_body_handler->update_in(recv_buff))
  {
    m_recv_state = recv_state::done;
    if (m_len_in_remain != 0)
      m_drop_connection = true;
    return false;
  }
  if (m_len_in_remain == 0)
    m_recv_state = recv_state::done;
  else
    need_more_data = true;
  return true;
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::get_chunk_head(bool &need_more_data, bool &done)
{
  done = false;
  std::size_t digits = 0;
  std::size_t pos = 0;
  for (;; ++pos)
  {
    if (pos == detail::max_chunk_head_size)
      return false;
    if (pos == m_chunk_buffer.size())
    {
      need_more_data = true;
      return true;
    }
    const char c = m_chunk_buffer[pos];
    if (detail::is_hex_digit(c))
      ++digits;
    else if (c == '\r' || c == ' ')
      continue;
    else if (c == '\n')
      break;
    else
      return false;
  }
  if (!detail::read_chunk_size(std::string_view(m_chunk_buffer).substr(0, digits), m_len_in_remain))
    return false;

  if (m_len_in_remain == 0)
  {
    std::size_t end = pos + 1;
    while (end < m_chunk_buffer.size() && m_chunk_buffer[end] == '\r' && end - pos <= detail::max_chunk_head_size)
      ++end;
    if (end - pos > detail::max_chunk_head_size)
      return false;
    if (end == m_chunk_buffer.size())
    {
      need_more_data = true;
      return true;
    }
    if (m_chunk_buffer[end] != '\n')
    {
      MLOG_ERROR(detail::http_log_category, "http_stream_filter: Wrong last chunk terminator");
      return false;
    }
    m_chunk_buffer.erase(0, end + 1);
    m_recv_state = recv_state::done;
    done = true;
    return true;
  }
  m_chunk_buffer.erase(0, pos + 1);
  m_chunk_state = chunk_state::body;
  return true;
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::handle_body_body_chunked(std::string &recv_buff,
                                                                            bool &need_more_data)
{
  std::lock_guard<std::recursive_mutex> lock(m_client_lock);
  if (m_chunk_buffer.empty())
    m_chunk_buffer.swap(recv_buff);
  else
    m_chunk_buffer.append(recv_buff);
  recv_buff.clear();

  std::string chunk_piece;
  for (;;)
  {
    if (m_chunk_buffer.empty())
    {
      need_more_data = true;
      return true;
    }
    if (m_chunk_state == chunk_state::head)
    {
      if (m_chunk_buffer[0] == '\n')
      {
        m_chunk_buffer.erase(0, 1);
        continue;
      }
      if (m_chunk_buffer[0] == '\r')
      {
        m_chunk_buffer.erase(0, m_chunk_buffer.size() > 1 && m_chunk_buffer[1] == '\n' ? 2 : 1);
        continue;
      }
      bool done = false;
      bool need_more = false;
      if (!get_chunk_head(need_more, done))
      {
        MLOG_ERROR(detail::http_log_category,
                   "http_stream_filter::handle_chunked(*) Failed to get length from chunked head:" << m_chunk_buffer);
        m_recv_state = recv_state::error;
        return false;
      }
      if (need_more)
      {
        need_more_data = true;
        return true;
      }
      if (done)
        return true;
      continue;
    }

    if (m_len_in_remain >= m_chunk_buffer.size())
    {
      chunk_piece.swap(m_chunk_buffer);
      m_chunk_buffer.clear();
    }
    else
    {
      chunk_piece.assign(m_chunk_buffer, 0, static_cast<std::size_t>(m_len_in_remain));
      m_chunk_buffer.erase(0, static_cast<std::size_t>(m_len_in_remain));
    }
    m_len_in_remain -= chunk_piece.size();
    if (!m_body_handler->update_in(chunk_piece))
    {
      m_recv_state = recv_state::error;
      return false;
    }
    if (m_len_in_remain == 0)
      m_chunk_state = chunk_state::head;
  }
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::analize_first_response_line()
{
  const std::string &text = m_header_text;
  const auto fail = [&]() {
    MLOG_ERROR(detail::http_log_category, "Invalid first response line: " << text);
    return false;
  };
  if (text.compare(0, 5, "HTTP/") != 0)
    return fail();
  std::size_t pos = 5;
  std::uint64_t value = 0;
  if (!detail::read_decimal(text, pos, std::numeric_limits<std::int32_t>::max(), value) || pos >= text.size() ||
      text[pos] != '.')
    return fail();
  m_response.m_http_ver_major = static_cast<int>(value);
  ++pos;
  const std::size_t after_dot = pos;
  if (!detail::read_decimal(text, pos, std::numeric_limits<std::int32_t>::max(), value) || pos >= text.size() ||
      !detail::is_blank(text[pos]))
  {
    MLOG_ERROR(detail::http_log_category,
               "Invalid first response line: " << text << ", ptr: " << text.substr(after_dot));
    return false;
  }
  m_response.m_http_ver_minor = static_cast<int>(value);
  while (pos < text.size() && detail::is_blank(text[pos]))
    ++pos;
  if (!detail::read_decimal(text, pos, 999, value) || value < 100 || pos >= text.size() ||
      !detail::is_space(text[pos]))
    return fail();
  m_response.m_status_code = static_cast<int>(value);
  const std::size_t line_end = text.find_first_of("\r\n", pos);
  if (line_end == std::string::npos)
    return fail();
  std::size_t next = line_end + 1;
  if (text[line_end] == '\r')
  {
    if (next >= text.size() || text[next] != '\n')
      return fail();
    ++next;
  }
  m_header_text.erase(0, next);
  return true;
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::parse_header(http_header_info &body_info,
                                                                const std::string &header_text)
{
  MLOG_TRACE(detail::http_log_category, "http_stream_filter::parse_cached_header(*)");
  const auto invalid = [&]() {
    MLOG_ERROR(detail::http_log_category,
               "http_stream_filter::parse_cached_header() invalid header in: " << header_text);
    return false;
  };
  std::size_t offset = 0;
  while (offset < header_text.size())
  {
    const std::size_t lf = header_text.find('\n', offset);
    if (lf == std::string::npos)
      return invalid();
    const std::string_view line(header_text.data() + offset, lf - offset);
    if (line.empty() || line == "\r")
      break;
    std::string_view name_view, value_view;
    if (!detail::parse_header_line(line, name_view, value_view))
      return invalid();
    const std::string name(name_view);
    std::string *target = nullptr;
    if (string_tools::compare_no_case(name, "Connection"))
      target = &body_info.m_connection;
    else if (string_tools::compare_no_case(name, "Referer"))
      target = &body_info.m_referer;
    else if (string_tools::compare_no_case(name, "Content-Length"))
      target = &body_info.m_content_length;
    else if (string_tools::compare_no_case(name, "Content-Type"))
      target = &body_info.m_content_type;
    else if (string_tools::compare_no_case(name, "Transfer-Encoding"))
      target = &body_info.m_transfer_encoding;
    else if (string_tools::compare_no_case(name, "Content-Encoding"))
      target = &body_info.m_content_encoding;
    else if (string_tools::compare_no_case(name, "Host"))
      target = &body_info.m_host;
    else if (string_tools::compare_no_case(name, "Cookie"))
      target = &body_info.m_cookie;
    else if (string_tools::compare_no_case(name, "User-Agent"))
      target = &body_info.m_user_agent;
    else if (string_tools::compare_no_case(name, "Origin"))
      target = &body_info.m_origin;
    if (target)
      target->assign(value_view.data(), value_view.size());
    else
      body_info.m_other_fields.emplace_back(name, std::string(value_view));
    offset = lf + 1;
  }
  return true;
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::set_reply_content_encoder()
{
  if (detail::has_gzip_or_deflate(m_response.m_header_info.m_content_encoding))
    MLOG_ERROR(detail::http_log_category, "GZIP encoding not supported");
  m_body_handler = std::make_shared<do_nothing_sub_handler>(this);
  return true;
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::is_connection_close_field(const std::string &str)
{
  return detail::starts_with_close(str);
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::is_multipart_body(const http_header_info &head_info,
                                                                     std::string &boundary)
{
  return detail::is_multipart_type(head_info.m_content_type, boundary);
}

template <class net_client_type>
bool http_simple_client_template<net_client_type>::analize_cached_header_and_invoke_state()
{
  m_response.clear();
  if (!analize_first_response_line())
    return false;
  if (!parse_header(m_response.m_header_info, m_header_text))
  {
    MLOG_ERROR(detail::http_log_category,
               "http_stream_filter::analize_cached_reply_header_and_invoke_state(): failed to anilize reply header: "
                   << m_header_text);
    return false;
  }
  set_reply_content_encoder();

  http_header_info &info = m_response.m_header_info;
  m_body_length = 0;
  bool length_valid = false;
  if (!info.m_content_length.empty())
  {
    std::uint64_t length = 0;
    length_valid = detail::strict_content_length(info.m_content_length, length);
    if (length_valid)
      m_body_length = length;
  }

  const int status = m_response.m_status_code;
  if (m_body_length == 0 && ((100 <= status && status <= 199) || status == 204 || status == 304))
  {
    m_recv_state = recv_state::done;
    return true;
  }
  if (!info.m_transfer_encoding.empty())
  {
    detail::trim(info.m_transfer_encoding);
    if (string_tools::compare_no_case(info.m_transfer_encoding, "chunked"))
    {
      m_chunk_buffer.clear();
      m_chunk_state = chunk_state::head;
      m_recv_state = recv_state::body_chunked;
      return true;
    }
    MLOG_ERROR(detail::http_log_category, "Wrong Transfer-Encoding:" << info.m_transfer_encoding);
    m_recv_state = recv_state::error;
    return false;
  }
  if (!info.m_content_length.empty())
  {
    if (!length_valid)
    {
      MLOG_ERROR(detail::http_log_category,
                 "http_stream_filter::analize_cached_reply_header_and_invoke_state(): Failed to "
                 "get_len_from_content_lenght();, m_query_info.m_content_length="
                     << info.m_content_length);
      m_recv_state = recv_state::error;
      return false;
    }
    if (m_body_length == 0)
    {
      m_recv_state = recv_state::done;
      return true;
    }
    m_len_in_remain = m_body_length;
    m_recv_state = recv_state::body_content_len;
    return true;
  }
  if (!info.m_connection.empty() && is_connection_close_field(info.m_connection))
  {
    m_recv_state = recv_state::body_connection_close;
    return true;
  }
  std::string boundary;
  if (is_multipart_body(info, boundary))
  {
    m_recv_state = recv_state::error;
    MLOG_ERROR(detail::http_log_category, "Unsupported MULTIPART BODY.");
    return false;
  }
  m_recv_state = recv_state::error;
  MLOG_ERROR(detail::http_log_category,
             "Undefined transfer type, consider http_body_transfer_connection_close method. header: " << m_header_text);
  return false;
}
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
