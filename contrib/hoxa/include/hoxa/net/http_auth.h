// HTTP Digest authentication (MD5 and MD5-sess, qop "auth" or none): the
// login record, the header grammar both sides read, the small writers both
// sides format their own values with, and the server-side check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hoxa/net/http_base.h"
#include "hoxa/wipeable_string.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
struct login
{
  login() : username(), password() {}
  login(std::string username_, wipeable_string password_)
    : username(std::move(username_)), password(std::move(password_))
  {
  }

  std::string username;
  wipeable_string password;
};

namespace digest
{
// The eleven fields of a parsed Digest value. Views into the parsed text (for
// quoted values the bytes between the quotes); a missing field is empty.
struct auth_message
{
  std::string_view algorithm;
  std::string_view cnonce;
  std::string_view nc;
  std::string_view nonce;
  std::string_view opaque;
  std::string_view qop;
  std::string_view realm;
  std::string_view response;
  std::string_view stale;
  std::string_view uri;
  std::string_view username;

  // Empty on any syntax error or on a field name outside the twelve known ones.
  static std::optional<auth_message> parse(std::string_view text);
};

// The text between double quotes, nothing escaped.
std::string quoted_(std::string_view text);

// name=value; add_field puts a "," first. No blanks are ever written.
void add_first_field(std::string &out, std::string_view name, std::string_view value);
void add_field(std::string &out, std::string_view name, std::string_view value);

// A qop list is cut at every "," and every white-space byte; each separator
// byte is a cut of its own, so adjacent separators give empty elements.
bool http_list_separator_(char c) noexcept;
std::vector<std::string_view> split_http_list(std::string_view text);
}  // namespace digest

// Fills the given number of bytes; must be safe to call from any thread.
using random_source = std::function<void(std::size_t, std::uint8_t *)>;

// The server side for one connection: its nonce and request counter.
class http_server_auth
{
public:
  struct session
  {
    explicit session(login &&credentials_) : credentials(std::move(credentials_)), nonce(), counter(0) {}

    login credentials;
    std::string nonce;
    std::uint32_t counter;
  };

  static constexpr const char *auth_realm = "ostrel-rpc";

  // Disabled: every request passes.
  http_server_auth() : user(), rand() {}
  http_server_auth(login credentials, random_source random);

  bool is_enabled() const noexcept { return user.has_value(); }

  // Empty when the request may go on to the service, else the 401 to send.
  // Only called on an enabled object.
  std::optional<http_response_info> do_get_response(const http_request_info &request);

private:
  std::optional<session> user;
  random_source rand;
};
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
