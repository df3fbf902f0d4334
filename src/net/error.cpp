/*
 * Gives the error enums of the network parsers and the SOCKS client their texts and their portable
 * meaning. An error code carries only an integer and a reference to its category, and the two
 * functions at the end hand out the one category object for each enum. When a code is printed or
 * compared with a generic condition, that object casts the integer back to the enum and picks a
 * text or a condition. One category derives from the std base class, the other from Boost's.
 */
#include "net/error.h"

#include <cerrno>
#include <string>

namespace net
{
namespace
{
class net_category final : public std::error_category
{
public:
  const char *name() const noexcept override { return "net::error_category"; }

  std::string message(int value) const override
  {
    // An error code can hold any int, so a value with no case, such as 0 or 13, leaves the switch
    // and gets the fallback text. Without a default label, compilers that check enum switches can
    // report a new enumerator that has no text.
    switch (static_cast<error>(value))
    {
    case error::invalid_dnssec_signature:
      return "Invalid response signature from DNSSEC enabled domain";
    case error::dns_record_unavailable:
      return "Failed to retrieve desired DNS record";
    case error::expected_top_level_domain:
      return "Expected top-level domain";
    case error::invalid_encoding:
      return "Invalid encoding";
    case error::invalid_host:
      return "Host value is not valid";
    case error::invalid_i2p_address:
      return "Invalid I2P address";
    case error::invalid_netmask:
      return "CIDR netmask outside of 0-32 range";
    case error::invalid_port:
      return "Invalid port value (expected 0-65535)";
    case error::invalid_scheme:
      return "Invalid/unsupported scheme was provided";
    case error::invalid_tor_address:
      return "Invalid Tor address";
    case error::unexpected_credentials:
      return "User or pass was provided unexpectedly";
    case error::unsupported_address:
      return "Network address not supported";
    }
    return "Unknown net::error";
  }

  std::error_condition default_error_condition(int value) const noexcept override
  {
    switch (static_cast<error>(value))
    {
    // Makes codes 7 and 8 compare equal to std::errc::result_out_of_range, so a caller can test
    // for a range error without knowing this enum.
    case error::invalid_netmask:
    case error::invalid_port:
      return std::errc::result_out_of_range;
    default:
      break;
    }
    // The remaining codes become a condition of this same category and number, which equals no
    // std::errc value.
    return std::error_condition{value, *this};
  }
};

class socks_category final : public boost::system::error_category
{
public:
  const char *name() const noexcept override { return "net::socks::error_category"; }

  std::string message(int value) const override
  {
    switch (static_cast<socks::error>(value))
    {
    case socks::error::general_failure:
      return "Socks general server failure";
    case socks::error::not_allowed_by_ruleset:
      return "Socks connection not allowed by ruleset";
    case socks::error::network_unreachable:
      return "Socks network unreachable";
    case socks::error::host_unreachable:
      return "Socks host unreachable";
    case socks::error::connection_refused:
      return "Socks connection refused";
    case socks::error::ttl_expired:
      return "Socks TTL expired";
    case socks::error::command_not_supported:
      return "Socks command not supported";
    case socks::error::address_type_not_supported:
      return "Socks address type not supported";
    case socks::error::request_rejected:
      return "Socks request rejected or failed";
    case socks::error::identd_unreachable:
      return "Socks request rejected because server cannot connect to identd on the client";
    case socks::error::identd_mismatch:
      return "Socks request rejected because the client program and identd report different user-ids";
    case socks::error::authentication_failure:
      return "Socks authentication failure";
    case socks::error::short_read:
      return "Socks boost::async_read read fewer bytes than expected";
    case socks::error::short_write:
      return "Socks boost::async_write wrote fewer bytes than expected";
    case socks::error::unexpected_version:
      return "Socks server returned unexpected version in reply";
    }
    return "Unknown net::socks::error";
  }

  boost::system::error_condition default_error_condition(int value) const noexcept override
  {
    namespace errc = boost::system::errc;
    // Value 3 says network unreachable, yet it maps to host unreachable:
    // callers test for that condition.
    switch (static_cast<socks::error>(value))
    {
    case socks::error::network_unreachable:
      return errc::make_error_condition(errc::host_unreachable);
    // Code 5 also lies in the proxy range tested below, so without its own case it would turn into
    // protocol_error.
    case socks::error::connection_refused:
      return errc::make_error_condition(errc::connection_refused);
    case socks::error::short_read:
    case socks::error::short_write:
      return errc::make_error_condition(errc::io_error);
    case socks::error::unexpected_version:
      return errc::make_error_condition(errc::protocol_error);
    default:
      break;
    }
    // Every code that came from a proxy's reply.
    if (1 <= value && value <= 256)
      return errc::make_error_condition(errc::protocol_error);
    // Reached by authentication_failure, whose 257 lies just past the range, and by unlisted
    // values such as 0 or 261.
    return boost::system::error_condition{value, *this};
  }
};
}  // namespace

const std::error_category &error_category() noexcept
{
  // Categories compare by address, so every code must refer to this one object. A function-local
  // static is built on first use, even during another file's static initialization, and that
  // construction is thread-safe.
  static const net_category instance;
  return instance;
}

namespace socks
{
const boost::system::error_category &error_category() noexcept
{
  static const socks_category instance;
  return instance;
}
}  // namespace socks
}  // namespace net
