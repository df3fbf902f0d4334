// The client and its socket against outside servers on 127.0.0.1: the
// scripted Python server (with curl as the reference reader) and openssl
// s_server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "hoxa/net/http_client.h"
#include "hoxa/net/net_helper.h"
#include "hoxa_tcp/tls_helpers.h"
#include "servers.h"

namespace
{
using namespace std::chrono_literals;
using hoxa::net_utils::blocked_mode_client;
using hoxa::net_utils::ssl_options_t;
using hoxa::net_utils::ssl_support_t;
using hoxa::net_utils::http::http_response_info;
using hoxa::net_utils::http::http_simple_client;
using hoxa::net_utils::http::login;

// The server process starts on the first call and is shared by the tests in this binary that ask
// for it, until the static is destroyed at exit. What it counts therefore carries over from test
// to test, so a test should compare with a value it read itself and not with a fixed number.
httptest::fixture_server &server()
{
  static httptest::fixture_server instance;
  return instance;
}

// TLS is switched off here because the fixture server speaks plain HTTP. No test calls connect on
// the client: the first invoke opens the connection to the address given here.
void point_at(http_simple_client &client, std::optional<login> user = std::nullopt)
{
  client.set_server("127.0.0.1", server().port(), std::move(user), ssl_options_t{ssl_support_t::disabled});
}

// Eight fixtures in three ways of cutting the answer make 24 rounds, each with a fresh client so
// that no connection state carries over.
TEST(LiveClient, BodiesMatchCurl)
{
  const std::vector<std::string> names = {"length",     "length_zero", "chunked",    "close",
                                          "status_204", "status_304",  "status_404", "gzip"};
  for (const auto &name : names)
    for (const char *mode : {"whole", "split", "bytes"})
    {
      const std::string path = "/fixture/" + name + "?mode=" + mode;
      http_simple_client client;
      point_at(client);
      const http_response_info *info = nullptr;
      ASSERT_TRUE(client.invoke_get(path, 5000ms, {}, &info)) << path;
      ASSERT_NE(info, nullptr);
      // curl_body runs curl without an option to decode or to fail on an error status. The gzip
      // fixture is thus compared as the raw compressed bytes, and status_404 by the body sent with
      // it.
      EXPECT_EQ(info->m_body, httptest::curl_body(server().url(path))) << path;
    }
}

TEST(LiveClient, InformationalStatusEndsTheReading)
{
  // curl skips past a 1xx answer; this client reports it.
  http_simple_client client;
  point_at(client);
  const http_response_info *info = nullptr;
  // The invoke counts as a success although 100 is not a final status, so a caller has to look at
  // m_status_code and not just at the return value.
  ASSERT_TRUE(client.invoke_get("/fixture/informational", 5000ms, {}, &info));
  EXPECT_EQ(info->m_status_code, 100);
  EXPECT_EQ(info->m_body, "");
  EXPECT_FALSE(client.is_connected());
}

// Eleven malformed or unsupported answers, each sent whole and byte by byte. The verdict must not
// depend on where the reads fall, and a refusal must drop the connection, since the reader no
// longer knows where the next answer would begin.
TEST(LiveClient, RefusedResponses)
{
  for (const char *name : {"length_12a", "length_negative", "gzip_chunked", "chunk_extension", "trailer", "multipart",
                           "no_rule", "status_99", "status_1000", "continued_line", "no_minor"})
    for (const char *mode : {"whole", "bytes"})
    {
      http_simple_client client;
      point_at(client);
      EXPECT_FALSE(client.invoke_get(std::string("/fixture/") + name + "?mode=" + mode, 5000ms)) << name;
      EXPECT_FALSE(client.is_connected()) << name;
    }
}

TEST(LiveClient, KeepsTheConnectionAndDropsItAfterAnOverlongBody)
{
  http_simple_client client;
  point_at(client);
  const http_response_info *info = nullptr;
  ASSERT_TRUE(client.invoke_get("/count", 5000ms, {}, &info));
  // The answer of /count is a number that stays the same for requests on one connection and goes
  // up by one with a new one. That makes reuse visible from the server's side, without relying on
  // is_connected.
  const int before = std::stoi(info->m_body);
  ASSERT_TRUE(client.invoke_get("/count", 5000ms, {}, &info));
  EXPECT_EQ(std::stoi(info->m_body), before);

  // An overlong body is still a success: the caller gets the announced part, "hello", and the
  // price is the connection, which cannot be reused with unread surplus in it.
  ASSERT_TRUE(client.invoke_get("/fixture/overlong", 5000ms, {}, &info));
  EXPECT_EQ(info->m_body, "hello");
  EXPECT_FALSE(client.is_connected());
  // The surplus was never read as this answer: a new connection carries it.
  ASSERT_TRUE(client.invoke_get("/count", 5000ms, {}, &info));
  EXPECT_EQ(info->m_status_code, 200);
  // Exactly one more than before: the two /count calls and the overlong request shared a
  // connection, and this call opened the next one by itself.
  EXPECT_EQ(std::stoi(info->m_body), before + 1);
}

// A hostile server's header block and chunk-size lines are capped: past the cap
// the request fails and the connection is dropped, however the server goes on.
TEST(LiveClient, HostileLinesAreCapped)
{
  // Checks the fixture first: curl must accept the longest header block, so that a refusal further
  // down comes from the client's cap and not from a broken answer.
  EXPECT_EQ(httptest::curl_body(server().url("/hostile?kind=header&size=100000")), "ok");
  struct row
  {
    const char *kind;
    std::size_t size;
    bool accepted;
  };
  // The header cap is pinned to the byte, with 100000 accepted and 100001 refused. For a
  // chunk-size line the rows leave a gap: 60 passes, 62 fails and 61 is not tried. The 4000000
  // rows stand for a server that goes on far past the cap.
  const std::vector<row> rows = {
      // curl takes the longest header block allowed here.
      {"header", 100000, true}, {"header", 100001, false}, {"header", 4000000, false},
      {"chunk", 60, true},      {"chunk", 62, false},      {"chunk", 4000000, false},
      {"last", 60, true},       {"last", 4000000, false},
  };
  for (const row &r : rows)
    for (const char *mode : {"whole", "split"})
    {
      const std::string path =
          std::string("/hostile?kind=") + r.kind + "&size=" + std::to_string(r.size) + "&mode=" + mode;
      http_simple_client client;
      point_at(client);
      const http_response_info *info = nullptr;
      EXPECT_EQ(client.invoke_get(path, 5000ms, {}, &info), r.accepted) << path;
      // One flag serves for both checks: an accepted answer keeps the connection open, a refused
      // one drops it.
      EXPECT_EQ(client.is_connected(), r.accepted) << path;
      // After a refusal info may still be null, so the body is looked at just for the accepted
      // rows.
      if (r.accepted)
      {
        EXPECT_EQ(info->m_body, "ok") << path;
      }
    }
}

TEST(LiveClient, ConnectionCloseDisconnects)
{
  http_simple_client client;
  point_at(client);
  ASSERT_TRUE(client.invoke_get("/fixture/close", 5000ms));
  EXPECT_FALSE(client.is_connected());
  // The second request needs no new set_server: the client keeps the address and reconnects on its
  // own after the server's close.
  ASSERT_TRUE(client.invoke_get("/fixture/length", 5000ms));
  EXPECT_TRUE(client.is_connected());
}

// The server sends back the request bytes it received, so the comparison pins the exact wire form:
// the order Host, Content-Length, then the caller's headers, and a Host value without the port.
TEST(LiveClient, RequestAsTheServerSawIt)
{
  http_simple_client client;
  point_at(client);
  const http_response_info *info = nullptr;
  ASSERT_TRUE(client.invoke_post("/echo", "{}", 5000ms, &info, {{"Content-Type", "application/json; charset=utf-8"}}));
  EXPECT_EQ(info->m_body, "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n"
                          "Content-Type: application/json; charset=utf-8\r\n\r\n{}");
  // The echoed body is the whole request, so its size must equal the client's counter. Here that
  // is 106 bytes of head and 2 of body, 108 together, which shows that both parts are counted.
  EXPECT_EQ(client.get_bytes_sent(), info->m_body.size());
}

TEST(LiveClient, DigestAgainstThePythonServer)
{
  {
    http_simple_client client;
    point_at(client, login{"user", hoxa::wipeable_string("secret")});
    const http_response_info *info = nullptr;
    // A single invoke covers the whole exchange: the caller sees the final 200 and not the
    // challenge that came before it.
    ASSERT_TRUE(client.invoke_get("/digest/a", 5000ms, {}, &info));
    EXPECT_EQ(info->m_status_code, 200);
    EXPECT_EQ(info->m_body, "authorized");
    // The adopted challenge serves the next request too.
    ASSERT_TRUE(client.invoke_post("/digest/b", "x", 5000ms, &info));
    EXPECT_EQ(info->m_body, "authorized");
  }
  {
    test::log_capture log("net.http:ERROR");
    http_simple_client client;
    point_at(client, login{"user", hoxa::wipeable_string("wrong")});
    // Wrong credentials make the invoke itself fail instead of handing a 401 to the caller. The
    // message must appear once, so the client may not keep retrying with the same password.
    EXPECT_FALSE(client.invoke_get("/digest/a", 5000ms));
    EXPECT_EQ(log.count(el::Level::Error, "net.http",
                        "Client has incorrect username/password for server requiring authentication"),
              1u);
  }
}

TEST(LiveClient, DigestAgainstApache)
{
  // The same user and password go to htdigest and to the client below, blanks included. An
  // independent server checks the digest here, so a mistake shared by the client and the Python
  // script would still show.
  httptest::apache_server apache("user", "Circle Of Life");
  {
    http_simple_client client;
    client.set_server("127.0.0.1", apache.port(), login{"user", hoxa::wipeable_string("Circle Of Life")},
                      ssl_options_t{ssl_support_t::disabled});
    const http_response_info *info = nullptr;
    ASSERT_TRUE(client.invoke_get("/index.txt", 5000ms, {}, &info));
    EXPECT_EQ(info->m_status_code, 200);
    EXPECT_EQ(info->m_body, "digest ok");
    // The repeat on the same client shows that the login keeps working after the first exchange,
    // as the /digest/b request does against the Python server.
    ASSERT_TRUE(client.invoke_get("/index.txt", 5000ms, {}, &info));
    EXPECT_EQ(info->m_status_code, 200);
  }
  {
    test::log_capture log("net.http:ERROR");
    http_simple_client client;
    client.set_server("127.0.0.1", apache.port(), login{"user", hoxa::wipeable_string("wrong")},
                      ssl_options_t{ssl_support_t::disabled});
    EXPECT_FALSE(client.invoke_get("/index.txt", 5000ms));
    EXPECT_EQ(log.count(el::Level::Error, "net.http",
                        "Client has incorrect username/password for server requiring authentication"),
              1u);
  }
}

// Catches the four-argument set_server that the URL overload ends in, and stores host and port
// instead of applying them. The using line is needed because the override hides the base overloads
// of the same name; without it the two-argument call in the test would not compile. The value
// "unset" left in place means the override was not reached.
class recording_client : public http_simple_client
{
public:
  using http_simple_client::set_server;
  void set_server(std::string host, std::string port, std::optional<login>, ssl_options_t) override
  {
    m_host = std::move(host);
    m_port = std::move(port);
  }
  std::string m_host = "unset", m_port = "unset";
};

TEST(ClientInterface, SetServerFromUrl)
{
  struct row
  {
    const char *url;
    const char *host;
    const char *port;
  };
  // An explicit port wins over the scheme, so https with :18081 gives 18081 and not 443. Without a
  // port only lower-case http and https supply one; no scheme, "HTTP" and "ftp" give "0" and still
  // count as parsed.
  const std::vector<row> rows = {
      {"http://127.0.0.1", "127.0.0.1", "80"},
      {"https://node.example/json_rpc", "node.example", "443"},
      {"https://node.example:18081", "node.example", "18081"},
      {"http://node.example:8443/path?q=1", "node.example", "8443"},
      {"node.example", "node.example", "0"},
      {"HTTP://node.example", "node.example", "0"},
      {"ftp://node.example", "node.example", "0"},
  };
  for (const auto &r : rows)
  {
    recording_client client;
    ASSERT_TRUE(client.set_server(r.url, std::nullopt)) << r.url;
    EXPECT_EQ(client.m_host, r.host) << r.url;
    EXPECT_EQ(client.m_port, r.port) << r.url;
  }

  test::log_capture log("net.http:ERROR");
  recording_client client;
  // 65536 is one past the largest TCP port, 65535. The parse must fail before the four-argument
  // overload is called, which the untouched m_host proves.
  EXPECT_FALSE(client.set_server("http://node.example:65536", std::nullopt));
  EXPECT_EQ(client.m_host, "unset");
  EXPECT_EQ(log.count(el::Level::Error, "net.http", "failed to parse url: http://node.example:65536"), 1u);
}

TEST(ClientInterface, DefaultProxyIsRefused)
{
  http_simple_client client;
  // The calls go through the abstract base, the way code that knows just the interface would make
  // them. The empty address is refused like a real one, so false here does not mean a malformed
  // address.
  hoxa::net_utils::http::abstract_http_client &base = client;
  EXPECT_FALSE(base.set_proxy(""));
  EXPECT_FALSE(base.set_proxy("socks5://127.0.0.1:9050"));
}

// Sends the request and reads until the peer closes; "<...>" on a failure.
std::string request_through(blocked_mode_client &socket, const std::string &request)
{
  std::string all, piece;
  if (!socket.send(request, 5000ms))
    return "<send failed>";
  // Ends only on a failure or on the peer's close, so the request must be one after which the
  // server closes. With a connection kept open the last recv would run into its five seconds and
  // the result would be "<recv failed>". Each recv has to replace the content of piece: if it
  // appended, piece would never be empty again.
  for (;;)
  {
    if (!socket.recv(piece, 5000ms))
      return "<recv failed>";
    if (piece.empty())
      return all;
    all += piece;
  }
}

TEST(BlockingSocket, PlainServer)
{
  blocked_mode_client socket;
  socket.set_ssl(ssl_options_t{ssl_support_t::disabled});
  ASSERT_TRUE(socket.connect("127.0.0.1", server().port(), 5000ms));
  // Starts as the opposite of the expected value, so the check below passes only if is_connected
  // really writes to it.
  bool ssl = true;
  EXPECT_TRUE(socket.is_connected(&ssl));
  EXPECT_FALSE(ssl);
  const std::string answer = request_through(socket, "GET /fixture/close HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
  // The answer ends with the peer's close (true and empty), and the flag stays set.
  EXPECT_EQ(answer, "HTTP/1.1 200 OK\r\nConnection: Close\r\n\r\nbody until the server closes");
  EXPECT_TRUE(socket.is_connected());
  // The request is 29 bytes of request line, 19 of Content-Length line and 2 for the blank line,
  // 50 in all.
  EXPECT_EQ(socket.get_bytes_sent(), 50u);
  EXPECT_EQ(socket.get_bytes_received(), answer.size());
  EXPECT_TRUE(socket.disconnect());
  EXPECT_FALSE(socket.is_connected());
  // A second disconnect on a closed socket still reports success, so callers may disconnect
  // without asking first.
  EXPECT_TRUE(socket.disconnect());
}

// The client's own socket, found among this process's descriptors by the
// peer port it is connected to.
int nodelay_towards(unsigned short peer_port)
{
  // Tries descriptor numbers one by one, as the client does not expose its socket. getpeername
  // fails for descriptors that are closed, not sockets or not connected, and those are skipped. A
  // listening socket has no peer, and an accepted one has the client's port as its peer port, so
  // neither is mistaken for the client's end.
  for (int fd = 0; fd < 4096; ++fd)
  {
    sockaddr_in peer{};
    socklen_t size = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0 || peer.sin_family != AF_INET ||
        ntohs(peer.sin_port) != peer_port)
      continue;
    // Starts at -1, the same value that stands for "not found" or "not readable", so a failure
    // cannot be confused with 0 for Nagle still on.
    int on = -1;
    socklen_t on_size = sizeof(on);
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &on_size) != 0)
      return -1;
    return on;
  }
  return -1;
}

