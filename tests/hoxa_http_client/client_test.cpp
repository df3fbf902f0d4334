// Requests as the client writes them, and its answers to 401, over the
// scripted socket.
#include <gtest/gtest.h>

#include <string>

#include "common/log_capture.h"
#include "fake_socket.h"
#include "common/free_seam.h"

namespace
{
using namespace std::chrono_literals;
using hoxa::net_utils::http::http_response_info;
using hoxa::net_utils::http::login;

// The zero length ends the response at the blank line, so the client waits for no body.
const std::string ok_empty = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
// The short fixed realm and nonce let the tests spell out the start of the Authorization field.
const std::string challenge =
    "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest qop=\"auth\",algorithm=MD5,realm=\"r\",nonce=\"n\"\r\n"
    "Content-Length: 0\r\n\r\n";

// Pins the field order: Host, Content-Length, then the caller's fields. Head and body go out as
// two separate writes.
TEST(HttpClient, RequestHeadByteForByte)
{
  test::scripted_client client;
  // The script holds the server's replies in order, one for each request the client sends.
  client.socket().script = {ok_empty};
  const http_response_info *info = nullptr;
  ASSERT_TRUE(client.invoke_post("/json_rpc", "{}", 1000ms, &info,
                                 {{"Content-Type", "application/json; charset=utf-8"}}));
  ASSERT_EQ(client.socket().writes.size(), 2u);
  EXPECT_EQ(client.socket().writes[0], "POST /json_rpc HTTP/1.1\r\n"
                                       "Host: 127.0.0.1\r\n"
                                       "Content-Length: 2\r\n"
                                       "Content-Type: application/json; charset=utf-8\r\n"
                                       "\r\n");
  EXPECT_EQ(client.socket().writes[1], "{}");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->m_status_code, 200);
}

// A head that outgrows its first block: the block that held the caller's key
// field is wiped before it is freed.
TEST(HttpClient, GrownHeadLeavesNoCopyOfItsFieldsInFreedMemory)
{
  if (!free_seam::available())
    GTEST_SKIP() << "the allocator belongs to a sanitizer";
  const std::string key = "a key the request head carries";
  // The key comes first and 3000 bytes of padding after it, so the head must grow when the key is
  // already in the buffer.
  const hoxa::net_utils::http::fields_list fields = {{"X-Api-Key", key}, {"X-Pad", std::string(3000, 'p')}};
  test::scripted_client client;
  client.socket().script = {ok_empty};
  // With room reserved, recording the writes does not reallocate the vector during the watch.
  client.socket().writes.reserve(4);
  // The needles in place: a temporary list would free its copies while watched.
  const std::vector<std::string> needles{key};
  free_seam::watch(needles);
  // The result is kept and asserted later, so that the watch covers just the request.
  const bool sent = client.invoke_post("/json_rpc", "{}", 1000ms, nullptr, fields);
  // Watching ends before the comparisons below, which build and free strings of their own that
  // contain the key. Index 0 is the count for the only needle.
  const std::size_t found = free_seam::stop().at(0);
  ASSERT_TRUE(sent);
  EXPECT_EQ(0u, found);
  ASSERT_EQ(client.socket().writes.size(), 2u);
  EXPECT_EQ(client.socket().writes[0], "POST /json_rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n"
                                       "X-Api-Key: " + key + "\r\nX-Pad: " + std::string(3000, 'p') + "\r\n\r\n");
}

