/*
 * Answers HTTP Digest challenges for a client, using MD5 and qop auth. A 401 response goes to
 * do_handle_401, which picks a challenge and stores its nonce, realm and opaque in the session
 * together with a generator function. For a later request do_get_auth_field raises the session's
 * counter and calls that generator to build the Authorization value. The same counter tells the
 * next 401 whether a login was already tried with the stored nonce.
 */
#include "hoxa/net/http_client_auth.h"
#include "digest_md5.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "hoxa/base64.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "hoxa/string_tools.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
namespace
{
constexpr std::size_t cnonce_bytes = 16;

std::string digest_md5_auth(const http_client_auth::session &user, std::string_view method, std::string_view uri)
{
  std::array<unsigned char, cnonce_bytes> random{};
  // Without fresh random bytes the result is an empty string, which do_get_auth_field passes on as
  // the field's value.
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
    return {};
  const std::string cnonce = string_encoding::base64_encode(random.data(), random.size());
  return detail::make_digest_md5_value(user, method, uri, cnonce);
}

bool qop_has_auth(std::string_view qop)
{
  for (const std::string_view element : digest::split_http_list(qop))
    if (digest_md5::equal_no_case(element, "auth"))
      return true;
  return false;
}
}  // namespace

namespace detail
{
std::string make_digest_md5_value(const http_client_auth::session &user, std::string_view method,
                                  std::string_view uri, std::string_view cnonce)
{
  // Eight hex digits and the terminator: a counter of 1 gives 00000001.
  char nc[9];
  std::snprintf(nc, sizeof(nc), "%08x", static_cast<unsigned>(user.counter));

  using digest_md5::md5_joiner;
  using digest_md5::view;
  // Digest hashes in two stages: ha1 covers the login, ha2 the request, and the response binds
  // both to nonce, nc and cnonce. The fields sent below must carry the same values, or the server
  // computes another hash.
  const auto ha2 = (md5_joiner{} << method << uri).finish();
  const std::string_view password(user.credentials.password.data(), user.credentials.password.size());
  const auto ha1 = (md5_joiner{} << user.credentials.username << user.realm << password).finish();
  const std::string response(
      view((md5_joiner{} << view(ha1) << user.nonce << nc << cnonce << "auth" << view(ha2)).finish()));

  std::string out;
  out.reserve(512);
  out.append("Digest ");
  digest::add_first_field(out, "algorithm", "MD5");
  digest::add_field(out, "nonce", digest::quoted_(user.nonce));
  digest::add_field(out, "realm", digest::quoted_(user.realm));
  digest::add_field(out, "response", digest::quoted_(response));
  digest::add_field(out, "uri", digest::quoted_(uri));
  digest::add_field(out, "username", digest::quoted_(user.credentials.username));
  if (!user.opaque.empty())
    digest::add_field(out, "opaque", digest::quoted_(user.opaque));
  digest::add_field(out, "qop", "auth");
  digest::add_field(out, "nc", nc);
  digest::add_field(out, "cnonce", digest::quoted_(cnonce));
  return out;
}
}  // namespace detail

http_client_auth::http_client_auth(login credentials) : m_user(session{std::move(credentials)}) {}

http_client_auth::challenge_result http_client_auth::do_handle_401(const http_response_info &response)
{
  struct candidate
  {
    // Owned copies, since the parsed message ends with its loop pass while the chosen challenge is
    // used after the loop.
    std::string nonce, opaque, realm, stale;
    bool usable = false;
  };
  candidate best;

  for (const auto &field : response.m_header_info.m_other_fields)
  {
    if (!digest_md5::equal_no_case(field.first, "WWW-authenticate"))
      continue;
    const auto parsed = digest::auth_message::parse(field.second);
    if (!parsed)
      continue;
    const std::string_view algorithm = parsed->algorithm;
    // A challenge that names no algorithm means MD5 by the Digest standard.
    if (!algorithm.empty() && !digest_md5::equal_no_case(algorithm, "MD5"))
      continue;
    // Only a smaller index replaces the best one: the first usable challenge wins.
    if (best.usable)
      continue;
    candidate next;
    next.nonce = std::string(parsed->nonce);
    next.opaque = std::string(parsed->opaque);
    next.realm = std::string(parsed->realm);
    next.stale = std::string(parsed->stale);
    next.usable = qop_has_auth(parsed->qop);
    if (next.usable)
      best = std::move(next);
  }

  session &user = *m_user;
  const std::uint32_t counter_before = user.counter;
  // A nonzero counter means a login was already sent for the stored nonce, so a new 401 is a
  // refusal unless the server marks the nonce stale. With no usable challenge best.stale is empty,
  // which leads here too. Dropping the generator makes do_get_auth_field return nothing.
  if (user.counter != 0 && !digest_md5::equal_no_case(best.stale, "true"))
  {
    user.nonce.clear();
    user.opaque.clear();
    user.realm.clear();
    user.generator = nullptr;
  }
  else
  {
    user.nonce = std::move(best.nonce);
    user.opaque = std::move(best.opaque);
    user.realm = std::move(best.realm);
    if (best.usable)
      user.generator = digest_md5_auth;
    else
      user.generator = nullptr;
  }

  if (user.generator)
  {
    // Counting restarts with the new nonce.
    user.counter = 0;
    return challenge_result::accepted;
  }
  return counter_before == 0 ? challenge_result::challenge_unusable : challenge_result::login_rejected;
}

std::optional<std::pair<std::string, std::string>> http_client_auth::do_get_auth_field(std::string_view method,
                                                                                       std::string_view uri)
{
  if (!m_user || !m_user->generator)
    return std::nullopt;
  // Raised before the call because the generator reads it: the first request sends nc 1, the next
  // one 2.
  ++m_user->counter;
  return std::make_pair(std::string("Authorization"), m_user->generator(*m_user, method, uri));
}
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
