/*
 * Checks that secret keys read from an archive stay registered with the memory locker only as long
 * as the map holds them, also when the input ends early. Each test of this compares the locked
 * object count with a base taken before the read, again while the map lives and once it is gone.
 * The other tests cover a scalar of the wrong size and repeated keys in a multimap.
 */
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "hoxa/mlocker.h"
#include "legacy_forms/portable_builder.h"
#include "serialization/legacy_iarchive.h"
#include "serialization/legacy_conventions.h"

namespace hoxa
{
namespace test_hooks
{
void set_mlocker_page_size(std::size_t page_size);
}
} // namespace hoxa

namespace
{
using legacy_test::portable_builder;
using serialization::legacy::portable_iarchive;

// A map of hash -> secret scalar; the last value may be cut short.
portable_builder secret_map(int entries, bool cut_last)
{
  portable_builder b;
  b.object("map").integer(static_cast<std::uint64_t>(entries));
  for (int i = 0; i < entries; ++i)
  {
    b.object("hash").integer(32);
    b.out.insert(b.out.end(), 32, static_cast<unsigned char>(i + 1));
    b.object("secret").integer(32);
    // The count still promises 32 bytes, so a cut value makes the reader run out of input after
    // 10.
    b.out.insert(b.out.end(), cut_last && i == entries - 1 ? 10 : 32, 0x5A);
  }
  return b;
}

class LegacySecrets : public ::testing::Test
{
protected:
  void SetUp() override { hoxa::test_hooks::set_mlocker_page_size(4096); }
  void TearDown() override { hoxa::test_hooks::set_mlocker_page_size(0); }
};

TEST_F(LegacySecrets, OnlyTheMapHoldsRegisteredCopies)
{
  const std::size_t base = hoxa::mlocker::get_num_locked_objects();
  {
    std::unordered_map<crypto::hash, crypto::secret_key> m;
    const portable_builder b = secret_map(3, false);
    portable_iarchive a(b.out.data(), b.out.size());
    a >> m;
    ASSERT_EQ(m.size(), 3u);
    // One object for each value: a temporary left registered by the reader would push the count
    // above base + 3.
    EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), base + 3);
  }
  EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), base);
}

TEST_F(LegacySecrets, FailureInsideTheMapLeavesOnlyItsEntries)
{
  const std::size_t base = hoxa::mlocker::get_num_locked_objects();
  {
    std::unordered_map<crypto::hash, crypto::secret_key> m;
    const portable_builder b = secret_map(2, true);
    portable_iarchive a(b.out.data(), b.out.size());
    EXPECT_THROW(a >> m, boost::archive::archive_exception);
    // The first entry was complete and stays; the half-read second is neither inserted nor left
    // registered.
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), base + 1);
  }
  EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), base);
}

TEST_F(LegacySecrets, ScalarCounts)
{
  crypto::secret_key k;
  crypto::ec_scalar &s = k;
  std::memset(s.data, 0x11, 32);
  portable_builder b;
  b.object("secret").integer(33);
  b.out.insert(b.out.end(), 33, 0x22);
  portable_iarchive a(b.out.data(), b.out.size());
  // A count of 33 must be refused before the key is touched, so its first byte is still 0x11.
  EXPECT_THROW(a >> k, boost::archive::archive_exception);
  EXPECT_EQ(s.data[0], 0x11);
}

TEST_F(LegacySecrets, MultimapKeepsEveryPair)
{
  portable_builder b;
  b.object("mm").integer(2);
  for (int i = 0; i < 2; ++i)
  {
    b.object("hash").integer(32);
    // Both pairs share one key, which an ordinary map would merge.
    b.out.insert(b.out.end(), 32, 1);
    b.integer(static_cast<std::uint64_t>(i + 5));
  }
  // The pair already present must be gone after the read, as loading replaces the contents.
  std::unordered_multimap<crypto::hash, std::uint64_t> m{{crypto::hash{}, 1}};
  portable_iarchive a(b.out.data(), b.out.size());
  a >> m;
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m.count(crypto::hash{}), 0u);
}
} // namespace
