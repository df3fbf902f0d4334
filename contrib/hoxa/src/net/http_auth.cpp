#include "hoxa/net/http_auth.h"
#include "digest_md5.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "hoxa/base64.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
namespace digest
{
namespace
{
bool is_space(unsigned char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_hex(unsigned char c)
{
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_separator(unsigned char c)
{
  switch (c)
  {
  case '(': case ')': case '<': case '>': case '@': case ',': case ';': case ':': case '\\':
  case '"': case '/': case '[': case ']': case '?': case '=': case '{': case '}':
    return true;
  default:
    return false;
  }
}

bool is_token_char(unsigned char c)
{
  return c >= 0x21 && c <= 0x7e && !is_separator(c);
}

unsigned char ascii_tolower_(unsigned char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

enum class value_form
{
  token,
  string,
  nc,
  response
};

struct field_entry
{
  std::string_view name;
  value_form form;
  std::string_view auth_message::*target;  // null: parsed, then dropped
};

const std::array<field_entry, 12> &field_table()
{
  static const std::array<field_entry, 12> table{{
      {"algorithm", value_form::token, &auth_message::algorithm},
      {"cnonce", value_form::string, &auth_message::cnonce},
      {"domain", value_form::string, nullptr},
      {"nc", value_form::nc, &auth_message::nc},
      {"nonce", value_form::string, &auth_message::nonce},
      {"opaque", value_form::string, &auth_message::opaque},
      {"qop", value_form::token, &auth_message::qop},
      {"realm", value_form::string, &auth_message::realm},
      {"response", value_form::response, &auth_message::response},
      {"stale", value_form::token, &auth_message::stale},
      {"uri", value_form::string, &auth_message::uri},
      {"username", value_form::string, &auth_message::username},
  }};
  return table;
}

class reader
{
public:
  explicit reader(std::string_view text) : m_text(text), m_pos(0) {}

  bool at_end() const { return m_pos == m_text.size(); }
  unsigned char peek() const { return static_cast<unsigned char>(m_text[m_pos]); }

  void skip_space()
  {
    while (!at_end() && is_space(peek()))
      ++m_pos;
  }

  bool literal_no_case(std::string_view word)
  {
    if (m_text.size() - m_pos < word.size())
      return false;
    for (std::size_t i = 0; i < word.size(); ++i)
    {
      if (ascii_tolower_(static_cast<unsigned char>(m_text[m_pos + i])) != static_cast<unsigned char>(word[i]))
        return false;
    }
    m_pos += word.size();
    return true;
  }

  bool expect(char c)
  {
    if (at_end() || m_text[m_pos] != c)
      return false;
    ++m_pos;
    return true;
  }

  const field_entry *field_name()
  {
    // No name of the table is a prefix of another, so the first match is the only one.
    for (const field_entry &entry : field_table())
    {
      if (literal_no_case(entry.name))
        return &entry;
    }
    return nullptr;
  }

  bool quoted_string(std::string_view &out)
  {
    if (!expect('"'))
      return false;
    const std::size_t start = m_pos;
    while (!at_end())
    {
      const unsigned char c = peek();
      if (c == '\\' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"')
        m_pos += 2;
      else if (c == '"' || c >= 0x80)
        break;
      else
        ++m_pos;
    }
    if (m_pos == start || !expect('"'))
      return false;
    out = m_text.substr(start, m_pos - 1 - start);
    return true;
  }

  bool token_or_string(std::string_view &out)
  {
    if (!at_end() && peek() == '"')
      return quoted_string(out);
    const std::size_t start = m_pos;
    while (!at_end() && is_token_char(peek()))
      ++m_pos;
    if (m_pos == start)
      return false;
    out = m_text.substr(start, m_pos - start);
    return true;
  }

  bool nonce_count(std::string_view &out)
  {
    if (m_text.size() - m_pos < 8)
      return false;
    for (std::size_t i = 0; i < 8; ++i)
    {
      if (!is_hex(static_cast<unsigned char>(m_text[m_pos + i])))
        return false;
    }
    out = m_text.substr(m_pos, 8);
    m_pos += 8;
    return true;
  }

  bool response_digest(std::string_view &out)
  {
    if (!expect('"'))
      return false;
    const std::size_t start = m_pos;
    while (m_pos + 1 < m_text.size() && is_hex(peek()) && is_hex(static_cast<unsigned char>(m_text[m_pos + 1])))
      m_pos += 2;
    if (m_pos == start || !expect('"'))
      return false;
    out = m_text.substr(start, m_pos - 1 - start);
    return true;
  }

  bool value(value_form form, std::string_view &out)
  {
    switch (form)
    {
    case value_form::token:
      return token_or_string(out);
    case value_form::string:
      return quoted_string(out);
    case value_form::nc:
      return nonce_count(out);
    case value_form::response:
      return response_digest(out);
    }
    return false;
  }

private:
  std::string_view m_text;
  std::size_t m_pos;
};
}  // namespace

std::optional<auth_message> auth_message::parse(std::string_view text)
{
  reader in(text);
  in.skip_space();
  if (!in.literal_no_case("digest"))
    return std::nullopt;
  in.skip_space();

  auth_message result{};
  for (;;)
  {
    const field_entry *field = in.field_name();
    if (!field)
      return std::nullopt;
    in.skip_space();
    if (!in.expect('='))
      return std::nullopt;
    in.skip_space();

    std::string_view value;
    if (!in.value(field->form, value))
      return std::nullopt;
    if (field->target)
      result.*(field->target) = value;

    in.skip_space();
    if (in.at_end())
      return result;
    if (!in.expect(','))
      return std::nullopt;
    in.skip_space();
  }
}

std::string quoted_(std::string_view text)
{
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  out.append(text);
  out.push_back('"');
  return out;
}

void add_first_field(std::string &out, std::string_view name, std::string_view value)
{
  out.append(name);
  out.push_back('=');
  out.append(value);
}

void add_field(std::string &out, std::string_view name, std::string_view value)
{
  out.push_back(',');
  add_first_field(out, name, value);
}

bool http_list_separator_(char c) noexcept
{
  return c == ',' || is_space(static_cast<unsigned char>(c));
}

std::vector<std::string_view> split_http_list(std::string_view text)
{
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    if (http_list_separator_(text[i]))
    {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}
}  // namespace digest

using namespace digest_md5;

namespace
{
bool ends_with_no_case(std::string_view text, std::string_view suffix)
{
  return text.size() >= suffix.size() && equal_no_case(text.substr(text.size() - suffix.size()), suffix);
}

// The whole comparison runs whatever differs, so timing tells nothing of the digest.
bool digest_matches(const md5_hex &expected, std::string_view given)
{
  if (given.size() != expected.size())
    return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < given.size(); ++i)
  {
    unsigned char c = static_cast<unsigned char>(given[i]);
    if (c >= 'A' && c <= 'F')
      c = static_cast<unsigned char>(c - 'A' + 'a');
    diff |= static_cast<unsigned char>(c ^ static_cast<unsigned char>(expected[i]));
  }
  return diff == 0;
}

struct hex_guard
{
  md5_hex &value;
  ~hex_guard() { memwipe(value.data(), value.size()); }
};

const std::string_view unauthorized_body =
    "<html><head><title>Unauthorized Access</title></head><body><h1>401 Unauthorized</h1></body></html>";

std::string challenge_value(std::string_view algorithm, const std::string &nonce, bool stale)
{
  std::string out = "Digest ";
  digest::add_first_field(out, "qop", digest::quoted_("auth"));
  digest::add_field(out, "algorithm", algorithm);
  digest::add_field(out, "realm", digest::quoted_(http_server_auth::auth_realm));
  digest::add_field(out, "nonce", digest::quoted_(nonce));
  digest::add_field(out, "stale", stale ? "true" : "false");
  return out;
}

bool read_nc(std::string_view nc, std::uint32_t &out)
{
  // The grammar admits exactly eight hex digits.
  std::uint32_t value = 0;
  for (const char c : nc)
  {
    const unsigned char u = static_cast<unsigned char>(c);
    unsigned digit;
    if (u >= '0' && u <= '9')
      digit = u - '0';
    else if (u >= 'a' && u <= 'f')
      digit = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
      digit = u - 'A' + 10;
    else
      return false;
    value = (value << 4) | digit;
  }
  out = value;
  return !nc.empty();
}
}  // namespace

http_server_auth::http_server_auth(login credentials, random_source random)
  : user(session{std::move(credentials)}), rand(std::move(random))
{
}

std::optional<http_response_info> http_server_auth::do_get_response(const http_request_info &request)
{
  session &state = *user;
  bool stale = false;

  const std::string *field = nullptr;
  for (const auto &entry : request.m_header_info.m_other_fields)
  {
    if (equal_no_case(entry.first, "Authorization"))
    {
      field = &entry.second;
      break;
    }
  }

  if (field)
  {
    ++state.counter;
    const std::optional<digest::auth_message> parsed = digest::auth_message::parse(*field);
    if (parsed && parsed->username == state.credentials.username &&
        (parsed->algorithm.empty() ||
         (parsed->algorithm.size() >= 3 && equal_no_case(parsed->algorithm.substr(0, 3), "MD5"))) &&
        (parsed->qop.empty() || equal_no_case(parsed->qop, "auth")))
    {
      const digest::auth_message &auth = *parsed;
      const std::string_view password(state.credentials.password.data(), state.credentials.password.size());

      md5_hex ha1 = (md5_joiner{} << state.credentials.username << auth_realm << password).finish();
      hex_guard ha1_guard{ha1};
      if (ends_with_no_case(auth.algorithm, "-sess"))
      {
        md5_hex session_key = (md5_joiner{} << view(ha1) << auth.nonce << auth.cnonce).finish();
        hex_guard session_guard{session_key};
        ha1 = session_key;
      }
      const md5_hex ha2 = (md5_joiner{} << request.m_http_method_str << auth.uri).finish();

      md5_hex expected = auth.qop.empty()
                             ? (md5_joiner{} << view(ha1) << auth.nonce << view(ha2)).finish()
                             : (md5_joiner{} << view(ha1) << auth.nonce << auth.nc << auth.cnonce << auth.qop
                                             << view(ha2))
                                   .finish();
      hex_guard expected_guard{expected};

      if (digest_matches(expected, auth.response))
      {
        stale = true;
        if (!auth.nonce.empty() && auth.nonce == state.nonce)
        {
          if (state.counter == 1)
            return std::nullopt;
          std::uint32_t nc = 0;
          if (!auth.qop.empty() && !auth.nc.empty() && read_nc(auth.nc, nc) && nc == state.counter)
            return std::nullopt;
        }
      }
    }
  }

  state.counter = 0;
  std::array<std::uint8_t, 16> fresh{};
  rand(fresh.size(), fresh.data());
  state.nonce = string_encoding::base64_encode(fresh.data(), fresh.size());

  http_response_info response{};
  response.m_status_code = 401;
  response.m_status_text = "Unauthorized";
  response.m_mime_type = "text/html";
  response.m_body = std::string(unauthorized_body);
  response.m_extra_fields.emplace_back("WWW-authenticate", challenge_value("MD5", state.nonce, stale));
  response.m_extra_fields.emplace_back("WWW-authenticate", challenge_value("MD5-sess", state.nonce, stale));
  return response;
}
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