// A request goes out in two sends (head, body): with Nagle's algorithm on, the
// body would wait for the server's delayed acknowledgement.
TEST(BlockingSocket, PlainConnectionSwitchesNagleOff)
{
  tcptest::silent_listener listener;
  blocked_mode_client socket;
  socket.set_ssl(ssl_options_t{ssl_support_t::disabled});
  ASSERT_TRUE(socket.connect("127.0.0.1", std::to_string(listener.port()), 5000ms));
  EXPECT_EQ(nodelay_towards(listener.port()), 1);
}

// milliseconds::max added to the current time exceeds what the clock can hold. A deadline that
// wrapped around would lie in the past and the call would time out at once, so success of connect,
// send and recv shows that the sum is clamped.
TEST(BlockingSocket, TimeoutsSaturateInsteadOfOverflowing)
{
  blocked_mode_client socket;
  socket.set_ssl(ssl_options_t{ssl_support_t::disabled});
  ASSERT_TRUE(socket.connect("127.0.0.1", server().port(), std::chrono::milliseconds::max()));
  ASSERT_TRUE(socket.send("GET /fixture/close HTTP/1.1\r\n\r\n", std::chrono::milliseconds::max()));
  std::string piece;
  ASSERT_TRUE(socket.recv(piece, std::chrono::milliseconds::max()));
  // Compares just the first 15 characters, the length of "HTTP/1.1 200 OK", because one recv may
  // return only part of the answer.
  EXPECT_EQ(piece.compare(0, 15, "HTTP/1.1 200 OK"), 0);
}

