/*
 * Checks how bytes are gathered in a byte_stream, kept in a raw byte_buffer and shared through
 * byte_slice. A stream's block keeps 16 bytes free in front of its data, and a slice made from the
 * stream puts its reference-counted record there, so the data need not be copied. Slices cut from
 * one another share that record, and the last one to go releases it. The tests compare addresses
 * to prove that nothing was copied, and reference counts to prove who still holds the storage.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hoxa/byte_slice.h"
#include "hoxa/byte_stream.h"

namespace
{
// Steps of 7 run through all 256 byte values before repeating (1, 8, 15, ...), so bytes that are
// shifted or lost show up in a comparison.
std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed = 1)
{
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = static_cast<std::uint8_t>(seed + i * 7);
  return out;
}

std::string text_of(const hoxa::byte_slice &slice)
{
  return std::string(slice.begin(), slice.end());
}

std::size_t refs(const hoxa::byte_slice &slice)
{
  return slice.storage() ? slice.storage()->ref_count.load() : 0;
}

hoxa::byte_slice slice_of(const std::string &text)
{
  return hoxa::byte_slice{std::string(text)};
}
}  // namespace

TEST(byte_stream, capacity_follows_growth_rules)
{
  struct row
  {
    std::vector<std::size_t> writes;
    std::size_t capacity;
  };
  // The first block has at least 4096 bytes, or the exact size of a larger write. A full block
  // doubles: after 4000 bytes 96 are left, so 200 more take 4096 to 8192, and one byte after 10000
  // gives 20000. An empty stream has no block.
  const row rows[] = {
    {{}, 0},
    {{200}, 4096},
    {{10000}, 10000},
    {{4000, 200}, 8192},
    {{4096, 4096, 1}, 16384},
    {{10000, 1}, 20000},
    {{1, 4096}, 8192},
  };
  for (const row &r : rows)
  {
    hoxa::byte_stream stream;
    std::size_t total = 0;
    for (std::size_t n : r.writes)
    {
      const auto bytes = pattern(n, static_cast<std::uint8_t>(total));
      stream.write(bytes.data(), bytes.size());
      total += n;
    }
    EXPECT_EQ(r.capacity, stream.capacity());
    EXPECT_EQ(total, stream.size());
    EXPECT_EQ(r.capacity - total, stream.available());
    if (!total)
    {
      EXPECT_EQ(nullptr, stream.data());
    }
  }
}

// Single bytes force growth again and again: 4096, 8192, 16384 and then 32768, the first size that
// holds 20000. The contents must survive each move.
TEST(byte_stream, growth_keeps_contents_and_put_appends)
{
  hoxa::byte_stream stream;
  std::vector<std::uint8_t> expected;
  for (std::size_t i = 0; i < 20000; ++i)
  {
    stream.put(static_cast<std::uint8_t>(i));
    expected.push_back(static_cast<std::uint8_t>(i));
  }
  ASSERT_EQ(expected.size(), stream.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stream.data()));
  EXPECT_EQ(32768u, stream.capacity());
}

TEST(byte_stream, failed_growth_leaves_the_stream_empty)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers end the process on a request near 2^64 bytes instead of
  // failing it, unless told otherwise; CTest runs this test once more so.
#if defined(__SANITIZE_ADDRESS__)
  const char *options = std::getenv("ASAN_OPTIONS");
#else
  const char *options = std::getenv("TSAN_OPTIONS");
#endif
  if (options == nullptr || std::strstr(options, "allocator_may_return_null=1") == nullptr)
    GTEST_SKIP() << "needs allocator_may_return_null=1 (the .huge_request test)";
#endif
  hoxa::byte_stream stream;
  stream.put(1);
  try
  {
    // Adding the largest size_t to what the stream has wraps around. This must be caught before
    // allocation, hence range_error and not bad_alloc.
    stream.overflow(std::numeric_limits<std::size_t>::max());
    FAIL() << "no error";
  }
  catch (const std::range_error &e)
  {
    EXPECT_STREQ("byte_buffer_increase size_t overflow", e.what());
  }
  EXPECT_EQ(nullptr, stream.data());
  EXPECT_EQ(0u, stream.capacity());

  stream.put(1);
  // Two blocks below the maximum the sum no longer wraps, so the request passes the overflow check
  // and fails in the allocator instead.
  EXPECT_THROW(stream.overflow(std::numeric_limits<std::size_t>::max() - 2 * 4096), std::bad_alloc);
  EXPECT_EQ(nullptr, stream.data());
  // The stream can still be used after the failure, and its size of 1 shows that the byte put in
  // before is gone.
  stream.put(2);
  EXPECT_EQ(1u, stream.size());
}

TEST(byte_stream, moves_leave_the_source_empty)
{
  hoxa::byte_stream a;
  a.write("abc", 3);
  const std::uint8_t *block = a.data();
  hoxa::byte_stream b{std::move(a)};
  EXPECT_EQ(nullptr, a.data());
  EXPECT_EQ(0u, a.size());
  EXPECT_EQ(block, b.data());
  EXPECT_EQ(3u, b.size());

  // The second name lets the test move the stream into itself without a compiler warning about a
  // plain self-move.
  hoxa::byte_stream &same = b;
  b = std::move(same);
  EXPECT_EQ(block, b.data());

  hoxa::byte_stream c;
  c.write("x", 1);
  c = std::move(b);
  EXPECT_EQ(block, c.data());
  EXPECT_EQ(nullptr, b.data());
}

TEST(byte_buffer, resize_and_increase_limits)
{
  const std::size_t max = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(nullptr, hoxa::byte_buffer_resize(nullptr, max - 1).get());
  // The smallest size that overflows: max - 16 + 1 plus the 16 bytes of header is max + 1, which
  // wraps to 0. Resizing reports this with null, while increasing throws.
  EXPECT_EQ(nullptr, hoxa::byte_buffer_resize(nullptr, max - hoxa::byte_slice_header_size() + 1).get());
  EXPECT_THROW(hoxa::byte_buffer_increase(nullptr, max, 1), std::range_error);

  hoxa::byte_buffer buffer = hoxa::byte_buffer_resize(nullptr, 3);
  ASSERT_NE(nullptr, buffer.get());
  buffer.get()[0] = 'a';
  buffer.get()[2] = 'c';
  buffer = hoxa::byte_buffer_increase(std::move(buffer), 3, 5000);
  ASSERT_NE(nullptr, buffer.get());
  EXPECT_EQ('a', buffer.get()[0]);
  EXPECT_EQ('c', buffer.get()[2]);
  EXPECT_EQ(16u, hoxa::byte_slice_header_size());
}

TEST(byte_slice, from_stream_reuses_the_block)
{
  hoxa::byte_stream stream;
  stream.write("hello", 5);
  const std::uint8_t *data = stream.data();

  // With false the block is not shrunk, so the slice must point at the very address the stream
  // had.
  hoxa::byte_slice slice{std::move(stream), false};
  EXPECT_EQ(data, slice.data());
  EXPECT_EQ("hello", text_of(slice));
  // The record sits in the room reserved in front of the data.
  EXPECT_EQ(static_cast<const void *>(data - hoxa::byte_slice_header_size()),
            static_cast<const void *>(slice.storage()));
  EXPECT_EQ(1u, refs(slice));
  EXPECT_EQ(nullptr, stream.data());

  stream.write("again", 5);
  EXPECT_EQ(5u, stream.size());
}

TEST(byte_slice, shrink_only_with_4096_unused_bytes)
{
  struct row
  {
    std::size_t reserve, written;
    bool shrink, shrunk;
  };
  const row rows[] = {
    {8192, 4097, true, false},  // 4095 unused
    {8192, 4096, true, true},   // 4096 unused
    {8192, 4096, false, false},
    {8192, 100, true, true},
  };
  for (const row &r : rows)
  {
    hoxa::byte_stream stream;
    stream.reserve(r.reserve);
    ASSERT_EQ(r.reserve, stream.capacity());
    const auto bytes = pattern(r.written);
    stream.write(bytes.data(), bytes.size());

    hoxa::byte_slice slice{std::move(stream), r.shrink};
    ASSERT_EQ(r.written, slice.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), slice.begin()));
    const std::size_t block = malloc_usable_size(const_cast<hoxa::byte_slice_data *>(slice.storage()));
    const std::size_t exact = hoxa::byte_slice_header_size() + r.written;
    // The allocator rounds sizes up, so 64 bytes of slack are allowed. A block that was not shrunk
    // is larger by far more, because at least 4096 unused bytes are needed for shrinking.
    if (r.shrunk)
      EXPECT_LT(block, exact + 64) << r.written;
    else
      EXPECT_GE(block, hoxa::byte_slice_header_size() + r.reserve) << r.written;
  }
}

TEST(byte_slice, empty_sources_give_empty_slices_and_keep_what_they_had)
{
  std::string text;
  // Gives the empty string a block of its own, so the test can see that a slice with no bytes does
  // not take it.
  text.reserve(100);
  const char *const text_block = text.data();
  std::vector<std::uint8_t> bytes;
  hoxa::byte_stream stream;
  stream.reserve(10);
  const std::uint8_t *const stream_block = stream.data();

  const hoxa::byte_slice slices[] = {
    hoxa::byte_slice{std::move(text)},
    hoxa::byte_slice{std::move(bytes)},
    hoxa::byte_slice{std::move(stream)},
    hoxa::byte_slice{{hoxa::byte_span{}, hoxa::byte_span{}}},
    hoxa::byte_slice{},
  };
  for (const auto &slice : slices)
  {
    EXPECT_TRUE(slice.empty());
    EXPECT_EQ(nullptr, slice.storage());
    EXPECT_EQ(nullptr, slice.data());
  }
  EXPECT_EQ(text_block, text.data());
  EXPECT_EQ(stream_block, stream.data());
  EXPECT_EQ(4096u, stream.capacity());
}

TEST(byte_slice, adopts_containers_without_copy)
{
  std::vector<std::uint8_t> bytes = pattern(1000);
  const std::uint8_t *const vector_block = bytes.data();
  hoxa::byte_slice from_vector{std::move(bytes)};
  EXPECT_EQ(vector_block, from_vector.data());
  EXPECT_EQ(1000u, from_vector.size());
  EXPECT_TRUE(bytes.empty());

  // At 500 characters the text lies on the heap, so its address survives the move and can be
  // compared.
  std::string text(500, 'q');
  const char *const text_block = text.data();
  hoxa::byte_slice from_text{std::move(text)};
  EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(text_block), from_text.data());
  EXPECT_TRUE(text.empty());

  // A short string keeps its bytes inside the record.
  hoxa::byte_slice short_text = slice_of("hi");
  EXPECT_EQ("hi", text_of(short_text));
}

TEST(byte_slice, wiped_text_is_adopted_and_held_once)
{
  std::string text(500, 's');
  const char *const text_block = text.data();
  hoxa::byte_slice slice = hoxa::byte_slice::wiped(std::move(text));
  EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(text_block), slice.data());
  EXPECT_EQ(std::string(500, 's'), text_of(slice));
  // One reference per slice, so the last one to go frees and wipes the text.
  EXPECT_EQ(1u, refs(slice));
  hoxa::byte_slice head = slice.take_slice(100);
  EXPECT_EQ(2u, refs(slice));
  head = hoxa::byte_slice();
  EXPECT_EQ(1u, refs(slice));

  EXPECT_EQ(nullptr, hoxa::byte_slice::wiped(std::string()).storage());
}

TEST(byte_slice, from_span_list_in_order)
{
  const std::string a = "abc", b, c = "defg";
  hoxa::byte_slice slice{{hoxa::to_byte_span(a), hoxa::to_byte_span(b), hoxa::to_byte_span(c)}};
  EXPECT_EQ("abcdefg", text_of(slice));
  EXPECT_EQ(slice.data() - hoxa::byte_slice_header_size(), reinterpret_cast<const std::uint8_t *>(slice.storage()));
}

TEST(byte_slice, take_slice_shares_or_hands_over)
{
  hoxa::byte_slice source = slice_of("0123456789abcdefghij0123456789");
  const auto *storage = source.storage();

  hoxa::byte_slice none = source.take_slice(0);
  EXPECT_EQ(nullptr, none.storage());
  EXPECT_EQ(30u, source.size());
  EXPECT_EQ(1u, refs(source));

  hoxa::byte_slice head = source.take_slice(10);
  EXPECT_EQ("0123456789", text_of(head));
  EXPECT_EQ("abcdefghij0123456789", text_of(source));
  EXPECT_EQ(storage, head.storage());
  EXPECT_EQ(2u, refs(source));

  // Asking for more than the 20 bytes left takes them all. The source gives up its own reference
  // instead of adding one, so the count stays at 2, for head and rest.
  hoxa::byte_slice rest = source.take_slice(1000);
  EXPECT_EQ("abcdefghij0123456789", text_of(rest));
  EXPECT_TRUE(source.empty());
  EXPECT_EQ(nullptr, source.storage());
  EXPECT_EQ(2u, refs(rest));
}

TEST(byte_slice, get_slice_ranges)
{
  const hoxa::byte_slice source = slice_of("0123456789");
  struct row
  {
    std::size_t begin, end;
    const char *expected;  // null: "bad slice range"
  };
  // An empty range is valid up to the end, as {10, 10} shows, but {11, 11} begins past the end and
  // {2, 1} runs backwards, so both throw.
  const row rows[] = {
    {0, 10, "0123456789"}, {2, 5, "234"}, {10, 10, ""}, {3, 3, ""}, {0, 11, nullptr}, {2, 1, nullptr}, {11, 11, nullptr},
  };
  for (const row &r : rows)
  {
    if (!r.expected)
    {
      try
      {
        (void)source.get_slice(r.begin, r.end);
        ADD_FAILURE() << r.begin << ", " << r.end;
      }
      catch (const std::out_of_range &e)
      {
        EXPECT_STREQ("bad slice range", e.what());
      }
      continue;
    }
    const hoxa::byte_slice part = source.get_slice(r.begin, r.end);
    EXPECT_EQ(r.expected, text_of(part));
    EXPECT_EQ(part.empty() ? nullptr : source.storage(), part.storage());
  }
  EXPECT_EQ(1u, refs(source));
}

TEST(byte_slice, remove_prefix_clamps_and_releases)
{
  hoxa::byte_slice slice = slice_of("abcdef");
  EXPECT_EQ(2u, slice.remove_prefix(2));
  EXPECT_EQ("cdef", text_of(slice));
  EXPECT_EQ(4u, slice.remove_prefix(100));
  EXPECT_TRUE(slice.empty());
  EXPECT_EQ(nullptr, slice.storage());
  EXPECT_EQ(0u, slice.remove_prefix(1));
}

TEST(byte_slice, moves_and_take_buffer)
{
  hoxa::byte_slice a = slice_of("moved bytes");
  const auto *storage = a.storage();
  hoxa::byte_slice &same = a;
  a = std::move(same);
  EXPECT_EQ("moved bytes", text_of(a));

  hoxa::byte_slice b{std::move(a)};
  EXPECT_EQ(nullptr, a.storage());
  EXPECT_EQ(nullptr, a.data());
  EXPECT_EQ(0u, a.size());

  hoxa::byte_slice c = slice_of("other");
  c = std::move(b);
  EXPECT_EQ(storage, c.storage());
  EXPECT_TRUE(b.empty());

  // The slice's single reference passes to held, so the count stays at 1 and the slice is left
  // empty.
  auto held = c.take_buffer();
  EXPECT_EQ(storage, held.get());
  EXPECT_EQ(1u, held->ref_count.load());
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(nullptr, c.storage());
}

TEST(byte_slice, storage_outlives_its_first_slice)
{
  hoxa::byte_slice tail;
  {
    hoxa::byte_stream stream;
    const auto bytes = pattern(5000);
    stream.write(bytes.data(), bytes.size());
    hoxa::byte_slice whole{std::move(stream)};
    // Both the stream and the whole slice are gone after this block; the 1000 bytes of tail alone
    // keep the full storage alive.
    tail = whole.get_slice(4000, 5000);
  }
  const auto bytes = pattern(5000);
  EXPECT_TRUE(std::equal(bytes.begin() + 4000, bytes.end(), tail.begin()));
  EXPECT_EQ(1u, refs(tail));
}

namespace
{
std::atomic<int> counted_destroyed{0};

struct counted_record final : hoxa::byte_slice_data
{
  ~counted_record() noexcept override { ++counted_destroyed; }
};
}  // namespace

TEST(byte_slice, pieces_released_on_other_threads)
{
  counted_destroyed = 0;
  constexpr std::size_t pieces = 4000;
  static std::uint8_t bytes[pieces * 4];
  auto *record = new (std::malloc(sizeof(counted_record))) counted_record{};

  hoxa::byte_slice whole{record, {bytes, sizeof(bytes)}};
  hoxa::release_byte_slice::call(nullptr, record);  // only the slice holds it now

  std::vector<std::vector<hoxa::byte_slice>> work(4);
  // Deals 4000 pieces of 4 bytes to four lists in turn. The last take_slice() hands over the
  // reference of whole, so afterwards only the lists hold the record.
  for (std::size_t i = 0; !whole.empty(); ++i)
  {
    work[i % work.size()].push_back(whole.take_slice(4));
    // In each third pass the next list gets one byte more from the same record. The check for
    // empty is needed in the last pass, where nothing is left to cut.
    if (i % 3 == 0 && !whole.empty())
      work[(i + 1) % work.size()].push_back(whole.get_slice(0, 1));
  }

  std::vector<std::thread> threads;
  for (auto &list : work)
  {
    threads.emplace_back(
      [&list]
      {
        while (!list.empty())
        {
          // Takes a new reference before dropping the old one, so the threads raise and lower the
          // shared count at the same time.
          hoxa::byte_slice more = list.back().get_slice(0, list.back().size());
          list.pop_back();
        }
      });
  }
  for (auto &thread : threads)
    thread.join();
  // Read after the joins, when all slices are gone. A count lost between threads would give 0, and
  // a double release could give 2.
  EXPECT_EQ(1, counted_destroyed.load());
}
