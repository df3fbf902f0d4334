// Outside servers for the live tests, all on 127.0.0.1: the scripted Python
// server, openssl s_server, and curl as the reference client.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace httptest
{
// A child process with a pipe on its standard input; closing that pipe, then
// SIGTERM, ends it.
class child
{
public:
  explicit child(const std::vector<std::string> &argv, bool capture_stdout = false);
  ~child();
  child(const child &) = delete;
  child &operator=(const child &) = delete;

  // The first line the child printed (when stdout was captured).
  std::string read_line();

private:
  pid_t m_pid = -1;
  int m_stdin = -1;
  int m_stdout = -1;
};

// tests/hoxa_http_client/fixture_server.py.
class fixture_server
{
public:
  fixture_server();
  const std::string &port() const { return m_port; }
  std::string url(const std::string &path) const { return "http://127.0.0.1:" + m_port + path; }

private:
  child m_child;
  std::string m_port;
};

// openssl s_server -www with the given protocol switch ("-tls1_2", "-tls1_3").
class openssl_server
{
public:
  openssl_server(const std::string &protocol, const std::string &cert, const std::string &key);
  const std::string &port() const { return m_port; }

private:
  std::string m_port;
  child m_child;
};

// Debian's apache2 in the foreground, serving "digest ok" at /index.txt
// behind mod_auth_digest, realm "vorn-test", with a password file made by
// htdigest for the given user and password.
class apache_server
{
public:
  apache_server(const std::string &user, const std::string &password);
  ~apache_server();
  const std::string &port() const { return m_port; }

private:
  std::string m_dir;
  std::string m_port;
  std::unique_ptr<child> m_child;
};

// A port nothing listens on right now.
std::string free_port();
// Waits until something accepts on the port; false after the time.
bool wait_listening(const std::string &port, int milliseconds);
// What `curl -s -o file url` stores.
std::string curl_body(const std::string &url);
// The whole standard output of a shell command.
std::string run(const std::string &command);
}  // namespace httptest
