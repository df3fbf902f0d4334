// Majority voting over the TXT records of several domains, and OpenAlias
// address lookups, both on the process-wide resolver.
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "common/dns_utils.h"
#include "common/threadpool.h"
#include "crypto/random.h"
#include "logging/log.h"

#define DNS_CATEGORY "net.dns"

namespace
{
const std::string OA_TAG = "oa1:zqv";
const std::string OA_ADDRESS_KEY = "recipient_address=";

uint64_t random_u64()
{
  uint8_t bytes[8];
  crypto::generate_random_bytes_thread_safe(sizeof(bytes), bytes);
  uint64_t value = 0;
  for (uint8_t byte : bytes)
    value = (value << 8) | byte;
  return value;
}

// Uniform in [0, n): values below 2^64 mod n are drawn again, so no residue is favoured.
size_t random_index(size_t n)
{
  const uint64_t limit = static_cast<uint64_t>(n);
  // In unsigned arithmetic 0 - n is 2^64 - n, which has the same remainder as 2^64. For n = 3 that
  // remainder is 1, so only the value 0 is drawn again and the values left divide evenly by three.
  // n must not be zero.
  const uint64_t biased_below = (0 - limit) % limit;
  uint64_t value;
  do
    value = random_u64();
  while (value < biased_below);
  return static_cast<size_t>(value % limit);
}
}  // namespace

namespace tools::dns_utils
{
// Queries the domains in parallel, discards answers without valid DNSSEC, and accepts a record set
// that more than half of the domains returned identically. On failure good_records is left
// unchanged.
bool load_txt_records_from_dns(std::vector<std::string> &good_records, const std::vector<std::string> &dns_urls)
{
  if (dns_urls.empty())
    return false;

  const size_t num_valid_records = dns_urls.size();
  // Sets make answers comparable whatever the order or repetition of their records.
  std::vector<std::set<std::string>> records(num_valid_records);
  // One bool each: every job writes only its own, never a shared word.
  std::unique_ptr<bool[]> avail(new bool[num_valid_records]());
  std::unique_ptr<bool[]> valid(new bool[num_valid_records]());

  // The starting point affects the order in which answers are checked and logged, not which
  // records win.
  const size_t first_index = random_index(num_valid_records);

  tools::threadpool &tpool = tools::threadpool::getInstanceForIO();
  tools::threadpool::waiter waiter(tpool);
  for (size_t n = 0; n < num_valid_records; ++n)
  {
    // The job captures n by value because the loop changes it. The rest are references to locals,
    // so the function must not go on to use or leave them before the wait below has finished.
    tpool.submit(&waiter, [n, &dns_urls, &records, &avail, &valid] {
      const auto res = DNSResolver::instance().get_txt_record(dns_urls[n], avail[n], valid[n]);
      records[n].insert(res.begin(), res.end());
    });
  }
  waiter.wait();

  size_t valid_domains = 0;
  for (size_t i = 0; i < num_valid_records; ++i)
  {
    const size_t n = (first_index + i) % num_valid_records;
    if (!avail[n])
    {
      // An emptied set casts no vote below, but its domain still counts towards the number needed
      // for a majority.
      records[n].clear();
      MLOG_DEBUG(DNS_CATEGORY, "DNSSEC not available for hostname: " << dns_urls[n] << ", skipping.");
    }
    if (!valid[n])
    {
      records[n].clear();
      MLOG_DEBUG(DNS_CATEGORY, "DNSSEC validation failed for hostname: " << dns_urls[n] << ", skipping.");
    }
    if (!records[n].empty())
      ++valid_domains;
  }

  // Agreement takes at least two answers, so a list with a single domain always fails here.
  if (valid_domains < 2)
  {
    MLOG_WARNING(DNS_CATEGORY, "WARNING: no two valid DNS TXT records were received");
    return false;
  }

  // The vote is on whole sets: a domain returning records a and b does not agree with one
  // returning only a.
  std::map<std::set<std::string>, uint32_t> tally;
  for (const auto &set : records)
  {
    if (!set.empty())
      ++tally[set];
  }

  const std::set<std::string> *best = nullptr;
  uint32_t good_records_count = 0;
  for (const auto &[set, count] : tally)
  {
    // On a tie the first set stays, which cannot alter the result because tied sets are both short
    // of a majority.
    if (count > good_records_count)
    {
      best = &set;
      good_records_count = count;
    }
  }

  MLOG_DEBUG(DNS_CATEGORY, "Found " << good_records_count << "/" << dns_urls.size() << " matching records from "
                                    << valid_domains << " valid records");
  // Measured against the domains asked, not those that answered: 4 domains need 3 equal answers,
  // and 5 also need 3. Past this check best is set, since at least two sets were counted.
  if (good_records_count < dns_urls.size() / 2 + 1)
  {
    MLOG_WARNING(DNS_CATEGORY, "WARNING: no majority of DNS TXT records matched (only " << good_records_count << "/"
                                                                                       << dns_urls.size() << ")");
    return false;
  }

  good_records.assign(best->begin(), best->end());
  return true;
}

// Extracts the address from one record, or returns an empty string if a part is missing. The key
// is searched for from the tag onwards, so an earlier occurrence is ignored.
std::string address_from_txt_record(const std::string &s)
{
  const size_t tag = s.find(OA_TAG);
  if (tag == std::string::npos)
    return {};
  size_t pos = s.find(OA_ADDRESS_KEY, tag);
  if (pos == std::string::npos)
    return {};
  pos += OA_ADDRESS_KEY.size();
  const size_t end = s.find(';', pos);
  // The closing semicolon is mandatory; an address running to the end of the record is refused.
  if (end == std::string::npos)
    return {};
  const size_t length = end - pos;
  // Tests the length alone; the characters of the address are not examined here.
  if (length != 95 && length != 106)
    return {};
  return s.substr(pos, length);
}

// Addresses are returned even when DNSSEC did not validate, so callers must look at dnssec_valid
// before relying on them.
std::vector<std::string> addresses_from_url(const std::string &url, bool &dnssec_valid)
{
  std::vector<std::string> addresses;
  DNSResolver &resolver = DNSResolver::instance();
  const std::string name = resolver.get_dns_format_from_oa_address(url);
  bool dnssec_available = false;
  bool dnssec_isvalid = false;
  const std::vector<std::string> records = resolver.get_txt_record(name, dnssec_available, dnssec_isvalid);
  dnssec_valid = dnssec_available && dnssec_isvalid;
  for (const auto &record : records)
  {
    std::string address = address_from_txt_record(record);
    if (!address.empty())
      addresses.push_back(std::move(address));
  }
  return addresses;
}

std::string get_account_address_as_str_from_url(const std::string &url, bool &dnssec_valid,
                                                const confirm_address &confirm)
{
  const std::vector<std::string> addresses = addresses_from_url(url, dnssec_valid);
  if (addresses.empty())
  {
    MLOG_ERROR(DNS_CATEGORY, "wrong address: " << url);
    return {};
  }
  // The callback receives all the addresses found along with the DNSSEC result, and what it
  // returns is the final answer. It is not called when no address was found.
  return confirm(url, addresses, dnssec_valid);
}
}  // namespace tools::dns_utils
