/*
 * Drives the digest authentication of the HTTP server object with hand-built requests and checks
 * whether each one passes or draws a 401. The fixture holds one server object, as for one
 * connection, and its nonces come from a counter, so they are predictable. A test usually asks for
 * a challenge, signs the nonce through digest_ref and sends the result. Each 401 brings a new
 * nonce, stored in m_nonce, so a test must sign the newest one before its next try. Under Digest
 * rules, stale=true means that the nonce was the problem, and stale=false that the credentials
 * were not accepted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "digest_ref.h"
#include "hoxa/net/http_auth.h"

namespace
{
using hoxa::net_utils::http::http_request_info;
using hoxa::net_utils::http::http_response_info;
using hoxa::net_utils::http::http_server_auth;
using hoxa::net_utils::http::login;
namespace digest = hoxa::net_utils::http::digest;

const char unauthorized_body[] =
    "<html><head><title>Unauthorized Access</title></head><body><h1>401 Unauthorized</h1></body></html>";

class DigestServer : public ::testing::Test
{
protected:
  // The generator captures this and advances m_next, so m_next is declared, and thus initialised,
  // before m_auth. The test framework builds a new fixture for each test, which restarts the bytes
  // at 0.
  DigestServer()
    : m_next(0),
      m_auth(login("user", hoxa::wipeable_string("pass")), [this](std::size_t n, std::uint8_t *out) {
        for (std::size_t i = 0; i < n; ++i)
          out[i] = static_cast<std::uint8_t>(m_next++);
      })
  {
  }

  static http_request_info request(const std::string &authorization = "", const char *name = "Authorization")
  {
    http_request_info r;
    r.m_http_method_str = "POST";
    r.m_URI = "/json_rpc";
    // An unrelated field comes first, so the server has to search by name. An empty argument adds
    // no Authorization field at all.
    r.m_header_info.m_other_fields.emplace_back("Accept", "*/*");
    if (!authorization.empty())
      r.m_header_info.m_other_fields.emplace_back(name, authorization);
    return r;
  }

  // Sends one request; gives "pass", or "stale=true"/"stale=false" for a 401.
  std::string send(const http_request_info &r)
  {
    const auto answer = m_auth.do_get_response(r);
    if (!answer)
      return "pass";
    // The challenge is checked on each refusal, whatever the test is about, and m_nonce is updated
    // as a side effect.
    check_challenge(*answer);
    const auto parsed = digest::auth_message::parse(answer->m_extra_fields[0].second);
    return std::string("stale=") + std::string(parsed->stale);
  }

  // Returns void because the fatal ASSERT macros need that. The nonce is compared with the
  // previous one before it replaces it, so a server that repeats its nonce is caught here.
  void check_challenge(const http_response_info &answer)
  {
    ASSERT_FALSE(answer.m_extra_fields.empty());
    const auto first = digest::auth_message::parse(answer.m_extra_fields[0].second);
    ASSERT_TRUE(first);
    const std::string nonce(first->nonce);
    // 16 bytes in base64: six groups of four characters, padding included.
    EXPECT_EQ(24u, nonce.size());
    EXPECT_NE(m_nonce, nonce);
    m_nonce = nonce;
    EXPECT_EQ(401, answer.m_status_code);
    EXPECT_EQ("Unauthorized", answer.m_status_text);
    EXPECT_EQ("text/html", answer.m_mime_type);
    EXPECT_EQ(unauthorized_body, answer.m_body);
    EXPECT_EQ(98u, answer.m_body.size());
    ASSERT_EQ(2u, answer.m_extra_fields.size());
    const auto parsed = digest::auth_message::parse(answer.m_extra_fields[0].second);
    ASSERT_TRUE(parsed);
    const std::string stale(parsed->stale);
    EXPECT_EQ("WWW-authenticate", answer.m_extra_fields[0].first);
    EXPECT_EQ("WWW-authenticate", answer.m_extra_fields[1].first);
    // The two fields offer the same nonce and stale flag and differ only in the algorithm, so a
    // client can pick either one. The comparison is exact, so order, spacing and quoting count.
    EXPECT_EQ("Digest qop=\"auth\",algorithm=MD5,realm=\"ostrel-rpc\",nonce=\"" + nonce + "\",stale=" + stale,
              answer.m_extra_fields[0].second);
    EXPECT_EQ("Digest qop=\"auth\",algorithm=MD5-sess,realm=\"ostrel-rpc\",nonce=\"" + nonce + "\",stale=" + stale,
              answer.m_extra_fields[1].second);
    EXPECT_TRUE(answer.m_header_info.m_other_fields.empty());
  }

  // A challenge first, so the connection has a nonce.
  std::string challenge()
  {
    // A request without credentials is not stale, even when the connection already had a nonce.
    EXPECT_EQ("stale=false", send(request()));
    return m_nonce;
  }

  digest_ref::input with_qop(const std::string &nonce, const std::string &nc)
  {
    digest_ref::input in;
    in.nonce = nonce;
    in.qop = "auth";
    in.nc = nc;
    in.cnonce = "0a4f113b";
    in.algorithm = "MD5";
    return in;
  }

  // Next byte value for the nonce generator.
  unsigned m_next;
  http_server_auth m_auth;
  std::string m_nonce;  // of the last challenge
};

