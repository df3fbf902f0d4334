/*
 * Checks the built-in mnemonic word lists at three levels: the words themselves, the lookup maps
 * built from them, and the registry that hands out the list objects. The table named lists states
 * the expected shape of each language; it drives the parameterised test and is indexed again by
 * the registry tests, so its order matters. Most tests reach the lists through shared singletons,
 * while those that watch the log or need faulty data construct their own objects. The last tests
 * hold the words against exclusion files on disk and against the prefixes of the English list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "mnemonics/electrum_words.h"
#include "mnemonics/electrum_words_internal.h"
#include "mnemonics/languages.h"
#include "mnemonics/utf8canonical.h"

namespace
{
using Language::Base;
using Language::Singleton;

bool is_ascii(const std::string &w)
{
  // The cast matters where char is signed: a byte such as C3 would be negative there and would
  // pass a plain comparison with 0x80.
  return std::all_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool has_capital(const std::string &w)
{
  // ASCII capitals and the German capital umlauts Ä Ö Ü (C3 84, C3 96, C3 9C).
  for (size_t i = 0; i < w.size(); ++i)
  {
    // Scanning byte by byte is enough, because in UTF-8 the values of A to Z do not occur inside a
    // multi-byte letter.
    if (w[i] >= 'A' && w[i] <= 'Z')
      return true;
    if (w[i] == '\xc3' && i + 1 < w.size() && (w[i + 1] == '\x84' || w[i + 1] == '\x96' || w[i + 1] == '\x9c'))
      return true;
  }
  return false;
}

// Splits a word into code points with the library's own reader, which also folds case. The folding
// of ASCII capitals is undone here, so 'A' comes back as 0x41 and not as 0x61; any other letter is
// returned as the reader gives it.
std::vector<uint32_t> characters(const std::string &w)
{
  std::vector<uint32_t> out;
  auto p = reinterpret_cast<const unsigned char *>(w.data());
  const auto end = p + w.size();
  while (p < end)
  {
    // Read before the call, since utf8_next_folded moves p on to the next character; that movement
    // is also what ends the loop.
    const unsigned char lead = *p;
    uint32_t v = tools::utf8_next_folded(p, end);
    if (lead >= 'A' && lead <= 'Z')
      v = lead;
    out.push_back(v);
  }
  return out;
}

size_t count_if_words(const Base &l, const std::function<bool(const std::string &)> &f)
{
  const auto &w = l.get_word_list();
  // std::count_if gives a signed count; the cast lets callers compare it with unsigned literals
  // and sizes.
  return static_cast<size_t>(std::count_if(w.begin(), w.end(), f));
}

struct list_case
{
  // A function pointer, so that filling the table constructs no list; the singleton is asked for
  // when a test calls get.
  const Base &(*get)();
  const char *native;
  const char *english;
  uint32_t prefix;
  const char *first;
  const char *last;
  // Words with fewer bytes, not letters, than the prefix length. The three letters of "año" take
  // four bytes, so with a prefix of 4 it does not count as short.
  size_t short_words;
  // How many entries the trimmed map lacks because words share a prefix: for the old English list
  // 1626 - 292 = 1334 entries remain.
  size_t repeated_prefixes;
  // This flag and the next switch a check on. False means that the property is not tested, not
  // that the list must lack it.
  bool alphabetical;
  bool plain_ascii;
};

// Gives each language the same signature returning Base, so that the functions fit one pointer
// type in the tables below.
template <typename T>
const Base &get()
{
  return Singleton<T>::instance();
}

// The first twelve rows must stay in registry order, since the registry tests compare them by
// index, and the old English list must stay behind them. Some strings are split, as in "\xc3\xa1"
// "baco", because a hex escape takes in every hex digit that follows and would swallow the "bac"
// of the word.
const list_case lists[] = {
  {get<Language::German>, "Deutsch", "German", 4, "Abakus", "Zyklop", 0, 0, false, false},
  {get<Language::English>, "English", "English", 3, "abbey", "zoom", 0, 0, true, true},
  {get<Language::Spanish>, "Espa\xc3\xb1ol", "Spanish", 4, "\xc3\xa1" "baco", "rito", 31, 0, false, false},
  {get<Language::French>, "Fran\xc3\xa7" "ais", "French", 4, "abandon", "zoom", 0, 0, true, true},
  {get<Language::Italian>, "Italiano", "Italian", 4, "abbinare", "zucchero", 0, 0, true, true},
  {get<Language::Dutch>, "Nederlands", "Dutch", 4, "aalglad", "zworen", 0, 0, true, true},
  {get<Language::Portuguese>, "Portugu\xc3\xaas", "Portuguese", 4, "abaular", "zumbi", 0, 0, false, true},
  {get<Language::Russian>, "\xd1\x80\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9 \xd1\x8f\xd0\xb7\xd1\x8b\xd0\xba",
   "Russian", 4, "\xd0\xb0\xd0\xb1\xd0\xb0\xd0\xb6\xd1\x83\xd1\x80", "\xd1\x8f\xd1\x89\xd0\xb8\xd0\xba", 0, 0, true,
   false},
  {get<Language::Japanese>, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "Japanese", 3,
   "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x93\xe3\x81\x8f\xe3\x81\x97\xe3\x82\x93", "\xe3\x81\xb2\xe3\x81\x97\xe3\x82\x87",
   0, 0, false, false},
  {get<Language::Chinese_Simplified>, "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87 (\xe4\xb8\xad\xe5\x9b\xbd)",
   "Chinese (simplified)", 1, "\xe7\x9a\x84", "\xe8\xb2\x8c", 0, 0, false, false},
  {get<Language::Esperanto>, "Esperanto", "Esperanto", 4, "abako", "zumilo", 0, 0, true, true},
  {get<Language::Lojban>, "Lojban", "Lojban", 4, "backi", "snaxa'a", 0, 0, false, true},
  {get<Language::EnglishOld>, "EnglishOld", "English (old)", 4, "like", "weary", 108, 292, false, true},
};

class WordList : public ::testing::TestWithParam<list_case>
{
};
}  // namespace

TEST_P(WordList, MeetsItsProperties)
{
  const list_case &c = GetParam();
  const Base &l = c.get();
  const auto &words = l.get_word_list();
  EXPECT_EQ(l.get_language_name(), c.native);
  EXPECT_EQ(l.get_english_language_name(), c.english);
  EXPECT_EQ(l.get_unique_prefix_length(), c.prefix);
  // An assertion that stops the test, because front, back and the sizes checked below mean nothing
  // for a list of another length.
  ASSERT_EQ(words.size(), 1626u);
  EXPECT_EQ(words.front(), c.first);
  EXPECT_EQ(words.back(), c.last);
  // The map's keys are compared in folded form, so a full count proves that no two words differ
  // merely in a way the folding removes.
  EXPECT_EQ(l.get_word_map().size(), 1626u) << "words with one canonical form";
  EXPECT_EQ(l.get_trimmed_word_map().size(), 1626u - c.repeated_prefixes);
  EXPECT_EQ(count_if_words(l, [&](const std::string &w) { return w.size() < c.prefix; }), c.short_words);
  if (c.alphabetical)
  {
    // std::string compares bytes as unsigned values, which for UTF-8 is the order of the code
    // points. This is why the Russian list can be checked in the same way as the ASCII ones.
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
  }
  if (c.plain_ascii)
  {
    EXPECT_EQ(count_if_words(l, is_ascii), 1626u);
  }
  for (size_t i = 0; i < words.size(); ++i)
  {
    const std::string &w = words[i];
    ASSERT_FALSE(w.empty());
    for (uint32_t ch : characters(w))
    {
      EXPECT_LT(ch, 0x10000u) << w;
      // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
      EXPECT_FALSE(ch == ' ' || (ch >= '\t' && ch <= '\r')) << w;
    }
    const auto found = l.get_word_map().find(hoxa::wipeable_string(w));
    // Must stop the test on a miss, because the next line dereferences the iterator.
    ASSERT_NE(found, l.get_word_map().end()) << w;
    EXPECT_EQ(found->second, i);
  }
}

INSTANTIATE_TEST_SUITE_P(AllThirteen, WordList, ::testing::ValuesIn(lists),
                         [](const ::testing::TestParamInfo<list_case> &info) {
                           // GoogleTest accepts letters, digits and underscores in a parameter
                           // name and wants each name to be unique. "Chinese (simplified)" becomes
                           // "Chinesesimplified", and "English (old)" becomes "Englishold", which
                           // stays distinct from "English".
                           std::string name = info.param.english;
                           name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !isalnum(c); }),
                                      name.end());
                           return name;
                         });

TEST(WordListTraits, GermanCapitalsAndUmlauts)
{
  const Base &l = get<Language::German>();
  EXPECT_EQ(count_if_words(l, has_capital), 1453u);
  // Each of these letters takes two bytes in UTF-8, so comparing the first two bytes of a word
  // compares its whole first letter.
  auto starts_with_any = [](const std::string &w, std::initializer_list<const char *> heads) {
    for (const char *h : heads)
      if (w.compare(0, 2, h) == 0)
        return true;
    return false;
  };
  EXPECT_EQ(count_if_words(l, [&](const std::string &w) {
              return starts_with_any(w, {"\xc3\xa4", "\xc3\xb6", "\xc3\xbc", "\xc3\x84", "\xc3\x96", "\xc3\x9c"});
            }),
            8u);
  // Five of the eight words above start with a capital umlaut, which leaves three that start with
  // a small one.
  EXPECT_EQ(count_if_words(l, [&](const std::string &w) { return starts_with_any(w, {"\xc3\x84", "\xc3\x96", "\xc3\x9c"}); }),
            5u);
}

TEST(WordListTraits, LettersOfEachScript)
{
  EXPECT_GT(count_if_words(get<Language::Spanish>(), [](const std::string &w) { return !is_ascii(w); }), 0u);
  EXPECT_EQ(count_if_words(get<Language::Lojban>(),
                           [](const std::string &w) { return w.find('\'') != std::string::npos; }),
            28u);
  // Stricter than the plain_ascii check of the table, which would let capitals, digits and
  // apostrophes pass.
  EXPECT_EQ(count_if_words(get<Language::English>(),
                           [](const std::string &w) {
                             return std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
                           }),
            1626u);
  // The bounds are the small letters а to я. The letter ё is U+0451 and lies outside them, so a
  // word spelled with it would fail.
  EXPECT_EQ(count_if_words(get<Language::Russian>(),
                           [](const std::string &w) {
                             for (uint32_t ch : characters(w))
                               if (ch < 0x430 || ch > 0x44F)
                                 return false;
                             return true;
                           }),
            1626u);
  // The bounds are the hiragana letters. The lower limit of three characters equals the list's
  // prefix length, so each word fills its prefix.
  EXPECT_EQ(count_if_words(get<Language::Japanese>(),
                           [](const std::string &w) {
                             const auto chars = characters(w);
                             for (uint32_t ch : chars)
                               if (ch < 0x3041 || ch > 0x3096)
                                 return false;
                             return chars.size() >= 3 && chars.size() <= 7;
                           }),
            1626u);
  EXPECT_EQ(count_if_words(get<Language::Chinese_Simplified>(),
                           [](const std::string &w) { return characters(w).size() == 1; }),
            1626u);
}

TEST(WordListTraits, EnglishSharesWordsWithTheOldList)
{
  const auto &old = get<Language::EnglishOld>().get_word_list();
  // A set makes each of the 1626 lookups cheap. Whole words are compared byte for byte, so a
  // shared prefix alone does not count.
  const std::set<std::string> old_words(old.begin(), old.end());
  EXPECT_EQ(count_if_words(get<Language::English>(), [&](const std::string &w) { return old_words.count(w) != 0; }),
            227u);
}

TEST(WordMaps, CaseFoldingLookups)
{
  const Base &english = get<Language::English>();
  const auto small = english.get_word_map().find(hoxa::wipeable_string("abbey"));
  const auto capitals = english.get_word_map().find(hoxa::wipeable_string("ABBEY"));
  ASSERT_NE(capitals, english.get_word_map().end());
  // Equal iterators mean that both spellings reach the same entry, not merely two entries with the
  // same index.
  EXPECT_EQ(small, capitals);

  const Base &german = get<Language::German>();
  const auto &gmap = german.get_word_map();
  // Folding reaches the ASCII letters of the word but not its umlaut: "ÄSTHETIK" finds the entry,
  // while the spelling with a small ä, tried next, misses it.
  EXPECT_NE(gmap.find(hoxa::wipeable_string("\xc3\x84STHETIK")), gmap.end());
  EXPECT_EQ(gmap.find(hoxa::wipeable_string("\xc3\xa4sthetik")), gmap.end());

  const auto abak = german.get_trimmed_word_map().find(hoxa::wipeable_string("abak"));
  ASSERT_NE(abak, german.get_trimmed_word_map().end());
  EXPECT_EQ(abak->second, 0u);
  // The key keeps the spelling of the list, here the first four letters of "Abakus", although the
  // lookup was made in small letters.
  EXPECT_EQ(std::string(abak->first.data(), abak->first.size()), "Abak");
}

TEST(WordMaps, MalformedLookupThrows)
{
  const auto &map = get<Language::English>().get_word_map();
  // A byte of 80 can continue a character but not begin one, and in the next case C3 announces a
  // second byte that does not come. Both must throw and not be reported as a plain miss.
  EXPECT_THROW(map.find(hoxa::wipeable_string("\x80" "bbey")), std::runtime_error);
  EXPECT_THROW(map.find(hoxa::wipeable_string("abbey\xc3")), std::runtime_error);
}

// Works out by brute force which index each shared prefix should lead to and compares that with
// the map. The keys are cut by bytes, which fits because this list is plain ASCII.
TEST(WordMaps, OldListPrefixesKeepFirstBytesAndLastIndex)
{
  const Base &old = get<Language::EnglishOld>();
  const auto &words = old.get_word_list();
  const auto &trimmed = old.get_trimmed_word_map();
  size_t shared = 0;
  for (size_t i = 0; i < words.size(); ++i)
  {
    const std::string &w = words[i];
    const hoxa::wipeable_string key(w.size() > 4 ? w.substr(0, 4) : w);
    const auto found = trimmed.find(key);
    ASSERT_NE(found, trimmed.end()) << w;
    EXPECT_EQ(std::string(found->first.data(), found->first.size()), std::string(key.data(), key.size()));
    // Starts at the word itself and moves to each later word with the same first four bytes, so it
    // ends at the last holder of the prefix. The map is expected to give that index for every one
    // of the holders.
    size_t last = i;
    for (size_t j = i + 1; j < words.size(); ++j)
      if (words[j].compare(0, 4, key.data(), key.size()) == 0 && (words[j].size() > 4 ? 4 : words[j].size()) == key.size())
        last = j;
    EXPECT_EQ(found->second, last) << w;
    shared += last != i;
  }
  // Guards against an empty proof: had no prefix been shared, the loop would have said nothing
  // about repeats.
  EXPECT_GT(shared, 0u);
}

namespace
{
// Makes five-letter words whose first three letters spell the index in base 26, lowest digit
// first, followed by "zq". Index 3 gives "daazq" and index 30 gives "ebazq". Prefixes of three
// letters stay distinct up to 26 * 26 * 26 = 17576 words, far above the sizes used here.
std::vector<std::string> synthetic_list(size_t n)
{
  std::vector<std::string> words;
  for (size_t i = 0; i < n; ++i)
  {
    std::string w = "wxyz";
    for (size_t k = 0, v = i; k < 3; ++k, v /= 26)
      w[k] = static_cast<char>('a' + v % 26);
    words.push_back(w + "q");
  }
  return words;
}

// Returns the text of the error, or an empty string when the maps were built. The constructor
// stands outside the try block, so the text can come from populate_maps alone, and an exception of
// another type reaches the test framework.
std::string build_error(std::vector<std::string> words, uint32_t prefix, uint32_t flags)
{
  Base base("Testish", "Test", words, prefix);
  try
  {
    base.populate_maps(flags);
  }
  catch (const std::runtime_error &e)
  {
    return e.what();
  }
  return "";
}
}  // namespace

TEST(PopulateMaps, FailuresAndAllowances)
{
  auto short_word = synthetic_list(1626);
  short_word[7] = "ab";
  auto repeated = synthetic_list(1626);
  // Index 3 holds "daazq", so index 9 becomes "daazz": a different word with the same three-letter
  // prefix.
  repeated[9] = repeated[3].substr(0, 3) + "zz";

  const struct
  {
    const char *name;
    std::vector<std::string> words;
    uint32_t prefix;
    uint32_t flags;
    std::string error;
    // The exact log lines expected, in order. A refused list is expected to log nothing in this
    // category, while an allowed deviation leaves one line. The refused repeat carries the flag
    // for short words, which shows that one allowance does not grant the other.
    std::vector<log_line> lines;
  } cases[] = {
    {"1625 words", synthetic_list(1625), 3, 0, "Wrong word list length for Testish", {}},
    {"1627 words", synthetic_list(1627), 3, 3, "Wrong word list length for Testish", {}},
    {"short refused", short_word, 3, 0, "Too short word in Testish word list: ab", {}},
    {"short allowed", short_word, 3, Language::short_words_allowed, "",
     {{el::Level::Info, "default", "Testish word 'ab' is shorter than its prefix length, 3"}}},
    {"repeat refused", repeated, 3, Language::short_words_allowed, "Duplicate prefix in Testish word list: daa", {}},
    {"repeat allowed", repeated, 3, Language::duplicate_prefixes_allowed, "",
     {{el::Level::Warning, "default", "Duplicate prefix in Testish word list: daa"}}},
    {"good", synthetic_list(1626), 3, 0, "", {}},
  };
  for (const auto &c : cases)
  {
    // A new capture for each case keeps the lines of one build out of the comparison for the next.
    log_capture capture("default");
    EXPECT_EQ(build_error(c.words, c.prefix, c.flags), c.error) << c.name;
    EXPECT_EQ(capture.lines(), c.lines) << c.name;
  }
}

TEST(PopulateMaps, RepeatedPrefixKeepsFirstKeyAndLaterIndex)
{
  auto words = synthetic_list(1626);
  // Folds to the same prefix as "daazq" at index 3. The stored key must stay "daa" and not turn
  // into "DAA", while the index moves from 3 to 9.
  words[9] = "DAAyy";
  Base base("Testish", "Test", words, 3);
  base.populate_maps(Language::duplicate_prefixes_allowed);
  const auto found = base.get_trimmed_word_map().find(hoxa::wipeable_string("daa"));
  ASSERT_NE(found, base.get_trimmed_word_map().end());
  EXPECT_EQ(std::string(found->first.data(), found->first.size()), "daa");
  EXPECT_EQ(found->second, 9u);
}

TEST(PopulateMaps, BuildingTheBuiltInListsLogsTheirAllowances)
{
  {
    // The list is constructed directly, since a singleton may have been built by an earlier test
    // and would then log nothing. The capture must exist before the object, whose constructor does
    // the logging.
    log_capture capture("default");
    Language::Spanish spanish;
    ASSERT_EQ(capture.lines().size(), 31u);
    for (const log_line &line : capture.lines())
    {
      EXPECT_EQ(line.level, el::Level::Info);
      EXPECT_EQ(line.category, "default");
      EXPECT_NE(line.message.find(" is shorter than its prefix length, 4"), std::string::npos) << line;
      EXPECT_EQ(line.message.rfind("Espa\xc3\xb1ol word '", 0), 0u) << line;
    }
    // The word has three letters but four bytes, so it is not reported as short.
    EXPECT_EQ(capture.count(el::Level::Info, "default",
                            "Espa\xc3\xb1ol word 'a\xc3\xb1o' is shorter than its prefix length, 4"),
              0u);
  }
  {
    log_capture capture("default");
    Language::EnglishOld old;
    size_t info = 0, warning = 0;
    for (const log_line &line : capture.lines())
    {
      EXPECT_EQ(line.category, "default");
      info += line.level == el::Level::Info;
      warning += line.level == el::Level::Warning &&
                 line.message.rfind("Duplicate prefix in EnglishOld word list: ", 0) == 0;
    }
    // These totals must agree with the short_words and repeated_prefixes columns of the table.
    EXPECT_EQ(info, 108u);
    EXPECT_EQ(warning, 292u);
  }
  {
    log_capture capture("default");
    Language::German german;
    EXPECT_TRUE(capture.lines().empty());
  }
}

namespace
{
// Counts the attempts to construct Flaky, including the one that throws, because the increment
// happens before the throw.
std::atomic<int> flaky_builds{0};
struct Flaky
{
  Flaky()
  {
    if (flaky_builds++ == 0)
      throw std::runtime_error("first build fails");
  }
};
}  // namespace

TEST(SingletonObject, FailedBuildIsTriedAgain)
{
  EXPECT_THROW(Singleton<Flaky>::instance(), std::runtime_error);
  const Flaky &a = Singleton<Flaky>::instance();
  EXPECT_EQ(&a, &Singleton<Flaky>::instance());
  // One failed and one successful construction. A third would mean that a later call had built the
  // object again.
  EXPECT_EQ(flaky_builds.load(), 2);
}

TEST(Registry, ConcurrentFirstUseSeesOneObjectPerLanguage)
{
  // Sized before the threads start, so the references they capture stay valid; each thread writes
  // to its own element, and the results are read after the joins.
  std::vector<std::vector<const Base *>> seen(6);
  std::vector<std::thread> threads;
  for (auto &s : seen)
    threads.emplace_back([&s] { s = crypto::ElectrumWords::get_language_list(); });
  for (auto &t : threads)
    t.join();
  for (const auto &s : seen)
    EXPECT_EQ(s, seen.front());
  // One fewer than the table has rows: the old English list is not part of the registry.
  ASSERT_EQ(seen.front().size(), 12u);
  EXPECT_EQ(seen.front()[0], &get<Language::German>());
}

TEST(Registry, NamesInRegistryOrder)
{
  // The two entries already present must survive, which shows that the function appends to the
  // vector and does not clear it.
  std::vector<std::string> english{"x", "y"};
  crypto::ElectrumWords::get_language_list(english, true);
  const std::vector<std::string> expected_english{
    "x", "y", "German", "English", "Spanish", "French", "Italian", "Dutch", "Portuguese", "Russian", "Japanese",
    "Chinese (simplified)", "Esperanto", "Lojban"};
  EXPECT_EQ(english, expected_english);

  std::vector<std::string> native;
  crypto::ElectrumWords::get_language_list(native);
  ASSERT_EQ(native.size(), 12u);
  for (size_t i = 0; i < 12; ++i)
    EXPECT_EQ(native[i], lists[i].native);

  const auto objects = crypto::ElectrumWords::get_language_list();
  for (size_t i = 0; i < 12; ++i)
    EXPECT_EQ(objects[i], &lists[i].get());
}

TEST(Registry, ExactNameLookups)
{
  using namespace crypto::ElectrumWords;
  // get_english_name_for takes the native name, so "German" finds nothing there, while
  // is_valid_language accepts either name. Both are case-sensitive, and both turn down the old
  // list under each of its names.
  const struct
  {
    std::string name;
    std::string english_for;
    bool valid;
  } cases[] = {
    {"Deutsch", "German", true},
    {"German", "<language not found>", true},
    {"\xd1\x80\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9 \xd1\x8f\xd0\xb7\xd1\x8b\xd0\xba", "Russian", true},
    {"English", "English", true},
    {"Chinese (simplified)", "<language not found>", true},
    {"EnglishOld", "<language not found>", false},
    {"English (old)", "<language not found>", false},
    {"german", "<language not found>", false},
    {"deutsch", "<language not found>", false},
    {"", "<language not found>", false},
  };
  for (const auto &c : cases)
  {
    EXPECT_EQ(get_english_name_for(c.name), c.english_for) << c.name;
    EXPECT_EQ(is_valid_language(c.name), c.valid) << c.name;
  }
  EXPECT_STREQ(old_language_name, "EnglishOld");
}

TEST(Registry, DetectionOrder)
{
  std::vector<std::string> names;
  // Covers thirteen lists, in an order of its own: unlike the registry it includes the old English
  // list, and puts it last.
  for (const Base *l : crypto::ElectrumWords::detection_order())
    names.push_back(l->get_english_language_name());
  const std::vector<std::string> expected{"Chinese (simplified)", "English", "Dutch", "French", "Spanish",
                                          "German", "Italian", "Portuguese", "Japanese", "Russian",
                                          "Esperanto", "Lojban", "English (old)"};
  EXPECT_EQ(names, expected);
}

namespace
{
struct exclusions
{
  std::set<std::string> words;  // whole words, lower case
  // A root is forbidden anywhere in a word, a start at its beginning alone.
  std::vector<std::string> roots, starts;
};

// ASCII letters lowered; the exclusion files spell other letters as the lists do.
std::string lower(std::string w)
{
  for (char &c : w)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return w;
}

std::string lower_utf8(const std::string &w)
{
  // German capital umlauts as small ones, so "Ärger" in a file matches "ärger".
  std::string out = lower(w);
  // Adding 20 hex to the second byte turns 84, 96 and 9C into A4, B6 and BC, the small ä, ö and ü.
  // The bound is written as i + 1 < size so that an empty string does not wrap around below zero.
  for (size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == '\xc3' && (out[i + 1] == '\x84' || out[i + 1] == '\x96' || out[i + 1] == '\x9c'))
      out[i + 1] = static_cast<char>(out[i + 1] + 0x20);
  return out;
}

exclusions read_exclusions(const std::string &key)
{
  exclusions e;
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/scripts/wordlists/exclude/" + key + ".txt");
  // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a value.
  // A file that fails to open also trips the check for emptiness at the end.
  EXPECT_TRUE(in.good()) << key;
  std::string line;
  while (std::getline(in, line))
  {
    if (line.empty() || line[0] == '#')
      continue;
    // The mark is cut off before the entry is stored. A line with nothing after the mark would
    // give an empty entry, which every word matches, so the test would fail for the whole list.
    if (line[0] == '~')
      e.roots.push_back(lower_utf8(line.substr(1)));
    else if (line[0] == '^')
      e.starts.push_back(lower_utf8(line.substr(1)));
    else
      e.words.insert(lower_utf8(line));
  }
  EXPECT_FALSE(e.words.empty() && e.roots.empty() && e.starts.empty()) << key;
  return e;
}

bool is_roman_numeral(const std::string &w)
{
  static const std::regex roman("m{0,4}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})");
  // Each group of the pattern may be empty, so the empty string would match; the length test rules
  // that out and lets single letters pass. "mix" counts as a numeral, m followed by ix.
  return w.size() > 1 && std::regex_match(w, roman);
}
}  // namespace

// A user writes these words down and may read them aloud: no list of the
// registry holds a word of its language's exclusion list.
TEST(WordListContent, NoExcludedWord)
{
  // The second member is the base name of the exclusion file. Japanese and Chinese have no row
  // here.
  const std::pair<const Base &(*)(), const char *> keyed[] = {
      {get<Language::German>, "german"},         {get<Language::English>, "english"},
      {get<Language::Spanish>, "spanish"},       {get<Language::French>, "french"},
      {get<Language::Italian>, "italian"},       {get<Language::Dutch>, "dutch"},
      {get<Language::Portuguese>, "portuguese"}, {get<Language::Russian>, "russian"},
      {get<Language::Esperanto>, "esperanto"},   {get<Language::Lojban>, "lojban"},
  };
  for (const auto &k : keyed)
  {
    const exclusions e = read_exclusions(k.second);
    for (const std::string &word : k.first().get_word_list())
    {
      // Needed because the entries were lowered when read: a German noun with its capital would
      // otherwise slip past them.
      const std::string w = lower_utf8(word);
      EXPECT_EQ(0u, e.words.count(w)) << k.second << ": " << word;
      for (const std::string &root : e.roots)
        EXPECT_EQ(std::string::npos, w.find(root)) << k.second << ": " << word << " holds " << root;
      for (const std::string &start : e.starts)
        EXPECT_NE(0u, w.rfind(start, 0)) << k.second << ": " << word << " starts with " << start;
    }
  }
}

TEST(WordListContent, NoNumeralsOrAbbreviationsInEnglish)
{
  for (const std::string &w : get<Language::English>().get_word_list())
  {
    EXPECT_FALSE(is_roman_numeral(w)) << w;
    // The letter y counts as a vowel here, so "ttys" would pass while "tbsp" would not. This is
    // one reason why the list below names such words outright.
    EXPECT_NE(std::string::npos, w.find_first_of("aeiouy")) << w;
  }
  const std::set<std::string> listed(get<Language::English>().get_word_list().begin(),
                                     get<Language::English>().get_word_list().end());
  for (const char *w : {"wetback", "dyke", "bitch", "piss", "wench", "stdio", "ttys", "xterm", "segfault", "tarball",
                        "sysadmin", "tbsp", "xxxi"})
    EXPECT_EQ(0u, listed.count(w)) << w;
}

// Decoding tries English first and reads a checksummed phrase by 3-letter
// prefixes: a phrase of a later Latin-script list passes for English only when
// every word starts like an English word (and then 1 in 24 checksums agree).
// Few shared prefixes keep that out of reach.
TEST(WordListContent, LaterListsRarelyStartLikeEnglish)
{
  std::set<std::string> english_prefixes;
  for (const std::string &w : get<Language::English>().get_word_list())
    english_prefixes.insert(lower(w.substr(0, 3)));
  const std::pair<const Base &(*)(), const char *> later[] = {
      {get<Language::Dutch>, "Dutch"},          {get<Language::French>, "French"},
      {get<Language::Spanish>, "Spanish"},      {get<Language::German>, "German"},
      {get<Language::Italian>, "Italian"},      {get<Language::Portuguese>, "Portuguese"},
      {get<Language::Esperanto>, "Esperanto"}, {get<Language::Lojban>, "Lojban"},
  };
  for (const auto &l : later)
  {
    const auto &words = l.first().get_word_list();
    // Integer arithmetic keeps the limit exact: 1626 * 7 = 11382, so up to 1138 shared words pass.
    const size_t shared = count_if_words(l.first(), [&](const std::string &w) {
      // word_prefix_size supplies the byte length to cut at. A fixed cut at three bytes would
      // leave just "áb" of "ábaco", since á takes two. The English words above can be cut directly
      // because their letters are all a to z.
      return english_prefixes.count(lower(w.substr(0, Language::word_prefix_size(w.data(), w.size(), 3)))) != 0;
    });
    // At most 70%: 0.7^25 / 24 is below 6 in a million phrases.
    EXPECT_LE(shared * 10, words.size() * 7) << l.second << ": " << shared;
  }
}
