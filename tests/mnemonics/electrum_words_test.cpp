/*
 * Tests the conversion between secrets and word phrases in both directions, including language
 * detection, the checksum word and the log lines written on refusal. Typical tests encode a known
 * secret, split the phrase into words, alter them and decode the result. Four bytes become three
 * words, so 32 bytes give 24 words, and encoding adds a checksum word as the 25th. A log_capture
 * is created just before the calls it observes, so that earlier setup does not add lines to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "log_capture.h"
#include "mnemonics/electrum_words.h"
#include "mnemonics/electrum_words_internal.h"
#include "mnemonics/languages.h"
#include "seed_helpers.h"

using namespace crypto::ElectrumWords;

namespace
{
const Language::Base &english()
{
  return Language::Singleton<Language::English>::instance();
}

// Encoding refuses this list, so tests that need its phrases build them from word indices.
const Language::Base &english_old()
{
  return Language::Singleton<Language::EnglishOld>::instance();
}

struct decoded
{
  bool ok;
  std::string bytes;
  std::string language;
};

// The language starts as "unset", which shows whether the library assigned it. The bytes are
// returned on failure too, since a refused phrase may already have produced some output.
decoded decode(const std::string &phrase, uint64_t length = 32, bool repeat_half = true)
{
  hoxa::wipeable_string out;
  std::string language = "unset";
  const bool ok = words_to_bytes(hoxa::wipeable_string(phrase), out, length, repeat_half, language);
  return {ok, str(out), language};
}

std::string encode(const std::string &bytes, const std::string &language)
{
  hoxa::wipeable_string phrase;
  // A failing ASSERT macro returns without a value and cannot be used in a function returning a
  // string; EXPECT records the failure and goes on.
  EXPECT_TRUE(bytes_to_words(bytes.data(), bytes.size(), phrase, language));
  return str(phrase);
}

// Bytes outside a to z are left alone, because decoding folds nothing but ASCII capitals and a
// changed umlaut would be a different word.
std::string upper_ascii(std::string s)
{
  for (char &c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 0x20);
  return s;
}

// The length counts characters, not bytes, and a checksum word in the phrase is cut like the
// others.
std::string cut_to_prefixes(const std::string &phrase, uint32_t prefix_length)
{
  std::vector<std::string> words;
  for (const std::string &w : split_words(phrase))
    words.push_back(str(Language::word_prefix(hoxa::wipeable_string(w), prefix_length)));
  return join_words(words);
}

// The two halves differ, so a result made by repeating the first half cannot be mistaken for the
// full secret.
const std::string counting = from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
}  // namespace

TEST(Encoding, MatchesTheReferenceEncoder)
{
  // Made by scripts/wordlists/reference_phrases.py with Python's zlib.
  const struct
  {
    std::string language, secret, phrase;
  } cases[] = {
    {"English", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "alms bobbin buffalo echo spice tawny jacket lava major pepper diocese enlist unseen usual "
     "zillion bizarre noise pomp foe fell hobby loyal adrift buggy zillion"},
    {"English", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     "evil sickle shy evil sickle shy evil sickle shy evil sickle shy evil sickle shy evil sickle shy "
     "evil sickle shy evil sickle shy shy"},
    {"Deutsch", "8f3a1c0d5e6b7a99aabbccddeeff00112233445566778899a1b2c3d4e5f60718",
     "wahrem B\xc3\xbcsche drang Apotheke zaghaft M\xc3\xa4zen Truthenne heirate Equipe tariere Roboter Sp\xc3\xa4\xc3\x9f" "e "
     "Lokf\xc3\xbchrer Nadel visuell Eizelle Kovarianz Bassist Uhrzeiger Anthracen Tolpatsch Dschungel "
     "Piktogramm Sekret B\xc3\xbcsche"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(encode(from_hex(c.secret), c.language), c.phrase);
  // A list can be chosen by its English name or by its own native name, with the same phrase as
  // the result.
  EXPECT_EQ(encode(counting, "Japanese"), encode(counting, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"));
}

TEST(Encoding, ZeroSecretIsTheFirstWordEverywhere)
{
  const std::string zero(32, '\0');
  for (const Language::Base *language : get_language_list())
  {
    // All data words are the first of the list, and the checksum repeats one of the data words, so
    // the result is 25 copies.
    std::vector<std::string> expected(25, language->get_word_list().front());
    EXPECT_EQ(encode(zero, language->get_english_language_name()), join_words(expected));
  }
}

TEST(Encoding, AppendsAndRefusesWithoutWriting)
{
  hoxa::wipeable_string phrase("kept ");
  ASSERT_TRUE(bytes_to_words(counting.data(), 4, phrase, "English"));
  // Four bytes give three data words and a checksum; with the word already there that makes five.
  EXPECT_EQ(split_words(str(phrase)).size(), 5u);
  EXPECT_EQ(str(phrase).rfind("kept alms bobbin buffalo ", 0), 0u);

  // Refused are length zero, lengths that are not a multiple of 4, the old English list under
  // either name, a name in the wrong case and an empty name.
  const struct
  {
    uint64_t length;
    std::string language;
  } refused[] = {{0, "English"}, {6, "English"}, {31, "English"}, {32, "EnglishOld"}, {32, "English (old)"},
                 {32, "english"}, {32, ""}};
  for (const auto &c : refused)
  {
    log_capture capture;
    hoxa::wipeable_string untouched("abc");
    EXPECT_FALSE(bytes_to_words(counting.data(), c.length, untouched, c.language)) << c.language << c.length;
    EXPECT_EQ(str(untouched), "abc");
    EXPECT_TRUE(capture.lines().empty());
  }
}

TEST(RoundTrip, RandomSecretsInEveryLanguage)
{
  // A fixed seed produces the same secrets on every run, so a failure can be repeated.
  std::mt19937 rng(20261216);
  for (const Language::Base *language : get_language_list())
  {
    for (int i = 0; i < 40; ++i)
    {
      const std::string secret = random_bytes(rng, 32);
      const std::string phrase = encode(secret, language->get_language_name());
      ASSERT_EQ(split_words(phrase).size(), 25u);
      const decoded d = decode(phrase);
      ASSERT_TRUE(d.ok) << phrase;
      EXPECT_EQ(hex(d.bytes), hex(secret)) << phrase;
      EXPECT_EQ(d.language, language->get_language_name());

      crypto::secret_key key;
      std::string name;
      ASSERT_TRUE(words_to_bytes(hoxa::wipeable_string(phrase), key, name));
      EXPECT_EQ(std::string(key.data, 32), secret);
      hoxa::wipeable_string again;
      // The first encoding used the native name and this one the English name; both must lead to
      // the same phrase.
      ASSERT_TRUE(bytes_to_words(key, again, language->get_english_language_name()));
      EXPECT_EQ(str(again), phrase);
    }
  }
}

TEST(RoundTrip, OtherSecretLengths)
{
  std::mt19937 rng(7);
  for (size_t length : {4u, 8u, 16u, 64u})
  {
    const std::string secret = random_bytes(rng, length);
    const std::string phrase = encode(secret, "Italiano");
    // For 4 bytes this is 3 + 1 = 4 words, and for 64 bytes 48 + 1 = 49.
    EXPECT_EQ(split_words(phrase).size(), 3 * length / 4 + 1);
    EXPECT_EQ(decode(phrase, length).bytes, secret);
    // With length 0 the size of the secret follows from the number of words.
    EXPECT_EQ(decode(phrase, 0).bytes, secret);
  }
}

TEST(Decoding, CaseAndPrefixesDoNotMatter)
{
  std::mt19937 rng(99);
  for (const Language::Base *language : get_language_list())
  {
    const std::string secret = random_bytes(rng, 32);
    const std::string phrase = encode(secret, language->get_english_language_name());
    // The variants keep their checksum word, which is what allows a match by prefixes;
    // ShortFormsWithoutChecksum shows the refusal without it.
    for (const std::string &variant :
         {upper_ascii(phrase), cut_to_prefixes(phrase, language->get_unique_prefix_length()),
          upper_ascii(cut_to_prefixes(phrase, language->get_unique_prefix_length()))})
    {
      const decoded d = decode(variant);
      EXPECT_TRUE(d.ok) << variant;
      EXPECT_EQ(d.bytes, secret) << variant;
      EXPECT_EQ(d.language, language->get_language_name());
    }
  }
}

TEST(Decoding, AnyWhiteSpaceSeparatesWords)
{
  const std::string phrase = encode(counting, "English");
  // Starts with white space and ends with a separator, so empty pieces at both ends must not count
  // as words.
  std::string spaced = "\t\n " ;
  for (const std::string &w : split_words(phrase))
    spaced += w + (w.size() % 2 ? "  \r\n" : "\t\v\f");
  EXPECT_EQ(decode(spaced).bytes, counting);
}

TEST(Decoding, ShortFormsWithoutChecksum)
{
  const std::string phrase = encode(counting, "English");
  std::vector<std::string> words = split_words(phrase);
  words.pop_back();
  const std::string whole24 = join_words(words);
  EXPECT_EQ(decode(whole24).bytes, counting);
  {
    log_capture capture;
    // Without a checksum word the list must contain the whole words, so cut words match no
    // language.
    EXPECT_FALSE(decode(cut_to_prefixes(whole24, 3)).ok);
    EXPECT_EQ(capture.count(el::Level::Error, "mnemonic", "Invalid seed: language not found"), 1u);
  }

  const std::vector<std::string> first12(words.begin(), words.begin() + 12);
  const decoded twelve = decode(join_words(first12));
  // Twelve words carry 16 bytes, half of what was asked for, and the half is written twice. With
  // repeat_half false it is written once, as the next check shows.
  EXPECT_EQ(twelve.bytes, counting.substr(0, 16) + counting.substr(0, 16));
  EXPECT_EQ(decode(join_words(first12), 32, false).bytes, counting.substr(0, 16));

  crypto::secret_key key;
  std::string name;
  ASSERT_TRUE(words_to_bytes(hoxa::wipeable_string(join_words(first12)), key, name));
  EXPECT_EQ(std::string(key.data, 32), counting.substr(0, 16) + counting.substr(0, 16));
  EXPECT_EQ(name, "English");
}

TEST(Decoding, RepeatingAHalfPhraseLeavesEarlierOutputAlone)
{
  std::vector<std::string> words = split_words(encode(counting, "English"));
  words.resize(12);
  // Output is appended, so the repetition must copy the 16 new bytes and not the two already
  // present.
  hoxa::wipeable_string out("xy");
  std::string name;
  ASSERT_TRUE(words_to_bytes(hoxa::wipeable_string(join_words(words)), out, 32, true, name));
  EXPECT_EQ(str(out), "xy" + counting.substr(0, 16) + counting.substr(0, 16));
}

TEST(Decoding, LengthZeroTakesLastWordAsChecksum)
{
  const std::string sixteen = counting.substr(0, 16);
  const std::string phrase13 = encode(sixteen, "English");
  EXPECT_EQ(decode(phrase13, 0).bytes, sixteen);
  EXPECT_EQ(decode(encode(counting, "English"), 0).bytes, counting);

  std::vector<std::string> data = split_words(phrase13);
  data.pop_back();
  // Twelve data words, this extra one and the checksum make 14. Four complete groups of three give
  // 16 bytes, and the leftover word adds none.
  data.push_back("zoom");
  const decoded fourteen = decode(with_checksum(english(), data), 0);
  EXPECT_TRUE(fourteen.ok);
  EXPECT_EQ(fourteen.bytes, sixteen);
}

TEST(Decoding, OldEnglishPhrases)
{
  const std::string secret = from_hex("0f11842317358bb9c675b99302314276cfd986e37240d1b1c1a83aa72cbbb6ce");
  const std::vector<uint32_t> indices = indices_for(secret);
  const std::vector<std::string> data = words_for(english_old(), indices);

  // Without a checksum the match is on whole words, so words sharing a prefix stay distinct and
  // the exact secret comes back.
  const decoded whole = decode(join_words(data));
  EXPECT_TRUE(whole.ok);
  EXPECT_EQ(whole.bytes, secret);
  EXPECT_EQ(whole.language, old_language_name);
  EXPECT_EQ(decode(join_words({data.begin(), data.begin() + 12})).bytes,
            secret.substr(0, 16) + secret.substr(0, 16));

  // By prefixes a word stands for the last list word with its prefix.
  std::vector<uint32_t> by_prefix;
  for (const std::string &w : data)
    by_prefix.push_back(english_old().get_trimmed_word_map().at(hoxa::wipeable_string(w.substr(0, 4))));
  // Adding a checksum switches to matching by prefixes, so the decoded indices are compared with
  // by_prefix instead of the original ones.
  const decoded full = decode(with_checksum(english_old(), data));
  EXPECT_TRUE(full.ok);
  EXPECT_EQ(full.language, "EnglishOld");
  EXPECT_EQ(indices_for(full.bytes), by_prefix);
  // If no word shared its prefix with a later one, both lists of indices would be equal and the
  // check above would show nothing.
  EXPECT_NE(by_prefix, indices) << "pick a secret with a shared prefix";
}

TEST(Detection, EarlierListWinsAndLastFailingListIsTheFallback)
{
  // Words of both English lists, with their English checksum word.
  std::vector<std::string> shared;
  const auto &old = english_old().get_word_list();
  for (const std::string &w : english().get_word_list())
    if (std::find(old.begin(), old.end(), w) != old.end())
      shared.push_back(w);
  // The slice below and the checksum words depend on the contents of both lists; a changed list
  // stops the test here.
  ASSERT_EQ(shared.size(), 227u);
  std::vector<std::string> data(shared.begin() + 10, shared.begin() + 34);

  const std::string valid_in_english = with_checksum(english(), data);
  EXPECT_EQ(decode(valid_in_english).language, "English");
  EXPECT_EQ(decode(join_words(data)).language, "English") << "whole words without checksum";

  crypto::ElectrumWords::word_list_t words(data.begin(), data.end());
  // The lists trim words to different lengths, 3 and 4 characters, so the same data words can
  // select different checksum positions.
  const uint32_t in_english = create_checksum_index(words, english());
  const uint32_t in_old = create_checksum_index(words, english_old());
  // The next step needs a checksum word that the old list accepts and the current one rejects.
  ASSERT_NE(data[in_english].substr(0, 3), data[in_old].substr(0, 3)) << "pick words whose checksums differ";
  {
    log_capture capture;
    const decoded d = decode(join_words(data) + " " + data[in_old]);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.language, "EnglishOld");
    // The current list matches the words but fails the checksum, then the old list passes it. The
    // last line comes from decoding, which tests the checksum again after detection.
    const std::vector<std::string> lines{"Checksum is invalid", "Checksum is valid",
                                         "Full match for language English (old)", "Checksum is valid"};
    EXPECT_EQ(capture.messages(), lines);
  }
  bool tried = false;
  for (const std::string &wrong : shared)
  {
    // Skips words that either list would accept as the checksum, comparing 3 characters for the
    // current list and 4 for the old one.
    if (wrong.substr(0, 3) == data[in_english].substr(0, 3) || wrong.substr(0, 4) == data[in_old].substr(0, 4))
      continue;
    crypto::ElectrumWords::index_list_t indices;
    const Language::Base *found = nullptr;
    crypto::ElectrumWords::word_list_t phrase(words);
    phrase.emplace_back(wrong);
    // Detection still reports success when the words match but no checksum does. It returns the
    // last such list and no indices, leaving the refusal to the caller.
    ASSERT_TRUE(find_seed_language(phrase, true, indices, found));
    EXPECT_EQ(found, &english_old());
    EXPECT_TRUE(indices.empty());
    EXPECT_EQ(decode(join_words(data) + " " + wrong).language, "EnglishOld");
    tried = true;
    break;
  }
  // Fails if the loop skipped every candidate and so checked nothing.
  EXPECT_TRUE(tried);
}

TEST(Decoding, GroupBeyond32BitsIsMumbleMumble)
{
  const std::vector<std::string> words = split_words(encode(counting, "English"));
  std::vector<std::string> phrase(words.begin(), words.begin() + 3);
  // Replaces the second group of three with indices whose combined value does not fit in 32 bits.
  // The phrase keeps 24 words and has no checksum, so the failure comes from the group itself.
  for (const std::string &w : words_for(english(), {0, 0, 1625}))
    phrase.push_back(w);
  phrase.insert(phrase.end(), words.begin() + 6, words.begin() + 24);
  log_capture capture;
  const decoded d = decode(join_words(phrase));
  EXPECT_FALSE(d.ok);
  // The first group was converted before the second one failed, so its four bytes remain in the
  // output.
  EXPECT_EQ(d.bytes, counting.substr(0, 4));
  EXPECT_EQ(capture.count(el::Level::Error, "mnemonic", "Invalid seed: mumble mumble"), 1u);

  // The largest group value still fits.
  EXPECT_EQ(decode(encode(std::string(32, '\xff'), "English")).bytes, std::string(32, '\xff'));
}

TEST(Decoding, MalformedWordThrowsInvalidUtf8)
{
  std::vector<std::string> words = split_words(encode(counting, "English"));
  // Covers the first word, one in the middle and the checksum word at position 24.
  for (size_t at : {0u, 5u, 24u})
  {
    std::vector<std::string> bad = words;
    // 0x80 is a following byte and cannot begin a character.
    bad[at] = "\x80" + bad[at];
    log_capture capture;
    try
    {
      decode(join_words(bad));
      ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_STREQ(e.what(), "Invalid UTF-8");
    }
    // The exception leaves the function before any line is logged, unlike the refusals in the
    // Errors tests.
    EXPECT_TRUE(capture.lines().empty());
  }
}

TEST(OldStyle, OnlyTwentyFiveWordsAreCurrent)
{
  const std::string phrase = encode(counting, "English");
  std::vector<std::string> words = split_words(phrase);
  EXPECT_FALSE(get_is_old_style_seed(hoxa::wipeable_string(phrase)));
  // White space around the phrase does not change the number of words.
  EXPECT_FALSE(get_is_old_style_seed(hoxa::wipeable_string("\n " + phrase + "\t")));
  // The same vector is cut to 24 and 12 words, padded to 26 and cut again. The result depends on
  // the count, so the padding word need not form a valid phrase.
  for (size_t count : {24u, 12u, 26u, 1u, 0u})
  {
    words.resize(count, "abbey");
    EXPECT_TRUE(get_is_old_style_seed(hoxa::wipeable_string(join_words(words)))) << count;
  }
  EXPECT_TRUE(get_is_old_style_seed(hoxa::wipeable_string(" \t ")));
}

namespace
{
log_line info(const std::string &m)
{
  return {el::Level::Info, "mnemonic", m};
}
log_line error(const std::string &m)
{
  return {el::Level::Error, "mnemonic", m};
}

// Cuts the phrase, or pads it by repeating its first word, so it must hold at least one: "qqqq"
// with 25 gives 25 copies.
std::string words_of(const std::string &phrase, size_t count)
{
  std::vector<std::string> words = split_words(phrase);
  words.resize(count, words.front());
  return join_words(words);
}
}  // namespace

TEST(Errors, EachRefusalWritesItsLines)
{
  const std::string phrase = encode(counting, "English");
  std::vector<std::string> words = split_words(phrase);
  std::string wrong_checksum = join_words({words.begin(), words.end() - 1}) + " zoom";
  std::vector<std::string> mumble(words.begin(), words.begin() + 24);
  // The last group of three now exceeds 32 bits while all 24 words remain in the list. Detection
  // therefore succeeds and the conversion fails.
  mumble[21] = "abbey";
  mumble[22] = "abbey";
  mumble[23] = "zoom";
  const std::string nonsense = words_of("qqqq", 25);

  // A language of "unset" marks refusals that come before or during detection: a bad length, a bad
  // word count or no matching list. Once a list is found its name is stored, even if the checksum
  // or a group value is refused afterwards. A phrase with a checksum logs the result twice, during
  // detection and again when decoding; 24 whole words log none.
  const struct
  {
    const char *name;
    std::string phrase;
    uint64_t length;
    bool ok;
    std::string language;
    std::vector<log_line> lines;
  } cases[] = {
    {"success", phrase, 32, true, "English",
     {info("Checksum is valid"), info("Full match for language English"), info("Checksum is valid")}},
    {"24 words", words_of(phrase, 24), 32, true, "English", {info("Full match for language English")}},
    {"length 30", phrase, 30, false, "unset", {error("Invalid seed: not a multiple of 4")}},
    {"length 6", phrase, 6, false, "unset", {error("Invalid seed: not a multiple of 4")}},
    {"11 words", words_of(phrase, 11), 32, false, "unset", {error("Invalid seed: unexpected number of words")}},
    {"13 words", words_of(phrase, 13), 32, false, "unset", {error("Invalid seed: unexpected number of words")}},
    {"23 words", words_of(phrase, 23), 32, false, "unset", {error("Invalid seed: unexpected number of words")}},
    {"26 words", words_of(phrase, 26), 32, false, "unset", {error("Invalid seed: unexpected number of words")}},
    {"no words", "", 32, false, "unset", {error("Invalid seed: unexpected number of words")}},
    {"no language", nonsense, 32, false, "unset",
     {info("No match found"), error("Invalid seed: language not found")}},
    {"wrong checksum", wrong_checksum, 32, false, "English",
     {info("Checksum is invalid"), info("Fallback match for language English"), info("Checksum is invalid"),
      error("Invalid seed: invalid checksum")}},
    {"mumble", join_words(mumble), 32, false, "English",
     {info("Full match for language English"), error("Invalid seed: mumble mumble")}},
  };
  for (const auto &c : cases)
  {
    log_capture capture;
    const decoded d = decode(c.phrase, c.length);
    EXPECT_EQ(d.ok, c.ok) << c.name;
    EXPECT_EQ(d.language, c.language) << c.name;
    // Compares the complete sequence, so an extra, missing or reordered line fails too.
    EXPECT_EQ(capture.lines(), c.lines) << c.name;
  }
}

TEST(Errors, KeyFormAddsItsLineAndLeavesTheKey)
{
  std::vector<std::string> words = split_words(encode(counting, "English"));
  words.back() = "zoom";
  crypto::secret_key key;
  // The pattern makes any write to the key visible: a refused phrase must leave all 32 bytes as
  // they were.
  std::fill(std::begin(key.data), std::end(key.data), '\x5a');
  std::string name;
  log_capture capture;
  EXPECT_FALSE(words_to_bytes(hoxa::wipeable_string(join_words(words)), key, name));
  EXPECT_EQ(std::string(key.data, 32), std::string(32, '\x5a'));
  ASSERT_FALSE(capture.lines().empty());
  // The key form adds its own line after the more precise one from the conversion beneath it, so
  // both appear.
  EXPECT_EQ(capture.lines().back(), error("Invalid seed: failed to convert words to bytes"));
  EXPECT_EQ(capture.count(el::Level::Error, "mnemonic", "Invalid seed: invalid checksum"), 1u);
}

TEST(Checksum, TestAndIndex)
{
  using crypto::ElectrumWords::word_list_t;
  EXPECT_FALSE(checksum_test(word_list_t{}, english()));
  // One word cannot be data and checksum at once, so the test needs at least two.
  EXPECT_FALSE(checksum_test(word_list_t{hoxa::wipeable_string("abbey")}, english()));
  // With a single data word the checksum can only point at that word. "ABB" matches "abbey"
  // because the comparison uses the folded three-character prefix.
  EXPECT_TRUE(checksum_test(word_list_t{hoxa::wipeable_string("abbey"), hoxa::wipeable_string("ABB")}, english()));
  // No data word, no checksum index: refused rather than divided by zero.
  EXPECT_THROW(create_checksum_index(word_list_t{}, english()), std::runtime_error);
  try
  {
    // The lookup uses the trimmed word, so the message names "qqq" and not the "qqqq" passed in.
    create_checksum_index(word_list_t{hoxa::wipeable_string("qqqq")}, english());
    ADD_FAILURE() << "no exception";
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "Word \"qqq\" not found in trimmed word map in English");
  }
}
