#include "helpers.h"

using namespace records_test;

TEST(hashchain, first_append_sets_genesis_and_trim_keeps_one)
{
  tools::hashchain chain;
  EXPECT_TRUE(chain.empty());
  const crypto::hash h0 = filled<crypto::hash>(1), h1 = filled<crypto::hash>(2), h2 = filled<crypto::hash>(3);
  chain.push_back(h0);
  chain.push_back(h1);
  chain.push_back(h2);
  EXPECT_EQ(chain.genesis(), h0);
  EXPECT_EQ(chain.size(), 3u);

  chain.trim(2);
  EXPECT_EQ(chain.offset(), 2u);
  EXPECT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[2], h2);
  EXPECT_EQ(chain.genesis(), h0);

  // Never below one held hash, however far the trim reaches.
  chain.trim(100);
  EXPECT_EQ(chain.offset(), 2u);
  EXPECT_TRUE(chain.is_in_bounds(2));
  EXPECT_FALSE(chain.is_in_bounds(1));

  // Appending to a trimmed chain leaves the genesis hash alone.
  chain.push_back(h1);
  EXPECT_EQ(chain.genesis(), h0);
  chain.cut_at(3);
  EXPECT_EQ(chain.size(), 3u);
  chain.clear();
  EXPECT_TRUE(chain.empty());
  EXPECT_EQ(chain.genesis(), h0);
  // The first hash after a clear is the new genesis.
  chain.push_back(h1);
  EXPECT_EQ(chain.genesis(), h1);
}

TEST(hashchain, binary_form_round_trips_a_trimmed_chain)
{
  tools::hashchain chain;
  for (unsigned char i = 0; i < 5; ++i)
    chain.push_back(filled<crypto::hash>(i));
  chain.trim(3);
  const std::string blob = dump(chain);
  // Chain version 0, offset 3, genesis, two hashes.
  EXPECT_EQ(blob.size(), 1u + 1 + 32 + 1 + 2 * 32);
  EXPECT_EQ(blob.substr(0, 2), unhex("0003"));

  tools::hashchain back;
  ASSERT_TRUE(parse(blob, back));
  EXPECT_EQ(back.offset(), 3u);
  EXPECT_EQ(back.size(), 5u);
  EXPECT_EQ(back.genesis(), filled<crypto::hash>(0));
  EXPECT_EQ(back[4], filled<crypto::hash>(4));

  // Any stored chain version is accepted.
  std::string other = blob;
  other[0] = 0x7f;
  EXPECT_TRUE(parse(other, back));
}
