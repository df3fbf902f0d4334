/*
 * Pins down how URLs and URIs are split into parts and how percent-encoding works in both
 * directions. parse_url finds scheme, host and port and passes the rest on as a URI, whose path,
 * query and fragment land in parsed_uri. The tests record the lenient cases as well as the refused
 * ones, and they show which fields of a reused result object keep their old values. The encoding
 * tests end with a round trip over all byte values.
 */
#include <gtest/gtest.h>

#include "hoxa/net/net_parse_helpers.h"
#include "hoxa/net/url_encoding.h"

using hoxa::net_utils::parse_uri;
using hoxa::net_utils::parse_url;
using hoxa::net_utils::http::uri_content;
using hoxa::net_utils::http::url_content;

namespace
{
// One input with the full expected result. The fields are compared even when ok is false, because
// a refused port still leaves scheme and host filled in.
struct url_case
{
  const char *url;
  bool ok;
  const char *scheme;
  const char *host;
  std::uint64_t port;
  const char *uri;
};

// A colon without digits after it starts no port, so ":abc/x" goes to the uri, and
// "bob:secret@..." yields the host "bob", as user info is not recognised. Ports above 65535 are
// refused, including numbers too long for 64 bits.
const url_case url_cases[] = {
    {"http://[::1]:8080/json_rpc", true, "http", "::1", 8080, "/json_rpc"},
    {"127.0.0.1:8080", true, "", "127.0.0.1", 8080, ""},
    {"localhost", true, "", "localhost", 0, ""},
    {"http://localhost:99999/", false, "http", "localhost", 0, ""},
    {"http://localhost:abc/x", true, "http", "localhost", 0, ":abc/x"},
    {"bob:secret@example.org", true, "", "bob", 0, ":secret@example.org"},
    {"[::1]:80/a]b", true, "", "::1]:80/a", 0, "b"},
    {"HTTP://Localhost/", true, "HTTP", "Localhost", 0, "/"},
    {"https://node.example:443/a?b=c", true, "https", "node.example", 443, "/a?b=c"},
    {":18081", true, "", "", 18081, ""},
    {"http://host:65535", true, "http", "host", 65535, ""},
    {"http://host:65536", false, "http", "host", 0, ""},
    {"http://host:0", true, "http", "host", 0, ""},
    {"http://host:99999999999999999999999", false, "http", "host", 0, ""},
    // A bracketed host with a bad port is refused, not read as the host "[".
    {"http://[::1]:99999/x", false, "http", "::1", 0, ""},
};
}  // namespace

TEST(ParseUrl, Table)
{
  for (const url_case &c : url_cases)
  {
    SCOPED_TRACE(c.url);
    url_content content;
    EXPECT_EQ(parse_url(c.url, content), c.ok);
    EXPECT_EQ(content.scheme, c.scheme);
    EXPECT_EQ(content.host, c.host);
    EXPECT_EQ(content.port, c.port);
    EXPECT_EQ(content.uri, c.uri);
  }
}

TEST(ParseUrl, UriIsSplitAndPortReset)
{
  url_content content;
  // A leftover value that parsing has to replace with 0, since the URL names no port.
  content.port = 17;
  ASSERT_TRUE(parse_url("http://[::1]/json_rpc?x=1#f", content));
  EXPECT_EQ(content.port, 0u);
  EXPECT_EQ(content.parsed_uri.path, "/json_rpc");
  EXPECT_EQ(content.parsed_uri.query, "x=1");
  EXPECT_EQ(content.parsed_uri.fragment, "f");

  url_content plain;
  // Text without a scheme leaves this field alone, so a caller that reuses the object still sees
  // the old scheme.
  plain.scheme = "kept";
  ASSERT_TRUE(parse_url("example.org/p", plain));
  EXPECT_EQ(plain.scheme, "kept");
  EXPECT_EQ(plain.parsed_uri.path, "/p");
}

