/*
 * Looks up DNS records through libunbound, with DNSSEC validation against built-in root keys. The
 * resolver's constructor reads DNS_PUBLIC and either forwards queries over TCP to the public
 * servers it names or falls back to the system's own settings, then adds the trust anchors. The
 * typed lookups go through get_record, which runs the query, sets the two DNSSEC flags and hands
 * each record's raw data to a reader that turns it into text or drops it. A context belongs to one
 * resolver at a time and passes on by move.
 */
#include "common/dns_utils.h"

#include <unbound.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "logging/log.h"

#define DNS_CATEGORY "net.dns"

#ifdef VORN_TEST_SEAMS
// Test programs define these to point the resolver at a local signed zone.
// The shipped resolver has no such entry: its anchors and ports are fixed.
namespace tools::dns_test_hooks
{
std::vector<std::string> trust_anchors();
// Zero leaves the forwarders on their default port.
unsigned forwarder_port();
}  // namespace tools::dns_test_hooks
#endif

namespace
{
// Public resolvers that validate DNSSEC and answer over TCP.
const char *const DEFAULT_DNS_PUBLIC_ADDR[] = {
  "9.9.9.9",         // Quad9
  "149.112.112.112", // Quad9, second address
  "1.1.1.1",         // Cloudflare
  "1.0.0.1",         // Cloudflare, second address
  "8.8.8.8",         // Google
};

// The root's key-signing keys, KSK-2010, KSK-2017 and KSK-2024, so that
// validation goes on working across the root's key rollover.
const char *const builtin_ds[] = {
  ". IN DS 19036 8 2 49AAC11D7B6F6446702E54A1607371607A1A41855200FD2CE1CDDE32F24E8FB5",
  ". IN DS 20326 8 2 E06D44B80B8F1D39A95C0B0D7C65D08458E880409BBC683457104237C7F8EC8D",
  ". IN DS 38696 8 2 683D2D0ACB8C9B712A1948B27F741219298D0A450D612C483AF444A4C0FB2B16",
  nullptr,
};

constexpr int DNS_CLASS_IN = 1;
constexpr int DNS_TYPE_A = 1;
constexpr int DNS_TYPE_TXT = 16;
constexpr int DNS_TYPE_AAAA = 28;
constexpr int DNS_TYPE_TLSA = 52;

// Used for log text; a type without a name here can still be queried.
const char *get_record_name(int record_type)
{
  switch (record_type)
  {
  case DNS_TYPE_A:
    return "A";
  case DNS_TYPE_TXT:
    return "TXT";
  case DNS_TYPE_AAAA:
    return "AAAA";
  case DNS_TYPE_TLSA:
    return "TLSA";
  default:
    return "unknown";
  }
}

std::string join(const std::vector<std::string> &parts, const char *separator)
{
  std::string out;
  for (const auto &part : parts)
  {
    if (!out.empty())
      out += separator;
    out += part;
  }
  return out;
}

// Record data comes from the network: show it as hex, never raw, in a log line.
std::string printable_bytes(const char *src, size_t len)
{
  return hoxa::to_hex::string(hoxa::to_byte_span(src, len));
}

std::string forwarder_address(const std::string &ip)
{
#ifdef VORN_TEST_SEAMS
  const unsigned port = tools::dns_test_hooks::forwarder_port();
  if (port != 0)
    return ip + "@" + std::to_string(port);
#endif
  return ip;
}

std::vector<std::string> trust_anchors()
{
  std::vector<std::string> anchors;
  // The walk stops at the null entry, so a new key has to go in before it.
  for (const char *const *ds = builtin_ds; *ds; ++ds)
    anchors.emplace_back(*ds);
#ifdef VORN_TEST_SEAMS
  for (auto &anchor : tools::dns_test_hooks::trust_anchors())
    anchors.push_back(std::move(anchor));
#endif
  return anchors;
}

// Guards the creation of the shared resolver, not the queries made through it.
std::mutex instance_lock;
}  // namespace

