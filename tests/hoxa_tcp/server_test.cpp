// The TCP server over the test handler, with curl, openssl and plain sockets
// as clients; everything on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "common/log_capture.h"
#include "logging/loggers.h"
#include "logging/storage.h"
#include "test_handler.h"
#include "tls_helpers.h"

using namespace hoxa::net_utils;
using boost::asio::ip::tcp;
using server_t = boosted_tcp_server<tcptest::test_handler>;

namespace
{
struct no_abort_on_fatal
{
  no_abort_on_fatal() { el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog); }
};

ssl_options_t tls_options(ssl_support_t support)
{
  ssl_options_t o(support);
  o.auth.private_key_path = tcptest::keys().server_key;
  o.auth.certificate_path = tcptest::keys().server_cert;
  return o;
}

// A server whose run_server blocks a thread of its own until the stop.
struct running_server
{
  server_t server;
  std::thread thread;
  std::atomic<bool> ran{false};

  explicit running_server(t_connection_type type = RPC) : server(type) {}
  bool init(ssl_support_t support = ssl_support_t::disabled)
  {
    return server.init_server("0", "127.0.0.1", "", "::", false, true,
                              support == ssl_support_t::disabled ? ssl_options_t(support) : tls_options(support));
  }
  void run(std::size_t threads = 1)
  {
    thread = std::thread([this, threads] { ran = server.run_server(threads, true); });
  }
  void stop()
  {
    server.send_stop_signal();
    if (thread.joinable())
      thread.join();
  }
  ~running_server() { stop(); }
  std::string port() const { return std::to_string(server.get_binded_port()); }
};

// Sends the request, optionally closes the sending half, reads to the end.
std::string plain_request(unsigned short port, const std::string &request, bool half_close = false)
{
  boost::asio::io_context io;
  tcp::socket s(io);
  s.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  boost::asio::write(s, boost::asio::buffer(request));
  if (half_close)
    s.shutdown(tcp::socket::shutdown_send);
  std::string all;
  char buf[4096];
  boost::system::error_code ec;
  while (!ec)
  {
    const auto n = s.read_some(boost::asio::buffer(buf), ec);
    all.append(buf, n);
  }
  return all;
}
}  // namespace

TEST(tcp_server, port_texts)
{
  no_abort_on_fatal flag;
  const struct
  {
    const char *text;
    bool converts;
  } rows[] = {{"", true},      {"0", true},          {"0000", true},        {"+1", false},
              {" 1", false},   {"1a", false},        {"4294967296", false}, {"99999999999", false},
              {"-1", false},   {"65536", true},      {"4294967295", true}};
  for (const auto &r : rows)
  {
    test::log_capture logs("net:ERROR");
    server_t server(RPC);
    const bool ok = server.init_server(r.text, "127.0.0.1", "", "::", false, false, ssl_options_t());
    const std::size_t convert_lines =
        logs.count(el::Level::Error, "net", std::string("Failed to convert port no = ") + r.text);
    if (r.converts)
    {
      EXPECT_TRUE(ok) << r.text;
      EXPECT_EQ(convert_lines, 0u) << r.text;
    }
    else
    {
      EXPECT_FALSE(ok) << r.text;
      EXPECT_EQ(convert_lines, 1u) << r.text;
    }
  }
  // The IPv6 port text is checked too, after the IPv4 one.
  test::log_capture logs("net:ERROR");
  server_t server(RPC);
  EXPECT_FALSE(server.init_server("0", "127.0.0.1", "x1", "::1", true, true, ssl_options_t()));
  EXPECT_EQ(logs.count(el::Level::Error, "net", "Failed to convert port no = x1"), 1u);
}

TEST(tcp_server, port_zero_and_ipv6_only)
{
  server_t server(RPC);
  ASSERT_TRUE(server.init_server(0, "127.0.0.1", 0, "::1", true, true, ssl_options_t()));
  EXPECT_NE(server.get_binded_port(), 0u);
  EXPECT_NE(server.get_binded_port_ipv6(), 0u);
  EXPECT_NE(server.get_binded_port(), server.get_binded_port_ipv6());
}

