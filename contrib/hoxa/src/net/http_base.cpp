/*
 * Resets HTTP header, request and response records to their default state and splits one raw
 * header line into name and value.
 */
#include "hoxa/net/http_base.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
void http_header_info::clear()
{
  *this = http_header_info{};
}

void http_request_info::clear()
{
  *this = http_request_info{};
}

void http_response_info::clear()
{
  *this = http_response_info{};
}

namespace detail
{
namespace
{
bool is_blank(char c)
{
  return c == ' ' || c == '\t';
}

bool is_token_char(unsigned char c)
{
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  switch (c)
  {
  case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
  case '-': case '.': case '^': case '_': case '|': case '~': case '`':
    return true;
  default:
    return false;
  }
}
}  // namespace

// Strips one trailing CR, then splits at the first colon: "Host: a:80\r" gives "Host" and "a:80".
// name and value are views into line's buffer, which must outlive them; on false both stay
// untouched.
bool parse_header_line(std::string_view line, std::string_view &name, std::string_view &value)
{
  if (line.empty())
    return false;
  if (line.back() == '\r')
  {
    line.remove_suffix(1);
    if (line.empty())
      return false;
  }
  // A leading blank marks a folded continuation of the previous field, not a field of its own.
  if (is_blank(line.front()))
    return false;

  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0)
    return false;

  const std::string_view candidate = line.substr(0, colon);
  // A blank before the colon fails here too, since it is no token character.
  for (const char c : candidate)
  {
    if (!is_token_char(static_cast<unsigned char>(c)))
      return false;
  }

  std::string_view rest = line.substr(colon + 1);
  while (!rest.empty() && is_blank(rest.front()))
    rest.remove_prefix(1);
  while (!rest.empty() && is_blank(rest.back()))
    rest.remove_suffix(1);

  name = candidate;
  value = rest;
  return true;
}
}  // namespace detail
}  // namespace http
}  // namespace net_utils
}  // namespace hoxa
