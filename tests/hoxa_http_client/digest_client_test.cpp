#include "hoxa/net/http_client_auth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using hoxa::net_utils::http::http_client_auth;
using hoxa::net_utils::http::http_response_info;
using hoxa::net_utils::http::login;
using result = http_client_auth::challenge_result;

http_client_auth::session make_session(const std::string &user, const std::string &password)
{
  return http_client_auth::session{login{user, hoxa::wipeable_string(password)}};
}

http_response_info challenge(const std::vector<std::string> &values, const char *name = "WWW-authenticate")
{
  http_response_info response;
  response.m_status_code = 401;
  response.m_header_info.m_other_fields.emplace_back("Server", "test");
  for (const auto &value : values)
    response.m_header_info.m_other_fields.emplace_back(name, value);
  return response;
}

// The named parameter of an Authorization value, quotes removed.
std::string param(const std::string &value, const std::string &name)
{
  const auto parsed = hoxa::net_utils::http::digest::auth_message::parse(value);
  if (!parsed)
    return "<unparsable>";
  if (name == "nonce")
    return std::string(parsed->nonce);
  if (name == "realm")
    return std::string(parsed->realm);
  if (name == "opaque")
    return std::string(parsed->opaque);
  if (name == "nc")
    return std::string(parsed->nc);
  if (name == "cnonce")
    return std::string(parsed->cnonce);
  if (name == "response")
    return std::string(parsed->response);
  if (name == "username")
    return std::string(parsed->username);
  return "<unknown>";
}

TEST(DigestClientValue, Rfc2617Example)
{
  auto user = make_session("Mufasa", "Circle Of Life");
  user.realm = "testrealm@host.com";
  user.nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
  user.opaque = "5ccc069c403ebaf9f0171e9517f40e41";
  user.counter = 1;
  EXPECT_EQ(hoxa::net_utils::http::detail::make_digest_md5_value(user, "GET", "/dir/index.html", "0a4f113b"),
            "Digest algorithm=MD5,nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\",realm=\"testrealm@host.com\","
            "response=\"6629fae49393a05397450978507c4ef1\",uri=\"/dir/index.html\",username=\"Mufasa\","
            "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\",qop=auth,nc=00000001,cnonce=\"0a4f113b\"");
}

TEST(DigestClientValue, Rfc7616Md5Example)
{
  auto user = make_session("Mufasa", "Circle of Life");
  user.realm = "http-auth@example.org";
  user.nonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
  user.opaque = "FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS";
  user.counter = 1;
  const std::string value = hoxa::net_utils::http::detail::make_digest_md5_value(
      user, "GET", "/dir/index.html", "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ");
  EXPECT_EQ(param(value, "response"), "8ca523f5e9506fed4657c9700eebdbec");
}

TEST(DigestClientValue, NoOpaqueParameterWhenEmptyAndQuoteUnescaped)
{
  auto user = make_session("a\"b", "pw");
  user.realm = "r";
  user.nonce = "n";
  user.counter = 255;
  const std::string value = hoxa::net_utils::http::detail::make_digest_md5_value(user, "POST", "/json_rpc", "c");
  EXPECT_EQ(value.find("opaque"), std::string::npos);
  EXPECT_NE(value.find(",username=\"a\"b\",qop=auth,nc=000000ff,cnonce=\"c\""), std::string::npos) << value;
}

TEST(DigestClient, NoLoginIsInert)
{
  http_client_auth auth;
  EXPECT_FALSE(auth.has_login());
  EXPECT_FALSE(auth.get_auth_field("GET", "/"));
}

TEST(DigestClient, NoFieldBeforeAChallenge)
{
  http_client_auth auth{login{"u", hoxa::wipeable_string("p")}};
  EXPECT_TRUE(auth.has_login());
  EXPECT_FALSE(auth.get_auth_field("GET", "/"));
}

