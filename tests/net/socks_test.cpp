#include "net/socks.h"
#include "net/socks_connect.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/system/system_error.hpp>

#include <memory>
#include <string>

#include "hoxa/string_tools.h"
#include "net/i2p_address.h"
#include "net/tor_address.h"
#include "connect_helpers.h"
#include "scripted_proxy.h"

namespace
{
using nettest::bytes;
using nettest::hex;
using nettest::connect_via;
using nettest::outcome;
using nettest::proxy_at;
using tcp = boost::asio::ip::tcp;

struct ignore_result
{
  void operator()(const boost::system::error_code &, tcp::socket &&) {}
};

struct test_client
{
  boost::asio::io_context io;
  std::shared_ptr<net::socks::client> client;
  explicit test_client(net::socks::version version)
      : io(), client(std::make_shared<net::socks::connect_client<ignore_result>>(tcp::socket{io}, version,
                                                                                 ignore_result{}))
  {
  }
  std::string first_message() const
  {
    return std::string(reinterpret_cast<const char *>(client->get_buffer()),
                       client->get_buffer_size() + client->get_auth_size() + client->get_command_size());
  }
};

hoxa::net_utils::ipv4_network_address ipv4(const char *text, std::uint16_t port)
{
  std::uint32_t ip = 0;
  EXPECT_TRUE(hoxa::string_tools::get_ip_int32_from_string(ip, text));
  return {ip, port};
}

TEST(SocksClient, Socks4Requests)
{
  test_client four(net::socks::version::socks4);
  ASSERT_TRUE(four.client->set_connect_command(ipv4("10.1.2.3", 0x1F90), nullptr));
  EXPECT_EQ(hex(four.first_message()), "04011f900a01020300");
  EXPECT_EQ(four.client->get_buffer_size(), 9);
  EXPECT_FALSE(four.client->set_connect_command("example.com", 80, nullptr));
  const net::user_and_pass login{"u", ""};
  EXPECT_FALSE(four.client->set_connect_command(ipv4("10.1.2.3", 80), &login));
  EXPECT_EQ(four.client->get_buffer_size(), 9);  // unchanged by that refusal
  const hoxa::net_utils::ipv6_network_address v6{boost::asio::ip::make_address_v6("::1"), 80};
  EXPECT_FALSE(four.client->set_connect_command(v6, nullptr));
  EXPECT_FALSE(four.client->set_resolve_command("example.com"));

  test_client four_a(net::socks::version::socks4a);
  ASSERT_TRUE(four_a.client->set_connect_command("example.com", 80, nullptr));
  EXPECT_EQ(four_a.first_message(), bytes({4, 1, 0, 80, 0, 0, 0, 1, 0}) + "example.com" + bytes({0}));
  EXPECT_FALSE(four_a.client->set_connect_command(v6, nullptr));
  EXPECT_FALSE(four_a.client->set_connect_command("example.com", 80, &login));
  EXPECT_TRUE(four_a.client->set_connect_command(std::string(1014, 'a'), 80, nullptr));
  EXPECT_EQ(four_a.client->get_buffer_size(), 1024);
  EXPECT_FALSE(four_a.client->set_connect_command(std::string(1015, 'a'), 80, nullptr));
  EXPECT_EQ(four_a.client->get_buffer_size(), 0);

  test_client tor(net::socks::version::socks4a_tor);
  ASSERT_TRUE(tor.client->set_resolve_command("example.com"));
  EXPECT_EQ(tor.first_message(), bytes({4, 0xF0, 0, 0, 0, 0, 0, 1, 0}) + "example.com" + bytes({0}));
}

TEST(SocksClient, Socks5Requests)
{
  test_client five(net::socks::version::socks5);
  ASSERT_TRUE(five.client->set_connect_command(ipv4("1.2.3.4", 0x1234), nullptr));
  EXPECT_EQ(hex(five.first_message()), "050100" "05010001010203041234");
  EXPECT_EQ(five.client->get_buffer_size(), 3);
  EXPECT_EQ(five.client->get_auth_size(), 0);
  EXPECT_EQ(five.client->get_command_size(), 10);

  const net::user_and_pass empty{};
  ASSERT_TRUE(five.client->set_connect_command(ipv4("1.2.3.4", 0x1234), &empty));
  EXPECT_EQ(hex(five.first_message()), "050100" "05010001010203041234");

  const net::user_and_pass login{"ab", "xyz"};
  ASSERT_TRUE(five.client->set_connect_command(ipv4("1.2.3.4", 0x1234), &login));
  EXPECT_EQ(hex(five.first_message()), "05020002" "01026162" "0378797a" "05010001010203041234");
  EXPECT_EQ(five.client->get_auth_size(), 3 + 2 + 3);

  const hoxa::net_utils::ipv6_network_address v6{boost::asio::ip::make_address_v6("2001:db8::1"), 443};
  ASSERT_TRUE(five.client->set_connect_command(v6, nullptr));
  EXPECT_EQ(hex(five.first_message()), "050100" "05010004" "20010db8000000000000000000000001" "01bb");

  ASSERT_TRUE(five.client->set_connect_command("host", 80, nullptr));
  EXPECT_EQ(five.first_message(), bytes({5, 1, 0, 5, 1, 0, 3, 4}) + "host" + bytes({0, 80}));
  EXPECT_TRUE(five.client->set_connect_command(std::string(255, 'h'), 80, nullptr));
  EXPECT_FALSE(five.client->set_connect_command(std::string(256, 'h'), 80, nullptr));
  EXPECT_EQ(five.client->get_buffer_size() + five.client->get_auth_size() + five.client->get_command_size(), 0);

  const net::user_and_pass long_user{std::string(255, 'u'), std::string(255, 'p')};
  EXPECT_TRUE(five.client->set_connect_command(ipv4("1.2.3.4", 1), &long_user));
  EXPECT_EQ(five.client->get_auth_size(), 3 + 255 + 255);
  const net::user_and_pass too_long{std::string(256, 'u'), ""};
  EXPECT_FALSE(five.client->set_connect_command(ipv4("1.2.3.4", 1), &too_long));
  EXPECT_EQ(five.client->get_buffer_size() + five.client->get_auth_size() + five.client->get_command_size(), 0);
  // Greeting, the longest login and the longest name still fit in 1024 bytes.
  EXPECT_TRUE(five.client->set_connect_command(std::string(255, 'h'), 80, &long_user));
}

TEST(SocksClient, AnonymousDestinations)
{
  const std::string i2p = std::string(52, 'a') + ".b32.i2p";
  test_client five(net::socks::version::socks5);
  ASSERT_TRUE(five.client->set_connect_command(*net::i2p_address::make(i2p), nullptr));
  EXPECT_EQ(five.first_message(), bytes({5, 1, 0, 5, 1, 0, 3, 60}) + i2p + bytes({0, 1}));
  ASSERT_TRUE(five.client->set_connect_command(*net::tor_address::make("vww6ybal4bd7szmg.onion:80", 0), nullptr));
  EXPECT_EQ(five.first_message(), bytes({5, 1, 0, 5, 1, 0, 3, 22}) + "vww6ybal4bd7szmg.onion" + bytes({0, 80}));
  EXPECT_FALSE(five.client->set_connect_command(net::tor_address{}, nullptr));
  EXPECT_FALSE(five.client->set_connect_command(net::i2p_address{}, nullptr));
}

TEST(SocksClient, NothingStartsWithoutCommand)
{
  test_client five(net::socks::version::socks5);
  EXPECT_FALSE(net::socks::client::connect_and_send(five.client, tcp::endpoint{}));
  EXPECT_FALSE(net::socks::client::send(five.client));
  EXPECT_FALSE(net::socks::client::connect_and_send(nullptr, tcp::endpoint{}));
  EXPECT_EQ(five.io.poll(), 0u);
}

TEST(SocksConnector, SynchronousRefusals)
{
  const net::socks::connector none{};
  boost::asio::io_context io;
  boost::asio::steady_timer timer(io);
  try
  {
    none("1.2.3.4", "80", timer);
    FAIL() << "no throw";
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "Unexpected nullptr of net::socks::endpoint");
  }