TEST(BlockingSocket, AutodetectFallsBackOnceAndStaysPlain)
{
  test::log_capture log("net:ERROR");
  blocked_mode_client socket;
  // No set_ssl call here: a new socket starts in autodetect mode. The handshake fails against the
  // plain server, and connect still succeeds by connecting again without TLS.
  ASSERT_TRUE(socket.connect("127.0.0.1", server().port(), 1000ms));
  bool ssl = true;
  EXPECT_TRUE(socket.is_connected(&ssl));
  EXPECT_FALSE(ssl);
  // The same answer as in PlainServer: 38 bytes of head and 28 of body. Nothing of the failed
  // handshake may be mixed into it.
  EXPECT_EQ(request_through(socket, "GET /fixture/close HTTP/1.1\r\n\r\n").size(), 66u);
  // The second connect must remember the fallback. If it tried TLS again, the message would be
  // logged twice and the count below would be 2.
  ASSERT_TRUE(socket.connect("127.0.0.1", server().port(), 1000ms));
  EXPECT_EQ(log.count(el::Level::Error, "net",
                      "SSL handshake failed on an autodetect connection, reconnecting without SSL"),
            1u);
}

TEST(BlockingSocket, SilentPeerTimesOut)
{
  tcptest::silent_listener listener;
  blocked_mode_client socket;
  socket.set_ssl(ssl_options_t{ssl_support_t::disabled});
  ASSERT_TRUE(socket.connect("127.0.0.1", std::to_string(listener.port()), 5000ms));
  std::string piece;
  // Taken after connect, so the lower bound measures the wait in recv alone: it may not give up
  // before its 200 ms are over.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(socket.recv(piece, 200ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  // A timeout clears the connected state, unlike the peer's orderly close in PlainServer, which
  // leaves the flag set.
  EXPECT_FALSE(socket.is_connected());
}

