/*
 * Checks how one header line is split into name and value, and how the request and response
 * records return to their initial values. parse_header_line reports success by its return value
 * and hands back string views into the caller's line, so the tests look at content as well as at
 * addresses. The record test fills fields, calls clear() and reads them again.
 */
#include <gtest/gtest.h>

#include <string>

#include "hoxa/net/http_base.h"

namespace
{
using hoxa::net_utils::http::detail::parse_header_line;

struct header_case
{
  const char *line;
  bool ok;
  const char *name;
  const char *value;
};

TEST(ParseHeaderLine, Table)
{
  // The first colon splits the line, so "Key: a: b" has the value "a: b". Blanks around the value
  // and one trailing carriage return are dropped, while blanks inside the value stay. A name must
  // be non-empty, start at the first byte, touch the colon and hold token characters only, which
  // rules out inner blanks, '(', '"' and bytes above 127.
  const header_case cases[] = {
      {"Host:   example.org  ", true, "Host", "example.org"},
      {"Host: \texample.org\t ", true, "Host", "example.org"},
      {"X-Empty:", true, "X-Empty", ""},
      {"X-Empty:   ", true, "X-Empty", ""},
      {"Host: x\r", true, "Host", "x"},
      {"A!#$%&'*+-.^_|~`z: v", true, "A!#$%&'*+-.^_|~`z", "v"},
      {"Key: a: b", true, "Key", "a: b"},
      {"Key: inner  blanks  kept", true, "Key", "inner  blanks  kept"},
      {"", false, "", ""},
      {"\r", false, "", ""},
      {" Host: x", false, "", ""},
      {"\tHost: x", false, "", ""},
      {"Host x", false, "", ""},
      {": x", false, "", ""},
      {"Ho st: x", false, "", ""},
      {"Host : x", false, "", ""},
      {"Ho(st: x", false, "", ""},
      {"Ho\"st: x", false, "", ""},
      {"H\xc3\xa9: x", false, "", ""},
  };
  for (const header_case &c : cases)
  {
    std::string_view name = "unset", value = "unset";
    EXPECT_EQ(c.ok, parse_header_line(c.line, name, value)) << c.line;
    // For a refused line the table makes no promise about the two views, so they are not compared.
    if (c.ok)
    {
      EXPECT_EQ(c.name, name) << c.line;
      EXPECT_EQ(c.value, value) << c.line;
    }
  }
}

TEST(ParseHeaderLine, ViewsPointIntoTheLine)
{
  const std::string line = "Content-Type: text/plain";
  std::string_view name, value;
  ASSERT_TRUE(parse_header_line(line, name, value));
  EXPECT_EQ(line.data(), name.data());
  // The value starts 14 bytes in: 12 for "Content-Type", one for the colon and one for the blank.
  EXPECT_EQ(line.data() + 14, value.data());
}

TEST(ParseHeaderLine, TrailingCarriageReturnChangesNothing)
{
  std::string_view n1, v1, n2, v2;
  ASSERT_TRUE(parse_header_line("Accept: */*", n1, v1));
  ASSERT_TRUE(parse_header_line("Accept: */*\r", n2, v2));
  EXPECT_EQ(n1, n2);
  EXPECT_EQ(v1, v2);
}

TEST(HttpRecords, ResetValues)
{
  hoxa::net_utils::http::http_request_info request;
  // Each field gets a value other than its default first; otherwise the checks after clear() would
  // pass even if it did nothing.
  request.m_http_method = hoxa::net_utils::http::http_method_post;
  request.m_URI = "/json_rpc";
  request.m_http_ver_major = 1;
  request.m_request_head_size = 7;
  request.m_header_info.m_other_fields.emplace_back("a", "b");
  request.m_uri_content.path = "/json_rpc";
  request.clear();
  EXPECT_EQ(hoxa::net_utils::http::http_method_unknown, request.m_http_method);
  EXPECT_TRUE(request.m_URI.empty());
  EXPECT_EQ(0, request.m_http_ver_major);
  EXPECT_EQ(0u, request.m_request_head_size);
  EXPECT_TRUE(request.m_header_info.m_other_fields.empty());
  EXPECT_TRUE(request.m_uri_content.path.empty());

  hoxa::net_utils::http::http_response_info response;
  response.m_status_code = 200;
  response.m_header_info.m_host = "h";
  response.m_http_ver_minor = 1;
  response.clear();
  EXPECT_EQ(0, response.m_status_code);
  EXPECT_TRUE(response.m_header_info.m_host.empty());
  EXPECT_EQ(0, response.m_http_ver_minor);
}
}  // namespace
