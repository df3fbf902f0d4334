// The verification cache forgets first in, first out, whatever is read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/data_cache.h"
#include "crypto/hash.h"
#include "cryptonote_core/node/tx_verification_utils.h"

namespace
{
crypto::hash key(std::uint64_t i)
{
  crypto::hash h = crypto::cn_fast_hash(&i, sizeof(i));
  return h;
}

TEST(DataCache, EvictsTheOldestInsertionOver8192Slots)
{
  auto cache = std::make_unique<cryptonote::rct_ver_cache_t>();
  constexpr std::uint64_t slots = cryptonote::RCT_VER_CACHE_SIZE;
  static_assert(slots == 8192, "one cache size for the chain");
  for (std::uint64_t i = 0; i < slots; ++i)
    cache->add(key(i));
  for (std::uint64_t i = 0; i < slots; ++i)
    ASSERT_TRUE(cache->has(key(i))) << i;

  // Reading key 0 does not renew it.
  EXPECT_TRUE(cache->has(key(0)));
  cache->add(key(slots));
  EXPECT_FALSE(cache->has(key(0)));
  EXPECT_TRUE(cache->has(key(1)));
  EXPECT_TRUE(cache->has(key(slots)));

  // Adding a cached key again moves nothing: key 1 still goes next.
  cache->add(key(1));
  cache->add(key(slots + 1));
  EXPECT_FALSE(cache->has(key(1)));
  EXPECT_TRUE(cache->has(key(2)));

  // A whole second turn replaces every key of the first.
  for (std::uint64_t i = slots + 2; i < 2 * slots + 2; ++i)
    cache->add(key(i));
  for (std::uint64_t i = 0; i < slots + 2; ++i)
    ASSERT_FALSE(cache->has(key(i))) << i;
  for (std::uint64_t i = slots + 2; i < 2 * slots + 2; ++i)
    ASSERT_TRUE(cache->has(key(i))) << i;
}

TEST(DataCache, TheAllZeroKeyLivesItsTurnLikeAnyOther)
{
  // Empty slots hold the zero key: evicting them before the first wrap must
  // not drop a zero key that was really added.
  tools::data_cache<crypto::hash, 4> cache;
  const crypto::hash zero{};
  cache.add(zero);
  cache.add(key(1));
  cache.add(key(2));
  cache.add(key(3));
  EXPECT_TRUE(cache.has(zero));
  cache.add(key(4));
  EXPECT_FALSE(cache.has(zero));
  EXPECT_TRUE(cache.has(key(1)));
}

TEST(DataCache, SharedBetweenThreads)
{
  auto cache = std::make_unique<cryptonote::rct_ver_cache_t>();
  std::vector<std::thread> threads;
  for (std::uint64_t t = 0; t < 4; ++t)
    threads.emplace_back([&cache, t] {
      for (std::uint64_t i = 0; i < 3000; ++i)
      {
        cache->add(key(t * 3000 + i));
        cache->has(key(i));
      }
    });
  for (std::thread &th : threads)
    th.join();
  // 12000 insertions into 8192 slots: exactly 8192 keys remain.
  std::size_t held = 0;
  for (std::uint64_t i = 0; i < 12000; ++i)
    held += cache->has(key(i));
  EXPECT_EQ(8192u, held);
}
}  // namespace
