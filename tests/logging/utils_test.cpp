/*
 * Checks the logging library's string, terminal, file-name, command-line, hit-counter and registry
 * helpers against literal expected results. Table-driven tests print the inputs of a failing row,
 * while the others call related helpers in sequence. Several helpers write into a string or char
 * buffer the caller owns, so a test inspects that storage after the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "logging/registry.h"
#include "logging/utils.h"

using el::base::utils::CommandLineArgs;
using el::base::utils::File;
using el::base::utils::OS;
using el::base::utils::Str;

namespace
{
TEST(Str, WildCardMatch)
{
  struct Row
  {
    const char *text;
    const char *pattern;
    bool match;
  };
  // A star may match nothing ("net" fits "net*"), but a question mark needs one character, so "ab"
  // leaves nothing for the c of "a?c". For "abab" against "*ab" the star must take the first "ab",
  // as stopping at the earliest fit would leave text over.
  const Row rows[] = {
      {"wallet.rpc", "wallet.*", true}, {"net", "net*", true},   {"abc", "a?c", true},    {"net", "net.*", false},
      {"ab", "a?c", false},             {"", "*", true},         {"", "", true},          {"a", "", false},
      {"net.http", "*.http", true},     {"aXbXc", "a*b*c", true}, {"aXbX", "a*b*c", false}, {"abc", "ABC", false},
      {"a.b.c", "*.*", true},           {"abab", "*ab", true},
  };
  for (const Row &row : rows)
    EXPECT_EQ(Str::wildCardMatch(row.text, row.pattern), row.match) << row.text << " ~ " << row.pattern;
}

TEST(Str, TrimAndReplace)
{
  std::string blanks = " \t\n\v\f\r ";
  EXPECT_EQ(Str::trim(blanks), "");
  std::string padded = "  a b \n";
  EXPECT_EQ(Str::trim(padded), "a b");

  // A doubled percent sign loses one sign and is passed over, so the replacement lands on the
  // second "%msg".
  std::string escaped = "%%msg %msg";
  Str::replaceFirstWithEscape(escaped, "%msg", "hello");
  EXPECT_EQ(escaped, "%msg hello");
  std::string first = "%msg %msg";
  Str::replaceFirstWithEscape(first, "%msg", "x");
  EXPECT_EQ(first, "x %msg");
  std::string onlyEscaped = "%%msg";
  Str::replaceFirstWithEscape(onlyEscaped, "%msg", "x");
  EXPECT_EQ(onlyEscaped, "%msg");

  // The replacement contains the text searched for. Each original X must be doubled once, without
  // scanning the inserted text again.
  std::string all = "aXbXc";
  EXPECT_EQ(Str::replaceAll(all, "X", "XX"), "aXXbXXc");
  std::string upper = "abc-Z1";
  EXPECT_EQ(Str::toUpper(upper), "ABC-Z1");
  EXPECT_TRUE(Str::cStringCaseEq("Info", "INFO"));
  EXPECT_FALSE(Str::cStringCaseEq("Info", nullptr));
  EXPECT_TRUE(Str::cStringEq(nullptr, nullptr));
  EXPECT_TRUE(Str::startsWith("abc", ""));
  EXPECT_TRUE(Str::endsWith("abc", "bc"));
}

TEST(Str, BoundedBuffers)
{
  struct Row
  {
    std::size_t n;
    int width;
    bool zeros;
    const char *out;
  };
  // A number too wide keeps its low digits: 12345 at width 2 gives "45". Padding happens only with
  // zeros set, and the result can be shorter than the width, as 123456789 at width 10 gives eight
  // digits. Width 0 drops 5 entirely, yet 0 without padding still prints "0".
  const Row rows[] = {
      {7, 2, true, "07"},   {0, 3, true, "000"},          {0, 3, false, "0"}, {123456789, 10, true, "23456789"},
      {12345, 2, true, "45"}, {5, 0, true, ""},            {0, 0, false, "0"}, {42, 6, false, "42"},
  };
  for (const Row &row : rows)
  {
    char buffer[32];
    Str::clearBuff(buffer, sizeof buffer);
    char *end = Str::convertAndAddToBuff(row.n, row.width, buffer, buffer + sizeof buffer, row.zeros);
    EXPECT_STREQ(buffer, row.out) << row.n << " width " << row.width;
    // The returned pointer marks the end of the written text, where a caller can go on appending.
    EXPECT_EQ(end, buffer + std::strlen(row.out));
  }
  // The limit is four bytes in, so "hello" is cut to "hell". Those four bytes hold no terminator,
  // hence the explicit length in the comparison.
  char small[8] = "zzzzzzz";
  char *end = Str::addToBuff("hello", small, small + 4);
  EXPECT_EQ(end, small + 4);
  EXPECT_EQ(std::string(small, 4), "hell");
}

TEST(OS, TermColours)
{
  for (const char *yes : {"xterm", "linux", "screen", "cygwin", "xterm-256color", "screen-256color", "rxvt-color"})
    EXPECT_TRUE(OS::termSupportsColor(yes)) << yes;
  // "xterm-mono" is refused although "xterm" is accepted, so a known name as a mere prefix is not
  // enough.
  for (const char *no : {"", "xterm-mono", "vt100", "dumb"})
    EXPECT_FALSE(OS::termSupportsColor(no)) << no;
}

TEST(File, NameShortening)
{
  // The limit of 100 includes the terminator, so 99 characters are the longest name kept whole.
  const std::string shortName(99, 'a');
  char buffer[256] = "";
  File::buildStrippedFilename(shortName.c_str(), buffer, "", 100);
  EXPECT_EQ(std::string(buffer), shortName);

  // Of 150 characters the tail survives: two dots, the last 97 characters and the terminator make
  // 100.
  std::string longName(50, 'x');
  longName += std::string(100, 'y');
  // Emptied so that a call writing nothing can't pass on the previous result.
  buffer[0] = '\0';
  File::buildStrippedFilename(longName.c_str(), buffer, "", 100);
  EXPECT_EQ(std::string(buffer), ".." + std::string(97, 'y'));

  buffer[0] = '\0';
  File::buildStrippedFilename("/build/src/wallet/x.cpp", buffer, "/build/", 100);
  EXPECT_STREQ(buffer, "src/wallet/x.cpp");

  buffer[0] = '\0';
  File::buildBaseFilename("src/wallet/x.cpp", buffer, 100, "/");
  EXPECT_STREQ(buffer, "x.cpp");

  EXPECT_EQ(File::extractPathFromFilename("a/b/c.log"), "a/b/");
  // With no separator the whole name comes back, not an empty path.
  EXPECT_EQ(File::extractPathFromFilename("c.log"), "c.log");
  EXPECT_EQ(File::extractPathFromFilename("/c.log"), "/");
  EXPECT_EQ(File::extractPathFromFilename(""), "");
}

TEST(CommandLineArgs, FirstValueWinsAndFlagsAreUnique)
{
  const char *argv[] = {"prog", "--a=1", "--a=2", "-v", "-v"};
  // The program name is not counted. Repeats collapse in size(), leaving --a and -v, while
  // toString() still lists all four arguments.
  CommandLineArgs args(5, const_cast<char **>(argv));
  EXPECT_TRUE(args.hasParamWithValue("--a"));
  EXPECT_STREQ(args.getParamValue("--a"), "1");
  EXPECT_STREQ(args.getParamValue("--b"), "");
  EXPECT_TRUE(args.hasParam("-v"));
  EXPECT_EQ(args.size(), 2u);
  EXPECT_EQ(args.toString(), "[--a=1] [--a=2] [-v] [-v]");
  CommandLineArgs none(0, nullptr);
  EXPECT_TRUE(none.empty());
}

TEST(HitCounters, EveryAfterAndNTimes)
{
  el::base::RegisteredHitCounters counters;
  static const char *const file = "site.cpp";
  std::string every, after, times, never;
  // Hits count from 1, so character i of each string is hit i + 1. Every third passes hits 3 and
  // 6, after two passes 3 to 6, two times passes 1 and 2, and an interval of 0 passes none. The
  // line numbers 1 to 4 keep the four counters apart.
  for (int i = 0; i < 6; ++i)
  {
    every += counters.validateEveryN(file, 1, 3) ? '1' : '0';
    after += counters.validateAfterN(file, 2, 2) ? '1' : '0';
    times += counters.validateNTimes(file, 3, 2) ? '1' : '0';
    never += counters.validateEveryN(file, 4, 0) ? '1' : '0';
  }
  EXPECT_EQ(every, "001001");
  EXPECT_EQ(after, "001111");
  EXPECT_EQ(times, "110000");
  EXPECT_EQ(never, "000000");
}

struct Item
{
  int v;
  // The registry's search test: get(2) builds it with 2, and it accepts the item whose v is 2.
  struct Predicate
  {
    explicit Predicate(int want) : want(want) {}
    bool operator()(const Item *item) const { return item->v == want; }
    int want;
  };
};

TEST(Registry, UnregisterInTheMiddleKeepsOrder)
{
  el::base::utils::RegistryWithPred<Item, Item::Predicate> registry;
  for (int i = 1; i <= 3; ++i)
    registry.registerNew(new Item{i});
  Item *middle = registry.get(2);
  ASSERT_NE(middle, nullptr);
  registry.unregister(middle);
  // Fatal on mismatch, because the indexing below needs two entries.
  ASSERT_EQ(registry.size(), 2u);
  EXPECT_EQ(registry.list()[0]->v, 1);
  EXPECT_EQ(registry.list()[1]->v, 3);
  el::base::utils::RegistryWithPred<Item, Item::Predicate> copy(registry);
  EXPECT_EQ(copy.size(), 2u);
  // Copying a registry makes new items, so the two lists must not share pointers.
  EXPECT_NE(copy.list()[0], registry.list()[0]);
}
}  // namespace
