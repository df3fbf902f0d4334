// The zones the local DNS server publishes for the checkpoint tests.
#include <string>
#include <vector>

#include "checkpoint_zones.h"
#include "dns/local_dns.h"

namespace cptest
{
std::string point_hash(char c) { return std::string(64, c); }
}  // namespace cptest

namespace dnstest
{
const std::vector<zone_plan> &test_zones()
{
  static const std::vector<zone_plan> zones = [] {
    using cptest::point_hash;
    auto txt = [](const std::string &owner, const std::string &text) { return owner + " IN TXT \"" + text + "\""; };
    zone_plan top{"vornpoints.", "", true, {}, {}, {}};
    // Three of four domains agree on a set that mixes good and malformed points.
    for (const char *owner : {"cp1", "cp2", "cp3"})
      for (const std::string &text :
           {"1000:" + point_hash('a'), "2000:" + point_hash('b'), "nocolon" + point_hash('c'),
            "abc:" + point_hash('d'), "3000:" + point_hash('e').substr(1)})
        top.records.push_back(txt(owner, text));
    top.records.push_back(txt("cp4", "1000:" + point_hash('f')));
    // Two domains agree on a point that contradicts one already held.
    for (const char *owner : {"clash1", "clash2"})
      top.records.push_back(txt(owner, "1000:" + point_hash('9')));
    return std::vector<zone_plan>{top};
  }();
  return zones;
}
}  // namespace dnstest
