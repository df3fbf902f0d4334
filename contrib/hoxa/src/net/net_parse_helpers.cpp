#include "hoxa/net/net_parse_helpers.h"

#include <boost/regex.hpp>

#include "logging/log.h"

namespace hoxa
{
namespace net_utils
{
namespace
{
constexpr const char *log_category = "net";

// Function-local statics: compiled once, on first use, by whichever thread comes first.
const boost::regex &uri_expression()
{
  static const boost::regex rexp_match_uri("^([^?#]*)(\\?([^#]*))?(#(.*))?",
                                           boost::regex::perl | boost::regex::icase);
  return rexp_match_uri;
}

const boost::regex &bracketed_url_expression()
{
  static const boost::regex rexp_match_uri("^(([^:]*?)://)?(\\[(.*)\\](:(\\d+))?)(.*)?",
                                           boost::regex::perl | boost::regex::icase);
  return rexp_match_uri;
}

const boost::regex &url_expression()
{
  static const boost::regex rexp_match_uri("^(([^:]*?)://)?(([^/:]*)(:(\\d+))?)(.*)?",
                                           boost::regex::perl | boost::regex::icase);
  return rexp_match_uri;
}

bool parse_port(const std::string &text, std::uint64_t &port)
{
  port = 0;
  if (text.empty())
    return false;
  std::uint64_t value = 0;
  for (char c : text)
  {
    if (c < '0' || c > '9')
      return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10)
      return false;
    value = value * 10 + digit;
  }
  if (value > 65535)
    return false;
  port = value;
  return true;
}

void split_query(const std::string &query, std::vector<std::pair<std::string, std::string>> &params)
{
  bool in_value = false;
  std::size_t start = 0;
  std::string name;
  for (std::size_t i = 0; i < query.size(); ++i)
  {
    if (!in_value && query[i] == '=')
    {
      name.assign(query, start, i - start);
      start = i + 1;
      in_value = true;
    }
    else if (in_value && query[i] == '&')
    {
      params.emplace_back(name, query.substr(start, i - start));
      name.clear();
      start = i + 1;
      in_value = false;
    }
  }
  if (!in_value)
  {
    if (start < query.size())
      params.emplace_back(query.substr(start), std::string());
  }
  else if (!name.empty())
  {
    params.emplace_back(name, query.substr(start));
  }
}

enum class bracketed_result
{
  no_match,
  parsed,
  bad_port
};

bracketed_result parse_bracketed(const std::string &url, http::url_content &content)
{
  content.port = 0;
  boost::smatch result;
  // Most addresses are not bracketed, and an address may carry a login: no log here.
  if (!boost::regex_search(url, result, bracketed_url_expression(), boost::match_default))
    return bracketed_result::no_match;
  if (result[2].matched)
    content.scheme = result[2];
  if (!result[4].matched)
    return bracketed_result::no_match;
  content.host = result[4];
  if (result[6].matched && !parse_port(result[6], content.port))
    return bracketed_result::bad_port;
  if (result[7].matched)
  {
    content.uri = result[7];
    parse_uri(content.uri, content.parsed_uri);
  }
  return bracketed_result::parsed;
}
}  // namespace

bool parse_uri(std::string uri, http::uri_content &content)
{
  content.query_params.clear();
  boost::smatch result;
  if (!boost::regex_search(uri, result, uri_expression(), boost::match_default))
  {
    MLOG_INFO(log_category, "[PARSE URI] regex not matched for uri: " << uri);
    content.path = uri;
    return true;
  }
  if (result[1].matched)
    content.path = result[1];
  if (result[5].matched)
    content.fragment = result[5];
  // Parameters come only from this text's own query, never from a stale one.
  if (result[3].matched)
  {
    content.query = result[3];
    split_query(content.query, content.query_params);
  }
  return true;
}

bool parse_url_ipv6(std::string url, http::url_content &content)
{
  return parse_bracketed(url, content) == bracketed_result::parsed;
}

bool parse_url(std::string url, http::url_content &content)
{
  switch (parse_bracketed(url, content))
  {
  case bracketed_result::parsed:
    return true;
  case bracketed_result::bad_port:
    // A bracketed host with a bad port is a bad address, not a host named "[".
    return false;
  case bracketed_result::no_match:
    break;
  }

  content.port = 0;
  boost::smatch result;
  if (!boost::regex_search(url, result, url_expression(), boost::match_default))
  {
    MLOG_INFO(log_category, "[PARSE URI] regex not matched for uri: " << url);
    return true;
  }
  if (result[2].matched)
    content.scheme = result[2];
  if (result[4].matched)
    content.host = result[4];
  if (result[6].matched && !parse_port(result[6], content.port))
    return false;
  if (result[7].matched)
  {
    content.uri = result[7];
    parse_uri(content.uri, content.parsed_uri);
  }
  return true;
}
}  // namespace net_utils
}  // namespace hoxa
