// An I2P destination held as validated text; its port is always 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hoxa/net/net_utils_base.h"
#include "hoxa/serialization/portable_storage.h"
#include "net/error.h"

namespace net
{
class i2p_address
{
public:
  static constexpr std::size_t buffer_size = 61;  // 60 characters and a zero

  // The unknown address: "<unknown i2p host>".
  i2p_address() noexcept;
  // No validation; make() validates first.
  explicit i2p_address(std::string_view host) noexcept;

  i2p_address(const i2p_address &other) noexcept;
  i2p_address &operator=(const i2p_address &other) noexcept;

  // "host" or "host:anything"; what follows the last ':' is dropped.
  static value_or_error<i2p_address> make(std::string_view address);
  static const char *unknown_str() noexcept;

  bool is_unknown() const noexcept { return host_text[0] == '<'; }
  bool equal(const i2p_address &other) const noexcept;
  bool less(const i2p_address &other) const noexcept;
  bool is_same_host(const i2p_address &other) const noexcept { return equal(other); }

  std::string str() const { return host_text; }
  std::string host_str() const { return host_text; }
  static constexpr std::uint16_t port() noexcept { return 1; }

  static constexpr bool is_loopback() noexcept { return false; }
  static constexpr bool is_local() noexcept { return false; }
  static constexpr hoxa::net_utils::zone get_zone() noexcept { return hoxa::net_utils::zone::i2p; }
  static constexpr std::uint8_t get_type_id() noexcept { return 3; }
  bool is_blockable() const noexcept { return !is_unknown(); }

  bool _load(hoxa::serialization::portable_storage &src, hoxa::serialization::portable_storage::hsection hparent);
  bool store(hoxa::serialization::portable_storage &dest,
             hoxa::serialization::portable_storage::hsection hparent = nullptr) const;

private:
  char host_text[buffer_size];
};

inline bool operator==(const i2p_address &a, const i2p_address &b) noexcept { return a.equal(b); }
inline bool operator!=(const i2p_address &a, const i2p_address &b) noexcept { return !a.equal(b); }
inline bool operator<(const i2p_address &a, const i2p_address &b) noexcept { return a.less(b); }
}  // namespace net
