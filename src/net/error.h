// Error codes of the network text parsers and of the SOCKS client, with their
// categories, and the value-or-error result of the parsers.
#pragma once

#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include <boost/system/error_code.hpp>

namespace net
{
enum class error : int
{
  // 0 is success and never an error value.
  invalid_dnssec_signature = 1,
  dns_record_unavailable,
  expected_top_level_domain,
  invalid_encoding,
  invalid_host,
  invalid_i2p_address,
  invalid_netmask,
  invalid_port,
  invalid_scheme,
  invalid_tor_address,
  unexpected_credentials,
  unsupported_address
};

const std::error_category &error_category() noexcept;

inline std::error_code make_error_code(error value) noexcept
{
  return std::error_code{static_cast<int>(value), error_category()};
}

namespace socks
{
enum class error : int
{
  // Codes from a proxy's reply: SOCKS 5 codes as they are, SOCKS 4 plus one.
  general_failure = 1,
  not_allowed_by_ruleset,
  network_unreachable,
  host_unreachable,
  connection_refused,
  ttl_expired,
  command_not_supported,
  address_type_not_supported,
  request_rejected = 92,
  identd_unreachable,
  identd_mismatch,
  // Codes of the client itself.
  authentication_failure = 257,
  short_read,
  short_write,
  unexpected_version
};

const boost::system::error_category &error_category() noexcept;

inline boost::system::error_code make_error_code(error value) noexcept
{
  return boost::system::error_code{static_cast<int>(value), error_category()};
}
}  // namespace socks

// Either a value or a non-zero error code, never both.
template <class T>
class value_or_error
{
public:
  value_or_error(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  value_or_error(std::error_code code) : m_state(std::in_place_index<1>, code)
  {
    if (!code)
      throw std::invalid_argument("value_or_error needs a non-zero error code");
  }
  value_or_error(net::error code) : value_or_error(make_error_code(code)) {}

  bool has_value() const noexcept { return m_state.index() == 0; }
  bool has_error() const noexcept { return m_state.index() == 1; }
  explicit operator bool() const noexcept { return has_value(); }

  // The code held, or a zero code with a value.
  std::error_code error_code() const noexcept
  {
    return has_error() ? std::get<1>(m_state) : std::error_code{};
  }

  // Reading the value of an error result throws that error.
  T &value() &
  {
    check();
    return std::get<0>(m_state);
  }
  const T &value() const &
  {
    check();
    return std::get<0>(m_state);
  }
  T &&value() &&
  {
    check();
    return std::get<0>(std::move(m_state));
  }
  T &operator*() & { return value(); }
  const T &operator*() const & { return value(); }
  T *operator->() { return &value(); }
  const T *operator->() const { return &value(); }

private:
  void check() const
  {
    if (has_error())
      throw std::system_error(std::get<1>(m_state));
  }

  std::variant<T, std::error_code> m_state;
};
}  // namespace net

namespace std
{
template <>
struct is_error_code_enum<::net::error> : true_type
{
};
}  // namespace std

namespace boost
{
namespace system
{
template <>
struct is_error_code_enum<::net::socks::error> : std::true_type
{
};
}  // namespace system
}  // namespace boost