TEST(BlockingSocket, RecvAfterShutdownFailsAtOnce)
{
  tcptest::silent_listener listener;
  blocked_mode_client socket;
  socket.set_ssl(ssl_options_t{ssl_support_t::disabled});
  ASSERT_TRUE(socket.connect("127.0.0.1", std::to_string(listener.port()), 5000ms));
  EXPECT_TRUE(socket.shutdown());
  std::string piece;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(socket.recv(piece, 5000ms));
  // The limit of one second is far below the five given to recv, so the failure comes from the
  // shutdown and not from the timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  EXPECT_FALSE(socket.is_connected());
}

TEST(BlockingSocket, ConnectFailures)
{
  test::log_capture log("net:DEBUG");
  blocked_mode_client socket;
  socket.set_ssl(ssl_options_t{ssl_support_t::disabled});
  // free_port has closed its socket again, so nothing listens there and the connection is refused.
  EXPECT_FALSE(socket.connect("127.0.0.1", httptest::free_port(), 5000ms));
  EXPECT_FALSE(socket.is_connected());

  // The connector throws instead of returning a future. connect must turn that into false and not
  // let the exception out to its caller, even though the server it was asked for is running.
  socket.use_connector([](const std::string &, const std::string &, boost::asio::steady_timer &)
                           -> boost::unique_future<boost::asio::ip::tcp::socket> {
    throw std::runtime_error("no endpoint");
  });
  EXPECT_FALSE(socket.connect("127.0.0.1", server().port(), 5000ms));
  // The capture was opened before both attempts, so the count of one covers the refused port and
  // the throwing connector together.
  EXPECT_EQ(log.count(el::Level::Debug, "net", "Some fatal problems."), 1u);
}

