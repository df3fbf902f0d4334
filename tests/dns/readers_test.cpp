// Record readers, DNS_PUBLIC parsing, resolver set-up and the built-in anchors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/dns_utils.h"
#include "log_capture.h"

using tools::DNSResolver;

namespace
{
// Checks how raw record data becomes text, how DNS_PUBLIC is parsed, what a resolver logs while it
// is built, and the built-in root anchors. Resolvers are created here but not asked for records,
// so no local server is needed. DNSResolver::create() reads the environment, so scoped_dns_public
// has to be set before it, and log_capture opened before the call whose lines are compared. Test
// data with zero bytes is built from numbers, because a plain literal turned into a std::string
// would end at the first zero.
std::string bytes(std::initializer_list<int> values)
{
  std::string out;
  for (int v : values)
    out += static_cast<char>(v);
  return out;
}

// `expected` keeps refusal apart from an empty result: nullopt means the reader rejects the data,
// while "" is a valid text.
struct reader_case
{
  const char *what;
  DNSResolver::reader reader;
  std::string data;
  std::optional<std::string> expected;
  const char *logged;  // an error line the reader must write, or null for none
};

// Sets DNS_PUBLIC (or unsets it for null) while alive.
class scoped_dns_public
{
public:
  explicit scoped_dns_public(const char *value)
  {
    const char *old = std::getenv("DNS_PUBLIC");
    // Copied at once, because the setenv or unsetenv below may invalidate the pointer that getenv
    // returned.
    if (old)
      m_old = old;
    if (value)
      ::setenv("DNS_PUBLIC", value, 1);
    else
      ::unsetenv("DNS_PUBLIC");
  }
  // Puts the former state back, so that later tests in the process see the variable as it was.
  ~scoped_dns_public()
  {
    if (m_old)
      ::setenv("DNS_PUBLIC", m_old->c_str(), 1);
    else
      ::unsetenv("DNS_PUBLIC");
  }

private:
  // Empty when the variable was unset; a variable set to "" is kept as a value and restored as
  // such.
  std::optional<std::string> m_old;
};
}  // namespace

TEST(DnsReaders, ConvertRecordDataOrRefuseIt)
{
  const std::string string255(255, 'x');
  // Some literals are split, as in "\x02" "ab", because a hex escape takes in every hex digit
  // after it: "\x02ab" would be read as one escape. In that TXT case the bytes 2,a,b,2,c,d give
  // "abcd". A single zero byte is one empty string and gives "", while no data at all is refused.
  const std::vector<reader_case> cases = {
    {"ipv4", tools::ipv4_to_string, bytes({192, 0, 2, 1}), "192.0.2.1", nullptr},
    {"ipv4 extra bytes ignored", tools::ipv4_to_string, bytes({10, 255, 0, 7, 9}), "10.255.0.7", nullptr},
    {"ipv4 of 3 bytes", tools::ipv4_to_string, bytes({10, 0, 0}), std::nullopt, "Invalid IPv4 address: 0a0000"},
    {"ipv6 full form", tools::ipv6_to_string,
     bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0x12, 0, 0, 0, 0, 0, 0, 0xab, 0x00}), "2001:db8:0:12:0:0:0:ab00",
     nullptr},
    {"ipv6 of 15 bytes", tools::ipv6_to_string, std::string(15, '\0'), std::nullopt, "Invalid IPv6 address"},
    {"txt nothing", tools::txt_to_string, "", std::nullopt, nullptr},
    {"txt one string", tools::txt_to_string, "\x05hello", "hello", nullptr},
    {"txt two strings joined without length bytes", tools::txt_to_string, "\x02" "ab\x02" "cd", "abcd", nullptr},
    {"txt empty string", tools::txt_to_string, bytes({0}), "", nullptr},
    {"txt longest string then more", tools::txt_to_string, "\xff" + string255 + "\x01y", string255 + "y", nullptr},
    {"txt length past the end", tools::txt_to_string, "\x02" "ab\x05" "cd", std::nullopt, "Invalid TXT record"},
    {"tlsa of 3 bytes", tools::tlsa_to_string, bytes({3, 1, 1}), std::nullopt, nullptr},
    {"tlsa kept whole", tools::tlsa_to_string, bytes({3, 1, 1, 0xab, 0}), bytes({3, 1, 1, 0xab, 0}), nullptr},
  };
  for (const auto &c : cases)
  {
    dnstest::log_capture log;
    // The length is passed along since the data may hold zero bytes and has no terminator to rely
    // on.
    const auto got = c.reader(c.data.data(), c.data.size());
    const std::string lines = log.text();
    EXPECT_EQ(got, c.expected) << c.what;
    // Without an expected line the reader must stay silent: the whole capture has to be empty, not
    // just free of errors.
    if (c.logged)
      EXPECT_NE(lines.find(c.logged), std::string::npos) << c.what << ": " << lines;
    else
      EXPECT_EQ(lines, "") << c.what;
  }
}