namespace tools
{
std::optional<std::string> ipv4_to_string(const char *src, size_t len)
{
  if (len < 4)
  {
    MLOG_ERROR(DNS_CATEGORY, "Invalid IPv4 address: " << printable_bytes(src, len));
    return std::nullopt;
  }
  // Plain char may be signed, and then a byte such as 0xC0 would be printed as a huge number
  // instead of 192.
  const auto *bytes = reinterpret_cast<const unsigned char *>(src);
  char text[16];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return std::string(text);
}

// Writes out all eight groups and does not shorten runs of zeros: ::1 comes out as
// "0:0:0:0:0:0:0:1".
std::optional<std::string> ipv6_to_string(const char *src, size_t len)
{
  if (len < 16)
  {
    MLOG_ERROR(DNS_CATEGORY, "Invalid IPv6 address: " << printable_bytes(src, len));
    return std::nullopt;
  }
  const auto *bytes = reinterpret_cast<const unsigned char *>(src);
  std::string out;
  for (int group = 0; group < 8; ++group)
  {
    char text[6];
    // The high byte comes first: 0x0d and 0xb8 make 0x0db8, printed as "db8". Four digits and the
    // null are the longest case.
    std::snprintf(text, sizeof(text), "%x", (bytes[2 * group] << 8) | bytes[2 * group + 1]);
    if (group)
      out += ':';
    out += text;
  }
  return out;
}

// A TXT record is a run of character-strings, each after its own length
// byte; the text is their concatenation, without the length bytes.
std::optional<std::string> txt_to_string(const char *src, size_t len)
{
  // Empty data is skipped, whereas a single zero length byte yields a record with empty text.
  if (len == 0)
    return std::nullopt;
  std::string out;
  size_t pos = 0;
  while (pos < len)
  {
    // pos is now past the length byte, so len - pos is what remains and cannot wrap. The bytes 3 a
    // b c 2 d e give "abcde"; a length of 5 with two bytes left drops the whole record, parts
    // already read included.
    const size_t part = static_cast<unsigned char>(src[pos++]);
    if (part > len - pos)
    {
      MLOG_ERROR(DNS_CATEGORY, "Invalid TXT record: " << printable_bytes(src, len));
      return std::nullopt;
    }
    out.append(src + pos, part);
    pos += part;
  }
  return out;
}

std::optional<std::string> tlsa_to_string(const char *src, size_t len)
{
  // TLSA data starts with three one-byte fields (usage, selector, matching type), so under four
  // bytes there is no association data.
  if (len < 4)
    return std::nullopt;
  // The result stays binary; passing the length keeps zero bytes inside it.
  return std::string(src, len);
}

// Does not free the context itself: DNSResolver does so in its destructor and move assignment.
struct DNSResolverData
{
  ub_ctx *m_ub_context = nullptr;
};

DNSResolver::DNSResolver() : m_data(std::make_unique<DNSResolverData>())
{
  const char *dns_public = std::getenv("DNS_PUBLIC");
  if (dns_public)
  {
    const std::vector<std::string> dns_public_addr = dns_utils::parse_dns_public(dns_public);
    if (!dns_public_addr.empty())
    {
      MLOG_INFO("global", "Using public DNS server(s): " << join(dns_public_addr, ", ") << " (TCP)");
      m_data->m_ub_context = ub_ctx_create();
      if (m_data->m_ub_context)
      {
        // Forwarders and options are set before the first query, because unbound fixes a context's
        // configuration once it starts resolving.
        for (const auto &ip : dns_public_addr)
          ub_ctx_set_fwd(m_data->m_ub_context, forwarder_address(ip).c_str());
        ub_ctx_set_option(m_data->m_ub_context, "do-udp:", "no");
        ub_ctx_set_option(m_data->m_ub_context, "do-tcp:", "yes");
      }
    }
    else
    {
      MLOG_ERROR(DNS_CATEGORY, "Failed to parse DNS_PUBLIC");
    }
  }
  // Still null when DNS_PUBLIC is unset or unusable, and also when the creation above failed,
  // which is then tried once more.
  if (!m_data->m_ub_context)
  {
    m_data->m_ub_context = ub_ctx_create();
    if (m_data->m_ub_context)
    {
      // Null selects the system's default files, on Unix /etc/resolv.conf and /etc/hosts.
      ub_ctx_resolvconf(m_data->m_ub_context, nullptr);
      ub_ctx_hosts(m_data->m_ub_context, nullptr);
    }
  }
  if (!m_data->m_ub_context)
  {
    MLOG_ERROR(DNS_CATEGORY, "Failed to create the DNS resolver context");
    return;
  }

  for (const auto &anchor : trust_anchors())
  {
    MLOG_INFO(DNS_CATEGORY, "adding trust anchor: " << anchor);
    // An anchor that fails is logged and the others are still added.
    const int err = ub_ctx_add_ta(m_data->m_ub_context, anchor.c_str());
    if (err != 0)
      MLOG_ERROR(DNS_CATEGORY, "Failed to add trust anchor " << anchor << ": " << ub_strerror(err));
  }
}

DNSResolver::~DNSResolver()
{
  // m_data is null once the resolver has been moved from.
  if (m_data && m_data->m_ub_context)
    ub_ctx_delete(m_data->m_ub_context);
}

// Defaulted here, where DNSResolverData is a complete type. The source keeps a null m_data, so the
// context has one owner.
DNSResolver::DNSResolver(DNSResolver &&) noexcept = default;

// The old context must be deleted before m_data is replaced, or it would leak. The self-check
// keeps a resolver assigned to itself from deleting the context it goes on using.
DNSResolver &DNSResolver::operator=(DNSResolver &&other) noexcept
{
  if (this != &other)
  {
    if (m_data && m_data->m_ub_context)
      ub_ctx_delete(m_data->m_ub_context);
    m_data = std::move(other.m_data);
  }
  return *this;
}

DNSResolver &DNSResolver::instance()
{
  static std::unique_ptr<DNSResolver> staticInstance;
  std::lock_guard<std::mutex> lock(instance_lock);
  if (!staticInstance)
    staticInstance.reset(new DNSResolver());
  return *staticInstance;
}

DNSResolver DNSResolver::create()
{
  return DNSResolver();
}

// Records are returned even when validation fails, so a caller that relies on them must check
// dnssec_valid. An empty result can mean a failed query, no data, or readers that dropped
// everything.
std::vector<std::string> DNSResolver::get_record(const std::string &url, int record_type, reader reader,
                                                 bool &dnssec_available, bool &dnssec_valid)
{
  std::vector<std::string> addresses;
  // Cleared first, so the early returns do not leave the caller's old values in place.
  dnssec_available = false;
  dnssec_valid = false;
  if (!m_data || !m_data->m_ub_context)
    return addresses;

  const char *type_name = get_record_name(record_type);
  MLOG_DEBUG(DNS_CATEGORY, "Performing DNSSEC " << type_name << " record query for " << url);

  ub_result *result = nullptr;
  if (ub_resolve(m_data->m_ub_context, url.c_str(), record_type, DNS_CLASS_IN, &result) != 0 || !result)
  {
    if (result)
      ub_resolve_free(result);
    return addresses;
  }

  // A secure answer sets both flags, a bogus one sets only dnssec_available, and an unsigned one,
  // neither secure nor bogus, leaves both false.
  dnssec_available = result->secure || result->bogus;
  dnssec_valid = result->secure && !result->bogus;
  if (dnssec_available && !dnssec_valid)
  {
    MLOG_WARNING(DNS_CATEGORY, "Invalid DNSSEC " << type_name << " record signature for " << url << ": "
                                                 << (result->why_bogus ? result->why_bogus : ""));
  }

  if (result->havedata)
  {
    // data ends with a null pointer, and len holds the size of the entry at the same index.
    for (size_t i = 0; result->data[i] != nullptr; ++i)
    {
      std::optional<std::string> text = reader(result->data[i], static_cast<size_t>(result->len[i]));
      if (text)
      {
        MLOG_INFO(DNS_CATEGORY, "Found " << type_name << " record for " << url);
        addresses.push_back(std::move(*text));
      }
    }
  }

  // The texts own their bytes, so they outlive the result.
  ub_resolve_free(result);
  return addresses;
}

std::vector<std::string> DNSResolver::get_ipv4(const std::string &url, bool &dnssec_available, bool &dnssec_valid)
{
  return get_record(url, DNS_TYPE_A, ipv4_to_string, dnssec_available, dnssec_valid);
}

std::vector<std::string> DNSResolver::get_ipv6(const std::string &url, bool &dnssec_available, bool &dnssec_valid)
{
  return get_record(url, DNS_TYPE_AAAA, ipv6_to_string, dnssec_available, dnssec_valid);
}

std::vector<std::string> DNSResolver::get_txt_record(const std::string &url, bool &dnssec_available,
                                                     bool &dnssec_valid)
{
  return get_record(url, DNS_TYPE_TXT, txt_to_string, dnssec_available, dnssec_valid);
}

// Host "example.com" and port "443" query "_443._tcp.example.com".
std::vector<std::string> DNSResolver::get_tlsa_tcp_record(std::string_view host, std::string_view port,
                                                          bool &dnssec_available, bool &dnssec_valid)
{
  std::string url = "_";
  url.append(port).append("._tcp.").append(host);
  return get_record(url, DNS_TYPE_TLSA, tlsa_to_string, dnssec_available, dnssec_valid);
}

std::string DNSResolver::get_dns_format_from_oa_address(const std::string &oa_addr)
{
  std::string address = oa_addr;
  const size_t at = address.find('@');
  if (at != std::string::npos)
    address[at] = '.';
  return address;
}

namespace dns_utils
{
const char *const *get_builtin_ds()
{
  return builtin_ds;
}

std::vector<std::string> parse_dns_public(const char *s)
{
  std::vector<std::string> dns_public_addr;
  const std::string value = s ? s : "";
  if (value == "tcp")
  {
    for (const char *addr : DEFAULT_DNS_PUBLIC_ADDR)
      dns_public_addr.emplace_back(addr);
    MLOG_WARNING(DNS_CATEGORY, "Using default public DNS server(s): " << join(dns_public_addr, ", ") << " (TCP)");
    return dns_public_addr;
  }

  unsigned ip0, ip1, ip2, ip3;
  char trailing;
  if (std::sscanf(value.c_str(), "tcp://%u.%u.%u.%u%c", &ip0, &ip1, &ip2, &ip3, &trailing) == 4)
  {
    if (ip0 > 255 || ip1 > 255 || ip2 > 255 || ip3 > 255)
    {
      MLOG_ERROR(DNS_CATEGORY, "Invalid IP: " << value << ", using default");
      return dns_public_addr;
    }
    dns_public_addr.push_back(value.substr(6));
    return dns_public_addr;
  }

  MLOG_ERROR(DNS_CATEGORY, "Invalid DNS_PUBLIC contents, ignored");
  return dns_public_addr;
}
}  // namespace dns_utils
}  // namespace tools
