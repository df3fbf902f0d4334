/*
 * Checks the address, subnet, zone and connection context types, both directly and through the
 * type-erased network_address holder. Expected texts and subnet answers come from a Python script:
 * a test collects its queries, python_ref runs the script once for the batch, and the answers are
 * matched to the queries by position. The small parsers ip4 and ip6 turn readable text into the
 * values that the constructors take. The ordering tests matter because addresses serve as keys in
 * sorted containers, where a wrong less() would lose or duplicate entries.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <boost/uuid/uuid.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hoxa/net/net_utils_base.h"
#include "hoxa/serialization/parse_utils.h"

using namespace hoxa::net_utils;

namespace
{
// Gives the address in network byte order, as the IPv4 constructors here take it. Bad text throws,
// so a typing error in a table stops the test instead of testing some other address.
std::uint32_t ip4(const char *text)
{
  in_addr a{};
  if (inet_pton(AF_INET, text, &a) != 1)
    throw std::invalid_argument(text);
  return a.s_addr;
}

boost::asio::ip::address_v6 ip6(const char *text, unsigned long scope = 0)
{
  auto a = boost::asio::ip::make_address_v6(text);
  // Overwrites any scope that the text itself carried, so a "%3" suffix in the text would be lost;
  // pass the scope as the second argument.
  a.scope_id(scope);
  return a;
}

// Answers of tests/hoxa_net/addr_ref.py, one per query line.
std::vector<std::string> python_ref(const std::vector<std::string> &queries)
{
  // mkstemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char path[] = "/tmp/addr_ref_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    throw std::runtime_error("mkstemp");
  FILE *in = fdopen(fd, "w");
  for (const std::string &q : queries)
    fprintf(in, "%s\n", q.c_str());
  // Flushes the buffered queries and closes the descriptor. This has to come before popen, or the
  // script could read an empty or cut-off file.
  fclose(in);
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + VORN_ADDR_REF + " < " + path;
  FILE *p = popen(cmd.c_str(), "r");
  std::vector<std::string> lines;
  std::string cur;
  // c is an int so that EOF stays distinct from a byte of value 255. A line is stored when its
  // newline arrives, so text after the last newline is not returned.
  for (int c; (c = fgetc(p)) != EOF;)
  {
    if (c == '\n')
    {
      lines.push_back(cur);
      cur.clear();
    }
    else
      cur.push_back(char(c));
  }
  // pclose waits for the shell and returns its wait status, which is also nonzero when the
  // interpreter cannot be started. The file is removed before the check, so a failing script
  // leaves nothing in /tmp.
  const int rc = pclose(p);
  unlink(path);
  if (rc != 0)
    throw std::runtime_error("reference script failed");
  return lines;
}
}  // namespace

TEST(ipv4_address, loopback_and_local_table)
{
  struct row
  {
    const char *ip;
    bool loopback, local;
  };
  const row rows[] = {
      {"127.255.0.1", true, false},   {"127.0.0.1", true, false},     {"128.0.0.1", false, false},
      {"10.1.2.3", false, true},      {"192.168.255.1", false, true}, {"172.16.0.1", false, true},
      {"172.31.255.255", false, true}, {"172.15.0.1", false, false},  {"172.32.0.1", false, false},
      {"192.169.0.1", false, false},  {"11.0.0.1", false, false},
      // Not local here although other tools call them private or reserved.
      {"100.64.0.1", false, false},   {"169.254.0.1", false, false},
  };
  for (const row &r : rows)
  {
    const ipv4_network_address a{ip4(r.ip), 80};
    EXPECT_EQ(a.is_loopback(), r.loopback) << r.ip;
    EXPECT_EQ(a.is_local(), r.local) << r.ip;
    // The holder has to forward to the stored address, so the same answers are expected through
    // it.
    const network_address held{a};
    EXPECT_EQ(held.is_loopback(), r.loopback) << r.ip;
    EXPECT_EQ(held.is_local(), r.local) << r.ip;
    EXPECT_EQ(held.get_type_id(), 1);
    EXPECT_EQ(held.get_zone(), zone::public_);
    EXPECT_TRUE(held.is_blockable());
    EXPECT_EQ(held.port(), 80);
  }
}

TEST(ipv4_address, texts_match_inet_ntop)
{
  const std::vector<const char *> ips = {"0.0.0.0", "1.2.3.4", "192.168.0.1", "255.255.255.255", "10.0.0.255"};
  std::vector<std::string> queries;
  for (const char *ip : ips)
    queries.push_back(std::string("v4 ") + ip);
  const auto ref = python_ref(queries);
  // Stops here if the script gave too few lines, since ref is indexed by position below.
  ASSERT_EQ(ref.size(), ips.size());
  for (std::size_t i = 0; i < ips.size(); ++i)
  {
    const ipv4_network_address a{ip4(ips[i]), 5000};
    EXPECT_EQ(a.host_str(), ref[i]);
    EXPECT_EQ(a.str(), ref[i] + ":5000");
  }
}

TEST(ipv4_address, order_follows_the_integer)
{
  // The fourth octets decide first in network byte order.
  EXPECT_TRUE(ipv4_network_address(ip4("2.0.0.1"), 0).less(ipv4_network_address(ip4("1.0.0.2"), 0)));
  EXPECT_FALSE(ipv4_network_address(ip4("1.0.0.2"), 0).less(ipv4_network_address(ip4("2.0.0.1"), 0)));
  EXPECT_TRUE(ipv4_network_address(ip4("1.0.0.1"), 1).less(ipv4_network_address(ip4("1.0.0.1"), 2)));
  EXPECT_TRUE(ipv4_network_address(ip4("1.0.0.1"), 1).equal(ipv4_network_address(ip4("1.0.0.1"), 1)));
  EXPECT_FALSE(ipv4_network_address(ip4("1.0.0.1"), 1).equal(ipv4_network_address(ip4("1.0.0.1"), 2)));
}

TEST(ipv6_address, loopback_and_local_table)
{
  struct row
  {
    const char *ip;
    unsigned long scope;
    bool loopback, local;
  };
  const row rows[] = {
      {"::1", 0, true, false},          {"::1", 7, true, false},           {"::ffff:127.0.0.1", 0, false, false},
      {"fe80::1", 0, false, true},      {"febf::1", 3, false, true},       {"fec0::1", 0, false, false},
      {"fd00::1", 0, false, false},     {"fc00::1", 0, false, false},      {"2001:db8::1", 0, false, false},
  };
  for (const row &r : rows)
  {
    const ipv6_network_address a{ip6(r.ip, r.scope), 443};
    EXPECT_EQ(a.is_loopback(), r.loopback) << r.ip;
    EXPECT_EQ(a.is_local(), r.local) << r.ip;
    EXPECT_EQ(network_address(a).get_type_id(), 2);
  }
}

TEST(ipv6_address, texts_match_inet_ntop)
{
  const std::vector<const char *> ips = {"::1", "2001:db8:0:0:1:0:0:1", "fe80::", "::ffff:192.0.2.1",
                                         "2001:0db8:85a3:0000:0000:8a2e:0370:7334", "::"};
  std::vector<std::string> queries;
  for (const char *ip : ips)
    queries.push_back(std::string("v6 ") + ip);
  const auto ref = python_ref(queries);
  ASSERT_EQ(ref.size(), ips.size());
  for (std::size_t i = 0; i < ips.size(); ++i)
  {
    const ipv6_network_address a{ip6(ips[i]), 5000};
    EXPECT_EQ(a.host_str(), ref[i]);
    EXPECT_EQ(a.str(), "[" + ref[i] + "]:5000");
  }
  // A nonzero scope is appended after a percent sign; the addresses above have scope 0 and show
  // none.
  EXPECT_EQ(ipv6_network_address(ip6("2001:db8::1", 3), 1).host_str(), "2001:db8::1%3");
}

TEST(ipv6_address, order_and_same_host)
{
  const ipv6_network_address a{ip6("::1"), 1}, b{ip6("::2"), 0}, a_scoped{ip6("::1", 2), 0};
  // The address outranks the port: ::1 with port 1 comes before ::2 with port 0.
  EXPECT_TRUE(a.less(b));
  EXPECT_FALSE(b.less(a));
  // The scope outranks the port too: scope 0 with port 9 comes before scope 2 with port 0.
  EXPECT_TRUE(ipv6_network_address(ip6("::1"), 9).less(a_scoped));
  EXPECT_TRUE(ipv6_network_address(ip6("::1"), 1).less(ipv6_network_address(ip6("::1"), 2)));
  // Two scopes mean two hosts, even for the same address bytes, while the port plays no part in
  // is_same_host.
  EXPECT_FALSE(network_address(a).is_same_host(network_address(a_scoped)));
  EXPECT_TRUE(network_address(a).is_same_host(network_address(ipv6_network_address(ip6("::1"), 99))));
}

TEST(ipv4_subnet, masks_by_cidr_prefix)
{
  struct row
  {
    const char *ip;
    unsigned mask;
    const char *inside;
  };
  // Networks and addresses checked against Python's ipaddress module.
  const row rows[] = {
      {"172.16.0.0", 12, "172.16.0.1"}, {"172.16.0.0", 12, "172.17.0.1"}, {"172.16.0.0", 12, "172.31.255.255"},
      {"172.16.0.0", 12, "172.0.0.1"},  {"172.16.0.0", 12, "172.32.0.1"}, {"192.168.0.0", 16, "192.168.9.9"},
      {"192.168.0.0", 16, "192.169.0.1"}, {"10.0.0.0", 8, "10.255.0.1"},  {"10.20.30.40", 32, "10.20.30.40"},
      {"10.20.30.40", 32, "10.20.30.41"}, {"1.2.3.4", 0, "200.1.1.1"},    {"100.64.0.0", 10, "100.127.1.1"},
      {"100.64.0.0", 10, "100.128.1.1"},  {"203.0.113.77", 27, "203.0.113.95"}, {"203.0.113.77", 27, "203.0.113.96"},
  };
  std::vector<std::string> queries;
  for (const row &r : rows)
  {
    const std::string cidr = std::string(r.ip) + "/" + std::to_string(r.mask);
    // Two queries go out per row, so row i finds its network text at 2 * i and its membership
    // answer at 2 * i + 1. Adding a query here means changing those indexes.
    queries.push_back("net " + cidr);
    queries.push_back("in " + cidr + " " + r.inside);
  }
  const auto ref = python_ref(queries);
  ASSERT_EQ(ref.size(), 2 * std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i)
  {
    const ipv4_network_subnet s{ip4(rows[i].ip), std::uint8_t(rows[i].mask)};
    EXPECT_EQ(s.str(), ref[2 * i]);
    EXPECT_EQ(s.host_str(), ref[2 * i]);
    EXPECT_EQ(s.matches(ipv4_network_address(ip4(rows[i].inside), 1)), ref[2 * i + 1] == "1")
        << s.str() << " " << rows[i].inside;
  }
}

TEST(ipv4_subnet, compares_masked_values)
{
  const ipv4_network_subnet a{ip4("172.16.5.5"), 12}, b{ip4("172.20.0.0"), 12}, c{ip4("172.16.0.0"), 16};
  EXPECT_TRUE(a.equal(b));
  EXPECT_FALSE(a.equal(c));
  EXPECT_TRUE(a.less(c));
  EXPECT_TRUE(ipv4_network_subnet(ip4("127.9.9.9"), 8).is_loopback());
  EXPECT_TRUE(ipv4_network_subnet(ip4("172.20.0.0"), 16).is_local());
  EXPECT_FALSE(ipv4_network_subnet(ip4("172.20.0.0"), 8).is_local());
}

namespace
{
// A third address kind with its own type id, as the onion addresses bring.
struct fake_tor
{
  // Says yes to any other fake_tor, so when the holder tests get "not equal" against IPv4, the
  // answer must come from the differing types.
  bool equal(const fake_tor &) const { return true; }
  bool less(const fake_tor &) const { return false; }
  bool is_same_host(const fake_tor &) const { return true; }
  std::string str() const { return "x.onion:1"; }
  std::string host_str() const { return "x.onion"; }
  bool is_loopback() const { return false; }
  bool is_local() const { return false; }
  // Must differ from 1 (IPv4) and 2 (IPv6); being larger than both, it sorts this kind last.
  static std::uint8_t get_type_id() { return 4; }
  static zone get_zone() { return zone::tor; }
  static bool is_blockable() { return true; }
  std::uint16_t port() const { return 1; }
};
}  // namespace

TEST(network_address, holder_rules)
{
  // Empty holders are equal to each other, and neither is less than the other, as a sorted
  // container requires. They come before any filled holder checked here.
  const network_address empty1, empty2;
  EXPECT_TRUE(empty1.equal(empty2));
  EXPECT_TRUE(empty1.is_same_host(empty2));
  EXPECT_FALSE(empty1.less(empty2));
  EXPECT_FALSE(empty2.less(empty1));
  EXPECT_EQ(empty1.str(), "<none>");

  const network_address v4{ipv4_network_address(ip4("192.0.2.1"), 80)};
  const network_address mapped{ipv6_network_address(ip6("::ffff:192.0.2.1"), 443)};
  const network_address compat{ipv6_network_address(ip6("::192.0.2.1"), 443)};
  EXPECT_TRUE(empty1.less(v4));
  EXPECT_FALSE(v4.less(empty1));
  EXPECT_FALSE(empty1.equal(v4));
  EXPECT_FALSE(empty1.is_same_host(v4));

  // A mapped IPv6 address is the same host as its IPv4 form, asked from either side. It is still
  // not equal, because the types differ, and the older :: form does not count as the same host.
  EXPECT_TRUE(v4.is_same_host(mapped));
  EXPECT_TRUE(mapped.is_same_host(v4));
  EXPECT_FALSE(v4.equal(mapped));
  EXPECT_FALSE(v4.is_same_host(compat));
  EXPECT_TRUE(v4.less(mapped));
  EXPECT_FALSE(mapped.less(v4));

  const network_address tor{fake_tor{}};
  EXPECT_FALSE(tor.equal(v4));
  EXPECT_FALSE(tor.is_same_host(v4));
  EXPECT_FALSE(v4.is_same_host(tor));
  // Different kinds sort by type id, 1 before 2 before 4, whatever the addresses are.
  EXPECT_TRUE(v4.less(tor));
  EXPECT_TRUE(mapped.less(tor));
  EXPECT_EQ(tor.get_zone(), zone::tor);

  const network_address same_host_other_port{ipv4_network_address(ip4("192.0.2.1"), 81)};
  EXPECT_TRUE(v4.is_same_host(same_host_other_port));
  EXPECT_FALSE(v4.equal(same_host_other_port));
  const network_address copy = v4;
  EXPECT_TRUE(copy.equal(v4));

  // Four entries survive only if less() tells all the kinds apart; the empty holder must come out
  // first.
  std::set<network_address> ordered{tor, mapped, v4, empty1};
  EXPECT_EQ(ordered.size(), 4u);
  EXPECT_TRUE(ordered.begin()->empty());
}

TEST(network_address, typed_access)
{
  network_address v6{ipv6_network_address(ip6("::1"), 8)};
  // Asking for the wrong type throws instead of reinterpreting the stored address, and an empty
  // holder throws as well.
  EXPECT_THROW(v6.as<ipv4_network_address>(), std::bad_cast);
  EXPECT_THROW(network_address().as<ipv4_network_address>(), std::bad_cast);
  EXPECT_EQ(v6.as<ipv6_network_address>().port(), 8);
  network_address v4{ipv4_network_address(ip4("1.2.3.4"), 9)};
  EXPECT_EQ(v4.as_mutable<ipv4_network_address>().ip(), ip4("1.2.3.4"));
}

TEST(zones, texts)
{
  EXPECT_STREQ(zone_to_string(zone::public_), "public");
  EXPECT_STREQ(zone_to_string(zone::i2p), "i2p");
  EXPECT_STREQ(zone_to_string(zone::tor), "tor");
  EXPECT_STREQ(zone_to_string(zone::invalid), "invalid");
  // A value without a name of its own must still give a printable text, not null.
  EXPECT_STREQ(zone_to_string(static_cast<zone>(7)), "invalid");
  EXPECT_EQ(zone_from_string("public"), zone::public_);
  EXPECT_EQ(zone_from_string("i2p"), zone::i2p);
  EXPECT_EQ(zone_from_string("tor"), zone::tor);
  // Matching is exact: another letter case or a trailing space gives invalid.
  EXPECT_EQ(zone_from_string("Public"), zone::invalid);
  EXPECT_EQ(zone_from_string("tor "), zone::invalid);
  EXPECT_EQ(zone_from_string(""), zone::invalid);
  // There is no terminating null, so the parser has to rely on the view's length; reading on to a
  // null would leave the array.
  const char unterminated[3] = {'t', 'o', 'r'};
  EXPECT_EQ(zone_from_string(std::string_view(unterminated, 3)), zone::tor);
}

TEST(connection_context, printers_match_uuid_text)
{
  boost::uuids::uuid id;
  // The same sixteen bytes as in the query text below, in the same order, so a printer that swaps
  // bytes would not match.
  const std::uint8_t bytes[16] = {0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78,
                                  0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0};
  std::copy(bytes, bytes + 16, id.begin());
  const auto ref = python_ref({"uuid 0f1e2d3c4b5a69788796a5b4c3d2e1f0"});
  ASSERT_EQ(ref.size(), 1u);

  // The true flag marks the connection as incoming and prints INC; a default context prints OUT.
  connection_context_base ctx(id, ipv4_network_address(ip4("127.0.0.1"), 51234), true);
  EXPECT_EQ(print_connection_context(ctx), "127.0.0.1:51234 " + ref[0] + " INC");
  EXPECT_EQ(print_connection_context_short(ctx), "127.0.0.1:51234 INC");

  connection_context_base none;
  EXPECT_EQ(print_connection_context_short(none), "<none> OUT");
  EXPECT_EQ(none.received_bytes, 0u);
  EXPECT_EQ(none.last_send_time, 0);
}

TEST(parse_isdigit, only_ascii_digits)
{
  // From 128 upwards the cast gives negative values where char is signed. The standard isdigit has
  // undefined behaviour for such values; this one must simply return false.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(hoxa::misc_utils::parse::isdigit(static_cast<char>(c)), c >= '0' && c <= '9') << c;
}
