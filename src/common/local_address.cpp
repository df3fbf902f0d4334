#include "common/local_address.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/asio/ip/address.hpp>

#include "hoxa/net/net_parse_helpers.h"
#include "logging/log.h"

namespace tools
{
namespace
{
constexpr const char *log_category = "util";
}

bool is_local_address(const std::string &address)
{
  hoxa::net_utils::http::url_content content;
  if (!hoxa::net_utils::parse_url(address, content) || content.host.empty())
  {
    MLOG_WARNING(log_category, "Failed to determine whether address '" << address << "' is local, assuming not");
    return false;
  }

  // Names under localhost are local by definition; nothing is resolved.
  if (content.host == "localhost" || boost::ends_with(content.host, ".localhost"))
  {
    MLOG_DEBUG(log_category, "Address '" << address << "' is local");
    return true;
  }

  boost::system::error_code ec;
  bool local = false;
  const boost::asio::ip::address_v6 v6 = boost::asio::ip::make_address_v6(content.host, ec);
  if (!ec)
  {
    local = v6.is_loopback();
  }
  else
  {
    const boost::asio::ip::address_v4 v4 = boost::asio::ip::make_address_v4(content.host, ec);
    if (ec)
    {
      MLOG_DEBUG(log_category,
                 "Failed to parse '" << address << "' as IP address: " << ec.message() << ". Considering it not local");
      return false;
    }
    local = (v4.to_uint() & 0xFF000000u) == 0x7F000000u;
  }

  if (local)
    MLOG_DEBUG(log_category, "Address '" << address << "' is local");
  else
    MLOG_DEBUG(log_category, "Address '" << address << "' is not local");
  return local;
}

bool is_privacy_preserving_network(const std::string &address)
{
  return boost::ends_with(address, ".onion") || boost::ends_with(address, ".i2p");
}
}  // namespace tools