TEST(DnsPublic, ParsesTheEnvironmentValue)
{
  struct parse_case
  {
    const char *value;
    std::vector<std::string> expected;
    const char *logged;
  };
  const std::vector<parse_case> cases = {
    {"tcp://192.0.2.1", {"192.0.2.1"}, nullptr},
    {"tcp://0.0.0.0", {"0.0.0.0"}, nullptr},
    {"tcp://192.0.2.256", {}, "Invalid IP: tcp://192.0.2.256, using default"},
    {"tcp://192.0.2.1:53", {}, "Invalid DNS_PUBLIC contents, ignored"},
    {"tcp://192.0.2.1 ", {}, "Invalid DNS_PUBLIC contents, ignored"},
    {"udp://192.0.2.1", {}, "Invalid DNS_PUBLIC contents, ignored"},
    {"tcp://192.0.2", {}, "Invalid DNS_PUBLIC contents, ignored"},
    {"tcp://", {}, "Invalid DNS_PUBLIC contents, ignored"},
    {"TCP", {}, "Invalid DNS_PUBLIC contents, ignored"},
    {"", {}, "Invalid DNS_PUBLIC contents, ignored"},
  };
  for (const auto &c : cases)
  {
    dnstest::log_capture log;
    EXPECT_EQ(tools::dns_utils::parse_dns_public(c.value), c.expected) << c.value;
    const std::string lines = log.text();
    if (c.logged)
      EXPECT_NE(lines.find(c.logged), std::string::npos) << c.value << ": " << lines;
    else
      EXPECT_EQ(lines, "") << c.value;
  }
}

TEST(DnsPublic, PlainTcpGivesFiveDefaultResolvers)
{
  dnstest::log_capture log;
  const auto servers = tools::dns_utils::parse_dns_public("tcp");
  const std::string lines = log.text();
  ASSERT_EQ(servers.size(), 5u);
  std::string listed;
  for (const auto &server : servers)
  {
    unsigned a, b, c, d;
    char rest;
    EXPECT_EQ(std::sscanf(server.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest), 4) << server;
    // Rebuilds the list as the log line shows it, in the returned order and with ", " between the
    // servers.
    listed += (listed.empty() ? "" : ", ") + server;
  }
  EXPECT_NE(lines.find("Using default public DNS server(s): " + listed + " (TCP)"), std::string::npos) << lines;
}

TEST(DnsPublic, UnusableValueIsReportedTwiceThenThePlatformSettingsAreUsed)
{
  for (const char *value : {"tcp://192.0.2.1:53", "tcp://192.0.2.256", "udp://192.0.2.1", ""})
  {
    scoped_dns_public env(value);
    dnstest::log_capture log;
    DNSResolver resolver = DNSResolver::create();
    const std::string lines = log.text();
    // "Invalid " begins both of the parser's messages, so one search serves all four values.
    const size_t parser = lines.find("Invalid ");
    const size_t constructor = lines.find("Failed to parse DNS_PUBLIC");
    EXPECT_NE(parser, std::string::npos) << value << ": " << lines;
    EXPECT_NE(constructor, std::string::npos) << value << ": " << lines;
    // The parser runs inside the constructor and reports first; the constructor then adds its own
    // line about the failure.
    EXPECT_LT(parser, constructor) << value;
    EXPECT_EQ(lines.find("Failed to add trust anchor"), std::string::npos) << lines;
  }
}

TEST(DnsPublic, ConstructorAnnouncesTheServersAndAnchors)
{
  struct setup_case
  {
    const char *value;  // null: unset
    std::vector<std::string> lines;  // in this order
    const char *absent;
  };
  // With "tcp" the parser announces the defaults before the constructor names the servers in use.
  // With the variable unset, no line about DNS servers may appear, but the anchors are still
  // added.
  const std::vector<setup_case> cases = {
    {"tcp://192.0.2.1", {"Using public DNS server(s): 192.0.2.1 (TCP)", "adding trust anchor: . IN DS 19036 "}, nullptr},
    {"tcp", {"Using default public DNS server(s): ", "Using public DNS server(s): ", "adding trust anchor: "}, nullptr},
    {nullptr, {"adding trust anchor: . IN DS 20326 ", "adding trust anchor: . IN DS 38696 "}, "DNS server(s)"},
  };
  for (const auto &c : cases)
  {
    scoped_dns_public env(c.value);
    dnstest::log_capture log;
    DNSResolver resolver = DNSResolver::create();
    const std::string lines = log.text();
    size_t from = 0;
    for (const auto &line : c.lines)
    {
      const size_t at = lines.find(line, from);
      EXPECT_NE(at, std::string::npos) << (c.value ? c.value : "unset") << ": no '" << line << "' in\n" << lines;
      // The next search starts where this line was found, which enforces the order. A missing line
      // leaves the position alone, so the lines after it are still checked.
      from = at == std::string::npos ? from : at;
    }
    if (c.absent)
    {
      EXPECT_EQ(lines.find(c.absent), std::string::npos) << lines;
    }
  }
}