// The counterpart of the autodetect test: with TLS set to enabled the failed handshake is final,
// and there is no second, plain connection.
TEST(BlockingSocket, EnabledTlsAgainstAPlainServerFails)
{
  test::log_capture log("net:WARNING");
  blocked_mode_client socket;
  socket.set_ssl(ssl_options_t{ssl_support_t::enabled});
  EXPECT_FALSE(socket.connect("127.0.0.1", server().port(), 1000ms));
  EXPECT_EQ(log.count(el::Level::Warning, "net", "Failed to establish SSL connection"), 1u);
}

// Verification accepts only chains that end in the test CA file, so the handshake succeeds or
// fails by the certificate the server was started with.
ssl_options_t trusting_test_ca(ssl_support_t support)
{
  ssl_options_t options{support};
  options.ca_file = tcptest::keys().ca_cert;
  options.verification = hoxa::net_utils::ssl_verification_mode_t::user_ca_chain;
  return options;
}

TEST(BlockingSocket, OpensslServerTls12)
{
  httptest::openssl_server tls("-tls1_2", tcptest::keys().server_cert, tcptest::keys().server_key);
  // Autodetect must keep TLS when the handshake works; the plain fallback is for failures. Both
  // modes therefore have to report ssl as true.
  for (ssl_support_t support : {ssl_support_t::enabled, ssl_support_t::autodetect})
  {
    blocked_mode_client socket;
    socket.set_ssl(trusting_test_ca(support));
    ASSERT_TRUE(socket.connect("localhost", tls.port(), 5000ms));
    bool ssl = false;
    EXPECT_TRUE(socket.is_connected(&ssl));
    EXPECT_TRUE(ssl);
    // With -www s_server answers with a status page that names the negotiated protocol, so the
    // version is read from the server's side. The two blanks before the colon belong to that
    // page's layout.
    EXPECT_NE(request_through(socket, "GET / HTTP/1.0\r\n\r\n").find("Protocol  : TLSv1.2"), std::string::npos);
  }
}

