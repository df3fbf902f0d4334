/*
 * Runs real HTTP servers for the download tests and supplies small file helpers. nginx_server
 * builds a temporary directory holding certificates, configuration and document root, starts nginx
 * on it as a child process, and its constructor returns only once the plain and the TLS port are
 * both listening. Tests then place files with put and learn what was requested from access_log or
 * logged, which read the log nginx writes in that same directory. range_server starts a Python
 * script instead and takes its port from the first line the script prints.
 */
#include "nginx_server.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace dltest
{
std::string make_temp_dir()
{
  char name[] = "/tmp/vorn_download_XXXXXX";
  if (!mkdtemp(name))
    throw std::runtime_error("mkdtemp");
  return name;
}

std::string read_file(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::string &path, const std::string &content)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

nginx_server::nginx_server() : m_dir(make_temp_dir()), m_port(httptest::free_port()), m_tls_port()
{
  m_tls_port = httptest::free_port();
  m_ca = m_dir + "/ca.crt";
  const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  // mkdtemp creates the directory with mode 0700, so it is opened to 755 for an nginx worker that
  // runs as another user. The && chain stops at the first failing step.
  httptest::run("cd '" + m_dir + "' && chmod 755 . && mkdir www tmp && " +
                "openssl req -x509 " + ec + " -keyout ca.key -out ca.crt -days 2 -subj /CN=vorn-test-ca 2>/dev/null && "
                "openssl req " + ec + " -keyout server.key -out server.csr -subj /CN=localhost 2>/dev/null && "
                "printf 'subjectAltName=DNS:localhost\\nbasicConstraints=CA:FALSE\\n' > server.ext && "
                "openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2 "
                "-extfile server.ext 2>/dev/null");
  std::ofstream conf(m_dir + "/nginx.conf");
  conf << "worker_processes 1;\n"
       << "error_log " << m_dir << "/error.log;\n"
       << "pid " << m_dir << "/nginx.pid;\n"
       << "events { worker_connections 64; }\n"
       << "http {\n"
       << "  log_format ranges '$request_uri $status \"$http_range\"';\n"
       << "  access_log " << m_dir << "/access.log ranges;\n";
  // These paths default to places fixed when nginx was built, which an ordinary user may be unable
  // to write.
  for (const char *kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
    conf << "  " << kind << "_temp_path " << m_dir << "/tmp/" << kind << ";\n";
  // max_ranges 0 makes nginx ignore the Range field under /norange/ and answer with the whole
  // file.
  conf << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    root " << m_dir << "/www;\n"
       << "    location /norange/ { max_ranges 0; }\n  }\n"
       << "  server {\n    listen 127.0.0.1:" << m_tls_port << " ssl;\n    server_name localhost;\n"
       << "    ssl_certificate " << m_dir << "/server.crt;\n    ssl_certificate_key " << m_dir << "/server.key;\n"
       << "    root " << m_dir << "/www;\n  }\n"
       << "}\n";
  // Closing flushes the configuration to disk before nginx is started to read it.
  conf.close();
  // "daemon off" keeps nginx in the foreground. Otherwise it would detach and m_child would hold a
  // process that has already ended.
  m_child = std::make_unique<httptest::child>(std::vector<std::string>{
      "/usr/sbin/nginx", "-p", m_dir, "-c", m_dir + "/nginx.conf", "-g", "daemon off;"});
  if (!httptest::wait_listening(m_port, 10000) || !httptest::wait_listening(m_tls_port, 10000))
    throw std::runtime_error("nginx did not start: " + read_file(m_dir + "/error.log"));
}

nginx_server::~nginx_server()
{
  // nginx must stop before the directory it logs into is deleted.
  m_child.reset();
  httptest::run("rm -rf '" + m_dir + "'");
}

void nginx_server::put(const std::string &name, const std::string &content) const
{
  const std::string path = m_dir + "/www/" + name;
  // Capital X adds the execute bit to directories but not to plain files. The new file does not
  // exist yet, so it gets its own chmod after the write.
  httptest::run("mkdir -p \"$(dirname '" + path + "')\" && chmod -R a+rX '" + m_dir + "/www'");
  write_file(path, content);
  httptest::run("chmod a+r '" + path + "'");
}

std::string nginx_server::access_log() const { return read_file(m_dir + "/access.log"); }

bool nginx_server::logged(const std::string &line) const
{
  // 100 tries 50 ms apart give the 5 s limit. The search is for a substring, so part of a log line
  // is enough.
  for (int i = 0; i < 100; ++i)
  {
    if (access_log().find(line) != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// m_port is read from m_child, so m_child has to stay declared before it in the class.
range_server::range_server() : m_child({VORN_REF_PYTHON, RANGE_SERVER_SCRIPT}, true), m_port(m_child.read_line())
{
  if (m_port.empty())
    throw std::runtime_error("the range server did not start");
}
}  // namespace dltest
