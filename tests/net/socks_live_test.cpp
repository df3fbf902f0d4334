// The SOCKS client beside outside references: the bytes PySocks sends for the
// same destinations, and Debian's proxies (microsocks, dante, ssh -D) carrying
// real traffic, also under the proxy-capable HTTP client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log_capture.h"
#include "connect_helpers.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "live_proxies.h"
#include "net/http.h"
#include "scripted_proxy.h"

namespace
{
using namespace std::chrono_literals;
using nettest::bytes;
using nettest::hex;

struct height_request
{
  uint64_t height = 0;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(height)
  HOXA_KV_MAP_END
};
struct height_response
{
  std::string status;
  uint64_t count = 0;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(status)
    HOXA_KV(count)
  HOXA_KV_MAP_END
};

TEST(SocksBytes, SameAsPySocks)
{
  struct row
  {
    std::string name;
    net::socks::version version;  // ours; PySocks picks 4a itself for a name
    std::string dest;
    std::string user, pass;
    std::vector<nettest::script_step> script;
  };
  const std::string v5_reply = bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0});
  const std::string v4_reply = bytes({0, 90, 0, 0, 0, 0, 0, 0});
  const auto v5 = net::socks::version::socks5;
  const std::vector<row> table = {
      {"v5 ipv4", v5, "10.1.2.3", "", "", {{3, bytes({5, 0})}, {10, v5_reply}}},
      {"v5 ipv6", v5, "2001:db8::7", "", "", {{3, bytes({5, 0})}, {22, v5_reply}}},
      {"v5 domain", v5, "node.example", "", "", {{3, bytes({5, 0})}, {7 + 12, v5_reply}}},
      {"v5 ipv4 login", v5, "10.1.2.3", "alice", "s3cret:x",
       {{4, bytes({5, 2})}, {3 + 5 + 8, bytes({1, 0})}, {10, v5_reply}}},
      {"v5 ipv6 login", v5, "::1", "bob", "pw", {{4, bytes({5, 2})}, {3 + 3 + 2, bytes({1, 0})}, {22, v5_reply}}},
      {"v5 domain login", v5, "node.example", "bob", "pw",
       {{4, bytes({5, 2})}, {3 + 3 + 2, bytes({1, 0})}, {7 + 12, v5_reply}}},
      {"v4 ipv4", net::socks::version::socks4, "10.1.2.3", "", "", {{9, v4_reply}}},
      {"v4a domain", net::socks::version::socks4a, "node.example", "", "", {{10 + 12, v4_reply}}},
  };
  for (const row &r : table)
  {
    SCOPED_TRACE(r.name);
    std::string reference;
    {
      nettest::scripted_proxy proxy(r.script);
      std::string command = std::string(VORN_REF_PYTHON) + " " + PYSOCKS_CLIENT_SCRIPT + " " +
                            std::to_string(proxy.port()) + " " + (r.version == v5 ? "5" : "4") + " " + r.dest +
                            " 18081";
      if (!r.user.empty())
        command += " '" + r.user + "' '" + r.pass + "'";
      httptest::run(command + " 2>&1");
      reference = proxy.received();
    }
    nettest::scripted_proxy proxy(r.script);
    const nettest::outcome out =
        nettest::connect_via(nettest::proxy_at(proxy.port(), r.version, {r.user, r.pass}), r.dest, "18081");
    EXPECT_TRUE(out.thrown.empty()) << out.thrown;
    EXPECT_FALSE(out.error) << out.error.message();
    EXPECT_TRUE(out.connected);
    EXPECT_FALSE(reference.empty());
    EXPECT_EQ(hex(proxy.received()), hex(reference));
  }
}

bool call_stub(hoxa::net_utils::http::abstract_http_client &client, std::uint64_t height, height_response &res)
{
  height_request req;
  req.height = height;
  hoxa::json_rpc::error error;
  return hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_height", req, res, error, client, 5s);
}

std::unique_ptr<hoxa::net_utils::http::abstract_http_client> client_for(const nettest::jsonrpc_stub &stub)
{
  net::http::client_factory factory;
  auto client = factory.create();
  client->set_server("127.0.0.1", stub.port(), std::nullopt,
                     hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  return client;
}

TEST(SocksLive, MicrosocksCarriesJsonRpc)
{
  nettest::jsonrpc_stub stub;
  auto client = client_for(stub);
  for (const bool with_login : {false, true})
  {
    SCOPED_TRACE(with_login);
    nettest::microsocks_proxy proxy(with_login ? "alice" : "", with_login ? "p@ss:word" : "");
    const std::string text = with_login ? "socks5://alice:p%40ss:word@127.0.0.1:" + proxy.port()
                                        : "socks5://127.0.0.1:" + proxy.port();
    EXPECT_TRUE(client->set_proxy(text));
    height_response res;
    ASSERT_TRUE(call_stub(*client, 41, res));
    EXPECT_EQ(res.status, "get_height");
    EXPECT_EQ(res.count, 42u);
  }
}

TEST(SocksLive, MicrosocksRefusesAWrongPassword)
{
  nettest::jsonrpc_stub stub;
  nettest::microsocks_proxy proxy("alice", "right");
  auto endpoint = nettest::proxy_at(static_cast<unsigned short>(std::stoi(proxy.port())),
                                    net::socks::version::socks5, {"alice", "wrong"});
  const nettest::outcome out = nettest::connect_via(endpoint, "127.0.0.1", stub.port());
  EXPECT_EQ(out.error.value(), 257);
  EXPECT_EQ(out.error.category(), net::socks::error_category());
  EXPECT_EQ(out.error.message(), "Socks authentication failure");

  test::log_capture capture("net:DEBUG");
  auto client = client_for(stub);
  client->set_proxy("socks5://alice:wrong@127.0.0.1:" + proxy.port());
  height_response res;
  EXPECT_FALSE(call_stub(*client, 1, res));
  EXPECT_EQ(capture.count(el::Level::Debug, "net", "Some problems at connect, message: Socks authentication failure"),
            1u);
}

TEST(SocksLive, DanteSocks4And5)
{
  nettest::jsonrpc_stub stub;
  nettest::dante_proxy proxy;
  auto client = client_for(stub);
  for (const char *scheme : {"socks4://", "socks5://"})
  {
    SCOPED_TRACE(scheme);
    client->set_proxy(scheme + std::string("127.0.0.1:") + proxy.port());
    height_response res;
    ASSERT_TRUE(call_stub(*client, 6, res));
    EXPECT_EQ(res.count, 7u);
  }
}

TEST(SocksLive, SshDynamicForwardSocks4a)
{
  nettest::jsonrpc_stub stub;
  nettest::ssh_socks_proxy proxy;
  net::http::client_factory factory;
  auto client = factory.create();
  // A name: the 4a form, resolved by the proxy.
  client->set_server("localhost", stub.port(), std::nullopt,
                     hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  for (const char *scheme : {"", "socks://", "socks4a://"})
  {
    SCOPED_TRACE(scheme);
    client->set_proxy(scheme + std::string("127.0.0.1:") + proxy.port());
    height_response res;
    ASSERT_TRUE(call_stub(*client, 99, res));
    EXPECT_EQ(res.count, 100u);
  }
}
}  // namespace
