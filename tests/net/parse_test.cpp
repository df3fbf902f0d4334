#include "net/parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/tor_address.h"

namespace
{
std::error_code code(net::error e) { return net::make_error_code(e); }

TEST(ProxyText, EndpointTable)
{
  struct row
  {
    std::string text;
    std::error_code error;
    net::socks::version version = net::socks::version::socks4a;
    std::string address = {};
    unsigned short port = 0;
    std::string user = {};
    std::string pass = {};
  };
  using v = net::socks::version;
  const std::string onion = "vww6ybal4bd7szmg.onion:9050";
  const std::vector<row> table = {
      {"socks5://user:p%3Ass@127.0.0.1:9050", {}, v::socks5, "127.0.0.1", 9050, "user", "p:ss"},
      {"socks5://user:a:b@127.0.0.1:9050", {}, v::socks5, "127.0.0.1", 9050, "user", "a:b"},
      {"socks5://us%40er:x%25%33%41@127.0.0.1:1", {}, v::socks5, "127.0.0.1", 1, "us@er", "x%3A"},
      {"socks5://@127.0.0.1:9050", {}, v::socks5, "127.0.0.1", 9050, "", ""},
      {"socks5://127.0.0.1:9050/path", {}, v::socks5, "127.0.0.1", 9050, "", ""},
      {"127.0.0.1:9050", {}, v::socks4a, "127.0.0.1", 9050, "", ""},
      {"socks://127.0.0.1:9050", {}, v::socks4a, "127.0.0.1", 9050, "", ""},
      {"socks4a://127.0.0.1:9050", {}, v::socks4a, "127.0.0.1", 9050, "", ""},
      {"socks4://127.0.0.1:9050", {}, v::socks4, "127.0.0.1", 9050, "", ""},
      {"socks5://[::1]:9050", {}, v::socks5, "::1", 9050, "", ""},
      {"SOCKS5://127.0.0.1:9050", code(net::error::invalid_scheme)},
      {"http://127.0.0.1:9050", code(net::error::invalid_scheme)},
      {"socks4a://user@127.0.0.1:9050", code(net::error::unexpected_credentials)},
      {"socks4://:pass@127.0.0.1:9050", code(net::error::unexpected_credentials)},
      {"socks5://127.0.0.1", code(net::error::invalid_port)},
      {"socks5://127.0.0.1:0", code(net::error::invalid_port)},
      {"socks5://127.0.0.1:65536", code(net::error::invalid_port)},
      {"socks5://::1", code(net::error::invalid_port)},
      {"socks5://localhost:9050", code(net::error::unsupported_address)},
      {"socks5://" + onion, code(net::error::unsupported_address)},
      {"socks5://user:%4@127.0.0.1:9050", code(net::error::invalid_encoding)},
      {"socks5://u%zz:p@127.0.0.1:9050", code(net::error::invalid_encoding)},
      {"socks5://:@", code(net::error::invalid_host)},
      // The first fault in the order encoding, address, scheme, credentials.
      {"bad://u%zz@host:1", code(net::error::invalid_encoding)},
      {"bad://u@host:1", code(net::error::unsupported_address)},
      {"bad://u@127.0.0.1:1", code(net::error::invalid_scheme)},
  };
  for (const row &r : table)
  {
    SCOPED_TRACE(r.text);
    const auto result = net::socks::endpoint::get(r.text);
    if (r.error)
    {
      ASSERT_TRUE(result.has_error());
      EXPECT_EQ(result.error_code(), r.error);
      continue;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->version, r.version);
    EXPECT_EQ(result->address.address().to_string(), r.address);
    EXPECT_EQ(result->address.port(), r.port);
    EXPECT_EQ(result->login.user, r.user);
    EXPECT_EQ(result->login.pass, r.pass);
  }
}

TEST(ProxyText, EndpointDefaults)
{
  const net::socks::endpoint empty;
  EXPECT_EQ(empty.address.address().to_string(), "0.0.0.0");
  EXPECT_EQ(empty.address.port(), 0);
  EXPECT_EQ(empty.version, net::socks::version::socks4a);
  EXPECT_TRUE(empty.login.user.empty() && empty.login.pass.empty());
}

TEST(AddressText, NetworkAddressTable)
{
  struct row
  {
    std::string text;
    std::uint16_t default_port;
    std::error_code error;
    int type = 0;
    std::string str = {};
  };
  const std::string onion = "vww6ybal4bd7szmg.onion";
  const std::string i2p = std::string(52, 'a') + ".b32.i2p";
  const std::vector<row> table = {
      {"1.2.3.4", 18081, {}, 1, "1.2.3.4:18081"},
      {"1.2.3.4:80", 18081, {}, 1, "1.2.3.4:80"},
      {"1.2.3.4:", 18081, {}, 1, "1.2.3.4:18081"},
      {"[::1]:80", 5, {}, 2, "[::1]:80"},
      {"[::1]", 5, {}, 2, "[::1]:5"},
      {"::1", 5, {}, 2, "[::1]:5"},
      {onion + ":80", 5, {}, 4, onion + ":80"},
      {onion, 5, {}, 4, onion + ":5"},
      {i2p + ":99", 5, {}, 3, i2p},
      {":80", 1, code(net::error::invalid_host)},
      {"", 1, code(net::error::invalid_host)},
      {"1.2.3.4:80a", 1, code(net::error::invalid_port)},
      {"example.com:80a", 1, code(net::error::invalid_port)},
      {"example.com:80", 1, code(net::error::unsupported_address)},
      {"255.255.255.255:80", 1, code(net::error::unsupported_address)},
      {"bad.onion:80", 1, code(net::error::invalid_tor_address)},
      {"bad.i2p", 1, code(net::error::expected_top_level_domain)},
      // Suffixes are case-sensitive here: an upper-case onion is a host name.
      {"VWW6YBAL4BD7SZMG.ONION:80", 1, code(net::error::unsupported_address)},
  };
  for (const row &r : table)
  {
    SCOPED_TRACE(r.text);
    const auto result = net::get_network_address(r.text, r.default_port);
    if (r.error)
    {
      ASSERT_TRUE(result.has_error());
      EXPECT_EQ(result.error_code(), r.error);
      continue;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->get_type_id(), r.type);
    EXPECT_EQ(result->str(), r.str);
  }
}

TEST(AddressText, TcpEndpoint)
{
  auto v4 = net::get_tcp_endpoint("10.1.2.3:18081");
  ASSERT_TRUE(v4.has_value());
  EXPECT_EQ(v4->address().to_string(), "10.1.2.3");
  EXPECT_EQ(v4->port(), 18081);
  auto v6 = net::get_tcp_endpoint("[fe80::1%1]:80");
  ASSERT_TRUE(v6.has_value());
  EXPECT_TRUE(v6->address().is_v6());
  EXPECT_EQ(v6->address().to_v6().scope_id(), 1u);
  EXPECT_EQ(net::get_tcp_endpoint("10.1.2.3").error_code(), code(net::error::invalid_port));
  EXPECT_EQ(net::get_tcp_endpoint("10.1.2.3:0").error_code(), code(net::error::invalid_port));
  EXPECT_EQ(net::get_tcp_endpoint("vww6ybal4bd7szmg.onion:80").error_code(), code(net::error::unsupported_address));
}

TEST(AddressText, HostAndPortSplit)
{
  struct row
  {
    std::string text;
    std::string host;
    std::string port;  // "?" when left untouched
  };
  const std::vector<row> table = {
      {"[::1]", "::1", "?"},       {"[::1]:", "::1", ""},        {"[::1]:80", "::1", "80"},
      {"]abc", "abc", "?"},        {"::1", "::1", "?"},          {"1:2:3", "1:2:3", "?"},
      {"host:80", "host", "80"},   {"host", "host", "?"},        {"host:", "host", ""},
  };
  for (const row &r : table)
  {
    SCOPED_TRACE(r.text);
    std::string host;
    std::string port = "?";
    net::get_network_address_host_and_port(r.text, host, port);
    EXPECT_EQ(host, r.host);
    EXPECT_EQ(port, r.port);
  }
}

TEST(AddressText, Ipv4Subnets)
{
  auto eight = net::get_ipv4_subnet_address("10.0.0.0/8");
  ASSERT_TRUE(eight.has_value());
  EXPECT_EQ(eight->mask(), 8);
  EXPECT_EQ(eight->str(), "10.0.0.0/8");
  auto implied = net::get_ipv4_subnet_address("10.0.0.1", true);
  ASSERT_TRUE(implied.has_value());
  EXPECT_EQ(implied->mask(), 32);
  EXPECT_EQ(net::get_ipv4_subnet_address("10.0.0.0/032")->mask(), 32);
  for (const char *bad : {"10.0.0.0/33", "10.0.0.0/", "10.0.0.0/-1", "10.0.0.0/8a", "10.0.0.0/4294967304", "abc/33"})
  {
    SCOPED_TRACE(bad);
    EXPECT_EQ(net::get_ipv4_subnet_address(bad).error_code(), code(net::error::invalid_netmask));
  }
  EXPECT_EQ(net::get_ipv4_subnet_address("10.0.0.0").error_code(), code(net::error::invalid_netmask));
  EXPECT_EQ(net::get_ipv4_subnet_address("host/8").error_code(), code(net::error::invalid_host));
}

TEST(AddressText, UriPieces)
{
  const net::scheme_and_authority a{"socks5://u:p@h:1/x/y"};
  EXPECT_EQ(a.scheme, "socks5");
  EXPECT_EQ(a.authority, "u:p@h:1");
  const net::scheme_and_authority b{"h:1/x"};
  EXPECT_EQ(b.scheme, "");
  EXPECT_EQ(b.authority, "h:1");
  const net::scheme_and_authority c{"a/b://c"};
  EXPECT_EQ(c.scheme, "");
  EXPECT_EQ(c.authority, "a");
  const net::userinfo_and_hostport d{"u:p@x@h:1"};
  EXPECT_EQ(d.userinfo, "u:p");
  EXPECT_EQ(d.hostport, "x@h:1");
  EXPECT_FALSE(net::user_and_pass::get("%4"));
  EXPECT_EQ(net::user_and_pass::get("%41%2541")->user, "A%41");
  EXPECT_EQ(net::user_and_pass::get("nopass")->pass, "");
  const auto parts = net::uri_components::get("socks5://a%20b:c@1.2.3.4:5");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->scheme, "socks5");
  EXPECT_EQ(parts->user, "a b");
  EXPECT_EQ(parts->pass, "c");
  EXPECT_EQ(parts->hostport, "1.2.3.4:5");
}
}  // namespace
