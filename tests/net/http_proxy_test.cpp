// The proxy setting of the node client: direct, through a proxy, back to
// direct, and failing closed on a text that does not parse.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "common/log_capture.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "live_proxies.h"
#include "net/http.h"

namespace
{
using namespace std::chrono_literals;

struct empty_request
{
  HOXA_KV_MAP_BEGIN
  HOXA_KV_MAP_END
};
struct status_response
{
  std::string status;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(status)
  HOXA_KV_MAP_END
};

bool call(hoxa::net_utils::http::abstract_http_client &client)
{
  status_response res;
  hoxa::json_rpc::error error;
  return hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "ping", empty_request{}, res, error, client, 3s) &&
         res.status == "ping";
}

// A listener that only counts: a direct attempt would show as a pending
// connection in its queue.
class counting_listener
{
public:
  counting_listener()
  {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(addr);
    bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    listen(m_fd, 8);
    getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &size);
    m_port = std::to_string(ntohs(addr.sin_port));
  }
  ~counting_listener() { close(m_fd); }
  const std::string &port() const { return m_port; }
  int accepted()
  {
    int count = 0;
    for (int fd; (fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++count)
      close(fd);
    return count;
  }

private:
  int m_fd = -1;
  std::string m_port;
};

std::unique_ptr<hoxa::net_utils::http::abstract_http_client> make_client(net::http::client_factory &factory,
                                                                         const std::string &port)
{
  auto client = factory.create();
  client->set_server("127.0.0.1", port, std::nullopt,
                     hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  return client;
}

TEST(ProxyClient, EmptyTextOnAFreshClient)
{
  nettest::jsonrpc_stub stub;
  net::http::client_factory factory;
  auto client = make_client(factory, stub.port());
  EXPECT_TRUE(client->set_proxy(""));
  EXPECT_FALSE(client->is_connected());
  EXPECT_TRUE(call(*client));
}

TEST(ProxyClient, BadTextFailsClosedUntilCleared)
{
  counting_listener target;
  net::http::client_factory factory;
  auto client = make_client(factory, target.port());
  test::log_capture capture("net:DEBUG");
  for (const char *text : {"socks5://localhost:1080", "SOCKS5://127.0.0.1:1080", "socks4a://u@127.0.0.1:1",
                           "socks5://127.0.0.1", "not a proxy"})
  {
    SCOPED_TRACE(text);
    EXPECT_TRUE(client->set_proxy(text));
    EXPECT_FALSE(client->connect(2s));
    EXPECT_FALSE(call(*client));
  }
  EXPECT_EQ(capture.count(el::Level::Debug, "net", "Some fatal problems."), 10u);
  EXPECT_EQ(target.accepted(), 0);

  // An empty text connects directly again.
  nettest::jsonrpc_stub stub;
  auto direct = make_client(factory, stub.port());
  direct->set_proxy("socks5://nowhere:1");
  EXPECT_FALSE(call(*direct));
  EXPECT_TRUE(direct->set_proxy(""));
  EXPECT_TRUE(call(*direct));
}

TEST(ProxyClient, ProxySetWhileConnectedTakesTheNextRequest)
{
  nettest::jsonrpc_stub stub;
  net::http::client_factory factory;
  auto client = make_client(factory, stub.port());
  ASSERT_TRUE(call(*client));
  ASSERT_TRUE(client->is_connected());

  {
    nettest::microsocks_proxy proxy;
    EXPECT_TRUE(client->set_proxy("socks5://127.0.0.1:" + proxy.port()));
    EXPECT_FALSE(client->is_connected());
    EXPECT_TRUE(call(*client));
  }
  // The proxy is gone: the request fails although the server is still up,
  // so it really went through the proxy.
  client->disconnect();
  EXPECT_FALSE(call(*client));

  // A second client of the same factory was never touched.
  auto other = make_client(factory, stub.port());
  EXPECT_TRUE(call(*other));
}
}  // namespace
