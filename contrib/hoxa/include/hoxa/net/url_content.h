// A URL and a URI split into their parts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hoxa
{
namespace net_utils
{
namespace http
{
struct uri_content
{
  std::string path;
  std::string query;
  std::string fragment;
  std::vector<std::pair<std::string, std::string>> query_params;
};

struct url_content
{
  std::string scheme;
  std::string host;
  std::string uri;
  std::uint64_t port = 0;
  uri_content parsed_uri;
};
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
