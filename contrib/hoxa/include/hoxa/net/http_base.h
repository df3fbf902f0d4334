// The records HTTP requests and responses travel in, on the server and the
// client side alike, and the splitter of one header line both sides use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hoxa/net/url_content.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
enum http_method : std::int32_t
{
  http_method_options = 0,
  http_method_get = 1,
  http_method_post = 2,
  http_method_put = 3,
  http_method_head = 4,
  http_method_other = 5,
  http_method_unknown = 6
};

// Insertion order; a repeated name stays in the list.
using fields_list = std::vector<std::pair<std::string, std::string>>;

struct http_header_info
{
  std::string m_connection;
  std::string m_referer;
  std::string m_content_length;
  std::string m_content_type;
  std::string m_transfer_encoding;
  std::string m_content_encoding;
  std::string m_host;
  std::string m_cookie;
  std::string m_user_agent;
  std::string m_origin;
  fields_list m_other_fields;

  void clear();
};

struct http_request_info
{
  http_method m_http_method = http_method_unknown;
  std::string m_URI;
  std::string m_http_method_str;
  std::string m_full_request_str;
  std::string m_request_head;
  std::int32_t m_http_ver_major = 0;
  std::int32_t m_http_ver_minor = 0;
  http_header_info m_header_info;
  uri_content m_uri_content;
  std::uint64_t m_request_head_size = 0;
  std::string m_body;

  void clear();
};

struct http_response_info
{
  std::int32_t m_status_code = 0;
  std::string m_status_text;
  fields_list m_extra_fields;
  std::string m_body;
  std::string m_mime_type;
  http_header_info m_header_info;
  std::int32_t m_http_ver_major = 0;
  std::int32_t m_http_ver_minor = 0;

  void clear();
};

namespace detail
{
// One header line without its LF. The outputs view into `line`; false for an
// empty line, a continuation line, a missing or leading colon, or a name byte
// that is no token character. The value loses surrounding blanks and tabs.
bool parse_header_line(std::string_view line, std::string_view &name, std::string_view &value);
}  // namespace detail
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