TEST(DnsResolverSetup, BuiltInRootAnchorsAreWellFormedAndAccepted)
{
  std::vector<std::string> anchors;
  // The array ends with a null pointer; there is no separate count.
  for (const char *const *ds = tools::dns_utils::get_builtin_ds(); *ds; ++ds)
    anchors.emplace_back(*ds);
  ASSERT_EQ(anchors.size(), 3u);
  for (const char *tag : {" 19036 ", " 20326 ", " 38696 "})
  {
    const bool listed =
      std::any_of(anchors.begin(), anchors.end(), [&](const std::string &a) { return a.find(tag) != std::string::npos; });
    EXPECT_TRUE(listed) << tag;
  }
  for (const auto &anchor : anchors)
  {
    // ". IN DS ", a five-digit key tag, algorithm 8, SHA-256 digest type, the digest.
    ASSERT_EQ(anchor.size(), 82u) << anchor;
    // The parts add up to the 82 characters asserted above: 8 for the prefix, 5 for the key tag, 5
    // for " 8 2 " and 64 for the digest in hex. That assertion must come first, as substr(13, 5)
    // throws on a string shorter than 13.
    EXPECT_EQ(anchor.substr(0, 8), ". IN DS ") << anchor;
    EXPECT_EQ(anchor.substr(13, 5), " 8 2 ") << anchor;
    EXPECT_EQ(anchor.substr(18).find_first_not_of("0123456789ABCDEF"), std::string::npos) << anchor;
  }

  scoped_dns_public env("tcp://192.0.2.1");
  dnstest::log_capture log;
  DNSResolver resolver = DNSResolver::create();
  const std::string lines = log.text();
  EXPECT_EQ(lines.find("Failed to add trust anchor"), std::string::npos) << lines;
}

// Debian's copy of the root zone's DS records, where it is installed.
TEST(DnsResolverSetup, BuiltInAnchorsHoldEveryRootKeyThatTheSystemKnows)
{
  std::ifstream root_ds("/usr/share/dns/root.ds");
  if (!root_ds)
    GTEST_SKIP() << "/usr/share/dns/root.ds is not installed (package dns-root-data)";
  std::vector<std::string> builtin;
  for (const char *const *ds = tools::dns_utils::get_builtin_ds(); *ds; ++ds)
    builtin.emplace_back(*ds);
  std::string line;
  int seen = 0;
  while (std::getline(root_ds, line))
  {
    std::istringstream fields(line);
    std::string owner, cls, type, tag, algorithm, digest_type, digest;
    // Blank lines and lines with fewer than seven fields fail to extract and are passed over, as
    // are records of another type.
    if (!(fields >> owner >> cls >> type >> tag >> algorithm >> digest_type >> digest) || type != "DS")
      continue;
    // The built-in digests are in upper case, so the file's digest is raised to match. The cast to
    // unsigned char is needed because toupper is undefined for negative values.
    for (auto &ch : digest)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string expected = ". IN DS " + tag + " " + algorithm + " " + digest_type + " " + digest;
    EXPECT_NE(std::find(builtin.begin(), builtin.end(), expected), builtin.end()) << expected;
    ++seen;
  }
  // Without this, a file with no line that could be read would pass without comparing anything.
  EXPECT_GT(seen, 0);
}

TEST(DnsResolverSetup, OpenAliasNameToDnsName)
{
  scoped_dns_public env("tcp://192.0.2.1");
  DNSResolver resolver = DNSResolver::create();
  const std::vector<std::pair<std::string, std::string>> cases = {
    {"donate@example.org", "donate.example.org"},
    {"a@b@example.org", "a.b@example.org"},
    {"example.org", "example.org"},
    {"", ""},
  };
  for (const auto &[in, out] : cases)
    EXPECT_EQ(resolver.get_dns_format_from_oa_address(in), out) << in;
}