TEST(BlockingSocket, OpensslServerTls13NeedsItsOwnContext)
{
  httptest::openssl_server tls("-tls1_3", tcptest::keys().server_cert, tcptest::keys().server_key);
  {
    // A fresh socket (autodetect, its default context) gets no TLS session here.
    blocked_mode_client socket;
    // connect returns true although the server speaks only TLS 1.3: the fallback needs no more
    // than a TCP connection. A caller in autodetect mode has to ask is_connected for the ssl flag
    // to learn what it got.
    ASSERT_TRUE(socket.connect("localhost", tls.port(), 5000ms));
    bool ssl = true;
    EXPECT_TRUE(socket.is_connected(&ssl));
    EXPECT_FALSE(ssl);
  }
  {
    blocked_mode_client socket;
    // set_ssl replaces the default context with one made from these options, and with that the
    // same server completes a TLS 1.3 handshake.
    socket.set_ssl(trusting_test_ca(ssl_support_t::enabled));
    ASSERT_TRUE(socket.connect("localhost", tls.port(), 5000ms));
    EXPECT_NE(request_through(socket, "GET / HTTP/1.0\r\n\r\n").find("Protocol  : TLSv1.3"), std::string::npos);
  }
}

TEST(BlockingSocket, EnabledTlsWithARefusedCertificateFails)
{
  test::log_capture log("net:WARNING");
  // Protocol and client options are the same as in OpensslServerTls12, where the connection
  // succeeds; the server's certificate is the difference that must make it fail.
  httptest::openssl_server tls("-tls1_2", tcptest::keys().self_cert, tcptest::keys().self_key);
  blocked_mode_client socket;
  socket.set_ssl(trusting_test_ca(ssl_support_t::enabled));
  EXPECT_FALSE(socket.connect("localhost", tls.port(), 5000ms));
  EXPECT_FALSE(socket.is_connected());
  EXPECT_EQ(log.count(el::Level::Warning, "net", "Failed to establish SSL connection"), 1u);
}
}  // namespace