  const auto five = proxy_at(1, net::socks::version::socks5);
  for (const char *port : {"65536", "", "80a", "-1", " 80"})
  {
    SCOPED_TRACE(port);
    const net::socks::connector c{std::make_shared<net::socks::endpoint>(five)};
    try
    {
      c("1.2.3.4", port, timer);
      ADD_FAILURE() << "no throw";
    }
    catch (const std::system_error &e)
    {
      EXPECT_EQ(e.code(), net::make_error_code(net::error::invalid_port));
      EXPECT_EQ(std::string(e.what()).rfind("Remote port for socks proxy", 0), 0u);
    }
  }

  struct refusal
  {
    net::socks::version version;
    std::string host;
    net::user_and_pass login;
  };
  const std::vector<refusal> refusals = {
      {net::socks::version::socks4, "example.com", {}},
      {net::socks::version::socks4a, "::1", {}},
      {net::socks::version::socks4, "::1", {}},
      {net::socks::version::socks4a, "1.2.3.4", {"user", ""}},
      {net::socks::version::socks5, std::string(256, 'a'), {}},
  };
  for (const refusal &r : refusals)
  {
    SCOPED_TRACE(r.host);
    const net::socks::connector c{std::make_shared<net::socks::endpoint>(proxy_at(1, r.version, r.login))};
    try
    {
      c(r.host, "80", timer);
      ADD_FAILURE() << "no throw";
    }
    catch (const std::system_error &e)
    {
      EXPECT_EQ(e.code(), net::make_error_code(net::error::invalid_host));
      EXPECT_EQ(std::string(e.what()).rfind("Address for socks proxy", 0), 0u);
    }
  }
}