TEST(tcp_server, ipv4_clash)
{
  no_abort_on_fatal flag;
  boost::asio::io_context io;
  tcp::acceptor taken(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const auto port = taken.local_endpoint().port();
  {
    test::log_capture logs("net:ERROR");
    server_t server(RPC);
    EXPECT_FALSE(server.init_server(std::to_string(port), "127.0.0.1", "", "::", false, true, ssl_options_t()));
    EXPECT_EQ(logs.count(el::Level::Fatal, "net", "Error starting server: Failed to bind IPv4 (set to required)"), 1u);
    EXPECT_EQ(logs.count(el::Level::Error, "net",
                         "Failed to bind IPv4: bind: " +
                             boost::system::error_code(boost::asio::error::address_in_use).message()),
              1u);
  }
  server_t lenient(RPC);
  EXPECT_TRUE(lenient.init_server(std::to_string(port), "127.0.0.1", "", "::", false, false, ssl_options_t()));
  server_t both(RPC);
  EXPECT_FALSE(both.init_server(std::to_string(port), "127.0.0.1", std::to_string(port), "127.0.0.1", true, false,
                                ssl_options_t()));
}

TEST(tcp_server, curl_plain_and_tls_on_one_autodetect_port)
{
  running_server s;
  ASSERT_TRUE(s.init(ssl_support_t::autodetect));
  s.server.get_config_object().body = std::string(3 << 20, 'z');
  s.run();
  const std::string url = "127.0.0.1:" + s.port() + "/json_rpc";
  const auto plain = tcptest::run("curl -s -m 10 http://" + url);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, s.server.get_config_object().body);
  const auto tls = tcptest::run("curl -sk -m 10 https://" + url);
  EXPECT_EQ(tls.status, 0);
  EXPECT_EQ(tls.out, s.server.get_config_object().body);
  // Five bytes and a close end the detection read.
  const auto partial = plain_request(s.server.get_binded_port(), "GET /", true);
  EXPECT_EQ(partial, "");
}

TEST(tcp_server, openssl_against_an_enabled_port)
{
  running_server s;
  ASSERT_TRUE(s.init(ssl_support_t::enabled));
  s.run();
  const std::string connect = "openssl s_client -connect 127.0.0.1:" + s.port() + " ";
  const auto tls12 = tcptest::run(connect + "-tls1_2 </dev/null 2>&1");
  EXPECT_EQ(tls12.status, 0) << tls12.out;
  EXPECT_EQ(tls12.out.find("TLS session ticket"), std::string::npos) << tls12.out;
  const auto tls13 = tcptest::run(connect + "-tls1_3 </dev/null 2>&1");
  EXPECT_EQ(tls13.status, 0) << tls13.out;
  EXPECT_NE(tcptest::run(connect + "-tls1_1 -cipher 'DEFAULT:@SECLEVEL=0' </dev/null 2>&1").status, 0);
  EXPECT_NE(tcptest::run(connect + "-tls1_2 -cipher AES128-SHA </dev/null 2>&1").status, 0);
  // Plain HTTP on a TLS-only port fails the handshake and ends quietly.
  EXPECT_EQ(tcptest::run("curl -s -m 5 http://127.0.0.1:" + s.port() + "/").out.find("hello"), std::string::npos);
  const auto tls = tcptest::run("curl -sk -m 10 https://127.0.0.1:" + s.port() + "/");
  EXPECT_EQ(tls.out, "hello");
}

TEST(tcp_server, connection_limit_refuses)
{
  // Asked on a server thread; the socket's closing orders nothing for the
  // thread checker, so the answer is read under a lock.
  struct refuse_all : i_connection_limit
  {
    bool is_host_limit(const network_address &address) override
    {
      std::lock_guard<std::mutex> hold(lock);
      seen_host = address.host_str();
      return true;
    }
    std::string seen()
    {
      std::lock_guard<std::mutex> hold(lock);
      return seen_host;
    }
    std::mutex lock;
    std::string seen_host;
  } limit;
  running_server s;
  ASSERT_TRUE(s.init());
  s.server.set_connection_limit(&limit);
  s.run();
  EXPECT_EQ(plain_request(s.server.get_binded_port(), "GET / HTTP/1.1\r\n\r\n"), "");
  EXPECT_EQ(limit.seen(), "127.0.0.1");
  EXPECT_EQ(s.server.get_config_object().registered.load(), 0);
}

