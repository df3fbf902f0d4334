/*
 * Checks small text helpers against fixed inputs: IPv4 and peer text, hex checks, padding, number
 * text, file extensions and UTF-8/UTF-16 conversion. Larger sets of cases sit in local tables
 * walked by a loop. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "hoxa/string_tools.h"

namespace st = hoxa::string_tools;

TEST(string_tools, ipv4_text)
{
  const std::uint8_t loopback[4] = {127, 0, 0, 1};
  std::uint32_t ip = 0;
  // The integer holds the address in memory order, first octet at the lowest address, so copying
  // the four bytes gives the right value on hosts of either byte order.
  std::memcpy(&ip, loopback, 4);
  EXPECT_EQ("127.0.0.1", st::get_ip_string_from_int32(ip));

  std::uint32_t parsed = 0;
  EXPECT_TRUE(st::get_ip_int32_from_string(parsed, "127.0.0.1"));
  EXPECT_EQ(ip, parsed);
  EXPECT_FALSE(st::get_ip_int32_from_string(parsed, "255.255.255.255"));
  EXPECT_FALSE(st::get_ip_int32_from_string(parsed, "not an address"));
}

TEST(string_tools, parse_peer)
{
  struct row
  {
    const char *text;
    bool ok;
    std::uint16_t port;
  };
  const row rows[] = {
    {"10.0.0.1:18080", true, 18080}, {"10.0.0.1", true, 0},      {"10.0.0.1:65535", true, 65535},
    {"10.0.0.1:70000", false, 0},    {"10.0.0.1:-1", false, 0},  {"10.0.0.1:", false, 0},
    {"10.0.0.1: 80", false, 0},      {"10.0.0.x:80", false, 0}, {"10.0.0.1:99999999999999999999", false, 0},
  };
  for (const row &r : rows)
  {
    std::uint32_t ip = 0;
    // Starts at 1 so that the row without a port proves the parser writes 0 itself.
    std::uint16_t port = 1;
    ASSERT_EQ(r.ok, st::parse_peer_from_string(ip, port, r.text)) << r.text;
    if (r.ok)
    {
      EXPECT_EQ(r.port, port) << r.text;
      EXPECT_EQ("10.0.0.1", st::get_ip_string_from_int32(ip));
    }
  }
}

TEST(string_tools, small_text_helpers)
{
  EXPECT_TRUE(st::validate_hex(4, "aB09"));
  EXPECT_FALSE(st::validate_hex(4, "aB0"));
  EXPECT_FALSE(st::validate_hex(2, "0g"));

  EXPECT_TRUE(st::compare_no_case("Content-Length", "content-length"));
  EXPECT_FALSE(st::compare_no_case("abc", "abcd"));
  EXPECT_FALSE(st::compare_no_case("abc", "abd"));

  EXPECT_EQ("007", st::pad_string("7", 3, '0', true));
  EXPECT_EQ("700", st::pad_string("7", 3, '0', false));
  EXPECT_EQ("1234", st::pad_string("1234", 3, '0', true));

  // The lowest 64-bit value has no positive counterpart in its type, so a plain sign flip would
  // overflow.
  EXPECT_EQ("-9223372036854775808", st::num_to_string_fast(std::numeric_limits<std::int64_t>::min()));
  EXPECT_EQ("0", st::num_to_string_fast(0));
  EXPECT_EQ("42", st::num_to_string_fast(42));
}

TEST(string_tools, extensions)
{
  struct row
  {
    const char *name, *extension, *cut;
  };
  // Only a dot after the last slash counts, so a.b/c has no extension, and the names . and .. stay
  // whole. A trailing dot is cut even though the extension is empty.
  const row rows[] = {
    {"wallet.keys", "keys", "wallet"}, {"wallet", "", "wallet"},   {"dir/wallet.keys", "keys", "dir/wallet"},
    {".hidden", "hidden", ""},         {"a.b/c", "", "a.b/c"},     {"dir/..", "", "dir/.."},
    {"x.tar.gz", "gz", "x.tar"},       {"dir/.", "", "dir/."},     {"name.", "", "name"},
  };
  for (const row &r : rows)
  {
    EXPECT_EQ(r.extension, st::get_extension(r.name)) << r.name;
    EXPECT_EQ(r.cut, st::cut_off_extension(r.name)) << r.name;
  }
}

TEST(string_tools, utf_conversions)
{
  const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  const std::u16string wide = st::utf8_to_utf16(text);
  // The last character, U+1F600, needs a surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper
  // ten bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
  EXPECT_EQ((std::u16string{u'a', 0xe9, 0x20ac, 0xd83d, 0xde00}), wide);
  EXPECT_EQ(text, st::utf16_to_utf8(wide));
  EXPECT_TRUE(st::utf8_to_utf16("").empty());

  // A malformed sequence becomes one U+FFFD as a whole, not one per byte, and the plain text
  // around it survives.
  const std::pair<std::string, std::u16string> invalid[] = {
    {"\xff", u"\xfffd"},
    {"a\xc3", u"a\xfffd"},
    {"\xc0\xaf", u"\xfffd"},          // over-long
    {"\xed\xa0\x80", u"\xfffd"},      // a surrogate
    {"\xe2\x82x", u"\xfffdx"},
  };
  for (const auto &i : invalid)
    EXPECT_EQ(i.second, st::utf8_to_utf16(i.first));
  EXPECT_EQ("\xef\xbf\xbd", st::utf16_to_utf8(std::u16string{char16_t(0xd800)}));
}
