/*
 * Checks the Digest header grammar, the helpers that write Digest fields, and the login record
 * that carries the password. The parse tests hand a whole header value to auth_message::parse and
 * look first at whether it yields a result, then at the string views inside it. The writer tests
 * build a string field by field and compare the full text. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hoxa/net/http_auth.h"

namespace
{
namespace digest = hoxa::net_utils::http::digest;

struct grammar_case
{
  std::string text;
  bool ok;
};

TEST(DigestGrammar, AcceptsAndRefuses)
{
  // Scheme and field names match in any letter case, and blanks may stand around names, '=' and
  // commas. The value form depends on the field: realm, domain and response need quotes, nc is
  // exactly eight bare hex digits, and algorithm and qop pass bare or quoted. Response wants hex
  // digits in pairs, so "ABCD" passes and "abc" fails. An unknown name, an empty element or a
  // trailing comma refuses the whole header.
  const grammar_case cases[] = {
      {"Digest realm=\"r\"", true},
      {"digest realm=\"r\"", true},
      {"DIGEST REALM=\"r\"", true},
      {"DiGeSt ReAlM = \"r\" , NoNcE = \"n\"", true},
      {"Digestrealm=\"r\"", true},
      {" \t\r\nDigest\n realm=\"r\"\n", true},
      {"Digest realm=r", false},
      {"Digest algorithm=MD5", true},
      {"Digest algorithm=\"MD5\"", true},
      {"Digest algorithm=", false},
      {"Digest nonce=\"\"", false},
      {"Digest nc=0000000a", true},
      {"Digest nc=0000000A", true},
      {"Digest nc=0000001", false},
      {"Digest nc=000000001", false},
      {"Digest nc=\"00000001\"", false},
      {"Digest nc=0000000g", false},
      {"Digest response=\"abc\"", false},
      {"Digest response=\"ABCD\"", true},
      {"Digest response=\"\"", false},
      {"Digest response=\"ab z\"", false},
      {"Digest response=abcd", false},
      {"Digest charset=\"UTF-8\"", false},
      {"Digest userhash=true", false},
      {"Digest realm=\"r\",", false},
      {"Digest realm=\"r\",,nonce=\"n\"", false},
      {"Digest", false},
      {"Digest ", false},
      {"Basic dXNlcjpwYXNz", false},
      {"Digest realm=\"caf\xc3\xa9\"", false},
      {"Digest realm \"r\"", false},
      {"Digest realm=\"r\" nonce=\"n\"", false},
      {"Digest realmx=\"r\"", false},
      {"Digest domain=\"/a /b\"", true},
      {"Digest domain=d", false},
      {"Digest stale=TRUE", true},
      {"Digest qop=\"auth,auth-int\"", true},
      {"Digest qop=auth-int", true},
      {"Digest realm=\"a\\\"b\"", true},
      {"Digest realm=\"a\\\"", false},
      {"Digest realm=\"a\\b\"", true},
      {"Digest realm=\"r\";", false},
      {std::string("Digest realm=\"a\0b\"", 18), true},
  };
  // The last row passes its length, 18, because its text holds a zero byte; built from the bare
  // literal, the string would stop after the 'a' and lose its closing quote.
  for (const grammar_case &c : cases)
    EXPECT_EQ(c.ok, digest::auth_message::parse(c.text).has_value()) << c.text;
}

TEST(DigestGrammar, FieldsLandInTheirViews)
{
  const std::string text =
      "Digest username=\"user\", realm=\"ostrel-rpc\", nonce=\"abc=\", uri=\"/json_rpc\", "
      "algorithm=MD5-sess, qop=auth, nc=00000001, cnonce=\"c1\", response=\"00ff\", opaque=\"o\", "
      "stale=false, domain=\"/\"";
  // The views point into text, so text must be a named object that outlives parsed.
  const auto parsed = digest::auth_message::parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ("user", parsed->username);
  EXPECT_EQ("ostrel-rpc", parsed->realm);
  EXPECT_EQ("abc=", parsed->nonce);
  EXPECT_EQ("/json_rpc", parsed->uri);
  EXPECT_EQ("MD5-sess", parsed->algorithm);
  EXPECT_EQ("auth", parsed->qop);
  EXPECT_EQ("00000001", parsed->nc);
  EXPECT_EQ("c1", parsed->cnonce);
  EXPECT_EQ("00ff", parsed->response);
  EXPECT_EQ("o", parsed->opaque);
  EXPECT_EQ("false", parsed->stale);
  // Views into the parsed text, not copies.
  EXPECT_GE(parsed->username.data(), text.data());
  EXPECT_LT(parsed->username.data(), text.data() + text.size());
}

TEST(DigestGrammar, BareAndQuotedTokenGiveTheSameView)
{
  const auto bare = digest::auth_message::parse("Digest algorithm=MD5");
  const auto quoted = digest::auth_message::parse("Digest algorithm=\"MD5\"");
  ASSERT_TRUE(bare && quoted);
  EXPECT_EQ(bare->algorithm, quoted->algorithm);
}

TEST(DigestGrammar, EscapedQuoteStaysInTheView)
{
  const auto parsed = digest::auth_message::parse("Digest nonce=\"a\\\"b\"");
  ASSERT_TRUE(parsed);
  // The view covers the raw bytes, so the backslash is still there; dropping it would need a copy.
  EXPECT_EQ("a\\\"b", parsed->nonce);
}

TEST(DigestGrammar, RepeatedFieldTakesTheLastValue)
{
  const auto parsed = digest::auth_message::parse("Digest nonce=\"first\",nonce=\"second\"");
  ASSERT_TRUE(parsed);
  EXPECT_EQ("second", parsed->nonce);
}

TEST(DigestGrammar, MissingFieldsAreEmpty)
{
  const auto parsed = digest::auth_message::parse("Digest realm=\"r\"");
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->nonce.empty());
  EXPECT_TRUE(parsed->username.empty());
  EXPECT_TRUE(parsed->nc.empty());
}

TEST(DigestWriters, FieldsWithoutBlanks)
{
  std::string out;
  // add_first_field writes no comma and add_field puts one before its name, so the order of these
  // calls matters. quoted_ adds just the outer quotes: an inner quote or backslash comes out
  // unchanged.
  digest::add_first_field(out, "qop", digest::quoted_("auth"));
  digest::add_field(out, "algorithm", "MD5");
  digest::add_field(out, "nonce", digest::quoted_("a\"b\\"));
  EXPECT_EQ("qop=\"auth\",algorithm=MD5,nonce=\"a\"b\\\"", out);
  EXPECT_EQ("\"\"", digest::quoted_(""));
}

TEST(DigestWriters, QopListElements)
{
  struct list_case
  {
    const char *text;
    std::vector<std::string> parts;
  };
  // Comma and blank both separate, and neighbouring separators are not merged: "auth, auth-int"
  // has two in a row and gives an empty element in the middle.
  const list_case cases[] = {
      {"auth,auth-int", {"auth", "auth-int"}},
      {"auth auth-int", {"auth", "auth-int"}},
      {"auth,,auth-int", {"auth", "", "auth-int"}},
      {"auth, auth-int", {"auth", "", "auth-int"}},
      {"auth", {"auth"}},
  };
  for (const list_case &c : cases)
  {
    const auto parts = digest::split_http_list(c.text);
    // Ends the test on a size mismatch, because the loop below indexes both lists.
    ASSERT_EQ(c.parts.size(), parts.size()) << c.text;
    for (std::size_t i = 0; i < parts.size(); ++i)
      EXPECT_EQ(c.parts[i], parts[i]) << c.text;
  }
  EXPECT_TRUE(digest::http_list_separator_(','));
  EXPECT_TRUE(digest::http_list_separator_('\t'));
  EXPECT_FALSE(digest::http_list_separator_(';'));
}

TEST(LoginRecord, MovesThePassword)
{
  hoxa::net_utils::http::login original("user", hoxa::wipeable_string("secret password"));
  hoxa::net_utils::http::login moved(std::move(original));
  EXPECT_EQ("user", moved.username);
  EXPECT_EQ(std::string("secret password"), std::string(moved.password.data(), moved.password.size()));
  // Reads the source after the move on purpose: it must no longer hold the password.
  EXPECT_TRUE(original.password.empty());
}
}  // namespace