TEST(ParseUrlIpv6, OnlyBracketedForm)
{
  url_content content;
  EXPECT_FALSE(hoxa::net_utils::parse_url_ipv6("http://localhost:80/", content));
  EXPECT_TRUE(hoxa::net_utils::parse_url_ipv6("[fe80::1]", content));
  EXPECT_EQ(content.host, "fe80::1");
}

TEST(ParseUri, Parts)
{
  uri_content content;
  ASSERT_TRUE(parse_uri("/a?b=1&b=2#top", content));
  EXPECT_EQ(content.path, "/a");
  EXPECT_EQ(content.query, "b=1&b=2");
  EXPECT_EQ(content.fragment, "top");
  using param = std::pair<std::string, std::string>;
  // Repeated names are all kept, in the order of the text.
  EXPECT_EQ(content.query_params, (std::vector<param>{{"b", "1"}, {"b", "2"}}));

  // The object is reused on purpose: path is replaced and query_params is cleared, but query and
  // fragment keep the values of the earlier call.
  ASSERT_TRUE(parse_uri("/other", content));
  EXPECT_EQ(content.path, "/other");
  EXPECT_EQ(content.query, "b=1&b=2");
  EXPECT_EQ(content.fragment, "top");
  EXPECT_TRUE(content.query_params.empty());
}

TEST(ParseUri, QuerySplitting)
{
  using param = std::pair<std::string, std::string>;
  // An ampersand ends a value but not a name, so "a&b=c" is one pair named "a&b", and "a=1&&b"
  // gives a second name "&b". A lone "=x" yields no pair. Percent codes stay undecoded.
  const std::pair<const char *, std::vector<param>> cases[] = {
      {"a&b=c", {{"a&b", "c"}}},
      {"=x&y=", {{"", "x"}, {"y", ""}}},
      {"flag", {{"flag", ""}}},
      {"=x", {}},
      {"a=b=c", {{"a", "b=c"}}},
      {"a=1&", {{"a", "1"}}},
      {"a=%41", {{"a", "%41"}}},
      {"a=1&&b", {{"a", "1"}, {"&b", ""}}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.first);
    uri_content content;
    ASSERT_TRUE(parse_uri(std::string("/p?") + c.first, content));
    EXPECT_EQ(content.query, c.first);
    EXPECT_EQ(content.query_params, c.second);
  }
}

TEST(UrlEncoding, Table)
{
  using namespace hoxa::net_utils;
  EXPECT_EQ(conver_to_url_format("a b/c?d=e~"), "a%20b/c?d=e%7E");
  EXPECT_EQ(conver_to_url_format("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(conver_to_url_format("\"<>%\\^[]`+$,@:;!#&"),
            "%22%3C%3E%25%5C%5E%5B%5D%60%2B%24%2C%40%3A%3B%21%23%26");
  EXPECT_EQ(conver_to_url_format("'()*-._/?=Az09"), "'()*-._/?=Az09");
  // The length is given because the text starts with a null byte, where a plain C string would
  // end.
  EXPECT_EQ(conver_to_url_format(std::string("\0\x7F", 2)), "%00%7F");
  EXPECT_EQ(convert_to_url_format_force_all("Az"), "%41%7A");
  // Hex digits work in either case. A percent sign without two hex digits after it is copied as it
  // stands, and a plus sign is not turned into a space.
  EXPECT_EQ(convert_from_url_format("%4a%4A%zz%4"), "JJ%zz%4");
  EXPECT_EQ(convert_from_url_format("100%"), "100%");
  EXPECT_EQ(convert_from_url_format("a+b%20c"), "a+b c");
}

TEST(UrlEncoding, RoundTripOfEveryByte)
{
  std::string all;
  for (int i = 0; i < 256; ++i)
    all += static_cast<char>(i);
  using namespace hoxa::net_utils;
  // Works because the percent sign is itself encoded, as %25, so decoding cannot mistake original
  // text for a code.
  EXPECT_EQ(convert_from_url_format(conver_to_url_format(all)), all);
  EXPECT_EQ(convert_from_url_format(convert_to_url_format_force_all(all)), all);
}
