// Short phrases can pass another list's prefixes and checksum, so a phrase's
// language is only sure at the lengths the wallet restores from: 25 words for
// a spend key and 13 for a half-length seed. Both must come back in the list
// they were written in, for many random seeds of every language.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "mnemonics/electrum_words.h"
#include "mnemonics/language_base.h"
#include "seed_helpers.h"

using namespace crypto::ElectrumWords;

namespace
{
constexpr int kSeedsPerLanguage = 1000;

TEST(RestoreLanguage, TwentyFiveWordsDecodeInTheirOwnLanguage)
{
  std::mt19937 rng(25);
  for (const Language::Base *language : get_language_list())
  {
    const std::string name = language->get_language_name();
    int wrong = 0;
    for (int i = 0; i < kSeedsPerLanguage; ++i)
    {
      crypto::secret_key key;
      const std::string bytes = random_bytes(rng, sizeof(key.data));
      std::memcpy(key.data, bytes.data(), sizeof(key.data));
      hoxa::wipeable_string phrase;
      ASSERT_TRUE(bytes_to_words(key, phrase, name)) << name;
      ASSERT_EQ(split_words(str(phrase)).size(), 25u);
      crypto::secret_key back;
      std::string found;
      ASSERT_TRUE(words_to_bytes(phrase, back, found)) << name << ": " << str(phrase);
      EXPECT_EQ(std::memcmp(back.data, key.data, sizeof(key.data)), 0) << name;
      if (found != name && ++wrong <= 3)
        ADD_FAILURE() << name << " phrase read as " << found << ": " << str(phrase);
    }
    EXPECT_EQ(wrong, 0) << name;
  }
}

TEST(RestoreLanguage, ThirteenWordsDecodeInTheirOwnLanguage)
{
  std::mt19937 rng(13);
  for (const Language::Base *language : get_language_list())
  {
    const std::string name = language->get_language_name();
    int wrong = 0;
    for (int i = 0; i < kSeedsPerLanguage; ++i)
    {
      const std::string bytes = random_bytes(rng, 16);
      hoxa::wipeable_string phrase;
      ASSERT_TRUE(bytes_to_words(bytes.data(), bytes.size(), phrase, name)) << name;
      ASSERT_EQ(split_words(str(phrase)).size(), 13u);
      hoxa::wipeable_string back;
      std::string found;
      ASSERT_TRUE(words_to_bytes(phrase, back, 0, false, found)) << name << ": " << str(phrase);
      EXPECT_EQ(str(back), bytes) << name;
      if (found != name && ++wrong <= 3)
        ADD_FAILURE() << name << " phrase read as " << found << ": " << str(phrase);
    }
    EXPECT_EQ(wrong, 0) << name;
  }
}
}  // namespace
