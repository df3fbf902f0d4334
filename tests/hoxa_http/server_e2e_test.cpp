/*
 * Runs outside HTTP clients and raw sockets against a real server on loopback, inside the test
 * process. A test first calls start(), which binds a port, starts a worker and builds the URL from
 * the port that was bound. Requests then go out through curl or a Python script in a shell, or
 * through a plain socket where the closing of the connection itself matters. Results are checked
 * twice over: by the text the client saw, and by the stub's call counter, which tells whether the
 * request got past the login to the handler. The fixture stops the server after the test.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "crypto/random.h"
#include "stub_service.h"

namespace
{
struct command_result
{
  std::string out;
  int status = -1;
};

// Hands the command to the shell and drains its standard output before pclose, which waits for the
// child. Standard error is not captured, so callers add 2>&1 when they want it in the text. The
// status stays -1 if popen fails; otherwise it is the wait status from pclose, where 0 means a
// normal exit with code 0.
command_result run(const std::string &command)
{
  command_result result;
  FILE *p = popen(command.c_str(), "r");
  if (!p)
    return result;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), p)) > 0)
    result.out.append(buffer, n);
  result.status = pclose(p);
  return result;
}

// GoogleTest builds a new fixture for each test, so the port, the nonces and the call counter
// start afresh.
class Service : public ::testing::Test
{
protected:
  void start(bool with_login)
  {
    std::optional<hoxa::net_utils::http::login> user;
    if (with_login)
      user.emplace("user", hoxa::wipeable_string("pass"));
    // Port "0" lets the system choose a free port, so runs do not collide. "x" is the one allowed
    // origin, and the limits are 3 connections per public host, 25 per private host and 100 in
    // total.
    ASSERT_TRUE(m_service.init([](std::size_t n, std::uint8_t *out) { crypto::generate_random_bytes_thread_safe(n, out); },
                               "0", "127.0.0.1", "::1", false, true, {"x"}, std::move(user),
                               hoxa::net_utils::ssl_options_t(hoxa::net_utils::ssl_support_t::disabled), 3, 25, 100,
                               104857600));
    // With false, run returns while the one worker thread goes on serving; the test needs its own
    // thread to act as the client.
    m_service.run(1, false);
    // The port must be read after init, since the requested "0" says nothing about the one in use.
    m_url = "http://127.0.0.1:" + std::to_string(m_service.get_binded_port());
  }

  void TearDown() override
  {
    // The stop signal comes before deinit, so that the loop is told to end before the server is
    // torn down.
    m_service.send_stop_signal();
    m_service.deinit();
  }

  static std::string curl(const std::string &arguments)
  {
    // The -s and -S pair hides the progress meter but keeps error messages, which 2>&1 puts into
    // the returned text. A stuck request ends after 10 seconds. The exit status is dropped, so a
    // failure shows up as a text mismatch.
    return run("curl -s -S --max-time 10 " + arguments + " 2>&1").out;
  }

  stub::stub_service m_service;
  std::string m_url;
};

// The stub echoes the length of the request body, so this is the answer to the two bytes "{}".
const std::string echo2 = "{\"id\":0,\"jsonrpc\":\"2.0\",\"result\":{\"echo\":2}}";

TEST_F(Service, CurlDigestReachesTheService)
{
  start(true);
  EXPECT_EQ(echo2, curl("--digest -u user:pass -d '{}' " + m_url + "/json_rpc"));
  // The digest login takes two requests, but the unauthenticated first one gets its 401 before the
  // handler, so one call is counted.
  EXPECT_EQ(1u, m_service.calls());
  EXPECT_EQ("401", curl("-o /dev/null -w '%{http_code}' --digest -u user:wrong -d '{}' " + m_url + "/json_rpc"));
  // Still 1: the request with the wrong password never came to the handler.
  EXPECT_EQ(1u, m_service.calls());
}

TEST_F(Service, PythonRequestsSessionWithDigest)
{
  start(true);
  const command_result r =
      run(std::string(VORN_REF_PYTHON) + " " + E2E_CLIENT_SCRIPT + " requests " + m_url + "/json_rpc user pass 2>&1");
  EXPECT_EQ(0, r.status) << r.out;
  // Both requests end in 200, and the printed answer belongs to a seven-byte body.
  EXPECT_EQ("200 200\n{\"id\":0,\"jsonrpc\":\"2.0\",\"result\":{\"echo\":7}}\n", r.out);
  EXPECT_EQ(2u, m_service.calls());
}

TEST_F(Service, PythonHttpClientSeesTheChallenge)
{
  start(true);
  const command_result r = run(std::string(VORN_REF_PYTHON) + " " + E2E_CLIENT_SCRIPT + " challenge " + m_url + "/json_rpc 2>&1");
  EXPECT_EQ(0, r.status) << r.out;
  // The nonce differs from run to run, so the comparison stops right after its opening quote.
  const std::string prefix = "401 Unauthorized\nDigest qop=\"auth\",algorithm=MD5,realm=\"ostrel-rpc\",nonce=\"";
  ASSERT_EQ(prefix, r.out.substr(0, prefix.size())) << r.out;
  // A second challenge line offers MD5-sess beside plain MD5. The newline in front shows that it
  // is a line of its own.
  EXPECT_NE(std::string::npos, r.out.find("\nDigest qop=\"auth\",algorithm=MD5-sess,realm=\"ostrel-rpc\",nonce=\""));
  EXPECT_NE(std::string::npos, r.out.find("\",stale=false\n"));
}

TEST_F(Service, OptionsWithOriginNeedsNoLogin)
{
  start(true);
  // The origin "x" is the one start() allows. No credentials are sent although the server has a
  // login.
  const std::string out = curl("-i -X OPTIONS -H 'Origin: x' " + m_url + "/json_rpc");
  EXPECT_EQ(0u, out.find("HTTP/1.1 200 OK\r\nServer: Hoxa-based\r\nContent-Length: 0\r\n")) << out;
  EXPECT_NE(std::string::npos,
            out.find("Accept-Ranges: bytes\r\nAccess-Control-Allow-Origin: x\r\n"
                     "Access-Control-Expose-Headers: www-authenticate\r\n"
                     "Access-Control-Allow-Headers: Content-Type, Authorization, X-Requested-With\r\n"
                     "Access-Control-Allow-Methods: POST, PUT, GET, OPTIONS\r\n\r\n"))
      << out;
  // The preflight is answered by the server itself, without the handler.
  EXPECT_EQ(0u, m_service.calls());
}

TEST_F(Service, HeadShowsTheLengthWithoutABody)
{
  start(true);
  const std::string out = curl("-I --digest -u user:pass " + m_url + "/json_rpc");
  // With -I curl prints the head of the 401 as well as that of the final answer, so the last
  // status line marks the one to check.
  const std::size_t last = out.rfind("HTTP/1.1 ");
  ASSERT_NE(std::string::npos, last) << out;
  const std::string final_head = out.substr(last);
  // A HEAD request has no body, so the stub would answer {"echo":0}; that JSON text is 44 bytes
  // long, and its length is still announced.
  EXPECT_EQ(0u, final_head.find("HTTP/1.1 200 Ok\r\nServer: Hoxa-based\r\nContent-Length: 44\r\n")) << out;
  // The output ends with the blank line after the head, so no body followed.
  EXPECT_EQ("\r\n\r\n", final_head.substr(final_head.size() - 4));
}

TEST_F(Service, Http10AndConnectionClose)
{
  start(true);
  const std::string old = curl("-i --http1.0 --digest -u user:pass -d '{}' " + m_url + "/json_rpc");
  // Searched for anywhere, because the head of the 401 comes first in the output. The status line
  // says HTTP/1.1 even to a 1.0 client.
  EXPECT_NE(std::string::npos, old.find("HTTP/1.1 200 Ok\r\n")) << old;
  EXPECT_EQ(echo2, old.substr(old.size() - echo2.size()));

  // With a login each connection has its own nonce, so a client that closes
  // after every answer meets a fresh challenge each time.
  const std::string refused = curl("-i -H 'Connection: close' --digest -u user:pass -d '{}' " + m_url + "/json_rpc");
  EXPECT_EQ(0u, refused.find("HTTP/1.1 401 Unauthorized\r\n")) << refused;
  EXPECT_NE(std::string::npos, refused.find("Accept-Ranges: bytes\r\nConnection: close\r\nWWW-authenticate: ")) << refused;
  // The answer computed for the closed connection's nonce is reported as stale on the next
  // connection, not as a wrong password.
  EXPECT_NE(std::string::npos, refused.find(",stale=true\r\n")) << refused;
  // The one call is the HTTP/1.0 request; none of the closing attempts was let through.
  EXPECT_EQ(1u, m_service.calls());
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int connect_loopback(std::uint32_t port)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // A recv that waits longer than 5 seconds fails, so a silent server cannot hang the test.
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
  {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends one request and reads until the response head is complete; empty when the server closed.
std::string exchange(int fd)
{
  const std::string request = "GET /json_rpc HTTP/1.1\r\n\r\n";
  // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE could end
  // the whole test process.
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    return {};
  std::string answer;
  char buffer[2048];
  // Reading goes on through the body up to the closing tag of an HTML page. An answer without that
  // tag is read until the peer closes or the receive timeout strikes.
  while (answer.find("</html>") == std::string::npos)
  {
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0)
      break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  return answer;
}

TEST_F(Service, TwentyFiveLoopbackConnectionsThenTheNextIsClosed)
{
  start(true);
  std::vector<int> open;
  for (int i = 0; i < 25; ++i)
  {
    const int fd = connect_loopback(m_service.get_binded_port());
    ASSERT_GE(fd, 0);
    // The sockets stay open on purpose: only connections held at the same time add up to the limit
    // of 25.
    open.push_back(fd);
    EXPECT_EQ(0u, exchange(fd).find("HTTP/1.1 401 Unauthorized\r\n")) << i;
  }
  const int extra = connect_loopback(m_service.get_binded_port());
  ASSERT_GE(extra, 0);
  // Connecting still works for number 26; the refusal shows only in that no answer bytes arrive.
  EXPECT_EQ("", exchange(extra));
  ::close(extra);

  // One closed frees a place.
  ::close(open.back());
  // Taken off the list so the loop at the end does not close the same descriptor number twice,
  // when it may already belong to something else.
  open.pop_back();
  bool served = false;
  // The server notices the closed connection in its own time, so the test tries up to 50 times
  // with 20 ms between attempts.
  for (int attempt = 0; attempt < 50 && !served; ++attempt)
  {
    const int again = connect_loopback(m_service.get_binded_port());
    served = exchange(again).find("HTTP/1.1 401") == 0;
    ::close(again);
    if (!served)
      usleep(20000);
  }
  EXPECT_TRUE(served);
  for (const int fd : open)
    ::close(fd);
}

TEST_F(Service, ConnectionCloseWithoutLogin)
{
  start(false);
  const std::string closing = curl("-i -H 'Connection: close' -d '{}' " + m_url + "/json_rpc");
  // The echo follows directly after the blank line, so Connection: close is the last header field.
  EXPECT_NE(std::string::npos, closing.find("Accept-Ranges: bytes\r\nConnection: close\r\n\r\n" + echo2)) << closing;

  // The server closes after the answer: a second request on the socket finds it gone.
  const int fd = connect_loopback(m_service.get_binded_port());
  const std::string request = "GET /json_rpc HTTP/1.1\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(static_cast<ssize_t>(request.size()), ::send(fd, request.data(), request.size(), MSG_NOSIGNAL));
  std::string answer;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
    answer.append(buffer, static_cast<std::size_t>(n));
  // Zero means the server closed the connection in order; a timeout or a reset would give -1.
  EXPECT_EQ(0, n);
  const std::string echo0 = "{\"id\":0,\"jsonrpc\":\"2.0\",\"result\":{\"echo\":0}}";
  EXPECT_NE(std::string::npos, answer.find("Connection: close\r\n\r\n" + echo0)) << answer;
  // The body's position plus its length equals the size of the whole answer, so nothing follows
  // the JSON.
  EXPECT_EQ(answer.size(), answer.find(echo0) + echo0.size()) << answer;
  ::close(fd);
}

TEST_F(Service, WithoutLoginEveryRequestReachesTheService)
{
  start(false);
  EXPECT_EQ(echo2, curl("-d '{}' " + m_url + "/json_rpc"));
  EXPECT_EQ("404", curl("-o /dev/null -w '%{http_code}' " + m_url + "/missing"));
  // Two calls, because the stub also counts the path it answers with 404.
  EXPECT_EQ(2u, m_service.calls());
}
}  // namespace
