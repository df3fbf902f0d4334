// Debian's SOCKS proxies and a JSON-RPC stub, each started by the test on a
// free port of 127.0.0.1 with a configuration of its own, and ended with it.
#pragma once

#include <memory>
#include <string>

#include "hoxa_http_client/servers.h"

namespace nettest
{
// microsocks, with a login when user is not empty.
class microsocks_proxy
{
public:
  explicit microsocks_proxy(const std::string &user = {}, const std::string &pass = {});
  const std::string &port() const { return m_port; }

private:
  std::string m_port;
  std::unique_ptr<httptest::child> m_child;
};

// dante's danted: SOCKS 4 and 5 without login.
class dante_proxy
{
public:
  dante_proxy();
  ~dante_proxy();
  const std::string &port() const { return m_port; }

private:
  std::string m_dir;
  std::string m_port;
  std::unique_ptr<httptest::child> m_child;
};

// `ssh -D` through an sshd of its own with fresh keys: SOCKS 4, 4a and 5.
class ssh_socks_proxy
{
public:
  ssh_socks_proxy();
  ~ssh_socks_proxy();
  const std::string &port() const { return m_port; }

private:
  std::string m_dir;
  std::string m_port;
  std::unique_ptr<httptest::child> m_sshd;
  std::unique_ptr<httptest::child> m_ssh;
};

// tests/net/jsonrpc_stub.py.
class jsonrpc_stub
{
public:
  jsonrpc_stub();
  const std::string &port() const { return m_port; }

private:
  httptest::child m_child;
  std::string m_port;
};
}  // namespace nettest
