// Peer addresses (IPv4, IPv6, IPv4 subnets), the type-erased holder that
// carries any kind of address, network zones and the per-connection record
// with its two log descriptions.
#pragma once

#include <boost/asio/ip/address_v6.hpp>
#include <boost/uuid/uuid.hpp>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace hoxa
{
namespace net_utils
{
// An empty network_address reports the zero value, and both the IPv4 and the IPv6 class report
// public_.
enum class zone : std::uint8_t
{
  invalid = 0,
  // The trailing underscore is needed because public is a keyword.
  public_ = 1,
  i2p = 2,
  tor = 3
};

const char *zone_to_string(zone value) noexcept;
zone zone_from_string(std::string_view text) noexcept;

class ipv4_network_address
{
public:
  // ip in network byte order (first octet in the lowest-addressed byte).
  constexpr ipv4_network_address(std::uint32_t ip, std::uint16_t port) noexcept : m_ip(ip), m_port(port) {}

  bool equal(const ipv4_network_address &other) const noexcept;
  bool less(const ipv4_network_address &other) const noexcept;
  bool is_same_host(const ipv4_network_address &other) const noexcept { return ip() == other.ip(); }

  std::string str() const;
  std::string host_str() const;
  bool is_loopback() const noexcept;
  bool is_local() const noexcept;

  constexpr std::uint32_t ip() const noexcept { return m_ip; }
  constexpr std::uint16_t port() const noexcept { return m_port; }
  // Codes must differ between address classes: 1 here, 2 for IPv6. 0 is what an empty
  // network_address returns, so a held class should not use it.
  static constexpr std::uint8_t get_type_id() noexcept { return 1; }
  static constexpr zone get_zone() noexcept { return zone::public_; }
  static constexpr bool is_blockable() noexcept { return true; }

private:
  std::uint32_t m_ip;
  std::uint16_t m_port;
};

inline bool operator==(const ipv4_network_address &a, const ipv4_network_address &b) noexcept { return a.equal(b); }
inline bool operator!=(const ipv4_network_address &a, const ipv4_network_address &b) noexcept { return !a.equal(b); }
inline bool operator<(const ipv4_network_address &a, const ipv4_network_address &b) noexcept { return a.less(b); }

class ipv6_network_address
{
public:
  ipv6_network_address(const boost::asio::ip::address_v6 &address, std::uint16_t port) : m_address(address), m_port(port) {}

  bool equal(const ipv6_network_address &other) const noexcept;
  bool less(const ipv6_network_address &other) const noexcept;
  bool is_same_host(const ipv6_network_address &other) const noexcept;

  std::string str() const;
  std::string host_str() const;
  bool is_loopback() const noexcept;
  bool is_local() const noexcept;

  // Returns a reference into this object, so it must not be kept longer than the address itself.
  const boost::asio::ip::address_v6 &ip() const noexcept { return m_address; }
  std::uint16_t port() const noexcept { return m_port; }
  static constexpr std::uint8_t get_type_id() noexcept { return 2; }
  static constexpr zone get_zone() noexcept { return zone::public_; }
  static constexpr bool is_blockable() noexcept { return true; }

private:
  boost::asio::ip::address_v6 m_address;
  std::uint16_t m_port;
};

inline bool operator==(const ipv6_network_address &a, const ipv6_network_address &b) noexcept { return a.equal(b); }
inline bool operator!=(const ipv6_network_address &a, const ipv6_network_address &b) noexcept { return !a.equal(b); }
inline bool operator<(const ipv6_network_address &a, const ipv6_network_address &b) noexcept { return a.less(b); }

// An IPv4 prefix in CIDR form: a mask of n keeps the n leading bits of the
// dotted address, so 172.16.0.0/12 covers 172.16.0.0 to 172.31.255.255.
class ipv4_network_subnet
{
public:
  // A mask above 32 is clamped, so 40 is stored as 32 and the prefix is one single host. The rest
  // of the class can therefore rely on a mask from 0 to 32.
  constexpr ipv4_network_subnet(std::uint32_t ip, std::uint8_t mask) noexcept
      : m_ip(ip), m_mask(mask > 32 ? 32 : mask)
  {
  }

  bool equal(const ipv4_network_subnet &other) const noexcept;
  bool less(const ipv4_network_subnet &other) const noexcept;
  std::string str() const;
  // A subnet has no port to leave out, so both texts are the same.
  std::string host_str() const { return str(); }
  bool is_loopback() const noexcept;
  bool is_local() const noexcept;
  bool matches(const ipv4_network_address &address) const noexcept;

  // The prefix's bits in network byte order, as the addresses hold them.
  std::uint32_t mask_bits() const noexcept;
  std::uint32_t subnet() const noexcept { return m_ip & mask_bits(); }
  std::uint8_t mask() const noexcept { return m_mask; }

private:
  std::uint32_t m_ip;
  std::uint8_t m_mask;
};

inline bool operator==(const ipv4_network_subnet &a, const ipv4_network_subnet &b) noexcept { return a.equal(b); }
inline bool operator!=(const ipv4_network_subnet &a, const ipv4_network_subnet &b) noexcept { return !a.equal(b); }
inline bool operator<(const ipv4_network_subnet &a, const ipv4_network_subnet &b) noexcept { return a.less(b); }

// Holds one address of whatever class behind a shared pointer to an abstract interface. Copying a
// holder copies only the pointer, so the copies share one held object. A default-built holder has
// a null pointer, which the inline accessors test before they forward a call.
class network_address
{
public:
  struct interface
  {
    virtual ~interface() = default;
    // `other` is always of the same concrete type; the holder checks that first.
    virtual bool equal(const interface &other) const = 0;
    virtual bool less(const interface &other) const = 0;
    virtual bool is_same_host(const interface &other) const = 0;
    virtual std::string str() const = 0;
    virtual std::string host_str() const = 0;
    virtual bool is_loopback() const = 0;
    virtual bool is_local() const = 0;
    virtual std::uint8_t get_type_id() const = 0;
    virtual zone get_zone() const = 0;
    virtual bool is_blockable() const = 0;
    virtual std::uint16_t port() const = 0;
  };

  // Adapts a plain address class to the interface by forwarding each virtual call to the member of
  // the same name, so the address classes need no common base or virtual functions of their own.
  template <typename T>
  struct implementation final : interface
  {
    T value;
    explicit implementation(const T &src) : value(src) {}

    // The downcast is not checked at run time; with an object of another class it would be
    // undefined behaviour, so it depends entirely on the same-type rule stated for equal.
    static const T &cast(const interface &other) { return static_cast<const implementation<T> &>(other).value; }
    bool equal(const interface &other) const override { return value.equal(cast(other)); }
    bool less(const interface &other) const override { return value.less(cast(other)); }
    bool is_same_host(const interface &other) const override { return value.is_same_host(cast(other)); }
    std::string str() const override { return value.str(); }
    std::string host_str() const override { return value.host_str(); }
    bool is_loopback() const override { return value.is_loopback(); }
    bool is_local() const override { return value.is_local(); }
    std::uint8_t get_type_id() const override { return value.get_type_id(); }
    zone get_zone() const override { return value.get_zone(); }
    bool is_blockable() const override { return value.is_blockable(); }
    std::uint16_t port() const override { return value.port(); }
  };

  network_address() = default;
  // The constructor is implicit, so an address can be passed where a holder is expected. The
  // condition rules out network_address itself, so a holder is not wrapped inside another. T must
  // offer each member that implementation forwards to: ipv4_network_subnet has no port() or
  // get_zone(), so it does not compile here.
  template <typename T, typename = std::enable_if_t<!std::is_same<std::decay_t<T>, network_address>::value>>
  network_address(const T &src) : self(std::make_shared<implementation<T>>(src))
  {
  }

  bool equal(const network_address &other) const;
  bool less(const network_address &other) const;
  bool is_same_host(const network_address &other) const;

  // An empty holder answers with texts and values of its own: "<none>",
  // not loopback, not local, type 0, zone invalid, port 0.
  std::string str() const { return self ? self->str() : "<none>"; }
  std::string host_str() const { return self ? self->host_str() : "<none>"; }
  bool is_loopback() const { return self && self->is_loopback(); }
  bool is_local() const { return self && self->is_local(); }
  std::uint8_t get_type_id() const { return self ? self->get_type_id() : 0; }
  zone get_zone() const { return self ? self->get_zone() : zone::invalid; }
  // An empty holder is not blockable either.
  bool is_blockable() const { return self && self->is_blockable(); }
  std::uint16_t port() const { return self ? self->port() : 0; }
  // The direct test for a holder without an address; port() alone cannot tell, since a held
  // address may also have port 0.
  bool empty() const noexcept { return !self; }

  // The held value when it is exactly of type T; std::bad_cast otherwise.
  template <typename T>
  const T &as() const
  {
    const interface *p = self.get();
    // The null test has to come first, because typeid on a dereferenced null pointer would throw
    // std::bad_typeid instead of std::bad_cast. The interface is polymorphic, so typeid gives the
    // class actually held.
    if (!p || typeid(*p) != typeid(implementation<T>))
      throw std::bad_cast{};
    // The exact type was just confirmed, so a static_cast is enough.
    return static_cast<const implementation<T> *>(p)->value;
  }
  // A change made through this reference shows in each holder copied from this one, because they
  // share the held object. To change one alone, assign it a new address.
  template <typename T>
  T &as_mutable()
  {
    // Casting const away is valid because make_shared created the object as non-const. A wrong
    // type or an empty holder still throws from as().
    return const_cast<T &>(as<T>());
  }

private:
  std::shared_ptr<interface> self;
};

inline bool operator==(const network_address &a, const network_address &b) { return a.equal(b); }
inline bool operator!=(const network_address &a, const network_address &b) { return !a.equal(b); }
inline bool operator<(const network_address &a, const network_address &b) { return a.less(b); }

// What is known about one connection: its identity, fixed by the constructor, and traffic figures
// that start at zero.
struct connection_context_base
{
  // The braces zero the bytes, so a default-built record carries the nil UUID rather than
  // indeterminate values.
  boost::uuids::uuid connection_id{};
  network_address remote_address;
  bool is_incoming = false;
  std::int64_t start_time = 0;
  bool is_tls = false;
  // Both constructors leave this and last_send_time at 0, not at start_time. An idle time computed
  // as now minus this value before any traffic would span the whole time since the epoch.
  std::int64_t last_receive_time = 0;
  std::int64_t last_send_time = 0;
  std::uint64_t received_bytes = 0;
  std::uint64_t sent_bytes = 0;
  double current_download_speed = 0;
  double current_upload_speed = 0;
  double max_download_speed = 0;
  double max_upload_speed = 0;

  connection_context_base() = default;
  // Stamps start_time with the wall clock at construction, so build the record when the connection
  // begins; a default-built one keeps 0.
  connection_context_base(const boost::uuids::uuid &id, const network_address &remote, bool incoming, bool tls = false)
      : connection_id(id), remote_address(remote), is_incoming(incoming), start_time(std::time(nullptr)), is_tls(tls)
  {
  }
};

std::string print_connection_context(const connection_context_base &context);
std::string print_connection_context_short(const connection_context_base &context);
}  // namespace net_utils
}  // namespace hoxa
