/*
 * Turns raw request text into fields, and response data into header text, for an HTTP server.
 * find_request_line fills a request_line and says how much of the buffer it used.
 * serve_static_file fills a response from a folder or with a 404 page, and get_response_header can
 * then write the head for it. The functions share no changing state, so what passes between them
 * travels in their arguments. The loggable_ functions reduce received bytes to short printable
 * text for the log.
 */
#include "hoxa/net/http_protocol_detail.h"

#include <time.h>

#include <boost/regex.hpp>
#include <limits>

#include "hoxa/file_io_utils.h"
#include "hoxa/string_tools.h"
#include "logging/log.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
namespace detail
{
namespace
{
const boost::regex &request_line_expression()
{
  // Group 1 is the line without its end, 2 the method, 3 to 9 the single methods in the order
  // written, 10 the URI, 11 and 12 the version numbers. find_request_line relies on these numbers,
  // so an added group shifts them.
  static const boost::regex expression(
      "^(((OPTIONS)|(GET)|(HEAD)|(POST)|(PUT)|(DELETE)|(TRACE)) (\\S+) HTTP/(\\d+)\\.(\\d+))\r?\n",
      boost::regex::perl | boost::regex::icase);
  return expression;
}

const boost::regex &digits_expression()
{
  static const boost::regex expression("\\d+", boost::regex::perl);
  return expression;
}

template <class T>
bool decimal(const std::string &text, T &out)
{
  if (text.empty())
    return false;
  T value = 0;
  for (const char c : text)
  {
    if (c < '0' || c > '9')
      return false;
    const T digit = static_cast<T>(c - '0');
    // Tests before multiplying, so value never overflows. With an 8-bit unsigned T, "255" passes
    // because 25 > (255 - 5) / 10 is false, while "256" fails because 25 > 24.
    if (value > (std::numeric_limits<T>::max() - digit) / 10)
      return false;
    value = static_cast<T>(value * 10 + digit);
  }
  out = value;
  return true;
}

bool is_space(char c)
{
  // Written out because std::isspace depends on the locale and is undefined for negative char
  // values.
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string html_escape(const std::string &text)
{
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
  {
    switch (c)
    {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out.push_back(c);
    }
  }
  return out;
}

bool has_parent_segment(const std::string &path)
{
  std::size_t start = 0;
  // Compares whole segments: "/a/../b" is caught, "/a..b" is not. With <= the empty segment after
  // a trailing slash is looked at too, and the loop still ends because start becomes size + 1.
  while (start <= path.size())
  {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    if (path.compare(start, end - start, "..") == 0)
      return true;
    start = end + 1;
  }
  return false;
}

const char *mime_type_for(const std::string &extension)
{
  struct entry
  {
    const char *extension;
    const char *type;
  };
  static const entry types[] = {
      {"gif", "image/gif"},         {"jpg", "image/jpeg"},      {"html", "text/html"},
      {"htm", "text/html"},         {"js", "application/x-javascript"}, {"css", "text/css"},
      {"xml", "application/xml"},   {"svg", "image/svg+xml"},
  };
  for (const entry &e : types)
  {
    if (string_tools::compare_no_case(extension, e.extension))
      return e.type;
  }
  // An empty type makes get_response_header leave out the Content-Type line.
  return "";
}
}  // namespace

request_line_result find_request_line(const std::string &buffer, request_line &out)
{
  boost::smatch result;
  if (!boost::regex_search(buffer, result, request_line_expression(), boost::match_default) || !result[0].matched)
    return request_line_result::no_match;

  // Group 1 takes part in every match, so what ends here is a version number too big for its
  // field.
  if (!result[1].matched || !decimal(result[11].str(), out.major) || !decimal(result[12].str(), out.minor))
  {
    if (!result[1].matched)
      MLOG_ERROR(log_category, "simple_http_connection_handler::analize_http_method() assert failed...");
    return request_line_result::bad_method;
  }
  // DELETE and TRACE are not told apart here and become http_method_other; method_str keeps the
  // word as received.
  if (result[3].matched)
    out.method = http_method_options;
  else if (result[4].matched)
    out.method = http_method_get;
  else if (result[5].matched)
    out.method = http_method_head;
  else if (result[6].matched)
    out.method = http_method_post;
  else if (result[7].matched)
    out.method = http_method_put;
  else
    out.method = http_method_other;

  out.uri = result[10].str();
  out.method_str = result[2].str();
  out.full = result[0].str();
  // Counted from the start of buffer and including the line end: "GET /info HTTP/1.1\r\n" gives
  // 20.
  out.consumed = static_cast<std::size_t>(result[0].second - buffer.begin());
  return request_line_result::matched;
}

bool get_len_from_content_lenght(const std::string &value, std::uint64_t &length)
{
  boost::smatch result;
  if (!boost::regex_search(value, result, digits_expression(), boost::match_default) || !result[0].matched)
    return false;
  // False when the number does not fit 64 bits; length then keeps its old value.
  return decimal(result[0].str(), length);
}

std::string loggable_line_prefix(std::string_view data)
{
  constexpr std::size_t limit = 64;
  const std::size_t end = data.find_first_of("\r\n");
  std::string_view line = data.substr(0, end);
  const bool cut = line.size() > limit;
  line = line.substr(0, limit);
  std::string out;
  out.reserve(line.size() + 16);
  static const char digits[] = "0123456789abcdef";
  for (const char c : line)
  {
    const unsigned char u = static_cast<unsigned char>(c);
    // Control and non-ASCII bytes are written as hex, 0x1b as \x1b for example, so they cannot
    // disturb the log's layout.
    if (u >= 0x20 && u < 0x7f)
      out.push_back(c);
    else
    {
      out += "\\x";
      out.push_back(digits[u >> 4]);
      out.push_back(digits[u & 15]);
    }
  }
  // The dots mean that more input followed, and a line end counts as more: "GET / HTTP/1.1\r\n"
  // becomes "GET / HTTP/1.1...".
  if (cut || end != std::string_view::npos)
    out += "...";
  return out;
}

std::string loggable_request_line(std::string_view data)
{
  const std::string_view line = data.substr(0, data.find_first_of("\r\n"));
  if (line.find("HTTP/") != std::string_view::npos || line.find("http/") != std::string_view::npos)
    return loggable_line_prefix(data);
  // Other data is described by its size alone: "hello" gives "<5 bytes, no request line>".
  return "<" + std::to_string(line.size()) + " bytes, no request line>";
}

std::string http_date(std::int64_t seconds_since_epoch)
{
  static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t when = static_cast<time_t>(seconds_since_epoch);
  struct tm parts{};
  if (!gmtime_r(&when, &parts))
    return {};
  char text[200];
  // Names come from the fixed tables because HTTP dates are English whatever the locale: 0 gives
  // "Thu, 01 Jan 1970 00:00:00 GMT".
  const int n = snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", days[parts.tm_wday % 7],
                         parts.tm_mday, months[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour,
                         parts.tm_min, parts.tm_sec);
  return n > 0 ? std::string(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof(text) - 1))
               : std::string();
}

bool connection_asks_close(std::string &value)
{
  std::size_t begin = 0;
  while (begin < value.size() && is_space(value[begin]))
    ++begin;
  std::size_t end = value.size();
  while (end > begin && is_space(value[end - 1]))
    --end;
  // The trimmed text is written back to the caller's string, also when the answer is false.
  value = value.substr(begin, end - begin);
  return string_tools::compare_no_case(value, "close");
}

bool origin_allowed(const std::vector<std::string> &sorted_origins, const std::string &origin)
{
  // binary_search needs the list sorted; an entry "*" admits every origin.
  return std::binary_search(sorted_origins.begin(), sorted_origins.end(), std::string("*")) ||
         std::binary_search(sorted_origins.begin(), sorted_origins.end(), origin);
}

std::string get_response_header(const http_response_info &response, const response_head_options &options)
{
  std::string out;
  out.reserve(256);
  out += "HTTP/1.1 ";
  out += std::to_string(response.m_status_code);
  out += ' ';
  out += response.m_status_text;
  out += "\r\nServer: Hoxa-based\r\nContent-Length: ";
  // The length is taken from m_body, so the body has to be final before the head is built.
  out += std::to_string(response.m_body.size());
  out += "\r\n";
  if (!response.m_mime_type.empty())
  {
    out += "Content-Type: ";
    out += response.m_mime_type;
    out += "\r\n";
  }
  out += "Last-Modified: ";
  out += http_date(static_cast<std::int64_t>(::time(nullptr)));
  out += "\r\nAccept-Ranges: bytes\r\n";
  if (options.close)
    out += "Connection: close\r\n";
  // Browsers let a cross-origin script read www-authenticate only if it is exposed, and a script
  // needs it to answer a login challenge itself. Allow-Headers answers the preflight, which is an
  // OPTIONS request.
  if (options.origin)
  {
    out += "Access-Control-Allow-Origin: ";
    out += *options.origin;
    out += "\r\nAccess-Control-Expose-Headers: www-authenticate\r\n";
    if (options.options_request)
      out += "Access-Control-Allow-Headers: Content-Type, Authorization, X-Requested-With\r\n";
    out += "Access-Control-Allow-Methods: POST, PUT, GET, OPTIONS\r\n";
  }
  // Copied as they are after the fixed lines, so a field named like one of those would appear
  // twice.
  for (const auto &field : response.m_extra_fields)
  {
    out += field.first;
    out += ": ";
    out += field.second;
    out += "\r\n";
  }
  out += "\r\n";
  return out;
}

bool serve_static_file(const std::string &folder, const http_request_info &query_info, http_response_info &response)
{
  std::string path = query_info.m_uri_content.path;
  if (path == "/")
    path = "/index.html";
  // The segment test in the condition below runs before the load, so a path with a ".." segment
  // never reaches the file loader.
  const std::string file_name = folder + path;

  // No way out of the folder.
  if (!has_parent_segment(path) && file_io_utils::load_file_to_string(file_name, response.m_body, 1000000000))
  {
    MLOG_DEBUG(log_category, " -->> " << query_info.m_full_request_str << "\r\n<<--OK");
    response.m_status_code = 200;
    response.m_status_text = "OK";
    response.m_mime_type = mime_type_for(string_tools::get_extension(file_name));
    return true;
  }

  const std::string &line = query_info.m_full_request_str;
  MLOG_WARNING(log_category, "URI \"" << (line.size() > 2 ? line.substr(0, line.size() - 2) : line) << "\" ["
                                      << file_name << "] Not Found (404 )");
  response.m_body.clear();
  response.m_status_code = 404;
  response.m_status_text = "Not found";
  response.m_mime_type = "text/html";
  // The URI comes from the request, so html_escape keeps markup in it from becoming part of the
  // page.
  response.m_body = "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\r\n"
                    "<html><head>\r\n"
                    "<title>404 Not Found</title>\r\n"
                    "</head><body>\r\n"
                    "<h1>Not Found</h1>\r\n"
                    "<p>The requested URL \r\n" +
                    html_escape(query_info.m_URI) +
                    "was not found on this server.</p>\r\n"
                    "</body></html>\r\n";
  // The 404 page counts as handled too; the caller reads the outcome from m_status_code.
  return true;
}
}  // namespace detail
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
