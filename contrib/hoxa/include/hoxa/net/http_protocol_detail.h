// The non-template steps of the HTTP server handler: request-line matching,
// Content-Length reading, the response head and the static-file handler.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hoxa/net/http_base.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
namespace detail
{
constexpr const char *log_category = "net.http";

// Parser states.
enum : std::int32_t
{
  state_request_line = 0,
  state_header = 1,
  state_body = 2,
  state_connection_close = 3,
  state_error = 4
};

// Body modes.
enum : std::int32_t
{
  http_body_transfer_measure = 1,
  http_body_transfer_undefined = 5
};

struct request_line
{
  http_method method = http_method_unknown;
  std::string method_str;
  std::string uri;
  std::string full;
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::size_t consumed = 0;  // bytes of the buffer through the end of the match
};

enum class request_line_result
{
  matched,
  no_match,
  bad_method
};

// Searches the buffer for a request line ("^" also matches after a line break).
request_line_result find_request_line(const std::string &buffer, request_line &out);

// The first run of decimal digits as an unsigned 64-bit number.
bool get_len_from_content_lenght(const std::string &value, std::uint64_t &length);

// A bounded, printable prefix of the first line: what a failure may log
// without exposing body bytes that follow it.
std::string loggable_line_prefix(std::string_view data);

// An unmatched line may be body bytes of a request sent without Content-Length
// (a password, a seed): only a line that names an HTTP version is shown.
std::string loggable_request_line(std::string_view data);

// Everything of the response head up to the cross-origin lines.
struct response_head_options
{
  bool close = false;
  const std::string *origin = nullptr;  // set when the origin is allowed
  bool options_request = false;
};
std::string get_response_header(const http_response_info &response, const response_head_options &options);

// "Thu, 01 Jan 1970 00:00:00 GMT" with C-locale names, in UTC.
std::string http_date(std::int64_t seconds_since_epoch);

// Trims white space in place and tells whether the value is "close" in any case.
bool connection_asks_close(std::string &value);

bool origin_allowed(const std::vector<std::string> &sorted_origins, const std::string &origin);

// The default static-file handler, minus the folder lookup under the lock.
bool serve_static_file(const std::string &folder, const http_request_info &query_info, http_response_info &response);
}  // namespace detail
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
