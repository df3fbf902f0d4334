// A Tor onion service address held as validated text, with its port.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hoxa/net/net_utils_base.h"
#include "hoxa/serialization/portable_storage.h"
#include "net/error.h"

namespace net
{
// A value type: a copy duplicates the whole buffer and shares nothing. Equality and order use host
// and port together, while is_same_host() ignores the port.
class tor_address
{
public:
  static constexpr std::size_t buffer_size = 63;  // 62 characters and a zero

  // The unknown address: "<unknown tor host>", port 0.
  tor_address() noexcept;
  // No validation; make() validates first.
  tor_address(std::string_view host, std::uint16_t port) noexcept;

  tor_address(const tor_address &other) noexcept;
  tor_address &operator=(const tor_address &other) noexcept;

  // "host" or "host:port"; a host without port takes default_port.
  static value_or_error<tor_address> make(std::string_view address, std::uint16_t default_port = 0);
  static const char *unknown_str() noexcept;

  // A base32 name cannot begin with '<', so the first character tells the placeholder from a
  // validated host.
  bool is_unknown() const noexcept { return host_text[0] == '<'; }
  bool equal(const tor_address &other) const noexcept;
  bool less(const tor_address &other) const noexcept;
  bool is_same_host(const tor_address &other) const noexcept;

  // Port 0 counts as no port and gives the bare host; another port is appended as ":port", a form
  // make() reads back.
  std::string str() const;
  std::string host_str() const { return host_text; }
  std::uint16_t port() const noexcept { return port_value; }

  static constexpr bool is_loopback() noexcept { return false; }
  static constexpr bool is_local() noexcept { return false; }
  static constexpr hoxa::net_utils::zone get_zone() noexcept { return hoxa::net_utils::zone::tor; }
  static constexpr std::uint8_t get_type_id() noexcept { return 4; }
  // Default-built addresses share one placeholder text, so a block on it could not tell one peer
  // from another.
  bool is_blockable() const noexcept { return !is_unknown(); }

  // On false the old value is gone too: the object has become the unknown address.
  bool _load(hoxa::serialization::portable_storage &src, hoxa::serialization::portable_storage::hsection hparent);
  bool store(hoxa::serialization::portable_storage &dest,
             hoxa::serialization::portable_storage::hsection hparent = nullptr) const;

private:
  std::uint16_t port_value;
  // Zero-terminated; the longest valid host, 56 + 6 characters, fills all 62 places before the
  // zero.
  char host_text[buffer_size];
};

inline bool operator==(const tor_address &a, const tor_address &b) noexcept { return a.equal(b); }
inline bool operator!=(const tor_address &a, const tor_address &b) noexcept { return !a.equal(b); }
inline bool operator<(const tor_address &a, const tor_address &b) noexcept { return a.less(b); }
}  // namespace net
