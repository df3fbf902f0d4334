#include "net/parse.h"

#include <cstring>
#include <string_view>

#include <boost/asio/ip/address_v6.hpp>

#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "hoxa/string_tools.h"
#include "net/address_text.h"
#include "net/i2p_address.h"
#include "net/tor_address.h"

namespace net
{
namespace
{
// A decoded '%' is not decoded again.
bool percent_decoding(std::string &text)
{
  std::size_t i = text.find('%');
  while (i != std::string::npos)
  {
    if (text.size() - i < 3)
      return false;
    std::uint8_t byte = 0;
    if (!hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(&byte, 1), std::string_view(text.data() + i + 1, 2)))
      return false;
    text[i] = static_cast<char>(byte);
    text.erase(i + 1, 2);
    i = text.find('%', i + 1);
  }
  return true;
}
}  // namespace

boost::optional<user_and_pass> user_and_pass::get(boost::string_ref userinfo)
{
  user_and_pass out;
  const std::size_t colon = userinfo.find(':');
  out.user = std::string(userinfo.substr(0, colon));
  if (colon != boost::string_ref::npos)
    out.pass = std::string(userinfo.substr(colon + 1));
  if (!percent_decoding(out.user) || !percent_decoding(out.pass))
    return boost::none;
  return out;
}

scheme_and_authority::scheme_and_authority(boost::string_ref text) : scheme(), authority()
{
  boost::string_ref rest = text;
  const std::size_t i = text.find_first_of(":/");
  if (i != boost::string_ref::npos && text.substr(i, 3) == "://")
  {
    scheme = std::string(text.substr(0, i));
    rest = text.substr(i + 3);
  }
  authority = std::string(rest.substr(0, rest.find('/')));
}

userinfo_and_hostport::userinfo_and_hostport(boost::string_ref authority) : userinfo(), hostport()
{
  const std::size_t at = authority.find('@');
  if (at == boost::string_ref::npos)
    hostport = std::string(authority);
  else
  {
    userinfo = std::string(authority.substr(0, at));
    hostport = std::string(authority.substr(at + 1));
  }
}

boost::optional<uri_components> uri_components::get(boost::string_ref uri)
{
  scheme_and_authority first{uri};
  userinfo_and_hostport second{first.authority};
  boost::optional<user_and_pass> login = user_and_pass::get(second.userinfo);
  if (!login)
    return boost::none;
  return uri_components{std::move(first.scheme), std::move(login->user), std::move(login->pass),
                        std::move(second.hostport)};
}

void get_network_address_host_and_port(const std::string &address, std::string &host, std::string &port)
{
  const std::size_t bracket = address.rfind(']');
  if (bracket != std::string::npos)
  {
    host = bracket == 0 ? address.substr(1) : address.substr(1, bracket - 1);
    if (host.size() + 3 <= address.size())
      port = address.substr(address.rfind(':') + 1);
    return;
  }
  const std::size_t first = address.find(':');
  if (first != std::string::npos && address.find(':', first + 1) != std::string::npos)
  {
    host = address;  // a bare IPv6 address carries no port
    return;
  }
  const std::size_t colon = address.rfind(':');
  host = address.substr(0, colon);
  if (host.size() < address.size())
    port = address.substr(colon + 1);
}

