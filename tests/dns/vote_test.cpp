// Majority voting over the TXT records of several domains of the local zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <set>

#include "common/dns_utils.h"
#include "local_dns.h"
#include "log_capture.h"

using tools::dns_utils::load_txt_records_from_dns;

namespace
{
// One vote over a list of domains. When it is refused the records column is ignored, because the
// output must then keep its earlier content.
struct vote_case
{
  const char *what;
  std::vector<std::string> domains;
  bool accepted;
  std::vector<std::string> records;  // the winning set when accepted
  std::vector<std::string> logged;
};

// Put into the output before a call, so that a refused vote which cleared or filled it would show.
const std::vector<std::string> untouched = {"left as it was"};
}  // namespace

TEST(DnsVote, MajorityOfAllListedDomainsMustAgreeWithValidatedAnswers)
{
  REQUIRE_LOCAL_DNS();
  const std::vector<std::string> alpha_beta = {"alpha", "beta"};
  // The majority is counted over the listed domains, not over those that validated: 4 of 7 passes
  // with three failures, while 3 of 7 fails although no other set has more than one vote. The
  // unsigned v4e must give both the message about missing DNSSEC and the one about failed
  // validation. Capital C comes before a and b in byte order.
  const std::vector<vote_case> cases = {
    {"four of seven validate alike, three fail DNSSEC",
     {"v4a.vorntest", "v4b.vorntest", "v4c.signed.vorntest", "v4d.signed.vorntest", "v4e.plain.vorntest",
      "v4f.vorntest", "v4g.signed.vorntest"},
     true,
     alpha_beta,
     {"Found 4/7 matching records from 4 valid records",
      "DNSSEC not available for hostname: v4e.plain.vorntest, skipping.",
      "DNSSEC validation failed for hostname: v4e.plain.vorntest, skipping.",
      "DNSSEC validation failed for hostname: v4f.vorntest, skipping.",
      "DNSSEC validation failed for hostname: v4g.signed.vorntest, skipping."}},
    {"three alike, four others all different",
     {"m3a.vorntest", "m3b.vorntest", "m3c.vorntest", "m4a.vorntest", "m4b.vorntest", "m4c.vorntest", "m4d.vorntest"},
     false,
     {},
     {"Found 3/7 matching records from 7 valid records",
      "WARNING: no majority of DNS TXT records matched (only 3/7)"}},
    {"exactly one validates",
     {"v4a.vorntest", "v4e.plain.vorntest", "v4f.vorntest"},
     false,
     {},
     {"WARNING: no two valid DNS TXT records were received"}},
    {"no record at all", {"nothing1.vorntest", "nothing2.vorntest"}, false, {}, {"WARNING: no two valid"}},
    {"two alike over two zones", {"v4a.vorntest", "v4c.signed.vorntest"}, true, alpha_beta, {"Found 2/2"}},
    {"two different", {"m4a.vorntest", "m4b.vorntest"}, false, {}, {"(only 1/2)"}},
    {"a string returned twice counts once", {"dup.vorntest", "v4a.vorntest"}, true, alpha_beta, {"Found 2/2"}},
    {"one more string is another set", {"m4c.vorntest", "v4a.vorntest"}, false, {}, {"(only 1/2)"}},
    {"strings come back in byte order", {"order.vorntest", "order2.vorntest"}, true, {"C", "a", "b"}, {}},
  };
  for (const auto &c : cases)
  {
    // A fresh copy for each case keeps the result of one vote from passing for the result of the
    // next.
    std::vector<std::string> good_records = untouched;
    dnstest::log_capture log;
    const bool accepted = load_txt_records_from_dns(good_records, c.domains);
    const std::string lines = log.text();
    EXPECT_EQ(accepted, c.accepted) << c.what << "\n" << lines;
    // An accepted vote must replace the old content entirely, since the marker string is not in
    // any expected set.
    EXPECT_EQ(good_records, c.accepted ? c.records : untouched) << c.what;
    for (const auto &line : c.logged)
      EXPECT_NE(lines.find(line), std::string::npos) << c.what << ": no '" << line << "' in\n" << lines;
  }
}

TEST(DnsVote, EmptyDomainListIsRefusedSilently)
{
  std::vector<std::string> good_records = untouched;
  dnstest::log_capture log;
  // With no domains there is nothing to vote on, so the call returns false, logs nothing and keeps
  // the output.
  EXPECT_FALSE(load_txt_records_from_dns(good_records, {}));
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(good_records, untouched);
}

