#include "hoxa/net/net_utils_base.h"

#include <boost/uuid/uuid_io.hpp>
#include <cstring>

#include "hoxa/string_tools.h"

namespace hoxa
{
namespace net_utils
{
namespace
{
// Octet i of an address held in network byte order.
std::uint8_t octet(std::uint32_t ip, unsigned i) noexcept
{
  std::uint8_t bytes[4];
  std::memcpy(bytes, &ip, 4);
  return bytes[i];
}

bool ipv4_is_loopback(std::uint32_t ip) noexcept { return octet(ip, 0) == 127; }

bool ipv4_is_local(std::uint32_t ip) noexcept
{
  const std::uint8_t a = octet(ip, 0), b = octet(ip, 1);
  return a == 10 || (a == 192 && b == 168) || (a == 172 && b >= 16 && b <= 31);
}
}  // namespace

const char *zone_to_string(zone value) noexcept
{
  switch (value)
  {
    case zone::public_:
      return "public";
    case zone::i2p:
      return "i2p";
    case zone::tor:
      return "tor";
    default:
      return "invalid";
  }
}

zone zone_from_string(std::string_view text) noexcept
{
  if (text == "public")
    return zone::public_;
  if (text == "i2p")
    return zone::i2p;
  if (text == "tor")
    return zone::tor;
  return zone::invalid;
}

bool ipv4_network_address::equal(const ipv4_network_address &other) const noexcept
{
  return m_ip == other.m_ip && m_port == other.m_port;
}

bool ipv4_network_address::less(const ipv4_network_address &other) const noexcept
{
  return m_ip == other.m_ip ? m_port < other.m_port : m_ip < other.m_ip;
}

std::string ipv4_network_address::str() const { return host_str() + ":" + std::to_string(m_port); }
std::string ipv4_network_address::host_str() const { return string_tools::get_ip_string_from_int32(m_ip); }
bool ipv4_network_address::is_loopback() const noexcept { return ipv4_is_loopback(m_ip); }
bool ipv4_network_address::is_local() const noexcept { return ipv4_is_local(m_ip); }

bool ipv6_network_address::equal(const ipv6_network_address &other) const noexcept
{
  return is_same_host(other) && m_port == other.m_port;
}

bool ipv6_network_address::less(const ipv6_network_address &other) const noexcept
{
  const auto a = m_address.to_bytes(), b = other.m_address.to_bytes();
  const int c = std::memcmp(a.data(), b.data(), a.size());
  if (c != 0)
    return c < 0;
  if (m_address.scope_id() != other.m_address.scope_id())
    return m_address.scope_id() < other.m_address.scope_id();
  return m_port < other.m_port;
}

bool ipv6_network_address::is_same_host(const ipv6_network_address &other) const noexcept
{
  return m_address.to_bytes() == other.m_address.to_bytes() && m_address.scope_id() == other.m_address.scope_id();
}

std::string ipv6_network_address::str() const { return "[" + host_str() + "]:" + std::to_string(m_port); }
std::string ipv6_network_address::host_str() const { return m_address.to_string(); }

bool ipv6_network_address::is_loopback() const noexcept
{
  const auto b = m_address.to_bytes();
  for (unsigned i = 0; i < 15; ++i)
    if (b[i] != 0)
      return false;
  return b[15] == 1;
}

bool ipv6_network_address::is_local() const noexcept
{
  const auto b = m_address.to_bytes();
  return b[0] == 0xfe && (b[1] & 0xc0) == 0x80;
}

std::uint32_t ipv4_network_subnet::mask_bits() const noexcept
{
  if (m_mask == 0)
    return 0;
  const std::uint32_t host_order = m_mask >= 32 ? 0xffffffffu : ~(0xffffffffu >> m_mask);
  const std::uint8_t bytes[4] = {std::uint8_t(host_order >> 24), std::uint8_t(host_order >> 16),
                                 std::uint8_t(host_order >> 8), std::uint8_t(host_order)};
  std::uint32_t out;
  std::memcpy(&out, bytes, 4);
  return out;
}

bool ipv4_network_subnet::equal(const ipv4_network_subnet &other) const noexcept
{
  return subnet() == other.subnet() && m_mask == other.m_mask;
}

bool ipv4_network_subnet::less(const ipv4_network_subnet &other) const noexcept
{
  return subnet() == other.subnet() ? m_mask < other.m_mask : subnet() < other.subnet();
}

std::string ipv4_network_subnet::str() const
{
  return string_tools::get_ip_string_from_int32(subnet()) + "/" + std::to_string(unsigned(m_mask));
}

bool ipv4_network_subnet::is_loopback() const noexcept { return ipv4_is_loopback(subnet()); }
bool ipv4_network_subnet::is_local() const noexcept { return ipv4_is_local(subnet()); }

bool ipv4_network_subnet::matches(const ipv4_network_address &address) const noexcept
{
  return (address.ip() & mask_bits()) == subnet();
}

bool network_address::equal(const network_address &other) const
{
  if (self == other.self)
    return true;
  if (!self || !other.self)
    return false;
  if (typeid(*self) != typeid(*other.self))
    return false;
  return self->equal(*other.self);
}

bool network_address::less(const network_address &other) const
{
  if (self == other.self)
    return false;
  if (!self)
    return true;
  if (!other.self)
    return false;
  if (typeid(*self) != typeid(*other.self))
    return self->get_type_id() < other.self->get_type_id();
  return self->less(*other.self);
}

bool network_address::is_same_host(const network_address &other) const
{
  if (self == other.self)
    return true;
  if (!self || !other.self)
    return false;
  if (typeid(*self) == typeid(*other.self))
    return self->is_same_host(*other.self);

  // An IPv4-mapped IPv6 address names the same host as its IPv4 address.
  const interface *v4 = self.get();
  const interface *v6 = other.self.get();
  if (typeid(*v4) != typeid(implementation<ipv4_network_address>))
    std::swap(v4, v6);
  if (typeid(*v4) != typeid(implementation<ipv4_network_address>) ||
      typeid(*v6) != typeid(implementation<ipv6_network_address>))
    return false;
  const auto &a6 = static_cast<const implementation<ipv6_network_address> *>(v6)->value.ip();
  if (!a6.is_v4_mapped())
    return false;
  const auto bytes = a6.to_bytes();
  std::uint32_t ip;
  std::memcpy(&ip, bytes.data() + 12, 4);
  return ip == static_cast<const implementation<ipv4_network_address> *>(v4)->value.ip();
}

std::string print_connection_context(const connection_context_base &context)
{
  return context.remote_address.str() + " " + boost::uuids::to_string(context.connection_id) +
         (context.is_incoming ? " INC" : " OUT");
}

std::string print_connection_context_short(const connection_context_base &context)
{
  return context.remote_address.str() + (context.is_incoming ? " INC" : " OUT");
}
}  // namespace net_utils
}  // namespace hoxa