TEST_F(DigestServer, NoAuthorizationGetsAChallenge)
{
  EXPECT_EQ("stale=false", send(request()));
  // The base64 form of the bytes 0 to 15, the first that the counter gives.
  EXPECT_EQ("AAECAwQFBgcICQoLDA0ODw==", m_nonce);
}

TEST_F(DigestServer, LowerCaseFieldNameIsFound)
{
  const std::string nonce = challenge();
  EXPECT_EQ("pass", send(request(digest_ref::authorization(with_qop(nonce, "00000001")), "authorization")));
}

TEST_F(DigestServer, BasicCredentialIsRefused)
{
  challenge();
  EXPECT_EQ("stale=false", send(request("Basic dXNlcjpwYXNz")));
}

// The count must rise with each request: 1 and 2 pass, and a second 2 is refused because 3 is due.
// That is a replay with correct credentials, so it is stale, and a new nonce follows.
TEST_F(DigestServer, CountsRequestsUnderOneNonce)
{
  const std::string nonce = challenge();
  EXPECT_EQ("pass", send(request(digest_ref::authorization(with_qop(nonce, "00000001")))));
  EXPECT_EQ("pass", send(request(digest_ref::authorization(with_qop(nonce, "00000002")))));
  EXPECT_EQ("stale=true", send(request(digest_ref::authorization(with_qop(nonce, "00000002")))));
  EXPECT_NE(nonce, m_nonce);
}

TEST_F(DigestServer, FirstRequestPassesWhateverNcHolds)
{
  const std::string nonce = challenge();
  // The first use of a nonce is not held to a count of 1. The digest still covers the nc sent, so
  // it has to match.
  EXPECT_EQ("pass", send(request(digest_ref::authorization(with_qop(nonce, "0000abcd")))));
}

// Without a qop there is no nc to tell a new request from a replay, so the second use of the nonce
// is stale.
TEST_F(DigestServer, WithoutQopANonceServesOneRequest)
{
  const std::string nonce = challenge();
  digest_ref::input in;
  in.nonce = nonce;
  EXPECT_EQ("pass", send(request(digest_ref::authorization(in))));
  EXPECT_EQ("stale=true", send(request(digest_ref::authorization(in))));
}

TEST_F(DigestServer, OlderNonceIsStale)
{
  const std::string old_nonce = challenge();
  challenge();
  // The credentials are right and only the nonce has been replaced, hence stale.
  EXPECT_EQ("stale=true", send(request(digest_ref::authorization(with_qop(old_nonce, "00000001")))));
}

TEST_F(DigestServer, WrongCredentialsAreNotStale)
{
  const std::string nonce = challenge();
  digest_ref::input wrong_password = with_qop(nonce, "00000001");
  wrong_password.password = "Pass";
  EXPECT_EQ("stale=false", send(request(digest_ref::authorization(wrong_password))));

  // The refusal above has already issued a new nonce. Signing the old one would test staleness
  // instead of the user name.
  const std::string nonce2 = m_nonce;
  digest_ref::input wrong_user = with_qop(nonce2, "00000001");
  wrong_user.user = "User";
  EXPECT_EQ("stale=false", send(request(digest_ref::authorization(wrong_user))));
}

TEST_F(DigestServer, MissingNonceIsStaleAlsoOnAFreshConnection)
{
  // Both requests go out without a nonce field, since authorization() drops an empty one. The
  // first meets a connection that has sent no challenge yet, the second one that has.
  digest_ref::input in;
  EXPECT_EQ("stale=true", send(request(digest_ref::authorization(in))));
  in.nonce = "";
  EXPECT_EQ("stale=true", send(request(digest_ref::authorization(in))));
}

TEST_F(DigestServer, SessionAlgorithmInLowerCase)
{
  const std::string nonce = challenge();
  digest_ref::input in = with_qop(nonce, "00000001");
  in.algorithm = "md5-sess";
  EXPECT_EQ("pass", send(request(digest_ref::authorization(in))));

  // The same digest under plain MD5 does not match.
  const std::string nonce2 = challenge();
  digest_ref::input sess = with_qop(nonce2, "00000001");
  sess.algorithm = "MD5-sess";
  std::string header = digest_ref::authorization(sess);
  // The pattern is 18 characters long, 10 for "algorithm=" and 8 for the value. Only the label
  // changes; the response stays the one computed for the session form.
  header.replace(header.find("algorithm=MD5-sess"), 18, "algorithm=MD5");
  EXPECT_EQ("stale=false", send(request(header)));
}

