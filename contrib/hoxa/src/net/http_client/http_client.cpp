/*
 * Tests header values with case-insensitive regular expressions, and instantiates the client
 * template for blocked_mode_client so that its members are compiled here.
 */
#include "hoxa/net/http_client_impl.h"

#include <boost/regex.hpp>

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
// Function-local statics: compiled once, on first use, by whichever thread comes first.
const boost::regex &rexp_match_gzip()
{
  static const boost::regex pattern("^.*?((gzip)|(deflate))", boost::regex::perl | boost::regex::icase);
  return pattern;
}

const boost::regex &rexp_match_close()
{
  static const boost::regex pattern("^\\s*close", boost::regex::perl | boost::regex::icase);
  return pattern;
}

const boost::regex &rexp_match_multipart_type()
{
  // Group 4 is the text inside plain quotes, 6 the text inside backslash-escaped quotes, 7 a bare
  // value ending at a blank or semicolon. The bare form comes last because it would also accept a
  // quote mark.
  static const boost::regex pattern(
      "^\\s*multipart/([\\w\\-]+); boundary=((\"(.*?)\")|(\\\\\"(.*?)\\\\\")|([^\\s;]*))",
      boost::regex::perl | boost::regex::icase);
  return pattern;
}
}  // namespace

bool has_gzip_or_deflate(const std::string &content_encoding)
{
  boost::smatch result;
  return boost::regex_search(content_encoding, result, rexp_match_gzip(), boost::match_default);
}

bool starts_with_close(const std::string &connection)
{
  boost::smatch result;
  return boost::regex_search(connection, result, rexp_match_close(), boost::match_default);
}

bool is_multipart_type(const std::string &content_type, std::string &boundary)
{
  boost::smatch result;
  if (!boost::regex_search(content_type, result, rexp_match_multipart_type(), boost::match_default))
    return false;
  // At most one of these groups takes part in a match: boundary="a b" fills 4 with a b,
  // boundary=xyz fills 7 with xyz. When the type does not match, the caller's boundary stays as it
  // was.
  for (int group : {4, 6, 7})
  {
    if (result[group].matched)
    {
      boundary = result[group];
      break;
    }
  }
  return true;
}
}  // namespace detail

template class http_simple_client_template<blocked_mode_client>;
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
