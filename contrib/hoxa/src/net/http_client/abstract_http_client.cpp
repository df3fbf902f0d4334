/*
 * Turns a URL string into the host and port that the other set_server overload takes, and refuses
 * a proxy by default.
 */
#include "hoxa/net/abstract_http_client.h"

#include <utility>

#include "hoxa/net/net_parse_helpers.h"
#include "logging/log.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
bool abstract_http_client::set_proxy(const std::string &)
{
  return false;
}

bool abstract_http_client::set_server(const std::string &address, std::optional<login> user,
                                      ssl_options_t ssl_options)
{
  url_content parsed{};
  if (!parse_url(address, parsed))
  {
    MLOG_ERROR("net.http", "failed to parse url: " << address);
    return false;
  }
  // Port 0 is taken as not given, so "http" gets 80 and "https" gets 443; a nonzero port from the
  // URL is kept.
  if (parsed.port == 0)
  {
    if (parsed.scheme == "http")
      parsed.port = 80;
    else if (parsed.scheme == "https")
      parsed.port = 443;
  }
  set_server(std::move(parsed.host), std::to_string(parsed.port), std::move(user), std::move(ssl_options));
  return true;
}
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
