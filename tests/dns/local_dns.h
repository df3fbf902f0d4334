// A local authoritative DNS server with zones signed for the test: nsd on
// 127.0.0.1 over TCP, behind a proxy that can delay what the resolver asks.
// One per test process, started on first use and stopped at the end.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace dnstest
{
struct zone_plan
{
  std::string name;    // "vorntest."
  std::string parent;  // empty for a top zone, which the tests anchor when it is signed
  bool is_signed = true;
  std::vector<std::string> records;  // zone-file lines, owners relative to the zone
  // Texts replaced in the signed zone file: records changed after signing.
  std::vector<std::pair<std::string, std::string>> changed_after_signing;
  // Owners (relative) whose TXT signature is corrupted after signing; their data stays as signed.
  std::vector<std::string> broken_signatures;
};

// Every zone the tests use, children after their parents.
const std::vector<zone_plan> &test_zones();

class local_dns
{
public:
  // The running server, or null with the reason in error() when it cannot be had.
  static local_dns *get();
  static const std::string &error();
  // True when get() failed for want of a port, not for a fault of the fixture.
  static bool port_unavailable();
  // The server if it is already running; never starts it.
  static local_dns *current();

  // Trust anchors (DS lines) of the signed top zones, and the port the resolver must use.
  const std::vector<std::string> &anchors() const;
  unsigned resolver_port() const;

  // Delays every message the resolver sends to the server.
  void set_delay(std::chrono::milliseconds delay);
  // Holds queries until `count` have come or `patience` has passed; 0 stops it.
  void gather_queries(int count, std::chrono::milliseconds patience);
  // The most queries held back at the same time since the last reset.
  int peak_delayed() const;
  void reset_peak_delayed();

  struct impl;
  ~local_dns();

private:
  local_dns() = default;
  impl *m_impl = nullptr;
};
}  // namespace dnstest

// Makes sure that the process-wide resolver talks to the local server. Where
// no port can be had the test says so and is skipped; other faults fail it.
#define REQUIRE_LOCAL_DNS()                                                                        \
  do                                                                                               \
  {                                                                                                \
    if (!::dnstest::local_dns::get())                                                              \
    {                                                                                              \
      if (::dnstest::local_dns::port_unavailable())                                                \
        GTEST_SKIP() << "no port for the local DNS server: " << ::dnstest::local_dns::error();     \
      FAIL() << "cannot run the local DNS server: " << ::dnstest::local_dns::error();              \
    }                                                                                              \
  } while (0)
