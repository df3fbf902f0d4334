/*
 * Drives HTTP conversations through the connection handlers in memory: a test feeds raw bytes to
 * handle_recv, the handler parses them and calls the stub service, and the test compares the
 * recorded requests, the parser state, the log and the exact bytes sent. In these tests state 0
 * means waiting for a request line, 1 reading header lines, 2 waiting for body bytes and 4
 * refusing further input. Config, endpoint and service outlive the handlers built on them, so
 * loops clear what the previous row left. Later tests cover connection limits, static files and
 * the real connection context.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "handler_test_util.h"
#include "hoxa/string_tools.h"

namespace
{
using namespace handler_test;
using hoxa::net_utils::http::http_method_get;
using hoxa::net_utils::http::http_method_head;
using hoxa::net_utils::http::http_method_options;
using hoxa::net_utils::http::http_method_post;

// Must equal the stub service's body byte for byte; its length also feeds the expected
// Content-Length.
const std::string json_body = "{\"id\":0,\"jsonrpc\":\"2.0\",\"result\":{}}";

// extra_lines lands between Accept-Ranges and the blank line, so each line in it must bring its
// own "\r\n".
std::string ok_json_response(const std::string &extra_lines = "")
{
  return "HTTP/1.1 200 Ok\r\nServer: Hoxa-based\r\nContent-Length: " + std::to_string(json_body.size()) +
         "\r\nContent-Type: application/json\r\nLast-Modified: DATE\r\nAccept-Ranges: bytes\r\n" + extra_lines +
         "\r\n" + json_body;
}

class Handler : public ::testing::Test
{
protected:
  Handler()
  {
    m_config.m_phandler = &m_service;
    reset_handler();
  }

  // The new handler is built before the assignment destroys the old one. Tests that need the old
  // one gone first call m_handler.reset() themselves.
  void reset_handler() { m_handler = std::make_unique<custom_handler>(&m_endpoint, m_config, m_context); }

  bool feed(const std::string &bytes) { return m_handler->handle_recv(bytes.data(), bytes.size()); }

  std::string sent() const { return fix_date(m_endpoint.sent); }

  config m_config;
  test_context m_context;
  fake_endpoint m_endpoint;
  stub_service m_service;
  // Declared last and therefore destroyed first, while the endpoint, config and context it was
  // built on still exist.
  std::unique_ptr<custom_handler> m_handler;
};

TEST_F(Handler, SimpleGet)
{
  EXPECT_TRUE(feed("GET /json_rpc HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_EQ(1u, m_service.requests.size());
  const auto &r = m_service.requests[0];
  EXPECT_EQ(http_method_get, r.m_http_method);
  EXPECT_EQ("/json_rpc", r.m_URI);
  EXPECT_EQ("GET", r.m_http_method_str);
  // Despite its name, this field holds just the request line with its line end. m_request_head
  // takes up right after it and includes the closing blank line: 7 + 2 + 2 = 11 bytes.
  EXPECT_EQ("GET /json_rpc HTTP/1.1\r\n", r.m_full_request_str);
  EXPECT_EQ("Host: x\r\n\r\n", r.m_request_head);
  EXPECT_EQ(11u, r.m_request_head_size);
  EXPECT_EQ(1, r.m_http_ver_major);
  EXPECT_EQ(1, r.m_http_ver_minor);
  EXPECT_EQ("x", r.m_header_info.m_host);
  EXPECT_EQ("/json_rpc", r.m_uri_content.path);
  EXPECT_EQ(ok_json_response(), sent());
  EXPECT_EQ(1u, m_endpoint.sends);
  EXPECT_EQ(1u, m_endpoint.dones);
  EXPECT_EQ(0, m_handler->parse_state());
}

// Without a login the service receives a response already set to 200, "OK" and text/plain.
// Whatever it leaves alone is sent as it is, which is why the stub's 404 answers carry text/plain.
TEST_F(Handler, ServicePresetWithoutLogin)
{
  EXPECT_TRUE(feed("POST /json_rpc HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}"));
  ASSERT_EQ(1u, m_service.presets.size());
  EXPECT_EQ(200, m_service.presets[0].m_status_code);
  EXPECT_EQ("OK", m_service.presets[0].m_status_text);
  EXPECT_EQ("text/plain", m_service.presets[0].m_mime_type);
  EXPECT_TRUE(m_service.presets[0].m_body.empty());
  EXPECT_EQ("{}", m_service.requests[0].m_body);
  EXPECT_EQ(http_method_post, m_service.requests[0].m_http_method);
}

TEST_F(Handler, LowerCaseRequestLineAndVersions)
{
  // Method and protocol name match in any letter case, while m_http_method_str keeps the spelling
  // of the request.
  EXPECT_TRUE(feed("get /json_rpc http/1.0\r\n\r\n"));
  ASSERT_EQ(1u, m_service.requests.size());
  EXPECT_EQ("get", m_service.requests[0].m_http_method_str);
  EXPECT_EQ(http_method_get, m_service.requests[0].m_http_method);
  EXPECT_EQ(1, m_service.requests[0].m_http_ver_major);
  EXPECT_EQ(0, m_service.requests[0].m_http_ver_minor);
  // HTTP/1.0 is answered like 1.1.
  EXPECT_EQ(ok_json_response(), sent());
}

TEST_F(Handler, MethodTable)
{
  // The number is the expected m_http_method, except that for OPTIONS the loop checks only that
  // the service was not called. DELETE and TRACE share 5, so telling them apart takes
  // m_http_method_str.
  const std::pair<const char *, int> methods[] = {{"OPTIONS", 0}, {"GET", 1}, {"POST", 2}, {"PUT", 3},
                                                  {"HEAD", 4},    {"DELETE", 5}, {"TRACE", 5}};
  for (const auto &m : methods)
  {
    // Drops the old handler before the records it reported into are cleared, so each method starts
    // on a new connection.
    m_handler.reset();
    m_service.requests.clear();
    m_endpoint.sent.clear();
    reset_handler();
    EXPECT_TRUE(feed(std::string(m.first) + " /json_rpc HTTP/1.1\r\nHost: h\r\n\r\n")) << m.first;
    if (m.second == 0)
      EXPECT_TRUE(m_service.requests.empty());
    else
    {
      ASSERT_EQ(1u, m_service.requests.size()) << m.first;
      EXPECT_EQ(m.second, m_service.requests[0].m_http_method) << m.first;
    }
  }
}

struct limit_case
{
  std::string input;
  bool result;
  int state;
  unsigned requests;
  // Text that must occur somewhere in the log; null means that no line of level ERROR may appear.
  const char *log;
};

// Feeds each input in one piece to a new handler and checks the return value, the state
// afterwards, the number of requests served and the log. Rows on either side of a limit come in
// pairs, so a change to a limit in the parser needs both rows changed.
TEST_F(Handler, LimitTable)
{
  const std::string line = "GET /json_rpc HTTP/1.1\r\n\r\n";
  // Up to 8 leading newline characters pass, a "\r\n" counting as two. An unfinished request line
  // may hold 9000 bytes (5 + 8995); a complete one is not held to that, as the row with 20000
  // query bytes shows. The header area may hold 100000 bytes including its blank line: 3 + 99993 +
  // 4 fits, one more does not. The version must fit a 32-bit int, and the Content-Length
  // 18446744073709551616 is one above the largest 64-bit value. In the last row a matching line
  // follows the unmatched one in the same input, and that request is served.
  const limit_case cases[] = {
      {std::string(8, '\n') + line, true, 0, 1, nullptr},
      {"\r\n\r\n\r\n\r\n" + line, true, 0, 1, nullptr},
      {std::string(9, '\n') + line, false, 4, 0,
       "simple_http_connection_handler::handle_buff_out: Too many starting newlines"},
      {std::string(9, '\r'), false, 4, 0, "simple_http_connection_handler::handle_buff_out: Too many starting newlines"},
      {std::string(8, '\r'), true, 0, 0, nullptr},
      {"GET /" + std::string(8995, 'a'), true, 0, 0, nullptr},
      {"GET /" + std::string(8996, 'a'), false, 4, 0,
       "[127.0.0.1:40000 INC] simple_http_connection_handler::handle_buff_out: Too long URI line"},
      {"GET /json_rpc?" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", true, 0, 1, nullptr},
      {"GET / HTTP/1.1\r\n" + std::string(100000, 'a'), true, 1, 0, nullptr},
      {"GET / HTTP/1.1\r\n" + std::string(100001, 'a'), false, 4, 0,
       "[127.0.0.1:40000 INC] simple_http_connection_handler::handle_buff_in: Too long header area"},
      {"GET / HTTP/1.1\r\nX: " + std::string(99993, 'a') + "\r\n\r\n", true, 0, 1, nullptr},
      {"GET / HTTP/1.1\r\nX: " + std::string(99994, 'a') + "\r\n\r\n", false, 4, 0,
       "[127.0.0.1:40000 INC] simple_http_connection_handler<t_connection_context>::"
       "analize_cached_request_header_and_invoke_state(): failed to anilize request header: X: aaaa"},
      {"GET / HTTP/1.1\r\n Host: x\r\n\r\n", false, 4, 0,
       "[127.0.0.1:40000 INC] simple_http_connection_handler<t_connection_context>::"
       "analize_cached_request_header_and_invoke_state(): failed to anilize request header:  Host: x..."},
      {"GET / HTTP/1.1\r\nHo st: x\r\n\r\n", false, 4, 0,
       "analize_cached_request_header_and_invoke_state(): failed to anilize request header: Ho st: x..."},
      {"GET / HTTP/1.1\r\nHost x\r\n\r\n", false, 4, 0,
       "analize_cached_request_header_and_invoke_state(): failed to anilize request header: "},
      {"BREW / HTTP/1.1\r\n\r\n", false, 4, 0,
       "[127.0.0.1:40000 INC] simple_http_connection_handler<t_connection_context>::handle_invoke_query_line(): "
       "Failed to match first line: BREW / HTTP/1.1..."},
      {"GET / HTTP/1.1 \r\n\r\n", false, 4, 0, "Failed to match first line: GET / HTTP/1.1 ..."},
      {"GET / HTTP/99999999999.1\r\n\r\n", false, 4, 0, "Failed to analyze method"},
      {"GET / HTTP/2147483647.1\r\n\r\n", true, 0, 1, nullptr},
      {"POST /json_rpc HTTP/1.1\r\nContent-Length: none\r\n\r\n", false, 4, 0,
       "[127.0.0.1:40000 INC] simple_http_connection_handler<t_connection_context>::"
       "analize_cached_request_header_and_invoke_state(): Failed to get_len_from_content_lenght();, "
       "m_query_info.m_content_length=none"},
      {"POST /json_rpc HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n", false, 4, 0,
       "m_query_info.m_content_length=18446744073709551616"},
      {"GARBAGE LINE\r\nGET /json_rpc HTTP/1.1\r\n\r\n", true, 0, 1, nullptr},
  };
  for (const limit_case &c : cases)
  {
    m_handler.reset();
    m_service.requests.clear();
    // A new capture for each row keeps the messages of earlier rows out. It is set up after the
    // old handler is gone and before the new one is built.
    log_capture log("*:WARNING");
    reset_handler();
    // The input is cut to 60 characters in failure messages because some rows are 100000 bytes
    // long.
    EXPECT_EQ(c.result, feed(c.input)) << c.input.substr(0, 60);
    EXPECT_EQ(c.state, m_handler->parse_state()) << c.input.substr(0, 60);
    EXPECT_EQ(c.requests, m_service.requests.size()) << c.input.substr(0, 60);
    if (c.log)
      EXPECT_NE(std::string::npos, log.text().find(c.log)) << c.input.substr(0, 60) << "\n" << log.text();
    else
      EXPECT_EQ(std::string::npos, log.text().find("\tERROR\t")) << log.text();
    if (!c.result)
    {
      // No more input is accepted.
      EXPECT_FALSE(feed("GET / HTTP/1.1\r\n\r\n"));
    }
  }
}

// The count belongs to the handler and not to one chunk: 4 + 4 uses up the allowance of 8, and the
// ninth newline is refused.
TEST_F(Handler, LeadingNewlinesCountAcrossChunks)
{
  EXPECT_TRUE(feed("\r\n\r\n"));
  EXPECT_TRUE(feed("\r\n\r\n"));
  EXPECT_EQ(8u, m_handler->leading_newlines());
  EXPECT_FALSE(feed("\n"));
}

TEST_F(Handler, RequestLineInPieces)
{
  EXPECT_TRUE(feed("GET /json"));
  EXPECT_TRUE(feed("_rpc HTTP/1.1\r\nHo"));
  // The request line is consumed as soon as its end arrives, while the cut-off "Ho" waits for the
  // rest. The service is not called until the blank line closes the header area.
  EXPECT_EQ(1, m_handler->parse_state());
  EXPECT_TRUE(feed("st: x\r\n"));
  EXPECT_TRUE(m_service.requests.empty());
  EXPECT_TRUE(feed("\r\n"));
  ASSERT_EQ(1u, m_service.requests.size());
  EXPECT_EQ("x", m_service.requests[0].m_header_info.m_host);
}

TEST_F(Handler, HeaderAreaEndingWithTwoLineFeeds)
{
  // Bare line feeds are accepted as line ends, for the header lines and for the blank line after
  // them.
  EXPECT_TRUE(feed("GET /json_rpc HTTP/1.1\nHost: x\n\n"));
  ASSERT_EQ(1u, m_service.requests.size());
  EXPECT_EQ("x", m_service.requests[0].m_header_info.m_host);
}

TEST_F(Handler, ContentLengthFromTheFirstDigitRun)
{
  // The length is read from the first run of digits, so "abc12x" means 12 and exactly the 12 bytes
  // below form the body. The header field itself keeps its raw text. A value without digits is
  // refused, as LimitTable shows.
  EXPECT_TRUE(feed("POST /json_rpc HTTP/1.1\r\nContent-Length: abc12x\r\n\r\n0123456789ab"));
  ASSERT_EQ(1u, m_service.requests.size());
  EXPECT_EQ("0123456789ab", m_service.requests[0].m_body);
  EXPECT_EQ("abc12x", m_service.requests[0].m_header_info.m_content_length);
}

TEST_F(Handler, BodyInChunksAndBytesAfterIt)
{
  EXPECT_TRUE(feed("POST /json_rpc HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123"));
  EXPECT_EQ(2, m_handler->parse_state());
  // Four of the ten body bytes came with the header, which leaves six.
  EXPECT_EQ(6u, m_handler->body_remaining());
  EXPECT_TRUE(feed("456"));
  EXPECT_TRUE(m_service.requests.empty());
  // The rest of the body and a whole second request in one chunk: both answered now.
  EXPECT_TRUE(feed("789GET /json_rpc HTTP/1.1\r\n\r\n"));
  ASSERT_EQ(2u, m_service.requests.size());
  EXPECT_EQ("0123456789", m_service.requests[0].m_body);
  EXPECT_TRUE(m_service.requests[1].m_body.empty());
  EXPECT_EQ(ok_json_response() + ok_json_response(), sent());
  EXPECT_TRUE(m_handler->cache().empty());
}

TEST_F(Handler, PartialNextRequestStaysBuffered)
{
  EXPECT_TRUE(feed("POST /json_rpc HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}GET /js"));
  ASSERT_EQ(1u, m_service.requests.size());
  // Bytes after a finished body belong to the next request. They stay in the cache until the rest
  // of the line arrives.
  EXPECT_EQ("GET /js", m_handler->cache());
  EXPECT_TRUE(feed("on_rpc HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(2u, m_service.requests.size());
}

TEST_F(Handler, RequestWithoutHeaderLinesIsAnsweredAtOnce)
{
  EXPECT_TRUE(feed("GET /json_rpc HTTP/1.1\r\n\r\n"));
  ASSERT_EQ(1u, m_service.requests.size());
  // With no header lines the head consists of the blank line alone.
  EXPECT_EQ("\r\n", m_service.requests[0].m_request_head);
  EXPECT_EQ(ok_json_response(), sent());

  // The request line and the blank line come in separate chunks here, so the handler has to
  // recognise an empty header area on a later call too.
  EXPECT_TRUE(feed("GET /json_rpc HTTP/1.1\n"));
  EXPECT_TRUE(feed("\n"));
  EXPECT_EQ(2u, m_service.requests.size());
}

TEST_F(Handler, TwoRequestsInOneChunkAnsweredInOrder)
{
  EXPECT_TRUE(feed("GET /json_rpc HTTP/1.1\r\n\r\nGET /other HTTP/1.1\r\nHost: y\r\n\r\n"));
  ASSERT_EQ(2u, m_service.requests.size());
  EXPECT_EQ("/json_rpc", m_service.requests[0].m_URI);
  EXPECT_EQ("/other", m_service.requests[1].m_URI);
  EXPECT_EQ(ok_json_response() +
                "HTTP/1.1 404 Not found\r\nServer: Hoxa-based\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n"
                "Last-Modified: DATE\r\nAccept-Ranges: bytes\r\n\r\n",
            sent());
  EXPECT_EQ(2u, m_endpoint.sends);
}

// Transfer-Encoding is recorded but the chunks are not decoded. Without a Content-Length the
// request counts as having no body and is served at once; the chunk size line "d" is then taken
// for a request line, fails to match and ends the connection. The log gives its length instead of
// its content.
TEST_F(Handler, ChunkedBodyWithoutContentLength)
{
  log_capture log("*:WARNING");
  EXPECT_FALSE(feed("POST /json_rpc HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "d\r\nBODY-MARKER-1\r\n0\r\n\r\n"));
  ASSERT_EQ(1u, m_service.requests.size());
  EXPECT_TRUE(m_service.requests[0].m_body.empty());
  EXPECT_EQ("chunked", m_service.requests[0].m_header_info.m_transfer_encoding);
  EXPECT_EQ(4, m_handler->parse_state());
  EXPECT_NE(std::string::npos, log.text().find("Failed to match first line: <1 bytes, no request line>"));
  EXPECT_EQ(std::string::npos, log.text().find("BODY-MARKER")) << log.text();
}

TEST_F(Handler, OptionsIsAnsweredWithoutTheService)
{
  // A login is configured, yet OPTIONS gets 200 and no challenge. The handler is rebuilt
  // afterwards so that it is constructed with the login in place.
  m_config.m_login.emplace("user", hoxa::wipeable_string("pass"));
  m_config.m_random = [](std::size_t n, std::uint8_t *out) { std::fill(out, out + n, 7); };
  reset_handler();
  EXPECT_TRUE(feed("OPTIONS /json_rpc HTTP/1.1\r\nOrigin: x\r\n\r\n"));
  EXPECT_TRUE(m_service.requests.empty());
  EXPECT_EQ("HTTP/1.1 200 OK\r\nServer: Hoxa-based\r\nContent-Length: 0\r\nLast-Modified: DATE\r\n"
            "Accept-Ranges: bytes\r\n\r\n",
            sent());
}

TEST_F(Handler, CrossOriginLines)
{
  struct origin_case
  {
    std::vector<std::string> allowed;
    const char *method;
    const char *origin;
    // The lines expected in the response; empty when the origin is not allowed or not sent.
    std::string lines;
  };
  const std::string options_lines =
      "Access-Control-Allow-Origin: http://a.example\r\nAccess-Control-Expose-Headers: www-authenticate\r\n"
      "Access-Control-Allow-Headers: Content-Type, Authorization, X-Requested-With\r\n"
      "Access-Control-Allow-Methods: POST, PUT, GET, OPTIONS\r\n";
  const std::string get_lines =
      "Access-Control-Allow-Origin: http://a.example\r\nAccess-Control-Expose-Headers: www-authenticate\r\n"
      "Access-Control-Allow-Methods: POST, PUT, GET, OPTIONS\r\n";
  const origin_case cases[] = {
      {{"*"}, "OPTIONS", "http://a.example", options_lines},
      {{"http://a.example", "http://b.example"}, "OPTIONS", "http://a.example", options_lines},
      {{"http://b.example"}, "OPTIONS", "http://a.example", ""},
      {{"HTTP://A.EXAMPLE"}, "OPTIONS", "http://a.example", ""},
      {{"*"}, "OPTIONS", nullptr, ""},
      {{}, "OPTIONS", "http://a.example", ""},
      {{"*"}, "GET", "http://a.example", get_lines},
      {{"http://a.example"}, "GET", "http://a.example", get_lines},
  };
  for (const origin_case &c : cases)
  {
    m_handler.reset();
    m_endpoint.sent.clear();
    m_config.m_allowed_origins = c.allowed;
    // Hands the handler a sorted list whatever order a row is written in.
    std::sort(m_config.m_allowed_origins.begin(), m_config.m_allowed_origins.end());
    reset_handler();
    std::string request = std::string(c.method) + " /json_rpc HTTP/1.1\r\n";
    if (c.origin)
      request += std::string("Origin: ") + c.origin + "\r\n";
    EXPECT_TRUE(feed(request + "\r\n"));
    const std::string expected =
        std::string(c.method) == "OPTIONS"
            ? "HTTP/1.1 200 OK\r\nServer: Hoxa-based\r\nContent-Length: 0\r\nLast-Modified: DATE\r\n"
              "Accept-Ranges: bytes\r\n" +
                  c.lines + "\r\n"
            : ok_json_response(c.lines);
    EXPECT_EQ(expected, sent()) << c.method << " " << (c.origin ? c.origin : "-");
  }
}

TEST_F(Handler, HeadSendsNoBody)
{
  EXPECT_TRUE(feed("HEAD /json_rpc HTTP/1.1\r\n\r\n"));
  ASSERT_EQ(1u, m_service.requests.size());
  EXPECT_EQ(http_method_head, m_service.requests[0].m_http_method);
  const std::string full = ok_json_response();
  // The header still announces the full Content-Length of 36; just the body bytes are cut off.
  EXPECT_EQ(full.substr(0, full.size() - json_body.size()), sent());
}

TEST_F(Handler, ConnectionCloseWithBlanks)
{
  // The value is trimmed and compared without regard to letter case. The response still goes out
  // before handle_recv returns false.
  EXPECT_FALSE(feed("GET /json_rpc HTTP/1.1\r\nConnection:  Close \t\r\n\r\n"));
  EXPECT_EQ(ok_json_response("Connection: close\r\n"), sent());
  EXPECT_TRUE(m_handler->close_after_response());
  // The parser is back in state 0 although the connection is finished, so the refusal of the next
  // request comes from the close flag and not from the state.
  EXPECT_EQ(0, m_handler->parse_state());
  EXPECT_FALSE(feed("GET /json_rpc HTTP/1.1\r\n\r\n"));
}

TEST_F(Handler, NothingAfterAClosingResponseIsAnswered)
{
  // The second request is already in the buffer when the first is answered, so the handler has to
  // stop its own loop and not just refuse later calls.
  EXPECT_FALSE(feed("GET /json_rpc HTTP/1.1\r\nConnection: close\r\n\r\nGET /json_rpc HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(1u, m_service.requests.size());
  EXPECT_EQ(1u, m_endpoint.sends);
}

TEST_F(Handler, KeepAliveValueKeepsTheConnection)
{
  EXPECT_TRUE(feed("GET /json_rpc HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
  EXPECT_EQ(ok_json_response(), sent());
}

TEST_F(Handler, ServerErrorClosesTheConnection)
{
  // The client asked for nothing special: status 500 alone adds "Connection: close" and ends the
  // connection. The content type is the preset one, as the stub does not change it on this branch.
  m_service.status_override = 500;
  EXPECT_FALSE(feed("GET /json_rpc HTTP/1.1\r\n\r\n"));
  EXPECT_EQ("HTTP/1.1 500 Internal Server Error\r\nServer: Hoxa-based\r\nContent-Length: 0\r\n"
            "Content-Type: text/plain\r\nLast-Modified: DATE\r\nAccept-Ranges: bytes\r\nConnection: close\r\n\r\n",
            sent());
  EXPECT_TRUE(m_handler->close_after_response());
}

// The answer is sent in both cases, hence two sends. After a false result from the service, a
// request without Content-Length leaves the parser in state 0, while one with it leaves state 4.
// That call still returns true, so the refusal shows up on the next one.
TEST_F(Handler, ServiceRefusalSetsErrorStateOnlyWithContentLength)
{
  m_service.result = false;
  EXPECT_TRUE(feed("GET /json_rpc HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(0, m_handler->parse_state());
  EXPECT_TRUE(feed("POST /json_rpc HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}"));
  EXPECT_EQ(4, m_handler->parse_state());
  EXPECT_EQ(2u, m_endpoint.sends);
  EXPECT_FALSE(feed("GET /json_rpc HTTP/1.1\r\n\r\n"));
}

TEST_F(Handler, HeaderFields)
{
  // Known names match in any letter case and go to members of their own, where a repeated line
  // replaces the earlier value: Host ends as "b". Other lines are collected in order of arrival,
  // repeats included.
  EXPECT_TRUE(feed("GET /json_rpc HTTP/1.1\r\nHost: a\r\nX-One: 1\r\nhost: b\r\nCONTENT-TYPE: t\r\nReferer: r\r\n"
                   "Cookie: c\r\nUser-Agent: u\r\nContent-Encoding: e\r\nX-Two: 2\r\nX-One: 3\r\n\r\n"));
  ASSERT_EQ(1u, m_service.requests.size());
  const auto &h = m_service.requests[0].m_header_info;
  EXPECT_EQ("b", h.m_host);
  EXPECT_EQ("t", h.m_content_type);
  EXPECT_EQ("r", h.m_referer);
  EXPECT_EQ("c", h.m_cookie);
  EXPECT_EQ("u", h.m_user_agent);
  EXPECT_EQ("e", h.m_content_encoding);
  const hoxa::net_utils::http::fields_list others{{"X-One", "1"}, {"X-Two", "2"}, {"X-One", "3"}};
  EXPECT_EQ(others, h.m_other_fields);
}

TEST_F(Handler, OversizedContentLengthRefusedBeforeItsBody)
{
  log_capture log("*:WARNING");
  // One byte above the default limit. The check runs on the header alone, so neither the service
  // nor the endpoint sees anything of this request.
  EXPECT_FALSE(feed("POST /json_rpc HTTP/1.1\r\nContent-Length: 104857601\r\n\r\nBODY-MARKER-2"));
  EXPECT_TRUE(m_service.requests.empty());
  EXPECT_EQ(0u, m_endpoint.sends);
  EXPECT_EQ(4, m_handler->parse_state());
  EXPECT_NE(std::string::npos, log.text().find("Too much data: Content-Length 104857601"));
  EXPECT_EQ(std::string::npos, log.text().find("BODY-MARKER")) << log.text();
}

TEST_F(Handler, LargestAllowedContentLengthIsAccepted)
{
  // 100 * 1024 * 1024 bytes. The limit itself is allowed, and the handler then waits for the body.
  EXPECT_EQ(104857600u, m_config.m_max_request_size);
  EXPECT_TRUE(feed("POST /json_rpc HTTP/1.1\r\nContent-Length: 104857600\r\n\r\n"));
  EXPECT_EQ(2, m_handler->parse_state());
  EXPECT_EQ(104857600u, m_handler->body_remaining());
}

TEST_F(Handler, TooMuchDataForOneRequest)
{
  // Takes effect without reset_handler(), because the handler refers to m_config and does not keep
  // a copy of the limit.
  m_config.m_max_request_size = 64;
  log_capture log("*:WARNING");
  EXPECT_TRUE(feed("POST /json_rpc HTTP/1.1\r\nContent-Length: 30\r\n\r\n"));
  // The declared length of 30 is below 64 and passes the first check. The limit also covers all
  // bytes received for the request: 47 for the request line and header plus 30 for the body make
  // 77.
  EXPECT_FALSE(feed(std::string(30, 'x')));
  EXPECT_NE(std::string::npos, log.text().find("simple_http_connection_handler::handle_buff_in: Too much data: got 77"))
      << log.text();
  EXPECT_TRUE(m_service.requests.empty());
}

TEST_F(Handler, BodyMarkerNeverReachesTheLog)
{
  // Each input places a marker where a log message might quote it: after a bad header line, inside
  // and behind a complete body, after an odd Content-Length, and in place of the request line.
  const char *const inputs[] = {
      "POST /json_rpc HTTP/1.1\r\nBad Header: 1\r\nContent-Length: 13\r\n\r\nBODY-MARKER-3",
      "POST /json_rpc HTTP/1.1\r\nContent-Length: 13\r\n\r\nBODY-MARKER-4\r\n\r\nBODY-MARKER-5\r\n",
      "POST /json_rpc HTTP/1.1\r\nContent-Length: 13x\r\n\r\nBODY-MARKER-6",
      "{\"password\":\"BODY-MARKER-7\"}\r\nGET / HTTP/1.1\r\n\r\n",
  };
  for (const char *input : inputs)
  {
    m_handler.reset();
    // TRACE is used so that detailed messages are captured as well as errors.
    log_capture log("*:TRACE");
    reset_handler();
    // The result is ignored on purpose: some inputs are refused and some are not, and what counts
    // is the log.
    feed(input);
    feed("\r\nBODY-MARKER-8 never\r\n");
    EXPECT_EQ(std::string::npos, log.text().find("BODY-MARKER")) << input << "\n" << log.text();
  }
}

TEST_F(Handler, UnmatchedLineLoggedOnlyWhenItLooksLikeARequestLine)
{
  log_capture log("*:WARNING");
  EXPECT_FALSE(feed("{\"seed\":\"BODY-MARKER-9\"}\r\n"));
  // The message counts the line without its "\r\n", which makes 24 bytes. A line shaped like a
  // request, such as "BREW / HTTP/1.1" in LimitTable, is quoted instead.
  EXPECT_NE(std::string::npos, log.text().find("Failed to match first line: <24 bytes, no request line>"))
      << log.text();
  EXPECT_EQ(std::string::npos, log.text().find("BODY-MARKER")) << log.text();
}

TEST_F(Handler, NoServiceHandler)
{
  m_config.m_phandler = nullptr;
  reset_handler();
  log_capture log("*:WARNING");
  // The call still succeeds and a response goes out, with status 0 and no status text, since no
  // service filled it in.
  EXPECT_TRUE(feed("GET /json_rpc HTTP/1.1\r\n\r\n"));
  EXPECT_NE(std::string::npos, log.text().find("m_config.m_phandler is NULL!!!!"));
  EXPECT_EQ("HTTP/1.1 0 \r\nServer: Hoxa-based\r\nContent-Length: 0\r\nLast-Modified: DATE\r\n"
            "Accept-Ranges: bytes\r\n\r\n",
            sent());
  EXPECT_EQ(0, m_handler->parse_state());
  // A Content-Length header, even with the value 0, leads to state 4 when nothing serves the
  // request, the same split as for a refusing service.
  EXPECT_TRUE(feed("POST /json_rpc HTTP/1.1\r\nContent-Length: 0\r\n\r\n"));
  EXPECT_EQ(4, m_handler->parse_state());
}

TEST_F(Handler, SetReadyStateResetsTheRequestOnly)
{
  // Gives each counter a value of its own first: 2 newline characters before the request, 5 body
  // bytes expected and 5 - 2 = 3 still to come.
  EXPECT_TRUE(feed("\r\nPOST /json_rpc HTTP/1.1\r\nContent-Length: 5\r\nHost: h\r\n\r\nab"));
  EXPECT_EQ(2, m_handler->parse_state());
  EXPECT_EQ(1, m_handler->body_query_type());
  EXPECT_EQ(5u, m_handler->body_expected());
  EXPECT_EQ(3u, m_handler->body_remaining());
  EXPECT_EQ(2u, m_handler->leading_newlines());
  m_handler->set_ready_state();
  EXPECT_EQ(0, m_handler->parse_state());
  EXPECT_EQ(5, m_handler->body_query_type());
  EXPECT_FALSE(m_handler->stop_processing());
  EXPECT_EQ(0u, m_handler->body_expected());
  EXPECT_EQ(0u, m_handler->leading_newlines());
  EXPECT_EQ(0u, m_handler->bytes_received());
  // The one counter that set_ready_state() leaves alone. Its value means something only while a
  // body is being read, so do not use it to tell whether a request is pending.
  EXPECT_EQ(3u, m_handler->body_remaining());
  const auto &q = m_handler->query_info();
  EXPECT_EQ(hoxa::net_utils::http::http_method_unknown, q.m_http_method);
  EXPECT_TRUE(q.m_URI.empty());
  EXPECT_TRUE(q.m_header_info.m_host.empty());
  EXPECT_TRUE(q.m_body.empty());
  EXPECT_EQ(0u, q.m_request_head_size);
}

TEST_F(Handler, LoginChallengeThenService)
{
  m_config.m_login.emplace("user", hoxa::wipeable_string("pass"));
  // Counting bytes instead of random ones make the nonce the same on each run, so the whole
  // challenge can be compared as text.
  m_config.m_random = [](std::size_t n, std::uint8_t *out) {
    for (std::size_t i = 0; i < n; ++i)
      out[i] = static_cast<std::uint8_t>(i);
  };
  reset_handler();
  ASSERT_TRUE(m_handler->auth_enabled());
  EXPECT_TRUE(feed("POST /json_rpc HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}"));
  EXPECT_TRUE(m_service.requests.empty());
  const std::string challenge =
      "Digest qop=\"auth\",algorithm=MD5,realm=\"ostrel-rpc\",nonce=\"AAECAwQFBgcICQoLDA0ODw==\",stale=false";
  // The two challenges differ in the algorithm alone and carry the same nonce. The page below them
  // is the 98 bytes of the Content-Length.
  EXPECT_EQ("HTTP/1.1 401 Unauthorized\r\nServer: Hoxa-based\r\nContent-Length: 98\r\nContent-Type: text/html\r\n"
            "Last-Modified: DATE\r\nAccept-Ranges: bytes\r\nWWW-authenticate: " +
                challenge + "\r\nWWW-authenticate: " +
                "Digest qop=\"auth\",algorithm=MD5-sess,realm=\"ostrel-rpc\",nonce=\"AAECAwQFBgcICQoLDA0ODw==\","
                "stale=false\r\n\r\n"
                "<html><head><title>Unauthorized Access</title></head><body><h1>401 Unauthorized</h1></body></html>",
            sent());
  // The connection stays usable, so the client can answer the challenge on it.
  EXPECT_EQ(0, m_handler->parse_state());
}

TEST_F(Handler, NoLoginNoChallenge)
{
  EXPECT_FALSE(m_handler->auth_enabled());
  // With no login configured, an Authorization header of another scheme does not keep the request
  // from the service.
  EXPECT_TRUE(feed("GET /json_rpc HTTP/1.1\r\nAuthorization: Basic eDp5\r\n\r\n"));
  EXPECT_EQ(1u, m_service.requests.size());
}

TEST(HandlerCounts, RegisterAndRelease)
{
  config cfg;
  fake_endpoint endpoint;
  test_context loopback, other, none;
  other.host = "10.0.0.7";
  none.host = "";
  {
    simple_handler a(&endpoint, cfg, loopback);
    simple_handler b(&endpoint, cfg, loopback);
    simple_handler c(&endpoint, cfg, none);
    // Held by pointer so that it can be destroyed on its own while the other three are still
    // alive.
    auto d = std::make_unique<simple_handler>(&endpoint, cfg, other);
    a.register_connection();
    b.register_connection();
    c.register_connection();
    EXPECT_TRUE(a.registered());
    EXPECT_FALSE(d->registered());
    EXPECT_EQ(3u, cfg.m_connection_count);
    EXPECT_EQ(2u, cfg.m_host_connections["127.0.0.1"]);
    EXPECT_EQ(1u, cfg.m_host_connections["<none>"]);
    // Uses count() because operator[] would insert the entry whose absence is checked here.
    EXPECT_EQ(0u, cfg.m_host_connections.count("10.0.0.7"));
    // An unregistered handler gives nothing back.
    d.reset();
    EXPECT_EQ(3u, cfg.m_connection_count);
  }
  EXPECT_EQ(0u, cfg.m_connection_count);
  // An entry has to be erased when its count drops to zero; otherwise the map would keep one for
  // each host ever seen.
  EXPECT_TRUE(cfg.m_host_connections.empty());
}

// A private host is at its limit with 25 connections and another host with 3. A total of 100 puts
// every host at the limit, even one without an entry, while 99 does not.
TEST(HostLimit, Table)
{
  struct limit_row
  {
    std::uint64_t total;
    std::uint64_t host_count;  // 0: no entry
    bool is_private;
    bool expected;
  };
  const limit_row rows[] = {
      {0, 0, true, false},   {0, 0, false, false},  {10, 25, true, true},  {10, 24, true, false},
      {10, 3, false, true},  {10, 2, false, false}, {10, 24, false, true}, {100, 0, false, true},
      {100, 0, true, true},  {99, 1, true, false},
  };
  for (const limit_row &row : rows)
  {
    config cfg;
    cfg.m_connection_count = row.total;
    // Leaves the map without the key for a zero, so the lookup of an unknown host is tested too.
    if (row.host_count)
      cfg.m_host_connections["h"] = row.host_count;
    EXPECT_EQ(row.expected, hoxa::net_utils::http::is_host_at_limit(cfg, "h", row.is_private))
        << row.total << " " << row.host_count << " " << row.is_private;
  }
}

// Serves files from a scratch directory through simple_handler, with no service set. The served
// folder is the "site" subdirectory, so secret.txt beside it exists but lies outside.
class StaticFiles : public ::testing::Test
{
protected:
  StaticFiles()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-static-XXXXXX").string();
    m_dir = ::mkdtemp(pattern.data());
    std::filesystem::create_directory(m_dir + "/site");
    write("site/index.html", "<p>home</p>");
    write("site/photo.JPG", "jpeg bytes");
    write("site/image.png", "png bytes");
    write("secret.txt", "outside");
    m_config.m_folder = m_dir + "/site";
    m_handler = std::make_unique<simple_handler>(&m_endpoint, m_config, m_context);
  }
  ~StaticFiles() override
  {
    // The handler goes first, so it is no longer there when its folder is deleted.
    m_handler.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  void write(const std::string &name, const std::string &text)
  {
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // handler reads it.
    std::ofstream(m_dir + "/" + name, std::ios::binary) << text;
  }
  std::string get(const std::string &target)
  {
    // One handler answers all the calls of a test, so the previous response has to be cleared
    // first.
    m_endpoint.sent.clear();
    const std::string request = "GET " + target + " HTTP/1.1\r\n\r\n";
    EXPECT_TRUE(m_handler->handle_recv(request.data(), request.size()));
    return fix_date(m_endpoint.sent);
  }
  // An empty type stands for a response without a Content-Type line.
  static std::string head(const std::string &status, std::size_t length, const std::string &type)
  {
    return "HTTP/1.1 " + status + "\r\nServer: Hoxa-based\r\nContent-Length: " + std::to_string(length) + "\r\n" +
           (type.empty() ? "" : "Content-Type: " + type + "\r\n") + "Last-Modified: DATE\r\nAccept-Ranges: bytes\r\n\r\n";
  }
  // Takes the target as it should appear in the page, that is, already escaped.
  static std::string not_found(const std::string &uri)
  {
    return "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\r\n<html><head>\r\n<title>404 Not Found</title>\r\n"
           "</head><body>\r\n<h1>Not Found</h1>\r\n<p>The requested URL \r\n" +
           uri + "was not found on this server.</p>\r\n</body></html>\r\n";
  }

  std::string m_dir;
  config m_config;
  test_context m_context;
  fake_endpoint m_endpoint;
  std::unique_ptr<simple_handler> m_handler;
};

TEST_F(StaticFiles, Table)
{
  // "/" is answered with index.html. The extension is matched in any letter case, .png gets no
  // Content-Type line, and the query is cut off before the file is looked up.
  EXPECT_EQ(head("200 OK", 11, "text/html") + "<p>home</p>", get("/"));
  EXPECT_EQ(head("200 OK", 10, "image/jpeg") + "jpeg bytes", get("/photo.JPG"));
  EXPECT_EQ(head("200 OK", 9, "") + "png bytes", get("/image.png?x=1"));
  const std::string missing = not_found("/missing.html");
  EXPECT_EQ(head("404 Not found", missing.size(), "text/html") + missing, get("/missing.html"));
}

TEST_F(StaticFiles, ParentSegmentsAreRefused)
{
  // These targets climb above the served folder. The answer is the same page as for a missing
  // file, although secret.txt does exist.
  for (const char *target : {"/../secret.txt", "/a/../../secret.txt", "/.."})
  {
    const std::string page = not_found(target);
    EXPECT_EQ(head("404 Not found", page.size(), "text/html") + page, get(target)) << target;
  }
}

TEST_F(StaticFiles, EchoedTargetIsEscaped)
{
  // The request carries the raw characters, and the page must show <, >, " and ' as entities so
  // that the target is not read as markup.
  const std::string page = not_found("/&lt;script&gt;x&lt;/script&gt;&quot;&#39;");
  EXPECT_EQ(head("404 Not found", page.size(), "text/html") + page, get("/<script>x</script>\"'"));
}
}  // namespace

namespace
{
using hoxa::net_utils::connection_context_base;
using hoxa::net_utils::ipv4_network_address;
using hoxa::net_utils::network_address;

network_address ipv4(const char *text)
{
  std::uint32_t ip = 0;
  hoxa::string_tools::get_ip_int32_from_string(ip, text);
  // The fixed port 18082 shows up in the log prefix, while the host key leaves it out.
  return network_address{ipv4_network_address{ip, 18082}};
}

TEST(ConnectionContext, LogPrefixAndHostKey)
{
  connection_context_base context;
  std::ostringstream none;
  none << context;
  // A default context has no address and counts as outgoing. The blank after the bracket belongs
  // to the prefix, so the message can follow directly.
  EXPECT_EQ("[<none> OUT] ", none.str());
  EXPECT_EQ("<none>", hoxa::net_utils::connection_host_text(context));

  context.remote_address = ipv4("127.0.0.1");
  context.is_incoming = true;
  std::ostringstream loopback;
  loopback << context;
  EXPECT_EQ("[127.0.0.1:18082 INC] ", loopback.str());
  EXPECT_EQ("127.0.0.1", hoxa::net_utils::connection_host_text(context));
}

TEST(HostLimit, ByAddressClass)
{
  struct address_row
  {
    const char *address;  // null: no address
    std::uint64_t count;
    bool expected;
  };
  // Here the address decides the class: loopback, 10.x, 172.16.x and 192.168.x get the limit of
  // 25. Others get 3, and so does a connection without an address.
  const address_row rows[] = {
      {"127.0.0.1", 25, true}, {"127.0.0.1", 24, false}, {"192.168.1.2", 25, true}, {"10.1.2.3", 24, false},
      {"172.16.0.1", 25, true}, {"8.8.8.8", 3, true},     {"8.8.8.8", 2, false},    {nullptr, 3, true},
      {nullptr, 2, false},
  };
  for (const address_row &row : rows)
  {
    hoxa::net_utils::http::http_handler_config cfg;
    const network_address address = row.address ? ipv4(row.address) : network_address{};
    // The entry has to be stored under host_str(), the key by which the limit check finds it.
    cfg.m_host_connections[address.host_str()] = row.count;
    cfg.m_connection_count = row.count;
    EXPECT_EQ(row.expected, hoxa::net_utils::http::is_host_at_limit(cfg, address))
        << (row.address ? row.address : "<none>") << " " << row.count;
  }
  hoxa::net_utils::http::http_handler_config fresh;
  EXPECT_FALSE(hoxa::net_utils::http::is_host_at_limit(fresh, ipv4("8.8.8.8")));
}
}  // namespace
