// The client against this project's own HTTP server with its Digest login.
#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "common/log_capture.h"
#include "hoxa/net/http_client.h"
#include "hoxa_http/stub_service.h"

namespace
{
using namespace std::chrono_literals;
using hoxa::net_utils::ssl_options_t;
using hoxa::net_utils::ssl_support_t;
using hoxa::net_utils::http::http_response_info;
using hoxa::net_utils::http::http_simple_client;
using hoxa::net_utils::http::login;

// Each test gets its own running service, so calls() starts at zero and the counts checked below
// are exact. SetUp goes through init and run, then stores the port that the clients connect to.
class ServiceServer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::optional<login> user;
    user.emplace("user", hoxa::wipeable_string("pass"));
    // Port "0" lets the system pick a free port, so parallel runs do not collide; the real number
    // is read back after run().
    ASSERT_TRUE(m_service.init(
        [](std::size_t n, std::uint8_t *out) {
          // RAND_bytes returns 1 on success; throwing otherwise keeps unfilled bytes from being
          // used as random ones.
          if (RAND_bytes(out, static_cast<int>(n)) != 1)
            throw std::runtime_error("no random bytes");
        },
        "0", "127.0.0.1", "::1", false, true, {}, std::move(user), ssl_options_t(ssl_support_t::disabled), 3, 25, 100,
        104857600));
    ASSERT_TRUE(m_service.run(1, false));
    m_port = std::to_string(m_service.get_binded_port());
  }
  void TearDown() override
  {
    // gtest calls TearDown even after a failed ASSERT in SetUp, so these two calls can also meet a
    // service that never ran.
    m_service.send_stop_signal();
    m_service.deinit();
  }

  stub::stub_service m_service;
  std::string m_port;
};

TEST_F(ServiceServer, DigestRetryThenSuccess)
{
  http_simple_client client;
  client.set_server("127.0.0.1", m_port, login{"user", hoxa::wipeable_string("pass")},
                    ssl_options_t{ssl_support_t::disabled});
  const http_response_info *info = nullptr;
  // A new client holds no challenge yet, so the Digest retry happens inside this one call. The
  // count of 1 below shows that the refused attempt did not reach the handler.
  ASSERT_TRUE(client.invoke_post("/json_rpc", "{}", 5000ms, &info,
                                 {{"Content-Type", "application/json; charset=utf-8"}}));
  EXPECT_EQ(info->m_status_code, 200);
  EXPECT_EQ(info->m_body, "{\"id\":0,\"jsonrpc\":\"2.0\",\"result\":{\"echo\":2}}");
  EXPECT_EQ(m_service.calls(), 1u);
  // The next call goes through on the adopted challenge.
  ASSERT_TRUE(client.invoke_post("/json_rpc", "{}", 5000ms, &info));
  EXPECT_EQ(info->m_status_code, 200);
  EXPECT_EQ(m_service.calls(), 2u);
}

TEST_F(ServiceServer, WrongPassword)
{
  // Must exist before the request, or the error line would be missed.
  test::log_capture log("net.http:ERROR");
  http_simple_client client;
  client.set_server("127.0.0.1", m_port, login{"user", hoxa::wipeable_string("wrong")},
                    ssl_options_t{ssl_support_t::disabled});
  EXPECT_FALSE(client.invoke_post("/json_rpc", "{}", 5000ms));
  EXPECT_EQ(m_service.calls(), 0u);
  EXPECT_EQ(log.count(el::Level::Error, "net.http",
                      "Client has incorrect username/password for server requiring authentication"),
            1u);
}
}  // namespace
