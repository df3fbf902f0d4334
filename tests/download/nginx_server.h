// Debian's nginx on free ports of 127.0.0.1, with its own configuration,
// files, access log (which records the Range field) and a certificate for
// "localhost" signed by a CA made with the openssl command.
#pragma once

#include <memory>
#include <string>

#include "hoxa_http_client/servers.h"

namespace dltest
{
class nginx_server
{
public:
  nginx_server();
  ~nginx_server();

  // Writes a file under the document root.
  void put(const std::string &name, const std::string &content) const;
  std::string http_url(const std::string &name) const { return "http://127.0.0.1:" + m_port + "/" + name; }
  std::string https_url(const std::string &host, const std::string &name) const
  {
    return "https://" + host + ":" + m_tls_port + "/" + name;
  }
  const std::string &ca_file() const { return m_ca; }
  std::string access_log() const;
  // nginx writes a request's line once the request ends, which can be after
  // the client has read the last byte: waits up to 5 s for it.
  bool logged(const std::string &line) const;

private:
  std::string m_dir;
  std::string m_port;
  std::string m_tls_port;
  std::string m_ca;
  std::unique_ptr<httptest::child> m_child;
};

// tests/download/range_server.py.
class range_server
{
public:
  range_server();
  std::string url(const std::string &path) const { return "http://127.0.0.1:" + m_port + path; }

private:
  httptest::child m_child;
  std::string m_port;
};

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &content);
std::string make_temp_dir();
}  // namespace dltest