TEST(DigestClient, ChallengeSelection)
{
  struct row
  {
    std::vector<std::string> fields;
    result expected;
    std::string nonce;
  };
  const std::vector<row> rows = {
      {{"Basic realm=\"x\""}, result::challenge_unusable, ""},
      {{"Digest realm=\"r\",nonce=\"n1\",algorithm=MD5-sess,qop=\"auth\"",
        "Digest realm=\"r\",nonce=\"n2\",algorithm=MD5,qop=\"auth\""},
       result::accepted,
       "n2"},
      {{"Digest realm=\"r\",nonce=\"n1\""}, result::challenge_unusable, ""},
      {{"Digest realm=\"r\",nonce=\"n1\",qop=\"auth-int\""}, result::challenge_unusable, ""},
      {{"Digest realm=\"r\",nonce=\"n1\",qop=\"auth-int,auth\""}, result::accepted, "n1"},
      {{"Digest realm=\"r\",nonce=\"n1\",qop=\"auth-int auth\""}, result::accepted, "n1"},
      {{"Digest realm=\"r\",nonce=\"n1\",qop=\"AUTH\",algorithm=md5"}, result::accepted, "n1"},
      {{"Digest realm=\"r\",nonce=\"n1\",qop=auth"}, result::accepted, "n1"},
      {{"Digest realm=\"r\",nonce=\"n1\",qop=auth,algorithm=SHA-256"}, result::challenge_unusable, ""},
      // An unknown parameter makes the whole field unreadable; the next one counts.
      {{"Digest realm=\"r\",nonce=\"n1\",qop=auth,charset=UTF-8", "Digest realm=\"r\",nonce=\"n2\",qop=auth"},
       result::accepted,
       "n2"},
      // The first usable challenge wins.
      {{"Digest realm=\"r\",nonce=\"n1\",qop=auth", "Digest realm=\"r\",nonce=\"n2\",qop=auth"}, result::accepted,
       "n1"},
      {{"Digest realm=\"r\",nonce=\"n1\"", "Digest realm=\"r\",nonce=\"n2\",qop=auth"}, result::accepted, "n2"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i)
  {
    http_client_auth auth{login{"u", hoxa::wipeable_string("p")}};
    EXPECT_EQ(auth.handle_401(challenge(rows[i].fields)), rows[i].expected) << i;
    const auto field = auth.get_auth_field("GET", "/x");
    if (rows[i].expected == result::accepted)
    {
      ASSERT_TRUE(field) << i;
      EXPECT_EQ(field->first, "Authorization");
      EXPECT_EQ(param(field->second, "nonce"), rows[i].nonce) << i;
      EXPECT_EQ(param(field->second, "nc"), "00000001") << i;
    }
    else
      EXPECT_FALSE(field) << i;
  }
}

TEST(DigestClient, HeaderNameIsCaseBlind)
{
  http_client_auth auth{login{"u", hoxa::wipeable_string("p")}};
  EXPECT_EQ(auth.handle_401(challenge({"Digest realm=\"r\",nonce=\"n\",qop=auth"}, "www-AUTHENTICATE")),
            result::accepted);
}

TEST(DigestClient, CounterAndStaleRules)
{
  http_client_auth auth{login{"u", hoxa::wipeable_string("p")}};
  ASSERT_EQ(auth.handle_401(challenge({"Digest realm=\"r\",nonce=\"n1\",qop=auth,opaque=\"o\""})), result::accepted);
  auto first = auth.get_auth_field("POST", "/json_rpc");
  ASSERT_TRUE(first);
  EXPECT_EQ(param(first->second, "nc"), "00000001");
  EXPECT_EQ(param(first->second, "opaque"), "o");
  EXPECT_NE(first->second.find(",username=\"u\",opaque=\"o\",qop=auth,"), std::string::npos);
  auto second = auth.get_auth_field("POST", "/json_rpc");
  ASSERT_TRUE(second);
  EXPECT_EQ(param(second->second, "nc"), "00000002");
  // Every value carries a fresh client nonce of 16 random bytes in Base64.
  EXPECT_EQ(param(first->second, "cnonce").size(), 24u);
  EXPECT_NE(param(first->second, "cnonce"), param(second->second, "cnonce"));

  // Stale in any letter case re-adopts and restarts the count.
  ASSERT_EQ(auth.handle_401(challenge({"Digest realm=\"r\",nonce=\"n2\",qop=auth,stale=TRUE"})), result::accepted);
  auto third = auth.get_auth_field("POST", "/json_rpc");
  ASSERT_TRUE(third);
  EXPECT_EQ(param(third->second, "nonce"), "n2");
  EXPECT_EQ(param(third->second, "nc"), "00000001");
  EXPECT_EQ(third->second.find("opaque"), std::string::npos);

  // A challenge after credentials went out, not stale: the login was refused.
  EXPECT_EQ(auth.handle_401(challenge({"Digest realm=\"r\",nonce=\"n3\",qop=auth,stale=false"})),
            result::login_rejected);
  EXPECT_FALSE(auth.get_auth_field("POST", "/json_rpc"));
  // The refusal stands until a stale challenge comes; a new login resets it.
  EXPECT_EQ(auth.handle_401(challenge({"Digest realm=\"r\",nonce=\"n4\",qop=auth"})), result::login_rejected);
  EXPECT_EQ(auth.handle_401(challenge({"Digest realm=\"r\",nonce=\"n5\",qop=auth,stale=\"true\""})),
            result::accepted);
}

TEST(DigestClient, ValueMatchesItsOwnParameters)
{
  http_client_auth auth{login{"Mufasa", hoxa::wipeable_string("Circle Of Life")}};
  ASSERT_EQ(auth.handle_401(challenge({"Digest realm=\"testrealm@host.com\",qop=\"auth,auth-int\","
                                       "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\","
                                       "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""})),
            result::accepted);
  const auto field = auth.get_auth_field("GET", "/dir/index.html");
  ASSERT_TRUE(field);
  auto user = make_session("Mufasa", "Circle Of Life");
  user.realm = "testrealm@host.com";
  user.nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
  user.opaque = "5ccc069c403ebaf9f0171e9517f40e41";
  user.counter = 1;
  EXPECT_EQ(field->second, hoxa::net_utils::http::detail::make_digest_md5_value(user, "GET", "/dir/index.html",
                                                                                 param(field->second, "cnonce")));
}
}  // namespace