TEST(HttpClient, EmptyBodyIsOneWriteWithLengthZero)
{
  test::scripted_client client;
  client.socket().script = {ok_empty};
  ASSERT_TRUE(client.invoke_get("/getheight", 1000ms));
  // No second write is made for an empty body, yet the length is still sent.
  ASSERT_EQ(client.socket().writes.size(), 1u);
  EXPECT_EQ(client.socket().writes[0], "GET /getheight HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
}

TEST(HttpClient, ExtraFieldsGoOutAsGivenAndHostNeverCarriesThePort)
{
  test::scripted_client client;
  client.set_server("node.example", "18081", std::nullopt, hoxa::net_utils::ssl_options_t{});
  // set_server drops the connection, so the fake socket is marked connected again to skip the
  // reconnect.
  client.socket().connected = true;
  client.socket().script = {ok_empty};
  ASSERT_TRUE(client.invoke("/a b", "PUT", "xyz", 1000ms, nullptr, {{"Host", "dup"}, {"X-A", ""}}));
  // The client neither escapes nor merges: the blank in the path stays, the caller's second Host
  // follows the client's own, and an empty value still gets its line. The port 18081 appears
  // nowhere.
  EXPECT_EQ(client.socket().writes[0], "PUT /a b HTTP/1.1\r\nHost: node.example\r\nContent-Length: 3\r\n"
                                       "Host: dup\r\nX-A: \r\n\r\n");
}

TEST(HttpClient, AutoConnect)
{
  {
    test::log_capture log("net.http:WARNING");
    test::scripted_client client;
    client.socket().connected = false;
    client.set_auto_connect(false);
    // A closed connection with automatic connecting turned off fails before the socket is touched,
    // with a warning as the only trace.
    EXPECT_FALSE(client.invoke_get("/", 1000ms));
    EXPECT_TRUE(client.socket().writes.empty());
    EXPECT_EQ(client.socket().connects, 0);
    EXPECT_EQ(log.count(el::Level::Warning, "net.http", "Auto connect attempt to 127.0.0.1:8080 disabled"), 1u);
  }
  {
    test::log_capture log("net.http:DEBUG");
    test::scripted_client client;
    client.socket().connected = false;
    client.socket().connect_result = false;
    EXPECT_FALSE(client.invoke_get("/", 1000ms));
    // One failed attempt ends the call; there is no second try, and no request bytes are written.
    EXPECT_EQ(client.socket().connects, 1);
    EXPECT_TRUE(client.socket().writes.empty());
    EXPECT_EQ(log.count(el::Level::Debug, "net.http", "Reconnecting..."), 1u);
    EXPECT_EQ(log.count(el::Level::Debug, "net.http", "Failed to connect to 127.0.0.1:8080"), 1u);
  }
  {
    test::scripted_client client;
    client.socket().connected = false;
    client.socket().script = {ok_empty};
    EXPECT_TRUE(client.invoke_get("/", 1000ms));
    // After one successful connect the same call goes on to send the request and read the reply.
    EXPECT_EQ(client.socket().connects, 1);
  }
}

// A true result means that a response was read, whatever its status. The 500 is passed on, and the
// 302 is not followed, which is why two calls make exactly two writes.
TEST(HttpClient, StatusIsTheCallersToJudge)
{
  test::scripted_client client;
  client.socket().script = {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 1\r\n\r\nx",
                            "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n"};
  const http_response_info *first = nullptr;
  ASSERT_TRUE(client.invoke_get("/", 1000ms, {}, &first));
  EXPECT_EQ(first->m_status_code, 500);
  EXPECT_EQ(first->m_body, "x");
  const http_response_info *second = nullptr;
  ASSERT_TRUE(client.invoke_get("/", 1000ms, {}, &second));
  // Both pointers lead to the same response object in the client. The second call overwrites the
  // first result, so callers must read or copy it before the next request.
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->m_status_code, 302);
  // The "x" of the earlier answer is gone; the body does not carry over.
  EXPECT_EQ(second->m_body, "");
  EXPECT_EQ(client.socket().writes.size(), 2u);
}

TEST(HttpClient, FailedReadingKeepsTheResponsePlace)
{
  test::scripted_client client;
  client.socket().script = {"HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n"};
  const http_response_info *info = nullptr;
  // A length that is not a number fails the call, and the caller's pointer is left as it was.
  EXPECT_FALSE(client.invoke_get("/", 1000ms, {}, &info));
  EXPECT_EQ(info, nullptr);
}

TEST(HttpClient, DigestRetryOnce)
{
  test::scripted_client client;
  client.set_server("127.0.0.1", "8080", login{"user", hoxa::wipeable_string("secret")},
                    hoxa::net_utils::ssl_options_t{});
  client.socket().connected = true;
  // The 401 is consumed inside the call: the client computes its answer and sends the request
  // again, and the caller sees only the 200.
  client.socket().script = {challenge, ok_empty};
  const http_response_info *info = nullptr;
  ASSERT_TRUE(client.invoke_post("/json_rpc", "{}", 1000ms, &info, {{"X-Extra", "1"}}));
  EXPECT_EQ(info->m_status_code, 200);
  // Head and body twice over, so the retried request is writes 2 and 3.
  ASSERT_EQ(client.socket().writes.size(), 4u);
  // A copy, because the expected retry is built from it below.
  const std::string first = client.socket().writes[0];
  EXPECT_EQ(first, "POST /json_rpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\nX-Extra: 1\r\n\r\n");
  const std::string &second = client.socket().writes[2];
  // Cutting the last two characters removes the CRLF of the blank line; the Authorization field
  // then follows the caller's fields as the last one of the head.
  const std::string prefix = first.substr(0, first.size() - 2) + "Authorization: Digest algorithm=MD5,nonce=\"n\",";
  EXPECT_EQ(second.compare(0, prefix.size(), prefix), 0) << second;
  // The cnonce is not predictable, so the test checks the text before it and the end of the head
  // but not the value.
  EXPECT_NE(second.find(",nc=00000001,cnonce=\""), std::string::npos);
  EXPECT_EQ(second.substr(second.size() - 5), "\"\r\n\r\n");
  EXPECT_EQ(client.socket().writes[3], "{}");

  // The next request carries the adopted challenge at once.
  client.socket().script = {ok_empty};
  ASSERT_TRUE(client.invoke_get("/", 1000ms));
  // The count for the same nonce rises from 1 to 2, which shows that the challenge was kept. Write
  // 4 is the whole GET, as it has no body.
  EXPECT_NE(client.socket().writes[4].find(",nc=00000002,"), std::string::npos);
}

