/*
 * Builds the fixed set of DNS zones against which the lookup, voting and update tests run. Small
 * helpers form TXT lines and OpenAlias texts, and one function assembles them into a parent zone,
 * a signed and an unsigned child, and four update zones. Tests call the same helpers for their
 * expected values, so a changed helper changes both sides together. The list is built on the first
 * call and shared from then on.
 */
#include "test_zones.h"

#include "local_dns.h"

namespace dnstest
{
namespace
{
std::string quoted(const std::string &text)
{
  return "\"" + text + "\"";
}

std::string txt(const std::string &owner, const std::string &text)
{
  return owner + " IN TXT " + quoted(text);
}

// The two-string split of long_oa_record(): the first string is 255 bytes.
const size_t long_split = 255;
}  // namespace

std::string oa_address(char tag, size_t length)
{
  // The length must be at least 1, because the first character is overwritten; oa_address('A', 95)
  // gives a 4 followed by 94 times A.
  std::string address(length, tag);
  address[0] = '4';
  return address;
}

std::string oa_record(const std::string &address, const std::string &name)
{
  return "oa1:zqv recipient_address=" + address + "; recipient_name=" + name + ";";
}

std::string long_oa_address()
{
  return oa_address('L', 95);
}

std::string long_oa_record()
{
  // The texts before the address take 23 + 200 + 20 = 243 bytes, so a split at 255 leaves 12
  // address characters in the first string and 83 in the second. Changing the name's length moves
  // that split.
  return "oa1:zqv recipient_name=" + std::string(200, 'n') + "; recipient_address=" + long_oa_address() +
         "; tx_description=split across two strings;";
}

std::string release_hash(char tag)
{
  // The tag makes hashes differ and the leading 0 stays the same, so hashes of two tags sort by
  // their tags.
  std::string hash(64, tag);
  hash[0] = '0';
  return hash;
}

const std::vector<zone_plan> &test_zones()
{
  // A static local is initialised once even with several threads calling, and the returned
  // reference stays valid until the program exits.
  static const std::vector<zone_plan> zones = [] {
    const std::string long_record = long_oa_record();
    const std::vector<std::string> alpha_beta = {"IN TXT \"alpha\"", "IN TXT \"beta\""};
    auto both = [&](const std::string &owner) {
      return std::vector<std::string>{owner + " " + alpha_beta[0], owner + " " + alpha_beta[1]};
    };
    auto add = [](std::vector<std::string> &to, const std::vector<std::string> &lines) {
      to.insert(to.end(), lines.begin(), lines.end());
    };

    zone_plan top{"vorntest.", "", true, {}, {}, {}};
    // The m4 names each carry a different set, while dup spells alpha once whole and once as two
    // strings that join to the same text. The two order names hold the same strings in different
    // sequences.
    top.records = {
      "good IN TXT \"hello\" \"world\"",
      txt("tampered", "as signed"),
      "host IN A 192.0.2.1",
      "host IN A 192.0.2.2",
      "host IN AAAA 2001:db8:0:12::ab00",
      "_443._tcp.host IN TLSA 3 1 1 00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff",
      txt("m4a", "alpha"),
      txt("m4b", "beta"),
      txt("m4c", "alpha"),
      txt("m4c", "beta"),
      txt("m4c", "gamma"),
      txt("m4d", "gamma"),
      txt("dup", "alpha"),
      "dup IN TXT \"al\" \"pha\"",
      txt("dup", "beta"),
      txt("order", "b"),
      txt("order", "a"),
      txt("order", "C"),
      txt("order2", "C"),
      txt("order2", "b"),
      txt("order2", "a"),
      txt("warm", "warm"),
      txt("alice", oa_record(oa_address('A', 95), "Alice")),
      txt("carol", "oa1:zqv recipient_name=Carol; tx_description=no address here;"),
      "long IN TXT " + quoted(long_record.substr(0, long_split)) + " " + quoted(long_record.substr(long_split)),
      txt("multi", oa_record(oa_address('B', 95), "first")),
      txt("multi", oa_record(oa_address('C', 106), "second")),
      txt("multi", "v=spf1 -all"),
      txt("mallory", oa_record(oa_address('M', 95), "Mallory")),
    };
    // These owners publish the same alpha and beta pair, so their answers can agree in a vote.
    for (const char *owner : {"v4a", "v4b", "v4f", "m3a", "m3b", "m3c"})
      add(top.records, both(owner));
    // Fourteen names make two groups of seven, so the timing test can look up one group singly and
    // vote over the other without repeating a name.
    for (int i = 0; i < 14; ++i)
      top.records.push_back(txt("slow" + std::to_string(i), "slow"));
    top.changed_after_signing = {{quoted("as signed"), quoted("changed after")}};
    top.broken_signatures = {"v4f", "mallory"};

    zone_plan child{"signed.vorntest.", "vorntest.", true, {txt("good", "child")}, {}, {"v4g"}};
    for (const char *owner : {"v4c", "v4d", "v4g"})
      add(child.records, both(owner));

    zone_plan plain{"plain.vorntest.", "vorntest.", false, {txt("x", "unsigned")}, {}, {}};
    add(plain.records, both("v4e"));
    plain.records.push_back(txt("bob", oa_record(oa_address('B', 95), "Bob")));

    // In byte order 1.10.0 comes before 1.2.0, so only a numeric comparison finds the newest. The
    // 1.11.0 entry has a 63-character hash and the one with 1:12:0 splits into six fields, so
    // neither may win.
    const std::vector<std::string> releases = {
      "ostrel:source:1.2.0:" + release_hash('a'),
      "ostrel:source:1.10.0:" + release_hash('b'),
      "ostrel:source:1.10.0:" + release_hash('c'),
      "ostrel:source:1.11.0:" + release_hash('d').substr(1),
      "ostrel:source:1:12:0:" + release_hash('e'),
      "other:source:9.0.0:" + release_hash('f'),
      "ostrel:linux-x64:2.0.0:" + release_hash('g'),
    };
    std::vector<zone_plan> zones = {top, child, plain};
    for (const char *name : {"vorn-htp.org.", "vorn-htp.net.", "vorn-htp.com.", "vorn-htp.io."})
    {
      zone_plan updates{name, "", true, {}, {}, {}};
      const bool rogue = updates.name == "vorn-htp.io.";
      for (const char *owner : {"updates", "updatecheck"})
      {
        if (updates.name == "vorn-htp.com." && std::string(owner) == "updatecheck")
          continue;
        // A release numbered 99.0.0 would beat the others on version alone; only the vote between
        // domains keeps it out.
        if (rogue)
          updates.records.push_back(txt(owner, "ostrel:source:99.0.0:" + release_hash('z')));
        else
          for (const auto &release : releases)
            updates.records.push_back(txt(owner, release));
      }
      zones.push_back(updates);
    }
    return zones;
  }();
  return zones;
}
}  // namespace dnstest
