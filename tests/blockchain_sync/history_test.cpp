#include <gtest/gtest.h>

#include <list>

#include "blockchain_sync/sync_env.h"
#include "crypto/pyref.h"
#include "dns/log_capture.h"

namespace
{
using synctest::sync_env;
using synctest::synced_chain;

std::vector<std::int64_t> model_history(std::uint64_t height)
{
  std::vector<std::int64_t> out;
  for (const std::string &line : testref::run("history " + std::to_string(height)))
    out.push_back(std::stoll(line));
  return out;
}

// The heights of a history's hashes on the program's chain.
std::vector<std::int64_t> heights_of(const std::list<crypto::hash> &ids)
{
  std::vector<std::int64_t> out;
  for (const crypto::hash &id : ids)
    out.push_back(sync_env::get().height_of(id));
  return out;
}

// Eleven blocks one by one, then steps doubling, then the genesis: the
// chain's history against the model's, on chains of several lengths.
TEST(short_chain_history, matches_the_model)
{
  for (const std::uint64_t height : {1u, 2u, 12u, 13u, 14u, 100u, 1000u})
  {
    SCOPED_TRACE(height);
    synced_chain c(height);
    std::list<crypto::hash> ids{crypto::null_hash};
    std::uint64_t chain_height = 0;
    ASSERT_TRUE(c.chain().get_short_chain_history(ids, chain_height));
    EXPECT_EQ(height, chain_height);
    // Appended after what the caller held.
    ASSERT_EQ(crypto::null_hash, ids.front());
    ids.pop_front();
    EXPECT_EQ(model_history(height), heights_of(ids));
  }
}

// The model is the rule: the examples the rule gives, and the lengths it
// promises for long chains.
TEST(short_chain_history, model_examples)
{
  EXPECT_EQ((std::vector<std::int64_t>{99, 98, 97, 96, 95, 94, 93, 92, 91, 90, 89, 87, 83, 75, 59, 27, 0}),
            model_history(100));
  EXPECT_EQ((std::vector<std::int64_t>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 1, 0}), model_history(14));
  EXPECT_EQ((std::vector<std::int64_t>{0}), model_history(1));
  EXPECT_EQ(std::vector<std::string>{"20"}, testref::run("length 1000"));
  EXPECT_EQ(std::vector<std::string>{"30"}, testref::run("length 1000000"));
}
} // namespace
