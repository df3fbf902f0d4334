// Splitting URL and URI texts into their parts.
#pragma once

#include <string>

#include "hoxa/net/url_content.h"

namespace hoxa
{
namespace net_utils
{
// Path, query, fragment and query parameters; never fails.
bool parse_uri(std::string uri, http::uri_content &content);

// Only the bracketed host form ("[host]" with an optional port).
bool parse_url_ipv6(std::string url, http::url_content &content);

// Scheme, host, port and the rest; false only for a port that is no number below 65536.
bool parse_url(std::string url, http::url_content &content);
}  // namespace net_utils
}  // namespace hoxa
