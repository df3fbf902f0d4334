/*
 * Checks the text helpers for times, sizes, column widths, wrapping, globs and versions, and two
 * calculations, sync weight and combinations. Most tests walk a table of inputs and expected
 * results, with SCOPED_TRACE naming the row that failed. The rows sit mainly on boundaries: the
 * last value before a unit changes, malformed UTF-8, and the largest numbers that still fit.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/formatting.h"

using line = std::pair<std::string, std::uint64_t>;
using lines = std::vector<line>;

TEST(Formatting, Timestamps)
{
  // One second below the earliest time that is shown as a date; anything earlier, 0 included,
  // counts as unknown. Dates are in UTC.
  EXPECT_EQ(tools::get_human_readable_timestamp(1234567889), "<unknown>");
  EXPECT_EQ(tools::get_human_readable_timestamp(0), "<unknown>");
  EXPECT_EQ(tools::get_human_readable_timestamp(1234567890), "2009-02-13 23:31:30");
  EXPECT_EQ(tools::get_human_readable_timestamp(4102444800), "2100-01-01 00:00:00");
}

TEST(Formatting, Timespans)
{
  // The unit is chosen from the unrounded seconds, so 3599 stays in minutes and 59.98 is shown as
  // 60.0. A month is 30.5 days (2635200 s) and a year 365.25 days (31557600 s). From exactly 100
  // years, 3155760000 s, there is no number any more.
  const std::pair<std::uint64_t, const char *> cases[] = {
      {0, "0 seconds"},           {59, "59 seconds"},         {60, "1.0 minutes"},
      {90, "1.5 minutes"},        {3599, "60.0 minutes"},     {3600, "1.0 hours"},
      {86399, "24.0 hours"},      {86400, "1.0 days"},        {2635200, "1.0 months"},
      {31557600, "1.0 years"},    {3155759999, "100.0 years"}, {3155760000, "a long time"},
      {3000000000, "95.1 years"}, {UINT64_MAX, "a long time"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(tools::get_human_readable_timespan(c.first), c.second);
  }
}

TEST(Formatting, Bytes)
{
  // Here too the unit is chosen before rounding: 1048575 is still below 1 MB and reads 1024.00 kB.
  // TB is the largest unit, so 2^64 - 1 bytes come out as 2^24 = 16777216 TB.
  const std::pair<std::uint64_t, const char *> cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 kB"},
      {1536, "1.50 kB"},
      {1048575, "1024.00 kB"},
      {1048576, "1.00 MB"},
      {1073741824, "1.00 GB"},
      {1099511627776ull, "1.00 TB"},
      {1125899906842624ull, "1024.00 TB"},
      {UINT64_MAX, "16777216.00 TB"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(tools::get_human_readable_bytes(c.first), c.second);
  }
}

TEST(Formatting, WidthOfUtf8)
{
  EXPECT_EQ(tools::get_string_width("\xC3\xA9\xC3\xA9\xC3\xA9"), 3u);
  // A character cut off at the end counts as one column, and so does a stray continuation byte in
  // the next check.
  EXPECT_EQ(tools::get_string_width("ab\xC3"), 3u);
  EXPECT_EQ(tools::get_string_width("a\x80z"), 3u);
  EXPECT_EQ(tools::get_string_width(""), 0u);
  const std::string emoji = "\xF0\x9F\x98\x80";
  // The width counts characters, not terminal cells: the four-byte emoji is 1 and the x is 1.
  EXPECT_EQ(tools::get_string_width(emoji + "x"), 2u);
  EXPECT_EQ(tools::get_string_prefix_by_width(emoji + "xyz", 1), line(emoji, 1));
  EXPECT_EQ(tools::get_string_prefix_by_width("abcdef", 3), line("abc", 3));
  // When the text is shorter than asked for, the second value is the width really taken, not the
  // requested one.
  EXPECT_EQ(tools::get_string_prefix_by_width("ab", 3), line("ab", 2));
  // A following byte that is no continuation byte comes out with its top bits set to 10.
  EXPECT_EQ(tools::get_string_prefix_by_width("\xC3\x29", 5), line("\xC3\xA9", 1));
}

TEST(Formatting, WrappingNeverExceedsTheWidth)
{
  // A break at a space drops that space, but runs of spaces inside a line stay. Words that are too
  // long are cut, an empty text still gives one empty line, and width 0 behaves like 1 so that
  // each line makes progress. Invalid bytes count one column each.
  const struct
  {
    const char *text;
    std::uint64_t columns;
    lines expected;
  } cases[] = {
      {"aa bb cc", 5, {{"aa bb", 5}, {"cc", 2}}},
      {"abcdefgh", 3, {{"abc", 3}, {"def", 3}, {"gh", 2}}},
      {"a  b", 4, {{"a  b", 4}}},
      {"a  b", 10, {{"a  b", 4}}},
      {"", 5, {{"", 0}}},
      {"one\n\ntwo", 10, {{"one", 3}, {"", 0}, {"two", 3}}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2, {{"\xC3\xA9\xC3\xA9", 2}, {"\xC3\xA9\xC3\xA9", 2}}},
      {"ab\xFF\xFF\xFF", 2, {{"ab", 2}, {"\xFF\xFF", 2}, {"\xFF", 1}}},
      {"abc", 0, {{"a", 1}, {"b", 1}, {"c", 1}}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tools::split_string_by_width(c.text, c.columns), c.expected);
  }

  // The longest word has 34 letters, more than the largest width tried (29), so every round has to
  // cut inside a word.
  const std::string text = "The quick brown fox jumps over the lazy dog; supercalifragilisticexpialidocious words "
                           "are cut, \xC3\xA9t\xC3\xA9 too.";
  for (std::uint64_t columns = 1; columns < 30; ++columns)
    for (const line &l : tools::split_string_by_width(text, columns))
    {
      EXPECT_LE(l.second, columns);
      // The reported width has to agree with a fresh measurement of the line.
      EXPECT_EQ(tools::get_string_width(l.first), l.second);
    }
}

TEST(Formatting, Globs)
{
  EXPECT_EQ(tools::glob_to_regex("a*b?c"), "a.*b.c");
  // A backslash keeps the next character as it is. In the fourth check it uses up the second
  // backslash, so the star after the pair is a wildcard again.
  EXPECT_EQ(tools::glob_to_regex("\\*"), "\\*");
  EXPECT_EQ(tools::glob_to_regex("\\x*"), "\\x.*");
  EXPECT_EQ(tools::glob_to_regex("\\\\*"), "\\\\.*");
  EXPECT_EQ(tools::glob_to_regex("a.b"), "a.b");
}

TEST(Formatting, Versions)
{
  // Parts compare as numbers, so 1.10 is above 1.9. When all shared parts are equal the longer
  // version wins, as 1.2.0 over 1.2. Doubled dots count as one, a leading dot reads as a leading
  // 0, and "v1" reads as 0. Numbers beyond 32 bits must still compare as large.
  const struct
  {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"1.2", "1.2", 0},       {"1.10", "1.9", 1},   {"1.2", "1.2.0", -1},
      {"2-rc", "2", 1},        {"1..2", "1.2", 0},   {"0.18.1.2", "0.18.2", -1},
      {"v1", "0", 0},          {".1", "0.1", 0},     {"99999999999", "1", 1},
      {"1", "99999999999", -1},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int result = tools::vercmp(c.a, c.b);
    // Reduces the result to -1, 0 or 1, so the table fixes only the direction.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
  }
  EXPECT_EQ(tools::vercmp("1.10", "1.9"), 1);
}

TEST(Formatting, SubaddressLookahead)
{
  const auto parsed = tools::parse_subaddress_lookahead("50:200");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, (std::pair<std::uint32_t, std::uint32_t>(50, 200)));
  EXPECT_TRUE(tools::parse_subaddress_lookahead("4294967295:0"));
  // Both halves must be plain digits that fit in 32 bits: 4294967295 passes above, 4294967296 does
  // not.
  for (const char *bad : {"50:", ":200", "50", "-1:2", "1:2:3", "4294967296:1", " 1:2", "1:+2", ""})
  {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(tools::parse_subaddress_lookahead(bad));
  }
}

TEST(Formatting, BlockSyncWeight)
{
  // A type local to this test can be passed only because the function is generic over the network
  // type.
  enum class network : int
  {
    mainnet = 0,
    testnet = 1,
    stagenet = 2
  };
  EXPECT_EQ(tools::cumulative_block_sync_weight(network::testnet, 0, 1234), 1234u);
  EXPECT_EQ(tools::cumulative_block_sync_weight(network::stagenet, 500000, 7), 7u);
  EXPECT_EQ(tools::cumulative_block_sync_weight(network::mainnet, 0, 0), 0u);
  EXPECT_EQ(tools::cumulative_block_sync_weight(network::mainnet, 0, 10), 4420u);
  // The weight changes at block 10000: 9995 to 9999 weigh 442 each, 10000 to 10004 weigh 1211
  // each.
  EXPECT_EQ(tools::cumulative_block_sync_weight(network::mainnet, 9995, 10), 5u * 442 + 5u * 1211);
  EXPECT_EQ(tools::cumulative_block_sync_weight(network::mainnet, 3000000, 3), 3u * 50616);
  EXPECT_EQ(tools::cumulative_block_sync_weight(network::mainnet, 2409999, 2), 50616u * 2);
  EXPECT_EQ(tools::cumulative_block_sync_weight(network::mainnet, 2369999, 2), 69062u + 54848u);
}

TEST(Formatting, Combinations)
{
  EXPECT_EQ(tools::combinations_count(2, 4), 6u);
  EXPECT_EQ(tools::combinations_count(0, 0), 1u);
  EXPECT_EQ(tools::combinations_count(0, 7), 1u);
  EXPECT_EQ(tools::combinations_count(7, 7), 1u);
  // The largest middle value that fits in 64 bits. The 34 of 68 below is exactly twice this and
  // must throw.
  EXPECT_EQ(tools::combinations_count(33, 67), 14226520737620288370ull);
  EXPECT_EQ(tools::combinations_count(99, 100), 100u);
  // Choosing k of n equals choosing n - k, here a single step; counting up to k would take over
  // four billion.
  EXPECT_EQ(tools::combinations_count(4294967294u, 4294967295u), 4294967295u);
  // Caught by hand because the message is checked as well as the type.
  try
  {
    tools::combinations_count(3, 2);
    ADD_FAILURE() << "no exception";
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "k must not be greater than n");
  }
  EXPECT_THROW(tools::combinations_count(34, 68), std::overflow_error);
  EXPECT_THROW(tools::combinations_count(50, 100), std::overflow_error);
}