// The lookups run side by side: the server holds every query of the vote
// until all seven have come, which they do only when no lookup waits for
// another. So the vote lasts about as long as its slowest lookup, not as long
// as the seven one after another; the times are shown for a look.
TEST(DnsVote, TakesAboutAsLongAsTheSlowestLookup)
{
  REQUIRE_LOCAL_DNS();
  using clock = std::chrono::steady_clock;
  // The cast cuts off fractions, so a lookup of 300.9 ms is shown as 300.
  const auto ms = [](clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  auto *dns = dnstest::local_dns::get();
  const auto delay = std::chrono::milliseconds(300);
  bool available = false, valid = false;
  // The zone's keys are fetched once here; later lookups each need one answer.
  tools::DNSResolver::instance().get_txt_record("warm.vorntest", available, valid);
  ASSERT_TRUE(available && valid);

  // Gives seven names in a row: names(0) covers slow0 to slow6 and names(7) covers slow7 to
  // slow13. The vote thus asks for names that the serial loop has not looked up, and no earlier
  // answer can shorten it.
  auto names = [](int first) {
    std::vector<std::string> domains;
    for (int i = first; i < first + 7; ++i)
      domains.push_back("slow" + std::to_string(i) + ".vorntest");
    return domains;
  };
  // Set only after the warm-up, so the fetching of the keys is not slowed as well.
  dns->set_delay(delay);

  clock::duration serial{}, slowest{};
  // Each lookup starts after the one before has ended, which gives the sum and the slowest time to
  // show beside the vote.
  for (const auto &name : names(0))
  {
    const auto start = clock::now();
    tools::DNSResolver::instance().get_txt_record(name, available, valid);
    const auto took = clock::now() - start;
    serial += took;
    slowest = std::max(slowest, took);
    EXPECT_TRUE(available && valid) << name;
  }

  // Well below the resolver's patience with a TCP server.
  dns->gather_queries(7, std::chrono::milliseconds(2000));
  // The serial lookups were held too and have already raised the peak; without the reset it would
  // not describe the vote alone.
  dns->reset_peak_delayed();
  std::vector<std::string> good_records;
  const auto vote_start = clock::now();
  const bool accepted = load_txt_records_from_dns(good_records, names(7));
  const auto vote = clock::now() - vote_start;
  const int waiting_together = dns->peak_delayed();
  // The server is shared with other tests, so gathering and delay are switched off before the
  // results are judged. The checks since the delay was set are EXPECT ones, which do not leave the
  // test early.
  dns->gather_queries(0, std::chrono::milliseconds(0));
  dns->set_delay(std::chrono::milliseconds(0));

  std::cout << "slowest single lookup " << ms(slowest) << " ms, seven one after another " << ms(serial)
            << " ms, vote over seven domains " << ms(vote) << " ms with " << waiting_together
            << " queries waiting at the server together\n";
  EXPECT_TRUE(accepted);
  EXPECT_EQ(good_records, std::vector<std::string>{"slow"});
  // This count is the proof that the lookups overlap; the vote's duration is printed but not
  // checked, as it depends on the load of the machine.
  EXPECT_GE(waiting_together, 7);
  // Guards the test itself: a lookup faster than the delay would mean that the queries were not
  // held.
  EXPECT_GE(ms(slowest), ms(delay));
}

// The domains are examined from a random start, so no listed domain is always first.
TEST(DnsVote, ExaminationStartsAtARandomDomain)
{
  REQUIRE_LOCAL_DNS();
  // All three fail validation, so whichever is examined first names itself in the first log
  // message.
  const std::vector<std::string> domains = {"v4e.plain.vorntest", "v4f.vorntest", "v4g.signed.vorntest"};
  std::set<std::string> first_seen;
  // Stops as soon as two different starts were seen. If each of the three is equally likely, 24
  // equal starts in a row have a chance of 3 to the power of -23, about one in 94 billion.
  for (int round = 0; round < 24 && first_seen.size() < 2; ++round)
  {
    std::vector<std::string> good_records;
    dnstest::log_capture log;
    load_txt_records_from_dns(good_records, domains);
    const std::string lines = log.text();
    const size_t at = lines.find("for hostname: ");
    // Must stop the test here, because substr would throw on a position of npos.
    ASSERT_NE(at, std::string::npos) << lines;
    // Cuts from the found text up to the comma, giving for example "for hostname: v4f.vorntest",
    // so the set compares names only.
    first_seen.insert(lines.substr(at, lines.find(',', at) - at));
  }
  EXPECT_GE(first_seen.size(), 2u);
}
