// The HTTP/1.1 client over a blocking socket: writes one request, reads the
// whole response (Content-Length, chunked or until the server closes) and
// answers a 401 once with HTTP Digest. The definitions are in
// http_client_impl.h; the library instantiates the client over
// blocked_mode_client.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "hoxa/net/abstract_http_client.h"
#include "hoxa/net/http_client_auth.h"
#include "hoxa/net/net_helper.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
// Receiver of the body pieces.
struct i_target_handler
{
  virtual ~i_target_handler() = default;
  virtual bool handle_target_data(std::string &piece) = 0;
};

// Stands between the reader and the receiver; false from update_in stops the reading.
struct i_sub_handler
{
  virtual ~i_sub_handler() = default;
  virtual bool update_in(std::string &piece) = 0;
  virtual void stop(std::string &collect) = 0;
  virtual bool update_and_stop(std::string &collect, bool &is_changed)
  {
    is_changed = true;
    const bool result = update_in(collect);
    if (result)
      stop(collect);
    return result;
  }
};

// Hands every piece unchanged to its target: bodies are stored as received.
class do_nothing_sub_handler : public i_sub_handler
{
public:
  explicit do_nothing_sub_handler(i_target_handler *target) : m_target(target) {}
  bool update_in(std::string &piece) override { return m_target->handle_target_data(piece); }
  void stop(std::string &) override {}

private:
  i_target_handler *m_target;
};

namespace detail
{
// The reader's fixed patterns, each searched case-blind in a header value.
bool has_gzip_or_deflate(const std::string &content_encoding);
bool starts_with_close(const std::string &connection);
bool is_multipart_type(const std::string &content_type, std::string &boundary);
}  // namespace detail

enum class recv_state : std::uint32_t
{
  header = 0,
  body_content_len,
  body_connection_close,
  body_chunked,
  done,
  error
};

enum class chunk_state : std::uint32_t
{
  head = 0,
  body
};

template <class net_client_type>
class http_simple_client_template : public i_target_handler, public abstract_http_client
{
public:
  http_simple_client_template();
  ~http_simple_client_template() override = default;

  using abstract_http_client::set_server;

  bool handle_target_data(std::string &piece) override;
  void set_server(std::string host, std::string port, std::optional<login> user,
                  ssl_options_t ssl_options = ssl_options_t{ssl_support_t::autodetect}) override;
  void set_auto_connect(bool auto_connect) override;
  bool connect(std::chrono::milliseconds timeout) override;
  bool disconnect() override;
  bool is_connected(bool *ssl = nullptr) override;
  // Called once per response after its header; false stops the reading.
  virtual bool on_header(const http_response_info &headers);
  bool invoke_get(std::string_view uri, std::chrono::milliseconds timeout, const std::string &body = {},
                  const http_response_info **ppresponse_info = nullptr,
                  const fields_list &additional_params = fields_list()) override;
  bool invoke(std::string_view uri, std::string_view method, std::string_view body, std::chrono::milliseconds timeout,
              const http_response_info **ppresponse_info = nullptr,
              const fields_list &additional_params = fields_list()) override;
  bool invoke_post(std::string_view uri, const std::string &body, std::chrono::milliseconds timeout,
                   const http_response_info **ppresponse_info = nullptr,
                   const fields_list &additional_params = fields_list()) override;
  std::uint64_t get_bytes_sent() const override;
  std::uint64_t get_bytes_received() const override;

protected:
  bool handle_reciev(std::chrono::milliseconds timeout);
  bool handle_header(std::string &recv_buff, bool &need_more_data);
  bool handle_body_content_len(std::string &recv_buff, bool &need_more_data);
  bool handle_body_body_chunked(std::string &recv_buff, bool &need_more_data);
  bool get_chunk_head(bool &need_more_data, bool &done);
  bool analize_cached_header_and_invoke_state();
  bool analize_first_response_line();
  bool parse_header(http_header_info &body_info, const std::string &header_text);
  bool set_reply_content_encoder();
  bool is_connection_close_field(const std::string &str);
  bool is_multipart_body(const http_header_info &head_info, std::string &boundary);

  net_client_type m_socket;
  std::string m_server_host;
  std::string m_server_port;
  http_client_auth m_digest;
  std::string m_header_text;
  http_response_info m_response;
  std::uint64_t m_body_length;
  std::uint64_t m_len_in_remain;
  std::shared_ptr<i_sub_handler> m_body_handler;
  recv_state m_recv_state;
  chunk_state m_chunk_state;
  std::string m_chunk_buffer;
  bool m_auto_connect;
  // Set when the connection must not carry another response: the reading
  // ended early or bytes beyond the response arrived.
  bool m_drop_connection;
  std::recursive_mutex m_client_lock;
};

extern template class http_simple_client_template<blocked_mode_client>;
using http_simple_client = http_simple_client_template<blocked_mode_client>;
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
