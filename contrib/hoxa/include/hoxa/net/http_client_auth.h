// The client side of HTTP Digest authentication: adopts a server's MD5 "auth"
// challenge from a 401 and builds the Authorization value of each request.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hoxa/net/http_auth.h"
#include "hoxa/net/http_base.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
class http_client_auth
{
public:
  enum class challenge_result
  {
    accepted = 0,
    login_rejected,
    challenge_unusable
  };

  struct session
  {
    explicit session(login &&credentials_) : credentials(std::move(credentials_)) {}

    login credentials;
    std::string nonce;
    std::string opaque;
    std::string realm;
    std::function<std::string(const session &, std::string_view, std::string_view)> generator;
    std::uint32_t counter = 0;
  };

  http_client_auth() = default;
  explicit http_client_auth(login credentials);

  // Without a login: no field, and a 401 counts as a rejected login.
  bool has_login() const noexcept { return m_user.has_value(); }

  challenge_result handle_401(const http_response_info &response)
  {
    return do_handle_401(response);
  }
  std::optional<std::pair<std::string, std::string>> get_auth_field(std::string_view method, std::string_view uri)
  {
    return do_get_auth_field(method, uri);
  }

private:
  challenge_result do_handle_401(const http_response_info &response);
  std::optional<std::pair<std::string, std::string>> do_get_auth_field(std::string_view method,
                                                                       std::string_view uri);

  std::optional<session> m_user;
};

namespace detail
{
// The Authorization value for the session's adopted challenge, with the
// counter as it stands and the given client nonce.
std::string make_digest_md5_value(const http_client_auth::session &user, std::string_view method,
                                  std::string_view uri, std::string_view cnonce);
}  // namespace detail
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
