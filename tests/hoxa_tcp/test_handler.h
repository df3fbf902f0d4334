// A small protocol handler for the server tests: answers each request that
// ends in an empty line with a fixed HTTP response and closes, or does what
// the test's hook says.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "hoxa/net/abstract_tcp_server2.h"

namespace tcptest
{
struct test_handler;
using test_connection = hoxa::net_utils::connection<test_handler>;

struct test_config
{
  std::mutex lock;
  std::vector<boost::weak_ptr<test_connection>> connections;
  std::atomic<int> registered{0}, released{0}, destroyed{0};
  std::string body = "hello";
  // Replaces the HTTP answer when set: gets the handler and the new bytes.
  std::function<bool(test_handler &, const std::string &)> on_recv;
  // Runs inside the release step when set.
  std::function<void()> on_release;

  // The newest connection that registered, or null.
  boost::shared_ptr<test_connection> last()
  {
    std::lock_guard<std::mutex> guard(lock);
    return connections.empty() ? nullptr : connections.back().lock();
  }
  std::size_t count()
  {
    std::lock_guard<std::mutex> guard(lock);
    return connections.size();
  }
};

struct test_handler
{
  using config_type = test_config;

  test_handler(hoxa::net_utils::i_service_endpoint *endpoint, test_config &config,
               hoxa::net_utils::connection_context_base &context)
      : endpoint(endpoint), config(config), context(context)
  {
  }
  ~test_handler() { ++config.destroyed; }

  void register_connection()
  {
    ++config.registered;
    auto *self = static_cast<test_connection *>(endpoint);
    std::lock_guard<std::mutex> guard(config.lock);
    config.connections.push_back(self->shared_from_this());
  }

  bool handle_recv(const void *data, std::size_t size)
  {
    const std::string chunk(static_cast<const char *>(data), size);
    if (config.on_recv)
      return config.on_recv(*this, chunk);
    received += chunk;
    if (received.find("\r\n\r\n") == std::string::npos)
      return true;
    std::string response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(config.body.size()) +
                           "\r\nConnection: close\r\n\r\n" + config.body;
    endpoint->do_send(hoxa::byte_slice(std::move(response)));
    return false;
  }

  void release_protocol()
  {
    ++config.released;
    if (config.on_release)
      config.on_release();
  }
  void handle_queued_callback() {}

  hoxa::net_utils::i_service_endpoint *endpoint;
  test_config &config;
  hoxa::net_utils::connection_context_base &context;
  std::string received;
};
}  // namespace tcptest

// Compiled once, in test_handler.cpp.
extern template class hoxa::net_utils::connection<tcptest::test_handler>;
extern template class hoxa::net_utils::boosted_tcp_server<tcptest::test_handler>;