TEST(HttpClient, DigestFailures)
{
  const std::string rejected = "Client has incorrect username/password for server requiring authentication";
  {
    // Refused again after the retry: exactly two requests.
    test::log_capture log("net.http:ERROR");
    test::scripted_client client;
    client.set_server("127.0.0.1", "8080", login{"user", hoxa::wipeable_string("bad")},
                      hoxa::net_utils::ssl_options_t{});
    client.socket().connected = true;
    // The 200 at the end is bait: a third request would receive it and make the call succeed.
    client.socket().script = {challenge, challenge, ok_empty};
    EXPECT_FALSE(client.invoke_get("/", 1000ms));
    EXPECT_EQ(client.socket().writes.size(), 2u);
    EXPECT_EQ(log.count(el::Level::Error, "net.http", rejected), 1u);
  }
  {
    // No login: one request.
    test::log_capture log("net.http:ERROR");
    test::scripted_client client;
    // Without credentials there is nothing to answer the challenge with, so the waiting 200 is not
    // fetched.
    client.socket().script = {challenge, ok_empty};
    EXPECT_FALSE(client.invoke_get("/", 1000ms));
    EXPECT_EQ(client.socket().writes.size(), 1u);
    EXPECT_EQ(log.count(el::Level::Error, "net.http", rejected), 1u);
  }
  {
    test::log_capture log("net.http:ERROR");
    test::scripted_client client;
    client.set_server("127.0.0.1", "8080", login{"user", hoxa::wipeable_string("pw")},
                      hoxa::net_utils::ssl_options_t{});
    client.socket().connected = true;
    // A 401 that offers only Basic cannot be answered with a digest. It gets its own message, so
    // it can be told from a wrong password.
    client.socket().script = {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                              "Content-Length: 0\r\n\r\n"};
    EXPECT_FALSE(client.invoke_get("/", 1000ms));
    EXPECT_EQ(client.socket().writes.size(), 1u);
    EXPECT_EQ(log.count(el::Level::Error, "net.http", "Bad server response for authentication"), 1u);
  }
}

TEST(HttpClient, SetServerDropsTheConnectionAndTheChallenge)
{
  test::scripted_client client;
  client.set_server("127.0.0.1", "8080", login{"user", hoxa::wipeable_string("secret")},
                    hoxa::net_utils::ssl_options_t{});
  client.socket().connected = true;
  client.socket().script = {challenge, ok_empty};
  ASSERT_TRUE(client.invoke_get("/", 1000ms));
  // The same login but another port: a nonce handed out by the old server must not be used with
  // the new one.
  client.set_server("127.0.0.1", "8081", login{"user", hoxa::wipeable_string("secret")},
                    hoxa::net_utils::ssl_options_t{});
  EXPECT_FALSE(client.is_connected());
  client.socket().script = {ok_empty};
  // The connected flag is not set by hand here, so the client connects by itself first.
  ASSERT_TRUE(client.invoke_get("/", 1000ms));
  // The request starts again without credentials, as on first contact.
  EXPECT_EQ(client.socket().writes.back().find("Authorization"), std::string::npos);
}

TEST(HttpClient, IsConnectedWritesTheFlagOnlyWhenConnected)
{
  test::scripted_client client;
  bool ssl = true;
  EXPECT_TRUE(client.is_connected(&ssl));
  EXPECT_FALSE(ssl);
  // A null pointer is accepted when only the connection state is wanted.
  EXPECT_TRUE(client.is_connected(nullptr));
  client.disconnect();
  // Set back to true after the earlier call cleared it, so that a write by the next call would be
  // noticed.
  ssl = true;
  EXPECT_FALSE(client.is_connected(&ssl));
  EXPECT_TRUE(ssl);
}
}  // namespace
