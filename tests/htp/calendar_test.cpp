// Subsidy schedule and holiday reduction, against Python's calendar.
#include "htp_fixture.h"

using namespace htptest;

namespace
{
// Steps the caller's state by a fixed amount and returns a scrambled copy of it, so one seed gives
// the same sequence on each run.
std::uint64_t splitmix(std::uint64_t &state)
{
  state += 0x9e3779b97f4a7c15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Years are counted from March, so that a leap day comes last. For 2024-03-01, era is 5, yoe 24,
// doy 0 and doe 8766: 730485 + 8766 - 719468 = 19783 days, or 1709251200 seconds.
std::uint64_t at(int y, int m, int d, int seconds = 0)
{
  // days from civil, for building the table of cases
  y -= m <= 2;
  const long era = y / 400;
  const long yoe = y - era * 400;
  // March counts as month 0, and the integer division gives the days before each month: April 155
  // / 5 = 31, May 308 / 5 = 61.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::uint64_t(era * 146097 + doe - 719468) * 86400 + seconds;
}
}  // namespace

TEST(HtpSubsidy, Edges)
{
  struct row
  {
    std::uint64_t height, amount;
  };
  // An era is 2125000 heights and includes its last one, so the amount halves at 2125001. Height
  // 74375000 = 35 * 2125000 ends the last era.
  const std::vector<row> rows = {{0, 0},
                                 {1, 20000000000ull},
                                 {2125000, 20000000000ull},
                                 {2125001, 10000000000ull},
                                 {74375000, 1},
                                 {74375001, 23375000},
                                 {74375002, 750000000},
                                 {1000000000, 750000000},
                                 {~0ull, 750000000}};
  for (const row &r : rows)
    EXPECT_EQ(subsidy(r.height), r.amount) << r.height;
}

TEST(HtpSubsidy, ErasAndTotalMatchTheReference)
{
  const std::vector<std::string> out = oracle("subsidy\n");
  // One line for each of the 35 eras, then the total.
  ASSERT_EQ(out.size(), 36u);
  for (std::size_t k = 0; k < 35; ++k)
  {
    std::istringstream s(out[k]);
    std::uint64_t first, last, amount;
    s >> first >> last >> amount;
    EXPECT_EQ(subsidy(first), amount) << k;
    EXPECT_EQ(subsidy(last), amount) << k;
  }
  EXPECT_EQ(out[35], "total 85000000000000000");
  // The sum has to stop at 74375001, since later heights go on paying 750000000. That height's
  // 23375000 is 11 * 2125000, which makes up what the rounded-down halvings lost.
  std::uint64_t sum = 0;
  for (std::uint64_t h = 1; h <= 74375001; ++h)
    sum += subsidy(h);
  EXPECT_EQ(sum, 85000000000000000ull);
}

TEST(HtpHoliday, NamedDays)
{
  struct row
  {
    std::uint64_t time;
    std::uint32_t reduction;
  };
  // Both ends of a holiday count, to the second. Easter Monday gives nothing, nor does 2024-05-05,
  // the Orthodox Easter.
  const std::vector<row> rows = {
      {at(2024, 12, 25), 30},        {at(2024, 12, 25, 86399), 30}, {at(2024, 12, 24, 86399), 0},
      {at(2024, 1, 6), 18},          {at(2024, 1, 7), 0},           {at(2024, 11, 2), 30},
      {at(2024, 3, 31), 25},         {at(2025, 4, 20), 25},         {at(2026, 4, 5), 25},
      {at(2027, 3, 28), 25},         {at(2000, 4, 23), 25},         {at(2038, 4, 25), 25},
      {at(2285, 3, 22), 25},         {at(2024, 4, 1), 0},           {at(2025, 4, 21), 0},
      {at(2024, 5, 5), 0},           {0, 0},                        {253402300799ull, 0},
  };
  for (const row &r : rows)
    EXPECT_EQ(holiday_reduction(r.time), r.reduction) << r.time;
}

TEST(HtpHoliday, EveryDayAgainstPython)
{
  const std::uint64_t seed = 20261217;
  const std::vector<std::string> out = oracle("days " + std::to_string(seed) + "\n");
  // One line per year from 1970 to 9999.
  ASSERT_EQ(out.size(), 8030u);
  std::uint64_t state = seed;
  std::int64_t year = 1970;
  std::uint64_t pos = 0, sums = 0, reds = 0;
  std::vector<std::string> ours;
  const std::uint64_t last_day = 253402300799ull / 86400;
  for (std::uint64_t day = 0; day <= last_day; ++day)
  {
    // The date must come out the same whichever second of the day is drawn.
    const std::uint64_t second = day * 86400 + splitmix(state) % 86400;
    const civil_date d = utc_date(second);
    // The finished year is written out before the new year's first day is added.
    if (d.year != year)
    {
      ours.push_back(std::to_string(year) + " " + std::to_string(sums) + " " + std::to_string(reds));
      year = d.year;
      pos = sums = reds = 0;
    }
    ++pos;
    // Weighting by the position in the year makes two swapped days change the sum; 2 January adds
    // 2 * 102 = 204.
    sums += pos * (d.month * 100 + d.day);
    reds += pos * holiday_reduction(second);
  }
  // No change of year follows the last one, so it is written here.
  ours.push_back(std::to_string(year) + " " + std::to_string(sums) + " " + std::to_string(reds));
  ASSERT_EQ(ours.size(), out.size());
  for (std::size_t i = 0; i < ours.size(); ++i)
    ASSERT_EQ(ours[i], out[i]);
}

TEST(HtpHoliday, EasterAgainstDateutil)
{
  const std::vector<std::string> out = oracle("easter\n");
  ASSERT_EQ(out.size(), 9999u - 1583 + 1);
  for (const std::string &line : out)
  {
    std::istringstream s(line);
    int y, m, d;
    s >> y >> m >> d;
    std::int32_t em, ed;
    easter(y, em, ed);
    ASSERT_EQ(em, m) << y;
    ASSERT_EQ(ed, d) << y;
    // Earlier years have no unsigned time to ask about.
    if (y >= 1970)
    {
      EXPECT_EQ(holiday_reduction(at(y, m, d, 43200)), 25u) << y;
    }
  }
}

// Past the year 9999 the date is still defined: the day count no longer
// fits 32 bits from about 1.85e14 seconds on.
TEST(HtpHoliday, LargeTimesHaveADefinedDate)
{
  // The first two values lie either side of 2^31 * 86400, where the day count leaves the signed
  // 32-bit range.
  const std::vector<std::uint64_t> times = {185542587187199ull, 185542587187200ull, 1ull << 60, ~0ull};
  std::string commands;
  for (std::uint64_t t : times)
    commands += "date " + std::to_string(t) + "\n";
  const std::vector<std::string> out = oracle(commands);
  ASSERT_EQ(out.size(), times.size());
  for (std::size_t i = 0; i < times.size(); ++i)
  {
    const civil_date d = utc_date(times[i]);
    EXPECT_EQ(std::to_string(d.year) + " " + std::to_string(d.month) + " " + std::to_string(d.day), out[i])
        << times[i];
  }
  const std::uint32_t r = holiday_reduction(~0ull);
  EXPECT_TRUE(r == 0 || r == 18 || r == 25 || r == 30);
}
