// DNSSEC-validating stub resolver, TXT majority voting and OpenAlias lookups.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools
{
// Readers turn the raw data of one record into text; nothing means "skip it".
std::optional<std::string> ipv4_to_string(const char *src, size_t len);
std::optional<std::string> ipv6_to_string(const char *src, size_t len);
std::optional<std::string> txt_to_string(const char *src, size_t len);
std::optional<std::string> tlsa_to_string(const char *src, size_t len);

struct DNSResolverData;

class DNSResolver
{
public:
  using reader = std::optional<std::string> (*)(const char *, size_t);

  ~DNSResolver();
  DNSResolver(DNSResolver &&) noexcept;
  DNSResolver &operator=(DNSResolver &&) noexcept;
  DNSResolver(const DNSResolver &) = delete;
  DNSResolver &operator=(const DNSResolver &) = delete;

  // The process-wide resolver, made on first use.
  static DNSResolver &instance();
  // A new resolver of its own, set up from the environment as it is now.
  static DNSResolver create();

  std::vector<std::string> get_record(const std::string &url, int record_type, reader reader,
                                      bool &dnssec_available, bool &dnssec_valid);
  std::vector<std::string> get_ipv4(const std::string &url, bool &dnssec_available, bool &dnssec_valid);
  std::vector<std::string> get_ipv6(const std::string &url, bool &dnssec_available, bool &dnssec_valid);
  std::vector<std::string> get_txt_record(const std::string &url, bool &dnssec_available, bool &dnssec_valid);
  std::vector<std::string> get_tlsa_tcp_record(std::string_view host, std::string_view port,
                                               bool &dnssec_available, bool &dnssec_valid);

  // name@domain.tld -> name.domain.tld (only the first "@").
  std::string get_dns_format_from_oa_address(const std::string &oa_addr);

private:
  DNSResolver();

  std::unique_ptr<DNSResolverData> m_data;
};

namespace dns_utils
{
using confirm_address = std::function<std::string(const std::string &url, const std::vector<std::string> &addresses,
                                                  bool dnssec_valid)>;

// Zone-file DS lines of the root's key-signing keys; the list ends with a null entry.
const char *const *get_builtin_ds();

std::vector<std::string> parse_dns_public(const char *s);

std::string address_from_txt_record(const std::string &s);
std::vector<std::string> addresses_from_url(const std::string &url, bool &dnssec_valid);
std::string get_account_address_as_str_from_url(const std::string &url, bool &dnssec_valid,
                                                const confirm_address &confirm);

// True when a majority of all listed domains returned the same validated set.
bool load_txt_records_from_dns(std::vector<std::string> &good_records, const std::vector<std::string> &dns_urls);
}  // namespace dns_utils
}  // namespace tools
