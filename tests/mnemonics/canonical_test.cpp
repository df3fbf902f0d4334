/*
 * Checks the text primitives beneath the seed phrases: the canonical UTF-8 form, the word hash and
 * word equality that use it, CRC-32, and prefixes counted in characters. Hash and equality have to
 * agree on the canonical form, because a hash map finds a word only if equal words also hash
 * alike. The helpers wrap plain strings in wipeable_string, so the tests can use literals.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "mnemonics/crc32.h"
#include "mnemonics/language_base.h"
#include "mnemonics/utf8canonical.h"

namespace
{
uint64_t word_hash(const std::string &word)
{
  return Language::WordHash()(hoxa::wipeable_string(word));
}

bool word_equal(const std::string &a, const std::string &b)
{
  return Language::WordEqual()(hoxa::wipeable_string(a), hoxa::wipeable_string(b));
}
}  // namespace

TEST(Fnv1a, PublishedVectors)
{
  // With no input bytes, FNV-1a returns its starting value unchanged.
  EXPECT_EQ(word_hash(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(word_hash("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(word_hash("foobar"), 0x85944171f73967e8ull);
}

TEST(Fnv1a, HashesTheCanonicalForm)
{
  EXPECT_EQ(word_hash("FooBAR"), 0x85944171f73967e8ull);
  // Python's stdlib over the bytes of "ästhetik".
  EXPECT_EQ(word_hash("\xc3\xa4sTHETIK"), 0xeb71c730d7a312b2ull);
  // Capital and small umlaut stay distinct: folding covers A to Z and nothing beyond ASCII.
  EXPECT_NE(word_hash("\xc3\x84sthetik"), word_hash("\xc3\xa4sthetik"));
}

TEST(Crc32, PublishedAndZlibVectors)
{
  const struct
  {
    std::string text;
    uint32_t crc;
  } cases[] = {
    {"123456789", 0xCBF43926u},
    {"", 0u},
    {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    {"abbabaabl", 0xDAEC96B6u},
  };
  for (const auto &c : cases)
    EXPECT_EQ(mnemonics::crc32(c.text.data(), c.text.size()), c.crc) << c.text;
}

TEST(Utf8Canonical, FoldsOnlyAsciiCapitals)
{
  // Payload bits are joined without checking markers or shortest form. C1 81 gives 1 * 64 + 1 =
  // 0x41, "A", which is then folded to "a"; C3 04 gives 3 * 64 + 4 = 0xC4, written back as C3 84.
  const struct
  {
    std::string in, out;
  } cases[] = {
    {"", ""},
    {"ABBEY", "abbey"},
    {"aZ@[`{", "az@[`{"},
    {"\xc3\x84STHETIK", "\xc3\x84sthetik"},               // capital umlaut kept
    {"\xd0\x90\xd0\x91", "\xd0\x90\xd0\x91"},             // Cyrillic capitals kept
    {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
    {"\xf0\x9f\x98\x80X", "\xf0\x9f\x98\x80x"},
    // Malformed but complete characters come out re-encoded.
    {"\xc1\x81", "a"},                                    // overlong "A", folded
    {"\xe0\x80\xa0", " "},                                // overlong space
    {"\xc3\x04", "\xc3\x84"},                             // unmarked following byte
  };
  for (const auto &c : cases)
  {
    EXPECT_EQ(tools::utf8canonical(c.in), c.out) << c.in;
    // The wipeable_string overload must give the same bytes as the std::string one.
    const hoxa::wipeable_string wiped = tools::utf8canonical(hoxa::wipeable_string(c.in));
    EXPECT_EQ(std::string(wiped.data(), wiped.size()), c.out) << c.in;
  }
}

TEST(Utf8Canonical, MalformedLeadOrCutCharacterThrows)
{
  // The inputs start a character with a following byte, use a lead byte of F8 or above, or end in
  // the middle of a character.
  for (const std::string bad : {"\x80", "ab\xbf", "\xf8\x80\x80\x80\x80", "\xff", "abc\xc3", "\xe3\x81", "\xf0\x9f\x98"})
  {
    EXPECT_THROW(
      {
        try
        {
          tools::utf8canonical(bad);
        }
        catch (const std::runtime_error &e)
        {
          EXPECT_STREQ(e.what(), "Invalid UTF-8");
          // Rethrown so that EXPECT_THROW still sees the exception after its text has been
          // checked.
          throw;
        }
      },
      std::runtime_error);
    EXPECT_THROW(word_hash(bad), std::runtime_error);
    EXPECT_THROW(word_equal(bad, "x"), std::runtime_error);
    EXPECT_THROW(word_equal("x", bad), std::runtime_error);
  }
}

TEST(WordEqual, ComparesCanonicalForms)
{
  EXPECT_TRUE(word_equal("abbey", "ABBEY"));
  EXPECT_TRUE(word_equal("", ""));
  EXPECT_TRUE(word_equal("\xc1\x81", "a"));
  EXPECT_FALSE(word_equal("abbey", "abbe"));
  EXPECT_FALSE(word_equal("abbe", "abbey"));
  EXPECT_FALSE(word_equal("\xc3\x84", "\xc3\xa4"));
  // A malformed tail throws even after a difference in the first character.
  EXPECT_THROW(word_equal("xa\xc3", "ya"), std::runtime_error);
}

TEST(WordPrefix, CountsCharactersNotBytes)
{
  // A count beyond the word's length returns the whole word, and 0 returns nothing. Four
  // characters starting with a two-byte umlaut take five bytes.
  const struct
  {
    std::string word;
    uint32_t count;
    std::string prefix;
  } cases[] = {
    {"Abakus", 4, "Abak"},
    {"abc", 4, "abc"},
    {"abc", 0, ""},
    {"", 3, ""},
    {"\xc3\x84sthetik", 4, "\xc3\x84sth"},
    {"\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xb6\xd1\x83\xd1\x80", 4, "\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xb6"},
    {"\xe7\x9a\x84x", 1, "\xe7\x9a\x84"},
    {"\xf0\x9f\x98\x80\xf0\x9f\x98\x81", 1, "\xf0\x9f\x98\x80"},
  };
  for (const auto &c : cases)
  {
    const hoxa::wipeable_string prefix = Language::word_prefix(hoxa::wipeable_string(c.word), c.count);
    EXPECT_EQ(std::string(prefix.data(), prefix.size()), c.prefix) << c.word << " " << c.count;
  }
}
