/*
 * Checks how atomic amounts turn into decimal text and back, how they are rounded up, and a few
 * small number helpers. The default decimal point is shared state that printing, parsing and unit
 * names follow when no explicit value is passed. The tests expect it to be 8 when they start, so
 * the one that changes it must put it back.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "cryptonote_basic/money_format.h"

using namespace cryptonote;

namespace
{
struct decimal_point_guard
{
  // Runs on an early return from a failed ASSERT too, so later tests still start with 8 decimals.
  ~decimal_point_guard() { set_default_decimal_point(8); }
};
}  // namespace

TEST(money, print_worked_values)
{
  EXPECT_EQ("184467440737.09551615", print_money(UINT64_MAX));
  EXPECT_EQ("0.00000001", print_money(uint64_t(1)));
  EXPECT_EQ("1.00000000", print_money(uint64_t(100000000)));
  EXPECT_EQ("0.00000000", print_money(uint64_t(0)));
  EXPECT_EQ("1234.56789", print_money(uint64_t(123456789), 5));
  EXPECT_EQ("1234567.89", print_money(uint64_t(123456789), 2));
  EXPECT_EQ("123456789", print_money(uint64_t(123456789), 0));
  EXPECT_EQ("0.00000001", print_money(uint64_t(1), 0xFFFFFFFF));
  // 2^64 + 5 is 18446744073709551621, which no 64-bit amount can hold.
  const unsigned __int128 big = (static_cast<unsigned __int128>(1) << 64) + 5;
  EXPECT_EQ("184467440737.09551621", print_money(big));
}

TEST(money, parse_table)
{
  // Digits past the eighth decimal are accepted when they are zero: 1.000000010 gives 100000001,
  // while 1.000000011 would lose a digit and is refused.
  const struct
  {
    const char *text;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"184467440737.09551615", true, UINT64_MAX},
      {"184467440737.09551616", false, 0},
      {".5", true, 50000000},
      {"5.", true, 500000000},
      {"1.000000010", true, 100000001},
      {"1.000000011", false, 0},
      {" \t0.00000001\r\n", true, 1},
      {"007", true, 700000000},
      {"", false, 0},
      {"   ", false, 0},
      {".", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {"1,5", false, 0},
      {"1 5", false, 0},
      {"1.2.3", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto &c : cases)
  {
    // The preset 12345 shows that a refused text leaves the output untouched.
    uint64_t v = 12345;
    EXPECT_EQ(c.ok, parse_amount(v, c.text)) << c.text;
    EXPECT_EQ(c.ok ? c.value : 12345u, v) << c.text;
  }
}

TEST(money, decimal_point_setting)
{
  decimal_point_guard guard;
  EXPECT_THROW(set_default_decimal_point(12), std::runtime_error);
  // The refused 12 has not replaced the setting of 8.
  EXPECT_EQ("0.00000001", print_money(uint64_t(1)));
  EXPECT_EQ("TWEM", get_unit());
  EXPECT_THROW(get_unit(3), std::runtime_error);
  set_default_decimal_point(5);
  uint64_t v = 0;
  ASSERT_TRUE(parse_amount(v, "1"));
  EXPECT_EQ(100000u, v);
  EXPECT_EQ("milli-TWEM", get_unit());
  EXPECT_EQ("micro-TWEM", get_unit(2));
  set_default_decimal_point(0);
  ASSERT_TRUE(parse_amount(v, "12.0"));
  EXPECT_EQ(12u, v);
  EXPECT_FALSE(parse_amount(v, "12.5"));
  EXPECT_EQ("atomic-TWEM", get_unit());
}

TEST(money, round_up)
{
  // The digits value is how many leading digits survive; the rest is carried upwards, so 123456
  // with 2 becomes 130000 and 1999 with 3 becomes 2000.
  const struct
  {
    uint64_t in;
    unsigned digits;
    uint64_t out;
  } cases[] = {{123456, 2, 130000}, {120000, 2, 120000}, {999, 1, 1000}, {1999, 3, 2000}, {5, 3, 5}, {0, 1, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(c.out, round_money_up(c.in, c.digits)) << c.in;
  try
  {
    // One leading digit would give 20000000000000000000, above the 64-bit limit of
    // 18446744073709551615.
    round_money_up(UINT64_MAX, 1);
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ("Failed to parse rounded amount: 20000000000000000000", e.what());
  }
  EXPECT_THROW(round_money_up(uint64_t(7), 0), std::runtime_error);
  EXPECT_EQ("1.30000000", round_money_up(std::string("1.234"), 2));
  EXPECT_THROW(round_money_up(std::string("x"), 2), std::runtime_error);
}

TEST(money, decomposed_power_and_short_hash)
{
  for (uint64_t a : {1ull, 9ull, 10ull, 90ull, 10000000000000000000ull, 9000000000000000000ull})
    EXPECT_TRUE(is_valid_decomposed_amount(a)) << a;
  for (uint64_t a : {0ull, 11ull, 15ull, 18446744073709551615ull})
    EXPECT_FALSE(is_valid_decomposed_amount(a)) << a;
  // Powers wrap modulo 2^64, hence 0 here, while 10^19 below still fits.
  EXPECT_EQ(0u, power_integral(2, 64));
  EXPECT_EQ(10000000000000000000ull, power_integral(10, 19));
  EXPECT_EQ(1u, power_integral(0, 0));
  EXPECT_EQ(243u, power_integral(3, 5));
  crypto::hash h;
  for (int i = 0; i < 32; ++i)
    h.data[i] = static_cast<char>(i);
  EXPECT_EQ("00010203....1c1d1e1f", short_hash_str(h));
}
