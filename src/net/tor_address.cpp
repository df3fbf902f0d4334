/*
 * Turns onion host text into a fixed-size value with a port, and compares, prints and serialises
 * it. Outside text comes in through make() or _load(), which lower-case it and run the same
 * host_check() before the constructor copies it. The constructor zero-fills the rest of the
 * buffer, and the strcmp comparisons rely on that terminator. A failed _load() leaves the unknown
 * address behind, while make() hands back an error and builds no address.
 */
#include "net/tor_address.h"

#include <algorithm>
#include <cstring>

#include "net/address_text.h"

namespace net
{
namespace
{
constexpr std::string_view tld = ".onion";
constexpr std::string_view unknown_host = "<unknown tor host>";
constexpr std::size_t max_host = tor_address::buffer_size - 1;

error host_check(std::string_view host) noexcept
{
  // A bare ".onion" passes here, leaves a name of 0 characters and is refused by the length test
  // below.
  if (host.size() <= 5 || !detail::ends_with(host, tld))
    return error::expected_top_level_domain;
  const std::size_t name = host.size() - tld.size();
  if (name != 16 && name != 56)
    return error::invalid_tor_address;
  if (!detail::is_base32_name(host.substr(0, name)))
    return error::invalid_tor_address;
  return error{};
}
}  // namespace

tor_address::tor_address() noexcept : tor_address(unknown_host, 0) {}

tor_address::tor_address(std::string_view host, std::uint16_t port) noexcept : port_value(port), host_text()
{
  // Longer text is cut to 62 characters, which keeps the last byte free for the zero.
  const std::size_t n = std::min(host.size(), max_host);
  std::memcpy(host_text, host.data(), n);
  std::memset(host_text + n, 0, buffer_size - n);
}

tor_address::tor_address(const tor_address &other) noexcept : port_value(other.port_value), host_text()
{
  std::memcpy(host_text, other.host_text, buffer_size);
}

tor_address &tor_address::operator=(const tor_address &other) noexcept
{
  port_value = other.port_value;
  // memmove allows source and target to be the same object, as in a self-assignment.
  std::memmove(host_text, other.host_text, buffer_size);
  return *this;
}

value_or_error<tor_address> tor_address::make(std::string_view address, std::uint16_t default_port)
{
  const std::size_t colon = address.rfind(':');
  // Without a colon, substr(0, npos) takes the whole text; "host:" has an empty port text and
  // falls back to default_port.
  const std::string_view host_part = address.substr(0, colon);
  const std::string_view port_text = colon == std::string_view::npos ? std::string_view{} : address.substr(colon + 1);

  const std::string host = detail::ascii_lower(host_part);
  if (const error e = host_check(host); e != error{})
    return e;

  std::uint16_t port = default_port;
  if (!port_text.empty() && !detail::parse_port(port_text, port))
    return error::invalid_port;
  return tor_address{host, port};
}

const char *tor_address::unknown_str() noexcept { return unknown_host.data(); }

bool tor_address::equal(const tor_address &other) const noexcept
{
  return port_value == other.port_value && is_same_host(other);
}

bool tor_address::less(const tor_address &other) const noexcept
{
  const int order = std::strcmp(host_text, other.host_text);
  return order < 0 || (order == 0 && port_value < other.port_value);
}

bool tor_address::is_same_host(const tor_address &other) const noexcept
{
  return std::strcmp(host_text, other.host_text) == 0;
}

std::string tor_address::str() const
{
  std::string out{host_text};
  if (port_value != 0)
    out.append(":").append(std::to_string(port_value));
  return out;
}

bool tor_address::_load(hoxa::serialization::portable_storage &src,
                        hoxa::serialization::portable_storage::hsection hparent)
{
  std::string host;
  std::uint16_t port = 0;
  src.get_value("host", host, hparent);
  src.get_value("port", port, hparent);

  // The length is tested before the copy, since the constructor would cut the text silently.
  if (host.size() > max_host)
  {
    *this = tor_address{};
    return false;
  }
  host = detail::ascii_lower(host);
  // store() writes the placeholder for an unknown address, so it must load again although
  // host_check() refuses it.
  if (host != unknown_host && host_check(host) != error{})
  {
    *this = tor_address{};
    return false;
  }
  *this = tor_address{host, port};
  return true;
}

bool tor_address::store(hoxa::serialization::portable_storage &dest,
                        hoxa::serialization::portable_storage::hsection hparent) const
{
  dest.set_value("host", std::string{host_text}, hparent);
  dest.set_value("port", port_value, hparent);
  return true;
}
}  // namespace net