value_or_error<hoxa::net_utils::network_address> get_network_address(boost::string_ref address,
                                                                     std::uint16_t default_port)
{
  const std::string text{address};
  std::string host;
  std::string port_text;
  get_network_address_host_and_port(text, host, port_text);
  if (host.empty())
    return error::invalid_host;

  if (host.size() >= 6 && detail::ends_with(host, ".onion"))
  {
    auto tor = tor_address::make(text, default_port);
    if (!tor)
      return tor.error_code();
    return hoxa::net_utils::network_address{*tor};
  }
  if (host.size() >= 4 && detail::ends_with(host, ".i2p"))
  {
    auto i2p = i2p_address::make(text);
    if (!i2p)
      return i2p.error_code();
    return hoxa::net_utils::network_address{*i2p};
  }

  boost::system::error_code ec;
  const boost::asio::ip::address_v6 v6 = boost::asio::ip::make_address_v6(host, ec);

  std::uint16_t port = default_port;
  if (!port_text.empty() && !detail::parse_port(port_text, port))
    return error::invalid_port;

  if (!ec)
    return hoxa::net_utils::network_address{hoxa::net_utils::ipv6_network_address{v6, port}};

  std::uint32_t ip = 0;
  if (hoxa::string_tools::get_ip_int32_from_string(ip, host))
    return hoxa::net_utils::network_address{hoxa::net_utils::ipv4_network_address{ip, port}};
  return error::unsupported_address;
}

value_or_error<boost::asio::ip::tcp::endpoint> get_tcp_endpoint(boost::string_ref address)
{
  auto parsed = get_network_address(address, 0);
  if (!parsed)
    return parsed.error_code();

  boost::asio::ip::tcp::endpoint result;
  switch (parsed->get_type_id())
  {
  case hoxa::net_utils::ipv4_network_address::get_type_id():
  {
    const auto &v4 = parsed->as<hoxa::net_utils::ipv4_network_address>();
    // The address is held in network order: its bytes are the dotted octets.
    const std::uint32_t ip = v4.ip();
    boost::asio::ip::address_v4::bytes_type bytes;
    std::memcpy(bytes.data(), &ip, 4);
    result = {boost::asio::ip::address_v4{bytes}, v4.port()};
    break;
  }
  case hoxa::net_utils::ipv6_network_address::get_type_id():
  {
    const auto &v6 = parsed->as<hoxa::net_utils::ipv6_network_address>();
    result = {v6.ip(), v6.port()};
    break;
  }
  default:
    return error::unsupported_address;
  }
  if (result.port() == 0)
    return error::invalid_port;
  return result;
}

value_or_error<hoxa::net_utils::ipv4_network_subnet> get_ipv4_subnet_address(boost::string_ref address,
                                                                              bool allow_implicit_32)
{
  std::uint32_t mask = 32;
  boost::string_ref host = address;
  const std::size_t slash = address.find('/');
  if (slash != boost::string_ref::npos)
  {
    const boost::string_ref bits = address.substr(slash + 1);
    if (bits.empty())
      return error::invalid_netmask;
    mask = 0;
    for (const char c : bits)
    {
      if (c < '0' || c > '9')
        return error::invalid_netmask;
      mask = mask * 10 + static_cast<std::uint32_t>(c - '0');
      if (mask > 32)
        return error::invalid_netmask;
    }
    host = address.substr(0, slash);
  }
  else if (!allow_implicit_32)
    return error::invalid_netmask;

  std::uint32_t ip = 0;
  if (!hoxa::string_tools::get_ip_int32_from_string(ip, std::string(host)))
    return error::invalid_host;
  return hoxa::net_utils::ipv4_network_subnet{ip, static_cast<std::uint8_t>(mask)};
}

namespace socks
{
value_or_error<endpoint> endpoint::get(boost::string_ref uri)
{
  const boost::optional<uri_components> parts = uri_components::get(uri);
  if (!parts)
    return net::error::invalid_encoding;

  auto address = get_tcp_endpoint(parts->hostport);
  if (!address)
    return address.error_code();

  endpoint out{*address};
  if (parts->scheme.empty() || parts->scheme == "socks" || parts->scheme == "socks4a")
    out.version = version::socks4a;
  else if (parts->scheme == "socks4")
    out.version = version::socks4;
  else if (parts->scheme == "socks5")
    out.version = version::socks5;
  else
    return net::error::invalid_scheme;

  if (out.version == version::socks5)
    out.login = user_and_pass{parts->user, parts->pass};
  else if (!parts->user.empty() || !parts->pass.empty())
    return net::error::unexpected_credentials;
  return out;
}
}  // namespace socks
}  // namespace net