TEST(SocksConnector, PortZeroIsAccepted)
{
  nettest::scripted_proxy proxy({{9, bytes({0, 90, 0, 0, 0, 0, 0, 0})}}, "", std::chrono::milliseconds(200));
  const outcome out = connect_via(proxy_at(proxy.port(), net::socks::version::socks4), "10.0.0.1", "0");
  EXPECT_TRUE(out.thrown.empty()) << out.thrown;
  EXPECT_TRUE(out.connected);
  EXPECT_EQ(hex(proxy.received()), "040100000a00000100");
}

TEST(SocksConnector, Socks5CarriesTheStream)
{
  const std::string login_reply = bytes({5, 2});
  nettest::scripted_proxy proxy({{4, login_reply}, {3 + 4 + 6, bytes({1, 0})},
                                 {10, bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1f, 0x90})}},
                                "hello");
  const outcome out = connect_via(proxy_at(proxy.port(), net::socks::version::socks5, {"user", "secret"}),
                                  "127.0.0.1", "8080", std::chrono::milliseconds(5000), 5);
  EXPECT_TRUE(out.thrown.empty()) << out.thrown;
  EXPECT_FALSE(out.error) << out.error.message();
  EXPECT_EQ(out.payload, "hello");
  EXPECT_EQ(hex(proxy.received()), "05020002" "0104757365720673656372657" "4" "050100017f0000011f90");
}

TEST(SocksConnector, Socks5Ipv6ReplyAndNoAuthAlthoughOffered)
{
  // The proxy picks "no authentication" although a login was offered: the
  // login is not sent.
  nettest::scripted_proxy proxy({{4, bytes({5, 0})},
                                 {22, bytes({5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80})}},
                                "ok");
  const outcome out = connect_via(proxy_at(proxy.port(), net::socks::version::socks5, {"user", "pw"}), "::1", "80",
                                  std::chrono::milliseconds(5000), 2);
  EXPECT_FALSE(out.error) << out.error.message();
  EXPECT_EQ(out.payload, "ok");
  EXPECT_EQ(hex(proxy.received()), "05020002" "05010004" "00000000000000000000000000000001" "0050");
}

