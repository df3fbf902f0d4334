/*
 * Pins the order that the store's LMDB key comparators give, calling each one directly on
 * hand-built byte strings, with no environment or table behind it. The helpers build the keys,
 * wrap them as MDB_val and reduce the result to its sign, so a case fixes order and not magnitude.
 */
#include <gtest/gtest.h>

#include <string>

#include "blockchain_db/lmdb/db_lmdb.h"

using cryptonote::BlockchainLMDB;

namespace
{
int sign(int v) { return (v > 0) - (v < 0); }

int cmp(int (*f)(const MDB_val *, const MDB_val *), const std::string &a, const std::string &b)
{
  MDB_val va{a.size(), const_cast<char *>(a.data())};
  MDB_val vb{b.size(), const_cast<char *>(b.data())};
  return sign(f(&va, &vb));
}

// Copies the bytes as the machine holds them: on a little-endian host 256 becomes 00 01 followed
// by six zeros.
std::string u64(std::uint64_t v) { return std::string(reinterpret_cast<const char *>(&v), 8); }

// Byte 31 is written last, so with at = 31 the value of byte is replaced by last.
std::string hash_with(std::size_t at, unsigned char byte, unsigned char last = 0)
{
  std::string h(32, '\0');
  h[at] = static_cast<char>(byte);
  h[31] = static_cast<char>(last);
  return h;
}
}  // namespace

TEST(StoreComparators, Uint64ReadsLittleEndianAndIgnoresTheRest)
{
  const auto f = &BlockchainLMDB::compare_uint64;
  EXPECT_EQ(cmp(f, u64(1), u64(256)), -1);  // first bytes 01 and 00 compare the other way
  EXPECT_EQ(cmp(f, u64(256), u64(1)), 1);
  EXPECT_EQ(cmp(f, u64(7) + "zz", u64(7) + "aa"), 0);
  EXPECT_EQ(cmp(f, u64(~0ull), u64(0)), 1);
}

TEST(StoreComparators, Hash32IsOneLittleEndianNumber)
{
  const auto f = &BlockchainLMDB::compare_hash32;
  // The last byte decides over the first.
  EXPECT_EQ(cmp(f, hash_with(0, 0xff, 0x01), hash_with(0, 0x00, 0x02)), -1);
  EXPECT_EQ(cmp(f, hash_with(0, 0x02), hash_with(0, 0x01)), 1);
  // Within a word the high byte weighs most.
  EXPECT_EQ(cmp(f, hash_with(4, 0xff), hash_with(7, 0x01)), -1);
  EXPECT_EQ(cmp(f, hash_with(5, 0x01) + "x", hash_with(5, 0x01) + "y"), 0);
}

TEST(StoreComparators, StringComparesAsCStringsThenByLength)
{
  const auto f = &BlockchainLMDB::compare_string;
  // Lengths are spelled out because a std::string built from a plain literal ends at its first
  // zero byte. The pair of 3 and 5 bytes is equal up to the zero, so length decides.
  struct
  {
    std::string a, b;
    int expected;
  } cases[] = {
      {"abc", "ab", 1},
      {"ab", "abd", -1},
      {"ab", "ab", 0},
      {std::string("ab\0x", 4), std::string("ab\0y", 4), 0},
      {std::string("ab\0", 3), std::string("ab\0zz", 5), -1},
      {std::string("version\0", 8), std::string("pruning_seed\0", 13), 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(cmp(f, c.a, c.b), c.expected) << c.a.size() << " vs " << c.b.size();
}