TEST(tcp_server, threads_prefix)
{
  test::log_capture logs("net:INFO");
  server_t server(NET);
  server.set_threads_prefix("RPC");
  EXPECT_EQ(logs.count(el::Level::Info, "net", "Set server type to: 1 from name: RPC, prefix_name = RPC"), 1u);
  try
  {
    server.set_threads_prefix("rpc");
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "Unknown prefix/server type:rpc");
  }
}

TEST(tcp_server, idle_callbacks_and_thread_names)
{
  test::log_capture logs("net:ERROR");
  running_server s;
  ASSERT_TRUE(s.init());
  s.server.set_threads_prefix("RPC");
  const auto registered = std::chrono::steady_clock::now();
  std::promise<std::chrono::steady_clock::duration> first_call;
  std::atomic<int> repeating{0}, once{0}, throwing{0};
  std::string worker_name;
  s.server.add_idle_callback(
      [&] {
        if (repeating++ == 0)
        {
          worker_name = el::base::Storage::getELPP()->getThreadName(el::base::currentThreadId());
          first_call.set_value(std::chrono::steady_clock::now() - registered);
        }
        return true;
      },
      200);
  s.server.add_idle_callback(
      [&] {
        ++once;
        return false;
      },
      50);
  s.server.add_idle_callback(
      [&]() -> bool {
        ++throwing;
        throw std::runtime_error("idle failure");
      },
      50);
  s.run();
  const auto after = first_call.get_future().get();
  EXPECT_GE(after, std::chrono::milliseconds(195));
  EXPECT_LT(after, std::chrono::milliseconds(1000));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_GE(repeating.load(), 3);
  EXPECT_EQ(once.load(), 1);
  EXPECT_EQ(throwing.load(), 1);
  EXPECT_EQ(worker_name, "[RPC0]");
  EXPECT_EQ(logs.count(el::Level::Error, "net", "Exception at server worker thread, what=idle failure"), 1u);
  // The worker still serves.
  EXPECT_NE(plain_request(s.server.get_binded_port(), "GET / HTTP/1.1\r\n\r\n").find("hello"), std::string::npos);
}

TEST(tcp_server, caller_of_run_is_named)
{
  server_t server(RPC);
  ASSERT_TRUE(server.init_server("0", "127.0.0.1", "", "::", false, true, ssl_options_t()));
  std::string name;
  std::thread t([&] {
    server.send_stop_signal();
    EXPECT_TRUE(server.run_server(1, true));
    name = el::base::Storage::getELPP()->getThreadName(el::base::currentThreadId());
  });
  t.join();
  EXPECT_EQ(name, "[SRV_MAIN]");
}

TEST(tcp_server, concurrent_stop_requests)
{
  test::log_capture logs("net:DEBUG");
  running_server s;
  ASSERT_TRUE(s.init());
  s.run(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<std::thread> stoppers;
  for (int i = 0; i < 4; ++i)
    stoppers.emplace_back([&] { s.server.send_stop_signal(); });
  for (auto &t : stoppers)
    t.join();
  s.thread.join();
  EXPECT_TRUE(s.ran);
  EXPECT_EQ(logs.count(el::Level::Debug, "net", "Stopping io_context"), 1u);
  EXPECT_EQ(logs.count(el::Level::Debug, "net", "Stop signal already sent"), 3u);
  EXPECT_TRUE(s.server.get_shared_state()->stop_signal_sent);
}

TEST(tcp_server, four_workers_serve_many_clients)
{
  running_server s;
  ASSERT_TRUE(s.init(ssl_support_t::autodetect));
  s.run(4);
  const auto port = s.server.get_binded_port();
  std::vector<std::future<int>> clients;
  for (int c = 0; c < 8; ++c)
    clients.push_back(std::async(std::launch::async, [port] {
      int ok = 0;
      for (int i = 0; i < 10; ++i)
        ok += plain_request(port, "GET /" + std::to_string(i) + " HTTP/1.1\r\n\r\n").find("\r\n\r\nhello") !=
              std::string::npos;
      return ok;
    }));
  const auto tls = tcptest::run("curl -sk -m 10 https://127.0.0.1:" + s.port() + "/");
  EXPECT_EQ(tls.out, "hello");
  for (auto &c : clients)
    EXPECT_EQ(c.get(), 10);
  EXPECT_GE(s.server.get_config_object().registered.load(), 80);
}
