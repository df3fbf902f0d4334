// Secrets never reach freed memory: every heap block given back while the
// seed code runs is searched for the secret's group values and for the word
// indices as the decoder stores them. The whole program's operator new and
// delete are replaced for that, so this test has a program of its own.
#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "mnemonics/electrum_words.h"
#include "mnemonics/electrum_words_internal.h"
#include "mnemonics/languages.h"
#include "secret_test_hooks.h"
#include "seed_helpers.h"

namespace
{
// Room in front of each block for its requested size. Sixteen bytes, not sizeof(size_t), keep the
// 16-byte alignment that malloc gives on 64-bit platforms.
constexpr size_t header = 16;
// A 32-byte secret has 8 groups with two needles each, so it fills 16 places.
constexpr size_t max_needles = 32;

std::atomic<bool> scanning{false};
std::array<std::string, max_needles> needles;
size_t needle_count = 0;
std::atomic<size_t> blocks_scanned{0};
std::atomic<size_t> leaks{0};
std::atomic<size_t> unwiped_strings{0};

// Counts one leak for each needle found, so a block holding two of them adds two. It runs inside
// operator delete and must not use the heap itself, or it would call itself again.
void scan(const void *block, size_t size)
{
  ++blocks_scanned;
  for (size_t i = 0; i < needle_count; ++i)
    if (memmem(block, size, needles[i].data(), needles[i].size()))
      ++leaks;
}

// Looks at the whole capacity, so leftovers past the string's current size count too. A buffer
// counts once, however many bytes are left in it.
void check_wiped(const void *block, size_t capacity)
{
  if (!scanning)
    return;
  const auto bytes = static_cast<const unsigned char *>(block);
  for (size_t i = 0; i < capacity; ++i)
    if (bytes[i])
    {
      ++unwiped_strings;
      return;
    }
}

void *allocate(size_t n)
{
  void *base = std::malloc(n + header);
  if (!base)
    throw std::bad_alloc();
  *static_cast<size_t *>(base) = n;
  return static_cast<char *>(base) + header;
}

void release(void *p) noexcept
{
  if (!p)
    return;
  char *base = static_cast<char *>(p) - header;
  // The search has to come before the free, while the block may still be read. It covers the size
  // the caller asked for, without the header.
  if (scanning)
    scan(p, *reinterpret_cast<size_t *>(base));
  std::free(base);
}

// Lowest byte first, as a little-endian machine stores the value: 1625 (0x659) becomes 59 06 00
// 00.
std::string le32(uint32_t v)
{
  std::string out;
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

// Looks for every 4-byte group of `secret` and every triple of its word
// indices between construction and destruction.
class leak_watch
{
public:
  explicit leak_watch(const std::string &secret)
  {
    needle_count = 0;
    {
      // This list holds the very triples searched for. The inner scope frees it before scanning
      // starts, or it would be counted as a leak.
      const std::vector<uint32_t> indices = indices_for(secret);
      for (size_t i = 0; i + 4 <= secret.size() && needle_count < max_needles; i += 4)
      {
        needles[needle_count++] = secret.substr(i, 4);
        // Four bytes make three words, so the group at byte 8 has indices 6, 7 and 8.
        const size_t g = i / 4 * 3;
        // Three indices in a row make a 12-byte needle; a single small index is mostly zero bytes
        // and would turn up in unrelated blocks.
        needles[needle_count++] = le32(indices[g]) + le32(indices[g + 1]) + le32(indices[g + 2]);
      }
    }
    // The counters are reset here and not in the destructor, so that a test can read them once the
    // watch has ended.
    leaks = 0;
    blocks_scanned = 0;
    unwiped_strings = 0;
    hoxa::test_hooks::set_wipeable_release_hook(check_wiped);
    // Switched on last, when needles, counters and hook are all in place; the destructor switches
    // it off first.
    scanning = true;
  }
  ~leak_watch()
  {
    scanning = false;
    hoxa::test_hooks::set_wipeable_release_hook(nullptr);
  }
};

const Language::Base &english()
{
  return Language::Singleton<Language::English>::instance();
}

class Wiping : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Build every list before watching: building frees its own blocks.
    crypto::ElectrumWords::detection_order();
    crypto::ElectrumWords::get_language_list();
    // A fixed seed gives each test the same secret, so a failure can be repeated.
    std::mt19937 rng(1234);
    secret = random_bytes(rng, 32);
    hoxa::wipeable_string words;
    ASSERT_TRUE(crypto::ElectrumWords::bytes_to_words(secret.data(), 32, words, "English"));
    phrase = split_words(str(words));
  }

  std::string secret;
  std::vector<std::string> phrase;
};
}  // namespace

