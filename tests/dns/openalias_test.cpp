// OpenAlias: addresses from TXT records, with their DNSSEC status.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/dns_utils.h"
#include "local_dns.h"
#include "log_capture.h"
#include "test_zones.h"

using namespace tools::dns_utils;

// Follows an OpenAlias address from the text of a TXT record to the callback that confirms it. The
// first test parses strings alone; the others make lookups through the process-wide resolver, so
// they run REQUIRE_LOCAL_DNS() before the first one. The callback made by recorder() stores its
// arguments in a confirm_call, which lets a test compare what was offered, with which DNSSEC flag,
// and how often.
TEST(OpenAliasRecord, AddressIsTakenOnlyFromAWellFormedRecord)
{
  const std::string a95 = dnstest::oa_address('A', 95);
  const std::string a106 = dnstest::oa_address('I', 106);
  struct record_case
  {
    const char *what;
    std::string record;
    std::string address;
  };
  // An empty address means the record is refused. Lengths 95 and 106 pass; a95.substr(1) has 94
  // characters and a95 + "x" has 96, so both neighbours of 95 are tried.
  const std::vector<record_case> cases = {
    {"95 characters", "oa1:zqv recipient_address=" + a95 + ";", a95},
    {"106 characters, other fields around",
     "oa1:zqv tx_description=x; recipient_address=" + a106 + "; recipient_name=y;", a106},
    {"no ';' after the address", "oa1:zqv recipient_address=" + a95, ""},
    {"94 characters", "oa1:zqv recipient_address=" + a95.substr(1) + ";", ""},
    {"96 characters", "oa1:zqv recipient_address=" + a95 + "x;", ""},
    {"no tag", "recipient_address=" + a95 + ";", ""},
    {"another tag", "oa1:btc recipient_address=" + a95 + ";", ""},
    {"address key only before the tag", "recipient_address=" + a95 + "; oa1:zqv", ""},
    {"empty", "", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(address_from_txt_record(c.record), c.address) << c.what;
}

namespace
{
struct confirm_call
{
  int calls = 0;
  std::string url;
  std::vector<std::string> addresses;
  bool dnssec_valid = false;
};

// The callback holds `seen` by reference, so the confirm_call must outlive it; the answer is
// copied into it.
confirm_address recorder(confirm_call &seen, std::string answer)
{
  return [&seen, answer](const std::string &url, const std::vector<std::string> &addresses, bool dnssec_valid) {
    ++seen.calls;
    seen.url = url;
    seen.addresses = addresses;
    seen.dnssec_valid = dnssec_valid;
    return answer;
  };
}
}  // namespace

TEST(OpenAlias, LookupsCarryTheirDnssecStatusToTheCallback)
{
  REQUIRE_LOCAL_DNS();
  struct lookup_case
  {
    const char *url;
    std::vector<std::string> addresses;
    bool dnssec_valid;
  };
  // A false flag does not hold an address back: bob and mallory still reach the callback, which
  // has to decide.
  const std::vector<lookup_case> cases = {
    {"alice@vorntest", {dnstest::oa_address('A', 95)}, true},
    {"bob@plain.vorntest", {dnstest::oa_address('B', 95)}, false},
    {"mallory@vorntest", {dnstest::oa_address('M', 95)}, false},
    {"long.vorntest", {dnstest::long_oa_address()}, true},
  };
  for (const auto &c : cases)
  {
    confirm_call seen;
    // Starts as the opposite of the expected flag, so a lookup that leaves it unwritten fails the
    // check below.
    bool dnssec_valid = !c.dnssec_valid;
    const std::string chosen = get_account_address_as_str_from_url(c.url, dnssec_valid, recorder(seen, "chosen"));
    EXPECT_EQ(chosen, "chosen") << c.url;
    EXPECT_EQ(dnssec_valid, c.dnssec_valid) << c.url;
    EXPECT_EQ(seen.calls, 1) << c.url;
    EXPECT_EQ(seen.url, c.url) << "the callback gets the name as given";
    EXPECT_EQ(seen.addresses, c.addresses) << c.url;
    EXPECT_EQ(seen.dnssec_valid, c.dnssec_valid) << c.url;
  }
}

TEST(OpenAlias, LongRecordOfTwoStringsKeepsItsAddressWhole)
{
  const std::string record = dnstest::long_oa_record();
  // A TXT character-string has a one-byte length and so holds at most 255 bytes; a longer record
  // has to be split.
  ASSERT_GT(record.size(), 255u);
  // Published as two character-strings split inside the address; read back as one text.
  EXPECT_EQ(address_from_txt_record(record), dnstest::long_oa_address());
  REQUIRE_LOCAL_DNS();
  bool available = false, valid = false;
  EXPECT_EQ(tools::DNSResolver::instance().get_txt_record("long.vorntest", available, valid),
            std::vector<std::string>{record});
}

TEST(OpenAlias, EveryUsableAddressIsOffered)
{
  REQUIRE_LOCAL_DNS();
  bool dnssec_valid = false;
  auto addresses = addresses_from_url("multi@vorntest", dnssec_valid);
  EXPECT_TRUE(dnssec_valid);
  // The order of records in a DNS answer is not fixed, so the list is sorted before it is
  // compared.
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(addresses, (std::vector<std::string>{dnstest::oa_address('B', 95), dnstest::oa_address('C', 106)}));
}

TEST(OpenAlias, NameWithoutUsableAddressNeverReachesTheCallback)
{
  REQUIRE_LOCAL_DNS();
  for (const char *url : {"carol@vorntest", "nobody@vorntest", "x@plain.vorntest"})
  {
    confirm_call seen;
    bool dnssec_valid = false;
    dnstest::log_capture log;
    EXPECT_EQ(get_account_address_as_str_from_url(url, dnssec_valid, recorder(seen, "chosen")), "") << url;
    // text() gives the standard output back, so failures of the checks below are printed and not
    // captured.
    const std::string lines = log.text();
    EXPECT_EQ(seen.calls, 0) << url;
    EXPECT_NE(lines.find(std::string("wrong address: ") + url), std::string::npos) << lines;
  }
  // The flag still tells what the lookup found.
  confirm_call unused;
  // carol's lookup yields no address, yet its answer validates: an empty result must not turn the
  // flag false.
  bool dnssec_valid = false;
  get_account_address_as_str_from_url("carol@vorntest", dnssec_valid, recorder(unused, ""));
  EXPECT_TRUE(dnssec_valid);
}

TEST(OpenAlias, CallbackChoosesAndMayRefuse)
{
  REQUIRE_LOCAL_DNS();
  bool dnssec_valid = false;
  EXPECT_EQ(get_account_address_as_str_from_url(
              "mallory@vorntest", dnssec_valid,
              [](const std::string &, const std::vector<std::string> &addresses, bool valid) {
                // mallory's flag is false, so this returns the empty string, and that refusal
                // comes back as the function's result.
                return valid ? addresses.front() : std::string();
              }),
            "");
  EXPECT_FALSE(dnssec_valid);
  // An empty std::function throws when it is called. alice has a usable address, so the call is
  // reached and the exception must pass through to the caller.
  EXPECT_THROW(get_account_address_as_str_from_url("alice@vorntest", dnssec_valid, confirm_address()),
               std::bad_function_call);
}
