#include <stdlib.h>
#include <string.h>

#include "crypto/fatal.h"
#include "crypto/hash-ops.h"

namespace
{
void hash_pair(const char *left, const char *right, char *out)
{
  char buf[2 * HASH_SIZE];
  memcpy(buf, left, HASH_SIZE);
  memcpy(buf + HASH_SIZE, right, HASH_SIZE);
  cn_fast_hash(buf, sizeof(buf), out);
}

// Tracks one position up the tree, recording the sibling (when asked) and the
// path bit of every pairing that contains it.
struct tracker
{
  size_t idx;
  uint32_t path = 0;
  size_t depth = 0;
  char (*branch)[HASH_SIZE] = nullptr;

  void visit(size_t i, size_t j, const char *left, const char *right)
  {
    if (idx != i && idx != i + 1)
      return;
    if (branch)
      memcpy(branch[depth], idx == i ? right : left, HASH_SIZE);
    ++depth;
    path = (path << 1) | (idx == i ? 0u : 1u);
    idx = j;
  }
};

// The levels of tree_hash, with an optional tracker; returns the root.
void build(const char (*hashes)[HASH_SIZE], size_t count, char *root, tracker *t)
{
  if (count == 1)
  {
    memcpy(root, hashes[0], HASH_SIZE);
    return;
  }
  if (count == 2)
  {
    if (t)
      t->visit(0, 0, hashes[0], hashes[1]);
    hash_pair(hashes[0], hashes[1], root);
    return;
  }
  size_t cnt = tree_hash_cnt(count);
  char(*ints)[HASH_SIZE] = static_cast<char(*)[HASH_SIZE]>(calloc(cnt, HASH_SIZE));
  if (!ints)
    crypto_fatal("malloc failure");
  const size_t copied = 2 * cnt - count;
  memcpy(ints, hashes, copied * HASH_SIZE);
  for (size_t i = copied, j = copied; j < cnt; i += 2, ++j)
  {
    if (t)
      t->visit(i, j, hashes[i], hashes[i + 1]);
    hash_pair(hashes[i], hashes[i + 1], ints[j]);
  }
  while (cnt > 2)
  {
    cnt >>= 1;
    for (size_t i = 0, j = 0; j < cnt; i += 2, ++j)
    {
      if (t)
        t->visit(i, j, ints[i], ints[i + 1]);
      hash_pair(ints[i], ints[i + 1], ints[j]);
    }
  }
  if (t)
    t->visit(0, 0, ints[0], ints[1]);
  hash_pair(ints[0], ints[1], root);
  free(ints);
}
} // namespace

extern "C" size_t tree_hash_cnt(size_t count)
{
  if (count < 3)
    return 1;
  size_t pow = 2;
  while (pow * 2 < count)
    pow <<= 1;
  return pow;
}

extern "C" void tree_hash(const char (*hashes)[HASH_SIZE], size_t count, char *root_hash)
{
  if (count == 0)
  {
    // Never passed by the chain; give a defined answer rather than read nothing.
    memset(root_hash, 0, HASH_SIZE);
    return;
  }
  build(hashes, count, root_hash, nullptr);
}

extern "C" bool tree_path(size_t count, size_t idx, uint32_t *path)
{
  if (count == 0)
    return false;
  if (count == 2)
  {
    *path = idx != 0 ? 1 : 0;
    return true;
  }
  static const char unused[HASH_SIZE] = {};
  tracker t{idx};
  if (count >= 3)
  {
    size_t cnt = tree_hash_cnt(count);
    for (size_t i = 2 * cnt - count, j = i; j < cnt; i += 2, ++j)
      t.visit(i, j, unused, unused);
    while (cnt > 2)
    {
      cnt >>= 1;
      for (size_t i = 0, j = 0; j < cnt; i += 2, ++j)
        t.visit(i, j, unused, unused);
    }
  }
  if (count >= 3)
    t.visit(0, 0, unused, unused);
  *path = t.path;
  return true;
}

extern "C" bool tree_branch(const char (*hashes)[HASH_SIZE], size_t count, const char *hash,
                            char (*branch)[HASH_SIZE], size_t *depth, uint32_t *path)
{
  size_t pos = 0;
  while (pos < count && memcmp(hashes[pos], hash, HASH_SIZE) != 0)
    ++pos;
  if (pos == count)
    return false;
  tracker t{pos};
  t.branch = branch;
  char root[HASH_SIZE];
  build(hashes, count, root, &t);
  *depth = t.depth;
  *path = t.path;
  return true;
}

extern "C" bool tree_branch_hash(const char hash[HASH_SIZE], const char (*branch)[HASH_SIZE], size_t depth,
                                 uint32_t path, char root[HASH_SIZE])
{
  char running[HASH_SIZE];
  memcpy(running, hash, HASH_SIZE);
  for (size_t d = 0; d < depth; ++d)
  {
    if ((path >> (depth - 1 - d)) & 1)
      hash_pair(branch[d], running, running);
    else
      hash_pair(running, branch[d], running);
  }
  memcpy(root, running, HASH_SIZE);
  return true;
}

extern "C" bool is_branch_in_tree(const char hash[HASH_SIZE], const char root[HASH_SIZE],
                                  const char (*branch)[HASH_SIZE], size_t depth, uint32_t path)
{
  char rebuilt[HASH_SIZE];
  tree_branch_hash(hash, branch, depth, path, rebuilt);
  return memcmp(rebuilt, root, HASH_SIZE) == 0;
}