void *operator new(size_t n)
{
  return allocate(n);
}
void *operator new[](size_t n)
{
  return allocate(n);
}
// The nothrow forms too: under AddressSanitizer the runtime's own would hand
// out blocks without this file's header, which release() then misplaces.
void *operator new(size_t n, const std::nothrow_t &) noexcept
{
  try
  {
    return allocate(n);
  }
  catch (const std::bad_alloc &)
  {
    return nullptr;
  }
}
void *operator new[](size_t n, const std::nothrow_t &tag) noexcept
{
  return operator new(n, tag);
}
void operator delete(void *p) noexcept
{
  release(p);
}
void operator delete[](void *p) noexcept
{
  release(p);
}
// The size passed in is ignored, since the header already holds it.
void operator delete(void *p, size_t) noexcept
{
  release(p);
}
void operator delete[](void *p, size_t) noexcept
{
  release(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
  release(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
  release(p);
}

// Proves that the watch can fail, without which the zero counts of the other tests would mean
// little.
TEST_F(Wiping, TheWatchSeesAnUnwipedIndexList)
{
  const std::vector<uint32_t> indices = indices_for(secret);
  {
    leak_watch watch(secret);
    // Declared after the watch, so it is destroyed first and its block is scanned. Its 12 bytes
    // are exactly the first group's triple, hence one leak. The full list lives outside the scope
    // and is freed unwatched.
    std::vector<uint32_t> plain(indices.begin(), indices.begin() + 3);
  }
  EXPECT_EQ(leaks.load(), 1u);
}

TEST_F(Wiping, EncodingLeavesNothing)
{
  for (const char *language : {"English", "Japanese", "Deutsch"})
  {
    {
      leak_watch watch(secret);
      // Declared inside the watch's scope, so that its own release is checked too; the counters
      // are read only after both are gone.
      hoxa::wipeable_string words;
      ASSERT_TRUE(crypto::ElectrumWords::bytes_to_words(secret.data(), 32, words, language));
    }
    EXPECT_EQ(leaks.load(), 0u) << language;
    EXPECT_EQ(unwiped_strings.load(), 0u) << language;
    // Shows that blocks were really searched, so that zero leaks cannot come from an idle scan.
    EXPECT_GT(blocks_scanned.load(), 0u);
  }
}

TEST_F(Wiping, DecodingLeavesNothingOnAnyPath)
{
  std::vector<std::string> wrong_checksum = phrase;
  wrong_checksum.back() = "zoom";
  std::vector<std::string> mumble(phrase.begin(), phrase.begin() + 24);
  // These indices stand for 1625 * 1626 * 1626 = 4296298500, more than the 4294967295 that four
  // bytes can hold. They replace words 3 to 5, the second group, and leave real secret words
  // around them.
  const std::vector<std::string> high = words_for(english(), {0, 0, 1625});
  std::copy(high.begin(), high.end(), mumble.begin() + 3);

  const struct
  {
    const char *name;
    std::string phrase;
    bool ok;
  } cases[] = {
    {"25 words", join_words(phrase), true},
    {"24 words", join_words({phrase.begin(), phrase.begin() + 24}), true},
    {"12 words", join_words({phrase.begin(), phrase.begin() + 12}), true},
    {"wrong checksum", join_words(wrong_checksum), false},
    {"beyond 32 bits", join_words(mumble), false},
  };
  for (const auto &c : cases)
  {
    // On the stack, so the result outlives the watch without passing through a scanned block.
    char decoded[32] = {};
    {
      leak_watch watch(secret);
      hoxa::wipeable_string out;
      std::string language;
      EXPECT_EQ(crypto::ElectrumWords::words_to_bytes(hoxa::wipeable_string(c.phrase), out, 32, true, language),
                c.ok)
        << c.name;
      if (out.size() != 0)
        std::memcpy(decoded, out.data(), std::min<size_t>(out.size(), 32));
    }
    EXPECT_EQ(leaks.load(), 0u) << c.name;
    EXPECT_EQ(unwiped_strings.load(), 0u) << c.name;
    if (c.ok)
    {
      // The shortest phrase, 12 words, carries 16 bytes, so the first 12 can be compared in each
      // accepted case.
      EXPECT_EQ(std::memcmp(decoded, secret.data(), 12), 0) << c.name;
    }
  }
}

TEST_F(Wiping, IndicesAreWipedWhenAMalformedWordThrows)
{
  std::vector<std::string> bad = phrase;
  // The byte c3 opens a two-byte UTF-8 character that never ends. Twenty good words stand before
  // it, so the throw comes with real secret words in the input.
  bad[20] = "ab\xc3";
  {
    leak_watch watch(secret);
    EXPECT_THROW(
      {
        hoxa::wipeable_string out;
        std::string language;
        crypto::ElectrumWords::words_to_bytes(hoxa::wipeable_string(join_words(bad)), out, 32, true, language);
      },
      std::runtime_error);
  }
  EXPECT_EQ(leaks.load(), 0u);
  EXPECT_EQ(unwiped_strings.load(), 0u);
}

TEST_F(Wiping, KeyFormKeepsOneRegisteredHolder)
{
  hoxa::test_hooks::set_mlocker_page_size(4096);
  // Counts are compared with this starting value, so objects locked elsewhere in the program do
  // not matter.
  const size_t before = hoxa::mlocker::get_num_locked_objects();
  {
    leak_watch watch(secret);
    crypto::secret_key key;
    EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), before + 1);
    std::string language;
    ASSERT_TRUE(crypto::ElectrumWords::words_to_bytes(hoxa::wipeable_string(join_words(phrase)), key, language));
    EXPECT_EQ(std::memcmp(key.data, secret.data(), 32), 0);
    hoxa::wipeable_string words;
    ASSERT_TRUE(crypto::ElectrumWords::bytes_to_words(key, words, "English"));
    EXPECT_EQ(str(words), join_words(phrase));
    // The key is still the only addition, so neither conversion left a locked object behind.
    EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), before + 1);
  }
  // Read after the scope ends, when destroying the key must have taken its entry back.
  EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), before);
  EXPECT_EQ(leaks.load(), 0u);
  EXPECT_EQ(unwiped_strings.load(), 0u);
  hoxa::test_hooks::set_mlocker_page_size(0);
}
