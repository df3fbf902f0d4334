/*
 * Checks that types holding secrets erase their memory, and that page locking is counted
 * correctly. Erasure is seen in three ways: a hook copies blocks just before a wipeable string
 * frees them, objects are destroyed inside a local buffer that is then read, and the unused tail
 * of a live string is inspected. The hook, the list of released blocks and the page size are
 * shared by the whole process, so a test that changes one of the settings puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "hoxa/memwipe.h"
#include "hoxa/mlocker.h"
#include "hoxa/wipeable_string.h"
#include "secret_test_hooks.h"

namespace
{
struct scalar32
{
  unsigned char data[32];
};
using secret_key = hoxa::mlocked<tools::scrubbed<scalar32>>;
using chacha_key = hoxa::mlocked<tools::scrubbed<std::array<std::uint8_t, 32>>>;

// Every block a wipeable string frees, as it looked right before the free.
std::vector<std::vector<char>> released;

// Copies the full capacity and not just the used length, since older contents may remain past the
// end of the string. A copy is needed because the block is freed afterwards.
void record_release(const void *block, std::size_t capacity)
{
  const char *bytes = static_cast<const char *>(block);
  released.emplace_back(bytes, bytes + capacity);
}

// Declare it before the strings to be watched and in an outer scope, so that the hook is still
// installed when their destructors free the last blocks.
struct release_watch
{
  release_watch()
  {
    released.clear();
    hoxa::test_hooks::set_wipeable_release_hook(record_release);
  }
  ~release_watch() { hoxa::test_hooks::set_wipeable_release_hook(nullptr); }

  // Also true when nothing was released, so callers have to check the number of blocks as well.
  static bool all_zero()
  {
    for (const auto &block : released)
    {
      if (std::any_of(block.begin(), block.end(), [](char c) { return c != 0; }))
        return false;
    }
    return true;
  }
};

std::string str(const hoxa::wipeable_string &w)
{
  return std::string(w.data(), w.size());
}

// Builds a copy of the value in a local buffer and ends its life by hand, so the storage can still
// be read after the destructor. The value must contain nonzero bytes, or the check would pass
// without any wiping.
template <class T>
bool destroyed_bytes_are_zero(const T &value)
{
  alignas(T) unsigned char room[sizeof(T)];
  T *held = new (room) T(value);
  held->~T();
  return std::all_of(room, room + sizeof(T), [](unsigned char c) { return c == 0; });
}
}  // namespace

TEST(memwipe, zeroes_exactly_the_range)
{
  char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(bytes + 2, memwipe(bytes + 2, 4));
  const char expected[8] = {1, 2, 0, 0, 0, 0, 7, 8};
  EXPECT_EQ(0, std::memcmp(expected, bytes, 8));
  // A length of zero must leave even the first byte alone.
  memwipe(bytes, 0);
  EXPECT_EQ(1, bytes[0]);
}

TEST(secret_holders, wipe_on_destruction)
{
  scalar32 raw;
  std::memset(raw.data, 0xab, sizeof(raw.data));

  tools::scrubbed<scalar32> scrubbed;
  std::memcpy(scrubbed.data, raw.data, 32);
  EXPECT_TRUE(destroyed_bytes_are_zero(scrubbed));

  secret_key key;
  // The key was declared without an initializer and still has to start out as zeros.
  EXPECT_TRUE(std::all_of(key.data, key.data + 32, [](unsigned char c) { return c == 0; }));
  std::memcpy(key.data, raw.data, 32);
  EXPECT_TRUE(destroyed_bytes_are_zero(key));

  chacha_key chacha;
  chacha.fill(0x5a);
  const chacha_key copy = chacha;
  EXPECT_EQ(0x5a, copy[31]);
  EXPECT_TRUE(destroyed_bytes_are_zero(chacha));

  static_assert(sizeof(secret_key) == 32 && sizeof(chacha_key) == 32, "holders add no members");
}

TEST(mlocker, page_size_zero_records_nothing)
{
  // The test depends on the page size being zero at this point. No range can then be turned into
  // page numbers, so neither the holders nor the explicit unlock may change a count.
  ASSERT_EQ(0u, hoxa::mlocker::get_page_size());
  {
    secret_key a, b;
    hoxa::mlocker range{&a, 1000};
    EXPECT_EQ(0u, hoxa::mlocker::get_num_locked_pages());
    EXPECT_EQ(0u, hoxa::mlocker::get_num_locked_objects());
  }
  hoxa::mlocker::unlock(reinterpret_cast<void *>(0x1000), 1);
  EXPECT_EQ(0u, hoxa::mlocker::get_num_locked_pages());
  EXPECT_EQ(0u, hoxa::mlocker::get_num_locked_objects());
}

TEST(mlocker, counts_pages_per_reference)
{
  hoxa::test_hooks::set_mlocker_page_size(4096);
  // The addresses are plain numbers with nothing allocated behind them. 0x100000 / 4096 = 256 is
  // the first page.
  auto *base = reinterpret_cast<char *>(0x100000);
  {
    hoxa::mlocker first{base + 4000, 200};  // pages 256 and 257
    EXPECT_EQ(2u, hoxa::mlocker::get_num_locked_pages());
    {
      // Page 257 is already held by first, so this adds an object but no page. The range of third
      // ends exactly on a page boundary and must not count page 260. That leaves pages 256, 257
      // and 259 for three objects.
      hoxa::mlocker second{base + 4096, 1};  // page 257 again
      hoxa::mlocker third{base + 3 * 4096, 4096};  // page 259 only
      EXPECT_EQ(3u, hoxa::mlocker::get_num_locked_pages());
      EXPECT_EQ(3u, hoxa::mlocker::get_num_locked_objects());
    }
    // Page 257 lost one of its two holders and stays counted; page 259 lost its only one.
    EXPECT_EQ(2u, hoxa::mlocker::get_num_locked_pages());
    EXPECT_EQ(1u, hoxa::mlocker::get_num_locked_objects());
    hoxa::mlocker::unlock(base + 9 * 4096, 1);  // never registered: logged, no failure
    EXPECT_EQ(2u, hoxa::mlocker::get_num_locked_pages());
  }
  EXPECT_EQ(0u, hoxa::mlocker::get_num_locked_pages());
  EXPECT_EQ(0u, hoxa::mlocker::get_num_locked_objects());
  // The page size outlives the test, and the zero-size test asserts that it finds 0.
  hoxa::test_hooks::set_mlocker_page_size(0);
}

TEST(wipeable_string, every_released_block_is_wiped)
{
  release_watch watch;
  {
    hoxa::wipeable_string secret;
    // The capacity grows by one character at a time, so these 28 pushes alone give up 27 blocks,
    // each with a longer prefix of the secret.
    for (char c : std::string("correct horse battery staple"))
      secret.push_back(c);
    hoxa::wipeable_string copy = secret;
    hoxa::wipeable_string shorter("pw");
    shorter = copy;  // needs a bigger block
    copy.resize(3);
    copy += "more secret";
    copy.trim();
    hoxa::wipeable_string moved{std::move(secret)};
    moved = std::move(shorter);
    moved.clear();
  }
  // The lower bound keeps the next check from passing on an empty or short list.
  EXPECT_GE(released.size(), 30u);
  EXPECT_TRUE(release_watch::all_zero());
}

TEST(wipeable_string, growth_is_exact)
{
  hoxa::wipeable_string w;
  for (std::size_t i = 1; i <= 5; ++i)
  {
    w.push_back('x');
    EXPECT_EQ(i, w.capacity());
  }
  w.reserve(100);
  EXPECT_EQ(100u, w.capacity());
  EXPECT_EQ("xxxxx", str(w));
  w.clear();
  EXPECT_EQ(100u, w.capacity());
  EXPECT_TRUE(w.empty());
}

TEST(wipeable_string, removed_bytes_are_zero_in_the_buffer)
{
  hoxa::wipeable_string w("ab");
  w.resize(5);
  EXPECT_EQ(std::string("ab\0\0\0", 5), str(w));
  w.resize(1);
  EXPECT_EQ("a", str(w));
  // Index 1 is past the new size but still inside the buffer, where the removed 'b' used to be.
  EXPECT_EQ(0, w.data()[1]);

  hoxa::wipeable_string p("ab");
  EXPECT_EQ('b', p.pop_back());
  EXPECT_EQ("a", str(p));
  EXPECT_EQ(0, p.data()[1]);

  hoxa::wipeable_string longer("long secret"), shorter("pw");
  longer = shorter;
  EXPECT_EQ("pw", str(longer));
  // Everything behind the two copied characters must be zero, so that nothing of the longer secret
  // survives in a reused block.
  EXPECT_TRUE(std::all_of(longer.data() + 2, longer.data() + longer.capacity(), [](char c) { return c == 0; }));

  hoxa::wipeable_string wiped("abc");
  wiped.wipe();
  // wipe keeps the length and zeroes the contents, while clear makes the string empty.
  EXPECT_EQ(std::string(3, '\0'), str(wiped));

  hoxa::wipeable_string trimmed("  a b  ");
  // Trimming moves "a b" to the front, so the old positions behind index 3 have to be cleared, not
  // only the trailing spaces.
  trimmed.trim();
  EXPECT_EQ("a b", str(trimmed));
  EXPECT_TRUE(std::all_of(trimmed.data() + 3, trimmed.data() + trimmed.capacity(), [](char c) { return c == 0; }));
}

TEST(wipeable_string, moved_in_string_is_wiped)
{
  // 64 characters are too many for the small-string buffer of the usual libraries, so block points
  // to heap storage. Reading it after the move relies on source still owning that allocation.
  std::string source(64, 's');
  const char *const block = source.data();
  hoxa::wipeable_string w{std::move(source)};
  EXPECT_TRUE(source.empty());
  EXPECT_EQ(std::string(64, 's'), str(w));
  EXPECT_TRUE(std::all_of(block, block + 64, [](char c) { return c == 0; }));
}

TEST(wipeable_string, trim_split_and_hex)
{
  // Only spaces are trimmed: the tabs in the third row stay.
  const std::pair<std::string, std::string> trims[] = {
    {"  a b  ", "a b"}, {"   ", ""}, {"\ta\t", "\ta\t"}, {"", ""}, {"x", "x"},
  };
  for (const auto &t : trims)
  {
    hoxa::wipeable_string w(t.first);
    w.trim();
    EXPECT_EQ(t.second, str(w)) << t.first;
  }

  // The old entry shows that split replaces the contents of the vector and does not append to
  // them.
  std::vector<hoxa::wipeable_string> words{hoxa::wipeable_string("old")};
  hoxa::wipeable_string(" one\ttwo  three\n").split(words);
  ASSERT_EQ(3u, words.size());
  EXPECT_EQ("one", str(words[0]));
  EXPECT_EQ("two", str(words[1]));
  EXPECT_EQ("three", str(words[2]));
  hoxa::wipeable_string("  \r\v\f ").split(words);
  EXPECT_TRUE(words.empty());
  hoxa::wipeable_string("\xe2\x80\x83word").split(words);
  ASSERT_EQ(1u, words.size());

  struct row
  {
    std::string text;
    bool ok;
    std::string bytes;
  };
  // An odd number of digits, a character that is no hex digit and an embedded NUL are refused.
  // Empty text is valid and gives no bytes, so success has to be told apart from an empty result.
  const row rows[] = {
    {"0aFf", true, "\x0a\xff"}, {"abc", false, ""}, {"zz", false, ""},
    {"", true, ""}, {std::string("0\0", 2), false, ""}, {"DEADbeef", true, "\xde\xad\xbe\xef"},
  };
  for (const row &r : rows)
  {
    const auto parsed = hoxa::wipeable_string(r.text).parse_hexstr();
    ASSERT_EQ(r.ok, bool(parsed)) << r.text;
    if (parsed)
    {
      EXPECT_EQ(r.bytes, str(*parsed));
    }
  }
}

TEST(wipeable_string, failures_carry_their_text)
{
  hoxa::wipeable_string empty;
  try
  {
    empty.pop_back();
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ("Popping from an empty string", e.what());
  }

  hoxa::wipeable_string one("a");
  try
  {
    // The total would be 1 + (max - 1) = max, which does not wrap, yet it has to be refused before
    // anything is read past the short literal.
    one.append("b", std::numeric_limits<std::size_t>::max() - 1);
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ("Appended data too large", e.what());
  }
  EXPECT_EQ("a", str(one));
}

TEST(wipeable_string, equality_and_appends)
{
  hoxa::wipeable_string a("abc");
  a += 'd';
  a += std::string("e");
  a += hoxa::wipeable_string("f");
  EXPECT_TRUE(a == hoxa::wipeable_string("abcdef"));
  EXPECT_TRUE(a != hoxa::wipeable_string("abcdeg"));
  EXPECT_TRUE(hoxa::wipeable_string() == hoxa::wipeable_string(""));
}

// Growth frees the old block, so a source inside the string must be read
// before that happens.
TEST(wipeable_string, appends_from_its_own_bytes)
{
  hoxa::wipeable_string a("abc");
  a += a;
  EXPECT_EQ("abcabc", str(a));
  // The pointer leads into the string's own block. Growing from 6 to 8 characters replaces that
  // block, so "bc" has to be copied before the old one is wiped and freed.
  a.append(a.data() + 1, 2);
  EXPECT_EQ("abcabcbc", str(a));
}
