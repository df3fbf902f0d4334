/*
 * Supplies what the TLS tests share: shell commands, temporary directories, key files made with
 * the openssl tool, and small loopback peers. Each peer binds to port 0, publishes the port it was
 * given, and runs its own thread, which the destructor stops and joins. client_handshake() is the
 * matching client end for a single connection attempt.
 */
#include "tls_helpers.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace tcptest
{
// Captures standard output alone; callers that want error text add 2>&1. A command that did not
// exit normally, for instance one ended by a signal, gives status -1.
command_result run(const std::string &command)
{
  FILE *p = popen(command.c_str(), "r");
  if (!p)
    throw std::runtime_error("popen: " + command);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof(buf), p)) > 0;)
    out.append(buf, n);
  const int rc = pclose(p);
  return {out, WIFEXITED(rc) ? WEXITSTATUS(rc) : -1};
}

temp_dir::temp_dir()
{
  char templ[] = "/tmp/hoxa_tcp_XXXXXX";
  if (!mkdtemp(templ))
    throw std::runtime_error("mkdtemp");
  m_path = templ;
}

temp_dir::~temp_dir() { run("rm -rf '" + m_path + "'"); }

namespace
{
// Joins error output to the captured text, so the exception shows why the command failed.
void must(const std::string &command)
{
  const auto r = run(command + " 2>&1");
  if (r.status != 0)
    throw std::runtime_error("command failed: " + command + "\n" + r.out);
}
}  // namespace

const test_keys &keys()
{
  // Built on first use and then shared, so the openssl commands run once per process.
  // Initialisation of a function's static is thread-safe in C++.
  static const test_keys k = [] {
    // Static as well, because the directory is removed with this object and the returned paths
    // must stay valid after the lambda ends.
    static temp_dir dir;
    test_keys t;
    t.dir = dir.path();
    t.ca_cert = dir.file("ca.pem");
    t.server_key = dir.file("server.key");
    t.server_cert = dir.file("server.pem");
    t.self_key = dir.file("self.key");
    t.self_cert = dir.file("self.pem");
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    must("openssl req -x509" + ec + "-keyout " + dir.file("ca.key") + " -out " + t.ca_cert +
         " -days 2 -subj /CN=vorn-test-ca");
    must("openssl req" + ec + "-keyout " + t.server_key + " -out " + dir.file("server.csr") + " -subj /CN=localhost");
    {
      // The extension file gives the certificate its DNS name for host checks. The scope closes it
      // before openssl reads it.
      std::ofstream ext(dir.file("server.ext"));
      ext << "subjectAltName=DNS:localhost\n";
    }
    must("openssl x509 -req -in " + dir.file("server.csr") + " -CA " + t.ca_cert + " -CAkey " + dir.file("ca.key") +
         " -CAcreateserial -out " + t.server_cert + " -days 2 -extfile " + dir.file("server.ext"));
    must("openssl req -x509" + ec + "-keyout " + t.self_key + " -out " + t.self_cert +
         " -days 2 -subj /CN=self-signed");
    return t;
  }();
  return k;
}

std::vector<std::uint8_t> fingerprint_of(const std::string &pem_path)
{
  const auto r = run("openssl x509 -noout -fingerprint -sha256 -in " + pem_path);
  const auto eq = r.out.find('=');
  if (r.status != 0 || eq == std::string::npos)
    throw std::runtime_error("fingerprint of " + pem_path);
  std::vector<std::uint8_t> out;
  for (std::size_t i = eq + 1; i + 1 < r.out.size(); ++i)
  {
    if (!std::isxdigit(static_cast<unsigned char>(r.out[i])))
      continue;
    out.push_back(static_cast<std::uint8_t>(std::stoul(r.out.substr(i, 2), nullptr, 16)));
    // Together with the loop's own step this passes both digits. In "AB:CD", AB is taken at 0, the
    // colon at 2 is skipped and CD is taken at 3.
    ++i;
  }
  return out;
}

tls_server::tls_server(hoxa::net_utils::ssl_options_t options)
    : m_options(std::move(options)),
      m_context(m_options.create_context()),
      m_acceptor(m_io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0))
{
  m_port = m_acceptor.local_endpoint().port();
  // A blocking accept would keep the thread from seeing m_stop, and the destructor would hang in
  // join(). Instead it polls every 5 ms.
  m_acceptor.non_blocking(true);
  m_thread = std::thread([this] {
    while (!m_stop)
    {
      boost::system::error_code ec;
      boost::asio::ip::tcp::socket s(m_io);
      m_acceptor.accept(s, ec);
      if (ec)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      // The plain write and shutdown below should wait for completion, so the accepted socket is
      // set to blocking.
      s.non_blocking(false);
      boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(std::move(s), m_context);
      // Connections are served one after another, so a stalled client can hold up the next one, or
      // the destructor, for up to 5 seconds.
      if (m_options.handshake(m_io, stream, boost::asio::ssl::stream_base::server, {}, "",
                              std::chrono::seconds(5)))
      {
        ++m_ok;
        boost::asio::write(stream, boost::asio::buffer("hello\n", 6), ec);
        stream.shutdown(ec);
      }
      else
        ++m_failed;
      stream.next_layer().close(ec);
    }
  });
}

tls_server::~tls_server()
{
  m_stop = true;
  m_thread.join();
}

silent_listener::silent_listener()
    : m_acceptor(m_io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0))
{
  m_port = m_acceptor.local_endpoint().port();
  accept_next();
  m_thread = std::thread([this] { m_io.run(); });
}

void silent_listener::accept_next()
{
  auto s = std::make_unique<boost::asio::ip::tcp::socket>(m_io);
  auto *raw = s.get();
  // The sockets are kept so that connections stay open and silent. Holding pointers also keeps raw
  // valid when the vector grows.
  m_sockets.push_back(std::move(s));
  m_acceptor.async_accept(*raw, [this](const boost::system::error_code &ec) {
    if (!ec)
      accept_next();
  });
}

silent_listener::~silent_listener()
{
  // An accept is still pending, so run() would not return by itself without this stop.
  m_io.stop();
  m_thread.join();
}

bool client_handshake(const hoxa::net_utils::ssl_options_t &options, unsigned short port, const std::string &host,
                      std::chrono::milliseconds timeout)
{
  boost::asio::io_context io;
  // The client role matters: without key files in the options, no certificate is generated for
  // this context.
  auto context = options.create_context(boost::asio::ssl::stream_base::client);
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(io, context);
  stream.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), port});
  return options.handshake(io, stream, boost::asio::ssl::stream_base::client, {}, host, timeout);
}
}  // namespace tcptest
