// Files and peers for the TLS and socket tests: key files made by the openssl
// command, a one-thread TLS server over the options under test, shell runs.
#pragma once

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hoxa/net/net_ssl.h"

namespace tcptest
{
// Runs a shell command; its standard output and exit status.
struct command_result
{
  std::string out;
  int status;
};
command_result run(const std::string &command);

// A fresh directory under /tmp, removed with its files at the end.
class temp_dir
{
public:
  temp_dir();
  ~temp_dir();
  const std::string &path() const { return m_path; }
  std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

// Key material made once per test program by the openssl command: a CA, a
// server certificate for "localhost" signed by it, and a self-signed pair.
struct test_keys
{
  std::string dir;
  std::string ca_cert;
  std::string server_key, server_cert;
  std::string self_key, self_cert;
};
const test_keys &keys();

// SHA-256 fingerprint of a PEM certificate, from `openssl x509 -fingerprint`.
std::vector<std::uint8_t> fingerprint_of(const std::string &pem_path);

// Accepts connections on 127.0.0.1 and runs a server handshake on each with
// the given options; writes "hello\n" after a good one and then closes.
class tls_server
{
public:
  explicit tls_server(hoxa::net_utils::ssl_options_t options);
  ~tls_server();
  unsigned short port() const { return m_port; }
  int handshakes_ok() const { return m_ok.load(); }
  int handshakes_failed() const { return m_failed.load(); }

private:
  hoxa::net_utils::ssl_options_t m_options;
  boost::asio::ssl::context m_context;
  boost::asio::io_context m_io;
  boost::asio::ip::tcp::acceptor m_acceptor;
  unsigned short m_port = 0;
  std::atomic<int> m_ok{0}, m_failed{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Accepts on 127.0.0.1 and never answers; keeps the sockets open.
class silent_listener
{
public:
  silent_listener();
  ~silent_listener();
  unsigned short port() const { return m_port; }

private:
  boost::asio::io_context m_io;
  boost::asio::ip::tcp::acceptor m_acceptor;
  std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> m_sockets;
  unsigned short m_port = 0;
  std::thread m_thread;
  void accept_next();
};

// A client handshake from a fresh socket to 127.0.0.1:port.
bool client_handshake(const hoxa::net_utils::ssl_options_t &options, unsigned short port, const std::string &host,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
}  // namespace tcptest
