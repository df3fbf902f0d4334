/*
 * Checks how the HTTP service base turns its init arguments into server configuration, and how it
 * binds, limits hosts, runs and stops. The local init() helper fixes the arguments that do not
 * vary, and the tests then look at the configuration object through the stub's server() accessor.
 * Most of this needs no traffic: connection counts are written straight into the configuration,
 * and log output is captured to see what was reported. Only the last two tests start the loop, and
 * both register their idle callback before run().
 */
#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <chrono>
#include <string>
#include <thread>

#include "handler_test_util.h"
#include "hoxa/string_tools.h"
#include "stub_service.h"

namespace
{
using hoxa::net_utils::ssl_options_t;
using hoxa::net_utils::ssl_support_t;

// Zeros are enough here: init passes no login, and the tests ask only whether a generator was
// stored.
void no_random(std::size_t n, std::uint8_t *out)
{
  std::fill(out, out + n, 0);
}

// Gives false when the port cannot be bound, but throws std::invalid_argument when the limits
// contradict each other. The origins go in as "b", "a" so that sorting becomes visible.
bool init(stub::stub_service &service, const std::string &port, bool use_ipv6, std::uint64_t public_limit,
          std::uint64_t private_limit, std::uint64_t total)
{
  return service.init(no_random, port, "127.0.0.1", "::1", use_ipv6, true, {"b", "a"}, std::nullopt,
                      ssl_options_t(ssl_support_t::disabled), public_limit, private_limit, total, 104857600);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t count(const std::string &text, const std::string &part)
{
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST(ServiceBase, LimitsThatDoNotFit)
{
  struct limit_case
  {
    std::uint64_t public_limit, private_limit, total;
    const char *message;
  };
  const limit_case cases[] = {
      {101, 25, 100, "Max public IP connections cannot be more than max connections"},
      {3, 101, 100, "Max private IP connections cannot be more than max connections"},
      {101, 101, 100, "Max public IP connections cannot be more than max connections"},
  };
  for (const limit_case &c : cases)
  {
    stub::stub_service service;
    try
    {
      init(service, "0", false, c.public_limit, c.private_limit, c.total);
      ADD_FAILURE() << "no exception";
    }
    catch (const std::invalid_argument &e)
    {
      EXPECT_STREQ(c.message, e.what());
    }
    // The limits are checked before anything is stored. After the exception the handler is still
    // null and the limits are the defaults 3, 25 and 100, not the 101 that was passed.
    auto &config = service.server().get_config_object();
    EXPECT_EQ(nullptr, config.m_phandler);
    EXPECT_TRUE(config.m_allowed_origins.empty());
    EXPECT_EQ(3u, config.m_max_public_ip_connections);
    EXPECT_EQ(25u, config.m_max_private_ip_connections);
    EXPECT_EQ(100u, config.m_max_connections);
  }
}

TEST(ServiceBase, FillsTheConfiguration)
{
  stub::stub_service service;
  // Limits equal to the total are accepted; only a larger one, such as 101 against 100, is
  // refused.
  ASSERT_TRUE(init(service, "0", false, 100, 100, 100));
  auto &config = service.server().get_config_object();
  EXPECT_EQ(&service, config.m_phandler);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), config.m_allowed_origins);
  EXPECT_FALSE(config.m_login);
  EXPECT_TRUE(config.m_folder.empty());
  EXPECT_TRUE(config.m_random);
  EXPECT_EQ(100u, config.m_max_public_ip_connections);
  EXPECT_EQ(104857600u, config.m_max_request_size);
}

TEST(ServiceBase, BindingLines)
{
  for (const bool use_ipv6 : {false, true})
  {
    // The capture has to exist before init, because the binding lines are written during that
    // call.
    handler_test::log_capture log("*:WARNING,global:INFO");
    stub::stub_service service;
    ASSERT_TRUE(init(service, "0", use_ipv6, 3, 25, 100)) << log.text();
    const std::string text = log.text();
    // The line shows the port that was asked for, hence 0 and not the number the system chose.
    EXPECT_EQ(1u, count(text, "Binding on 127.0.0.1 (IPv4):0\n")) << text;
    EXPECT_EQ(use_ipv6 ? 1u : 0u, count(text, "Binding on ::1 (IPv6):0\n")) << text;
  }
}

TEST(ServiceBase, FailedBind)
{
  // This service must stay alive through the test, since it holds the port that the second one
  // fails to bind.
  stub::stub_service first;
  ASSERT_TRUE(init(first, "0", false, 3, 25, 100));
  const std::string taken = std::to_string(first.get_binded_port());

  handler_test::log_capture log("*:WARNING");
  stub::stub_service second;
  // A bind failure is a return value and a log entry, not an exception.
  EXPECT_FALSE(init(second, taken, false, 3, 25, 100));
  EXPECT_NE(std::string::npos, log.text().find("\tnet.http\t")) << log.text();
  EXPECT_NE(std::string::npos, log.text().find("Failed to bind server")) << log.text();
  // The configuration is filled all the same.
  EXPECT_EQ(&second, second.server().get_config_object().m_phandler);
}

TEST(ServiceBase, IsHostLimit)
{
  stub::stub_service service;
  ASSERT_TRUE(init(service, "0", false, 3, 25, 100));
  auto &config = service.server().get_config_object();
  std::uint32_t loopback = 0, public_ip = 0;
  hoxa::string_tools::get_ip_int32_from_string(loopback, "127.0.0.1");
  hoxa::string_tools::get_ip_int32_from_string(public_ip, "8.8.8.8");
  const hoxa::net_utils::network_address local{hoxa::net_utils::ipv4_network_address{loopback, 1}};
  const hoxa::net_utils::network_address remote{hoxa::net_utils::ipv4_network_address{public_ip, 1}};

  EXPECT_FALSE(service.is_host_limit(local));
  EXPECT_FALSE(service.is_host_limit(remote));
  // One below the private limit still admits another connection, while 3 of 3 is already full on
  // the public side. The total is set to 27, the sum of both.
  config.m_host_connections["127.0.0.1"] = 24;
  config.m_host_connections["8.8.8.8"] = 3;
  config.m_connection_count = 27;
  EXPECT_FALSE(service.is_host_limit(local));
  EXPECT_TRUE(service.is_host_limit(remote));
  config.m_host_connections["127.0.0.1"] = 25;
  EXPECT_TRUE(service.is_host_limit(local));
  config.m_host_connections.clear();
  // With no connections counted per host, a full total of 100 alone refuses everyone, even an
  // address that was never set.
  config.m_connection_count = 100;
  EXPECT_TRUE(service.is_host_limit(local));
  EXPECT_TRUE(service.is_host_limit(hoxa::net_utils::network_address{}));
}

TEST(ServiceBase, RunLogs)
{
  handler_test::log_capture log("*:WARNING,net.http:INFO");
  stub::stub_service service;
  ASSERT_TRUE(init(service, "0", false, 3, 25, 100));
  // The callback is the only thing that ends the loop, so it must be registered before the
  // blocking run() below, which otherwise would not return.
  service.server().add_idle_callback(
      [&service] {
        service.send_stop_signal();
        return false;
      },
      10);
  // With true the call waits for the loop to end, so both log lines are there when the text is
  // read.
  service.run(1, true);
  const std::string text = log.text();
  EXPECT_NE(std::string::npos, text.find("Run net_service loop( 1 threads)...")) << text;
  EXPECT_NE(std::string::npos, text.find("net_service loop stopped.")) << text;
}

TEST(ServiceBase, TimedWaitInterruptsAThreadThatDoesNotEnd)
{
  handler_test::log_capture log("*:WARNING,net:DEBUG");
  stub::stub_service service;
  ASSERT_TRUE(init(service, "0", false, 3, 25, 100));
  // The worker blocks in an interruptible sleep that outlasts the wait.
  service.server().add_idle_callback(
      [] {
        // Boost's sleep is an interruption point; std::this_thread::sleep_for could not be woken
        // by a thread interrupt.
        boost::this_thread::sleep_for(boost::chrono::seconds(30));
        return false;
      },
      1);
  service.run(1, false);
  // Gives the worker time to enter the sleep. If the stop signal came first, the loop could end
  // without anything to interrupt.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  service.send_stop_signal();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(service.server().timed_wait_server_stop(300));
  // Far less than the 30 seconds of sleep, so the worker was interrupted and not waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(1u, count(log.text(), "Interrupting thread ")) << log.text();
}
}  // namespace
