// Address text or an OpenAlias name, with the DNS lookup answered from the
// input itself. Layout: one byte of settings (network, DNSSEC flags, which
// address the confirmation picks), then the text, then one TXT record per
// line. Whatever is accepted is exactly the address the text or the picked
// record names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/dns_utils.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "logging/loggers.h"

namespace
{
struct Answer
{
  std::vector<std::string> records;
  bool available = false;
  bool valid = false;
  std::string asked;
  int lookups = 0;
};
Answer answer;

void check(bool condition)
{
  if (!condition)
    std::abort();
}

bool same(const cryptonote::address_parse_info &a, const cryptonote::address_parse_info &b)
{
  return a.address == b.address && a.is_subaddress == b.is_subaddress && a.has_payment_id == b.has_payment_id &&
         (!a.has_payment_id || a.payment_id == b.payment_id);
}
}  // namespace

// Stands in for the resolver of the common library: this program defines the
// few members the OpenAlias lookup calls, so the network resolver is never
// linked.
namespace tools
{
struct DNSResolverData
{
};

DNSResolver::DNSResolver() = default;
DNSResolver::~DNSResolver() = default;

DNSResolver &DNSResolver::instance()
{
  static DNSResolver resolver;
  return resolver;
}

std::vector<std::string> DNSResolver::get_txt_record(const std::string &url, bool &dnssec_available,
                                                     bool &dnssec_valid)
{
  answer.asked = url;
  ++answer.lookups;
  dnssec_available = answer.available;
  dnssec_valid = answer.valid;
  return answer.records;
}

std::string DNSResolver::get_dns_format_from_oa_address(const std::string &oa_addr)
{
  std::string name = oa_addr;
  const size_t at = name.find('@');
  if (at != std::string::npos)
    name[at] = '.';
  return name;
}
}  // namespace tools

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  if (size == 0)
    return 0;
  const uint8_t settings = data[0];
  const std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
  const size_t end = rest.find('\n');
  const std::string text = rest.substr(0, end);
  answer = Answer();
  if (end != std::string::npos)
  {
    size_t start = end + 1;
    while (start <= rest.size())
    {
      const size_t next = rest.find('\n', start);
      answer.records.push_back(rest.substr(start, next == std::string::npos ? std::string::npos : next - start));
      if (next == std::string::npos)
        break;
      start = next + 1;
    }
  }
  answer.available = settings & 4;
  answer.valid = settings & 8;
  const cryptonote::network_type net = static_cast<cryptonote::network_type>((settings & 3) % 3);
  const unsigned pick = settings >> 4;

  std::vector<std::string> offered;
  bool asked_to_confirm = false;
  bool confirm_valid = false;
  std::string confirmed;
  const tools::dns_utils::confirm_address confirm = [&](const std::string &, const std::vector<std::string> &addresses,
                                                        bool dnssec_valid) {
    asked_to_confirm = true;
    offered = addresses;
    confirm_valid = dnssec_valid;
    // Fifteen declines; anything else picks one of the addresses offered.
    confirmed = pick == 15 ? std::string() : addresses[pick % addresses.size()];
    return confirmed;
  };

  cryptonote::address_parse_info direct{};
  const bool is_address = cryptonote::get_account_address_from_str(direct, net, text);
  cryptonote::address_parse_info info{};
  const bool ok = cryptonote::get_account_address_from_str_or_url(info, net, text, confirm);
  if (is_address)
  {
    // A plain address never asks the DNS.
    check(ok && same(info, direct) && answer.lookups == 0);
    return 0;
  }
  check(answer.lookups == 1);
  // Only usable records are offered, with the resolver's verdict on them.
  check(asked_to_confirm == !offered.empty());
  if (asked_to_confirm)
    check(confirm_valid == (answer.available && answer.valid));
  for (const std::string &address : offered)
    check(address.size() == 95 || address.size() == 106);
  if (!ok)
    return 0;
  check(!offered.empty() && !confirmed.empty());
  cryptonote::address_parse_info expected{};
  check(cryptonote::get_account_address_from_str(expected, net, confirmed) && same(info, expected));
  return 0;
}
