/*
 * Checks tree roots, branches and paths against a reference model, against small trees built by
 * hand and against each other. Leaves are deterministic hashes, and pair computes the inner nodes
 * the hand-built trees expect. For each leaf of trees up to 70 leaves, the branch and path must
 * lead back to the root; edge cases cover empty input, an unknown leaf and equal leaves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "crypto/hash.h"
#include "pyref.h"

namespace
{
std::vector<crypto::hash> leaves(size_t count)
{
  std::vector<crypto::hash> v(count);
  for (size_t i = 0; i < count; ++i)
  {
    // The expected roots hold only for leaves built from this pattern, so the length 32 and the
    // seeds from 1000 up must agree with the reference model.
    const auto bytes = testref::pattern(32, 1000 + static_cast<unsigned>(i));
    v[i] = crypto::cn_fast_hash(bytes.data(), bytes.size());
  }
  return v;
}

crypto::hash pair(const crypto::hash &a, const crypto::hash &b)
{
  char buf[64];
  memcpy(buf, a.data, 32);
  memcpy(buf + 32, b.data, 32);
  return crypto::cn_fast_hash(buf, 64);
}

crypto::hash root_of(const std::vector<crypto::hash> &v)
{
  crypto::hash root;
  crypto::tree_hash(v.data(), v.size(), root);
  return root;
}

// A borrowed view of v as rows of 32 bytes, valid while v lives; it relies on crypto::hash being
// exactly 32 bytes.
const char (*raw(const std::vector<crypto::hash> &v))[32]
{
  return reinterpret_cast<const char(*)[32]>(v.data());
}
} // namespace

TEST(TreeHash, MatchesReferenceModelForCounts1To70And514)
{
  std::string args;
  std::vector<size_t> counts;
  for (size_t c = 1; c <= 70; ++c)
    counts.push_back(c);
  counts.push_back(514);
  for (size_t c : counts)
    args += " " + std::to_string(c);
  const auto expected = testref::run("tree" + args);
  ASSERT_EQ(expected.size(), counts.size());
  for (size_t k = 0; k < counts.size(); ++k)
  {
    const crypto::hash r = root_of(leaves(counts[k]));
    EXPECT_EQ(testref::hex(r.data, 32), expected[k]) << "count " << counts[k];
  }
}

TEST(TreeHash, SmallShapes)
{
  const auto h = leaves(5);
  EXPECT_EQ(root_of({h[0]}), h[0]);
  EXPECT_EQ(root_of({h[0], h[1]}), pair(h[0], h[1]));
  // With 3 leaves the next level has 2 nodes: the first leaf moves up unhashed and the last two
  // are paired. With 5 it has 4, so three move up and the last two are paired.
  EXPECT_EQ(root_of({h[0], h[1], h[2]}), pair(h[0], pair(h[1], h[2])));
  EXPECT_EQ(root_of({h[0], h[1], h[2], h[3]}), pair(pair(h[0], h[1]), pair(h[2], h[3])));
  EXPECT_EQ(root_of(h), pair(pair(h[0], h[1]), pair(h[2], pair(h[3], h[4]))));
  // The result is the largest power of two strictly below the count, so 4 gives 2 and not 4.
  EXPECT_EQ(tree_hash_cnt(3), 2u);
  EXPECT_EQ(tree_hash_cnt(4), 2u);
  EXPECT_EQ(tree_hash_cnt(5), 4u);
  EXPECT_EQ(tree_hash_cnt(514), 512u);
}

TEST(TreeHash, EveryBranchRebuildsTheRootWithTheTreePath)
{
  for (size_t count = 1; count <= 70; ++count)
  {
    const auto h = leaves(count);
    const crypto::hash root = root_of(h);
    for (size_t i = 0; i < count; ++i)
    {
      char branch[32][32];
      size_t depth = 99;
      uint32_t path = 0xFFFFFFFF, want_path = 0xFFFFFFFF;
      ASSERT_TRUE(tree_branch(raw(h), count, h[i].data, branch, &depth, &path));
      ASSERT_TRUE(tree_path(count, i, &want_path));
      EXPECT_EQ(path, want_path) << count << "/" << i;
      EXPECT_TRUE(is_branch_in_tree(h[i].data, root.data, branch, depth, path)) << count << "/" << i;
      // A single leaf is its own root and has depth 0, which leaves no sibling to alter.
      if (depth > 0)
      {
        branch[0][5] ^= 1;
        EXPECT_FALSE(is_branch_in_tree(h[i].data, root.data, branch, depth, path));
      }
    }
  }
}

TEST(TreeHash, BranchEdges)
{
  auto h = leaves(6);
  char branch[32][32];
  size_t depth;
  uint32_t path;
  crypto::hash other{};
  EXPECT_FALSE(tree_branch(raw(h), h.size(), other.data, branch, &depth, &path));
  EXPECT_FALSE(tree_branch(raw(h), 0, h[0].data, branch, &depth, &path));
  EXPECT_FALSE(tree_path(0, 0, &path));

  // The first of several equal leaves is the one tracked.
  h[4] = h[1];
  ASSERT_TRUE(tree_branch(raw(h), h.size(), h[1].data, branch, &depth, &path));
  uint32_t want;
  tree_path(h.size(), 1, &want);
  EXPECT_EQ(path, want);

  ASSERT_TRUE(tree_branch(raw(h), 1, h[0].data, branch, &depth, &path));
  EXPECT_EQ(depth, 0u);
  EXPECT_EQ(path, 0u);
  // Leaf 1 is a right child: its one sibling is leaf 0 and its path bit is 1.
  ASSERT_TRUE(tree_branch(raw(h), 2, h[1].data, branch, &depth, &path));
  EXPECT_EQ(depth, 1u);
  EXPECT_EQ(path, 1u);
  EXPECT_EQ(0, memcmp(branch[0], h[0].data, 32));
}
