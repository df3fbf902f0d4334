#include "hoxa/net/http_client_auth.h"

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

// Case-blind ASCII equality, for header names and parameter words.
bool ascii_iequal(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    char x = a[i], y = b[i];
    if ('A' <= x && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if ('A' <= y && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

// Hex MD5 of the parts joined with ":".
class md5_hex
{
public:
  md5_hex() : m_ctx(EVP_MD_CTX_new())
  {
    if (!m_ctx || EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) != 1)
      throw std::runtime_error("MD5 is not available");
  }
  ~md5_hex() { EVP_MD_CTX_free(m_ctx); }
  md5_hex(const md5_hex &) = delete;
  md5_hex &operator=(const md5_hex &) = delete;

  md5_hex &add(const void *data, std::size_t size)
  {
    if (!m_first)
      EVP_DigestUpdate(m_ctx, ":", 1);
    m_first = false;
    EVP_DigestUpdate(m_ctx, data, size);
    return *this;
  }
  md5_hex &add(std::string_view text) { return add(text.data(), text.size()); }

  std::string finish()
  {
    std::array<std::uint8_t, 16> digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(m_ctx, digest.data(), &size);
    std::string out(32, '0');
    to_hex::buffer_unchecked(&out[0], {digest.data(), digest.size()});
    return out;
  }

private:
  EVP_MD_CTX *m_ctx;
  bool m_first = true;
};

std::string digest_md5_auth(const http_client_auth::session &user, std::string_view method, std::string_view uri)
{
  std::array<unsigned char, cnonce_bytes> random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
    return {};
  const std::string cnonce = string_encoding::base64_encode(random.data(), random.size());
  return detail::make_digest_md5_value(user, method, uri, cnonce);
}

bool qop_has_auth(std::string_view qop)
{
  for (const std::string_view element : digest::split_http_list(qop))
    if (ascii_iequal(element, "auth"))
      return true;
  return false;
}
}  // namespace

namespace detail
{
std::string make_digest_md5_value(const http_client_auth::session &user, std::string_view method,
                                  std::string_view uri, std::string_view cnonce)
{
  char nc[9];
  std::snprintf(nc, sizeof(nc), "%08x", static_cast<unsigned>(user.counter));

  const std::string ha2 = md5_hex{}.add(method).add(uri).finish();
  const std::string ha1 = md5_hex{}
                              .add(user.credentials.username)
                              .add(user.realm)
                              .add(user.credentials.password.data(), user.credentials.password.size())
                              .finish();
  const std::string response = md5_hex{}.add(ha1).add(user.nonce).add(nc).add(cnonce).add("auth").add(ha2).finish();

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
    std::string nonce, opaque, realm, stale;
    bool usable = false;
  };
  candidate best;

  for (const auto &field : response.m_header_info.m_other_fields)
  {
    if (!ascii_iequal(field.first, "WWW-authenticate"))
      continue;
    const auto parsed = digest::auth_message::parse(field.second);
    if (!parsed)
      continue;
    const std::string_view algorithm = parsed->algorithm;
    if (!algorithm.empty() && !ascii_iequal(algorithm, "MD5"))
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
  if (user.counter != 0 && !ascii_iequal(best.stale, "true"))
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
  ++m_user->counter;
  return std::make_pair(std::string("Authorization"), m_user->generator(*m_user, method, uri));
}
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
