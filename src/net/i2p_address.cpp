/*
 * Parses, compares and serializes I2P host names kept as text in a fixed, zero-filled buffer. Text
 * from a user enters through make and stored text through _load; both lower the case and apply
 * host_check before building an address. A default address holds a placeholder text instead of a
 * host.
 */
#include "net/i2p_address.h"

#include <algorithm>
#include <cstring>

#include "net/address_text.h"

namespace net
{
namespace
{
constexpr std::string_view tld = ".b32.i2p";
constexpr std::string_view unknown_host = "<unknown i2p host>";
constexpr std::size_t max_host = i2p_address::buffer_size - 1;

// Returns the zero error for a good host: 52 base32 characters plus the 8 of the suffix, 60 in
// all.
error host_check(std::string_view host) noexcept
{
  if (host.size() <= 7 || !detail::ends_with(host, tld))
    return error::expected_top_level_domain;
  if (host.size() - tld.size() != 52)
    return error::invalid_i2p_address;
  if (!detail::is_base32_name(host.substr(0, 52)))
    return error::invalid_i2p_address;
  return error{};
}
}  // namespace

i2p_address::i2p_address() noexcept : i2p_address(unknown_host) {}

i2p_address::i2p_address(std::string_view host) noexcept : host_text()
{
  const std::size_t n = std::min(host.size(), max_host);
  std::memcpy(host_text, host.data(), n);
  // The last byte is always zero because n is at most max_host; strcmp relies on that.
  std::memset(host_text + n, 0, buffer_size - n);
}

i2p_address::i2p_address(const i2p_address &other) noexcept : host_text()
{
  std::memcpy(host_text, other.host_text, buffer_size);
}

i2p_address &i2p_address::operator=(const i2p_address &other) noexcept
{
  // Unlike memcpy, memmove allows self-assignment.
  std::memmove(host_text, other.host_text, buffer_size);
  return *this;
}

value_or_error<i2p_address> i2p_address::make(std::string_view address)
{
  // Cuts the text at its last colon; without one, rfind gives npos and the whole text stays.
  const std::string host = detail::ascii_lower(address.substr(0, address.rfind(':')));
  if (const error e = host_check(host); e != error{})
    return e;
  return i2p_address{host};
}

const char *i2p_address::unknown_str() noexcept { return unknown_host.data(); }

bool i2p_address::equal(const i2p_address &other) const noexcept
{
  return std::strcmp(host_text, other.host_text) == 0;
}

bool i2p_address::less(const i2p_address &other) const noexcept
{
  return std::strcmp(host_text, other.host_text) < 0;
}

bool i2p_address::_load(hoxa::serialization::portable_storage &src,
                        hoxa::serialization::portable_storage::hsection hparent)
{
  std::string host;
  std::uint16_t port = 0;
  src.get_value("host", host, hparent);
  // Read for its type check only: the port of an I2P address is always 1.
  src.get_value("port", port, hparent);

  if (host.size() > max_host)
  {
    *this = i2p_address{};
    return false;
  }
  host = detail::ascii_lower(host);
  // The placeholder fails host_check, so it is let through here for a stored default address to
  // load again.
  if (host != unknown_host && host_check(host) != error{})
  {
    *this = i2p_address{};
    return false;
  }
  *this = i2p_address{host};
  return true;
}

bool i2p_address::store(hoxa::serialization::portable_storage &dest,
                        hoxa::serialization::portable_storage::hsection hparent) const
{
  dest.set_value("host", std::string{host_text}, hparent);
  dest.set_value("port", std::uint16_t{1}, hparent);
  return true;
}
}  // namespace net
