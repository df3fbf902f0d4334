// The resolver against the local signed zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "common/dns_utils.h"
#include "local_dns.h"
#include "log_capture.h"

using tools::DNSResolver;

namespace
{
// Looks up names in the local zones and checks the two flags that come with the records. A
// validated answer sets both `available` and `valid`, data changed after signing leaves just
// `available`, and an unsigned zone gives neither; the records are returned in all three cases.
// Each test runs REQUIRE_LOCAL_DNS() before it touches a resolver, since the lookups depend on
// that server.
struct lookup
{
  std::vector<std::string> records;
  bool available = true;
  bool valid = true;
};

// Both flags go in as true, so a false one in the result was written by the resolver.
lookup txt(const std::string &name)
{
  lookup l;
  l.records = DNSResolver::instance().get_txt_record(name, l.available, l.valid);
  return l;
}
}  // namespace

TEST(DnsResolver, SignedZoneIsAvailableAndValid)
{
  REQUIRE_LOCAL_DNS();
  const lookup l = txt("good.vorntest");
  EXPECT_TRUE(l.available);
  EXPECT_TRUE(l.valid);
  EXPECT_EQ(l.records, std::vector<std::string>{"helloworld"});
}

TEST(DnsResolver, ChildZoneSignedThroughItsParentValidates)
{
  REQUIRE_LOCAL_DNS();
  const lookup l = txt("good.signed.vorntest");
  EXPECT_TRUE(l.available);
  EXPECT_TRUE(l.valid);
  EXPECT_EQ(l.records, std::vector<std::string>{"child"});
}

TEST(DnsResolver, UnsignedZoneIsNeitherAvailableNorValidAndNotWarned)
{
  REQUIRE_LOCAL_DNS();
  dnstest::log_capture log;
  const lookup l = txt("x.plain.vorntest");
  const std::string lines = log.text();
  EXPECT_FALSE(l.available);
  EXPECT_FALSE(l.valid);
  EXPECT_EQ(l.records, std::vector<std::string>{"unsigned"});
  // An unsigned zone is an ordinary case and not a failed signature, so it must not raise the
  // warning that a changed record does.
  EXPECT_EQ(lines.find("Invalid DNSSEC"), std::string::npos) << lines;
}

TEST(DnsResolver, RecordChangedAfterSigningIsAvailableNotValidAndLogsWhy)
{
  REQUIRE_LOCAL_DNS();
  dnstest::log_capture log;
  const lookup l = txt("tampered.vorntest");
  const std::string lines = log.text();
  EXPECT_TRUE(l.available);
  EXPECT_FALSE(l.valid);
  // Records come back whatever the outcome: the caller decides.
  EXPECT_EQ(l.records, std::vector<std::string>{"changed after"});
  const size_t warning = lines.find("Invalid DNSSEC TXT record signature for tampered.vorntest: ");
  // Has to stop the test on failure: substr below would throw if it were given npos as its start.
  ASSERT_NE(warning, std::string::npos) << lines;
  // The library's reason follows the colon.
  const std::string reason = lines.substr(warning, lines.find('\n', warning) - warning);
  EXPECT_NE(reason.find("signature"), std::string::npos) << reason;
}

TEST(DnsResolver, AddressAndTlsaRecords)
{
  REQUIRE_LOCAL_DNS();
  bool available = false, valid = false;
  auto v4 = DNSResolver::instance().get_ipv4("host.vorntest", available, valid);
  // The two addresses may come in either order, so they are sorted before the comparison.
  std::sort(v4.begin(), v4.end());
  EXPECT_EQ(v4, (std::vector<std::string>{"192.0.2.1", "192.0.2.2"}));
  EXPECT_TRUE(available && valid);

  EXPECT_EQ(DNSResolver::instance().get_ipv6("host.vorntest", available, valid),
            std::vector<std::string>{"2001:db8:0:12:0:0:0:ab00"});
  EXPECT_TRUE(available && valid);

  const auto tlsa = DNSResolver::instance().get_tlsa_tcp_record("host.vorntest", "443", available, valid);
  ASSERT_EQ(tlsa.size(), 1u);
  EXPECT_TRUE(available && valid);
  // The lengths are explicit because the data contains zero bytes, at which a plain literal would
  // end. The parts make 3 + 16 + 16 = 35 bytes.
  const std::string expected_data = std::string("\x03\x01\x01", 3) +
                                    std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16) +
                                    std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16);
  EXPECT_EQ(tlsa[0], expected_data);
}

TEST(DnsResolver, MissingNameGivesNoRecordsButAValidatedDenial)
{
  REQUIRE_LOCAL_DNS();
  const lookup l = txt("nothing-here.vorntest");
  // An empty list is no sign of failure here: the signed zone proves that the name does not exist,
  // so both flags are true.
  EXPECT_TRUE(l.records.empty());
  EXPECT_TRUE(l.available);
  EXPECT_TRUE(l.valid);
}

TEST(DnsResolver, ResolverFromCreateIsIndependentOfTheInstance)
{
  REQUIRE_LOCAL_DNS();
  DNSResolver own = DNSResolver::create();
  bool available = false, valid = false;
  EXPECT_EQ(own.get_txt_record("good.vorntest", available, valid), std::vector<std::string>{"helloworld"});
  EXPECT_TRUE(available && valid);
  // From here on `moved` is used in place of `own`; it must still be able to look up and validate
  // a name in another zone.
  DNSResolver moved = std::move(own);
  EXPECT_EQ(moved.get_txt_record("good.signed.vorntest", available, valid), std::vector<std::string>{"child"});
  EXPECT_TRUE(available && valid);
}

namespace
{
// Wraps the normal TXT reader and returns nullopt for text without the tag. Text shorter than
// seven characters is also refused, since compare() then sees a shorter string and reports a
// difference.
std::optional<std::string> openalias_only(const char *data, size_t len)
{
  auto text = tools::txt_to_string(data, len);
  if (text && text->compare(0, 7, "oa1:zqv") != 0)
    return std::nullopt;
  return text;
}
}  // namespace

TEST(DnsResolver, RecordsTheReaderRefusesAreSkipped)
{
  REQUIRE_LOCAL_DNS();
  bool available = false, valid = false;
  const auto records = DNSResolver::instance().get_record("multi.vorntest", 16, openalias_only, available, valid);
  // Records dropped by the reader do not affect the flags, which describe the answer as a whole.
  EXPECT_TRUE(available && valid);
  ASSERT_EQ(records.size(), 2u);
  for (const auto &record : records)
    EXPECT_EQ(record.compare(0, 7, "oa1:zqv"), 0) << record;
}
