/*
 * Checks how category rules, verbose modules and level names decide whether a log statement may be
 * written. Several tests build their own registry over a local flags word, so their rules and
 * cached answers touch nothing else. The tests that go through el::Loggers work on process-wide
 * state, so they put back empty rules or verbose level 0 before they end. Two of them need a
 * second thread: one asks for an answer while the registry's lock is held, the other swaps rules
 * while the test thread keeps asking.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>

#include "logging/level.h"
#include "logging/loggers.h"
#include "logging/storage.h"
#include "logging/vregistry.h"

using el::Level;
using el::base::VRegistry;

namespace
{
// A level passes when its priority number is no greater than that of the last rule matching the
// category. With *:WARNING (2), Error (1) passes and Info (3) does not. A category that no rule
// matches is refused even at Fatal.
struct FilterCase
{
  const char *rules;
  const char *category;
  Level level;
  bool allowed;
};

class FilterTable : public ::testing::TestWithParam<FilterCase>
{
};

// net.p2p and wallet.wallet2 are decided by the * rule, because net and net.http match just those
// exact names. Both of these also match *, but their FATAL rules come later and win.
const char *const kPreset0Like = "*:WARNING,net:FATAL,net.http:FATAL";

const FilterCase kFilterCases[] = {
    {kPreset0Like, "net.http", Level::Fatal, true},
    {kPreset0Like, "net.http", Level::Error, false},
    {kPreset0Like, "net.p2p", Level::Warning, true},
    {kPreset0Like, "net.p2p", Level::Info, false},
    {kPreset0Like, "net", Level::Error, false},
    {kPreset0Like, "net", Level::Fatal, true},
    {kPreset0Like, "wallet.wallet2", Level::Warning, true},
    {kPreset0Like, "wallet.wallet2", Level::Error, true},
    {kPreset0Like, "wallet.wallet2", Level::Info, false},
    // The rule given last wins, whatever its specificity.
    {"net:FATAL,*:INFO", "net", Level::Info, true},
    {"*:INFO,net:FATAL", "net", Level::Info, false},
    // Whole-name match only.
    {"perf.*:DEBUG", "perf.refresh", Level::Debug, true},
    {"perf.*:DEBUG", "perf", Level::Fatal, false},
    {"net:DEBUG", "net.http", Level::Fatal, false},
    {"a?c:INFO", "abc", Level::Info, true},
    {"a?c:INFO", "ac", Level::Fatal, false},
    {"Net:INFO", "net", Level::Fatal, false},
    // GLOBAL grants priority 7: every level, also Global and odd values.
    {"*:GLOBAL", "x", Level::Trace, true},
    {"*:global", "x", Level::Global, true},
    {"*:GLOBAL", "x", static_cast<Level>(3), true},
    {"*:GLOBAL", "x", Level::Unknown, true},
    {"*:TRACE", "x", Level::Global, false},
    // Verbose sits between Debug and Trace.
    {"*:DEBUG", "x", Level::Verbose, false},
    {"*:VERBOSE", "x", Level::Verbose, true},
    {"*:VERBOSE", "x", Level::Trace, false},
    // Entries that add no rule.
    {"*:Info", "x", Level::Fatal, false},
    {"*:WARN", "x", Level::Fatal, false},
    {"net", "net", Level::Fatal, false},
    {":INFO,c", "c", Level::Fatal, false},
    {"a,b:INFO", "a", Level::Fatal, false},
    {"a,b:INFO", "b", Level::Info, true},
    {" net:INFO", "net", Level::Fatal, false},
    {" net:INFO", " net", Level::Info, true},
    // Junk before a level word is passed over; anything after it spoils it.
    {"net:xINFO", "net", Level::Info, true},
    {"net:INFOx", "net", Level::Fatal, false},
    {"net:INFO ", "net", Level::Fatal, false},
    {"net:DEBUGGING", "net", Level::Fatal, false},
    {"net:WARNINGS", "net", Level::Fatal, false},
    {"a:b:INFO", "a", Level::Info, true},
    {"a:b:INFO", "b", Level::Fatal, false},
    {"x:warning", "x", Level::Warning, true},
    {"x:warning", "x", Level::Info, false},
    {"", "x", Level::Fatal, false},
};

INSTANTIATE_TEST_SUITE_P(Rules, FilterTable, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase> &info) {
                           // Test names may hold only letters, digits and underscores, so the rule
                           // text can't be used. The zero-based row number stands in: case9 is the
                           // net:FATAL,*:INFO row. A row added in the middle renumbers those after
                           // it.
                           return "case" + std::to_string(info.index);
                         });

TEST_P(FilterTable, DecidesLikeTheRules)
{
  const FilterCase &c = GetParam();
  uint32_t flags = 0;
  // The registry gets the address of flags, so flags is declared first and outlives it.
  VRegistry registry(0, &flags);
  // The second argument true replaces the rules; false would append to them.
  registry.setCategories(c.rules, true);
  EXPECT_EQ(registry.allowed(c.level, c.category), c.allowed)
      << "rules '" << c.rules << "' category '" << c.category << "' level "
      << el::LevelHelper::convertToString(c.level);
  // The cached second answer is the same.
  EXPECT_EQ(registry.allowed(c.level, c.category), c.allowed);
}

TEST(Filter, AppendingKeepsTextAndRefreshesCache)
{
  uint32_t flags = 0;
  VRegistry registry(0, &flags);
  registry.setCategories("*:WARNING", true);
  // This question has to come before the append: it puts a refusal for x at Trace in the cache,
  // which the appended rule must then overturn.
  EXPECT_FALSE(registry.allowed(Level::Trace, "x"));
  registry.setCategories("x:TRACE", false);
  EXPECT_EQ(registry.getCategories(), "*:WARNING,x:TRACE");
  EXPECT_TRUE(registry.allowed(Level::Trace, "x"));
  // An empty appended text adds a lone comma and no rule.
  registry.setCategories("", false);
  EXPECT_EQ(registry.getCategories(), "*:WARNING,x:TRACE,");
  EXPECT_TRUE(registry.allowed(Level::Trace, "x"));
}

TEST(Filter, RawTextKeepsInvalidEntries)
{
  uint32_t flags = 0;
  VRegistry registry(0, &flags);
  registry.setCategories("junk, net:INFO ,*:WARN", true);
  EXPECT_EQ(registry.getCategories(), "junk, net:INFO ,*:WARN");
  // None of the three entries makes a rule: junk has no level, the space after INFO spoils the
  // second, and WARN is not a level word. So even Fatal is refused.
  EXPECT_FALSE(registry.allowed(Level::Fatal, "net"));
}

TEST(Filter, ClearingForgetsRulesButKeepsText)
{
  uint32_t flags = 0;
  VRegistry registry(0, &flags);
  registry.setCategories("*:TRACE", true);
  registry.clearCategories();
  EXPECT_FALSE(registry.allowed(Level::Fatal, "x"));
  EXPECT_EQ(registry.getCategories(), "*:TRACE");
  // A null text with true empties the stored text as well, which clearCategories alone leaves in
  // place.
  registry.setCategories(nullptr, true);
  EXPECT_FALSE(registry.allowed(Level::Fatal, "x"));
  EXPECT_EQ(registry.getCategories(), "");
}

TEST(Filter, FacadeShortcutAgreesWithRules)
{
  el::Loggers::setCategories("*:WARNING,net:FATAL,x.*:TRACE", true);
  // Despite its name this holds the largest priority number among the rules: WARNING is 2, FATAL 0
  // and TRACE 6, so 6.
  EXPECT_EQ(VRegistry::s_lowest_priority.load(), 6);
  EXPECT_TRUE(el::Loggers::allowed(Level::Trace, "x.y"));
  // Trace (6) is within that number, so the rules themselves have to refuse it: y matches only *,
  // which stops at WARNING.
  EXPECT_FALSE(el::Loggers::allowed(Level::Trace, "y"));
  el::Loggers::setCategories("*:ERROR", true);
  EXPECT_EQ(VRegistry::s_lowest_priority.load(), 1);
  // With *:ERROR the number drops to 1, and Warning (2) lies beyond it. The earlier x.*:TRACE rule
  // must be gone, or x.y would still pass.
  EXPECT_FALSE(el::Loggers::allowed(Level::Warning, "x.y"));
  EXPECT_TRUE(el::Loggers::allowed(Level::Error, "x.y"));
  el::Loggers::clearCategories();
  EXPECT_FALSE(el::Loggers::allowed(Level::Fatal, "x.y"));
  EXPECT_EQ(el::Loggers::getCategories(), "*:ERROR");
  el::Loggers::setCategories("", true);
}

// With no rules nothing is written, and a log site must learn that without
// the registry's lock: hot paths (a key-image lookup per input) check a trace
// line on every call, before and after any rules were cleared.
TEST(Filter, NoRulesRefuseWithoutTheLock)
{
  el::base::VRegistry *global = el::base::Storage::getELPP()->vRegistry();
  // The first pass has no rules set. The second installs a TRACE rule and clears it, so a number
  // left over from that rule would show up as a wait for the lock.
  for (const bool cleared : {false, true})
  {
    if (cleared)
    {
      el::Loggers::setCategories("*:TRACE", true);
      el::Loggers::clearCategories();
    }
    else
      el::Loggers::setCategories(nullptr, true);
    global->lock().lock();
    // The question must come from another thread, since asking on the thread that owns the lock
    // would either hang the test or prove nothing.
    auto refused = std::async(std::launch::async, [] {
      // Stops at the first level that is allowed, so true means that all four were refused.
      for (const Level level : {Level::Fatal, Level::Error, Level::Info, Level::Trace})
        if (el::Loggers::allowed(level, "blockchain.db.lmdb"))
          return false;
      return true;
    });
    // The time limit turns a call that waits for the lock into a failed expectation instead of a
    // hang.
    const bool answered = refused.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Unlock before looking at the result: get() and the future's destructor both wait for the
    // task, which could not end if it were blocked on this lock.
    global->lock().unlock();
    EXPECT_TRUE(answered) << (cleared ? "after clearing" : "with no rules set");
    EXPECT_TRUE(refused.get());
  }
  el::Loggers::setCategories("", true);
}

// Replacing the rules with ones that allow the same statements must not
// refuse them while the replacement runs (the RPC changes categories while
// other threads log).
TEST(Filter, ReplacingRulesNeverRefusesWhatBothAllow)
{
  // Installed before the thread starts, so that the first questions don't meet an empty rule set
  // and count as refusals.
  el::Loggers::setCategories("*:WARNING", true);
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    // Warning (2) on wallet.rpc passes under both texts: the odd rounds allow up to 2 through *,
    // the even rounds up to 3. The net:FATAL entry doesn't match this category.
    for (int i = 0; i < 20000; ++i)
      el::Loggers::setCategories(i % 2 ? "*:WARNING,net:FATAL" : "*:INFO", true);
    stop = true;
  });
  std::size_t refused = 0;
  while (!stop)
    refused += el::Loggers::allowed(Level::Warning, "wallet.rpc") ? 0 : 1;
  // Joined before the expectation, as destroying a thread that is still joinable ends the program.
  changer.join();
  EXPECT_EQ(refused, 0u);
  el::Loggers::setCategories("", true);
}

TEST(Levels, NamesLettersAndPriorities)
{
  struct Row
  {
    Level level;
    const char *name;
    const char *letter;
    int priority;
  };
  // Values that are no known level, such as 0 and 6, share Unknown's name, letter and priority 7.
  // Being equal to Global's priority, 7 passes only under a GLOBAL rule.
  const Row rows[] = {
      {Level::Global, "GLOBAL", "G", 7}, {Level::Trace, "TRACE", "T", 6},     {Level::Debug, "DEBUG", "D", 4},
      {Level::Fatal, "FATAL", "F", 0},   {Level::Error, "ERROR", "E", 1},     {Level::Warning, "WARNING", "W", 2},
      {Level::Verbose, "VERBOSE", "V", 5}, {Level::Info, "INFO", "I", 3},     {Level::Unknown, "UNKNOWN", "?", 7},
      {static_cast<Level>(0), "UNKNOWN", "?", 7}, {static_cast<Level>(6), "UNKNOWN", "?", 7},
  };
  for (const Row &row : rows)
  {
    EXPECT_STREQ(el::LevelHelper::convertToString(row.level), row.name);
    EXPECT_STREQ(el::base::convertToChar(row.level), row.letter);
    EXPECT_EQ(el::base::levelPriority(row.level), row.priority) << row.name;
  }
}

// The two parsers differ. The prefix one accepts text after the word but wants it all upper or all
// lower case; the other ignores case but wants the whole word. Category rules are stricter than
// the prefix parser: net:WARNINGS adds no rule.
TEST(Levels, FromText)
{
  EXPECT_EQ(el::LevelHelper::convertFromStringPrefix("WARNINGS"), Level::Warning);
  EXPECT_EQ(el::LevelHelper::convertFromStringPrefix("trace"), Level::Trace);
  EXPECT_EQ(el::LevelHelper::convertFromStringPrefix("Info"), Level::Unknown);
  EXPECT_EQ(el::LevelHelper::convertFromStringPrefix("WARN"), Level::Unknown);
  EXPECT_EQ(el::LevelHelper::convertFromString("Info"), Level::Info);
  EXPECT_EQ(el::LevelHelper::convertFromString("infos"), Level::Unknown);

  std::string visited;
  uint32_t level = static_cast<uint32_t>(Level::Trace);
  // forEachLevel moves on by writing the next level through the pointer, which the callback reads
  // back from the captured variable. Returning false keeps it going; starting at Trace leaves
  // Global out.
  el::LevelHelper::forEachLevel(&level, [&]() {
    visited += el::base::convertToChar(static_cast<Level>(level));
    return false;
  });
  EXPECT_EQ(visited, "TDFEWVI");
}

TEST(VerboseModules, SuffixesLevelsAndArgs)
{
  uint32_t flags = 0;
  VRegistry registry(0, &flags);
  registry.setModules("wallet2=3");
  // Without NoModuleSuffixes one entry is stored under nine file names, one for each suffix.
  EXPECT_EQ(registry.modules().size(), 9u);
  for (const char *name : {"wallet2.h", "wallet2.c", "wallet2.cpp", "wallet2.cc", "wallet2.cxx", "wallet2.-inl.h",
                           "wallet2.hxx", "wallet2.hpp", "wallet2.hh"})
    EXPECT_EQ(registry.modules().at(name), 3) << name;
  // The directory part doesn't count: the path is matched by its file name wallet2.cpp. Level 3 is
  // within the module's 3, level 4 is not.
  EXPECT_TRUE(registry.allowed(3, "src/wallet/wallet2.cpp"));
  EXPECT_FALSE(registry.allowed(4, "src/wallet/wallet2.cpp"));
  EXPECT_FALSE(registry.allowed(1, "other.cpp"));
  // The registry reads flags through its pointer, so a change made after construction takes effect
  // on the next question.
  flags = static_cast<uint32_t>(el::LoggingFlag::VerboseForUnlistedFiles);
  EXPECT_TRUE(registry.allowed(1, "other.cpp"));

  uint32_t bare = static_cast<uint32_t>(el::LoggingFlag::NoModuleSuffixes);
  VRegistry plain(0, &bare);
  // Only the last digit of a level counts, so a=12 is stored as 2. An entry without a level or
  // without a name is dropped, which leaves two.
  plain.setModules("wallet2=3,a=12,b=,=4");
  EXPECT_EQ(plain.modules().size(), 2u);
  EXPECT_EQ(plain.modules().at("wallet2"), 3);
  EXPECT_EQ(plain.modules().at("a"), 2);

  // Unlike a module's level, the general level is capped: 12 becomes 9.
  plain.setLevel(12);
  EXPECT_EQ(plain.level(), 9);
  el::Loggers::setVerboseLevel(12);
  EXPECT_EQ(el::Loggers::verboseLevel(), 9);
  el::Loggers::setVerboseLevel(0);
}
}  // namespace
