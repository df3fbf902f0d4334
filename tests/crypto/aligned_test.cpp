/*
 * Checks the aligned allocator through its returned pointers and through the header it keeps just
 * below them. The tests cover alignment, size limits, resizing, and the header tag that ends the
 * process on a bad free.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "crypto/aligned.h"

// Under the address and thread sanitizers, impossible sizes must come back as
// null as they do from the plain heap, not abort the run.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char *__tsan_default_options() { return "allocator_may_return_null=1"; }

namespace
{
// The header is four 64-bit words in the 32 bytes before the block: a tag, an address at least 32
// bytes below the block, the size asked for and the alignment.
uint64_t *header(void *p) { return reinterpret_cast<uint64_t *>(static_cast<char *>(p) - 32); }
} // namespace

TEST(Aligned, RefusesBadAlignmentsAndAlignsEveryBlock)
{
  // None of these is a power of two.
  for (size_t align : {size_t{0}, size_t{3}, size_t{24}})
    EXPECT_EQ(aligned_malloc(16, align), nullptr) << align;
  for (size_t align : {size_t{1}, size_t{2}, size_t{8}, size_t{64}, size_t{4096}})
  {
    void *p = aligned_malloc(100, align);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
    const uint64_t *h = header(p);
    EXPECT_EQ(h[0], 0xAA0817161500FF81ull);
    EXPECT_GE(reinterpret_cast<uintptr_t>(p), h[1] + 32);
    EXPECT_EQ(h[2], 100u);
    EXPECT_EQ(h[3], align);
    memset(p, 0x5A, 100);
    aligned_free(p);
  }
  aligned_free(nullptr);
}

TEST(Aligned, SizeLimits)
{
  const size_t align = 16;
  // Accepted by the limit check, then refused by the heap.
  EXPECT_EQ(aligned_malloc(SIZE_MAX - 32 - align, align), nullptr);
  // One byte more than above: adding 32 and the alignment would wrap round to 0, so the limit
  // check has to catch it.
  EXPECT_EQ(aligned_malloc(SIZE_MAX - 31 - align, align), nullptr);
  EXPECT_EQ(aligned_malloc(SIZE_MAX, align), nullptr);
}

TEST(Aligned, ReallocKeepsGrowsAndFrees)
{
  char *p = static_cast<char *>(aligned_malloc(64, 32));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i)
    p[i] = static_cast<char>(i);
  // A request that fits the recorded size returns the same block.
  EXPECT_EQ(aligned_realloc(p, 10, 32), p);
  EXPECT_EQ(aligned_realloc(p, 64, 32), p);
  EXPECT_EQ(aligned_realloc(p, 128, 64), nullptr); // another alignment
  EXPECT_EQ(aligned_realloc(p, 128, 3), nullptr);
  // The refused calls must leave the old block alive and its tag intact.
  EXPECT_EQ(header(p)[0], 0xAA0817161500FF81ull);
  char *q = static_cast<char *>(aligned_realloc(p, 4096, 32));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 32, 0u);
  EXPECT_EQ(header(q)[2], 4096u);
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(q[i], static_cast<char>(i));
  // Size zero frees the block and returns null; a null pointer, below, makes it a plain
  // allocation.
  EXPECT_EQ(aligned_realloc(q, 0, 32), nullptr);

  void *fresh = aligned_realloc(nullptr, 8, 8);
  ASSERT_NE(fresh, nullptr);
  aligned_free(fresh);
}

TEST(AlignedDeath, HeaderChecksEndTheProcess)
{
  // The body runs in a child process, so the damaged header does not touch this one. Writing the
  // freed tag by hand avoids reading memory that was really released.
  EXPECT_EXIT(
      {
        void *p = aligned_malloc(8, 8);
        header(p)[0] = 0xAA0817161500FF82ull;
        aligned_free(p);
      },
      ::testing::ExitedWithCode(1), "^Double free detected\n$");
  EXPECT_EXIT(
      {
        void *p = aligned_malloc(8, 8);
        header(p)[0] = 42;
        aligned_free(p);
      },
      ::testing::ExitedWithCode(1), "^Freeing unallocated memory\n$");
  // Resizing checks the tag before it uses the block.
  EXPECT_EXIT(
      {
        void *p = aligned_malloc(8, 8);
        header(p)[0] = 0xAA0817161500FF82ull;
        aligned_realloc(p, 64, 8);
      },
      ::testing::ExitedWithCode(1), "^Double free detected\n$");
}