TEST_F(DigestServer, OtherAlgorithmOrQopIsRefused)
{
  const std::string nonce = challenge();
  digest_ref::input sha = with_qop(nonce, "00000001");
  sha.algorithm = "SHA-256";
  EXPECT_EQ("stale=false", send(request(digest_ref::authorization(sha))));

  const std::string nonce2 = m_nonce;
  digest_ref::input short_algorithm = with_qop(nonce2, "00000001");
  // A mere prefix of MD5, so a comparison that stops at the shorter length would wrongly accept
  // it.
  short_algorithm.algorithm = "MD";
  EXPECT_EQ("stale=false", send(request(digest_ref::authorization(short_algorithm))));

  const std::string nonce3 = m_nonce;
  digest_ref::input integrity = with_qop(nonce3, "00000001");
  integrity.qop = "auth-int";
  EXPECT_EQ("stale=false", send(request(digest_ref::authorization(integrity))));
}

TEST_F(DigestServer, UpperCaseHexResponseAndQopAreAccepted)
{
  const std::string nonce = challenge();
  digest_ref::input in = with_qop(nonce, "00000001");
  in.qop = "AUTH";
  std::string header = digest_ref::authorization(in);
  // Skips the 10 characters of the field name, equals sign and opening quote, to reach the 32
  // digits.
  const std::size_t at = header.find("response=\"") + 10;
  std::transform(header.begin() + at, header.begin() + at + 32, header.begin() + at,
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  EXPECT_EQ("pass", send(request(header)));
}

TEST_F(DigestServer, OnlyTheFirstAuthorizationFieldCounts)
{
  const std::string nonce = challenge();
  // The valid field comes second here and is ignored; in the other half it comes first and the bad
  // one is ignored.
  http_request_info r = request("Basic dXNlcjpwYXNz");
  r.m_header_info.m_other_fields.emplace_back("Authorization", digest_ref::authorization(with_qop(nonce, "00000001")));
  EXPECT_EQ("stale=false", send(r));

  const std::string nonce2 = m_nonce;
  http_request_info good = request(digest_ref::authorization(with_qop(nonce2, "00000001")));
  good.m_header_info.m_other_fields.emplace_back("Authorization", "Basic dXNlcjpwYXNz");
  EXPECT_EQ("pass", send(good));
}

TEST_F(DigestServer, CounterGrowsBeforeAnyCheck)
{
  const std::string nonce = challenge();
  EXPECT_EQ("pass", send(request(digest_ref::authorization(with_qop(nonce, "00000001")))));
  // A request without the field neither counts nor passes.
  EXPECT_EQ("stale=false", send(request()));
  const std::string nonce2 = m_nonce;
  // The nonce is new, so 7 passes as its first request. The count follows the number of requests,
  // not the nc sent: 2 is due next and passes, then 3 is due and 4 is refused.
  EXPECT_EQ("pass", send(request(digest_ref::authorization(with_qop(nonce2, "00000007")))));
  EXPECT_EQ("pass", send(request(digest_ref::authorization(with_qop(nonce2, "00000002")))));
  EXPECT_EQ("stale=true", send(request(digest_ref::authorization(with_qop(nonce2, "00000004")))));
}

TEST_F(DigestServer, UriFieldIsNotComparedWithTheTarget)
{
  const std::string nonce = challenge();
  digest_ref::input in = with_qop(nonce, "00000001");
  // The request still targets /json_rpc. The digest is computed over the uri field, so it matches
  // even though the two differ.
  in.uri = "/elsewhere";
  EXPECT_EQ("pass", send(request(digest_ref::authorization(in))));
}

TEST_F(DigestServer, MethodWordAsSentEntersTheDigest)
{
  const std::string nonce = challenge();
  digest_ref::input in = with_qop(nonce, "00000001");
  // The digest is made for "post" while the request says "POST", so it fails: the method is not
  // brought to one case. Once the request also says "post", the same input with a fresh nonce
  // passes.
  in.method = "post";
  http_request_info r = request(digest_ref::authorization(in));
  EXPECT_EQ("stale=false", send(r));
  const std::string nonce2 = m_nonce;
  in.nonce = nonce2;
  r = request(digest_ref::authorization(in));
  r.m_http_method_str = "post";
  EXPECT_EQ("pass", send(r));
}

// Uses no fixture, because the object must be built without a login; that alone leaves
// authentication off.
TEST(DigestServerDisabled, DefaultObjectHoldsNoSession)
{
  http_server_auth auth;
  EXPECT_FALSE(auth.is_enabled());
}
}  // namespace