TEST(SocksConnector, ReplyFailures)
{
  using e = net::socks::error;
  struct row
  {
    const char *name;
    net::socks::version version;
    net::user_and_pass login;
    std::vector<nettest::script_step> script;
    int code;
    std::string message;
  };
  const auto v5 = net::socks::version::socks5;
  const auto v4 = net::socks::version::socks4;
  const std::vector<row> table = {
      {"method 2 without login", v5, {}, {{3, bytes({5, 2})}}, int(e::authentication_failure),
       "Socks authentication failure"},
      {"no acceptable method", v5, {}, {{3, bytes({5, 0xFF})}}, int(e::authentication_failure),
       "Socks authentication failure"},
      {"method reply version", v5, {}, {{3, bytes({4, 0})}}, int(e::unexpected_version),
       "Socks server returned unexpected version in reply"},
      {"login refused", v5, {"u", "p"}, {{4, bytes({5, 2})}, {5, bytes({1, 1})}}, int(e::authentication_failure),
       "Socks authentication failure"},
      {"login status version", v5, {"u", "p"}, {{4, bytes({5, 2})}, {5, bytes({5, 0})}}, int(e::unexpected_version),
       "Socks server returned unexpected version in reply"},
      {"domain bound address", v5, {}, {{3, bytes({5, 0})}, {10, bytes({5, 0, 0, 3, 0, 0})}},
       int(e::unexpected_version), "Socks server returned unexpected version in reply"},
      {"refused", v5, {}, {{3, bytes({5, 0})}, {10, bytes({5, 5, 0, 1})}}, int(e::connection_refused),
       "Socks connection refused"},
      {"code 9", v5, {}, {{3, bytes({5, 0})}, {10, bytes({5, 9, 0, 1})}}, 9, "Unknown net::socks::error"},
      {"v4 rejected", v4, {}, {{9, bytes({0, 91, 0, 0, 0, 0, 0, 0})}}, int(e::request_rejected),
       "Socks request rejected or failed"},
      {"v4 identd", v4, {}, {{9, bytes({0, 93, 0, 0, 0, 0, 0, 0})}}, int(e::identd_mismatch),
       "Socks request rejected because the client program and identd report different user-ids"},
      {"v4 version", v4, {}, {{9, bytes({4, 90, 0, 0, 0, 0, 0, 0})}}, int(e::unexpected_version),
       "Socks server returned unexpected version in reply"},
  };
  for (const row &r : table)
  {
    SCOPED_TRACE(r.name);
    nettest::scripted_proxy proxy(r.script, "", std::chrono::milliseconds(500));
    const outcome out = connect_via(proxy_at(proxy.port(), r.version, r.login), "10.0.0.1", "80");
    EXPECT_TRUE(out.thrown.empty()) << out.thrown;
    EXPECT_EQ(out.error, boost::system::error_code(r.code, net::socks::error_category()));
    EXPECT_EQ(out.error.message(), r.message);
  }
}

TEST(SocksConnector, DeadlineClosesTheProxySocket)
{
  nettest::scripted_proxy proxy({{3, ""}});
  const auto start = std::chrono::steady_clock::now();
  const outcome out = connect_via(proxy_at(proxy.port(), net::socks::version::socks5), "10.0.0.1", "80",
                                  std::chrono::milliseconds(300));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(out.error, boost::asio::error::operation_aborted) << out.error.message();
  EXPECT_EQ(hex(proxy.received()), "050100");
}

TEST(SocksConnector, ClosedProxyIsAConnectError)
{
  const outcome out = [] {
    unsigned short port;
    {
      nettest::scripted_proxy probe({}, "", std::chrono::milliseconds(0));
      port = probe.port();
      boost::asio::io_context io;
      tcp::socket s(io);
      s.connect(tcp::endpoint{boost::asio::ip::address_v4::loopback(), port});
    }
    return connect_via(proxy_at(port, net::socks::version::socks5), "10.0.0.1", "80");
  }();
  EXPECT_EQ(out.error, boost::asio::error::connection_refused) << out.error.message();
}
}  // namespace
