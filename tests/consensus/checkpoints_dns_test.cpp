// Checkpoints read through the real resolver from the local signed zone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkpoint_zones.h"
#include "checkpoints/checkpoints.h"
#include "dns/local_dns.h"

using cptest::point_hash;
using cryptonote::checkpoints;

namespace
{
class CheckpointsLocalDns : public ::testing::Test
{
protected:
  // The domain list outlives the test, so it is emptied here; otherwise the next test would start
  // with these domains.
  void TearDown() override { cryptonote::set_checkpoint_dns_domains(cryptonote::TESTNET, {}); }

  static void use_domains(std::vector<std::string> domains)
  {
    cryptonote::set_checkpoint_dns_domains(cryptonote::TESTNET, std::move(domains));
  }
};

// Turns the stored bytes back into text, so a failure prints readable hashes. A height without a
// point throws from at().
std::string held_hash(const checkpoints &cp, std::uint64_t height)
{
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (char c : cp.get_points().at(height).data)
  {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    s.push_back(d[(unsigned char)c >> 4]);
    s.push_back(d[(unsigned char)c & 15]);
  }
  return s;
}
}  // namespace

TEST_F(CheckpointsLocalDns, MajorityRecordsBecomePoints)
{
  REQUIRE_LOCAL_DNS();
  use_domains({"cp1.vornpoints", "cp2.vornpoints", "cp3.vornpoints", "cp4.vornpoints"});
  checkpoints cp;
  EXPECT_TRUE(cp.load_checkpoints_from_dns(cryptonote::TESTNET));
  // Five records win the vote, but the three malformed ones are skipped without failing the load.
  ASSERT_EQ(cp.get_points().size(), 2u);
  EXPECT_EQ(held_hash(cp, 1000), point_hash('a'));
  EXPECT_EQ(held_hash(cp, 2000), point_hash('b'));
}

TEST_F(CheckpointsLocalDns, NoMajorityIsNotAnError)
{
  REQUIRE_LOCAL_DNS();
  // Each domain that answers has a different record set, so no set reaches a majority.
  use_domains({"cp1.vornpoints", "cp4.vornpoints", "clash1.vornpoints", "missing.vornpoints"});
  checkpoints cp;
  EXPECT_TRUE(cp.load_checkpoints_from_dns(cryptonote::TESTNET));
  EXPECT_TRUE(cp.get_points().empty());
}

TEST_F(CheckpointsLocalDns, ContradictingRecordFailsTheLoad)
{
  REQUIRE_LOCAL_DNS();
  use_domains({"clash1.vornpoints", "clash2.vornpoints"});
  checkpoints cp;
  // Held before the load, so the agreed record for height 1000 contradicts it; the first hash must
  // survive.
  ASSERT_TRUE(cp.add_checkpoint(1000, point_hash('a')));
  EXPECT_FALSE(cp.load_checkpoints_from_dns(cryptonote::TESTNET));
  EXPECT_EQ(held_hash(cp, 1000), point_hash('a'));
}
