// Address, subnet and proxy texts. Nothing here resolves a name: a host name
// is not an address, and every failure is a returned code.
#pragma once

#include <cstdint>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/optional/optional.hpp>
#include <boost/utility/string_ref.hpp>

#include "hoxa/net/net_utils_base.h"
#include "net/error.h"

namespace net
{
// Both already percent-decoded.
struct user_and_pass
{
  std::string user;
  std::string pass;

  // Empty when a percent escape is bad.
  static boost::optional<user_and_pass> get(boost::string_ref userinfo);
};

struct scheme_and_authority
{
  std::string scheme;
  std::string authority;

  explicit scheme_and_authority(boost::string_ref text);
};

struct userinfo_and_hostport
{
  std::string userinfo;
  std::string hostport;

  explicit userinfo_and_hostport(boost::string_ref authority);
};

// Only the login is decoded; scheme and host-port stay as written.
struct uri_components
{
  std::string scheme;
  std::string user;
  std::string pass;
  std::string hostport;

  static boost::optional<uri_components> get(boost::string_ref uri);
};

// The port output is left untouched when the text carries no port.
void get_network_address_host_and_port(const std::string &address, std::string &host, std::string &port);

value_or_error<hoxa::net_utils::network_address> get_network_address(boost::string_ref address,
                                                                     std::uint16_t default_port);

// IPv4 or IPv6 with a written, non-zero port.
value_or_error<boost::asio::ip::tcp::endpoint> get_tcp_endpoint(boost::string_ref address);

value_or_error<hoxa::net_utils::ipv4_network_subnet> get_ipv4_subnet_address(boost::string_ref address,
                                                                              bool allow_implicit_32 = false);

namespace socks
{
enum class version : std::uint8_t
{
  socks4 = 0,
  socks4a,
  socks4a_tor,
  socks5
};

struct endpoint
{
  boost::asio::ip::tcp::endpoint address;
  user_and_pass login;  // empty user and pass: no login
  socks::version version;

  endpoint() : address(boost::asio::ip::address_v4::any(), 0), login(), version(version::socks4a) {}
  explicit endpoint(const boost::asio::ip::tcp::endpoint &address) : address(address), login(), version(version::socks4a) {}

  // [scheme://][user[:pass]@]host:port with the schemes "socks" and
  // "socks4a" (4a), "socks4" and "socks5"; no scheme is 4a.
  static value_or_error<endpoint> get(boost::string_ref uri);
};
}  // namespace socks
}  // namespace net
