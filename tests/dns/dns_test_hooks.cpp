// Points the resolvers of this test program at the local signed zones. Only
// test programs define these; everywhere else the resolver sees them absent.
#include <string>
#include <vector>

#include "local_dns.h"

namespace tools::dns_test_hooks
{
// Trust anchors added after the built-in ones.
std::vector<std::string> trust_anchors()
{
  const auto *dns = dnstest::local_dns::current();
  return dns ? dns->anchors() : std::vector<std::string>();
}

// The forwarders' port; 0 keeps the standard one.
unsigned forwarder_port()
{
  const auto *dns = dnstest::local_dns::current();
  return dns ? dns->resolver_port() : 0;
}
}  // namespace tools::dns_test_hooks
