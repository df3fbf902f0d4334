// An HTTP client that records what the wallet asks of it, and a factory that
// hands out such clients and keeps a pointer to each for the test to read.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hoxa/net/abstract_http_client.h"

namespace wallet_test
{
// One set_server call as the client saw it. An empty user means no login was passed, which stays
// distinct from a login whose username is empty; the password is empty in both when none was
// given.
struct server_call
{
  std::string host;
  std::string port;
  std::optional<std::string> user;
  std::string password;
  hoxa::net_utils::ssl_support_t support;
};

class fake_http_client : public hoxa::net_utils::http::abstract_http_client
{
public:
  using abstract_http_client::set_server;

  // The address is recorded before the answer, so refused proxies are in the list too.
  bool set_proxy(const std::string &address) override
  {
    proxies.push_back(address);
    return accept_proxy;
  }
  void set_server(std::string host, std::string port, std::optional<hoxa::net_utils::http::login> user,
                  hoxa::net_utils::ssl_options_t ssl_options) override
  {
    server_call call{std::move(host), std::move(port), std::nullopt, {}, ssl_options.support};
    if (user)
    {
      call.user = user->username;
      // Copied by pointer and length, so the bytes need no terminator and an embedded zero
      // survives.
      call.password.assign(user->password.data(), user->password.size());
    }
    servers.push_back(std::move(call));
  }
  // The parameter hides the field, hence this->.
  void set_auto_connect(bool auto_connect) override { this->auto_connect = auto_connect; }
  // Assigns and returns true: connecting succeeds even when no server was set.
  bool connect(std::chrono::milliseconds) override { return connected = true; }
  bool disconnect() override
  {
    // Counts calls, not transitions, so disconnecting an idle client adds one as well.
    ++disconnects;
    connected = false;
    return true;
  }
  bool is_connected(bool *ssl) override
  {
    // The caller may pass null; otherwise it reads false whatever ssl_options were recorded.
    if (ssl)
      *ssl = false;
    return connected;
  }
  bool invoke(std::string_view, std::string_view, std::string_view, std::chrono::milliseconds,
              const hoxa::net_utils::http::http_response_info **, const hoxa::net_utils::http::fields_list &) override
  {
    // Requests fail even while connected, and the response pointer is left unset.
    return false;
  }
  bool invoke_get(std::string_view, std::chrono::milliseconds, const std::string &,
                  const hoxa::net_utils::http::http_response_info **,
                  const hoxa::net_utils::http::fields_list &) override
  {
    return false;
  }
  bool invoke_post(std::string_view, const std::string &, std::chrono::milliseconds,
                   const hoxa::net_utils::http::http_response_info **,
                   const hoxa::net_utils::http::fields_list &) override
  {
    return false;
  }
  // Differs from the received count, so a mix-up of the two shows.
  std::uint64_t get_bytes_sent() const override { return 11; }
  std::uint64_t get_bytes_received() const override { return 22; }

  bool accept_proxy = true;
  bool connected = false;
  bool auto_connect = true;
  int disconnects = 0;
  std::vector<std::string> proxies;
  std::vector<server_call> servers;
};

class fake_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  // Keeps a reference, so the vector must outlive the factory.
  explicit fake_factory(std::vector<fake_http_client *> &made) : made(made) {}
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    auto client = std::make_unique<fake_http_client>();
    // The raw pointer is taken before ownership goes to the caller; it is valid only while that
    // client lives.
    made.push_back(client.get());
    return client;
  }

private:
  std::vector<fake_http_client *> &made;
};
} // namespace wallet_test
